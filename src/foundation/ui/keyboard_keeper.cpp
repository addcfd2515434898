#include "foundation/ui/keyboard_keeper.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>

namespace ondi {

namespace {

bool estDansOuEgal(const QWidget *conteneur, const QWidget *controle)
{
    return controle && (conteneur == controle || conteneur->isAncestorOf(controle));
}

// Holds the keyboard of a control that is away, and does nothing with the
// keys. Out of sight: no size, no mouse, never reached by Tab (ClickFocus
// rather than NoFocus only so that it can take the control's place in the
// tab chain); shown only while it holds the keyboard.
class TAbriClavier final : public QWidget
{
public:
    explicit TAbriClavier(QWidget *fenetre)
        : QWidget(fenetre)
    {
        setObjectName(TGardeClavier::NomAbri());
        setFocusPolicy(Qt::ClickFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
        hide();
    }

    // The control the keyboard waits for (null once it is gone).
    QPointer<QWidget> pour;

protected:
    // Tab and Shift+Tab were taken before (QWidget::event); Escape goes on
    // to the window so that a dialog can still be left.
    void keyPressEvent(QKeyEvent *evenement) override { evenement->setAccepted(evenement->key() != Qt::Key_Escape); }
    void keyReleaseEvent(QKeyEvent *evenement) override { evenement->setAccepted(evenement->key() != Qt::Key_Escape); }
    void focusOutEvent(QFocusEvent *evenement) override
    {
        QWidget::focusOutEvent(evenement);
        // Left for a control of the window (not for another window or a
        // popup, which give the keyboard back here): out of sight again.
        if (window()->focusWidget() != this)
            hide();
    }
};

bool estAbri(const QObject *objet)
{
    return dynamic_cast<const TAbriClavier *>(objet) != nullptr;
}

// The control whose keyboard comes back: a cell editor's is its grid's, as
// when the editor closes, the editor itself being gone by then (a grid
// closes an editor that loses the keyboard, and drops it on a reading).
QWidget *placeDe(QWidget *controle)
{
    for (QWidget *w = controle ? controle->parentWidget() : nullptr; w && !w->isWindow(); w = w->parentWidget())
        if (auto *grille = qobject_cast<QAbstractItemView *>(w); grille && grille->viewport()->isAncestorOf(controle))
            return grille;
    return controle;
}

TAbriClavier *abriDe(const QWidget *fenetre)
{
    for (QObject *enfant : fenetre->children())
        if (auto *abri = dynamic_cast<TAbriClavier *>(enfant))
            return abri;
    return nullptr;
}

} // namespace

TGardeClavier::TGardeClavier(QObject *parent)
    : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, &TGardeClavier::focusChange);
    qApp->installEventFilter(this);
}

TGardeClavier::~TGardeClavier()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QString TGardeClavier::NomAbri()
{
    return QStringLiteral("GardeClavier_Abri");
}

QWidget *TGardeClavier::Place(QWidget *focus)
{
    if (auto *abri = dynamic_cast<TAbriClavier *>(focus); abri && abri->pour)
        return abri->pour;
    return focus;
}

bool TGardeClavier::eventFilter(QObject *objet, QEvent *evenement)
{
    const QEvent::Type type = evenement->type();
    if ((type != QEvent::EnabledChange && type != QEvent::Show && type != QEvent::Hide) || !objet->isWidgetType()
        || estAbri(objet))
        return false;
    auto *controle = static_cast<QWidget *>(objet);
    if (type == QEvent::EnabledChange) {
        if (controle->isEnabled())
            revient(controle);
        else
            desactive(controle);
    } else if (type == QEvent::Show) {
        revient(controle);
    } else if (!evenement->spontaneous() && !controle->isWindow()) {
        // A spontaneous hide is the window minimised: its controls stay.
        cache(controle);
    }
    return false;
}

TGardeClavier::Deplacement *TGardeClavier::deplacementDe(const QWidget *fenetre)
{
    std::erase_if(m_deplacements, [](const Deplacement &d) { return !d.fenetre || !d.avant; });
    const auto trouve = std::find_if(m_deplacements.begin(), m_deplacements.end(),
                                     [fenetre](const Deplacement &d) { return d.fenetre == fenetre; });
    return trouve == m_deplacements.end() ? nullptr : &*trouve;
}

void TGardeClavier::oublier(const QWidget *fenetre)
{
    std::erase_if(m_deplacements, [fenetre](const Deplacement &d) { return !d.fenetre || d.fenetre == fenetre; });
    if (TAbriClavier *abri = abriDe(fenetre); abri && fenetre->focusWidget() != abri)
        abri->hide();
}

void TGardeClavier::focusChange(QWidget *ancien, QWidget *nouveau)
{
    if (m_deplacementPropre)
        return;
    if (nouveau) {
        if (m_dernierFocus.size() > 64)
            m_dernierFocus.removeIf(
                [](QHash<const QWidget *, QPointer<QWidget>>::iterator entree) { return entree.value().isNull(); });
        m_dernierFocus.insert(nouveau->window(), nouveau);
    }
    if (ancien && !ancien->isEnabled()) {
        // Qt moved the keyboard off a control being disabled; a control that
        // only held it for another keeps the first one's place.
        QWidget *fenetre = ancien->window();
        Deplacement *d = deplacementDe(fenetre);
        if (d && d->tenu == ancien)
            d->tenu = nouveau;
        else if (d)
            *d = {fenetre, placeDe(ancien), nouveau};
        else if (!estAbri(ancien))
            m_deplacements.push_back({fenetre, placeDe(ancien), nouveau});
        return;
    }
    // The keyboard went somewhere else than where it is held: the operator
    // chose it (a click, Tab). A window only coming back to the front gives
    // the keyboard to where it was held.
    if (nouveau) {
        const Deplacement *d = deplacementDe(nouveau->window());
        if (d && d->tenu != nouveau)
            oublier(nouveau->window());
    }
}

void TGardeClavier::desactive(QWidget *controle)
{
    QWidget *fenetre = controle->window();
    Deplacement *d = deplacementDe(fenetre);
    if (!fenetre->isActiveWindow()) {
        // In a window behind others Qt moves the keyboard without a signal:
        // the move shows against the window's last holder.
        QWidget *ici = fenetre->focusWidget();
        if (d && estDansOuEgal(controle, d->tenu)) {
            d->tenu = ici;
        } else if (!d) {
            QWidget *dernier = m_dernierFocus.value(fenetre);
            if (dernier && dernier->window() == fenetre && estDansOuEgal(controle, dernier) && ici != dernier
                && !estAbri(dernier)) {
                m_deplacements.push_back({fenetre, placeDe(dernier), ici});
                d = &m_deplacements.back();
            }
        }
    }
    if (d && estDansOuEgal(controle, d->avant) && fenetre->focusWidget() == d->tenu)
        garer(*d);
}

void TGardeClavier::cache(QWidget *controle)
{
    QWidget *fenetre = controle->window();
    // The whole window going (closed, hidden) keeps its keyboard where it is.
    if (!fenetre->isVisible())
        return;
    // Qt moves the keyboard off a hidden control only after this, and only
    // in the active window: parked now, it never goes down the page.
    QWidget *ici = fenetre->focusWidget();
    if (!estDansOuEgal(controle, ici) || estAbri(ici))
        return;
    Deplacement *d = deplacementDe(fenetre);
    if (d && d->tenu == ici) {
        garer(*d);
        return;
    }
    // A cell editor going while its grid stays: the grid has the keyboard.
    QWidget *place = placeDe(ici);
    if (place != ici && !estDansOuEgal(controle, place) && place->isEnabled() && place->isVisible()) {
        if (d)
            oublier(fenetre);
        place->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (d)
        *d = {fenetre, place, ici};
    else
        m_deplacements.push_back({fenetre, place, ici});
    garer(*deplacementDe(fenetre));
}

void TGardeClavier::garer(Deplacement &deplacement)
{
    QWidget *fenetre = deplacement.fenetre;
    if (!fenetre || !deplacement.avant)
        return;
    TAbriClavier *abri = abriDe(fenetre);
    if (!abri)
        abri = new TAbriClavier(fenetre);
    // A whole window greyed takes no keys at all.
    if (!abri->isEnabled() || abri == deplacement.tenu)
        return;
    // A screen reader goes on naming the control the keyboard waits for.
    const QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(deplacement.avant);
    abri->setAccessibleName(accessible ? accessible->text(QAccessible::Name) : deplacement.avant->accessibleName());
    // Tab and Shift+Tab go on from the control's own place.
    QWidget::setTabOrder(deplacement.avant, abri);
    abri->pour = deplacement.avant;
    m_deplacementPropre = true;
    abri->show();
    abri->setFocus(Qt::OtherFocusReason);
    m_deplacementPropre = false;
    deplacement.tenu = abri;
}

void TGardeClavier::revient(QWidget *controle)
{
    QWidget *fenetre = controle->window();
    const Deplacement *d = deplacementDe(fenetre);
    if (!d || !estDansOuEgal(controle, d->avant) || !d->avant->isEnabled() || !d->avant->isVisibleTo(fenetre))
        return;
    const QPointer<QWidget> avant = d->avant;
    QWidget *ici = fenetre->focusWidget();
    const bool rendre = ici == d->tenu || !ici;
    m_deplacements.erase(m_deplacements.begin() + (d - m_deplacements.data()));
    if (rendre)
        avant->setFocus(Qt::OtherFocusReason);
    oublier(fenetre);
}

} // namespace ondi
