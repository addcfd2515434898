/*
 * Links widgets to numbered texts and writes those texts into them whenever Appliquer runs.
 * Registering only appends to m_liens: a widget shows nothing new until Appliquer walks the list,
 * in registration order, so of two links that set the same property the later one wins.
 */
#include "advertising/ui/ad_captions.h"

#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace ondi {

QString TexteLegende(int numero)
{
    return TexteEnLignes(Texte(numero));
}

void TLegendes::Legende(QWidget *controle, int numero, const QString &suffixe)
{
    m_liens.append({controle, Cible::Legende, numero, 0, suffixe});
}

void TLegendes::Nom(QWidget *controle, int numero, int prefixe)
{
    m_liens.append({controle, Cible::Nom, numero, prefixe, {}});
}

void TLegendes::Bulle(QWidget *controle, int numero)
{
    m_liens.append({controle, Cible::Bulle, numero, 0, {}});
}

void TLegendes::Appliquer() const
{
    for (const Lien &lien : m_liens) {
        QWidget *controle = lien.Controle;
        // The link holds a QPointer, so a widget destroyed since its registration reads as null
        // here and is passed over.
        if (!controle)
            continue;
        const QString texte = TexteLegende(lien.Numero) + lien.Suffixe;
        switch (lien.Quoi) {
        case Cible::Legende:
            if (auto *label = qobject_cast<QLabel *>(controle)) {
                label->setText(texte);
                // This replaces a name given to the buddy by an earlier Nom link; a Nom registered
                // after the label's caption stays.
                if (QWidget *buddy = label->buddy())
                    buddy->setAccessibleName(texte);
            } else if (auto *bouton = qobject_cast<QAbstractButton *>(controle)) {
                bouton->setText(texte);
            } else if (auto *groupe = qobject_cast<QGroupBox *>(controle)) {
                groupe->setTitle(texte);
            } else {
                controle->setWindowTitle(texte);
            }
            break;
        case Cible::Nom:
            controle->setAccessibleName(lien.Prefixe > 0 ? TexteLegende(lien.Prefixe) + u' ' + texte : texte);
            break;
        case Cible::Bulle:
            controle->setToolTip(texte);
            break;
        }
    }
}

} // namespace ondi
