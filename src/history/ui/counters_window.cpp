#include "history/ui/counters_window.h"

namespace ondi {

TFicheCompteurs::TFicheCompteurs(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FicheCompteurs"));
}

} // namespace ondi
