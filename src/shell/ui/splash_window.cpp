/*
 * Shows the logo, cut to its outline, with a progress bar laid over its lower part. The
 * constructor fixes the window to the picture's size first, because the bar's place and the
 * centring on the screen are both worked out from width() and height(). Avancer then moves the bar
 * on step by step.
 */
#include "shell/ui/splash_window.h"

#include "shell/embedded_resources.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>

namespace ondi {
namespace {

// The logo's pure green is outside the window's outline.
const QColor kCouleurTransparente(0, 255, 0);

constexpr int kPositionMax = 9;
constexpr int kMargeBarre = 22;
constexpr int kHauteurBarre = 8;
constexpr int kBasBarre = 16; // from the bottom of the picture

} // namespace

TFicheSplash::TFicheSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FicheSplash"));
    InitialiserRessources();

    const QPixmap logo(QStringLiteral(":/images/logo.png"));
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setPixmap(logo);
    m_image->setGeometry(0, 0, logo.width(), logo.height());
    setFixedSize(logo.size());
    // A logo that failed to load has no outline to take, so the mask is left out.
    if (!logo.isNull())
        setMask(logo.createMaskFromColor(kCouleurTransparente, Qt::MaskInColor));

    m_progression = new QProgressBar(this);
    m_progression->setObjectName(QStringLiteral("Progression"));
    m_progression->setRange(0, kPositionMax);
    m_progression->setValue(0);
    m_progression->setTextVisible(false);
    // For a picture of 400 x 300 the bar starts at x 22 and y 300 - 16 - 8 = 276, and is 400 - 44
    // = 356 wide.
    m_progression->setGeometry(kMargeBarre, height() - kBasBarre - kHauteurBarre, width() - 2 * kMargeBarre,
                               kHauteurBarre);

    if (const QScreen *ecran = QGuiApplication::primaryScreen()) {
        const QRect zone = ecran->geometry();
        move(zone.x() + (zone.width() - width()) / 2, zone.y() + (zone.height() - height()) / 2);
    }
}

void TFicheSplash::Avancer()
{
    // The value goes 0, 2, 4, 6, 8, 9. Without the cap the fifth step would ask for 10, which
    // QProgressBar ignores as out of range, and the bar would stay at 8.
    m_progression->setValue(qMin(m_progression->value() + 2, m_progression->maximum()));
    repaint();
}

int TFicheSplash::position() const
{
    return m_progression->value();
}

void TFicheSplash::showEvent(QShowEvent *evenement)
{
    QWidget::showEvent(evenement);
    // To the front once, without staying above the windows that follow.
    raise();
    activateWindow();
}

} // namespace ondi
