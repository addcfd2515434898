// The intro-timing counters window.
#pragma once

#include <QWidget>

namespace ondi {

class TFicheCompteurs final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheCompteurs)

public:
    explicit TFicheCompteurs(QWidget *parent = nullptr);
};

} // namespace ondi
