#include "media/ui/page_texts.h"

#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"

#include <QLabel>

namespace ondi {

QLabel *TTextesPage::Etiquette(int numero, QWidget *buddy)
{
    return Legende(ondi::Etiquette(Texte(numero), buddy), numero);
}

void TTextesPage::Bulle(QWidget *controle, int numero)
{
    m_bulles.append({QPointer<QWidget>(controle), numero});
}

void TTextesPage::Appliquer() const
{
    for (const auto &[controle, numero] : m_legendes) {
        if (!controle)
            continue;
        Legender(controle, Texte(numero));
    }
    for (const auto &[controle, numero] : m_bulles) {
        if (!controle)
            continue;
        controle->setToolTip(Texte(numero));
        controle->setAccessibleDescription(Texte(numero));
    }
}

} // namespace ondi
