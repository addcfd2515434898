// The result text of a poll: one item and the whole text read back with the
// figures brought into range, the text produced and shown raw, the uptime;
// and the figures over the list (the listener total, when polling may run).
#include "polling_test_data.h"

#include <gtest/gtest.h>

using namespace ondi;
using namespace ondi::test;

// An item reads as state, capacity, listeners, bitrate and average time. State 3 needs all five
// fields to keep its figures: with fewer it stays state 3 without them, and a sixth field is
// ignored. The figures after state 2 are dropped, and a state outside 0 to 3 gives -1. Negative
// numbers end at -1 for capacity and average time but at 0 for listeners and bitrate; text that is
// no number counts as 0.
TEST(ResultatAudience, LectureDUnItem)
{
    struct Cas
    {
        const char *item;
        TResultatServeur attendu;
    } const cas[] = {
        {"3|100|5|128|60", resultat(3, 100, 5, 128, 60)},
        {"3|100|140|128|60", resultat(3, 100, 100, 128, 60)}, // capped at the capacity
        {"3|0|140|128|60", resultat(3, 0, 140, 128, 60)},     // 0: no cap
        {"3|-1|140|128|60", resultat(3, -1, 140, 128, 60)},   // unknown: no cap
        {"3|-7|-3|-128|-9", resultat(3, -1, 0, 0, -1)},
        {"3|many|5|x|", resultat(3, 0, 5, 0, 0)},
        {"3|100|5|128|60|extra", resultat(3, 100, 5, 128, 60)},
        {"3|100|5", resultat(3)},
        {"3", resultat(3)},
        {"2|100|5|128|60", resultat(2)},
        {"0", resultat(0)},
        {"1", resultat(1)},
        {"4|100|5|128|60", resultat(-1)},
        {"-1", resultat(-1)},
        {"OK|100|5|128|60", resultat(-1)},
        {"<html>", resultat(-1)},
        // Listener figures no server can have make the answer unreadable,
        // even where the capacity would have capped them.
        {"3|0|1000000|128|60", resultat(3, 0, 1000000, 128, 60)},
        {"3|0|1000001|128|60", resultat(1)},
        {"3|0|2147483647|128|60", resultat(1)},
        {"3|100|2147483647|128|60", resultat(1)},
        {"3|0|99999999999999999999999|128|60", resultat(1)},
        {"3|0|+2147483648|128|60", resultat(1)},
        {"3|0|-2147483648|128|60", resultat(3, 0, 0, 128, 60)},
    };
    // All rows share one assertion, so the item is streamed into the message to tell which row
    // failed.
    for (const Cas &c : cas)
        EXPECT_EQ(AnalyserItemResultat(QString::fromUtf8(c.item)), c.attendu) << c.item;
}

// In these texts ~ stands for a NUL. Each item ends with one NUL and the whole text with one more,
// so a text cut short is told from a complete one by its missing final pair.
TEST(ResultatAudience, LectureDuTexte)
{
    struct Cas
    {
        const char *texte;
        // The number of servers polled. It must equal the number of items, since an item carries
        // no server id and is matched by position alone.
        int serveurs;
        // No value means the text was refused as a whole, which differs from an accepted text with
        // an empty list, as for "~~" with 0 servers.
        std::optional<QList<TResultatServeur>> attendu;
    } const cas[] = {
        {"3|100|5|128|60~2~~", 2, QList<TResultatServeur>{resultat(3, 100, 5, 128, 60), resultat(2)}},
        {"3|100|5|128|60~2~~", 3, std::nullopt},
        {"3|100|5|128|60~2~~", 1, std::nullopt},
        {"3|100|5|128|60~2~", 2, std::nullopt},
        {"3|100|5|128|60~2", 2, std::nullopt},
        {"~~", 0, QList<TResultatServeur>{}},
        {"", 0, std::nullopt},
        {"~", 0, std::nullopt},
        {"1~~~0~~", 2, QList<TResultatServeur>{resultat(1), resultat(0)}}, // empty items skipped
        {"<html><body>Internal error</body></html>", 1, std::nullopt},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(AnalyserResultat(texte(c.texte), c.serveurs), c.attendu) << c.texte << " / " << c.serveurs;
}

TEST(ResultatAudience, TexteProduitEtAffiche)
{
    // The -1 marks for an unknown capacity and average time must survive writing and reading back,
    // and states without figures are written as the bare state number.
    const QString produit = TexteResultat({resultat(3, -1, 42, 128, -1), resultat(2), resultat(0)});
    EXPECT_EQ(produit, texte("3|-1|42|128|-1~2~0~~"));
    EXPECT_EQ(AnalyserResultat(produit, 3),
              (QList<TResultatServeur>{resultat(3, -1, 42, 128, -1), resultat(2), resultat(0)}));
    // With no item there is no item terminator either, so only the closing NUL remains.
    EXPECT_EQ(TexteResultat({}), texte("~"));

    // For display, the NULs between items become line breaks and the closing ones leave no blank
    // lines.
    EXPECT_EQ(TexteResultatBrut(produit), QStringLiteral("3|-1|42|128|-1\r\n2\r\n0"));
    // A text that is no result at all is still shown: only its outer white space goes, and the
    // line break inside it stays.
    EXPECT_EQ(TexteResultatBrut(QStringLiteral(" Warning: curl\r\nmissing \n")),
              QStringLiteral("Warning: curl\r\nmissing"));
}

// The arguments are the tests made, then the tests passed; the result is a percentage rounded to
// two decimals, so 2 of 3 gives 66.67.
TEST(ResultatAudience, Disponibilite)
{
    EXPECT_DOUBLE_EQ(Disponibilite(3, 2), 66.67);
    EXPECT_DOUBLE_EQ(Disponibilite(3, 1), 33.33);
    EXPECT_DOUBLE_EQ(Disponibilite(7, 7), 100.0);
    EXPECT_DOUBLE_EQ(Disponibilite(1, 0), 0.0);
    // Without any test there is nothing to divide by, and -1 keeps "never tested" apart from the 0
    // of a server that failed every test.
    EXPECT_DOUBLE_EQ(Disponibilite(0, 0), -1.0);
}

TEST(ListeAudience, TotalAuditeurs)
{
    struct Cas
    {
        const char *nom;
        bool outil;
        QList<TServeur> serveurs;
        // -1 means that no enabled server in state 3 gave a count, or that the tool is off. A real
        // count of 0 stays 0, so callers can tell an empty audience from an unknown one.
        int total;
    } const cas[] = {
        {"tool off", false, {serveur(1, true, 3, 4)}, -1},
        {"no server", true, {}, -1},
        {"none in state 3", true, {serveur(1, true, 2), serveur(2, true, -1), serveur(3, true, 0)}, -1},
        {"0 and 4", true, {serveur(1, true, 3, 0), serveur(2, true, 3, 4)}, 4},
        {"only 0", true, {serveur(1, true, 3, 0)}, 0},
        {"disabled not counted", true, {serveur(1, false, 3, 50), serveur(2, true, 3, 4), serveur(3, true, 1, 9)}, 4},
        {"only disabled", true, {serveur(1, false, 3, 50)}, -1},
        // Never wrapped round to -2 or -1, the marks of an ad play and of no
        // count.
        {"two at the 32-bit top", true, {serveur(1, true, 3, 2147483647), serveur(2, true, 3, 2147483647)}, 2147483647},
        {"thirty at the ceiling", true, QList<TServeur>(30, serveur(1, true, 3, 1000000)), 30000000},
    };
    // Two counts of 2147483647 add up to 4294967294, which is -2 in 32 bits; the total is
    // therefore held at 2147483647. Thirty servers at 1000000 each still fit.
    for (const Cas &c : cas)
        EXPECT_EQ(TotalAuditeurs(c.serveurs, c.outil), c.total) << c.nom;
}

// Both modes need the tool on and at least one enabled server. Script mode also needs an http or
// https address, while direct mode accepts an empty one.
TEST(ListeAudience, SurveillanceConfiguree)
{
    struct Cas
    {
        const char *nom;
        bool outil;
        bool script;
        const char *url;
        QList<TServeur> serveurs;
        bool configuree;
    } const cas[] = {
        {"direct", true, false, "", {serveur(1)}, true},
        {"tool off", false, false, "", {serveur(1)}, false},
        {"no server", true, false, "", {}, false},
        {"no enabled server", true, false, "", {serveur(1, false)}, false},
        {"script over http", true, true, "http://radio.example/phpanalyse.php", {serveur(1, false), serveur(2)}, true},
        {"script over https", true, true, " https://radio.example/phpanalyse.php ", {serveur(1)}, true},
        {"script without address", true, true, "", {serveur(1)}, false},
        {"script over ftp", true, true, "ftp://radio.example/phpanalyse.php", {serveur(1)}, false},
        {"script address not a URL", true, true, "radio example", {serveur(1)}, false},
    };
    for (const Cas &c : cas) {
        // Fresh settings for each row, so nothing set by one case carries over into the next.
        TReglagesAudience r;
        r.Outil = c.outil;
        r.ScriptPHP = c.script;
        // The address is passed with its surrounding spaces, as one row expects them to be
        // tolerated.
        r.URLEnvoi = QString::fromUtf8(c.url);
        EXPECT_EQ(SurveillanceAudienceConfiguree(c.serveurs, r), c.configuree) << c.nom;
    }
}
