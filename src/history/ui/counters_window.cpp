/*
 * Draws a small always-on-top window that counts down the intro of the title on air and can show
 * the intro length of the next one beside it. The core's signals drive it: a refresh recomputes
 * one counter, then AppliquerOptions settles size, shape, colours and place. Three timers share
 * the work: one for the countdown, one for dragging and gliding, one for a periodic repaint. A
 * drag samples the window's speed, and releasing it may turn that speed into a glide. Visibility
 * belongs to the core, and the window follows it.
 */
#include "history/ui/counters_window.h"

#include "foundation/configuration.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/ui/work_area.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <climits>

Q_LOGGING_CATEGORY(lcFicheCompteurs, "ondivelkaster.counters.window", QtInfoMsg)

namespace ondi {

// The lowest byte is red, then green, then blue: 255 is pure red and 16711680 (0xFF0000) pure
// blue. The unsigned copy keeps the shifts well defined for negative values, and the top byte is
// ignored.
QColor CouleurDepuisEntier(int valeur)
{
    const auto v = quint32(valeur);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The inverse of CouleurDepuisEntier, with alpha dropped: red 255, green 200, blue 0 gives 255 +
// 200 * 256 = 51455.
int EntierDepuisCouleur(const QColor &couleur)
{
    return couleur.red() | (couleur.green() << 8) | (couleur.blue() << 16);
}

namespace {

constexpr int kHauteur = 50;
constexpr int kLargeurMoitie = 100;
constexpr int kHorlogeMs = 30;
// Five minutes. The background depends on the current time, so it must be worked out again even
// when no signal arrives.
constexpr int kRepeindreMs = 300000;

// A small square icon on a transparent ground, drawn smooth with a thin
// outline and a fill.
template<class Dessin> QPixmap icone(int cote, const QColor &trait, const QColor &fond, Dessin dessiner)
{
    QPixmap image(cote, cote);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(trait, 1));
    p.setBrush(fond);
    dessiner(p);
    return image;
}

QPixmap imageEnregistrement()
{
    return icone(12, Qt::white, QColor(220, 0, 0), [](QPainter &p) { p.drawEllipse(QRectF(1, 1, 10, 10)); });
}

QPixmap imagePublicites()
{
    return icone(16, Qt::black, QColor(255, 200, 0), [](QPainter &p) {
        // The half-pixel offsets put the one-pixel outline on pixel centres, so that smoothing
        // does not spread it over two rows.
        p.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 3, 3);
        QFont police = p.font();
        police.setPixelSize(8);
        police.setBold(true);
        p.setFont(police);
        p.drawText(QRect(0, 2, 16, 12), Qt::AlignCenter, QStringLiteral("P"));
    });
}

// Sizes are in pixels because the labels sit in fixed rectangles; a size in points would grow with
// the screen's resolution and be cut off. Plain text keeps a caption from being read as markup.
QLabel *etiquette(QWidget *parent, const char *nom, int taille, bool gras)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(nom));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont police = label->font();
    police.setPixelSize(taille);
    police.setBold(gras);
    label->setFont(police);
    return label;
}

QFrame *panneau(QWidget *parent, const char *nom, int x)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(nom));
    // Without this the panel would not paint its palette's Window colour, which is how
    // colorerMoities colours it.
    panel->setAutoFillBackground(true);
    panel->setGeometry(x, 0, kLargeurMoitie, kHauteur);
    return panel;
}

// The ads balloon: its title in bold above the campaigns.
QWidget *creerBulle(QWidget *ancre, const QString &titre, const QString &texte)
{
    auto *bulle = new QFrame(ancre, Qt::ToolTip);
    bulle->setObjectName(QStringLiteral("Balloon"));
    // Closing the balloon also destroys it, so whoever holds the pointer must drop it after
    // close(), as fermerBulle does.
    bulle->setAttribute(Qt::WA_DeleteOnClose);
    bulle->setFrameShape(QFrame::Box);
    bulle->setAutoFillBackground(true);
    QPalette palette = bulle->palette();
    // Both colours are set together: with only the ground fixed, a dark theme could put light text
    // on pale yellow.
    palette.setColor(QPalette::Window, QColor(255, 255, 225));
    palette.setColor(QPalette::WindowText, Qt::black);
    bulle->setPalette(palette);
    auto *disposition = new QVBoxLayout(bulle);
    disposition->setContentsMargins(8, 6, 8, 6);
    auto *entete = new QLabel(titre, bulle);
    entete->setObjectName(QStringLiteral("BalloonTitre"));
    entete->setTextFormat(Qt::PlainText);
    QFont gras = entete->font();
    gras.setBold(true);
    entete->setFont(gras);
    auto *corps = new QLabel(texte, bulle);
    corps->setObjectName(QStringLiteral("BalloonTexte"));
    corps->setTextFormat(Qt::PlainText);
    disposition->addWidget(entete);
    disposition->addWidget(corps);
    bulle->setAccessibleName(titre);
    // The size must be final here, since the position below is computed from it.
    bulle->adjustSize();
    // Near an edge of the monitor the balloon opens above the icon, or
    // further in: every campaign line stays readable.
    const QRect icone(ancre->mapToGlobal(QPoint(0, 0)), ancre->size());
    bulle->move(PositionBulle(icone, bulle->size(), AireDe(icone, AiresTravail())));
    return bulle;
}

} // namespace

// The flags and WA_ShowWithoutActivating keep the window from taking the keyboard from the program
// in use. The core is held by reference and must outlive the window, whose destructor still writes
// to it.
TFicheCompteurs::TFicheCompteurs(TCompteursIntro &compteurs, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_compteurs(compteurs)
{
    setObjectName(QStringLiteral("FicheCompteurs"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kLargeurMoitie, kHauteur);
    m_legendes.Nom(this, 464);

    m_panelOnAir = panneau(this, "PanelOnAir", 0);
    m_panelNext = panneau(this, "PanelNext", kLargeurMoitie);
    m_onAir = m_legendes.Legende(etiquette(m_panelOnAir, "OnAir", 11, false), 466);
    m_onAir->setGeometry(0, 3, kLargeurMoitie, 14);
    m_tempsCurrent = etiquette(m_panelOnAir, "TempsCurrent", 24, true);
    m_tempsCurrent->setGeometry(0, 17, kLargeurMoitie, 30);
    m_next = m_legendes.Legende(etiquette(m_panelNext, "Next", 11, false), 467);
    m_next->setGeometry(0, 3, kLargeurMoitie, 14);
    m_tempsNext = etiquette(m_panelNext, "TempsNext", 24, true);
    m_tempsNext->setGeometry(0, 17, kLargeurMoitie, 30);

    m_recording = new QLabel(m_panelOnAir);
    m_recording->setObjectName(QStringLiteral("Recording"));
    // The page captions of the recording and the ads name the two icons.
    m_legendes.Nom(m_recording, 416);
    m_recording->setPixmap(imageEnregistrement());
    // The lower corners, clear of the caption and the counter.
    m_recording->setGeometry(6, 33, 12, 12);
    m_recording->hide();
    m_publicites = new QLabel(m_panelOnAir);
    m_publicites->setObjectName(QStringLiteral("Publicites"));
    m_legendes.Nom(m_publicites, 418);
    m_publicites->setPixmap(imagePublicites());
    m_publicites->setGeometry(kLargeurMoitie - 19, 31, 16, 16);
    m_publicites->setCursor(Qt::PointingHandCursor);
    // A label has no click signal; eventFilter receives the icon's mouse events instead.
    m_publicites->installEventFilter(this);
    m_publicites->hide();

    m_horloge = new QTimer(this);
    m_horloge->setObjectName(QStringLiteral("Horloge"));
    m_horloge->setTimerType(Qt::PreciseTimer);
    m_horloge->setInterval(kHorlogeMs);
    connect(m_horloge, &QTimer::timeout, this, &TFicheCompteurs::HorlogeTimer);
    m_horlogeDeplacement = new QTimer(this);
    m_horlogeDeplacement->setObjectName(QStringLiteral("HorlogeDeplacement"));
    m_horlogeDeplacement->setTimerType(Qt::PreciseTimer);
    m_horlogeDeplacement->setInterval(kIntervalleEchantillonMs);
    connect(m_horlogeDeplacement, &QTimer::timeout, this, &TFicheCompteurs::HorlogeDeplacementTimer);
    m_horlogeRepeindre = new QTimer(this);
    m_horlogeRepeindre->setObjectName(QStringLiteral("HorlogeRepeindre"));
    m_horlogeRepeindre->setInterval(kRepeindreMs);
    connect(m_horlogeRepeindre, &QTimer::timeout, this, &TFicheCompteurs::AppliquerOptions);
    // This timer runs from the start, hidden window or not; the other two are started only when
    // there is something to count or to move.
    m_horlogeRepeindre->start();

    // The saved place, brought back into the work area of the monitor it
    // lands on (a monitor may be gone, a panel may have come).
    const QPoint defaut = PositionCompteursDefaut(AiresTravail().value(0), size());
    const QPoint lue(LireConfigurationEntier(QLatin1String(kCleFicheCompteurLeft), defaut.x()),
                     LireConfigurationEntier(QLatin1String(kCleFicheCompteurTop), defaut.y()));
    move(dansSonAire(lue));

    m_legendes.Inscrire(this);

    connect(&m_compteurs, &TCompteursIntro::RafraichirCompteur, this, &TFicheCompteurs::RafraichirCompteur);
    connect(&m_compteurs, &TCompteursIntro::AppliquerOptions, this, &TFicheCompteurs::AppliquerOptions);
    connect(&m_compteurs, &TCompteursIntro::VisibiliteChangee, this, &TFicheCompteurs::suivreVisibilite);
    // The callback captures this window, so the destructor has to clear it.
    m_compteurs.PositionFenetre = [this]() -> std::optional<QPoint> { return pos(); };

    // Both counters are filled before the first show. Each call ends in AppliquerOptions, so the
    // width and colours are settled as well.
    RafraichirCompteur(0);
    RafraichirCompteur(1);
    if (m_compteurs.Reglages.Visible)
        show();
}

TFicheCompteurs::~TFicheCompteurs()
{
    m_compteurs.PositionFenetre = nullptr;
    fermerBulle();
}

void TFicheCompteurs::suivreVisibilite(bool visible)
{
    if (visible)
        show();
    else {
        // The balloon is a window of its own and is closed before its icon disappears.
        fermerBulle();
        hide();
    }
}

// Returns the nearest place allowed by DansAire for the window's current size. An empty area means
// the monitor is chosen from the wanted place; a given area holds the window there, even if the
// wanted place lies mostly elsewhere.
QPoint TFicheCompteurs::dansSonAire(QPoint voulue, const QRect &aire) const
{
    // Frameless, its frame is the window itself.
    const QRect cadre(voulue, frameGeometry().size());
    return DansAire(cadre, aire.isEmpty() ? AireDe(cadre, AiresTravail()) : aire).topLeft();
}

void TFicheCompteurs::showEvent(QShowEvent *evenement)
{
    // A tool window alone still gets a taskbar button from some taskbars;
    // the window manager forgets the request each time the window is
    // hidden, so it is made again before every show (Qt maps the window
    // after this event).
    HorsBarreDesTaches(*this);
    QWidget::showEvent(evenement);
    AppliquerOptions();
    // A drag cut short by hiding must not resume at the first mouse move after the window returns.
    m_glisser = false;
}

// Slot 0 is the title on air, slot 1 the next one. Another slot leaves both counters alone and
// only applies the options again.
void TFicheCompteurs::RafraichirCompteur(int slot)
{
    if (slot == 0) {
        const qint64 reste = RestantIntro(m_compteurs.InfosTitres[0], QDateTime::currentDateTime());
        qCInfo(lcFicheCompteurs).noquote() << "on-air intro from" << FormaterCompteur(reste);
        // The 30 ms ticks run only while there is something to count.
        if (reste > 0)
            m_horloge->start();
        else
            m_horloge->stop();
        m_tempsCurrent->setText(FormaterCompteur(reste));
    } else if (slot == 1) {
        // The next title has not begun, so its whole intro length is shown and no timer is needed.
        m_tempsNext->setText(FormaterCompteur(IntroTimingMs(m_compteurs.InfosTitres[1])));
    }
    // The background colours depend on the titles' data too, so they follow each refresh.
    AppliquerOptions();
}

void TFicheCompteurs::HorlogeTimer()
{
    // The remainder is computed afresh from the clock instead of taking 30 ms off each time, so
    // late or lost ticks do not add up to an error.
    const qint64 reste = RestantIntro(m_compteurs.InfosTitres[0], QDateTime::currentDateTime());
    if (reste <= 0 && m_horloge->isActive()) {
        m_horloge->stop();
        qCInfo(lcFicheCompteurs) << "on-air intro over";
    }
    // Written after the stop as well, so that the last tick leaves the final value on screen.
    m_tempsCurrent->setText(FormaterCompteur(reste));
}

void TFicheCompteurs::colorerMoities(const QColor &courant, const QColor &suivant)
{
    for (auto [panel, couleur] : {std::pair{m_panelOnAir, courant}, std::pair{m_panelNext, suivant}}) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, couleur);
        panel->setPalette(palette);
    }
}

// Only the panels are painted and no setting is changed: the next AppliquerOptions puts the real
// colours back.
void TFicheCompteurs::ApercuFond(int couleur)
{
    colorerMoities(CouleurDepuisEntier(couleur), CouleurDepuisEntier(couleur));
}

void TFicheCompteurs::AppliquerOptions()
{
    const TReglagesIntroTiming &r = m_compteurs.Reglages;
    // Grown for the next half, the window stays on the monitor it was on.
    const QRect aire = AireDe(frameGeometry(), AiresTravail());
    // The panel of the next title starts at x = 100, so the narrow width simply leaves it outside
    // the window.
    setFixedSize(r.ProchainTitre ? 2 * kLargeurMoitie : kLargeurMoitie, kHauteur);
    // The mask is cut from the current size, so it has to come after the resize; an older one
    // would hide the new half.
    QPainterPath contour;
    contour.addRoundedRect(QRectF(0, 0, width(), height()), 7.5, 7.5);
    setMask(QRegion(contour.toFillPolygon().toPolygon()));

    const auto colorerTexte = [](QLabel *label, int couleur) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, CouleurDepuisEntier(couleur));
        label->setPalette(palette);
    };
    colorerTexte(m_onAir, r.CouleurTexte);
    colorerTexte(m_tempsCurrent, r.CouleurTexte);
    colorerTexte(m_next, r.ProchainTitreCouleurTexte);
    colorerTexte(m_tempsNext, r.ProchainTitreCouleurTexte);

    // Transparence counts from opaque: 0 gives 1.0, 51 gives 204 / 255 = 0.8 and 255 makes the
    // window invisible.
    setWindowOpacity(r.Transparente ? (255 - r.Transparence) / 255.0 : 1.0);

    const qint64 maintenant = MaintenantUnix ? MaintenantUnix() : MaintenantUnixLocale();
    // Without a callback, no show counts as running.
    const bool emission = m_compteurs.EmissionEnCours && m_compteurs.EmissionEnCours();
    colorerMoities(CouleurDepuisEntier(CouleurFondCompteur(m_compteurs.InfosTitres[0], r, maintenant, emission)),
                   CouleurDepuisEntier(CouleurFondCompteur(m_compteurs.InfosTitres[1], r, maintenant, emission)));

    move(dansSonAire(pos(), aire));
    if (isVisible())
        raise();
}

void TFicheCompteurs::AfficherIconePublicites(bool visible)
{
    if (visible) {
        // isHidden tells the icon's own state. isVisible would also be false whenever the whole
        // window is hidden, and the icon could then not be switched off.
        if (m_publicites->isHidden())
            m_publicites->show();
    } else if (!m_publicites->isHidden()) {
        fermerBulle();
        m_publicites->hide();
    }
}

// Only stores the texts: a balloon already open keeps its own, and the next click shows the new
// ones.
void TFicheCompteurs::DefinirBullePublicites(const QString &titre, const QString &texte)
{
    m_titreBulle = titre;
    m_texteBulle = texte;
}

void TFicheCompteurs::fermerBulle()
{
    if (m_bulle)
        m_bulle->close();
    m_bulle = nullptr;
}

// Each click builds a new balloon from the latest texts. With an empty text the click just closes
// the old one.
void TFicheCompteurs::PublicitesMouseDown()
{
    fermerBulle();
    if (m_texteBulle.isEmpty())
        return;
    m_bulle = creerBulle(m_publicites, m_titreBulle, m_texteBulle);
    m_bulle->show();
}

void TFicheCompteurs::MontrerEnregistrement(bool visible)
{
    m_recording->setVisible(visible);
}

bool TFicheCompteurs::eventFilter(QObject *objet, QEvent *evenement)
{
    // The ads icon has its own click, and neither drags nor hides the window.
    if (objet == m_publicites) {
        switch (evenement->type()) {
        case QEvent::MouseButtonPress:
            PublicitesMouseDown();
            return true;
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(objet, evenement);
}

void TFicheCompteurs::mousePressEvent(QMouseEvent *evenement)
{
    if (evenement->button() == Qt::LeftButton) {
        // The offset from the window's corner to the pointer stays fixed during the drag: a press
        // at (530, 320) on a window at (500, 300) keeps (30, 20).
        m_decalage = evenement->globalPosition().toPoint() - pos();
        m_glisser = true;
    }
    // A press with any button catches a window that is still gliding.
    m_horlogeDeplacement->stop();
    m_modeGlissement = false;
    update();
}

void TFicheCompteurs::mouseMoveEvent(QMouseEvent *evenement)
{
    if (!m_glisser)
        return;
    setCursor(Qt::BlankCursor);
    // Over the edge between two monitors it goes whole to the one it is
    // mostly over, so it can be dragged from one to the other.
    move(dansSonAire(evenement->globalPosition().toPoint() - m_decalage));
    // Sampling begins with the first move, not with the press, so a plain click leaves the timer
    // stopped and the release throws nothing.
    if (!m_horlogeDeplacement->isActive()) {
        m_modeGlissement = false;
        m_horlogeDeplacement->setInterval(kIntervalleEchantillonMs);
        m_echantillon = pos();
        m_vitesse = {};
        m_horlogeDeplacement->start();
    }
}

void TFicheCompteurs::mouseReleaseEvent(QMouseEvent *evenement)
{
    if (evenement->button() != Qt::LeftButton || !m_glisser)
        return;
    unsetCursor();
    // The hidden pointer may have gone on after the window was held at an edge; it returns to the
    // point where the window was grabbed.
    QCursor::setPos(pos() + m_decalage);
    m_glisser = false;
    if (!m_horlogeDeplacement->isActive())
        return;
    m_glissement.X = x();
    m_glissement.Y = y();
    // It bounces off the edges of the monitor it was thrown on.
    m_aireGlissement = AireDe(frameGeometry(), AiresTravail());
    // Without a usable area or a launch accepted for this speed, the window stays where it was
    // dropped.
    if (m_aireGlissement.isEmpty() || !LancerGlissement(m_glissement, QPointF(m_vitesse))) {
        m_horlogeDeplacement->stop();
        return;
    }
    m_modeGlissement = true;
    // The glide takes kDivisionGlissement steps in the time of one speed sample, for smoother
    // motion.
    m_horlogeDeplacement->setInterval(kIntervalleEchantillonMs / kDivisionGlissement);
}

// One timer serves two phases. While dragging, each tick keeps the distance covered since the last
// one: from x = 200 to 212 the speed is 12, and a pause of a full interval before release brings
// it to 0. After release, each tick moves the window one glide step.
void TFicheCompteurs::HorlogeDeplacementTimer()
{
    if (!m_modeGlissement) {
        m_vitesse = pos() - m_echantillon;
        m_echantillon = pos();
        return;
    }
    const bool encore = PasGlissement(m_glissement, frameGeometry().size(), m_aireGlissement);
    // The exact position stays in m_glissement and only the move is rounded, so slow glides do not
    // lose their fractions. The last step is shown before the timer stops.
    move(int(std::lround(m_glissement.X)), int(std::lround(m_glissement.Y)));
    if (!encore) {
        m_horlogeDeplacement->stop();
        m_modeGlissement = false;
    }
}

void TFicheCompteurs::mouseDoubleClickEvent(QMouseEvent *)
{
    // The release that ends the double click then finds no drag and returns at once.
    m_glisser = false;
    unsetCursor();
    // The request goes through the core, so that its setting and the window agree;
    // suivreVisibilite does the hiding on the core's signal.
    m_compteurs.DefinirVisible(false);
}

} // namespace ondi
