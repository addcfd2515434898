// The main window on desktops as operators have them: a window manager
// (openbox) that adds a title bar and borders around it, strips kept for
// panels on the bottom, the top or the left edge, and two monitors of
// different heights side by side. The first start, a restart that finds a
// stored place or size off the work area, and a start minimised on the
// taskbar then brought back open the window with its whole frame within one
// monitor's work area, as X reports them (not as Qt reckons them); what the
// operator then does with the window stays as they did it.
//
// The suite runs once for each desktop of the test kit (wm_desktop.h).
#include <gtest/gtest.h>

#include <QTest>

#include "foundation/configuration.h"
#include "foundation/dates.h"
#include "foundation/ini_file.h"
#include "foundation/ui/work_area.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/started_run_window.h"
#include "wm_desktop.h"

using namespace ondi;

namespace {

class CadreFenetre : public test::FixtureBureau
{
protected:
    // The frame as X reports it, once the window manager framed the window
    // within a monitor's work area.
    QRect cadreDansAire(TFicheOndivelkaster &fiche, const char *quoi)
    {
        EXPECT_TRUE(attendreDansAire(fiche)) << quoi << ": frame " << test::texteRect(m_cadre).toStdString()
                                             << " off the work areas " << areas().toStdString();
        return m_cadre.value_or(QRect());
    }

    QString areas() const
    {
        QStringList textes;
        for (const QRect &aire : m_aires)
            textes << test::texteRect(aire);
        return textes.join(QStringLiteral("; "));
    }

    // The frame once the window manager has moved it from `avant` and it
    // rests there.
    std::optional<QRect> cadreArrete(const QWidget &fenetre, const QRect &avant)
    {
        std::optional<QRect> dernier;
        int stable = 0;
        const bool arrete = QTest::qWaitFor(
            [&] {
                const std::optional<QRect> cadre = test::cadreX(fenetre.winId());
                stable = cadre && cadre != avant && cadre == dernier ? stable + 1 : 0;
                dernier = cadre;
                return stable >= 3;
            },
            20000);
        return arrete ? dernier : std::nullopt;
    }

    static void stockerPlace(int left, int top, int width, int height)
    {
        EcrireConfigurationEntier(QStringLiteral("Left"), left);
        EcrireConfigurationEntier(QStringLiteral("Top"), top);
        EcrireConfigurationEntier(QStringLiteral("Width"), width);
        EcrireConfigurationEntier(QStringLiteral("Height"), height);
    }
};

TEST_F(CadreFenetre, TheFirstStartFitsTheWholeFrameInThePrimaryMonitorsWorkArea)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
    TFicheOndivelkaster &fiche = *execution.fiche();
    fiche.show();
    const QRect cadre = cadreDansAire(fiche, "first start");
    // On the primary monitor, as tall as its work area, title bar and
    // borders included: the lists and journals take what the screen gives.
    const QRect primaire = m_aires.first();
    EXPECT_TRUE(primaire.contains(cadre)) << test::texteRect(cadre).toStdString();
    EXPECT_EQ(cadre.y(), primaire.y()) << "the title bar at the top of the work area, under no panel";
    EXPECT_EQ(cadre.height(), primaire.height()) << test::texteRect(cadre).toStdString();
}

TEST_F(CadreFenetre, ARestartBringsAStoredPlaceOrSizeOffTheWorkAreaBackInside)
{
    const QRect a = m_aires.first();
    struct Cas
    {
        const char *quoi;
        int left, top, width, height;
    };
    QList<Cas> cas = {
        // What a window framed the old way saved: its inside as large as
        // the work area.
        {"the inside as large as the work area", a.x(), a.y(), a.width(), a.height()},
        // The screen's corner: under a panel on the top or the left edge.
        {"at the screen's corner", 0, 0, 950, 500},
        {"under the top edge", a.x() + 30, a.y() - 20, 950, 500},
        {"past the bottom", a.x() + 100, a.bottom() - 150, 950, 500},
        {"past the left and the top", a.x() - 400, a.y() - 300, 950, 500},
        {"larger than the screen", a.x(), a.y(), 5000, 5000},
    };
    // Past the right of the last monitor, and for two monitors: astride
    // both, reaching below the smaller one, and whole on the second.
    QRect droite = m_aires.first();
    for (const QRect &aire : m_aires)
        droite = aire.x() > droite.x() ? aire : droite;
    cas.append({"past the right", droite.right() - 200, droite.y() + 50, 950, 500});
    if (m_aires.size() > 1) {
        cas.append({"astride both monitors, below the smaller", a.right() - 300, a.bottom() - 200, 950, 500});
        const QRect b = m_aires.at(1);
        cas.append({"whole on the second monitor", b.x() + 100, b.y() + 100, 950, 500});
    }
    for (const Cas &c : cas) {
        test::DomicileTemporaire domicile;
        test::ExecutionFenetre execution;
        ASSERT_NO_FATAL_FAILURE(
            test::ExecutionProgramme::preparerBase([&c] { stockerPlace(c.left, c.top, c.width, c.height); }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre()) << c.quoi;
        TFicheOndivelkaster &fiche = *execution.fiche();
        fiche.show();
        const QRect cadre = cadreDansAire(fiche, c.quoi);
        // A stored size that fits stays what it was; a place that lies
        // whole on a monitor too.
        if (c.width == 950) {
            EXPECT_EQ(fiche.size(), QSize(950, 500)) << c.quoi;
        }
        if (QLatin1String(c.quoi) == QLatin1String("whole on the second monitor")) {
            EXPECT_EQ(cadre.topLeft(), QPoint(c.left, c.top)) << c.quoi;
        }
        execution.fermer();
    }
}

// A restart with "Application cachée" on a desktop without a notification
// area starts minimised on the taskbar, its size as an earlier run stored
// it: here the inside as tall as the work area, so the frame would reach
// past it. Brought back by a second start or from the taskbar, the window
// is fitted, and a move the window manager makes right after (the
// operator's drag) stays where it was put.
TEST_F(CadreFenetre, AMinimisedStartIsFittedWhenBroughtBackAndKeepsTheMovesMadeAfter)
{
    const QRect a = m_aires.first();
    const struct
    {
        const char *quoi;
        bool parLaBarre;
    } retours[] = {{"brought back by a second start", false}, {"brought back from the taskbar", true}};
    for (const auto &retour : retours) {
        SCOPED_TRACE(retour.quoi);
        test::DomicileTemporaire domicile;
        test::ExecutionFenetre execution;
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerParametres([](TFichierIni &) {}));
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([&a] {
            stockerPlace(a.x(), a.y(), 893, a.height());
            EcrireConfigurationBooleen(QStringLiteral("Application cachée"), true);
        }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        TFicheOndivelkaster &fiche = *execution.fiche();
        execution.programme().Lancer(MaintenantUnixLocale());
        // As the program's entry shows it: minimised, on the taskbar.
        ASSERT_TRUE(fiche.isMinimized()) << "the desktop has no notification area: the start is minimised";
        fiche.show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::etatsX(fiche.winId()).contains(QStringLiteral("_NET_WM_STATE_HIDDEN")); }, 20000))
            << "the window manager shows the window minimised";

        if (retour.parLaBarre)
            ASSERT_TRUE(test::activerParGestionnaire(fiche.winId()));
        else
            fiche.TraiterRequete(QStringLiteral("OK"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fiche.isMinimized(); }, 20000));
        cadreDansAire(fiche, retour.quoi);
        EXPECT_EQ(fiche.height(), a.height() - (m_cadre->height() - fiche.height()))
            << "the inside cut by the title bar and borders";

        // The operator's drag, through the window manager, here one that
        // leaves the frame past the work area's bottom: the window stays
        // where it was put, and there the next start finds it.
        const QRect avant = *m_cadre;
        ASSERT_TRUE(test::deplacerParGestionnaire(fiche.winId(), a.topLeft() + QPoint(50, 40)));
        const std::optional<QRect> deplace = cadreArrete(fiche, avant);
        ASSERT_TRUE(deplace) << "the window manager did not move the window";
        EXPECT_FALSE(a.contains(*deplace)) << "the move takes the frame past the work area";
        QTest::qWait(500);
        m_cadre = test::cadreX(fiche.winId());
        EXPECT_EQ(m_cadre, deplace) << "the move was undone: frame " << test::texteRect(m_cadre).toStdString();
        EXPECT_EQ(fiche.pos(), deplace->topLeft()) << "the place the next start restores";

        // Maximised and back: the window comes back where it was, whole
        // within the work area.
        fiche.showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fiche.isMaximized(); }, 20000));
        fiche.showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fiche.isMaximized(); }, 20000));
        const QRect normal = cadreDansAire(fiche, "back from maximised");
        EXPECT_EQ(normal, DansAire(*deplace, a)) << test::texteRect(normal).toStdString();
        execution.fermer();
    }
}

} // namespace
