// The custom playlist report over a small history: the three layouts in
// several orders, the last row and unknown listener counts, the quoting and
// the code page, the sort code's load rule, an empty period, a stop and a
// database error (no file, no temporary table left), the progress steps, and
// Python's csv module reading the file back.
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/texts.h"
#include "history/custom_report.h"
#include "support/database_fixture.h"
#include "support/language_support.h"
#include "support/local_time.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace ondi;

namespace {

// Turns a local date and time into the seconds kept in the history, with no time zone shift: 6
// December 2010 at midnight is 1291593600, exactly 14949 days of 86400 seconds.
constexpr auto &local = test::UnixLocal;

// The "Date" column holds the raw seconds, and "Heure de diffusion" the same moment as text. Raw
// string literals keep the quotes as they stand in the file.
const QString kEnteteDiffusion = QStringLiteral(R"("Date";"Heure de diffusion";"Titre";"Artiste";"Durée";"Auditeurs")");
const QString kEnteteTitre = QStringLiteral(R"("Titre";"Artiste";"Nombre de diffusions";"Durée";"Auditeurs")");
const QString kEnteteArtiste = QStringLiteral(R"("Artiste";"Nombre de diffusions";"Durée";"Auditeurs")");

// One line per play of 6 December 2010. The row of 5 December lies before
// the period; the marker row between P6 and P8 is no play; P8 is the last
// row of the history and has no length yet.
const QString P2 = QStringLiteral(R"("1291593600";"06/12/2010 - 00:00:00";"Je veux";"Zaz";"00:03:00";"10")");
// A length is the gap to the next row: 00:03:00 to 00:06:20 gives 00:03:20. The stored listener
// count of -1 is written as "N/C".
const QString P3 = QStringLiteral(R"("1291593780";"06/12/2010 - 00:03:00";"Waterloo";"abba";"00:03:20";"N/C")");
// A quote inside a field is doubled, and the semicolon needs no more than the quotes around the
// field.
const QString P4 = QStringLiteral(
    R"("1291593980";"06/12/2010 - 00:06:20";"Dis ""oui""; non";"Émile & Images";"00:03:40";"5")");
const QString P5 = QStringLiteral(R"("1291594200";"06/12/2010 - 00:10:00";"Je veux";"Zaz";"00:04:00";"7")");
// The marker row at 00:20:00 is not listed, but it still ends this play: 00:14:00 to 00:20:00
// gives 00:06:00.
const QString P6 = QStringLiteral(R"("1291594440";"06/12/2010 - 00:14:00";"daddy Cool";"Boney M";"00:06:00";"2")");
// Played in the very last second of the period, so it also checks that the upper bound is
// included.
const QString P8 = QStringLiteral(R"("1291679999";"06/12/2010 - 23:59:59";"été";"abba";"00:00:00";"3")");

// Per title and per artist: only plays that have a next row, unknown
// listener counts adding nothing.
const QString T1 = QStringLiteral(R"("Je veux";"Zaz";"2";"00:07:00";"17")");
// The only play of this title has an unknown listener count, so the sum is 0 and not -1 or "N/C".
const QString T2 = QStringLiteral(R"("Waterloo";"abba";"1";"00:03:20";"0")");
const QString T3 = QStringLiteral(R"("Dis ""oui""; non";"Émile & Images";"1";"00:03:40";"5")");
const QString T5 = QStringLiteral(R"("daddy Cool";"Boney M";"1";"00:06:00";"2")");

// Plays P2 and P5 together: 00:03:00 + 00:04:00 = 00:07:00, and 10 + 7 = 17 listeners.
const QString A1 = QStringLiteral(R"("Zaz";"2";"00:07:00";"17")");
// "abba" also has the play P8, but with no next row that one is left out, so a single play is
// counted.
const QString A2 = QStringLiteral(R"("abba";"1";"00:03:20";"0")");
const QString A3 = QStringLiteral(R"("Émile & Images";"1";"00:03:40";"5")");
const QString A4 = QStringLiteral(R"("Boney M";"1";"00:06:00";"2")");

// SetUp stores a history of eight rows, ecrire runs the report on it, and octets and
// tablesTemporaires show what the run left behind. A test can change the period or the target by
// setting the members before it calls ecrire.
class RapportPerso : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // Leaves SetUp at once if the base class failed, as the inserts below need its database.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // The default locale belongs to the whole process; TearDown sets it back to the C locale
        // so that later tests do not inherit it.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        RetablirTextesFrancais();
        chemin = QDir(dossierBase().path()).filePath(QStringLiteral("rapport.csv"));

        Transaction transaction;
        const QList<QPair<int, QString>> artistes = {
            {1, QStringLiteral("Zaz")},
            {2, QStringLiteral("abba")},
            {3, QStringLiteral("Émile & Images")},
            {4, QStringLiteral("Boney M")},
        };
        for (const auto &[id, nom] : artistes)
            Executer(QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`id`, `artiste`) VALUES (?, ?)"),
                     {id, nom});
        const struct
        {
            int id;
            const char *titre;
            int artiste;
        } titres[] = {
            {1, "Je veux", 1}, {2, "Waterloo", 2}, {3, "Dis \"oui\"; non", 3}, {4, "été", 2}, {5, "daddy Cool", 4},
        };
        for (const auto &t : titres)
            Executer(QStringLiteral(
                         "INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`) VALUES (?, ?, ?)"),
                     {t.id, QString::fromUtf8(t.titre), t.artiste});
        // The rows are inserted in order of date because a play's length comes from the row that
        // follows it. A title of -1 makes the marker row, and -1 listeners means an unknown count.
        const struct
        {
            qint64 date;
            int titre;
            int auditeurs;
        } historique[] = {
            {local(2010, 12, 5, 23, 50, 0), 2, 4}, {local(2010, 12, 6, 0, 0, 0), 1, 10},
            {local(2010, 12, 6, 0, 3, 0), 2, -1},  {local(2010, 12, 6, 0, 6, 20), 3, 5},
            {local(2010, 12, 6, 0, 10, 0), 1, 7},  {local(2010, 12, 6, 0, 14, 0), 5, 2},
            {local(2010, 12, 6, 0, 20, 0), -1, 0}, {local(2010, 12, 6, 23, 59, 59), 4, 3},
        };
        for (const auto &h : historique)
            Executer(
                QStringLiteral("INSERT INTO `diffusion_historique` (`date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?)"),
                {h.date, h.titre, h.auditeurs});
        // Asserted so that no test goes on with a history that was not committed.
        ASSERT_TRUE(transaction.valider());
    }

    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        RetablirTextesFrancais();
        FixtureBase::TearDown();
    }

    // The stop comes before the progress here, but the report function takes them the other way
    // round. Both are empty by default, so a plain call runs without either.
    TResultatRapportPerso ecrire(const QString &code, std::function<bool()> arret = {},
                                 std::function<void(qint64, qint64)> progression = {})
    {
        // Clears the text of an earlier run, so a message found afterwards comes from this one.
        erreur.clear();
        return EcrireRapportPersonnalise(code, premier, dernier, chemin, progression, arret, erreur);
    }

    QByteArray octets() const
    {
        // A missing file and an empty one both give an empty array; tests that need to tell them
        // apart use QFile::exists.
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static int tablesTemporaires()
    {
        // SQLite lists temporary tables apart from the others, and only for the connection that
        // created them, so this counts what the report left on the connection used by the tests.
        return int(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master WHERE `type` = 'table'"))
                       .toLongLong());
    }

    QString chemin;
    QString erreur;
    // Both bounds are part of the period: from 00:00:00 to 23:59:59 of the same day.
    qint64 premier = local(2010, 12, 6);
    qint64 dernier = local(2010, 12, 6, 23, 59, 59);
};

struct CasDisposition
{
    const char *code;
    QStringList lignes;
};

TEST_F(RapportPerso, EachLayoutWritesItsHeaderAndLinesInTheCodesOrder)
{
    // Each digit is a sort key, the first one strongest. For "43210" the listeners go first,
    // greatest first: 10, 7, 5, 3, 2, then the unknown count, stored as -1. For "21034" the
    // artists run abba, Boney M, Zaz, Émile, as an accented capital sorts after Z, and abba's two
    // plays are then ordered by title.
    const CasDisposition cas[] = {
        // One line per play: play time; artist, title, time (case ignored
        // for A-Z only); listeners; length.
        {"01234", {kEnteteDiffusion, P2, P3, P4, P5, P6, P8}},
        {"21034", {kEnteteDiffusion, P3, P8, P6, P2, P5, P4}},
        {"43210", {kEnteteDiffusion, P2, P5, P4, P8, P6, P3}},
        {"34210", {kEnteteDiffusion, P6, P5, P4, P3, P2, P8}},
        // Per title: plays, then title; total length; artist.
        {"51234", {kEnteteTitre, T1, T5, T3, T2}},
        {"34125", {kEnteteTitre, T1, T5, T3, T2}},
        {"21345", {kEnteteTitre, T2, T5, T1, T3}},
        // Per artist: plays, then name; plays, then length; listeners.
        {"5234", {kEnteteArtiste, A1, A2, A4, A3}},
        {"5324", {kEnteteArtiste, A1, A4, A3, A2}},
        {"4235", {kEnteteArtiste, A1, A3, A4, A2}},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.code);
        // Every case writes to the same path, so each run must also replace the file of the one
        // before it.
        ASSERT_EQ(ecrire(QString::fromLatin1(c.code)), TResultatRapportPerso::Reussi) << erreur.toStdString();
        // The lines are joined and not ended by CR LF, so a line break after the last one would
        // fail the comparison.
        EXPECT_EQ(DepuisAnsi(octets()).toStdString(), (c.lignes.join(QStringLiteral("\r\n"))).toStdString());
        EXPECT_EQ(tablesTemporaires(), 0);
    }
}

TEST_F(RapportPerso, TheFileIsWindows1252WithCrLfBetweenLinesOnly)
{
    ASSERT_EQ(ecrire(QStringLiteral("01234")), TResultatRapportPerso::Reussi);
    const QByteArray contenu = octets();
    // The literal is split in two because "e" is a hexadecimal digit: written in one piece, the
    // escape would take it in and no longer stand for one byte.
    EXPECT_TRUE(contenu.contains("\"Dur\xE9"
                                 "e\""));
    EXPECT_TRUE(contenu.contains("\"\xC9mile & Images\""));
    EXPECT_TRUE(contenu.contains("\"\xE9t\xE9\""));
    // A header and six plays make seven lines, so six breaks. The same count of bare line feeds
    // below shows that each belongs to a CR LF pair.
    EXPECT_EQ(contenu.count("\r\n"), 6);
    EXPECT_EQ(contenu.count('\n'), 6);
    EXPECT_FALSE(contenu.endsWith('\n'));
    EXPECT_TRUE(contenu.endsWith("\"3\""));
}

TEST_F(RapportPerso, ThePlayTimeIsTheDateFormattersTextInEveryLanguage)
{
    const struct
    {
        QLocale::Language langue;
        const char *format;
    } cas[] = {
        {QLocale::French, "DD/MM/YYYY"},       {QLocale::English, "MM/DD/YY"},
        {QLocale::German, "YYYY-MM-DD"},       {QLocale::Finnish, "d mmmm yyyy"}, // "." between hours and minutes
        {QLocale::French, "dddd DD mmm YYYY"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.format);
        // The locale and the date pattern both change from case to case, and the file is written
        // again each time.
        QLocale::setDefault(QLocale(c.langue));
        DefinirFormatsDate(QString::fromLatin1(c.format), QStringLiteral("dddd DD mmmm YYYY"));
        ASSERT_EQ(ecrire(QStringLiteral("01234")), TResultatRapportPerso::Reussi);
        const QStringList lignes = DepuisAnsi(octets()).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lignes.size(), 7);
        for (const QString &l : lignes.mid(1)) {
            // Drops the outer quotes, then cuts at the quote, semicolon, quote between fields. The
            // title with a semicolon stays whole, since a blank and not a quote follows its
            // semicolon.
            const QStringList champs = l.mid(1, l.size() - 2).split(QStringLiteral("\";\""));
            // The expected text is computed from the raw seconds in the first column, so the test
            // holds the report to the formatter's result and not to fixed wording.
            const QString attendu = FormaterDate(QStringLiteral("- hh:mm:ss"), false, false,
                                                 DateHeureDepuisUnixLocale(champs.at(0).toLongLong()));
            EXPECT_EQ(champs.at(1).toStdString(), attendu.toStdString());
        }
    }
}

// The same file on every machine: the play time keeps the pattern's "/"
// and ":" under a locale that writes dots.
TEST_F(RapportPerso, TheFileIsTheSameUnderEveryLocale)
{
    for (const QLocale &locale :
         {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::Finnish, QLocale::Finland), QLocale(QLocale::Turkish, QLocale::Turkey), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Only the locale changes here, not the date pattern, so the same fixed lines are expected
        // each time.
        QLocale::setDefault(locale);
        ASSERT_EQ(ecrire(QStringLiteral("01234")), TResultatRapportPerso::Reussi) << erreur.toStdString();
        EXPECT_EQ(DepuisAnsi(octets()).toStdString(),
                  QStringList({kEnteteDiffusion, P2, P3, P4, P5, P6, P8}).join(QStringLiteral("\r\n")).toStdString());
    }
}

TEST_F(RapportPerso, AnEmptyPeriodGivesTheHeaderLineAlone)
{
    // Moves the period past the last stored play; the history itself stays as SetUp made it.
    premier = local(2011, 1, 1);
    dernier = local(2011, 1, 31, 23, 59, 59);
    const QPair<const char *, QString> cas[] = {
        {"01234", kEnteteDiffusion}, {"51234", kEnteteTitre}, {"5234", kEnteteArtiste}};
    for (const auto &[code, entete] : cas) {
        SCOPED_TRACE(code);
        std::vector<std::pair<qint64, qint64>> appels;
        ASSERT_EQ(ecrire(QString::fromLatin1(code), {}, [&](qint64 t, qint64 n) { appels.emplace_back(t, n); }),
                  TResultatRapportPerso::Reussi);
        EXPECT_EQ(DepuisAnsi(octets()).toStdString(), (entete).toStdString());
        // The first call comes before the total is known and the second carries the total, here 0.
        // With no rows there are no steps after them, and nothing may divide by that total.
        EXPECT_EQ(appels, (std::vector<std::pair<qint64, qint64>>{{0, 0}, {0, 0}}));
    }
}

TEST_F(RapportPerso, AStopLeavesNoFileAndNoTemporaryTable)
{
    // The n-th poll asks to stop: while reading the rows and while writing.
    const QPair<const char *, int> cas[] = {{"01234", 1}, {"01234", 6}, {"01234", 10}, {"51234", 1},
                                            {"51234", 6}, {"5234", 3},  {"5234", 8}};
    for (const auto &[code, n] : cas) {
        SCOPED_TRACE(std::string(code) + " stop at poll " + std::to_string(n));
        // Starts from zero for each case, since n counts the polls of a single run.
        int sondages = 0;
        // The answer stays true from the n-th poll on. A run that polled fewer than n times would
        // end as Reussi and fail the test, so the numbers above also require polls late in the
        // job. The copy "n = n" is there because C++17 does not let a lambda capture a structured
        // binding directly.
        EXPECT_EQ(ecrire(QString::fromLatin1(code), [&, n = n] { return ++sondages >= n; }),
                  TResultatRapportPerso::Arrete);
        EXPECT_FALSE(QFile::exists(chemin));
        EXPECT_EQ(tablesTemporaires(), 0);
    }
}

TEST_F(RapportPerso, ADatabaseErrorEndsInErrorWithoutFile)
{
    // The three layouts all show artist names, so each of them has to fail on the missing table.
    Executer(QStringLiteral("DROP TABLE `diffusion_playlist_artistes`"));
    for (const char *code : {"01234", "51234", "5234"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ecrire(QString::fromLatin1(code)), TResultatRapportPerso::Erreur);
        EXPECT_FALSE(erreur.isEmpty());
        EXPECT_FALSE(QFile::exists(chemin));
        EXPECT_EQ(tablesTemporaires(), 0);
    }
}

TEST_F(RapportPerso, ATargetThatCannotBeCreatedIsAnError)
{
    // The folder "absent" is never created, and opening a file for writing does not create its
    // parent folders.
    chemin = QDir(dossierBase().path()).filePath(QStringLiteral("absent/rapport.csv"));
    EXPECT_EQ(ecrire(QStringLiteral("01234")), TResultatRapportPerso::Erreur);
    EXPECT_FALSE(erreur.isEmpty());
    EXPECT_FALSE(QFile::exists(chemin));
}

TEST_F(RapportPerso, TablesLeftOverByAnEarlierJobAreReplaced)
{
    // The columns differ from anything the report could use, so a run that kept these tables
    // instead of replacing them would fail.
    Executer(QStringLiteral("CREATE TEMP TABLE `rapport_global` (`x` INTEGER)"));
    Executer(QStringLiteral("CREATE TEMP TABLE `rapport_global_temp` (`y` INTEGER)"));
    ASSERT_EQ(ecrire(QStringLiteral("5234")), TResultatRapportPerso::Reussi) << erreur.toStdString();
    EXPECT_EQ(DepuisAnsi(octets()).toStdString(),
              (QStringList({kEnteteArtiste, A1, A2, A4, A3}).join(QStringLiteral("\r\n"))).toStdString());
    // The leftover tables must be gone as well, not only those made by this run.
    EXPECT_EQ(tablesTemporaires(), 0);
}

TEST_F(RapportPerso, ProgressMovesInFiveHundredStepsOutsideTheDatabaseLock)
{
    // 1200 more plays, one a minute from 01:00.
    {
        Transaction transaction;
        Requete ligne(
            QStringLiteral("INSERT INTO `diffusion_historique` (`date`, `titre_id`, `auditeurs`) VALUES (?, 1, 0)"));
        for (int i = 0; i < 1200; ++i) {
            // One prepared statement serves for all the rows. SQLite needs it reset after each
            // execution before a new value can be bound.
            ligne.lier(1, local(2010, 12, 6, 1) + 60 * i).executer();
            ligne.reinitialiser();
        }
        ASSERT_TRUE(transaction.valider());
    }
    std::vector<std::pair<qint64, qint64>> appels;
    bool sousVerrou = false;
    ASSERT_EQ(ecrire(QStringLiteral("01234"), {},
                     [&](qint64 t, qint64 n) {
                         // Once true the flag stays true, so a single call made while this thread
                         // holds the database lock fails the test.
                         sousVerrou = sousVerrou || detail::Verrou().tenuParCeThread();
                         appels.emplace_back(t, n);
                     }),
              TResultatRapportPerso::Reussi);
    EXPECT_FALSE(sousVerrou);
    // Two opening calls plus 500 steps.
    ASSERT_EQ(appels.size(), 502u); // before the header, with the total, then once per step
    EXPECT_EQ(appels[0], std::make_pair(qint64(0), qint64(0)));
    // The 1200 plays added here and the six of SetUp; the marker row and the play of the day
    // before are not counted.
    EXPECT_EQ(appels[1], std::make_pair(qint64(0), qint64(1206)));
    EXPECT_EQ(appels.back(), std::make_pair(qint64(1206), qint64(1206)));
    // The step is the position times 500 over 1206, rounded down: positions 3 and 4 give 1,
    // position 5 gives 2, and 1206 gives 500. Each call must be exactly one step past the previous
    // one, with none skipped or repeated.
    for (size_t i = 2; i < appels.size(); ++i)
        EXPECT_EQ(appels[i].first * 500 / 1206, appels[i - 1].first * 500 / 1206 + 1) << i;
}

TEST_F(RapportPerso, PythonsCsvModuleReadsTheFileBack)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Python is optional on the machine, so its absence skips the test and does not fail it.
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    ASSERT_EQ(ecrire(QStringLiteral("21034")), TResultatRapportPerso::Reussi);

    // One record a line, fields separated by a unit separator, in UTF-8.
    const QString script = QStringLiteral(
        "import csv, sys\n"
        "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
        "    for rangee in csv.reader(f, delimiter=';', quotechar='\"', doublequote=True, strict=True):\n"
        "        sys.stdout.buffer.write(('\\x1f'.join(rangee) + '\\n').encode('utf-8'))\n");
    QProcess processus;
    processus.start(python, {QStringLiteral("-c"), script, chemin});
    ASSERT_TRUE(processus.waitForFinished(30000));
    // In strict mode the csv module raises an exception on malformed input, which ends the script
    // with a code other than 0; its message is then shown.
    ASSERT_EQ(processus.exitCode(), 0) << processus.readAllStandardError().toStdString();
    // Skips the empty piece after the last line feed, which would otherwise count as one more
    // record.
    const QStringList rangees = QString::fromUtf8(processus.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The unit separator occurs in none of the fields, so joining with it keeps semicolons and
    // quotes inside a title unambiguous.
    const QChar u(0x1f);
    const QStringList attendu = {
        QStringList{"Date", "Heure de diffusion", "Titre", "Artiste", "Durée", "Auditeurs"}.join(u),
        QStringList{"1291593780", "06/12/2010 - 00:03:00", "Waterloo", "abba", "00:03:20", "N/C"}.join(u),
        QStringList{"1291679999", "06/12/2010 - 23:59:59", "été", "abba", "00:00:00", "3"}.join(u),
        QStringList{"1291594440", "06/12/2010 - 00:14:00", "daddy Cool", "Boney M", "00:06:00", "2"}.join(u),
        QStringList{"1291593600", "06/12/2010 - 00:00:00", "Je veux", "Zaz", "00:03:00", "10"}.join(u),
        QStringList{"1291594200", "06/12/2010 - 00:10:00", "Je veux", "Zaz", "00:04:00", "7"}.join(u),
        QStringList{"1291593980", "06/12/2010 - 00:06:20", "Dis \"oui\"; non", "Émile & Images", "00:03:40", "5"}.join(
            u),
    };
    EXPECT_EQ(rangees.join(u'\n').toStdString(), attendu.join(u'\n').toStdString());
}

// Plays of one same second come in the order SQLite's ORDER BY gives them:
// titles and artists compared with A-Z folded and nothing else, NULL (no
// title or artist row) first, the empty text before any other, a prefix
// before what extends it; then lengths and listeners, greatest first. Each
// play has its own listener count, which names it in the file.
TEST_F(RapportPerso, PlaysOfOneSecondFollowSqlitesOwnOrderForEveryCodeStartingWithTheTime)
{
    // All the plays compared share this second, so the date decides nothing between them and the
    // other digits of the code do the sorting.
    const qint64 t = local(2011, 1, 1, 12, 0, 0);
    premier = local(2011, 1, 1);
    dernier = local(2011, 1, 1, 23, 59, 59);
    {
        Transaction transaction;
        const QStringList artistes = {QStringLiteral("Zaz"),   QStringLiteral("zaz"),   QString(),
                                      QStringLiteral("Émile"), QStringLiteral("émile"), QStringLiteral("emile"),
                                      QStringLiteral("ZAZ "),  QStringLiteral("a\"b")};
        // Ids start at 20 to stay clear of the artists and titles stored by SetUp.
        for (int i = 0; i < artistes.size(); ++i)
            Executer(QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`id`, `artiste`) VALUES (?, ?)"),
                     {20 + i, artistes[i]});
        const struct
        {
            int id;
            const char *titre;
            int artiste; // 999: no artist row
        } titres[] = {
            {20, "abc", 20}, {21, "ABC", 21}, {22, "Abc", 20}, {23, "abc ", 22}, {24, "", 23},     {25, "été", 24},
            {26, "Été", 25}, {27, "ete", 26}, {28, "ETE", 27}, {29, "ab", 20},   {30, "abc", 999}, {31, "[x]", 22},
            {32, "_x", 21},  {33, "ÉTÉ", 20}, {34, "abc", 22}, {35, "abc", 27},  {36, "z", 26},
        };
        for (const auto &r : titres)
            Executer(QStringLiteral(
                         "INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`) VALUES (?, ?, ?)"),
                     {r.id, QString::fromUtf8(r.titre), r.artiste});
        // Rows of the second t lie between rows of other seconds, so that
        // their lengths differ; title 998 has no row.
        const int titresJoues[] = {20, 21, 22, 23,  24, 25, 26, 27, 28, 29, 30, 31,  32, 33,
                                   34, 35, 36, 998, 20, 20, 21, 22, 34, 35, 27, 998, 24, 29};
        // Goes up by one for each row of either kind, so no two plays share a count and it can
        // stand for the play itself.
        int auditeurs = 100;
        qint64 autre = t + 1;
        for (int i = 0; i < int(std::size(titresJoues)); ++i) {
            Executer(
                QStringLiteral("INSERT INTO `diffusion_historique` (`date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?)"),
                {t, titresJoues[i], auditeurs++});
            // Every third play of t lasts as long as the one before it.
            if (i % 3 != 2) {
                // The gap changes with i, so the lengths do too: the first play lasts 60 + 1 = 61
                // seconds, the second 60 + 120 + 1 = 181. These rows lie in the period as well and
                // appear in the report.
                autre += 60 * (1 + i % 4);
                Executer(QStringLiteral(
                             "INSERT INTO `diffusion_historique` (`date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?)"),
                         {autre, 20 + i % 17, auditeurs++});
            }
        }
        ASSERT_TRUE(transaction.valider());
    }

    // What each digit means as an SQL sort key. NOCASE folds only the letters A to Z, so "été" and
    // "Été" remain different.
    const QHash<QChar, QString> clauses = {
        {u'1', QStringLiteral("t.`titre` COLLATE NOCASE ASC")},
        {u'2', QStringLiteral("a.`artiste` COLLATE NOCASE ASC")},
        {u'3', QStringLiteral("`duree` DESC")},
        {u'4', QStringLiteral("h.`auditeurs` DESC")},
    };
    for (const char *code : {"01234", "02134", "03421", "04321", "01324", "02314"}) {
        SCOPED_TRACE(code);
        QStringList ordre = {QStringLiteral("h.`date` ASC")};
        for (QChar c : QString::fromLatin1(code).mid(1))
            ordre << clauses.value(c);
        // Plays equal on all the keys keep the order in which they were stored, which makes the
        // expected order unique.
        ordre << QStringLiteral("h.`id` ASC");
        // The reference order, asked of SQLite directly. The left joins keep plays whose title or
        // artist has no row, `titre_id` > 0 drops the marker rows, and COALESCE gives 0 to the
        // play with no next row.
        Requete attendu(QStringLiteral("SELECT h.`auditeurs`, COALESCE(n.`date` - h.`date`, 0) AS `duree` "
                                       "FROM `diffusion_historique` h "
                                       "LEFT JOIN `diffusion_historique` n ON n.`id` = h.`id` + 1 "
                                       "LEFT JOIN `diffusion_playlist_titres` t ON t.`id` = h.`titre_id` "
                                       "LEFT JOIN `diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` "
                                       "WHERE h.`titre_id` > 0 AND h.`date` BETWEEN ? AND ? ORDER BY ")
                        + ordre.join(QStringLiteral(", ")));
        attendu.lier(1, premier).lier(2, dernier);
        QStringList auditeursAttendus;
        while (attendu.suivante())
            auditeursAttendus << QString::number(attendu.entier(0));

        ASSERT_EQ(ecrire(QString::fromLatin1(code)), TResultatRapportPerso::Reussi) << erreur.toStdString();
        QStringList lignes = DepuisAnsi(octets()).split(QStringLiteral("\r\n"));
        // Removes the header, which is not a play.
        lignes.removeFirst();
        QStringList auditeursEcrits;
        // Takes the field after the last semicolon, the listener count, so semicolons in a title
        // do no harm.
        for (const QString &l : lignes)
            auditeursEcrits << l.section(u';', -1).remove(u'"');
        EXPECT_EQ(auditeursEcrits.join(u' ').toStdString(), auditeursAttendus.join(u' ').toStdString());
    }
}

// --- Sort codes and settings --------------------------------------------------

TEST(CodeTriRapportPerso, TheLoadRuleKeepsOnlyTheGroupingsOwnDigits)
{
    // A code is kept only if it holds each digit of its grouping exactly once: 0 to 4 without
    // grouping, 1 to 5 by title, 2 to 5 by artist. Anything else gives the grouping's default.
    // "01233" has the right length but repeats 3, and " 1234" has a blank in place of a digit, so
    // both fall back.
    const struct
    {
        int regroupement;
        const char *code;
        const char *charge;
    } cas[] = {
        {kRegroupementAucun, "2", "01234"},      {kRegroupementAucun, "43210", "43210"},
        {kRegroupementAucun, "", "01234"},       {kRegroupementAucun, "012345", "01234"},
        {kRegroupementAucun, "01233", "01234"},  {kRegroupementAucun, "51234", "01234"},
        {kRegroupementTitre, "51234", "51234"},  {kRegroupementTitre, "12345", "12345"},
        {kRegroupementTitre, "01234", "51234"},  {kRegroupementTitre, " 1234", "51234"},
        {kRegroupementArtiste, "5234", "5234"},  {kRegroupementArtiste, "2345", "2345"},
        {kRegroupementArtiste, "52341", "5234"}, {kRegroupementArtiste, "5524", "5234"},
        {kRegroupementArtiste, "01234", "5234"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(std::to_string(c.regroupement) + " " + c.code);
        EXPECT_EQ(CodeTriCharge(c.regroupement, QString::fromLatin1(c.code)).toStdString(), c.charge);
    }
}

TEST(CodeTriRapportPerso, TheLayoutFollowsTheCodeAndEachDigitHasItsCaption)
{
    // The digits alone decide: with 0 there is one line per play, with 5 and 1 one per title, and
    // with 5 but no 1 one per artist.
    EXPECT_EQ(DispositionRapportPerso(QStringLiteral("43210")), TDispositionRapportPerso::ParDiffusion);
    EXPECT_EQ(DispositionRapportPerso(QStringLiteral("54321")), TDispositionRapportPerso::ParTitre);
    EXPECT_EQ(DispositionRapportPerso(QStringLiteral("5432")), TDispositionRapportPerso::ParArtiste);

    RetablirTextesFrancais();
    const QStringList textes = {TexteCritereTri(u'0'), TexteCritereTri(u'1'), TexteCritereTri(u'2'),
                                TexteCritereTri(u'3'), TexteCritereTri(u'4'), TexteCritereTri(u'5')};
    EXPECT_EQ(textes, (QStringList{"Date", "Titre", "Artiste", "Durée", "Auditeurs", "Nombre de diffusions"}));
    // A digit outside 0 to 5 has no caption and gives an empty text.
    EXPECT_TRUE(TexteCritereTri(u'6').isEmpty());
    {
        // The translation holds only until the end of this block. The check after it shows that
        // the caption is looked up at each call and not kept from the first.
        const test::LangueAppliquee anglais({{236, "Title"}});
        EXPECT_EQ(TexteCritereTri(u'1'), QStringLiteral("Title"));
    }
    EXPECT_EQ(TexteCritereTri(u'1'), QStringLiteral("Titre"));
}

// Adds nothing to the base fixture, whose database holds the settings; it gives these tests a name
// of their own without the play history.
class ClesRapportPerso : public test::FixtureBase
{
};

TEST_F(ClesRapportPerso, TheSortCodeIsLoadedAgainstTheStoredGrouping)
{
    TReglagesRapportPerso r;
    // The entries read into and write from r itself, so r has to outlive them, and a change to r
    // is what a later ecrire stores.
    auto cles = ClesConfigurationRapportPerso(r);
    ASSERT_EQ(cles.size(), 3u);
    EXPECT_EQ(cles[0].cle, QStringLiteral("Rapport personnalisé regroupement"));
    EXPECT_EQ(cles[1].cle, QStringLiteral("Rapport personnalisé classement"));
    EXPECT_EQ(cles[2].cle, QStringLiteral("Rapport personnalisé fichier"));
    // Reads in the order of the list, so the grouping is loaded before the sort code that depends
    // on it.
    const auto lire = [&] {
        for (auto &c : cles)
            c.lire();
    };

    // Nothing is stored yet, so this first reading must give the defaults.
    lire();
    EXPECT_EQ(r.Regroupement, kRegroupementAucun);
    EXPECT_EQ(r.Classement, QStringLiteral("01234"));
    EXPECT_TRUE(r.Fichier.isEmpty());

    // A grouping out of range goes to the nearest valid one: 7 becomes 2, by artist, for which
    // "2345" is a valid code; -1 becomes 0, for which it is not, so "01234" is loaded.
    const struct
    {
        const char *regroupement;
        const char *classement;
        int regroupementLu;
        const char *classementLu;
    } cas[] = {
        {"2", "01234", kRegroupementArtiste, "5234"}, {"2", "3542", kRegroupementArtiste, "3542"},
        {"1", "43215", kRegroupementTitre, "43215"},  {"0", "2", kRegroupementAucun, "01234"},
        {"7", "2345", kRegroupementArtiste, "2345"},  {"-1", "2345", kRegroupementAucun, "01234"},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(std::string(c.regroupement) + " " + c.classement);
        // Written as plain text past the entries, so that values they would not store themselves
        // can be tried.
        EcrireConfiguration(QStringLiteral("Rapport personnalisé regroupement"), QString::fromLatin1(c.regroupement));
        EcrireConfiguration(QStringLiteral("Rapport personnalisé classement"), QString::fromLatin1(c.classement));
        lire();
        EXPECT_EQ(r.Regroupement, c.regroupementLu);
        EXPECT_EQ(r.Classement.toStdString(), c.classementLu);
    }

    r.Regroupement = kRegroupementTitre;
    r.Classement = QStringLiteral("12345");
    r.Fichier = QStringLiteral("/tmp/Mon rapport.csv");
    for (auto &c : cles)
        c.ecrire();
    // Blanks the settings in place, so that what is read next can only come from the database; the
    // entries still refer to this same object.
    r = TReglagesRapportPerso{};
    lire();
    EXPECT_EQ(r.Regroupement, kRegroupementTitre);
    EXPECT_EQ(r.Classement, QStringLiteral("12345"));
    EXPECT_EQ(r.Fichier, QStringLiteral("/tmp/Mon rapport.csv"));
}

} // namespace
