#include "foundation/ui/caption_table.h"

#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"

#include <QLabel>

namespace ondi {

QString TexteLegende(int numero)
{
    return TexteEnLignes(Texte(numero));
}

QLabel *TLegendes::Etiquette(int numero, QWidget *buddy)
{
    return Legende(ondi::Etiquette(TexteLegende(numero), buddy), numero);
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
        if (!controle)
            continue;
        const QString texte = TexteLegende(lien.Numero) + lien.Suffixe;
        switch (lien.Quoi) {
        case Cible::Legende:
            Legender(controle, texte);
            break;
        case Cible::Nom:
            controle->setAccessibleName(lien.Prefixe > 0 ? TexteLegende(lien.Prefixe) + u' ' + texte : texte);
            break;
        case Cible::Bulle:
            controle->setToolTip(texte);
            controle->setAccessibleDescription(texte);
            break;
        }
    }
}

} // namespace ondi
