// The caption texts from the station's name: product and version alone,
// with the name after them, or the short application title.
#include "shell/window_title.h"

#include <gtest/gtest.h>

using namespace ondi;

TEST(TitreFenetre, EachModeWithAndWithoutAName)
{
    struct Cas
    {
        int mode;
        const char *nom;
        const char *attendu;
    };
    const Cas cas[] = {
        {-1, "  Radio Sud  ", "Ondivelkaster 1.2.3.4"},
        {0, "  Radio Sud  ", "Ondivelkaster 1.2.3.4 - Radio Sud"},
        {1, "  Radio Sud  ", "ODK - Radio Sud"},
        {7, "  Radio Sud  ", "ODK - Radio Sud"},
        {-1, "", "Ondivelkaster 1.2.3.4"},
        {0, "", "Ondivelkaster 1.2.3.4"},
        {1, "", "Ondivelkaster 1.2.3.4"},
        {7, "   ", "Ondivelkaster 1.2.3.4"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(TitreFenetre(c.mode, QString::fromUtf8(c.nom), QStringLiteral("1.2.3.4")),
                  QString::fromUtf8(c.attendu))
            << "mode " << c.mode << " name \"" << c.nom << "\"";
}

TEST(TitreFenetre, DefaultsToTheProgramsOwnVersion)
{
    EXPECT_EQ(TitreFenetre(-1, QString()), QStringLiteral("Ondivelkaster ") + VersionProgramme(4));
}
