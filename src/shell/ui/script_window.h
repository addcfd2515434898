// The window that shows the companion web scripts and saves them.
#pragma once

#include <QWidget>

namespace ondi {

class TFicheCode final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheCode)

public:
    explicit TFicheCode(QWidget *parent = nullptr);
};

} // namespace ondi
