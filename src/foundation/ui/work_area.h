// The desktop's work areas and the one rule every window of the program is
// placed, sized and fitted by: its whole frame (the title bar and borders
// the window manager puts around it) within the work area of the monitor it
// lands on, so no part of it lies under a panel, on any edge, or off a
// monitor smaller than its neighbour.
//
// A monitor's work area is the monitor less the strips the window manager
// keeps for panels: on X11 what _NET_WORKAREA announces, as Qt's available
// geometry of each screen gives it, or, with several monitors (where Qt
// leaves it out), as read from X. Main thread only.
#pragma once

#include <functional>

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace ondi {

// Each monitor's work area, the primary monitor's first. Empty without a
// screen.
QList<QRect> AiresTravail();
// Fixed areas in place of the screens' (tests give the program a desktop of
// their choosing); an empty list gives the screens' back.
void FixerAiresTravail(const QList<QRect> &aires);

// The area a frame lands on: the one it overlaps most; overlapping none,
// the nearest; the earlier (the primary) on a tie. Empty when aires is.
QRect AireDe(const QRect &cadre, const QList<QRect> &aires);
// The frame fitted into the area: cut to the area's size, then moved the
// least that puts it inside.
QRect DansAire(const QRect &cadre, const QRect &aire);

// The title bar and borders around a top-level window, as the window
// manager framed it; null before the framing or without a window manager.
QMargins MargesCadre(const QWidget &fenetre);

// Brings a top-level window's frame within the work area of its monitor
// where the program's own placing ends and the window manager's begins:
// once the window manager has framed the window after a show, and each time
// the window leaves the minimised or maximised state (the frame it comes
// back with was never fitted). A move or a size the operator or the window
// manager gives the window afterwards is theirs, and stays.
class TCadreDansAire final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCadreDansAire)

public:
    // Watches fenetre, whose child it becomes.
    explicit TCadreDansAire(QWidget &fenetre);

    // Called before each fit with the frame's margins and the area the
    // window is fitted into (a window adjusts its minimum size to them).
    std::function<void(const QMargins &cadre, const QRect &aire)> AvantAjustement;

    // Fits the window now, as it lies.
    void Ajuster();

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    void attendre();

    QPointer<QWidget> m_fenetre;
    // A fit is due: set at a show and a return to the normal state, spent
    // by the first fit made once the frame is known.
    bool m_attendu = false;
    bool m_surveilleFenetreNative = false;
};

// Asks the window manager to leave the window out of the taskbar and the
// pager (a small tool window of the program's). Nothing where the platform
// has no such thing.
void HorsBarreDesTaches(QWidget &fenetre);

} // namespace ondi
