#include "foundation/commandline.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace ondi;

namespace {
QStringList jetons(const QString &ligne)
{
    QStringList liste;
    for (int n = 0;; ++n) {
        const QString jeton = ParametreLigne(ligne, n);
        if (jeton.isEmpty())
            return liste;
        liste << jeton;
    }
}
} // namespace

TEST(LigneCommande, Tokens)
{
    const struct
    {
        QString ligne;
        QStringList attendu;
    } cas[] = {
        {QStringLiteral("prog a b"), {"prog", "a", "b"}},
        {QStringLiteral("  prog\t a  \r\n b  "), {"prog", "a", "b"}},
        {QStringLiteral("\"/opt/mon prog/x\" \"a b\" c"), {"/opt/mon prog/x", "a b", "c"}},
        {QStringLiteral("prog pre\"fix e\"d"), {"prog", "prefix ed"}},
        {QStringLiteral("prog \"\" a"), {"prog", "a"}}, // an empty pair is skipped
        {QStringLiteral("prog \"non fermé"), {"prog", "non fermé"}},
        {QStringLiteral("prog ; rm -rf ~ $HOME `x`"), {"prog", ";", "rm", "-rf", "~", "$HOME", "`x`"}},
        {QStringLiteral("prog a") + QChar(0) + QStringLiteral(" b"), {"prog", "a"}},
        {QString(), {}},
        {QStringLiteral("   "), {}},
    };
    for (const auto &c : cas) {
        EXPECT_EQ(jetons(c.ligne), c.attendu) << qPrintable(c.ligne);
        EXPECT_EQ(NombreParametresLigne(c.ligne), qMax<qsizetype>(c.attendu.size() - 1, 0)) << qPrintable(c.ligne);
    }
}

TEST(LigneCommande, ReadingStepByStep)
{
    const QString ligne = QStringLiteral("un \"deux trois\" quatre");
    QString jeton;
    qsizetype p = LireParametreLigne(ligne, 0, jeton);
    EXPECT_EQ(jeton, QStringLiteral("un"));
    p = LireParametreLigne(ligne, p, jeton);
    EXPECT_EQ(jeton, QStringLiteral("deux trois"));
    p = LireParametreLigne(ligne, p, jeton);
    EXPECT_EQ(jeton, QStringLiteral("quatre"));
    EXPECT_EQ(p, ligne.size());
    EXPECT_EQ(LireParametreLigne(ligne, p, jeton), ligne.size());
    EXPECT_TRUE(jeton.isEmpty());
    EXPECT_TRUE(ParametreLigne(ligne, 3).isEmpty());
    EXPECT_TRUE(ParametreLigne(ligne, -1).isEmpty());
}

TEST(LigneCommande, MarqueursDeParametre)
{
    const std::pair<const char *, bool> cas[] = {
        {"%1", true},
        {"%12", true},
        {"%01", true},
        {"%0", false},
        {"%", false},
        {"%L", false},
        {"%1a", false},
        {"1", false},
        {"", false},
        {"%-1", false},
        {"%99999999999999999999", true},
    };
    for (const auto &[texte, attendu] : cas)
        EXPECT_EQ(EstMarqueurParametre(QString::fromLatin1(texte)), attendu) << texte;
}
