#include "shell/ui/script_window.h"

namespace ondi {

TFicheCode::TFicheCode(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FicheCode"));
}

} // namespace ondi
