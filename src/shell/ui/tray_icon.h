// The tray icon of a window: its picture in the desktop's notification area,
// its tooltip, its menu and balloons, the animation of its pictures while
// long operations run, and closing or minimising the window into the tray.
// Where the desktop has no notification area, what would hide the window
// minimises it instead, so the operator can always bring it back.
#pragma once

#include "shell/shutdown.h"
#include "shell/tray_animation.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

class QCloseEvent;
class QMenu;
class QWidget;

namespace ondi {

// The balloon's icon for a kind: 0 warning, 1 error, any other information.
QSystemTrayIcon::MessageIcon IconeBulle(int genre);

// The tray's pictures, in the order the animation orders name them: 0 the
// station alone, 1 a recording, 2, 4 and 5 a transfer, 3 and 6 a recording
// with a transfer.
QList<QIcon> PetiteIcone();

// Main thread only.
class TPiconeBarreTache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPiconeBarreTache)

public:
    // The component is the window's child; its icon starts as the
    // application's icon and stays out of the tray until shown.
    explicit TPiconeBarreTache(QWidget *proprietaire);
    ~TPiconeBarreTache() override;

    // --- Hooks (tests replace them) ---
    // Whether the desktop has a notification area now.
    std::function<bool()> ZoneNotificationDisponible;
    // Shows a balloon on the icon.
    std::function<void(const QString &titre, const QString &texte, QSystemTrayIcon::MessageIcon icone)> MontrerMessage;

    // --- What a click does ---
    bool OuvreSiClicGauche = false; // a left click shows the window
    bool OuvreSiDblClick = false;   // a double click shows the window
    bool MenuSiClicGauche = false;  // a left click opens the menu
    void DefinirMenuSiClicDroit(bool actif);
    bool MenuSiClicDroit() const { return m_menuSiClicDroit; }
    void DefinirMenuPop(QMenu *menu);
    QMenu *MenuPop() const;

    // --- Closing and minimising the window ---
    // Closing hides the window to the tray instead of closing it.
    bool ReduireSiFin = false;
    // Minimising hides the window to the tray.
    bool CacherSiMinimize = false;
    // What a close of the window does now.
    SuiteFermeture SuiteFermetureProprietaire() const;
    // The window's close, once its own handler has run: hidden or
    // minimised with the close cancelled, or let through.
    void FermetureProprietaire(QCloseEvent *evenement);

    // --- The icon ---
    void DefinirPetiteIconeVisible(bool visible);
    bool PetiteIconeVisible() const { return m_petiteIconeVisible; }
    // An empty icon gives the application's icon.
    void DefinirIcone(const QIcon &icone);
    QIcon Icone() const { return m_icone; }
    // The tooltip keeps the whole text; the tray shows its first 127
    // characters.
    void DefinirHint(const QString &texte);
    QString Hint() const { return m_hint; }
    QString InfobulleAffichee() const;

    // --- The pictures and their animation ---
    void DefinirImageList(const QList<QIcon> &images);
    // Throws ExceptionNumsImageLIstAffiche on anything but digits and ",",
    // the order then unchanged.
    void DefinirOrdreImageListAffiche(const QString &ordre);
    QString OrdreImageListAffiche() const { return m_sequence.Ordre(); }
    void DefinirIntervalAnimation(int ms);
    void DefinirAnimation(bool anime);
    bool Animation() const { return m_animation->isActive(); }
    // The picture shown while no animation runs.
    void DefinirNumIconeImageList(int index);
    int NumIconeImageList() const { return m_numIcone; }
    // The picture shown now (an index into the image list).
    int ImageAffichee() const { return m_sequence.IndexAffiche(); }
    void AfficherImage(int index);

    // --- The window ---
    // True hides the window (a window not shown yet stays so); without a
    // notification area it is minimised instead. False shows the window.
    void DefinirApplicationCachee(bool cachee);
    bool ApplicationCachee() const { return m_applicationCachee; }
    // Restores the window, shows it and brings it to the front.
    void MontrerApplication();
    // The window's taskbar entry asks for attention, on and off at the
    // interval, until switched off.
    void DefinirGrandeIconBlink(bool clignote);
    bool GrandeIconBlink() const { return m_clignotement->isActive(); }
    void DefinirIntervalGrandeIconeBlink(int ms);

    // A balloon on the icon: title at most 63 characters, text at most 255;
    // genre 0 warning, 1 error, any other information.
    void AfficherBulle(const QString &titre, const QString &texte, int genre);

    // The icon in the notification area (tests look at it).
    QSystemTrayIcon *IconeSysteme() const { return m_systeme; }

signals:
    // A button released on the icon (left: a click; right: the menu).
    void OnMouseUp(Qt::MouseButton bouton);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void activation(QSystemTrayIcon::ActivationReason raison);
    void animerIcone();
    void clignoter();
    bool zoneDisponible() const;

    QPointer<QWidget> m_proprietaire;
    QSystemTrayIcon *m_systeme = nullptr;
    QPointer<QMenu> m_menu;
    bool m_menuSiClicDroit = true;
    bool m_petiteIconeVisible = false;
    bool m_applicationCachee = false;
    QIcon m_icone;
    QString m_hint;
    QList<QIcon> m_images;
    TSequenceImages m_sequence;
    int m_numIcone = 0;
    // Children, so the window's take-down stops them with its other timers.
    QTimer *m_animation = nullptr;
    QTimer *m_clignotement = nullptr;
    bool m_phaseClignotement = false;
};

} // namespace ondi
