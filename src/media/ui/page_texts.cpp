/*
 * Keeps widgets paired with text numbers, so that Appliquer can write their texts again at any
 * time in the form each widget type takes; a widget deleted meanwhile has a null QPointer and is
 * passed over.
 */
#include "media/ui/page_texts.h"

#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>

namespace ondi {

QLabel *TTextesPage::Etiquette(int numero, QWidget *buddy)
{
    // The qualified name reaches the free function that builds the label; Legende then records it
    // for later calls of Appliquer.
    return Legende(ondi::Etiquette(Texte(numero), buddy), numero);
}

void TTextesPage::Bulle(QWidget *controle, int numero)
{
    // Only recorded: the hint shows after the next Appliquer.
    m_bulles.append({QPointer<QWidget>(controle), numero});
}

void TTextesPage::Appliquer() const
{
    for (const auto &[controle, numero] : m_legendes) {
        if (!controle)
            continue;
        const QString texte = Texte(numero);
        if (auto *label = qobject_cast<QLabel *>(controle)) {
            label->setText(texte);
            if (QWidget *buddy = label->buddy())
                buddy->setAccessibleName(texte);
        } else if (auto *bouton = qobject_cast<QAbstractButton *>(controle)) {
            bouton->setText(texte);
        } else if (auto *groupe = qobject_cast<QGroupBox *>(controle)) {
            groupe->setTitle(texte);
        } else {
            controle->setWindowTitle(texte);
        }
    }
    for (const auto &[controle, numero] : m_bulles) {
        if (!controle)
            continue;
        controle->setToolTip(Texte(numero));
        controle->setAccessibleDescription(Texte(numero));
    }
}

} // namespace ondi
