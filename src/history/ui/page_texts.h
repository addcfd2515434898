// How the history pages put the texts of the language in force in place:
// captions (page_widgets.h) and page captions as the report pages do (report_controls.h),
// and a hint that also names its control for screen readers.
#pragma once

#include "foundation/ui/page_widgets.h"
#include "foundation/ui/report_controls.h"

#include <QString>
#include <QWidget>

namespace ondi {

inline void DefinirBulle(QWidget *controle, const QString &texte)
{
    controle->setToolTip(texte);
    controle->setAccessibleName(texte);
}

} // namespace ondi
