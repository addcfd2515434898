/*
 * Runs the tray icon: its clicks and menu, its still or animated picture, its balloons, and the
 * hiding and return of the owner window. Closing, minimising and DefinirApplicationCachee all test
 * whether the icon is visible and a notification area exists, since a hidden window needs an icon
 * to come back from. For the pictures, m_sequence works out the index and m_images holds the icon,
 * so the two must be kept in step. DefinirIcone then puts the picture in the tray.
 */
#include "shell/ui/tray_icon.h"

#include "shell/embedded_resources.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QLoggingCategory>
#include <QMenu>
#include <QWidget>

Q_LOGGING_CATEGORY(lcPlateau, "ondivelkaster.tray", QtInfoMsg)

namespace ondi {

// 0 gives a warning and 1 an error; any other number, negative ones included, gives plain
// information.
QSystemTrayIcon::MessageIcon IconeBulle(int genre)
{
    switch (genre) {
    case 0:
        return QSystemTrayIcon::Warning;
    case 1:
        return QSystemTrayIcon::Critical;
    default:
        return QSystemTrayIcon::Information;
    }
}

QList<QIcon> PetiteIcone()
{
    // The pictures are embedded resources, so these are set up before the paths are used.
    InitialiserRessources();
    QList<QIcon> images;
    // Loads plateau_0.png to plateau_6.png in order, so that a picture's place in the list is its
    // number.
    for (int n = 0; n < 7; ++n)
        images << QIcon(QStringLiteral(":/images/plateau_%1.png").arg(n));
    return images;
}

TPiconeBarreTache::TPiconeBarreTache(QWidget *proprietaire)
    : QObject(proprietaire)
    , m_proprietaire(proprietaire)
    , m_systeme(new QSystemTrayIcon(this))
    , m_icone(QApplication::windowIcon())
    , m_animation(new QTimer(this))
    , m_clignotement(new QTimer(this))
{
    m_systeme->setObjectName(QStringLiteral("Picone"));
    m_systeme->setIcon(m_icone);
    m_animation->setInterval(1000);
    m_clignotement->setInterval(1000);
    connect(m_animation, &QTimer::timeout, this, &TPiconeBarreTache::animerIcone);
    connect(m_clignotement, &QTimer::timeout, this, &TPiconeBarreTache::clignoter);
    connect(m_systeme, &QSystemTrayIcon::activated, this, &TPiconeBarreTache::activation);
    // The default way to show a balloon, held in a replaceable hook. It captures the tray icon
    // itself and not this object.
    MontrerMessage = [systeme = m_systeme](const QString &titre, const QString &texte,
                                           QSystemTrayIcon::MessageIcon icone) {
        systeme->showMessage(titre, texte, icone);
    };
    // Lets eventFilter see the owner being minimised.
    if (m_proprietaire)
        m_proprietaire->installEventFilter(this);
}

TPiconeBarreTache::~TPiconeBarreTache()
{
    // Takes the icon off the notification area at once; the object itself is deleted later, as a
    // child.
    m_systeme->hide();
}

bool TPiconeBarreTache::zoneDisponible() const
{
    // The hook, when set, answers in place of Qt. The question is put again at each call, as the
    // notification area can appear or vanish during a session.
    return ZoneNotificationDisponible ? ZoneNotificationDisponible() : QSystemTrayIcon::isSystemTrayAvailable();
}

// --- Clicks and menu -----------------------------------------------------------

void TPiconeBarreTache::DefinirMenuPop(QMenu *menu)
{
    m_menu = menu;
    // Qt opens a context menu it has been given without asking, so the right click is turned off
    // by withholding the menu. m_menu keeps it all the same, for the left click.
    m_systeme->setContextMenu(m_menuSiClicDroit ? menu : nullptr);
}

QMenu *TPiconeBarreTache::MenuPop() const
{
    return m_menu;
}

void TPiconeBarreTache::DefinirMenuSiClicDroit(bool actif)
{
    m_menuSiClicDroit = actif;
    // Gives the kept menu to the tray icon, or takes it back, according to the new flag.
    DefinirMenuPop(m_menu);
}

void TPiconeBarreTache::activation(QSystemTrayIcon::ActivationReason raison)
{
    // The notification area opens the context menu on a right click by
    // itself; a released button is told first, then acted on. The window
    // opens on the left button's release: a double click only shows it
    // with OuvreSiDblClick.
    switch (raison) {
    case QSystemTrayIcon::Trigger:
        emit OnMouseUp(Qt::LeftButton);
        if (OuvreSiClicGauche)
            DefinirApplicationCachee(false);
        // Independent of the option above: with both set, one click shows the window and then
        // opens the menu at the pointer.
        if (MenuSiClicGauche && m_menu)
            m_menu->popup(QCursor::pos());
        break;
    case QSystemTrayIcon::DoubleClick:
        if (OuvreSiDblClick)
            DefinirApplicationCachee(false);
        break;
    case QSystemTrayIcon::Context:
        emit OnMouseUp(Qt::RightButton);
        break;
    case QSystemTrayIcon::MiddleClick:
        emit OnMouseUp(Qt::MiddleButton);
        break;
    case QSystemTrayIcon::Unknown:
        break;
    }
}

// --- Closing and minimising --------------------------------------------------

SuiteFermeture TPiconeBarreTache::SuiteFermetureProprietaire() const
{
    // Hidden with no icon to click, the window could not be brought back.
    return DeciderFermeture(ReduireSiFin, m_petiteIconeVisible && zoneDisponible());
}

void TPiconeBarreTache::FermetureProprietaire(QCloseEvent *evenement)
{
    switch (SuiteFermetureProprietaire()) {
    case SuiteFermeture::Cacher:
        // An ignored close event keeps Qt from closing the window, which is then only hidden here
        // or minimised in the next case.
        evenement->ignore();
        if (m_proprietaire)
            m_proprietaire->hide();
        break;
    case SuiteFermeture::Reduire:
        evenement->ignore();
        if (m_proprietaire)
            m_proprietaire->showMinimized();
        break;
    case SuiteFermeture::Quitter:
        evenement->accept();
        break;
    }
}

bool TPiconeBarreTache::eventFilter(QObject *objet, QEvent *evenement)
{
    if (objet == m_proprietaire && evenement->type() == QEvent::WindowStateChange && CacherSiMinimize
        && m_proprietaire->isMinimized() && m_petiteIconeVisible && zoneDisponible()) {
        // Hidden once the state change is through, so the window comes back
        // in its normal state.
        QTimer::singleShot(0, m_proprietaire, [fenetre = m_proprietaire] {
            // Tested again because the window may have been restored before this delayed call
            // runs.
            if (fenetre && fenetre->isMinimized())
                fenetre->hide();
        });
    }
    // The change is watched, not consumed: the event still goes on to the window.
    return QObject::eventFilter(objet, evenement);
}

// --- The icon ------------------------------------------------------------------

void TPiconeBarreTache::DefinirPetiteIconeVisible(bool visible)
{
    // A repeated value stops here, so the log tells real changes only.
    if (visible == m_petiteIconeVisible)
        return;
    m_petiteIconeVisible = visible;
    m_systeme->setVisible(visible);
    qCInfo(lcPlateau) << "tray icon" << (visible ? "shown" : "hidden") << "notification area:" << zoneDisponible();
}

void TPiconeBarreTache::DefinirIcone(const QIcon &icone)
{
    // A null icon falls back to the application's, so that the tray does not show an empty place.
    m_icone = icone.isNull() ? QApplication::windowIcon() : icone;
    m_systeme->setIcon(m_icone);
}

void TPiconeBarreTache::DefinirHint(const QString &texte)
{
    // m_hint keeps the text as given; the tray gets the form InfobullePlateau makes of it, which
    // InfobulleAffichee reads back.
    m_hint = texte;
    m_systeme->setToolTip(InfobullePlateau(texte));
}

QString TPiconeBarreTache::InfobulleAffichee() const
{
    return m_systeme->toolTip();
}

// --- Pictures and animation ----------------------------------------------------

void TPiconeBarreTache::DefinirImageList(const QList<QIcon> &images)
{
    // The list and the count change together, because the indexes m_sequence returns are used
    // directly in m_images. The current number is then shown again from the new pictures.
    m_images = images;
    m_sequence.DefinirNombreImages(int(images.size()));
    AfficherImage(m_numIcone);
}

void TPiconeBarreTache::DefinirOrdreImageListAffiche(const QString &ordre)
{
    m_sequence.DefinirOrdre(ordre);
}

void TPiconeBarreTache::DefinirIntervalAnimation(int ms)
{
    m_animation->setInterval(ms);
}

void TPiconeBarreTache::DefinirAnimation(bool anime)
{
    if (anime) {
        // Starting a running timer would begin its interval afresh, and repeated calls could hold
        // back the next picture.
        if (!m_animation->isActive())
            m_animation->start();
        return;
    }
    m_animation->stop();
    // Leaves the still picture in the tray, not the one the animation stopped on.
    AfficherImage(m_numIcone);
}

void TPiconeBarreTache::DefinirNumIconeImageList(int index)
{
    m_numIcone = index;
    // While the animation runs the number is only remembered; DefinirAnimation shows it on
    // stopping.
    if (!Animation())
        AfficherImage(index);
}

void TPiconeBarreTache::AfficherImage(int index)
{
    // m_images.at() needs an index within the list, so the icon changes only when the sequence
    // accepts the number.
    if (m_sequence.AfficherImage(index))
        DefinirIcone(m_images.at(index));
}

void TPiconeBarreTache::animerIcone()
{
    const int index = m_sequence.Avancer();
    // A negative index means there is no picture to show, and the icon stays as it is.
    if (index >= 0)
        DefinirIcone(m_images.at(index));
}

// --- The window ----------------------------------------------------------------

void TPiconeBarreTache::DefinirApplicationCachee(bool cachee)
{
    // Showing needs no icon or notification area, so it comes before those tests.
    if (!cachee) {
        MontrerApplication();
        return;
    }
    if (!m_proprietaire)
        return;
    if (m_petiteIconeVisible && zoneDisponible()) {
        m_applicationCachee = true;
        m_proprietaire->hide();
        return;
    }
    // Nothing to come back from: the window stays on the taskbar, minimised
    // (a window not shown yet starts so when it is shown).
    m_applicationCachee = false;
    if (m_proprietaire->isVisible())
        m_proprietaire->showMinimized();
    else
        m_proprietaire->setWindowState(m_proprietaire->windowState() | Qt::WindowMinimized);
}

void TPiconeBarreTache::MontrerApplication()
{
    m_applicationCachee = false;
    if (!m_proprietaire)
        return;
    // Clears the minimised flag alone, so a window that was maximised comes back maximised.
    if (m_proprietaire->isMinimized())
        m_proprietaire->setWindowState(m_proprietaire->windowState() & ~Qt::WindowMinimized);
    m_proprietaire->show();
    m_proprietaire->raise();
    m_proprietaire->activateWindow();
    m_proprietaire->update();
}

void TPiconeBarreTache::DefinirGrandeIconBlink(bool clignote)
{
    // Back to the off phase, so that the first tick after a start raises an alert and not a pause.
    m_phaseClignotement = false;
    if (clignote)
        m_clignotement->start();
    else
        m_clignotement->stop();
}

void TPiconeBarreTache::DefinirIntervalGrandeIconeBlink(int ms)
{
    m_clignotement->setInterval(ms);
}

void TPiconeBarreTache::clignoter()
{
    // Each alert lasts one interval and clears itself: on, then off, for as
    // long as the timer runs; a stop leaves at most one interval of it.
    m_phaseClignotement = !m_phaseClignotement;
    // With the interval of 1000 ms, alerts begin 1, 3 and 5 seconds after the start, each lasting
    // one second.
    if (m_phaseClignotement && m_proprietaire)
        QApplication::alert(m_proprietaire, m_clignotement->interval());
}

void TPiconeBarreTache::AfficherBulle(const QString &titre, const QString &texte, int genre)
{
    // left() cuts longer texts to the balloon's limits and returns shorter ones whole. With the
    // hook emptied, no balloon is shown.
    if (MontrerMessage)
        MontrerMessage(titre.left(kLongueurTitreBulle), texte.left(kLongueurTexteBulle), IconeBulle(genre));
}

} // namespace ondi
