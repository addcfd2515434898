// The window shown while the program starts (not with the desktop session).
#pragma once

#include <QWidget>

namespace ondi {

class TFicheSplash final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFicheSplash)

public:
    explicit TFicheSplash(QWidget *parent = nullptr);
};

} // namespace ondi
