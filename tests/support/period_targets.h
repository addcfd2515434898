// Where a click on a report tab's period lands: the caption of each of the
// four pickers (the label whose buddy it is), then the picker's text field.
#pragma once

#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

namespace ondi::test {

// The pickers are named prefixe + "Option2_Date1", "Option2_Heure1",
// "Option2_Date2" and "Option2_Heure2"; a picker not found adds nothing.
inline QList<QWidget *> CiblesPeriode(const QWidget *onglet, const QString &prefixe)
{
    QList<QWidget *> cibles;
    for (const char *nom : {"Option2_Date1", "Option2_Heure1", "Option2_Date2", "Option2_Heure2"}) {
        auto *picker = onglet->findChild<QWidget *>(prefixe + QLatin1String(nom));
        if (!picker)
            continue;
        for (QLabel *label : onglet->findChildren<QLabel *>())
            if (label->buddy() == picker)
                cibles << label;
        QWidget *texte = picker->childAt(picker->rect().center());
        cibles << (texte ? texte : picker);
    }
    return cibles;
}

} // namespace ondi::test
