// The window on the screens operators have: a first start opens as wide as
// the pages and as tall as the screen, a stored size larger than the screen is not
// kept, and on a screen of 1024×768 every page of every main tab (and of
// every tab inside it) fits the window's width without scrolling sideways,
// with every main tab in sight.
#include "foundation/platform/program.h"
#include "shell/data_folder.h"
#include "foundation/ui/work_area.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/page_tour.h"
#include "support/started_run_window.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace ondi;

namespace {

struct ZoneRemise
{
    ~ZoneRemise() { FixerAiresTravail({}); }
};

// A control the user reads or acts on. Containers, frames and the inner
// parts of a composite control are left out: the composite is checked whole.
bool EstControle(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QTabBar *>(w))
        return true;
    if (const auto *etiquette = qobject_cast<const QLabel *>(w))
        return !etiquette->text().trimmed().isEmpty() || etiquette->pixmap().isNull() == false;
    return false;
}

// True when `w` lies inside the content of a scroll area of the page (a
// grid's editors, a page's own scrolled list): that content scrolls by design.
bool DansContenuDefilant(const QWidget *w, const QWidget *pageZone)
{
    for (const QWidget *p = w->parentWidget(); p && p != pageZone; p = p->parentWidget()) {
        if (const auto *zone = qobject_cast<const QAbstractScrollArea *>(p->parentWidget())) {
            if (p == zone->viewport())
                return true;
        }
        // A composite control's own parts.
        if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p))
            return true;
    }
    return false;
}

// The visible controls of `racine` whose right edge lies past what can be
// seen of them: past the window's page area, or cut by a parent narrower
// than they are.
QStringList ControlesCoupes(QWidget *racine, QWidget *zoneVisible)
{
    QStringList coupes;
    const QRect cadre(zoneVisible->mapTo(zoneVisible->window(), QPoint(0, 0)), zoneVisible->size());
    for (QWidget *w : racine->findChildren<QWidget *>()) {
        if (!w->isVisible() || !EstControle(w) || DansContenuDefilant(w, zoneVisible))
            continue;
        if (w->window() != zoneVisible->window())
            continue;
        const QRect rect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        // What the parents let through, on the horizontal only: the window
        // scrolls up and down but never sideways.
        int droite = cadre.right();
        for (QWidget *p = w->parentWidget(); p && p != zoneVisible; p = p->parentWidget())
            droite = std::min(droite, p->mapTo(p->window(), QPoint(0, 0)).x() + p->width() - 1);
        if (rect.right() > droite + 1) {
            QString texte;
            if (const auto *b = qobject_cast<const QAbstractButton *>(w))
                texte = b->text();
            else if (const auto *l = qobject_cast<const QLabel *>(w))
                texte = l->text().left(40);
            coupes << QStringLiteral("%1 (%2 \"%3\") right %4 > %5")
                          .arg(w->objectName(), QLatin1String(w->metaObject()->className()), texte)
                          .arg(rect.right())
                          .arg(droite);
        }
    }
    return coupes;
}

// The main tabs that do not show whole: each must lie within the tab bar
// (the row never scrolls) and be wide enough for its caption.
QStringList OngletsCaches(QTabWidget *classeur)
{
    QStringList caches;
    QTabBar *barre = classeur->tabBar();
    for (int i = 0; i < barre->count(); ++i) {
        if (!barre->isTabVisible(i))
            continue;
        const QRect r = barre->tabRect(i);
        const QString legende = barre->tabText(i).remove(QLatin1Char('&'));
        const int largeurLegende = barre->fontMetrics().horizontalAdvance(legende);
        if (!barre->rect().contains(r) || r.width() < largeurLegende + 4)
            caches << QStringLiteral("%1: tab %2,%3 %4x%5 in a bar %6 wide, caption %7")
                          .arg(legende)
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height())
                          .arg(barre->width())
                          .arg(largeurLegende);
    }
    return caches;
}

// Walks every page of every main tab of the window as it stands and
// reports every control cut on the right, the main tabs that do not show
// whole, and a scroll box that scrolls sideways.
void VerifierPages(TFicheOndivelkaster &fiche)
{
    auto *defilement = fiche.findChild<QScrollArea *>(QStringLiteral("ScrollBox"));
    ASSERT_NE(defilement, nullptr);
    QWidget *zone = defilement->viewport();
    QTabWidget *classeur = fiche.ClasseurPrincipal();
    const QStringList caches = OngletsCaches(classeur);
    EXPECT_TRUE(caches.isEmpty()) << "main tabs:\n  " << caches.join(QStringLiteral("\n  ")).toStdString();
    test::ParcourirOnglets(*classeur, [&](const QString &chemin) {
        const QStringList coupes = ControlesCoupes(classeur->currentWidget(), zone);
        EXPECT_TRUE(coupes.isEmpty()) << chemin.toStdString() << ":\n  "
                                      << coupes.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_FALSE(defilement->horizontalScrollBar()->isVisible()) << chemin.toStdString();
    });
}

} // namespace

TEST(FenetreEcran, EveryPageFitsTheWidthOfTheScreensOperatorsHave)
{
    const QSize ecrans[] = {{1024, 768}, {1366, 768}, {1280, 1024}};
    for (const QSize &ecran : ecrans) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(ecran.width()).arg(ecran.height()).toStdString());
        test::DomicileTemporaire domicile;
        InitialiserDossierDonnees();
        ZoneRemise remise;
        FixerAiresTravail({QRect(0, 0, ecran.width(), ecran.height())});
        test::ExecutionFenetre execution;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        TFicheOndivelkaster &fiche = execution.construireFenetre();
        fiche.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
        // Filling the screen, as an operator with a small one does.
        fiche.setGeometry(QRect(QPoint(0, 0), ecran));
        QApplication::processEvents();
        ASSERT_EQ(fiche.size(), ecran) << "the window takes the screen, no more";
        VerifierPages(fiche);
        execution.arreter();
    }
}

// A first start opens within the screen, as wide as the pages and as tall as
// the screen (scrolling up and down only where the screen is lower than they
// are), and every page fits that width; a size stored on a larger screen
// is not kept: the window opens as on a first start.
TEST(FenetreEcran, TheWindowOpensWithinTheScreenAtTheSizeOfItsPages)
{
    const QSize ecrans[] = {{1024, 768}, {1366, 768}, {1280, 1024}};
    for (const QSize &ecran : ecrans) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(ecran.width()).arg(ecran.height()).toStdString());
        test::DomicileTemporaire domicile;
        InitialiserDossierDonnees();
        ZoneRemise remise;
        FixerAiresTravail({QRect(0, 0, ecran.width(), ecran.height())});
        const QRect zone(QPoint(0, 0), ecran);
        QRect premiere;
        {
            test::ExecutionFenetre execution;
            TProgramme &programme = execution.programme();
            ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
            TFicheOndivelkaster &fiche = execution.construireFenetre();
            fiche.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
            QApplication::processEvents();
            // The whole window, frame included.
            premiere = fiche.frameGeometry();
            EXPECT_TRUE(zone.contains(premiere))
                << premiere.x() << "," << premiere.y() << " " << premiere.width() << "x" << premiere.height();
            EXPECT_EQ(premiere.height(), ecran.height()) << "a taller screen gives a taller window";
            auto *defilement = fiche.findChild<QScrollArea *>(QStringLiteral("ScrollBox"));
            ASSERT_NE(defilement, nullptr);
            const QSize pages = defilement->widget()->minimumSizeHint();
            EXPECT_GE(defilement->viewport()->width(), pages.width());
            if (pages.height() <= ecran.height()) {
                EXPECT_FALSE(defilement->verticalScrollBar()->isVisible()) << pages.height();
            }
            VerifierPages(fiche);
            // The size of a larger screen, as a previous run left it.
            programme.GeometrieFenetre() = {0, 0, ecran.width() + 100, ecran.height() - 100};
            ASSERT_TRUE(EnregistrerParametres());
            execution.arreter();
        }
        {
            test::ExecutionFenetre execution;
            ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
            TFicheOndivelkaster &fiche = execution.construireFenetre();
            fiche.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&fiche));
            QApplication::processEvents();
            EXPECT_EQ(fiche.frameGeometry().size(), premiere.size()) << "a size larger than the screen is not kept";
            EXPECT_TRUE(zone.contains(fiche.frameGeometry()));
            execution.arreter();
        }
    }
}
