/*
 * Walks tables that pair a control with a text number and puts the text in one of three places:
 * caption, screen reader name or hint. The captions depend on the control's class, found by cast,
 * while the other two are set on a plain widget.
 */
#include "audience/ui/page_texts.h"

#include "foundation/texts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace ondi {

void AppliquerLegendes(const QList<TLegende> &legendes)
{
    for (const TLegende &l : legendes) {
        const QString texte = Texte(l.Numero);
        // The casts pick the setter. A null control or one of another class matches none and is
        // passed over.
        if (auto *label = qobject_cast<QLabel *>(l.Controle)) {
            label->setText(texte);
            if (QWidget *buddy = label->buddy())
                buddy->setAccessibleName(QString(texte).remove(u'&'));
        } else if (auto *groupe = qobject_cast<QGroupBox *>(l.Controle)) {
            groupe->setTitle(texte);
        } else if (auto *bouton = qobject_cast<QAbstractButton *>(l.Controle)) {
            bouton->setText(texte);
            // A push button's name may say more than its caption; a box is
            // named by its caption.
            if (qobject_cast<QCheckBox *>(bouton) || qobject_cast<QRadioButton *>(bouton))
                bouton->setAccessibleName(QString(texte).remove(u'&'));
        }
    }
}

void AppliquerNomsAccessibles(const QList<TLegende> &noms)
{
    // Unlike the captions, names and hints are set without a cast, so Controle must not be null.
    for (const TLegende &n : noms)
        n.Controle->setAccessibleName(Texte(n.Numero));
}

void AppliquerBulles(const QList<TLegende> &bulles)
{
    for (const TLegende &b : bulles)
        b.Controle->setToolTip(Texte(b.Numero));
}

} // namespace ondi
