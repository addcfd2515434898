// The title filters applied to titles, and the crossfading mark that every
// filtered title loses, under two locales for the mark's number.
#include "foundation/overlap_suffix.h"
#include "titling/title_filters.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// Two tables of named cases drive the code: one sends titles through AppliquerFiltresTitre with a
// list of filters, the other sends texts through SuffixeOverlap in one of its three modes.
// Literals are UTF-8 and become QString just before the call, so accented cases compare as text
// and not as bytes. The filter lists used by several cases are shared constants built by one
// helper. The mark cases also depend on the default locale, which their fixture sets before each
// case and puts back afterwards.
TTitre filtre(const char *avant, const char *apres, int type, bool occurrence = false)
{
    TTitre f;
    f.Avant = QString::fromUtf8(avant);
    f.Apres = QString::fromUtf8(apres);
    f.TypeModification = type;
    // Occurrence is stored as a number, -1 when set and 0 when clear. Set, only the places found
    // are replaced; clear, one match gives up the whole title, so "- pub" turns "Shop - PUB 3"
    // into just "Radio Ondi".
    f.Occurrence = occurrence ? -1 : 0;
    return f;
}

// Values for TypeModification: 0 puts Apres in for what matched, 1 leaves the title empty on a
// match.
constexpr int kRemplacer = 0;
constexpr int kIgnorer = 1;

struct CasFiltre
{
    const char *nom;
    // Order matters, as each filter works on the result of the one before. With an empty list the
    // crossfading mark is still removed.
    QList<TTitre> filtres;
    const char *titre;
    const char *attendu;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasFiltre. Without it a failing case would be printed as raw bytes.
void PrintTo(const CasFiltre &c, std::ostream *os)
{
    *os << c.nom;
}

class FiltresTitre : public ::testing::TestWithParam<CasFiltre>
{
};

TEST_P(FiltresTitre, GiveTheExpectedTitle)
{
    const CasFiltre &c = GetParam();
    EXPECT_EQ(AppliquerFiltresTitre(QString::fromUtf8(c.titre), c.filtres), QString::fromUtf8(c.attendu));
}

// An empty replacement with Occurrence clear empties a title that holds "www" anywhere, not just
// the address in it.
const QList<TTitre> kWww{filtre("www", "", kRemplacer)};
const QList<TTitre> kFeat{filtre("feat.", "ft.", kRemplacer, true)};
// The pattern must cover the title from its first character: "Jingle 3" matches, "New jingle" does
// not.
const QList<TTitre> kJingle{filtre("jingle*", "", kIgnorer)};
const QList<TTitre> kUnCaractere{filtre("?", "X", kRemplacer)};
// The second filter would give any title a text, the empty one included.
const QList<TTitre> kIgnorerPuisTout{filtre("pub", "", kIgnorer), filtre("*", "Rempli", kRemplacer)};

// The closing lambda makes nom part of the test's name, so names must be unique in the table and
// hold only letters, digits or underscores. FiltersInOrder shows the chaining: "Radio 1" becomes
// "jingle 1", which the second filter then empties.
INSTANTIATE_TEST_SUITE_P(
    Cas, FiltresTitre,
    ::testing::Values(
        CasFiltre{"WwwAnywhereEmpties", kWww, "Visit www.radio.fr now", ""},
        CasFiltre{"WwwAnyCase", kWww, "WWW.RADIO.FR", ""},
        CasFiltre{"WithoutWwwUnchanged", kWww, "Artist - Title", "Artist - Title"},
        CasFiltre{"OccurrenceIgnoringCase", kFeat, "A FEAT. B", "A ft. B"},
        CasFiltre{"EveryOccurrence", kFeat, "A feat. B Feat. C", "A ft. B ft. C"},
        CasFiltre{"OccurrenceNotFound", kFeat, "A & B", "A & B"},
        // One pass: what was put in is not searched again.
        CasFiltre{"ReplacementNotRescanned", {filtre("a", "aa", kRemplacer, true)}, "banana", "baanaanaa"},
        CasFiltre{"WholeTitleReplaced", {filtre("- pub", "Radio Ondi", kRemplacer)}, "Shop - PUB 3", "Radio Ondi"},
        CasFiltre{"AccentsIgnoringCase", {filtre("été", "", kIgnorer)}, "L'ÉTÉ indien", ""},
        CasFiltre{"WildcardIgnoreWholeTitle", kJingle, "Jingle 3", ""},
        CasFiltre{"WildcardNotInside", kJingle, "New jingle", "New jingle"},
        CasFiltre{"QuestionMarkOneCharacter", kUnCaractere, "A", "X"},
        CasFiltre{"QuestionMarkNotTwo", kUnCaractere, "AB", "AB"},
        // With a wildcard the whole title goes, whatever Occurrence says.
        CasFiltre{"WildcardIgnoresOccurrence", {filtre("*live*", "Live", kRemplacer, true)}, "Song (LIVE) 2", "Live"},
        CasFiltre{"StopsOnceEmpty", kIgnorerPuisTout, "pub time", ""},
        CasFiltre{"LaterFilterRunsOtherwise", kIgnorerPuisTout, "Song", "Rempli"},
        CasFiltre{"FiltersInOrder",
                  {filtre("radio", "jingle", kRemplacer, true), filtre("jingle*", "", kIgnorer)},
                  "Radio 1",
                  ""},
        // An empty pattern occurs nowhere.
        CasFiltre{"EmptyPatternNeverMatches", {filtre("", "", kIgnorer)}, "Song", "Song"},
        CasFiltre{"MarkRemoved", {}, "Song~12", "Song"}, CasFiltre{"OnlyLastMarkRemoved", {}, "A~B~3", "A~B"},
        CasFiltre{"AnyTildeCuts", {}, "Song ~ Live", "Song "},
        CasFiltre{"MarkOfTheReplacementRemoved", {filtre("*", "Next~4", kRemplacer)}, "Song", "Next"},
        CasFiltre{"EmptyTitle", kWww, "", ""}),
    [](const ::testing::TestParamInfo<CasFiltre> &info) { return std::string(info.param.nom); });

// ---------------------------------------------------------------- the mark

struct CasOverlap
{
    const char *nom;
    QLocale::Language langue;
    const char *texte;
    // Only the kOverlapRemplacer cases give a value here; for the two reading modes it stays
    // empty.
    const char *valeur;
    int mode;
    const char *attendu;
};

void PrintTo(const CasOverlap &c, std::ostream *os)
{
    *os << c.nom;
}

class MarqueOverlap : public ::testing::TestWithParam<CasOverlap>
{
protected:
    // SuffixeOverlap takes no locale argument, so the default has to be in place before the test
    // body runs.
    void SetUp() override
    {
        const QLocale::Language langue = GetParam().langue;
        QLocale::setDefault(langue == QLocale::C ? QLocale::c() : QLocale(langue));
    }
    void TearDown() override { QLocale::setDefault(m_precedente); }

private:
    // A default-constructed QLocale copies the current default. GoogleTest builds a new fixture
    // for each case before SetUp, so this holds the locale from before the change.
    QLocale m_precedente;
};

TEST_P(MarqueOverlap, Reads)
{
    const CasOverlap &c = GetParam();
    EXPECT_EQ(SuffixeOverlap(QString::fromUtf8(c.texte), QString::fromUtf8(c.valeur), c.mode),
              QString::fromUtf8(c.attendu));
}

constexpr auto kFr = QLocale::French;
constexpr auto kC = QLocale::C;

// Both "," and "." are read as the decimal sign, and the result is written with the locale's own:
// "4.5" gives "4,5" in French and "4,5" gives "4.5" in C. In replace mode a value that is empty,
// negative or not a number removes the mark instead of writing one.
INSTANTIATE_TEST_SUITE_P(
    Cas, MarqueOverlap,
    ::testing::Values(
        CasOverlap{"NameBeforeMark", kFr, "Artist - Title~4,5", "", kOverlapNom, "Artist - Title"},
        CasOverlap{"NameWithoutMark", kFr, "Artist - Title", "", kOverlapNom, "Artist - Title"},
        CasOverlap{"NameBeforeBadMark", kFr, "Artist - Title~x", "", kOverlapNom, "Artist - Title"},
        CasOverlap{"NameUpToLastTilde", kFr, "a~b~c", "", kOverlapNom, "a~b"},
        CasOverlap{"ValueCommaFrench", kFr, "Artist - Title~4,5", "", kOverlapValeur, "4,5"},
        CasOverlap{"ValuePointFrench", kFr, "Artist - Title~4.5", "", kOverlapValeur, "4,5"},
        CasOverlap{"ValueCommaC", kC, "Artist - Title~4,5", "", kOverlapValeur, "4.5"},
        CasOverlap{"ValuePointC", kC, "Artist - Title~4.5", "", kOverlapValeur, "4.5"},
        // A comma is never read as a thousands separator.
        CasOverlap{"NoGroupSeparator", kC, "T~1,234", "", kOverlapValeur, "1.234"},
        CasOverlap{"ValueWholeNumber", kFr, "T~12", "", kOverlapValeur, "12"},
        CasOverlap{"ValueOfLastMark", kFr, "a~1~2", "", kOverlapValeur, "2"},
        CasOverlap{"ValueNotANumber", kFr, "Artist - Title~x", "", kOverlapValeur, ""},
        CasOverlap{"ValueNegative", kFr, "T~-3", "", kOverlapValeur, ""},
        CasOverlap{"ValueInfinite", kC, "T~inf", "", kOverlapValeur, ""},
        CasOverlap{"ValueEmptyMark", kFr, "T~", "", kOverlapValeur, ""},
        CasOverlap{"ValueWithoutMark", kFr, "Artist - Title", "", kOverlapValeur, ""},
        CasOverlap{"ReplaceMark", kFr, "Artist - Title~3", "7", kOverlapRemplacer, "Artist - Title~7"},
        CasOverlap{"AddMark", kFr, "Artist - Title", "2.5", kOverlapRemplacer, "Artist - Title~2,5"},
        CasOverlap{"AddMarkC", kC, "Artist - Title", "2,5", kOverlapRemplacer, "Artist - Title~2.5"},
        CasOverlap{"EmptyValueRemovesMark", kFr, "Artist - Title~3", "", kOverlapRemplacer, "Artist - Title"},
        CasOverlap{"NegativeValueRemovesMark", kFr, "Artist - Title~3", "-1", kOverlapRemplacer, "Artist - Title"},
        CasOverlap{"TextValueRemovesMark", kFr, "Artist - Title~3", "abc", kOverlapRemplacer, "Artist - Title"}),
    [](const ::testing::TestParamInfo<CasOverlap> &info) { return std::string(info.param.nom); });

} // namespace
