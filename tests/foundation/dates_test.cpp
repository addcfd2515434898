/*
 * Checks the conversions between dates, durations, times of day, counts of seconds and the text
 * shown for them, mostly through tables of inputs and exact results. The date text tests share a
 * French-locale fixture, because names and patterns are settings that outlive a call and that a
 * test can replace. The clock tests count a local reading as if it were UTC, then convert it to
 * true UTC; their constants hold only in the Europe/Paris zone.
 */
#include "foundation/dates.h"

#include "french_locale_fixture.h"

#include <QTimeZone>

using namespace ondi;

namespace {

class Dates : public test::SousLocaleFrancaise
{
};

QDateTime local(int a, int mo, int j, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(a, mo, j), QTime(h, mi, s));
}

} // namespace

TEST_F(Dates, FormaterDateSelonAnneeEtAbreviation)
{
    const int cetteAnnee = QDate::currentDate().year();
    const QDateTime courante = local(cetteAnnee, 12, 15, 10, 30);
    const QDateTime autre = local(2025, 12, 15, 10, 30);
    // 2025 stands for a year other than the current one. With the clock set in 2025 the rows that
    // keep or shorten that year would expect the wrong text, so the test stops here.
    ASSERT_NE(cetteAnnee, 2025);

    struct Cas
    {
        bool selonAnnee;
        bool abreger;
        QDateTime date;
        QString attendu;
    };
    // abreger alone drops the year with its separator. selonAnnee alone drops only the digits of
    // the current year. With both set, the current year goes with its separator and another year
    // shrinks to two digits, so 2025 gives 15/12/25.
    const Cas cas[] = {
        {false, false, autre, QStringLiteral("15/12/2025")},
        {false, false, courante, QStringLiteral("15/12/%1").arg(cetteAnnee)},
        {false, true, autre, QStringLiteral("15/12")},
        // The current year is dropped but its separator stays.
        {true, false, courante, QStringLiteral("15/12/")},
        {true, false, autre, QStringLiteral("15/12/2025")},
        {true, true, courante, QStringLiteral("15/12")},
        {true, true, autre, QStringLiteral("15/12/25")},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(FormaterDate(QString(), c.abreger, false, c.date, c.selonAnnee), c.attendu)
            << c.selonAnnee << c.abreger << c.date.date().year();
}

TEST_F(Dates, FormaterDateJourEtSuffixe)
{
    const QDateTime lundi = local(2025, 12, 15, 10, 30, 7);
    EXPECT_EQ(FormaterDate(QString(), false, true, lundi), QStringLiteral("Lundi 15/12/2025"));
    EXPECT_EQ(FormaterDate(QStringLiteral(" hh:nn "), false, false, lundi), QStringLiteral("15/12/2025 10:30"));
    EXPECT_EQ(FormaterDate(QStringLiteral("hh:nn:ss"), true, true, lundi, true),
              QStringLiteral("Lundi 15/12/25 10:30:07"));

    // Another language's pattern and day names.
    DefinirFormatsDate(QStringLiteral("YYYY/MM/DD"), QStringLiteral("dddd, DD mmmm YYYY"));
    DefinirTexte(1, QStringLiteral("Monday"));
    // With the year first in the pattern, shortening removes it and the separator after it:
    // YYYY/MM/DD leaves 12/15.
    EXPECT_EQ(FormaterDate(QString(), true, true, lundi), QStringLiteral("Monday 12/15"));
    EXPECT_EQ(FormatDateLong(), QStringLiteral("dddd, DD mmmm YYYY"));
    RetablirTextesFrancais();
    EXPECT_EQ(FormatDateCourt(), QStringLiteral("DD/MM/YYYY"));
}

TEST_F(Dates, FormaterDateTraduite)
{
    const QDateTime lundi = local(2025, 12, 15, 10, 30, 0);
    // Only the part between the two percent signs is a pattern. Names come out in lower case,
    // unlike the capital FormaterDate gives.
    EXPECT_EQ(FormaterDateTraduite(QStringLiteral("Audience du\r%dddd DD mmmm YYYY%"), lundi),
              QStringLiteral("Audience du\rlundi 15 décembre 2025"));
    EXPECT_EQ(FormaterDateTraduite(QStringLiteral("Planning de ce jour généré %dddd DD mmmm YYYY à hh:mm:ss%."), lundi),
              QStringLiteral("Planning de ce jour généré lundi 15 décembre 2025 à 10:30:00."));
    // Translated names are text, never pattern letters ("december" holds d, e, m).
    DefinirTexte(1, QStringLiteral("Monday"));
    DefinirTexte(21, QStringLiteral("December"));
    EXPECT_EQ(FormaterDateTraduite(QStringLiteral("%dddd, mmmm DD%"), lundi), QStringLiteral("monday, december 15"));
    // A percent sign with no partner opens no pattern, so the text comes back unchanged.
    EXPECT_EQ(FormaterDateTraduite(QStringLiteral("Sans date %dd"), lundi), QStringLiteral("Sans date %dd"));
}

TEST(Durees, FormesHorlogeEtLongue)
{
    struct Cas
    {
        qint64 secondes;
        bool horloge;
        bool avecSecondes;
        const char *attendu;
    };
    // The clock form lets hours run past 24 (97200 / 3600 = 27), while the long form splits off
    // days: 90061 = 86400 + 3600 + 60 + 1. The long form starts at its largest nonzero unit and
    // pads the later ones to two digits. A negative duration counts as zero.
    const Cas cas[] = {
        {3725, true, false, "01:02"},
        {3725, true, true, "01:02:05"},
        {97200, true, false, "27:00"},
        {0, true, true, "00:00:00"},
        {360000, true, false, "100:00"},
        {5, false, true, "5\""},
        {65, false, true, "1' 05\""},
        {3725, false, true, "1h 02' 05\""},
        {3600, false, true, "1h 00' 00\""},
        {90061, false, true, "1j 01h 01' 01\""},
        {86400, false, true, "1j 00h 00' 00\""},
        {0, false, true, "0\""},
        {-30, true, true, "00:00:00"},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(FormaterDuree(c.secondes, c.horloge, c.avecSecondes), QString::fromUtf8(c.attendu)) << c.secondes;
}

TEST(HeuresDuJour, MinutesEtTextes)
{
    EXPECT_EQ(MinutesVersHeure(0), QStringLiteral("00:00"));
    EXPECT_EQ(MinutesVersHeure(425), QStringLiteral("07:05"));
    EXPECT_EQ(MinutesVersHeure(1439), QStringLiteral("23:59"));
    EXPECT_EQ(MinutesVersHeure(1440), QString());
    EXPECT_EQ(MinutesVersHeure(-1), QString());

    // 7 * 60 + 5 = 425. Spaces around either number are accepted, but a sign, a missing or third
    // part, 24 hours, 60 minutes or a number too large for an int gives -1.
    const std::pair<const char *, int> cas[] = {
        {" 7 : 05 ", 425},      {"24:00", -1},   {"7", -1},   {"23:59", 1439}, {"0:0", 0},   {"7:60", -1},
        {"+7:05", -1},          {"7:05:00", -1}, {":05", -1}, {"7:", -1},      {"a:05", -1}, {"-1:05", -1},
        {"99999999999:00", -1},
    };
    for (const auto &[texte, minutes] : cas)
        EXPECT_EQ(HeureVersMinutes(QString::fromUtf8(texte)), minutes) << texte;
}

TEST(HeuresDuJour, PlagesHoraires)
{
    // -2 is neither a minute of the day nor the error value -1, so a result left unwritten would
    // be noticed.
    int debut = -2;
    int fin = -2;
    EXPECT_TRUE(AnalyserPlageHoraire(QStringLiteral(" 08:00 - 09:30 "), debut, fin));
    EXPECT_EQ(debut, 480);
    EXPECT_EQ(fin, 570);
    EXPECT_TRUE(AnalyserPlageHoraire(QStringLiteral("08:00-08:00"), debut, fin));
    EXPECT_FALSE(AnalyserPlageHoraire(QStringLiteral("08:00-07:00"), debut, fin));
    EXPECT_FALSE(AnalyserPlageHoraire(QStringLiteral("xx-07:00"), debut, fin));
    EXPECT_EQ(debut, -1);
    EXPECT_FALSE(AnalyserPlageHoraire(QStringLiteral("08:00"), debut, fin));
}

TEST(UnixLocal, HorlogeLocaleCommeSiElleEtaitUTC)
{
    // Under Europe/Paris: summer is UTC+2, winter UTC+1.
    const qint64 ete = 1782907200; // 2026-07-01 12:00:00 read as UTC
    EXPECT_EQ(UnixLocale(local(2026, 7, 1, 12)), ete);
    // The same instant given as 10:00 UTC must yield the same count, so the date is brought to
    // local time before its clock reading is taken.
    EXPECT_EQ(UnixLocale(local(2026, 7, 1, 12).toUTC()), ete);
    EXPECT_EQ(DateHeureDepuisUnixLocale(ete), local(2026, 7, 1, 12));
    EXPECT_EQ(UnixLocaleVersUTC(ete), ete - 7200);
    const qint64 hiver = UnixLocale(local(2026, 1, 15, 12));
    EXPECT_EQ(UnixLocaleVersUTC(hiver), hiver - 3600);
    EXPECT_EQ(LocaleVersUTC(local(2026, 7, 1, 12)), QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC));
    // The two clock reads can fall on either side of a change of second, hence the tolerance of
    // one.
    EXPECT_LE(qAbs(MaintenantUnixLocale() - UnixLocale(QDateTime::currentDateTime())), 1);
}

TEST(UnixLocal, BornesEtJourDeLaSemaine)
{
    const qint64 mercredi = 1782907200; // 2026-07-01 12:00
    EXPECT_EQ(DebutJour(mercredi), 1782864000);
    EXPECT_EQ(FinJour(mercredi), 1782864000 + 86399);
    EXPECT_EQ(DebutJour(1782864000), 1782864000);
    EXPECT_EQ(JourSemaine(mercredi), 3);
    EXPECT_EQ(JourSemaine(UnixLocale(local(2026, 12, 14, 23, 59, 59))), 1);
    EXPECT_EQ(JourSemaine(UnixLocale(local(2026, 12, 13, 0, 0, 0))), 7);
    // Before 1970 the day still starts at its own midnight.
    EXPECT_EQ(DebutJour(-1), -86400);
    // -1 is 1969-12-31 23:59:59, a Wednesday. A division rounding toward zero would put it on
    // Thursday 1970-01-01.
    EXPECT_EQ(JourSemaine(-1), 3);
}

// The true time of wall-clock readings around each change of the clock
// (Europe/Paris): the repeated hour of 2027-10-31 is read in the pass asked
// for, the skipped hour of 2027-03-28 with the winter offset it follows.
TEST(UnixLocal, VersLeTempsVraiAuxChangementsDHeure)
{
    // A wall-clock reading (lu) or a UTC time (vrai), both in seconds.
    const auto lu = [](int mo, int j, int h, int mi, int s) {
        // Built in UTC so that no clock change shifts the reading: 02:30 on 28 March does not
        // exist in local time but must still be given as input.
        return QDateTime(QDate(2027, mo, j), QTime(h, mi, s), QTimeZone::utc()).toSecsSinceEpoch();
    };
    const auto &vrai = lu;
    struct Cas
    {
        const char *nom;
        qint64 lecture;
        bool second;
        qint64 attendu;
        qint64 debutRepetee;
    };
    // The first pass at 02:59:55 is still UTC+2 and gives 00:59:55 UTC; the second at 02:00:07 is
    // UTC+1 and gives 01:00:07. Outside the repeated hour the flag has no effect, as the summer
    // row shows, and the start of the range is -1.
    const Cas cas[] = {
        {"hiver", lu(1, 15, 12, 0, 0), false, vrai(1, 15, 11, 0, 0), -1},
        {"avant le saut", lu(3, 28, 1, 59, 45), false, vrai(3, 28, 0, 59, 45), -1},
        {"heure sautée", lu(3, 28, 2, 30, 0), false, vrai(3, 28, 1, 30, 0), -1},
        {"après le saut", lu(3, 28, 3, 0, 4), false, vrai(3, 28, 1, 0, 4), -1},
        {"été", lu(7, 1, 12, 0, 0), true, vrai(7, 1, 10, 0, 0), -1},
        {"avant l'heure répétée", lu(10, 31, 1, 59, 59), true, vrai(10, 30, 23, 59, 59), -1},
        {"premier passage", lu(10, 31, 2, 59, 55), false, vrai(10, 31, 0, 59, 55), lu(10, 31, 2, 0, 0)},
        {"second passage", lu(10, 31, 2, 0, 7), true, vrai(10, 31, 1, 0, 7), lu(10, 31, 2, 0, 0)},
        {"après l'heure répétée", lu(10, 31, 3, 0, 0), true, vrai(10, 31, 2, 0, 0), -1},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(UnixLocaleVersVraie(c.lecture, c.second), c.attendu);
        // Back to the wall clock, except the skipped reading, never shown.
        if (c.lecture != lu(3, 28, 2, 30, 0)) {
            // 02:30 taken at UTC+1 is 01:30 UTC, when the clock already shows 03:30, so that row
            // cannot come back.
            EXPECT_EQ(UnixVraieVersLocale(c.attendu), c.lecture);
        }
        const TPlageRepetee plage = PlageRepetee(c.lecture);
        EXPECT_EQ(plage.Debut, c.debutRepetee);
        if (c.debutRepetee >= 0) {
            // The end is exclusive: in the table, 03:00:00 itself lies in no repeated hour.
            EXPECT_EQ(plage.Fin, c.debutRepetee + 3600);
        }
    }
}

TEST(NumerosDeJour, DepuisLe30Decembre1899)
{
    EXPECT_EQ(NumeroJour(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(NumeroJour(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(NumeroJour(QDate(2026, 12, 14)), 46370);
    EXPECT_EQ(DateDepuisNumeroJour(46370), QDate(2026, 12, 14));
}

TEST(MasquesDeJours, LundiPoidsFaible)
{
    TJours lundiMercrediDimanche{};
    lundiMercrediDimanche[0] = lundiMercrediDimanche[2] = lundiMercrediDimanche[6] = true;
    // Day i is bit i, with Monday at index 0, so indexes 0, 2 and 6 give 69.
    EXPECT_EQ(JoursVersMasque(lundiMercrediDimanche), 1 + 4 + 64);
    EXPECT_EQ(MasqueVersJours(69), lundiMercrediDimanche);
    EXPECT_EQ(MasqueVersJours(0), TJours{});
    for (int masque = 0; masque < 128; ++masque)
        EXPECT_EQ(JoursVersMasque(MasqueVersJours(masque)), masque);
}
