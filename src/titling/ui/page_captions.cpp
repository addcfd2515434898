/*
 * Sets a label's text and its buddy's accessible name together; ignores a null label.
 */
#include "titling/ui/page_captions.h"

#include <QLabel>

namespace ondi {

void Legender(QLabel *label, const QString &texte)
{
    if (!label)
        return;
    label->setText(texte);
    if (QWidget *champ = label->buddy())
        champ->setAccessibleName(texte);
}

} // namespace ondi
