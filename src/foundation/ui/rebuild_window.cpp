/*
 * Shows a small animated window while the database is regenerated, then restarts the program. The
 * constructor only sets up the window and its timer; demarrer must be called to open the database
 * and start the work, and termine ends it whatever the outcome.
 */
#include "foundation/ui/rebuild_window.h"

#include "foundation/database.h"
#include "foundation/platform/program.h"
#include "foundation/rebuild.h"
#include "foundation/strings.h"
#include "foundation/texts.h"
#include "foundation/ui/dialogs.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace ondi {

TFicheReconstruction::TFicheReconstruction(const QString &cheminBDD, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_cheminBDD(cheminBDD)
{
    setObjectName(QStringLiteral("FicheReconstruction"));
    setWindowTitle(QStringLiteral("Ondivelkaster"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ondivelkaster ") + VersionProgramme(4));
    setFixedSize(116, 54);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0x80, 0x40));
    setPalette(palette);
    if (const QScreen *ecran = QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());

    auto *animation = new QTimer(this);
    connect(animation, &QTimer::timeout, this, [this] {
        // Twelve phases of 30 degrees make a full turn, at 100 ms each: one turn in 1.2 seconds.
        m_phase = (m_phase + 1) % 12;
        update();
    });
    animation->start(100);
}

void TFicheReconstruction::demarrer()
{
    // The path must be set before the database is opened. A failed opening does not stop here:
    // m_ouverte keeps it for termine to report.
    DefinirCheminBDD(m_cheminBDD);
    m_ouverte = OuvrirBaseDonnees();
    // The callback captures this, so the window must live until the work ends. If the thread
    // cannot start, termine is called directly.
    if (!DemarrerThread(ThreadRegeneration, [this](bool reussi) { termine(reussi); }))
        termine(false);
}

void TFicheReconstruction::termine(bool reussi)
{
    // A failed compaction leaves the file as it was: say so and start again
    // all the same rather than keep a window that cannot be closed.
    if (!m_ouverte || !reussi)
        SignalerErreur(this, u'\n' + RemplacerTout(QStringLiteral("%"), QStringLiteral("Ondivelkaster"), Texte(151)));
    RedemarrerApresRegeneration();
}

void TFicheReconstruction::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double rayon = 18;
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(centre, rayon, rayon);
    // With the origin at the centre, the rotation turns the hand about it; phase 0 points straight
    // up.
    p.translate(centre);
    p.rotate(m_phase * 30.0);
    p.drawLine(QPointF(0, 0), QPointF(0, -rayon + 4));
}

} // namespace ondi
