// What the numeric edit lets through, what its option changes make of the
// text, and the stored edit masks in Qt's syntax.
#include "foundation/input_filters.h"

#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Types frappes one key at a time into an empty field, as the edit would.
QString taper(const QString &frappes, bool negatifs, bool decimales, QChar separateur)
{
    QString texte;
    for (QChar c : frappes) {
        const std::optional<QChar> accepte = FiltrerToucheNumerique(c, texte, negatifs, decimales, separateur);
        if (!accepte)
            continue;
        if (*accepte == u'\b')
            texte.chop(1);
        else
            texte.append(*accepte);
    }
    return texte;
}

} // namespace

TEST(FiltreNumerique, TypedKeysUnderEachSeparatorAndOption)
{
    struct Cas
    {
        const char *frappes;
        bool negatifs;
        bool decimales;
        QChar separateur;
        const char *attendu;
    };
    const Cas cas[] = {
        // Both "." and "," stand for the separator, and only one gets in.
        {"1.2,", false, true, u',', "1,2"},
        {"1,2.", false, true, u'.', "1.2"},
        {"1,2.3", false, true, u',', "1,23"},
        // Without decimals no separator at all.
        {"1.2", false, false, u',', "12"},
        // A minus sign only into an empty field, and only when allowed.
        {"-5", false, false, u',', "5"},
        {"-5", true, false, u',', "-5"},
        {"5-", true, false, u',', "5"},
        {"--5", true, false, u',', "-5"},
        // Letters, blanks and other signs are refused; backspace passes.
        {"1a b+2", false, true, u',', "12"},
        {"12\b3", false, false, u'.', "13"},
        // Enter is not a character of the field.
        {"4\r", false, false, u'.', "4"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(taper(QString::fromUtf8(c.frappes), c.negatifs, c.decimales, c.separateur),
                  QString::fromUtf8(c.attendu))
            << c.frappes << " negatifs=" << c.negatifs << " decimales=" << c.decimales;
}

TEST(FiltreNumerique, PastedTextsFollowTheSameRules)
{
    EXPECT_TRUE(TexteNumeriqueValide(QStringLiteral("-12,5"), true, true, u','));
    EXPECT_TRUE(TexteNumeriqueValide(QString(), false, false, u','));
    EXPECT_FALSE(TexteNumeriqueValide(QStringLiteral("-12,5"), false, true, u','));
    EXPECT_FALSE(TexteNumeriqueValide(QStringLiteral("12,5"), false, false, u','));
    EXPECT_FALSE(TexteNumeriqueValide(QStringLiteral("1,2,3"), false, true, u','));
    EXPECT_FALSE(TexteNumeriqueValide(QStringLiteral("douze"), true, true, u','));
    EXPECT_FALSE(TexteNumeriqueValide(QStringLiteral("1\b"), true, true, u','));
}

TEST(FiltreNumerique, OptionSettersRewriteTheTextAndNeverFail)
{
    // Negatives refused: the value loses its sign, in the separator in force.
    EXPECT_EQ(TexteApresNegatifs(QStringLiteral("-3,5"), false, u','), QStringLiteral("3,5"));
    EXPECT_EQ(TexteApresNegatifs(QStringLiteral("-3.5"), false, u'.'), QStringLiteral("3.5"));
    EXPECT_EQ(TexteApresNegatifs(QStringLiteral("-3,5"), true, u','), QStringLiteral("-3,5"));
    EXPECT_EQ(TexteApresNegatifs(QStringLiteral("7"), false, u','), QStringLiteral("7"));
    EXPECT_EQ(TexteApresNegatifs(QStringLiteral("-"), true, u','), QString());
    EXPECT_EQ(TexteApresNegatifs(QString(), false, u','), QString());
    // Not a number (a pasted word, a foreign separator): an empty field.
    EXPECT_EQ(TexteApresNegatifs(QStringLiteral("abc"), false, u','), QString());
    EXPECT_EQ(TexteApresNegatifs(QStringLiteral("-3.5"), false, u','), QString());

    // Decimals switched either way: the nearest integer, halves to even.
    EXPECT_EQ(TexteApresDecimales(QStringLiteral("3,6"), u','), QStringLiteral("4"));
    EXPECT_EQ(TexteApresDecimales(QStringLiteral("2,5"), u','), QStringLiteral("2"));
    EXPECT_EQ(TexteApresDecimales(QStringLiteral("3.5"), u'.'), QStringLiteral("4"));
    EXPECT_EQ(TexteApresDecimales(QStringLiteral("-0,4"), u','), QStringLiteral("0"));
    EXPECT_EQ(TexteApresDecimales(QStringLiteral("-"), u','), QString());
    EXPECT_EQ(TexteApresDecimales(QStringLiteral("1e"), u','), QString());
}

TEST(MasquesSaisie, StoredMasksInQtSyntax)
{
    struct Cas
    {
        const char *stocke;
        const char *qt;
    };
    const Cas cas[] = {
        {">LL-AAA-00-00000;1;_", ">AA-NNN-99-99999;_"},
        {"00:00:00;1;0", "99:99:99;0"},
        {"!0\\-000000\\-000000;1;0", "9-999999-999999;0"},
        // Optional positions, any character, the case switched off, and a
        // literal that Qt would otherwise read as a code.
        {"<>l9c\\A;0; ", "!a0x\\A; "},
        {"C", "X"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(MasqueQt(QString::fromUtf8(c.stocke)), QString::fromUtf8(c.qt)) << c.stocke;
}
