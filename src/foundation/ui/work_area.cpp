#include "foundation/ui/work_area.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <xcb/xcb.h>

namespace ondi {

namespace {

QList<QRect> &airesFixees()
{
    static QList<QRect> aires;
    return aires;
}

// The distance between two rectangles that do not overlap (0 when they
// touch or overlap), squared.
qint64 distanceCarree(const QRect &a, const QRect &b)
{
    const auto ecart = [](int debutA, int finA, int debutB, int finB) -> qint64 {
        if (finA <= debutB)
            return qint64(debutB) - finA;
        if (finB <= debutA)
            return qint64(debutA) - finB;
        return 0;
    };
    const qint64 dx = ecart(a.x(), a.x() + a.width(), b.x(), b.x() + b.width());
    const qint64 dy = ecart(a.y(), a.y() + a.height(), b.y(), b.y() + b.height());
    return dx * dx + dy * dy;
}

// One axis: an extent no longer than the area's, its start moved the least
// that keeps it within.
void ajusterAxe(int &debut, int &etendue, int debutAire, int etendueAire)
{
    etendue = std::min(etendue, etendueAire);
    debut = std::clamp(debut, debutAire, debutAire + etendueAire - etendue);
}

// An atom lasts as long as the X server: each is asked for once (a drag
// reads the work areas at every move of the mouse).
xcb_atom_t atomeX(xcb_connection_t *connexion, const char *nom)
{
    static QHash<QByteArray, xcb_atom_t> connus;
    static xcb_connection_t *connexionConnue = nullptr;
    if (connexion != connexionConnue) {
        connus.clear();
        connexionConnue = connexion;
    }
    const QByteArray cle(nom);
    if (const auto trouve = connus.constFind(cle); trouve != connus.constEnd())
        return trouve.value();
    const xcb_intern_atom_cookie_t demande = xcb_intern_atom(connexion, 0, std::uint16_t(std::strlen(nom)), nom);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reponse(
        xcb_intern_atom_reply(connexion, demande, nullptr), &std::free);
    if (!reponse)
        return XCB_ATOM_NONE;
    connus.insert(cle, reponse->atom);
    return reponse->atom;
}

xcb_connection_t *connexionX()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The CARDINAL values of a property of the root window.
QList<quint32> cardinauxRacine(xcb_connection_t *connexion, const char *nom, std::uint32_t nombreMax)
{
    const xcb_atom_t propriete = atomeX(connexion, nom);
    if (propriete == XCB_ATOM_NONE)
        return {};
    const xcb_screen_t *ecran = xcb_setup_roots_iterator(xcb_get_setup(connexion)).data;
    const xcb_get_property_cookie_t demande = xcb_get_property(connexion, 0, ecran->root, propriete, XCB_ATOM_CARDINAL,
                                                               0, nombreMax);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reponse(
        xcb_get_property_reply(connexion, demande, nullptr), &std::free);
    if (!reponse || reponse->format != 32 || reponse->type != XCB_ATOM_CARDINAL)
        return {};
    const auto *debut = static_cast<const quint32 *>(xcb_get_property_value(reponse.get()));
    return QList<quint32>(debut, debut + xcb_get_property_value_length(reponse.get()) / 4);
}

// The work area the window manager announces for the desktop shown, on
// X11. Qt takes it only for the primary monitor: the others' available
// geometry would be the whole monitor, panels included.
std::optional<QRect> aireAnnonceeX()
{
    xcb_connection_t *connexion = connexionX();
    if (!connexion)
        return std::nullopt;
    const QList<quint32> bureau = cardinauxRacine(connexion, "_NET_CURRENT_DESKTOP", 1);
    const qsizetype indice = bureau.isEmpty() ? 0 : qsizetype(bureau.first());
    const QList<quint32> aires = cardinauxRacine(connexion, "_NET_WORKAREA", 4 * 64);
    if (aires.size() < 4 * (indice + 1))
        return std::nullopt;
    const QRect aire{int(aires[4 * indice]), int(aires[4 * indice + 1]), int(aires[4 * indice + 2]),
                     int(aires[4 * indice + 3])};
    return aire.isEmpty() ? std::nullopt : std::optional<QRect>(aire);
}

} // namespace

QList<QRect> AiresTravail()
{
    if (!airesFixees().isEmpty())
        return airesFixees();
    // Qt's offscreen platform draws into memory: its screen is no monitor
    // anyone looks at, and gives no place to keep a window on.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return {};
    const std::optional<QRect> annoncee = aireAnnonceeX();
    const auto aireEcran = [&annoncee](const QScreen *ecran) {
        QRect aire = ecran->availableGeometry();
        // Scaled screens count in other pixels than X's.
        if (annoncee && qFuzzyCompare(ecran->devicePixelRatio(), 1.0))
            aire &= *annoncee;
        return aire;
    };
    QList<QRect> aires;
    const QScreen *primaire = QGuiApplication::primaryScreen();
    if (primaire)
        aires.append(aireEcran(primaire));
    for (const QScreen *ecran : QGuiApplication::screens()) {
        if (ecran != primaire)
            aires.append(aireEcran(ecran));
    }
    aires.removeIf([](const QRect &r) { return r.isEmpty(); });
    return aires;
}

void FixerAiresTravail(const QList<QRect> &aires)
{
    airesFixees() = aires;
}

QRect AireDe(const QRect &cadre, const QList<QRect> &aires)
{
    QRect meilleure;
    qint64 recouvrementMax = 0;
    qint64 distanceMin = LLONG_MAX;
    for (const QRect &aire : aires) {
        const QRect commun = aire.intersected(cadre);
        const qint64 recouvrement = commun.isEmpty() ? 0 : qint64(commun.width()) * commun.height();
        if (recouvrement > recouvrementMax) {
            recouvrementMax = recouvrement;
            meilleure = aire;
        } else if (recouvrementMax == 0) {
            const qint64 distance = distanceCarree(cadre, aire);
            if (distance < distanceMin) {
                distanceMin = distance;
                meilleure = aire;
            }
        }
    }
    return meilleure;
}

QRect DansAire(const QRect &cadre, const QRect &aire)
{
    if (aire.isEmpty())
        return cadre;
    int x = cadre.x();
    int y = cadre.y();
    int largeur = cadre.width();
    int hauteur = cadre.height();
    ajusterAxe(x, largeur, aire.x(), aire.width());
    ajusterAxe(y, hauteur, aire.y(), aire.height());
    return {x, y, largeur, hauteur};
}

QMargins MargesCadre(const QWidget &fenetre)
{
    const QRect dehors = fenetre.frameGeometry();
    const QRect dedans = fenetre.geometry();
    return {dedans.left() - dehors.left(), dedans.top() - dehors.top(), dehors.right() - dedans.right(),
            dehors.bottom() - dedans.bottom()};
}

TCadreDansAire::TCadreDansAire(QWidget &fenetre)
    : QObject(&fenetre)
    , m_fenetre(&fenetre)
    , m_finRetour(new QTimer(this))
{
    fenetre.installEventFilter(this);
    // A window manager that gives no other frame back within this time
    // gave back the one the state had.
    m_finRetour->setSingleShot(true);
    m_finRetour->setInterval(1000);
    connect(m_finRetour, &QTimer::timeout, this, [this] {
        m_cadreQuitte = QRect();
        if (m_attendu)
            Ajuster();
    });
}

void TCadreDansAire::Ajuster()
{
    QWidget *fenetre = m_fenetre;
    if (!fenetre || !fenetre->isVisible()
        || (fenetre->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins cadre = MargesCadre(*fenetre);
    const QRect dehors = fenetre->frameGeometry();
    if (!m_cadreQuitte.isNull()) {
        // Still the frame of the state it left: the normal one is to come.
        if (dehors == m_cadreQuitte)
            return;
        // It comes as a resize and a move: fitted once both are in.
        m_cadreQuitte = QRect();
        m_finRetour->stop();
        QTimer::singleShot(0, this, [this] {
            if (m_attendu)
                Ajuster();
        });
        return;
    }
    const QRect aire = AireDe(dehors, AiresTravail());
    if (aire.isEmpty())
        return;
    if (AvantAjustement)
        AvantAjustement(cadre, aire);
    // A window manager frames the window once it is shown, after the show
    // itself; a window it does not frame is known whole once it shows on
    // the screen. Either way the fit due is made.
    const QWindow *natif = fenetre->windowHandle();
    if (!cadre.isNull() || (natif && natif->isExposed()))
        m_attendu = false;
    const QRect voulu = DansAire(dehors, aire);
    if (voulu == dehors)
        return;
    const QSize interieur(voulu.width() - cadre.left() - cadre.right(), voulu.height() - cadre.top() - cadre.bottom());
    if (interieur != fenetre->size())
        fenetre->resize(interieur);
    // The minimum size may have kept the window larger than asked: what is
    // left over goes past the far edges, never the title bar past the top.
    const QRect apres(voulu.topLeft(), fenetre->frameGeometry().size());
    const QRect place = DansAire(apres, aire);
    if (place.topLeft() != fenetre->frameGeometry().topLeft())
        fenetre->move(place.topLeft());
}

void TCadreDansAire::attendre()
{
    m_attendu = true;
    // Whatever the window manager does next, or nothing: the fit is made.
    QTimer::singleShot(0, this, [this] {
        if (m_attendu)
            Ajuster();
    });
}

bool TCadreDansAire::eventFilter(QObject *objet, QEvent *evenement)
{
    QWidget *fenetre = m_fenetre;
    if (!fenetre)
        return QObject::eventFilter(objet, evenement);
    switch (evenement->type()) {
    case QEvent::Show:
        if (objet == fenetre) {
            if (!m_surveilleFenetreNative && fenetre->windowHandle()) {
                fenetre->windowHandle()->installEventFilter(this);
                m_surveilleFenetreNative = true;
            }
            attendre();
        }
        break;
    case QEvent::WindowStateChange:
        if (objet == fenetre) {
            const Qt::WindowStates avant = static_cast<QWindowStateChangeEvent *>(evenement)->oldState();
            const Qt::WindowStates horsNormal = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
            if ((avant & horsNormal) && !(fenetre->windowState() & horsNormal)) {
                // A minimised window comes back with its frame; a maximised
                // one gets its normal frame from the window manager, maybe
                // only after the state.
                if (avant & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
                    m_cadreQuitte = fenetre->frameGeometry();
                    m_finRetour->start();
                }
                attendre();
            }
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
        if (m_attendu)
            Ajuster();
        break;
    default:
        break;
    }
    return QObject::eventFilter(objet, evenement);
}

void HorsBarreDesTaches(QWidget &fenetre)
{
    xcb_connection_t *connexion = connexionX();
    if (!connexion)
        return;
    const auto id = xcb_window_t(fenetre.winId());
    const xcb_atom_t etat = atomeX(connexion, "_NET_WM_STATE");
    const xcb_atom_t etats[] = {atomeX(connexion, "_NET_WM_STATE_SKIP_TASKBAR"),
                                atomeX(connexion, "_NET_WM_STATE_SKIP_PAGER")};
    if (etat == XCB_ATOM_NONE || etats[0] == XCB_ATOM_NONE || etats[1] == XCB_ATOM_NONE)
        return;
    const QWindow *natif = fenetre.windowHandle();
    if (natif && natif->isVisible()) {
        // A mapped window's state belongs to the window manager: it is asked.
        const xcb_screen_t *ecran = xcb_setup_roots_iterator(xcb_get_setup(connexion)).data;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = etat;
        message.data.data32[0] = 1; // _NET_WM_STATE_ADD
        message.data.data32[1] = etats[0];
        message.data.data32[2] = etats[1];
        message.data.data32[3] = 1; // from an application
        xcb_send_event(connexion, 0, ecran->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&message));
    } else {
        // Before the map the window holds its own state, which Qt adds its
        // own to when it maps the window; a state left from an earlier show
        // is kept once.
        const xcb_get_property_cookie_t demande = xcb_get_property(connexion, 0, id, etat, XCB_ATOM_ATOM, 0, 1024);
        const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reponse(
            xcb_get_property_reply(connexion, demande, nullptr), &std::free);
        QList<xcb_atom_t> valeurs;
        if (reponse && reponse->format == 32 && reponse->type == XCB_ATOM_ATOM) {
            const auto *debut = static_cast<const xcb_atom_t *>(xcb_get_property_value(reponse.get()));
            valeurs = QList<xcb_atom_t>(debut, debut + xcb_get_property_value_length(reponse.get()) / 4);
        }
        for (const xcb_atom_t a : etats) {
            if (!valeurs.contains(a))
                valeurs.append(a);
        }
        xcb_change_property(connexion, XCB_PROP_MODE_REPLACE, id, etat, XCB_ATOM_ATOM, 32,
                            std::uint32_t(valeurs.size()), valeurs.constData());
    }
    xcb_flush(connexion);
}

} // namespace ondi
