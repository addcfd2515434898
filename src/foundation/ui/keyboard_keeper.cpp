#include "foundation/ui/keyboard_keeper.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>

namespace ondi {

namespace {

bool estDansOuEgal(const QWidget *conteneur, const QWidget *controle)
{
    return controle && (conteneur == controle || conteneur->isAncestorOf(controle));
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

bool TGardeClavier::eventFilter(QObject *objet, QEvent *evenement)
{
    if (evenement->type() == QEvent::EnabledChange && objet->isWidgetType()) {
        auto *controle = static_cast<QWidget *>(objet);
        if (controle->isEnabled())
            reactive(controle);
        else
            desactive(controle);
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
            *d = {fenetre, ancien, nouveau};
        else
            m_deplacements.push_back({fenetre, ancien, nouveau});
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
            if (dernier && dernier->window() == fenetre && estDansOuEgal(controle, dernier) && ici != dernier) {
                m_deplacements.push_back({fenetre, dernier, ici});
                d = &m_deplacements.back();
            }
        }
    }
    if (d && estDansOuEgal(controle, d->avant) && fenetre->focusWidget() == d->tenu)
        garer(*d);
}

void TGardeClavier::garer(Deplacement &deplacement)
{
    QWidget *abri = deplacement.avant->parentWidget();
    while (abri && !abri->isEnabled())
        abri = abri->isWindow() ? nullptr : abri->parentWidget();
    if (!abri || abri == deplacement.tenu)
        return;
    m_deplacementPropre = true;
    abri->setFocus(Qt::OtherFocusReason);
    m_deplacementPropre = false;
    deplacement.tenu = abri;
}

void TGardeClavier::reactive(QWidget *controle)
{
    QWidget *fenetre = controle->window();
    const Deplacement *d = deplacementDe(fenetre);
    if (!d || !estDansOuEgal(controle, d->avant) || !d->avant->isEnabled())
        return;
    const QPointer<QWidget> avant = d->avant;
    QWidget *ici = fenetre->focusWidget();
    const bool rendre = (ici == d->tenu || !ici) && avant->isVisible();
    oublier(fenetre);
    if (rendre)
        avant->setFocus(Qt::OtherFocusReason);
}

} // namespace ondi
