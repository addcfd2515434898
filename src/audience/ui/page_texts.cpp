#include "audience/ui/page_texts.h"

#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace ondi {

void AppliquerLegendes(const QList<TLegende> &legendes)
{
    for (const TLegende &l : legendes) {
        const QString texte = Texte(l.Numero);
        Legender(l.Controle, texte);
        // A screen reader says a name without the "&" of the shortcut; a
        // push button's name may say more than its caption, a box is named by
        // its caption.
        auto *label = qobject_cast<QLabel *>(l.Controle);
        if (label && label->buddy())
            label->buddy()->setAccessibleName(QString(texte).remove(u'&'));
        if (qobject_cast<QCheckBox *>(l.Controle) || qobject_cast<QRadioButton *>(l.Controle))
            l.Controle->setAccessibleName(QString(texte).remove(u'&'));
    }
}

void AppliquerNomsAccessibles(const QList<TLegende> &noms)
{
    for (const TLegende &n : noms)
        n.Controle->setAccessibleName(Texte(n.Numero));
}

void AppliquerBulles(const QList<TLegende> &bulles)
{
    for (const TLegende &b : bulles)
        b.Controle->setToolTip(Texte(b.Numero));
}

} // namespace ondi
