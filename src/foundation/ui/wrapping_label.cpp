#include "foundation/ui/wrapping_label.h"

#include <QResizeEvent>
#include <QShowEvent>

#include <algorithm>

namespace ondi {

TEtiquetteRepliee::TEtiquetteRepliee(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
}

QSize TEtiquetteRepliee::minimumSizeHint() const
{
    QSize minimum = QLabel::minimumSizeHint();
    // Hidden (a page not shown), the label keeps a width nobody chose for
    // it; narrower than its longest word, it is being squeezed for a moment.
    if (isVisible())
        minimum.setHeight(std::max(minimum.height(), heightForWidth(std::max(width(), minimum.width()))));
    return minimum;
}

QSize TEtiquetteRepliee::sizeHint() const
{
    QSize taille = QLabel::sizeHint();
    if (isVisible())
        taille.setHeight(minimumSizeHint().height());
    return taille;
}

void TEtiquetteRepliee::resizeEvent(QResizeEvent *evenement)
{
    QLabel::resizeEvent(evenement);
    // Its lines change with its width: the layout asks again.
    if (evenement->oldSize().width() != evenement->size().width())
        updateGeometry();
}

void TEtiquetteRepliee::showEvent(QShowEvent *evenement)
{
    QLabel::showEvent(evenement);
    updateGeometry();
}

} // namespace ondi
