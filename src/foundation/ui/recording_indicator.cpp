/*
 * Paints a red disc with a dark rim on a transparent square and puts it in a label that starts
 * hidden; the label's accessible name and tip are written by a callback handed to the translation
 * registry.
 */
#include "foundation/ui/recording_indicator.h"

#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QSizePolicy>

#include "foundation/texts.h"
#include "foundation/translation_registry.h"

namespace ondi {

namespace {

constexpr int kTexteEnregistrementEnCours = 1002;
constexpr int kTailleImage = 16;

} // namespace

QPixmap ImageEnregistrement()
{
    QPixmap image(kTailleImage, kTailleImage);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(220, 0, 0));
    // The box runs from 2.5 to 13.5 on both axes, so the disc is centred on 8, the middle of the
    // image; the pen adds half a pixel outside.
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return image;
}

QLabel *IndicateurEnregistrement(const QString &nom, QWidget *parent)
{
    auto *indicateur = new QLabel(parent);
    indicateur->setObjectName(nom);
    const QPixmap image = ImageEnregistrement();
    indicateur->setPixmap(image);
    indicateur->setFixedSize(image.size());
    // sizePolicy() returns a copy, which must be set back to take effect.
    QSizePolicy politique = indicateur->sizePolicy();
    politique.setRetainSizeWhenHidden(true);
    indicateur->setSizePolicy(politique);
    indicateur->hide();
    RegistreTraduction().Inscrire(indicateur, [indicateur] {
        indicateur->setAccessibleName(Texte(kTexteEnregistrementEnCours));
        indicateur->setToolTip(Texte(kTexteEnregistrementEnCours));
    });
    return indicateur;
}

} // namespace ondi
