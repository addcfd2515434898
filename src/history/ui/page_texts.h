// How the history pages put the texts of the language in force in place:
// a caption also names its input for screen readers, a hint names its
// control, and a page's caption is its tab's text once it sits in a tab.
#pragma once

#include <QLabel>
#include <QString>
#include <QTabWidget>
#include <QWidget>

namespace ondi {

inline void DefinirLegende(QLabel *label, const QString &texte)
{
    label->setText(texte);
    if (QWidget *buddy = label->buddy())
        buddy->setAccessibleName(texte);
}

inline void DefinirBulle(QWidget *controle, const QString &texte)
{
    controle->setToolTip(texte);
    controle->setAccessibleName(texte);
}

// The page's tab takes its caption when the page is shown in a tab (at the
// first setting it is not yet: the tab takes the window title then).
inline void DefinirLegendePage(QWidget *page, const QString &legende)
{
    page->setWindowTitle(legende);
    for (QWidget *parent = page->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *onglets = qobject_cast<QTabWidget *>(parent)) {
            if (const int index = onglets->indexOf(page); index >= 0)
                onglets->setTabText(index, legende);
            return;
        }
    }
}

} // namespace ondi
