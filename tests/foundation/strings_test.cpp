/*
 * Checks the string helpers for replacing and removing text, cutting from either end, capitalising
 * words and testing for characters outside a given set. Each test is independent and feeds literal
 * inputs to functions that return their result. Empty inputs and characters outside ASCII recur
 * because they are where such helpers differ.
 */
#include "foundation/strings.h"

#include <gtest/gtest.h>

using namespace ondi;

TEST(Chaines, RemplacerTout)
{
    // An empty search text matches nothing, so "abc" comes back as it was. "aaaa" with "aa"
    // replaced by "a" gives "aa": two separate matches, each replaced once.
    const struct
    {
        const char *cherche, *remplace, *texte, *attendu;
    } cas[] = {
        {"%", "50", "% de %", "50 de 50"}, {"aa", "a", "aaaa", "aa"}, // the inserted text is not searched again
        {"", "x", "abc", "abc"},           {"z", "y", "abc", "abc"},
        {"a", "aa", "aba", "aabaa"},       {"A", "x", "aA", "ax"}, // case counts
        {"%T", "", "[%T]", "[]"},          {"é", "e", "été", "ete"},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(
            RemplacerTout(QString::fromUtf8(c.cherche), QString::fromUtf8(c.remplace), QString::fromUtf8(c.texte)),
            QString::fromUtf8(c.attendu))
            << c.cherche << " in " << c.texte;
    }
    // The join left by a removal is not searched again, and a null search text removes nothing.
    EXPECT_EQ(SupprimerOccurrences(QStringLiteral("ab"), QStringLiteral("abcab")), QStringLiteral("c"));
    EXPECT_EQ(SupprimerOccurrences(QString(), QStringLiteral("abc")), QStringLiteral("abc"));
}

TEST(Chaines, GaucheEtDroite)
{
    // Four characters but five UTF-16 units, since the emoji takes a surrogate pair. Counts are in
    // characters: 2 from the left gives "a😀", which is three units, and 3 from the right must not
    // cut the pair in half.
    const QString texte = QStringLiteral("a😀bé");
    // Zero and negative counts give an empty string, and a count past the length gives the whole
    // text.
    const struct
    {
        int n;
        QString gauche, droite;
    } cas[] = {
        {0, QString(), QString()},
        {-1, QString(), QString()},
        {1, QStringLiteral("a"), QStringLiteral("é")},
        {2, QStringLiteral("a😀"), QStringLiteral("bé")},
        {3, QStringLiteral("a😀b"), QStringLiteral("😀bé")},
        {4, texte, texte},
        {99, texte, texte},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(GaucheChaine(texte, c.n), c.gauche) << c.n;
        EXPECT_EQ(DroiteChaine(texte, c.n), c.droite) << c.n;
    }
}

TEST(Chaines, CapitaliserMots)
{
    // A letter after a blank, hyphen, bracket or ampersand is raised and the others are lowered.
    // Digits and accented letters do not start a new word: the p of "2pac" stays small, and the T
    // after É is lowered.
    const std::pair<QString, QString> cas[] = {
        {QStringLiteral("ROCK-n roll (live)"), QStringLiteral("Rock-N Roll (Live)")},
        {QStringLiteral("simon & garfunkel"), QStringLiteral("Simon & Garfunkel")},
        {QStringLiteral("ab&cd"), QStringLiteral("Ab&Cd")},
        {QStringLiteral("a  b"), QStringLiteral("A  B")},
        {QStringLiteral("fin-"), QStringLiteral("Fin-")},
        {QStringLiteral("ÉTÉ indien"), QStringLiteral("ÉtÉ Indien")}, // only a-z and A-Z change
        {QStringLiteral("2pac"), QStringLiteral("2pac")},
        {QString(), QString()},
    };
    for (const auto &[texte, attendu] : cas)
        EXPECT_EQ(CapitaliserMots(texte), attendu) << qPrintable(texte);
}

TEST(Chaines, ContientCaractereHors)
{
    const QString chiffres = QStringLiteral("0123456789");
    EXPECT_FALSE(ContientCaractereHors(QStringLiteral("2026"), chiffres));
    EXPECT_TRUE(ContientCaractereHors(QStringLiteral("20a6"), chiffres));
    // An empty text has nothing outside the set, whereas an empty set leaves the x below outside
    // it.
    EXPECT_FALSE(ContientCaractereHors(QString(), chiffres));
    EXPECT_TRUE(ContientCaractereHors(QStringLiteral("x"), QString()));
    // Characters, not bytes: "é" is allowed although none of its UTF-8 bytes are listed.
    EXPECT_FALSE(ContientCaractereHors(QStringLiteral("éé"), QStringLiteral("é")));
    // These two emoji share their first surrogate, so a match on that half alone must not count as
    // the character being listed.
    EXPECT_TRUE(ContientCaractereHors(QStringLiteral("😀"), QStringLiteral("😁")));
    EXPECT_FALSE(ContientCaractereHors(QStringLiteral("😀a"), QStringLiteral("a😀")));
}
