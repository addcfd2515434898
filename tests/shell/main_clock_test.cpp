// The main clock's tick on a fake clock, the long-operations question, the
// close and quit rules, the take-down order and the SIGTERM bridge.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/workers.h"
#include "shell/main_clock.h"
#include "shell/shutdown.h"
#include "shell/termination_signal.h"
#include "support/local_time.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <vector>

using namespace ondi;

namespace {

// A short name for building local times from year, month, day, hour, minute and, where it matters,
// second. The results count seconds, so the tests step a minute with 60 and a day with 86400.
constexpr auto &moment = test::UnixLocal;

// 2 March 2026 is a Monday.
const qint64 kLundiMinuit = moment(2026, 3, 2, 0, 0);

// A clock whose hooks write what they are called with into one journal.
struct HorlogeEspionnee
{
    THorlogePrincipale horloge;
    QStringList journal;
    // The hooks read these fields at each call, so a test can change what is running between two
    // ticks without setting the clock up again.
    bool enregistrement = false, podcast = false, telechargement = false;
    bool cronActif = false;
    int periode = 120;
    QString url = QStringLiteral("http://radio.example/cron.php");
    bool archivage = false;
    QString dossier;
    // Left at 0, the last save lies far in the past and the periodic save is due at the first
    // tick. Tests that care about saving set it first.
    qint64 derniereSauvegarde = 0;
    int appelsCron = 0;
    // Counts the attempts, failed ones included: tic() decides afterwards whether an attempt also
    // moves the time of the last save.
    int sauvegardes = 0;
    QString label;
    std::vector<bool> indicateurs;
    // One entry for each recalculation asked for: start, end, days and delay, in the order the
    // hook receives them.
    std::vector<std::tuple<qint64, qint64, int, int>> recalculs;
    QStringList copies;
    // Left empty, every copy is reported as successful. A test sets it to make the backup fail.
    std::function<bool(const QString &)> copier;

    // Questions and actions are plain function members, while what the window shows arrives
    // through signals. The connections have no receiver object, so each lambda runs directly
    // inside the emit and the journal keeps the true order of the tick. The lambdas hold this, so
    // the object must stay where it was built.
    HorlogeEspionnee()
    {
        auto &h = horloge;
        h.ExecuterCycleTitrage = [this](qint64) { journal << "cycle"; };
        h.Operations.EnregistrementEnCours = [this] { return enregistrement; };
        h.Operations.EnvoiPodcastEnCours = [this] { return podcast; };
        h.Operations.TelechargementEnCours = [this] { return telechargement; };
        QObject::connect(&h, &THorlogePrincipale::DefinirOrdreImagesPlateau,
                         [this](const QString &ordre) { journal << "ordre " + ordre; });
        QObject::connect(&h, &THorlogePrincipale::DefinirAnimationPlateau,
                         [this](bool anime) { journal << (anime ? "animation on" : "animation off"); });
        QObject::connect(&h, &THorlogePrincipale::MontrerIndicateursEnregistrement, [this](bool visibles) {
            indicateurs.push_back(visibles);
            journal << "indicateurs";
        });
        h.CronActif = [this] { return cronActif; };
        h.PeriodeCron = [this] { return periode; };
        h.UrlCron = [this] { return url; };
        h.LancerAppelCron = [this] {
            ++appelsCron;
            journal << "cron";
        };
        QObject::connect(&h, &THorlogePrincipale::AfficherLabelAppel, [this](const QString &texte) {
            label = texte;
            journal << "label";
        });
        h.GererEcransPublicitaires = [this] { journal << "ecrans"; };
        h.LancerCalculPublicites = [this] { journal << "calcul"; };
        // Seven days ahead: this is what turns a request made on 3 March into one that starts on
        // 10 March in the daily test.
        h.JoursRecalculPublicites = [] { return 7; };
        h.DemanderRecalculPublicites = [this](qint64 debut, qint64 fin, int jours, int delai) {
            recalculs.emplace_back(debut, fin, jours, delai);
            journal << "recalcul";
        };
        h.ArchivageActif = [this] { return archivage; };
        h.DossierArchivage = [this] { return dossier; };
        h.CopierBase = [this](const QString &destination) {
            copies << destination;
            journal << "copie";
            return copier ? copier(destination) : true;
        };
        h.EnregistrerParametres = [this] {
            ++sauvegardes;
            journal << "parametres";
        };
        h.DerniereSauvegardeParametres = [this] { return derniereSauvegarde; };
    }

    // Ticks once a second from debut, n times; the settings count as saved
    // at each save, as the real save does, unless saves fail.
    bool sauvegardesEnEchec = false;
    void tic(qint64 maintenant)
    {
        // The hook only counts, so a save is noticed by comparing the count before and after the
        // tick. The time of the last save moves once the tick is over, and not at all when saves
        // are meant to fail.
        const int avant = sauvegardes;
        horloge.HorlogeTimer(maintenant);
        if (sauvegardes != avant && !sauvegardesEnEchec)
            derniereSauvegarde = maintenant;
    }
    void tics(qint64 debut, int n)
    {
        for (int i = 0; i < n; ++i)
            tic(debut + i);
    }
};

struct Horloge : ::testing::Test
{
    // The countdown label and the question are compared with the built-in French wording, which a
    // test that applied another language would have replaced.
    void SetUp() override { RetablirTextesFrancais(); }
};

} // namespace

// --- Order of work ------------------------------------------------------------

TEST_F(Horloge, AnOrdinaryTickRunsEveryStepInItsOrder)
{
    HorlogeEspionnee e;
    e.enregistrement = true;
    e.cronActif = true;
    // Exactly 600 seconds before the tick, which makes the ten-minute save due. A Tuesday at 14:10
    // is outside the midnight jobs, so neither "recalcul" nor "copie" may appear.
    e.derniereSauvegarde = moment(2026, 3, 3, 14, 0);
    e.tic(moment(2026, 3, 3, 14, 10));
    EXPECT_EQ(e.journal,
              QStringList({"cycle", "ordre 0,1", "animation on", "indicateurs", "cron", "label", "ecrans", "calcul",
                           "parametres"}));
}

TEST_F(Horloge, TheMondayMidnightTickEndsWithTheBackup)
{
    QTemporaryDir dossier;
    HorlogeEspionnee e;
    e.archivage = true;
    e.dossier = dossier.path();
    e.derniereSauvegarde = kLundiMinuit - 3600; // the 10-minute save is due too
    e.tic(kLundiMinuit);
    // With nothing running and cron off, the indicator and the label are still refreshed. The
    // settings are written just before the copy.
    EXPECT_EQ(e.journal,
              QStringList({"cycle", "ordre 0", "animation off", "indicateurs", "label", "ecrans", "calcul", "recalcul",
                           "parametres", "copie"}));
    // Both the overdue periodic save and the backup want the settings written, and one save must
    // serve for both.
    EXPECT_EQ(e.sauvegardes, 1);
}

// --- Long operations and the tray -------------------------------------------------

TEST_F(Horloge, LongOperationsSetTheTrayImagesAndAnimation)
{
    // The value is a sum of bits: 1 for recording, 2 for the podcast upload, 4 for a download.
    // Recording with a download gives 1 + 4 = 5.
    struct Cas
    {
        bool enregistrement, podcast, telechargement;
        int valeur;
        const char *ordre;
        bool anime;
    };
    const Cas cas[] = {
        {false, false, false, 0, "0", false},     {true, false, false, 1, "0,1", true},
        {false, true, false, 2, "0,2,4,5", true}, {true, true, false, 3, "0,3,4,6", true},
        {false, false, true, 4, "0,2,4,5", true}, {true, false, true, 5, "0,3,4,6", true},
        {false, true, true, 6, "0,2,4,5", true},  {true, true, true, 7, "0,3,4,6", true},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.valeur);
        HorlogeEspionnee e;
        e.enregistrement = c.enregistrement;
        e.podcast = c.podcast;
        e.telechargement = c.telechargement;
        EXPECT_EQ(e.horloge.Operations.OperationsLonguesEnCours(), c.valeur);
        // The order depends on little of the value: 0 gives the still image, 1 its own pair, and
        // above 1 only odd or even counts. So 3, 5 and 7 share the order that goes with a
        // recording, and 2, 4 and 6 share the other.
        EXPECT_EQ(OrdreImagesPlateau(c.valeur), QString(c.ordre));
        e.tic(moment(2026, 3, 3, 14, 0, 5));
        EXPECT_TRUE(e.journal.contains(QStringLiteral("ordre ") + c.ordre));
        EXPECT_TRUE(e.journal.contains(c.anime ? "animation on" : "animation off"));
    }
}

TEST_F(Horloge, TheTrayOrderIsAssignedOnlyWhenItChanges)
{
    HorlogeEspionnee e;
    e.podcast = true;
    // Three ticks in the same state must give one order and one animation change. The journal
    // would otherwise hold the pair three times.
    e.tics(moment(2026, 3, 3, 14, 0, 5), 3);
    e.telechargement = true; // same order: even and above 1
    e.tic(moment(2026, 3, 3, 14, 0, 8));
    e.podcast = e.telechargement = false;
    e.tic(moment(2026, 3, 3, 14, 0, 9));
    QStringList plateau;
    // The other steps of the tick write to the same journal, so only the tray's lines are kept for
    // the comparison.
    for (const QString &ligne : e.journal) {
        if (ligne.startsWith("ordre") || ligne.startsWith("animation"))
            plateau << ligne;
    }
    EXPECT_EQ(plateau, QStringList({"ordre 0,2,4,5", "animation on", "ordre 0", "animation off"}));
}

TEST_F(Horloge, TheRecordingIndicatorBlinksWithATwoSecondPeriod)
{
    HorlogeEspionnee e;
    e.enregistrement = true;
    e.tics(moment(2026, 3, 3, 14, 0, 5), 4);
    e.enregistrement = false;
    e.tic(moment(2026, 3, 3, 14, 0, 9));
    // Four ticks of recording give on, off, on, off. The fifth value comes from the tick after the
    // recording has ended: the indicator is told again that it is off, and the phase is back at 0
    // so that the next recording starts with it lit.
    EXPECT_EQ(e.indicateurs, (std::vector<bool>{true, false, true, false, false}));
    EXPECT_EQ(e.horloge.PhaseEnregistrement(), 0);
}

// The question only asks: the caller stops what runs once its operation
// begins, which may come after questions of its own. The sound-card test is
// asked about too, but it is no bit of the value the tray follows.
TEST_F(Horloge, TheQuestionIsAskedOnlyWhileSomethingLongRunsAndStopsNothing)
{
    struct Cas
    {
        bool enregistrement, podcast, telechargement, test;
        std::optional<bool> reponse; // the answer, none when no question comes
        bool resultat;
        QStringList arrets; // what the stop then stops
    };
    // The rows include each answer with several operations running, and the sound-card test both
    // alone and beside a download. The last column lists the stops in the order they are expected,
    // whatever the answer was.
    const Cas cas[] = {
        {false, false, false, false, std::nullopt, true, {}},
        {true, false, true, false, true, true, {"enregistrement", "telechargements"}},
        {true, true, true, false, false, false, {"enregistrement", "podcast", "telechargements"}},
        {false, true, false, false, true, true, {"podcast"}},
        {false, false, false, true, false, false, {"test"}},
        {false, false, true, true, true, true, {"telechargements", "test"}},
    };
    for (const Cas &c : cas) {
        TOperationsLongues o;
        QStringList arrets;
        std::vector<QString> questions;
        o.EnregistrementEnCours = [&] { return c.enregistrement; };
        o.EnvoiPodcastEnCours = [&] { return c.podcast; };
        o.TelechargementEnCours = [&] { return c.telechargement; };
        o.TestEnregistrementEnCours = [&] { return c.test; };
        o.ArreterEnregistrement = [&] { arrets << "enregistrement"; };
        o.ArreterEnvoiPodcast = [&] { arrets << "podcast"; };
        o.ArreterTelechargements = [&] { arrets << "telechargements"; };
        o.ArreterTestEnregistrement = [&] { arrets << "test"; };
        // In the row where only the sound-card test runs, this value is 0 and yet the question is
        // expected. The value alone therefore cannot decide whether to ask.
        EXPECT_EQ(o.OperationsLonguesEnCours(),
                  (c.enregistrement ? kOperationEnregistrement : 0) + (c.podcast ? kOperationPodcast : 0)
                      + (c.telechargement ? kOperationTelechargement : 0));
        o.Confirmer = [&](const QString &message) {
            questions.push_back(message);
            // In the row that expects no question, one asked by mistake would be answered no, and
            // the result would then differ from the expected true.
            return c.reponse.value_or(false);
        };
        EXPECT_EQ(o.PoserQuestionOperationLongues(), c.resultat);
        // Even after a yes nothing may have stopped yet: a caller with questions of its own can
        // still give up without having cut a recording.
        EXPECT_TRUE(arrets.isEmpty()) << arrets.join(',').toStdString();
        ASSERT_EQ(questions.size(), c.reponse ? 1u : 0u);
        if (c.reponse) {
            EXPECT_EQ(questions[0],
                      QString("Des opérations longues (enregistrement, podcasting, "
                              "téléchargement...) sont actuellement en cours.\n\n"
                              "Interrompre toutes les opérations longues ?"));
        }
        // Called for every row, also after a no, to show that stopping does not look at the answer
        // and touches only what is running.
        o.ArreterOperationsLongues();
        EXPECT_EQ(arrets, c.arrets);
    }
}

// --- Cron ---------------------------------------------------------------------

TEST_F(Horloge, CronCallsAtOnceThenEveryPeriodAndCountsDown)
{
    HorlogeEspionnee e;
    e.cronActif = true;
    std::vector<int> ticsAppel;
    QStringList labels;
    // Ticks count from 1. With a period of 120, the 242 ticks reach the third call, at 241, and
    // one tick beyond it.
    for (int i = 1; i <= 242; ++i) {
        const int avant = e.appelsCron;
        e.tic(moment(2026, 3, 3, 14, 0) + i);
        if (e.appelsCron != avant)
            ticsAppel.push_back(i);
        if (i <= 3 || i == 120 || i == 121)
            labels << e.label;
    }
    EXPECT_EQ(ticsAppel, (std::vector<int>{1, 121, 241}));
    // The label shows what is left after the tick: 120 at the call itself, 119 and 118 next, 1 at
    // tick 120, then 120 again at tick 121, where the next call is made.
    EXPECT_EQ(labels,
              QStringList({"Prochain appel dans 120 seconde(s)", "Prochain appel dans 119 seconde(s)",
                           "Prochain appel dans 118 seconde(s)", "Prochain appel dans 1 seconde(s)",
                           "Prochain appel dans 120 seconde(s)"}));
}

TEST_F(Horloge, CronLabelOnlyForPlainHttpAndPeriodsAboveFour)
{
    struct Cas
    {
        int periode;
        const char *url;
        bool label;
    };
    const Cas cas[] = {
        {120, "  HTTP://radio.example/cron  ", true},
        {5, "http://radio.example/cron", true},
        {4, "http://radio.example/cron", false},
        {120, "https://radio.example/cron", false},
        {120, "", false},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.url);
        HorlogeEspionnee e;
        e.cronActif = true;
        e.periode = c.periode;
        e.url = c.url;
        e.tic(moment(2026, 3, 3, 14, 0));
        // The cron tool decides itself which periods and addresses it calls.
        EXPECT_EQ(e.appelsCron, 1);
        EXPECT_EQ(!e.label.isEmpty(), c.label);
    }
}

TEST_F(Horloge, CronStandsStillWhileOffAndRestartsOnChange)
{
    HorlogeEspionnee e;
    e.cronActif = true;
    e.tics(moment(2026, 3, 3, 14, 0), 10);
    EXPECT_EQ(e.horloge.CompteurCron(), 10);
    e.cronActif = false;
    e.tics(moment(2026, 3, 3, 14, 1), 5);
    // While cron is off the counter keeps its 10 rather than falling to 0, and the label is
    // emptied. The one call counted is that of the very first tick.
    EXPECT_EQ(e.horloge.CompteurCron(), 10);
    EXPECT_TRUE(e.label.isEmpty());
    EXPECT_EQ(e.appelsCron, 1);
    e.cronActif = true;
    // Without the reset the counter would go on from 10 and the next call would wait for the rest
    // of the period. After it, the next tick calls at once, as at the start.
    e.horloge.ReinitialiserCron();
    e.tic(moment(2026, 3, 3, 14, 2));
    EXPECT_EQ(e.appelsCron, 2);
}

// --- Daily and weekly jobs ------------------------------------------------------

TEST_F(Horloge, TheDailyRequestIsMadeOnceInTheMidnightMinute)
{
    HorlogeEspionnee e;
    const qint64 mardi = moment(2026, 3, 3, 0, 0);
    // The whole minute before midnight is played to show that the request does not come early.
    e.tics(mardi - 60, 60); // 23:59
    EXPECT_TRUE(e.recalculs.empty());
    e.tics(mardi, 60);      // 00:00
    e.tics(mardi + 60, 60); // 00:01
    ASSERT_EQ(e.recalculs.size(), 1u);
    // The start is the day of the tick plus the 7 days given by the hook: 3 March becomes 10 March
    // at 00:00. The end is passed as -1.
    EXPECT_EQ(e.recalculs[0], std::make_tuple(moment(2026, 3, 10, 0, 0), qint64(-1), 127, 2));
    // The next night again.
    e.tics(mardi + 86400, 60);
    EXPECT_EQ(e.recalculs.size(), 2u);
}

TEST_F(Horloge, TheWeeklyBackupTakesTheWholeMondayMidnightMinuteOnly)
{
    QTemporaryDir racine;
    struct Cas
    {
        const char *nom;
        qint64 debut;
        bool archivage;
        bool dossier;
        int copies;
    };
    // Each row departs from the first in one respect: a minute before, a minute after, another
    // day, the option off, or no folder.
    const Cas cas[] = {
        {"Monday 00:00", kLundiMinuit, true, true, 1},      {"Sunday 23:59", kLundiMinuit - 60, true, true, 0},
        {"Monday 00:01", kLundiMinuit + 60, true, true, 0}, {"Tuesday 00:00", kLundiMinuit + 86400, true, true, 0},
        {"option off", kLundiMinuit, false, true, 0},       {"no folder", kLundiMinuit, true, false, 0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        HorlogeEspionnee e;
        e.archivage = c.archivage;
        // The folder has blanks around it and two levels that do not exist yet: the blanks must be
        // trimmed and the levels created. A folder made only of blanks counts as none.
        e.dossier = c.dossier ? QStringLiteral("  %1/a/b  ").arg(racine.path()) : QStringLiteral("   ");
        // The 10-minute save is due throughout the minute (the saves here
        // never go through).
        int dues = 0;
        for (int i = 0; i < 60; ++i) {
            // Put back an hour into the past before each tick, so the save stays due for the whole
            // minute. The clock is called directly because tic() would move this time forward
            // after a save.
            e.derniereSauvegarde = c.debut - 3600;
            const int avant = e.sauvegardes;
            e.horloge.HorlogeTimer(c.debut + i);
            dues += e.sauvegardes - avant;
        }
        EXPECT_EQ(e.copies.size(), c.copies);
        if (c.copies) {
            // The name carries the date of the tick as day-month-year, so each week's copy gets a
            // file of its own.
            EXPECT_EQ(e.copies[0], racine.path() + "/a/b/Ondivelkaster 02-03-2026.db");
            EXPECT_TRUE(QDir(racine.path() + "/a/b").exists());
            EXPECT_EQ(dues, 1); // the backup's own save, none after it that minute
        } else {
            EXPECT_EQ(dues, 1); // at the first tick; the next try waits its period
        }
    }
}

TEST_F(Horloge, AFailedBackupIsNotTriedAgainThatMinute)
{
    QTemporaryDir racine;
    HorlogeEspionnee e;
    e.archivage = true;
    e.dossier = racine.path();
    e.copier = [](const QString &) { return false; };
    e.tics(kLundiMinuit, 60);
    // The minute has 60 ticks that would all qualify for a backup. The attempt counts even when it
    // fails, so the copy is asked for once.
    EXPECT_EQ(e.copies.size(), 1);
}

namespace {

// Runs a query and returns the first column of its first row as a number, or -1 when the query
// does not compile or gives no row. With texte set, the same column is also read as text, for
// answers that are not numbers.
int requete(sqlite3 *db, const char *sql, QString *texte = nullptr)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return -1;
    int valeur = -1;
    if (sqlite3_step(st) == SQLITE_ROW) {
        valeur = sqlite3_column_int(st, 0);
        if (texte)
            *texte = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    }
    // The text has been copied into the QString by now. SQLite's own buffer does not outlive the
    // statement.
    sqlite3_finalize(st);
    return valeur;
}

} // namespace

TEST_F(Horloge, TheWeeklyBackupIsASoundCopyOfTheDatabase)
{
    // Stops at once if a connection is already open in the process: this test redirects the
    // database by its path alone.
    ASSERT_EQ(ConnexionBDD(), nullptr);
    QTemporaryDir racine;
    const QString source = racine.filePath("ondivelkaster.db");
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
        // The recursive query makes 500 rows of 64 random bytes, each written as 128 hexadecimal
        // characters. That is about 64,000 characters, enough to spread the table over many pages
        // of the default size, so an incomplete copy would show.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE configuration (nom TEXT, valeur TEXT);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<500) "
                               "INSERT INTO configuration SELECT 'cle' || i, hex(randomblob(64)) FROM n;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const QString cheminAvant = CheminBDD();
    DefinirCheminBDD(source);

    HorlogeEspionnee e;
    // With the journal's hook removed, the clock falls back on its built-in copy, which is what
    // this test is about.
    e.horloge.CopierBase = nullptr; // the program's own copy
    e.archivage = true;
    e.dossier = racine.filePath("sauvegardes");
    e.tics(kLundiMinuit, 60);
    // The path is shared by the whole process, so it is put back before the assertions: one that
    // fails leaves the function at once.
    DefinirCheminBDD(cheminAvant);

    const QString copie = racine.filePath("sauvegardes/Ondivelkaster 02-03-2026.db");
    ASSERT_TRUE(QFile::exists(copie));
    sqlite3 *db = nullptr;
    // Opened for reading only: SQLite then reports a missing file as an error, where a plain open
    // would create an empty database.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copie).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QString verification;
    // The number returned is of no use here, since the verdict is text: "ok" when SQLite finds
    // nothing wrong.
    requete(db, "PRAGMA integrity_check", &verification);
    EXPECT_EQ(verification, QString("ok"));
    EXPECT_EQ(requete(db, "SELECT count(*) FROM configuration"), 500);
    sqlite3_close(db);
}

// A save that fails is tried again a whole period later, not every second.
TEST_F(Horloge, SettingsAreSavedEveryTenMinutesAndAFailedSaveIsRetriedAsOften)
{
    for (const bool echec : {false, true}) {
        HorlogeEspionnee e;
        e.sauvegardesEnEchec = echec;
        const qint64 debut = moment(2026, 3, 3, 14, 0);
        e.derniereSauvegarde = debut;
        std::vector<qint64> moments;
        for (int i = 0; i <= 1800; ++i) {
            const int avant = e.sauvegardes;
            e.tic(debut + i);
            if (e.sauvegardes != avant)
                moments.push_back(i);
        }
        // When saves fail, the last save stays at the start, so from second 600 on one is due at
        // every tick. The attempts still come at 600, 1200 and 1800, so the clock must also
        // remember when it last tried.
        EXPECT_EQ(moments, (std::vector<qint64>{600, 1200, 1800})) << echec;
    }
}

// --- Closing, quitting and the session end ---------------------------------------

TEST(Fermeture, CloseHidesToTheTrayMinimisesWithoutOneAndQuitsWhenAsked)
{
    // The first argument says whether closing keeps the program running, the second whether there
    // is a tray to hide in. When the first is false, the second changes nothing.
    EXPECT_EQ(DeciderFermeture(true, true), SuiteFermeture::Cacher);
    EXPECT_EQ(DeciderFermeture(true, false), SuiteFermeture::Reduire);
    EXPECT_EQ(DeciderFermeture(false, true), SuiteFermeture::Quitter);
    EXPECT_EQ(DeciderFermeture(false, false), SuiteFermeture::Quitter);
}

TEST(Fermeture, QuitAsksFirstAndNoKeepsRunning)
{
    for (const bool oui : {true, false}) {
        QStringList journal;
        TQuitter q;
        q.PoserQuestionOperationLongues = [&] {
            journal << "question";
            return oui;
        };
        q.ArreterOperationsLongues = [&] { journal << "arret"; };
        q.DesactiverReduireSiFin = [&] { journal << "reduire off"; };
        q.CacherIconePlateau = [&] { journal << "icone off"; };
        q.FermerFenetre = [&] { journal << "fermer"; };
        EXPECT_EQ(QuitterClick(q), oui);
        // The order matters after a yes: what runs is stopped first, and reducing is switched off
        // before the window closes, since a close with it on hides or minimises instead of
        // quitting. After a no, nothing but the question has happened.
        EXPECT_EQ(journal,
                  oui ? QStringList({"question", "arret", "reduire off", "icone off", "fermer"})
                      : QStringList({"question"}));
    }
}

TEST(Fermeture, TheSessionEndSavesWithoutAsking)
{
    QStringList journal;
    DefinirArretWindows(false);
    TFinSession s;
    // The entry depends on the flag at the moment of the save, which proves that the session end
    // is marked before the settings are written and not just at some point.
    s.EnregistrerParametres = [&] { journal << (ArretWindows() ? "arret session, parametres" : "parametres"); };
    s.DesactiverReduireSiFin = [&] { journal << "reduire off"; };
    s.TerminerBoucle = [&] { journal << "fin boucle"; };
    TerminerSession(s);
    EXPECT_EQ(journal, QStringList({"arret session, parametres", "reduire off", "fin boucle"}));
    // The flag belongs to the whole process, so it is cleared again for the tests that follow.
    DefinirArretWindows(false);
}

// --- Taking the run down ----------------------------------------------------------

namespace {

// A worker that ends only once it is told to, so the test can be sure it is still running when the
// registry stops it.
class TravailAttente final : public TThreadTravail
{
protected:
    void Executer() override
    {
        while (!Termine())
            QThread::yieldCurrentThread();
    }
};

} // namespace

TEST(Destruction, StepsRunInTheirOrderEvenAfterAFailure)
{
    QStringList journal;
    TRegistreTraitements registre;
    // The registry has a clock stop of its own, which runs before its workers are stopped. The
    // separate wording tells it from the earlier step of the take-down.
    registre.ArreterHorloges = [&] { journal << "horloges (encore)"; };
    registre.Inscrire("ThreadCrontab", [&] { journal << "ThreadCrontab"; });
    registre.Inscrire("ThreadEnvoiBDD", [&] { journal << "ThreadEnvoiBDD"; });

    TEtapesDestruction d;
    d.LibererObjetsListes = [&] { journal << "objets"; };
    d.DesactiverInterface = [&] { journal << "interface"; };
    d.SauvegardesDifferees = {[&] { journal << "messages"; }, [&] { journal << "emissions"; },
                              [&] { journal << "enregistrement"; }};
    d.ArreterHorloges = [&] { journal << "horloges"; };
    d.LibererListes = [&] { journal << "listes"; };
    // This step throws in the middle of the sequence. The error must not leave FormDestroy(), and
    // the steps after it must still run, down to closing the database.
    d.MarquerFinHistorique = [&] {
        journal << "marqueur";
        throw ErreurBase("database is locked");
    };
    d.LibererAudio = [&] { journal << "audio"; };
    // TerminerPlugin left empty: no plug-in was started.
    d.FermerPlaylist = [&] { journal << "playlist"; };
    // The registry is lent by address and stays owned by the test, so it has to outlive the call
    // below.
    d.Traitements = &registre;
    d.FermerBaseDonnees = [&] { journal << "base"; };
    FormDestroy(d);
    // The workers come out in the fixed order although ThreadCrontab was registered first, and the
    // database closes after the last of them, so a worker that is winding down can still use it.
    EXPECT_EQ(
        journal,
        QStringList({"objets", "interface", "messages", "emissions", "enregistrement", "horloges", "listes", "marqueur",
                     "audio", "playlist", "horloges (encore)", "ThreadEnvoiBDD", "ThreadCrontab", "base"}));
}

TEST(Destruction, WorkersStopInTheFixedOrderWhateverTheRegistrationOrder)
{
    TRegistreTraitements registre;
    QStringList arrets;
    // Registered in a mixed order on purpose. ThreadAutreChose has no place in the fixed order and
    // is expected after all those that have one.
    const QStringList inscriptions = {"ThreadCrontab",       "ThreadAutreChose",
                                      "ThreadsGraphique[3]", "ThreadMiseAJourHistorique",
                                      "ThreadsEvenement[1]", "ThreadEnvoiBDD"};
    for (const QString &nom : inscriptions)
        registre.Inscrire(nom, [&arrets, nom] { arrets << nom; });
    // A worker taken off the registry must not be stopped with the rest: five of the six names
    // remain.
    registre.Retirer("ThreadsGraphique[3]");
    registre.ArreterTraitements();
    EXPECT_EQ(arrets,
              QStringList({"ThreadEnvoiBDD", "ThreadMiseAJourHistorique", "ThreadsEvenement[1]", "ThreadCrontab",
                           "ThreadAutreChose"}));
    // A second call finds nothing left to stop, so a worker's stop function runs once however
    // often the take-down is asked for.
    registre.ArreterTraitements();
    EXPECT_EQ(arrets.size(), 5);
    EXPECT_TRUE(TRegistreTraitements::OrdreArret().startsWith("ThreadEnvoiBDD"));
    EXPECT_EQ(TRegistreTraitements::OrdreArret().last(), QString("ThreadCrontab"));
    // The length pins the whole list: adding or removing a name in the fixed order means changing
    // this number too.
    EXPECT_EQ(TRegistreTraitements::OrdreArret().size(), 39);
}

TEST(Destruction, ARegisteredSlotIsStoppedAndEmptied)
{
    // Declared before the registry that is given the slot, so the slot is destroyed after it.
    EmplacementThread<TravailAttente> slot;
    ASSERT_NE(DemarrerThread(slot), nullptr);
    ASSERT_TRUE(slot.Occupe());
    TRegistreTraitements registre;
    registre.Inscrire("ThreadCrontab", slot);
    registre.ArreterTraitements();
    // Stopping through the registry also empties the slot, so no finished thread is left in it.
    EXPECT_FALSE(slot);
}

namespace {

// Once told, waits (a bounded while) for the other workers of the run to
// have been told as well before it ends, and notes how many had been.
std::atomic<int> g_avertis{0};

class TravailSolidaire final : public TThreadTravail
{
public:
    // Written by the worker just before it ends and read once it has finished, so a plain int is
    // enough.
    int avertisALaFin = 0;

protected:
    void Executer() override
    {
        while (!Termine())
            QThread::msleep(1);
        ++g_avertis;
        // Bounded at 2000 rounds of at least a millisecond, so a failure costs seconds and not a
        // hang. If the workers were told one by one, the first would run out of rounds having
        // counted only itself, and would note 1 instead of 3.
        for (int i = 0; i < 2000 && g_avertis.load() < 3; ++i)
            QThread::msleep(1);
        avertisALaFin = g_avertis.load();
    }
};

} // namespace

TEST(Destruction, EveryWorkerIsToldBeforeTheFirstIsWaitedFor)
{
    // Told one after the other, each slot would cost its own wait; told
    // together, the workers wind down side by side.
    g_avertis = 0;
    EmplacementThread<TravailSolidaire> emplacements[3];
    TRegistreTraitements registre;
    const char *noms[] = {"ThreadEnvoiBDD", "ThreadMiseAJourHistorique", "ThreadCrontab"};
    std::vector<TravailSolidaire *> travaux;
    for (int i = 0; i < 3; ++i) {
        travaux.push_back(DemarrerThread(emplacements[i]));
        ASSERT_NE(travaux.back(), nullptr);
        registre.Inscrire(noms[i], emplacements[i]);
    }
    // Read as each ends: the stop frees them with their slots.
    std::atomic<int> avertis[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        TravailSolidaire *travail = travaux[i];
        // Without a receiver object the lambda runs in the thread that emits finished(), which is
        // the worker's, hence the atomic array. The worker object still exists at that point.
        QObject::connect(travail, &QThread::finished, [&avertis, i, travail] { avertis[i] = travail->avertisALaFin; });
    }
    registre.ArreterTraitements();
    for (const auto &emplacement : emplacements)
        EXPECT_FALSE(emplacement);
    // All three must have seen 3, the first one stopped included: this holds only if every worker
    // is told before any is waited for.
    for (const auto &n : avertis)
        EXPECT_EQ(n.load(), 3);
}

// --- SIGTERM ----------------------------------------------------------------------

// Each signal that ends the program: a desktop session's or a service
// manager's SIGTERM, Ctrl+C's SIGINT, a closed terminal's SIGHUP.
struct SignalFin
{
    const char *nom;
    int numero;
};

class SignalTerminaisonFin : public ::testing::TestWithParam<SignalFin>
{
protected:
    void SetUp() override
    {
        // As in a terminal, whatever the test's own start left ignored.
        ::sigaction(GetParam().numero, nullptr, &m_avant);
        // The word struct is needed here: sigaction is also the name of a function, which hides
        // the type.
        struct sigaction defaut = {};
        defaut.sa_handler = SIG_DFL;
        ::sigaction(GetParam().numero, &defaut, nullptr);
    }
    // Signal handling belongs to the whole process, so what was found at the start is put back for
    // the other tests.
    void TearDown() override { ::sigaction(GetParam().numero, &m_avant, nullptr); }

private:
    struct sigaction m_avant = {};
};

TEST_P(SignalTerminaisonFin, RunsTheCallbackOnceOnTheMainThreadFromTheLoop)
{
    const int numero = GetParam().numero;
    QEventLoop boucle;
    int appels = 0;
    QThread *fil = nullptr;
    TSignalTerminaison pont([&] {
        ++appels;
        fil = QThread::currentThread();
        boucle.exit(0);
    });
    ASSERT_TRUE(pont.Installe());
    // A second bridge would steal the first one's signal.
    TSignalTerminaison second([] {});
    // Installation is refused while another bridge is in place, and the refused one must not
    // disturb the first: the signals raised below still reach it.
    EXPECT_FALSE(second.Installe());

    // raise() returns after the handler has run, so both signals are already taken in before the
    // loop starts. Two signals before the loop must lead to one callback.
    ASSERT_EQ(std::raise(numero), 0);
    ASSERT_EQ(std::raise(numero), 0);
    EXPECT_EQ(appels, 0); // nothing runs inside the signal handler
    // A guard only for a failure: the loop ends as soon as the callback ran.
    QTimer::singleShot(10000, &boucle, [&] { boucle.exit(1); });
    // The code tells which of the two ended the loop: 0 comes from the callback, 1 from the guard.
    EXPECT_EQ(boucle.exec(), 0);
    EXPECT_EQ(appels, 1);
    // The callback runs on the application's main thread, so it may touch windows and settings,
    // which a signal handler may not.
    EXPECT_EQ(fil, QCoreApplication::instance()->thread());
}

TEST_P(SignalTerminaisonFin, TheFormerHandlingIsBackAfterTheBridge)
{
    const int numero = GetParam().numero;
    struct sigaction avant = {};
    // With a null new action, sigaction() only reads the current handling. The same call serves
    // during and after the bridge's life.
    sigaction(numero, nullptr, &avant);
    {
        // The inner block ends the bridge's life before the last reading, so its destructor is
        // what restores the handling. The check inside proves that the handler had really been
        // replaced.
        TSignalTerminaison pont([] {});
        ASSERT_TRUE(pont.Installe());
        struct sigaction pendant = {};
        sigaction(numero, nullptr, &pendant);
        EXPECT_NE(pendant.sa_handler, avant.sa_handler);
    }
    struct sigaction apres = {};
    sigaction(numero, nullptr, &apres);
    EXPECT_EQ(apres.sa_handler, avant.sa_handler);
}

INSTANTIATE_TEST_SUITE_P(Signaux, SignalTerminaisonFin,
                         ::testing::Values(SignalFin{"Sigterm", SIGTERM}, SignalFin{"Sigint", SIGINT},
                                           SignalFin{"Sighup", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalFin> &info) { return std::string(info.param.nom); });

// Started under "nohup" (or in a script's background, for Ctrl+C), the
// program was asked to outlive its terminal: the bridge leaves those
// signals ignored, and still takes SIGTERM.
TEST(SignalTerminaison, SigintAndSighupIgnoredAtTheStartStayIgnored)
{
    // Holds the handling found at the start, to be put back at the end of the test. SIGTERM is
    // left alone, since the bridge is expected to take it.
    struct sigaction anciens[2] = {};
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    const int signaux[2] = {SIGINT, SIGHUP};
    for (int i = 0; i < 2; ++i)
        ::sigaction(signaux[i], &ignore, &anciens[i]);
    {
        int appels = 0;
        TSignalTerminaison pont([&] { ++appels; });
        ASSERT_TRUE(pont.Installe());
        for (const int numero : signaux) {
            struct sigaction pendant = {};
            ::sigaction(numero, nullptr, &pendant);
            EXPECT_EQ(pendant.sa_handler, SIG_IGN) << numero;
            // An ignored signal is dropped by the system. Had the bridge replaced the handling,
            // this would count as a request to end.
            ASSERT_EQ(std::raise(numero), 0);
        }
        // Gives a callback the chance to run before the count is checked. Without it a zero would
        // prove nothing, since callbacks come from the event loop.
        QCoreApplication::processEvents();
        EXPECT_EQ(appels, 0);
        ASSERT_EQ(std::raise(SIGTERM), 0);
        QElapsedTimer garde;
        garde.start();
        // The callback may need more than one pass of the event loop, so the passes repeat until
        // it has run. The ten-second limit turns a lost signal into a failed check instead of an
        // endless loop.
        while (appels == 0 && garde.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        EXPECT_EQ(appels, 1);
    }
    for (int i = 0; i < 2; ++i) {
        struct sigaction apres = {};
        ::sigaction(signaux[i], &anciens[i], &apres);
        // The same call puts the old handling back and reads the one it replaces, which shows that
        // the end of the bridge also left these signals ignored.
        EXPECT_EQ(apres.sa_handler, SIG_IGN);
    }
}

TEST(SignalTerminaison, SigtermEndsTheSessionAndTheLoopWithCodeZero)
{
    QStringList journal;
    TFinSession fin;
    fin.EnregistrerParametres = [&] { journal << "parametres"; };
    fin.DesactiverReduireSiFin = [&] { journal << "reduire off"; };
    fin.TerminerBoucle = [&] {
        journal << "fin boucle";
        QCoreApplication::exit(0);
    };
    // Cleared first, so that the check after the loop proves that the signal's path has set it.
    DefinirArretWindows(false);
    // The callback refers to the session-end steps declared above, which therefore outlive the
    // bridge.
    TSignalTerminaison pont([&] { TerminerSession(fin); });
    ASSERT_TRUE(pont.Installe());
    // The guard goes with the test: its timer must not end a later loop.
    QObject garde;
    // The signal is raised from a timer so that it arrives while the loop is running, as it would
    // in the running program. A call to exit() before exec() has no effect.
    QTimer::singleShot(0, &garde, [] { std::raise(SIGTERM); });
    QTimer::singleShot(10000, &garde, [] { QCoreApplication::exit(1); });
    // Code 0 comes from the session end, 1 from the guard. A program stopped this way reports
    // success to whoever asked it to stop.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(ArretWindows());
    EXPECT_EQ(journal, QStringList({"parametres", "reduire off", "fin boucle"}));
    DefinirArretWindows(false);
}
