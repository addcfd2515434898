/*
 * Checks the text routines used on titles and labels: splitting artist from title, decoding HTML
 * entities, matching masks, writing sizes, reading Roman numerals, and normalising titles for
 * comparison. Most tests walk a table of inputs and expected results, going through UTF-8 so that
 * accents and emoji reach the routines as real characters. The size test needs the French locale
 * from its fixture, because the decimal separator follows the default locale; the other tests set
 * no locale themselves.
 */
#include "foundation/text_routines.h"

#include "french_locale_fixture.h"

#include <QElapsedTimer>

using namespace ondi;

TEST(DecoupeTitre, ArtisteEtTitre)
{
    struct Cas
    {
        const char *texte;
        const char *artiste;
        const char *titre;
    };
    // Only a hyphen with a blank on both sides separates, and the first one wins: "A - B - C"
    // gives "A" and "B - C", while "AC-DC" stays whole. Without a separator the artist is "*".
    // With one, an empty artist stays empty, as " - " shows.
    const Cas cas[] = {
        {"Artist One - Song Two", "Artist One", "Song Two"},
        {"Jingle", "*", "Jingle"},
        {"A - B - C", "A", "B - C"},
        {"  Spaced   -   Out  ", "Spaced", "Out"},
        {"AC-DC", "*", "AC-DC"},
        {" - ", "", ""},
        {" -", "*", ""},
        {"", "*", ""},
    };
    for (const Cas &c : cas) {
        const TDecoupeTitre d = DecouperArtisteTitre(QString::fromUtf8(c.texte));
        EXPECT_EQ(d.Artiste, QString::fromUtf8(c.artiste)) << c.texte;
        EXPECT_EQ(d.Titre, QString::fromUtf8(c.titre)) << c.texte;
    }
}

TEST(EntitesHTML, NomsNombresPuisBaliseEtAmp)
{
    // Entity names are case-sensitive: &Eacute; is decoded, &EACUTE; is kept. Hexadecimal,
    // negative and unterminated references also stay as written.
    const std::pair<const char *, const char *> cas[] = {
        {"Tom &amp; Jerry &#233;t&eacute;&#39;", "Tom & Jerry été'"},
        {"&Eacute;&yuml;&nbsp;&EACUTE;", "Éÿ\u00A0&EACUTE;"},
        // 128-159 are Windows-1252 bytes; above 255 the Unicode character.
        {"&#150; &#128; &#338;", "– € Œ"},
        {"&#65;&#066;", "AB"},
        // Decoded once: the result of &amp; is not read again.
        {"&amp;lt; &amp;#39;", "&lt; &#39;"},
        {"&quot;a&quot; &gt; &lt;", "\"a\" > <"},
        {"&#x41; &#12 &#-1; &#", "&#x41; &#12 &#-1; &#"},
        {"&#1234;", "&#1234;"},
        {"sans entité", "sans entité"},
    };
    for (const auto &[texte, attendu] : cas)
        EXPECT_EQ(DecoderEntitesHTML(QString::fromUtf8(texte)), QString::fromUtf8(attendu)) << texte;
}

TEST(Masques, CorrespondanceEntiere)
{
    struct Cas
    {
        const char *texte;
        const char *masque;
        bool attendu;
    };
    // The mask must cover the whole text, and case counts. In "abcbc" against "*bc" the star has
    // to grow past the first "bc", or the end of the text would be left over. A question mark
    // takes one character, so it covers an emoji of two UTF-16 units.
    const Cas cas[] = {
        {"abc", "a*c", true},
        {"abc", "*", true},
        {"ac", "a*c", true},
        {"abc", "a?", false},
        {"ABC", "abc", false},
        {"abc", "a?c", true},
        {"", "*", true},
        {"", "", true},
        {"", "?", false},
        {"abc", "a*d", false},
        {"axxbyyc", "a*b*c", true},
        {"abcbc", "*bc", true},
        {"ab", "abc*", false},
        {"é😀", "é?", true},
        {"a*c", "a*c", true},
        {"Radio.mp3", "*.MP3", false},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(CorrespondMasque(QString::fromUtf8(c.texte), QString::fromUtf8(c.masque)), c.attendu)
            << c.texte << " / " << c.masque;
}

TEST(Masques, PasDExplosionAvecBeaucoupDEtoiles)
{
    // The text has no c, so the match must fail, but only after the stars have been tried. A
    // matcher that retried every way of sharing 5000 letters among them would not finish within
    // the two seconds allowed below.
    const QString texte = QString(5000, u'a') + u'b';
    const QString masque = QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*c");
    QElapsedTimer chrono;
    chrono.start();
    EXPECT_FALSE(CorrespondMasque(texte, masque));
    EXPECT_LT(chrono.elapsed(), 2000);
}

class TaillesEnTexte : public test::SousLocaleFrancaise
{
};

TEST_F(TaillesEnTexte, UnitesEtSeparateurDecimal)
{
    // A unit starts just above its threshold: 1024 bytes give an empty text and 1025 give "1 Ko";
    // 1048576 is still "1024 Ko" and one byte more is "1 Mo". At most one decimal appears in these
    // results, and none when it would be zero.
    const std::pair<quint64, const char *> cas[] = {
        {0, ""},
        {1024, ""},
        {1025, "1 Ko"},
        {1536, "1,5 Ko"},
        {1048576, "1024 Ko"},
        {1048577, "1 Mo"},
        {Q_UINT64_C(5905580032), "5,5 Go"},     // 5.5 GiB: past what 32 bits hold
        {Q_UINT64_C(2199023255552), "2048 Go"}, // 2 TiB: no unit past Go
    };
    for (const auto &[octets, attendu] : cas)
        EXPECT_EQ(TailleEnTexte(octets), QString::fromUtf8(attendu)) << octets;

    // Changing the default locale between calls shows that the separator is looked up at the time
    // of the call: the same 1536 bytes now read with a point.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(TailleEnTexte(1536), QStringLiteral("1.5 Ko"));
}

TEST(ChiffresRomains, ValeursEtConversion)
{
    EXPECT_EQ(ValeurChiffreRomain(u'x'), 10);
    EXPECT_EQ(ValeurChiffreRomain(u'M'), 1000);
    EXPECT_EQ(ValeurChiffreRomain(u'A'), 0);
    // A numeral smaller than the next one is subtracted, otherwise added, with no check that the
    // number is well formed: "IIX" gives 1 - 1 + 10 = 10.
    const std::pair<const char *, qint64> cas[] = {
        {"IV", 4}, {"XC", 90}, {"MCMXCIX", 1999}, {"iii", 3}, {"MIX", 1009}, {"", 0}, {"IIX", 10},
    };
    for (const auto &[texte, valeur] : cas)
        EXPECT_EQ(RomainVersEntier(QString::fromUtf8(texte)), valeur) << texte;

    EXPECT_EQ(ConvertirNombresRomains(QStringLiteral("  Rocky  IV I mix vi-ii ")),
              QStringLiteral("Rocky 4 I 1009 vi-ii"));
}

TEST(Titres, FormeDeComparaison)
{
    // Characters without a plain equivalent become blanks, and a run of blanks shrinks to one: " :
    // " leaves a single blank, and the ß and æ at the end leave one too. The flag decides whether
    // IV becomes 4.
    const std::tuple<const char *, bool, const char *> cas[] = {
        {"Rocky IV : l'été", true, "ROCKY 4 L'ETE"},
        {"Rocky IV : l'été", false, "ROCKY IV L'ETE"},
        // One blank stays at each end.
        {"  Été-2000 !!", false, " ETE-2000 "},
        {"Ça€ ñ ß æ", false, "CAE N "},
        {"Ωmega😀 x", false, " MEGA X"},
    };
    for (const auto &[texte, romains, attendu] : cas)
        EXPECT_EQ(NormaliserTitre(QString::fromUtf8(texte), romains), QString::fromUtf8(attendu)) << texte;

    // Removing accents alone keeps case and leaves ß in place, unlike the comparison form above.
    EXPECT_EQ(SupprimerAccents(QStringLiteral("€uro Ça ñÿ ß")), QStringLiteral("Euro Ca ny ß"));
}

TEST(TexteGeneral, DecoupeCompletionLettres)
{
    // Empty pieces are dropped, whether at the ends or between two separators.
    EXPECT_EQ(DecouperChaine(QStringLiteral(";a;;b c;d;"), u';'),
              (QStringList{QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d")}));
    EXPECT_TRUE(DecouperChaine(QString(), u';').isEmpty());

    // The last argument only switches the padding on: "x" never shows up in the result, and an
    // empty one leaves "7" unpadded. A text already longer than the width is not cut.
    EXPECT_EQ(CompleterGauche(QStringLiteral("7"), u'0', 3, QStringLiteral("x")), QStringLiteral("007"));
    EXPECT_EQ(CompleterGauche(QStringLiteral("7"), u'0', 3, QString()), QStringLiteral("7"));
    EXPECT_EQ(CompleterGauche(QStringLiteral("1234"), u'0', 3, QStringLiteral("x")), QStringLiteral("1234"));

    // The letters are random, so only their number and their range can be checked.
    const QString lettres = LettresAleatoires(8);
    EXPECT_EQ(lettres.size(), 8);
    for (const QChar c : lettres)
        EXPECT_TRUE(c >= u'A' && c <= u'Z') << lettres.toStdString();
    EXPECT_TRUE(LettresAleatoires(0).isEmpty());
}
