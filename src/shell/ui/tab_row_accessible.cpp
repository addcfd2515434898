/*
 * Describes a tab row to screen readers as a list of page tabs. InterfaceRangeeOnglets answers
 * with a RangeeAccessible, which makes an OngletAccessible for each tab when a child is first
 * asked for, keeps their ids in m_onglets and deletes them with itself. A tab's interface holds
 * just the bar and an index and reads the rest from the bar at each call, so a renamed, hidden or
 * disabled tab needs no update here.
 */
#include "shell/ui/tab_row_accessible.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QList>
#include <QPointer>
#include <QTabBar>

#include "foundation/ui/page_widgets.h"
#include "shell/ui/window_frame.h"

namespace ondi {

namespace {

// One tab of the row. The toolkit's own tab says nothing of a hidden tab:
// a screen reader would offer a tab the operator cannot see or reach.
class OngletAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    OngletAccessible(QTabBar *barre, int index)
        : m_barre(barre)
        , m_index(index)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the class has two bases, and a bare "this" turned into void * would
        // not point at the action part.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    // An interface can outlast its tab: m_barre turns null with the bar, and the index falls out
    // of range when tabs are removed.
    bool isValid() const override { return m_barre && m_index < m_barre->count(); }
    // No QObject stands behind a single tab, which is why the row registers these interfaces by
    // id.
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_barre); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text quoi) const override
    {
        if (!isValid())
            return {};
        if (quoi == QAccessible::Name)
            return NomSansRaccourci(m_barre->tabText(m_index));
        if (quoi == QAccessible::Description)
            return m_barre->tabToolTip(m_index);
        return {};
    }

    QAccessible::State state() const override
    {
        QAccessible::State etat;
        if (!isValid()) {
            etat.invalid = true;
            return etat;
        }
        const bool courant = m_index == m_barre->currentIndex();
        // A tab also counts as invisible when the whole row is hidden; the disabled state below
        // follows the row in the same way.
        etat.invisible = !m_barre->isVisible() || !m_barre->isTabVisible(m_index);
        etat.disabled = !m_barre->isEnabled() || !m_barre->isTabEnabled(m_index);
        etat.focusable = !etat.invisible;
        etat.selectable = true;
        etat.selected = courant;
        // Keyboard focus belongs to the bar, so it is reported on the current tab.
        etat.focused = courant && m_barre->hasFocus();
        return etat;
    }

    QRect rect() const override
    {
        if (!isValid() || !m_barre->isTabVisible(m_index))
            return {};
        const QRect r = m_barre->tabRect(m_index);
        // tabRect is in the bar's coordinates, while accessibility expects those of the screen.
        return QRect(m_barre->mapToGlobal(r.topLeft()), r.size());
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &action) override
    {
        // A press on a hidden tab is ignored, so a screen reader cannot open a page the row does
        // not offer.
        if (action == pressAction() && isValid() && m_barre->isTabVisible(m_index))
            m_barre->setCurrentIndex(m_index);
    }

private:
    QPointer<QTabBar> m_barre;
    int m_index;
};

// The row: its tabs first, then its own widgets (the scroll arrows).
class RangeeAccessible final : public QAccessibleWidget
{
public:
    explicit RangeeAccessible(QTabBar *barre)
        : QAccessibleWidget(barre, QAccessible::PageTabList)
    {
    }
    ~RangeeAccessible() override
    {
        // Registering handed the interfaces to QAccessible, so they are released through their ids
        // and not with delete.
        for (const QAccessible::Id id : std::as_const(m_onglets))
            QAccessible::deleteAccessibleInterface(id);
    }

    // Tabs are numbered first: with 5 tabs and 2 arrows there are 7 children, 0 to 4 being tabs
    // and 5 the first arrow. child and indexOfChild must keep to this same numbering.
    int childCount() const override { return barre()->count() + QAccessibleWidget::childCount(); }

    QAccessibleInterface *child(int index) const override
    {
        const int onglets = barre()->count();
        if (index < 0)
            return nullptr;
        if (index >= onglets)
            return QAccessibleWidget::child(index - onglets);
        // Filled in order, so that a position in m_onglets equals the tab's index. The list never
        // shrinks: after a tab is removed the surplus interface reports itself invalid, and it
        // serves again if the count grows back.
        while (m_onglets.size() < onglets)
            m_onglets.append(
                QAccessible::registerAccessibleInterface(new OngletAccessible(barre(), int(m_onglets.size()))));
        return QAccessible::accessibleInterface(m_onglets.at(index));
    }

    int indexOfChild(const QAccessibleInterface *enfant) const override
    {
        const qsizetype index = m_onglets.indexOf(QAccessible::uniqueId(const_cast<QAccessibleInterface *>(enfant)));
        if (index >= 0)
            return int(index);
        const int autre = QAccessibleWidget::indexOfChild(enfant);
        // The reverse of the shift in child: the base class's 0 becomes 5 in a row of 5 tabs. The
        // -1 for a stranger must not be shifted, or it would pass for the last tab.
        return autre < 0 ? -1 : barre()->count() + autre;
    }

    QString text(QAccessible::Text quoi) const override
    {
        // The row says which page is shown.
        if (quoi == QAccessible::Name && barre()->currentIndex() >= 0)
            return NomSansRaccourci(barre()->tabText(barre()->currentIndex()));
        return QAccessibleWidget::text(quoi);
    }

private:
    QTabBar *barre() const { return static_cast<QTabBar *>(widget()); }

    mutable QList<QAccessible::Id> m_onglets;
};

} // namespace

QAccessibleInterface *InterfaceRangeeOnglets(const QString &classe, QObject *objet)
{
    // Qt asks the factories for each class name up the object's hierarchy, so the name must match
    // exactly; the cast then gives the typed bar. nullptr leaves other widgets to the remaining
    // factories.
    if (classe == QLatin1String(TBarreOnglets::staticMetaObject.className()))
        if (auto *barre = qobject_cast<TBarreOnglets *>(objet))
            return new RangeeAccessible(barre);
    return nullptr;
}

} // namespace ondi
