// Gives the keyboard back to the control that had it when a page greyed or
// hid it for a piece of work (a reading, a computation, a transfer).
//
// Qt hands the focus of a control being disabled or hidden to the next
// control of the tab chain, and nothing gives it back: the operator's next
// keys would land on that control, a "Vider" button or another combo. The
// keeper notes each such move; until the control comes back (enabled and
// shown again) the keyboard is parked on a focus sink of the window, a
// control of its own that takes every key and does nothing with it, and then
// the control has the keyboard again. A parent is no such place: a checkable
// group takes Space, a plain group hands its focus on to its first control.
//
// While parked:
// - Tab and Shift+Tab go on from the greyed control's place in the tab
//   chain, as if it still had the keyboard. They are the operator's own
//   move, like a click elsewhere: the control does not take the keyboard
//   back afterwards.
// - The window's and the application's shortcuts and the mnemonics
//   (Alt+letter) still work: they are commands given on purpose, resolved
//   before a key reaches the control that has the keyboard. Escape reaches
//   the window, so a dialog can still be left.
// - Any other key is dropped: above all a second Space or Return of an
//   impatient operator, and the arrows.
// - A dialog or a message box opened meanwhile has its own keyboard; closed,
//   the window's keyboard is parked, or back on the control if it came back.
// - The control destroyed, the keyboard stays parked until the operator
//   moves it (Tab goes on from where the control was).
// - A cell editor's keyboard is its grid's: an editor hidden or dropped
//   while its grid stays gives the keyboard to the grid, as closing it
//   does; greyed or hidden with its grid, the grid has it again.
//
// One keeper serves every window of the application: it watches the
// application's focus changes and the enabled, show and hide changes of
// every widget. Main thread only.
#pragma once

#include <vector>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ondi {

class TGardeClavier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TGardeClavier)

public:
    // Watches the application from here on, until the keeper goes.
    explicit TGardeClavier(QObject *parent = nullptr);
    ~TGardeClavier() override;

    // The name of each window's focus sink (a direct child of the window).
    static QString NomAbri();
    // Where the keyboard is in the window's layout: for a focus sink, the
    // control it waits for (the inner page control it sits in still takes
    // Ctrl+PageDown); any other control is its own place.
    static QWidget *Place(QWidget *focus);

protected:
    bool eventFilter(QObject *objet, QEvent *evenement) override;

private:
    // One keyboard move per window: the control that had the keyboard, and
    // where the keyboard is now held for it.
    struct Deplacement
    {
        QPointer<QWidget> fenetre;
        QPointer<QWidget> avant;
        QPointer<QWidget> tenu;
    };

    void focusChange(QWidget *ancien, QWidget *nouveau);
    void desactive(QWidget *controle);
    void cache(QWidget *controle);
    // `controle` enabled or shown again: the control that had the keyboard,
    // if it is in it and can take it, has it again.
    void revient(QWidget *controle);
    Deplacement *deplacementDe(const QWidget *fenetre);
    void oublier(const QWidget *fenetre);
    // Puts the keyboard on the window's focus sink; the move is the keeper's
    // own, not the operator's.
    void garer(Deplacement &deplacement);

    std::vector<Deplacement> m_deplacements;
    // The control each window gave the keyboard to last: an inactive window's
    // focus moves without a signal, so its last holder is kept here.
    QHash<const QWidget *, QPointer<QWidget>> m_dernierFocus;
    bool m_deplacementPropre = false;
};

} // namespace ondi
