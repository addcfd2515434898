// Gives the keyboard back to the control that had it when a page greyed it
// for a piece of work (a reading, a computation, a transfer).
//
// Qt hands the focus of a control being disabled to the next control of the
// tab chain, and nothing gives it back: the operator's next keys would land
// on that control, a "Vider" button or another combo. The keeper notes each
// such move; until the control comes back the keyboard is parked on its
// nearest enabled parent, where keys change nothing; and when the control is
// enabled again while the keyboard is still parked, the control has it again.
// A move of the operator's own in between (a click, Tab) drops the note: the
// operator's choice stands.
//
// One keeper serves every window of the application: it watches the
// application's focus changes and the enabled changes of every widget.
// Main thread only.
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
    void reactive(QWidget *controle);
    Deplacement *deplacementDe(const QWidget *fenetre);
    void oublier(const QWidget *fenetre);
    // Puts the keyboard on the nearest enabled parent of the control that
    // had it; the move is the keeper's own, not the operator's.
    void garer(Deplacement &deplacement);

    std::vector<Deplacement> m_deplacements;
    // The control each window gave the keyboard to last: an inactive window's
    // focus moves without a signal, so its last holder is kept here.
    QHash<const QWidget *, QPointer<QWidget>> m_dernierFocus;
    bool m_deplacementPropre = false;
};

} // namespace ondi
