/*
 * Checks, mostly from tables of inputs and expected results, the parsing and comparison of version
 * numbers, the validation and completion of addresses, and the rounding of axis limits. The
 * comparison is also run against the program's own version, so its expectations there hold
 * whatever that version is, short of 999999.
 */
#include "foundation/numbers.h"
#include "foundation/platform/program.h"
#include "foundation/urls.h"
#include "foundation/versions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ondi;

// One to four numbers separated by dots are accepted and the absent ones read as 0. Empty parts,
// signs, spaces and a number too large for an int are refused.
TEST(Versions, Analyse)
{
    struct Cas
    {
        const char *texte;
        bool valide;
        std::array<int, 4> nombres;
    };
    const Cas cas[] = {
        {"5", true, {5, 0, 0, 0}},
        {"5.0.1", true, {5, 0, 1, 0}},
        {"1.2.3.4", true, {1, 2, 3, 4}},
        {"007.10", true, {7, 10, 0, 0}},
        {"", false, {}},
        {"1..2", false, {}},
        {"1.2.", false, {}},
        {"1.2.3.4.5", false, {}},
        {"a.b", false, {}},
        {"-1.0", false, {}},
        {" 5", false, {}},
        {"99999999999", false, {}},
    };
    for (const Cas &c : cas) {
        TVersion v;
        v.Texte = QString::fromUtf8(c.texte);
        ASSERT_EQ(AnalyserVersion(v), c.valide) << c.texte;
        // The numbers are compared only after a successful parse; a refused text makes no promise
        // about them.
        if (c.valide) {
            EXPECT_EQ((std::array<int, 4>{v.Majeure, v.Mineure, v.Revision, v.Construction}), c.nombres) << c.texte;
        }
    }
}

TEST(Versions, PlusRecente)
{
    const std::tuple<const char *, const char *, bool> cas[] = {
        {"5.0.1", "5", true}, {"5.0.0.7", "5", false}, {"6", "5", true},    {"5.1", "5", true},    {"4.9", "5", false},
        {"5", "5", false},    {"", "5", false},        {"a.b", "5", false}, {"5.10", "5.9", true}, {"6", "a.b", false},
    };
    for (const auto &[version, reference, attendu] : cas)
        EXPECT_EQ(VersionPlusRecente(QString::fromUtf8(version), QString::fromUtf8(reference)), attendu)
            << version << " / " << reference;

    // Without a reference: the program's own version.
    EXPECT_FALSE(VersionPlusRecente(VersionProgramme(4)));
    EXPECT_TRUE(VersionPlusRecente(QStringLiteral("999999")));
}

TEST(Adresses, URLValide)
{
    const std::tuple<const char *, bool> cas[] = {
        {"HTTPS://host/x", true},
        {"http://radio.example:8000/stream", true},
        {"ftp://h/", true},
        {"host/x", false},
        {"mailto:a", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"http:///x", false},
        {"", false},
    };
    for (const auto &[url, attendu] : cas)
        EXPECT_EQ(URLValide(QString::fromUtf8(url)), attendu) << url;

    // With the last argument true the address must state its port.
    EXPECT_TRUE(URLValide(QStringLiteral("http://h:8000/"), {}, true));
    EXPECT_FALSE(URLValide(QStringLiteral("http://h/"), {}, true));
    // A given list replaces the default protocols and ignores letter case: "RTMP" admits rtmp,
    // while a list of rtmp alone refuses http.
    EXPECT_TRUE(URLValide(QStringLiteral("rtmp://h/"), {QStringLiteral("RTMP")}));
    EXPECT_FALSE(URLValide(QStringLiteral("http://h/"), {QStringLiteral("rtmp")}));
    // A blank protocol falls back on the default ones.
    EXPECT_TRUE(URLValideProtocole(QStringLiteral("https://h/"), QStringLiteral(" ")));
    EXPECT_FALSE(URLValideProtocole(QStringLiteral("https://h/"), QStringLiteral("ftp")));
}

TEST(Adresses, AdresseTestURL)
{
    // A text that is already a URL opens as typed; anything else as a web page.
    const std::tuple<const char *, bool, const char *> cas[] = {
        {"radio.example:8000", false, "http://radio.example:8000"},
        {"HTTPS://a/x", false, "HTTPS://a/x"},
        {"ftp://a/b", false, "ftp://a/b"},
        {"  www.radio.example/titre.php ", false, "http://www.radio.example/titre.php"},
        {"mailto:a@b.c", false, "http://mailto:a@b.c"},
        {"", false, ""},
        {"   ", true, ""},
        {"http://h:8000", true, "http://h:8000/status.xml"},
        {"http://h:8000/", true, "http://h:8000/status.xml"},
        {"h:8000", true, "http://h:8000/status.xml"},
    };
    for (const auto &[texte, steamcast, attendu] : cas)
        EXPECT_EQ(AdresseTestURL(QString::fromUtf8(texte), steamcast), QString::fromUtf8(attendu)) << texte;
}

TEST(Nombres, ArrondisDesAxesEtAppartenance)
{
    // Both round up and keep exact multiples, such as 20 or 200, with exceptions: 10 gives 20 in
    // both, and 100 gives 200 only in ArrondirEchelle, which steps by hundreds from there. Zero,
    // negative and non-finite values give 10.
    const std::tuple<double, double, double> cas[] = {
        // x, ArrondirDizaine(x), ArrondirEchelle(x)
        {0, 10, 10},
        {10, 20, 20},
        {20, 20, 20},
        {25, 30, 30},
        {4, 10, 10},
        {-100, 10, 10},
        {99, 100, 100},
        {100, 100, 200},
        {150, 160, 200},
        {200, 200, 200},
        {250, 260, 300},
        {1234, 1240, 1300},
        {std::numeric_limits<double>::quiet_NaN(), 10, 10},
        {std::numeric_limits<double>::infinity(), 10, 10},
    };
    for (const auto &[x, dizaine, echelle] : cas) {
        EXPECT_EQ(ArrondirDizaine(x), dizaine) << x;
        EXPECT_EQ(ArrondirEchelle(x), echelle) << x;
    }

    EXPECT_TRUE(EntierDansTableau(3, {1, 2, 3}));
    EXPECT_FALSE(EntierDansTableau(4, {1, 2, 3}));
    EXPECT_FALSE(EntierDansTableau(0, {}));
}
