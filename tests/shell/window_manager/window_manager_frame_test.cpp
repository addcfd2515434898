// The window on a desktop as operators have it: a window manager (openbox)
// that adds a title bar and borders around it, and a strip at the bottom of
// the screen kept for a panel. The first start, and a restart that finds a
// stored place or size off the work area, open the window with its whole
// frame inside the work area the window manager announces, as X reports
// them (not as Qt reckons them).
//
// The suite runs once for each desktop of the test kit, on xcb: the size is
// in $TEST_WM_BUREAU, the display in $TEST_WM_DISPLAY_<size>. Without them
// every test skips.
#include <gtest/gtest.h>

#include <QTest>

#include "foundation/configuration.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/started_run_window.h"
#include "wm_desktop.h"

using namespace ondi;

namespace {

class CadreFenetre : public test::FixtureBureau
{
};

TEST_F(CadreFenetre, TheFirstStartFitsTheWholeFrameInTheWorkArea)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
    TFicheOndivelkaster &fiche = *execution.fiche();
    EXPECT_TRUE((fiche.show(), attendreDansAire(fiche))) << "frame " << test::texteRect(m_cadre).toStdString()
                                                         << ", work area " << test::texteRect(m_aire).toStdString();
    // As tall as the work area, title bar and borders included: the lists
    // and journals take what the screen gives.
    ASSERT_TRUE(m_cadre);
    EXPECT_EQ(m_cadre->height(), m_aire.height()) << test::texteRect(m_cadre).toStdString();
}

TEST_F(CadreFenetre, ARestartBringsAStoredPlaceOrSizeOffTheWorkAreaBackInside)
{
    const QRect a = m_aire;
    const struct
    {
        const char *quoi;
        int left, top, width, height;
    } cas[] = {
        // What a window framed the old way saved: its inside as large as
        // the work area.
        {"the inside as large as the work area", a.x(), a.y(), a.width(), a.height()},
        {"under the panel", a.x() + 100, a.bottom() - 150, 950, 500},
        {"past the left and the top", a.x() - 400, a.y() - 300, 950, 500},
        {"past the right", a.right() - 200, a.y() + 50, 950, 500},
        {"larger than the screen", a.x(), a.y(), 5000, 5000},
    };
    for (const auto &c : cas) {
        test::DomicileTemporaire domicile;
        test::ExecutionFenetre execution;
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerBase([&c] {
            EcrireConfigurationEntier(QStringLiteral("Left"), c.left);
            EcrireConfigurationEntier(QStringLiteral("Top"), c.top);
            EcrireConfigurationEntier(QStringLiteral("Width"), c.width);
            EcrireConfigurationEntier(QStringLiteral("Height"), c.height);
        }));
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre()) << c.quoi;
        TFicheOndivelkaster &fiche = *execution.fiche();
        EXPECT_TRUE((fiche.show(), attendreDansAire(fiche)))
            << c.quoi << ": frame " << test::texteRect(m_cadre).toStdString() << ", work area "
            << test::texteRect(m_aire).toStdString();
        // A stored size that fits stays what it was.
        if (c.width == 950) {
            EXPECT_EQ(fiche.size(), QSize(950, 500)) << c.quoi;
        }
        execution.fermer();
    }
}

} // namespace
