// Break patterns, the self-promotion table and the ranking lists: the
// letters the configuration page draws and the planner places spots by.
#include "advertising/ad_planner.h"

#include <QSet>
#include <gtest/gtest.h>

#include <random>

using namespace ondi;

namespace {

TAleatoire graine(unsigned valeur)
{
    auto generateur = std::make_shared<std::mt19937>(valeur);
    return [generateur](int m) { return int(std::uniform_int_distribution<int>(0, m - 1)(*generateur)); };
}

} // namespace

TEST(PubSchemaEcran, RepartitionParRatio)
{
    const struct
    {
        int r;
        QStringList attendus; // n = 1, 2, ...
    } cas[] = {
        {3, {"P", "PP", "PPP", "PAPP", "PPAPP", "PPAPPP", "PPPAPPP", "PPAPPAPP"}},
        {1, {"P", "AP", "PAP", "PAAP", "PAPAP"}},
        {2, {"P", "PP", "PAP", "PAPP", "PPAPP", "PAPAPP"}},
    };
    for (const auto &c : cas)
        for (int n = 1; n <= c.attendus.size(); ++n)
            EXPECT_EQ(SchemaEcranRepartition(n, c.r), c.attendus.at(n - 1)) << "r=" << c.r << " n=" << n;
}

TEST(PubSchemaEcran, JinglesLogoEtCasLimites)
{
    const struct
    {
        int n, k;
        bool intro, fin, logo;
        const char *attendu;
    } cas[] = {
        {0, 0, true, true, true, "L"}, // an empty break is the logo alone
        {0, 0, true, true, false, ""},     {-1, 2, false, false, true, "L"},     {3, 0, true, true, true, "IPPPF"},
        {2, 3, false, false, false, "AA"}, // more self-promotions wanted than places
        {2, 3, true, false, false, "IAA"}, {5, 2, false, false, false, "PAPAP"}, {3, 3, false, false, false, "AAA"},
        {1, 1, false, true, false, "AF"},
    };
    for (const auto &c : cas)
        EXPECT_EQ(SchemaEcran(c.n, c.k, c.intro, c.fin, c.logo), QString::fromLatin1(c.attendu)) << c.n << "," << c.k;
}

// Where a float rounding of n*i/(k+1) would go wrong first, the pattern
// still puts k self-promotions in n places, never two in one place.
TEST(PubSchemaEcran, CompteToujoursExactJusquaVingt)
{
    for (int n = 1; n <= 20; ++n)
        for (int k = 0; k <= n; ++k) {
            const QString s = SchemaEcran(n, k);
            ASSERT_EQ(s.size(), n);
            EXPECT_EQ(CompterCaractere(QLatin1Char('A'), s), k) << n << "," << k;
        }
}

TEST(PubTableAutopromotions, Exemples)
{
    const struct
    {
        int r, maximum;
        QList<int> attendu;
    } cas[] = {
        {3, 5, {0, 0, 0, 1, 1}},
        {3, 20, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5}},
        {1, 5, {0, 1, 2, 2}},
        {2, 5, {0, 0, 1, 1, 1}},
        {3, 0, {0}},
        {1, 1, {0, 0}},
        {20, 20, QList<int>(21, 0)}, // no break of 20 reaches one self-promotion
    };
    for (const auto &c : cas) {
        const QList<int> table = CalculerTableAutopromotions(c.r, c.maximum);
        EXPECT_EQ(table, c.attendu) << "r=" << c.r << " max=" << c.maximum;
    }
}

// The table must never let a break exceed its maximum, and must give each
// count of advertiser spots the self-promotions its pattern holds.
TEST(PubTableAutopromotions, TousLesReglagesRestentSousLeMaximum)
{
    for (int r = 1; r <= 20; ++r)
        for (int maximum = 0; maximum <= 20; ++maximum) {
            const QList<int> table = CalculerTableAutopromotions(r, maximum);
            ASSERT_FALSE(table.isEmpty());
            EXPECT_EQ(table.first(), 0);
            const int pmax = int(table.size()) - 1;
            EXPECT_EQ(pmax, maximum - maximum / (r + 1)) << r << "," << maximum;
            for (int p = 0; p < table.size(); ++p) {
                EXPECT_LE(p + table.at(p), maximum) << r << "," << maximum << " p=" << p;
                if (p > 0) {
                    EXPECT_GE(table.at(p), table.at(p - 1)) << r << "," << maximum << " p=" << p;
                }
            }
        }
}

TEST(PubClassement, AutopromotionsAuxPlacesDuSchema)
{
    // Five spots of one degree, two of them self-promotions: whatever the
    // shuffle, they end at positions 2 and 4.
    for (unsigned s = 0; s < 50; ++s) {
        TClassement liste;
        for (int i = 0; i < 5; ++i)
            AjouterClassement(liste, i, 0, i >= 3);
        TrierClassement(liste, false, graine(s));
        QString kinds;
        for (const auto &o : liste)
            kinds += o.Autopromotion ? QLatin1Char('A') : QLatin1Char('P');
        EXPECT_EQ(kinds, QStringLiteral("PAPAP")) << "seed " << s;
    }
}

TEST(PubClassement, ClesTrieesEtSeriesMelangees)
{
    TClassement liste;
    const int cles[] = {0, -10, 5, 0, -10, 0};
    for (int i = 0; i < 6; ++i)
        AjouterClassement(liste, i, cles[i], false);

    TClassement croissant = liste;
    TrierClassement(croissant, false, graine(1));
    QList<int> obtenu;
    for (const auto &o : croissant)
        obtenu << o.Cle;
    EXPECT_EQ(obtenu, (QList<int>{-10, -10, 0, 0, 0, 5}));

    TClassement decroissant = liste;
    TrierClassement(decroissant, true, graine(1));
    obtenu.clear();
    for (const auto &o : decroissant)
        obtenu << o.Cle;
    EXPECT_EQ(obtenu, (QList<int>{5, 0, 0, 0, -10, -10}));

    // The tie shuffle is a real one: over many seeds every element of the
    // run of three zeros reaches the run's first place.
    QSet<qint64> premiers;
    for (unsigned s = 0; s < 60; ++s) {
        TClassement l = liste;
        TrierClassement(l, false, graine(s));
        premiers.insert(l.at(2).Index);
    }
    EXPECT_EQ(premiers, (QSet<qint64>{0, 3, 5}));
}

TEST(PubClassement, MelangerSerieResteDansSesBornes)
{
    TClassement liste;
    for (int i = 0; i < 6; ++i)
        AjouterClassement(liste, i, 0, false);
    const TAleatoire dernier = [](int m) { return m - 1; };
    MelangerSerie(liste, 2, 4, dernier);
    EXPECT_EQ(liste.at(0).Index, 0);
    EXPECT_EQ(liste.at(1).Index, 1);
    EXPECT_EQ(liste.at(5).Index, 5);
    // Out-of-range bounds leave the list alone.
    const TClassement avant = liste;
    MelangerSerie(liste, 4, 9, dernier);
    MelangerSerie(liste, 3, 2, dernier);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(liste.at(i).Index, avant.at(i).Index);
}
