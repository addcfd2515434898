#include "history/ui/isrc_window.h"

namespace ondi {

TFicheISRC::TFicheISRC(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FicheISRC"));
}

} // namespace ondi
