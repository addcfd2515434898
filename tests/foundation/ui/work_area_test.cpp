// The rule every window is placed by: the monitor a frame lands on, and the
// frame fitted into that monitor's work area. Two monitors side by side, of
// different heights, the taller with a strip kept at its bottom.
#include "foundation/ui/work_area.h"

#include <gtest/gtest.h>

using namespace ondi;

namespace {

const QRect kPetit(0, 0, 1024, 768);
const QRect kGrand(1024, 0, 1280, 984);
const QList<QRect> kAires{kPetit, kGrand};

TEST(AireDe, TheMonitorAFrameLandsOnIsTheOneHoldingMostOfIt)
{
    const struct
    {
        const char *quoi;
        QRect cadre;
        QRect attendue;
    } cas[] = {
        {"whole on the first", {100, 100, 500, 400}, kPetit},
        {"whole on the second", {1200, 100, 500, 400}, kGrand},
        {"astride, mostly on the second", {900, 100, 500, 400}, kGrand},
        {"astride, mostly on the first", {700, 100, 500, 400}, kPetit},
        {"below the smaller monitor, off every area", {100, 800, 300, 100}, kPetit},
        {"past the right of everything", {2600, 200, 300, 100}, kGrand},
        {"far above and left", {-3000, -3000, 300, 100}, kPetit},
        {"equally on both: the primary", {924, 100, 200, 100}, kPetit},
    };
    for (const auto &c : cas)
        EXPECT_EQ(AireDe(c.cadre, kAires), c.attendue) << c.quoi;
    EXPECT_TRUE(AireDe({0, 0, 10, 10}, {}).isEmpty());
}

TEST(DansAire, AFrameIsCutToTheAreaThenMovedTheLeastToLieInside)
{
    const QRect aire(48, 32, 976, 736); // strips on the left and the top
    const struct
    {
        const char *quoi;
        QRect cadre;
        QRect attendu;
    } cas[] = {
        {"inside: unchanged", {100, 100, 500, 400}, {100, 100, 500, 400}},
        {"under the top strip", {100, 0, 500, 400}, {100, 32, 500, 400}},
        {"under the left strip", {0, 100, 500, 400}, {48, 100, 500, 400}},
        {"past the bottom", {100, 500, 500, 400}, {100, 368, 500, 400}},
        {"past the right", {800, 100, 500, 400}, {524, 100, 500, 400}},
        {"taller than the area", {100, 0, 500, 768}, {100, 32, 500, 736}},
        {"larger every way", {-10, -10, 5000, 5000}, {48, 32, 976, 736}},
    };
    for (const auto &c : cas)
        EXPECT_EQ(DansAire(c.cadre, aire), c.attendu) << c.quoi;
    EXPECT_EQ(DansAire({1, 2, 3, 4}, QRect()), QRect(1, 2, 3, 4)) << "no area: left as it is";
}

} // namespace
