// The window of the CD and folder analysis (ISRC codes).
#pragma once

#include <QWidget>

namespace ondi {

class TFicheISRC final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheISRC)

public:
    explicit TFicheISRC(QWidget *parent = nullptr);
};

} // namespace ondi
