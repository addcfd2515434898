/*
 * Walks nested tab widgets depth first, visiting a page before the pages inside it and letting the
 * layouts settle after each tab change.
 */
#include "support/page_tour.h"

#include <QApplication>
#include <QTabWidget>

namespace ondi::test {

namespace {

// The layouts settle level by level, each one posting to its parent.
void disposer()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

} // namespace

void ParcourirPages(QWidget *racine, const QString &chemin, const std::function<void(const QString &)> &visiter)
{
    visiter(chemin);
    // The search goes through all depths and runs after the visit, so tab widgets that the visit
    // itself created are toured too.
    const QList<QTabWidget *> classeurs = racine->findChildren<QTabWidget *>();
    for (QTabWidget *classeur : classeurs) {
        // False as well while an ancestor is hidden, so the window must be shown or its inner
        // pages are not reached.
        if (!classeur->isVisible())
            continue;
        // Only the tab widgets directly under this one: deeper ones are
        // reached from their own page.
        bool direct = true;
        // If A has a page holding B, the climb from B meets A before racine, so B is skipped here
        // and toured once A's page is the root.
        for (QWidget *p = classeur->parentWidget(); p && p != racine; p = p->parentWidget())
            if (qobject_cast<QTabWidget *>(p))
                direct = false;
        if (!direct)
            continue;
        const int avant = classeur->currentIndex();
        for (int i = 0; i < classeur->count(); ++i) {
            if (!classeur->isTabVisible(i) || !classeur->isTabEnabled(i))
                continue;
            classeur->setCurrentIndex(i);
            disposer();
            ParcourirPages(classeur->widget(i),
                           chemin + QLatin1Char('/') + classeur->tabText(i).remove(QLatin1Char('&')), visiter);
        }
        classeur->setCurrentIndex(avant);
    }
}

// The last tab visited stays current afterwards.
void ParcourirOnglets(QTabWidget &principal, const std::function<void(const QString &)> &visiter)
{
    for (int i = 0; i < principal.count(); ++i) {
        if (!principal.isTabVisible(i))
            continue;
        principal.setCurrentIndex(i);
        disposer();
        ParcourirPages(principal.widget(i), principal.tabText(i).remove(QLatin1Char('&')), visiter);
    }
}

} // namespace ondi::test
