// The podcast queue without a server: web-compatible names, the remote path,
// the time of a transfer added by hand, the list's lines, the load of rows
// cut by the previous run, the order after a store, and a damaged row.
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/lists.h"
#include "media/podcasts.h"

#include "support/database_fixture.h"
#include "support/local_time.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

// This name is bound to the helper itself, so a call may give five numbers (year, month, day,
// hour, minute) or add the second where it matters.
constexpr auto &local = test::UnixLocal;

// The pairs fix the rules of the conversion. A run of spaces and signs gives one underscore, so
// the " (" of "n°1 (live)" becomes "_", and underscores already present join the run. The dot
// stays, the extension goes to lower case, "œ" gives two letters and the euro sign an "e".
TEST(NomWebCompatible, AccentsAndSignsBecomePlainLowerCaseNames)
{
    const struct
    {
        const char *nom, *attendu;
    } cas[] = {
        {"Émission spéciale n°1 (live).mp3", "emission_speciale_n_1_live_.mp3"},
        {"œuvre €.mp3", "oeuvre_e.mp3"},
        {"a__b  c.MP3", "a_b_c.mp3"},
        {"ÀÁÂÃÄÅàáâãäåÒÓÔÕÖØòóôõöøÈÉÊËèéêëÇçÌÍÎÏìíîïÙÚÛÜùúûüÿÑñ",
         "aaaaaaaaaaaaooooooooooooeeeeeeeecciiiiiiiiuuuuuuuuynn"},
        // Only the lower-case ligature has a pair.
        {"Œuvre.mp3", "_uvre.mp3"},
    };
    // Both texts are read as UTF-8 because they hold accents: a Latin-1 reading would split each
    // accented letter into two characters. EXPECT lets the loop go on, so one run lists every pair
    // that fails.
    for (const auto &c : cas)
        EXPECT_EQ(NomWebCompatible(QString::fromUtf8(c.nom)), QString::fromUtf8(c.attendu)) << c.nom;
}

TEST(CheminFTP, FolderAndNameAreJoinedAsTheServerTakesThem)
{
    // The folder gets forward slashes and exactly one slash at each end, an empty folder being the
    // root. Slashes inside the remote name are dropped, which makes "a/b.mp3" into "ab.mp3"; a
    // name left empty by that, such as "//", is replaced by the name of the local file.
    const struct
    {
        const char *repertoire, *nom, *local, *chemin;
    } cas[] = {
        {"podcasts\\2025", "a/b.mp3", "/x/y.mp3", "/podcasts/2025/ab.mp3"},
        {"/podcasts/", "b.mp3", "/x/y.mp3", "/podcasts/b.mp3"},
        {"", "b.mp3", "/x/y.mp3", "/b.mp3"},
        {"podcasts", "//", "/x/Mon fichier.mp3", "/podcasts/Mon fichier.mp3"},
    };
    for (const auto &c : cas) {
        const QString chemin = CheminFTP(RepertoireFTPEnvoi(QString::fromUtf8(c.repertoire)),
                                         NomFTPEnvoi(QString::fromUtf8(c.nom), QString::fromUtf8(c.local)));
        EXPECT_EQ(chemin, QString::fromUtf8(c.chemin)) << c.repertoire << " + " << c.nom;
    }
}

TEST(DatePodcastManuel, AnHourLaterOrTheNextFixedHour)
{
    const struct
    {
        qint64 maintenant;
        // Minutes since midnight, so 11 * 60 is 11:00; -1 means no fixed hour, and the transfer is
        // then set one hour after maintenant.
        int heureFixe;
        // The result falls on a whole minute: 10:20:35 gives 11:20:00, not 11:20:35.
        qint64 attendu;
    } cas[] = {
        {local(2025, 12, 15, 10, 20, 35), -1, local(2025, 12, 15, 11, 20)},
        {local(2025, 12, 15, 23, 30, 10), -1, local(2025, 12, 16, 0, 30)},
        {local(2025, 12, 15, 10, 20, 35), 11 * 60, local(2025, 12, 15, 11, 0)},
        {local(2025, 12, 15, 10, 20, 35), 6 * 60, local(2025, 12, 16, 6, 0)},
        // The same minute is not earlier: tomorrow.
        {local(2025, 12, 15, 10, 20, 35), 10 * 60 + 20, local(2025, 12, 16, 10, 20)},
    };
    for (const auto &c : cas)
        EXPECT_EQ(DatePodcastManuel(c.maintenant, c.heureFixe), c.attendu) << c.maintenant << " " << c.heureFixe;
}

TEST(LignePodcast, NameAndStatus)
{
    TPodcast p;
    // Only the part after the last slash is shown in the line.
    p.Nom = QStringLiteral("/enregistrements/Matin 2025-12-15.mp3");
    p.Date = local(2025, 12, 15, 10, 20, 35);
    // The states are -1 for failed, 0 for running and 1 for waiting. Only a waiting transfer shows
    // its date, without the seconds.
    p.Etat = -1;
    EXPECT_EQ(LignePodcast(p), QStringLiteral("Matin 2025-12-15.mp3=Echec"));
    p.Etat = 0;
    EXPECT_EQ(LignePodcast(p), QStringLiteral("Matin 2025-12-15.mp3=En cours..."));
    p.Etat = 1;
    EXPECT_EQ(LignePodcast(p), QStringLiteral("Matin 2025-12-15.mp3=Lundi 15/12 - 10:20"));
}

class FilePodcasts : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base only leaves the base's own SetUp; the macro makes this one
        // stop too, before lists are registered over a database that is not ready.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Registration ties m_listes to the list names, which is how ChargerListe(kListePodcasts)
        // comes to fill m_listes.Podcasts.
        InscrireListesMedia(RegistreListes(), m_listes);
    }
    TListesMedia m_listes;
};

TEST_F(FilePodcasts, RowsCutOrOverdueAtLoadShowAsFailed)
{
    // One day ahead of the real clock, so that row 3 is still to come whenever the test runs.
    const qint64 futur = MaintenantUnixLocale() + 86400;
    // Row 1 waits but its time is long past, row 2 was running although its date is ahead, and row
    // 3 waits for a future time. The first two must load as failed, for two different reasons.
    Executer(QStringLiteral("INSERT INTO podcasting (id, etat, date, nom, repertoire_ftp, nom_ftp) VALUES "
                            "(1, 1, 1000, '/a/passe.mp3', '', ''), (2, 0, ?, '/a/coupe.mp3', '', ''), "
                            "(3, 1, ?, '/a/attend.mp3', '', '')"),
             {futur, futur});
    ASSERT_TRUE(ChargerListe(kListePodcasts));
    QStringList lignes;
    // Only the name before the "=" is kept, with the raw state after it, since the full line of a
    // waiting row would hold a date that changes with the day of the run.
    for (const TPodcast &p : std::as_const(m_listes.Podcasts.elements))
        lignes.append(LignePodcast(p).section(u'=', 0, 0) + u' ' + QString::number(p.Etat));
    EXPECT_EQ(lignes, (QStringList{"passe.mp3 -1", "coupe.mp3 -1", "attend.mp3 1"}));
    EXPECT_EQ(LignePodcast(m_listes.Podcasts.elements[0]), QStringLiteral("passe.mp3=Echec"));
}

TEST_F(FilePodcasts, StoringKeepsTheListInTimeOrderAndFailedStoresOnlyTheState)
{
    TPodcasts podcasts(m_listes.Podcasts);
    // The store returns an index, which a later insertion can shift, so the id is read at once and
    // kept instead.
    const auto ajouter = [&](const char *nom, qint64 date) {
        TPodcast p;
        p.Nom = QString::fromLatin1(nom);
        p.Date = date;
        return podcasts.Liste().at(podcasts.EnregistrerInfosPodcast(p, false)).Id;
    };
    const qint64 b = ajouter("/b.mp3", 300);
    ajouter("/a.mp3", 100);
    const qint64 c = ajouter("/c.mp3", 300);
    QStringList ordre;
    for (const TPodcast &p : std::as_const(podcasts.Liste()))
        ordre.append(p.Nom);
    EXPECT_EQ(ordre, (QStringList{"/a.mp3", "/b.mp3", "/c.mp3"})) << "equal times keep their order";

    // The end of a transfer marks only the state; the pages' store takes it all.
    TPodcast change = podcasts.Liste().at(podcasts.IndexId(b));
    change.Nom = QStringLiteral("/autre.mp3");
    // With true, the row gets state -1 although change was not given it, and the new name is left
    // out: the table reads "-1 300 /b.mp3".
    podcasts.EnregistrerInfosPodcast(change, true);
    change = podcasts.Liste().at(podcasts.IndexId(c));
    change.Date = 50;
    // This state does not reach the table. A full store writes the new date with state 1, so the
    // transfer waits again and reads "1 50 /c.mp3".
    change.Etat = -1;
    podcasts.EnregistrerInfosPodcast(change, false);

    QStringList lignes;
    // Order by id is order of insertion, b then a then c, whatever the list's order in time.
    LireLignes(QStringLiteral("SELECT etat, date, nom FROM podcasting ORDER BY id"), [&lignes](const Requete &r) {
        lignes.append(QStringLiteral("%1 %2 %3").arg(r.entier(0)).arg(r.entier(1)).arg(r.texte(2)));
    });
    EXPECT_EQ(lignes, (QStringList{"-1 300 /b.mp3", "1 100 /a.mp3", "1 50 /c.mp3"}));
    // Moved from 300 to 50, c must pass before a at 100: a changed date sorts the list again, not
    // only an added row.
    EXPECT_EQ(podcasts.Liste().first().Id, c);
}

// The settings go through their keys and come back; the FTP password never
// lands in clear, and the fixed hours keep their time of day.
TEST_F(FilePodcasts, TheSettingsKeysRoundTripWithThePasswordEnciphered)
{
    TReglagesPodcasts ecrits;
    ecrits.FTP = {QStringLiteral("ftp.radio"), QStringLiteral("moi"), QStringLiteral("s3cret"), 2121, 120, true};
    ecrits.Emissions = {true, true, 6 * 60 + 30, QStringLiteral("/emissions/")};
    ecrits.Manuels = {false, true, 23 * 60, QStringLiteral("/manuels/")};
    // Each key is bound to the structure given to ClesConfigurationPodcasts: ecrire takes its
    // value from there, and lire puts it back there.
    for (const TCleConfiguration &c : ClesConfigurationPodcasts(ecrits))
        c.ecrire();
    const QString stocke = LireConfiguration(QStringLiteral("FTP Passe"));
    // Checked first, because an empty value would also pass the test that the password does not
    // appear.
    EXPECT_FALSE(stocke.isEmpty());
    EXPECT_FALSE(stocke.contains(QStringLiteral("s3cret")));

    TReglagesPodcasts lus;
    for (const TCleConfiguration &c : ClesConfigurationPodcasts(lus))
        c.lire();
    EXPECT_EQ(lus.FTP.Passe, QStringLiteral("s3cret"));
    EXPECT_EQ(lus.FTP.Port, 2121);
    EXPECT_EQ(lus.FTP.Debit, 120);
    EXPECT_TRUE(lus.FTP.Passif);
    EXPECT_EQ(lus.Emissions.HeureFixeMinutes(), 6 * 60 + 30);
    EXPECT_EQ(lus.ReglagesEmissions().RepertoireFTPDefaut, QStringLiteral("/emissions/"));
    EXPECT_TRUE(lus.ReglagesEmissions().WebCompatible);
    EXPECT_EQ(lus.Manuels.HeureFixeMinutes(), 23 * 60);
}

// A row whose file is gone fails alone: its journal line, its alert, and the
// other rows stay as they were.
TEST_F(FilePodcasts, ADamagedRowFailsAloneWithItsJournalLineAndAlert)
{
    Executer(QStringLiteral("INSERT INTO podcasting (id, etat, date, nom, repertoire_ftp, nom_ftp) VALUES "
                            "(1, 1, 500, '', '', ''), (2, 1, 4000000000, '/a/suivant.mp3', 'p', 's.mp3')"));
    // Loading marks overdue rows as failed, so both dates are far in the future while the list is
    // read; row 1 would otherwise never start.
    Executer(QStringLiteral("UPDATE podcasting SET date = 4000000000"));
    ASSERT_TRUE(ChargerListe(kListePodcasts));
    Executer(QStringLiteral("UPDATE podcasting SET date = 500 WHERE id = 1"));
    // The date goes back to 500 in the list as well as in the table, to keep the two in agreement
    // once the load is done.
    m_listes.Podcasts.elements[0].Date = 500;

    TPodcasts podcasts(m_listes.Podcasts);
    QStringList journal;
    int alertes = 0;
    int fins = 0;
    podcasts.Journal = [&journal](const QString &t) { journal.append(t); };
    // Only alerts of type 3 are counted: the comparison adds one or nothing.
    podcasts.DeclencherAlerte = [&alertes](bool, bool, bool, const QList<QPair<QString, QString>> &, int type,
                                           const QString &) { alertes += type == 3; };
    // Connected before the start, so that a transfer that ends very fast is still counted.
    QObject::connect(&podcasts, &TPodcasts::FinEnvoi, [&fins](qint64) { ++fins; });
    // At time 1000 the row dated 500 is due and the one at 4000000000 is not.
    podcasts.PlanifierPodcasts(1000);
    // The worker may already have ended on the missing file: the slot keeps
    // it until its end is handled on this thread.
    ASSERT_TRUE(podcasts.ThreadPodcastingFTP);
    EXPECT_EQ(podcasts.ThreadPodcastingFTP->Id(), 1);
    EXPECT_EQ(LignePodcast(podcasts.Liste()[0]), QStringLiteral("=En cours..."));
    // The wait runs the event loop, without which the worker's end could not be handled on this
    // thread.
    ASSERT_TRUE(QTest::qWaitFor([&fins] { return fins > 0; }, 5000));

    EXPECT_EQ(journal.last(), QStringLiteral("Erreur (fichier inaccessible ?) durant le podcasting de : "));
    EXPECT_EQ(alertes, 1);
    ASSERT_EQ(podcasts.Liste().size(), 2);
    EXPECT_EQ(podcasts.Liste()[podcasts.IndexId(1)].Etat, -1);
    EXPECT_EQ(podcasts.Liste()[podcasts.IndexId(2)].Etat, 1);
    // The failed row is not started again; the other one waits for its time.
    ASSERT_TRUE(QTest::qWaitFor([&podcasts] { return !podcasts.ThreadPodcastingFTP; }, 2000));
    // Row 1 is still due at this same time, so its state -1 alone keeps it from starting again.
    podcasts.PlanifierPodcasts(1000);
    EXPECT_EQ(podcasts.IdEnCours(), -1);
}

} // namespace
