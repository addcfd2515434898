// The program core without a window: a whole run started on a private home,
// a title change followed to the history and the on-air file, the take-down
// in its order, and the start-up sequence's first run, abnormal ends,
// guarded steps and plug-in.
#include "advertising/ad_planner.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/database_snapshots.h"
#include "foundation/dates.h"
#include "foundation/ini_file.h"
#include "foundation/lists.h"
#include "foundation/platform/desktop_entry.h"
#include "foundation/platform/program.h"
#include "foundation/texts.h"
#include "history/history_update.h"
#include "history/shared_upload.h"
#include "shell/data_folder.h"
#include "shell/finalization.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "support/environment.h"
#include "titling/title_cycle.h"
#include "titling/titling.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <utility>

using namespace ondi;

namespace {

QStringList g_journal;

void NoterJournal(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_journal.append(message);
}

int marqueursFin()
{
    return ValeurUnique("SELECT COUNT(*) FROM diffusion_historique WHERE titre_id < 1").toInt();
}

} // namespace

// A private home whose data folder holds the run's database; the run's files
// are named after this test program, as the program's are after itself.
class Programme : public ::testing::Test
{
protected:
    test::DomicileTemporaire domicile;
    QString base;
    QString antenne;
    QString titres;

    void SetUp() override
    {
        InitialiserDossierDonnees();
        ASSERT_TRUE(QDir().mkpath(DossierDonnees()));
        base = DossierDonnees() + NomExecutable() + ".db";
        antenne = DossierDonnees() + NomExecutable() + ".txt";
        titres = domicile.racine() + "/playout.txt";
    }
    void TearDown() override
    {
        FermerBaseDonnees();
        DefinirQuestionVersionPlusRecente({});
    }
    // remplir runs on the database before the start.
    void preparerBase(const std::function<void()> &remplir)
    {
        DefinirCheminBDD(base);
        ASSERT_TRUE(OuvrirBaseDonnees());
        remplir();
        FermerBaseDonnees();
    }
};

TEST_F(Programme, TheSharedTitlesUploadFollowsTheBuiltInServerAndFiltersWithACopy)
{
    ASSERT_NO_FATAL_FAILURE(preparerBase([] {
        Executer("INSERT INTO titrage_modifications (avant, apres, type, occurrence) VALUES ('Pub *', '', 1, 0)");
    }));
    TProgramme programme;
    ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
    TEnvoiBDD &envoi = programme.Historique().EnvoiBDD;
    EXPECT_TRUE(RegistreTraitements().Inscrits().contains("ThreadEnvoiBDD"));
    // Loading the option applied it: with no server built in, nothing runs.
    const bool serveur = !HoteServeurEditeur().isEmpty();
    EXPECT_EQ(envoi.ServeurDefini(), serveur);
    EXPECT_EQ(envoi.OptionEnvoiBDD, serveur);
    EXPECT_EQ(envoi.HorlogeEnvoiBDD.isActive(), serveur);

    // The upload filters with the filters of its start, whatever changes later.
    const TFiltreTitreCopie filtre = envoi.CopierFiltresTitre();
    programme.Listes().Titrage.ModificationsTitrage.elements.clear();
    EXPECT_TRUE(filtre("Pub Radio - Spot").isEmpty());
    EXPECT_EQ(filtre("Zaz - Je veux"), "Zaz - Je veux");

    envoi.OptionEnvoiBDD = true;
    envoi.Adresse = "http://127.0.0.1:9/bdd.html";
    envoi.Options_Option5Click();
    programme.Lancer(MaintenantUnixLocale());
    ASSERT_TRUE(envoi.HorlogeEnvoiBDD.isActive());
    // Its timer stops with the others, before the pages go.
    TArretFenetres fenetres;
    bool horlogeActive = true;
    fenetres.LibererPages = [&] { horlogeActive = envoi.HorlogeEnvoiBDD.isActive(); };
    programme.Arreter(fenetres);
    EXPECT_FALSE(horlogeActive);
}

// The history grid's timer is kicked when the run starts and after each new
// play, and re-armed for the minute by the title cycle; the publication's
// timer runs from the start with the station's details; both stop with the
// other timers, before the pages go.
TEST_F(Programme, TheHistoryTimersFollowTheRun)
{
    ASSERT_NO_FATAL_FAILURE(preparerBase([] {
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Option nom radio', 'Radio Kerne'), "
                 "('Historique jours', '3')");
    }));
    TProgramme programme;
    ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
    TMiseAJourHistorique &historique = programme.Historique();
    EXPECT_EQ(historique.Reglages.JoursHistorique, 3);
    EXPECT_TRUE(RegistreTraitements().Inscrits().contains("ThreadEnvoiPlaylistURL"));
    ASSERT_TRUE(historique.Publication.Station);
    EXPECT_EQ(historique.Publication.Station().Nom, QString("Radio Kerne"));
    QTimer &grille = historique.HorlogeHistorique.HorlogeProgrammationHistorique;
    QTimer &publication = historique.Publication.HorlogePlaylist;
    EXPECT_FALSE(grille.isActive());
    EXPECT_FALSE(publication.isActive());

    programme.Lancer(MaintenantUnixLocale());
    EXPECT_TRUE(publication.isActive());
    EXPECT_EQ(publication.interval(), TPublicationHistorique::kIntervalleDepartMs);
    EXPECT_TRUE(grille.isActive());
    EXPECT_EQ(grille.interval(), THorlogeHistorique::kIntervalleRelanceMs);
    grille.stop();
    emit programme.Titrage().Cycle.RelancerHorlogeHistorique();
    EXPECT_EQ(grille.interval(), THorlogeHistorique::kIntervalleMinuteMs);
    emit historique.DiffusionAjoutee();
    EXPECT_EQ(grille.interval(), THorlogeHistorique::kIntervalleRelanceMs);

    TArretFenetres fenetres;
    bool actives = true;
    fenetres.LibererPages = [&] { actives = grille.isActive() || publication.isActive(); };
    programme.Arreter(fenetres);
    EXPECT_FALSE(actives);
}

TEST_F(Programme, ATitleChangeReachesTheHistoryAndTheOnAirFileThenTheRunStopsInOrder)
{
    test::EcrireFichier(titres, "Zaz - Je veux\n");
    ASSERT_NO_FATAL_FAILURE(preparerBase([&] {
        // The local file "titres" as the station's default source, read each second.
        Executer("INSERT INTO titrage_sources (nom, defaut, type, lien, montage, offset, tag, duree) "
                 "VALUES ('Playout', -1, '0', ?, '/', 1, 'Current Song:', 1)",
                 {titres});
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Option nom radio', 'Radio Kerne')");
    }));

    TProgramme programme;
    int avancees = 0;
    QObject::connect(&programme, &TProgramme::Avancer, [&] { ++avancees; });
    ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
    // The splash moved at steps 5, 25, 28 and 32; step 42 comes with Lancer.
    EXPECT_EQ(avancees, 4);
    ASSERT_NE(ConnexionBDD(), nullptr);
    // The lists and the configuration were read after the cores that use
    // them were built, and what the configuration sets reached them.
    EXPECT_EQ(programme.Listes().Titrage.SourcesTitrage.elements.size(), 1);
    EXPECT_EQ(programme.Titrage().Cycle.Reglages.NomRadio, QString("Radio Kerne"));
    for (TTypeListe type : {kListeServeursDiffusion, kListeFiltresTitre, kListeTelechargements, kListeServeurs,
                            kListeSourcesTitrage, kListePodcasts, kListeCampagnes, kListeAnnonceurs})
        EXPECT_TRUE(RegistreListes().Inscrit(type)) << "list kind " << int(type);
    EXPECT_TRUE(RegistreTraitements().Inscrits().contains("ThreadMiseAJourHistorique"));

    // The run's own clock: each step of the wait is one second of it.
    qint64 t = MaintenantUnixLocale();
    programme.Historique().Maintenant = [&] { return t; };
    programme.Lancer(t);
    EXPECT_TRUE(programme.HorlogeActive());
    EXPECT_EQ(avancees, 5);
    const auto tourner = [&](const std::function<bool()> &condition) {
        return test::Attendre([&] {
            programme.HorlogeTimer(++t);
            QCoreApplication::processEvents();
            return condition();
        });
    };

    ASSERT_TRUE(tourner([&] {
        return test::LireFichier(antenne) == QByteArray("Zaz - Je veux\r\n")
            && programme.Historique().NouveauTitre.Titre == "Je veux";
    })) << test::LireFichier(antenne).toStdString();
    test::EcrireFichier(titres, "Kino - Gruppa krovi\n");
    ASSERT_TRUE(tourner([&] {
        return test::LireFichier(antenne) == QByteArray("Kino - Gruppa krovi\r\n")
            && programme.Historique().NouveauTitre.Titre == "Gruppa krovi";
    })) << test::LireFichier(antenne).toStdString();
    ASSERT_TRUE(test::Attendre([&] { return !programme.Historique().ThreadMiseAJourHistorique.Occupe(); }));
    // The end marker is written only a minute or more after the last change.
    t += 60;

    // Each window step, and a worker of a feature still to come, checks
    // what has already happened when its turn comes.
    QStringList etapes;
    TArretFenetres fenetres;
    fenetres.SauvegardesDifferees = {[&] {
        etapes << "sauvegarde";
        EXPECT_TRUE(programme.HorlogeActive()) << "the pending saves come before the timers stop";
    }};
    fenetres.ArreterHorloges = [&] { etapes << "horloges"; };
    fenetres.LibererPages = [&] {
        etapes << "pages";
        EXPECT_FALSE(programme.HorlogeActive());
        ASSERT_NE(ConnexionBDD(), nullptr);
        EXPECT_EQ(marqueursFin(), 0) << "the pages go before the history's end marker";
    };
    RegistreTraitements().Inscrire("ThreadAnalyzeCD", [&] {
        etapes << "traitements";
        ASSERT_NE(ConnexionBDD(), nullptr) << "the workers stop before the database closes";
        EXPECT_EQ(marqueursFin(), 1) << "the end marker is written before the workers stop";
    });
    programme.Arreter(fenetres);
    // The workers' step disables the timers again before stopping them.
    EXPECT_EQ(etapes.join(','), "sauvegarde,horloges,pages,horloges,traitements");
    EXPECT_EQ(ConnexionBDD(), nullptr);
    EXPECT_TRUE(RegistreTraitements().Inscrits().isEmpty());
    EXPECT_FALSE(RegistreListes().Inscrit(kListeCampagnes)) << "no list kind may reach the released planner";
    EXPECT_TRUE(RegistreConfiguration().Cles().empty());

    DefinirCheminBDD(base);
    ASSERT_TRUE(OuvrirBaseDonnees());
    QStringList lus;
    {
        Requete r("SELECT COALESCE(a.artiste || ' | ' || t.titre, '(fin)') FROM diffusion_historique h "
                  "LEFT JOIN diffusion_playlist_titres t ON t.id = h.titre_id "
                  "LEFT JOIN diffusion_playlist_artistes a ON a.id = t.artiste_id ORDER BY h.id");
        while (r.suivante())
            lus << r.texte(0);
    }
    EXPECT_EQ(lus, (QStringList{"Zaz | Je veux", "Kino | Gruppa krovi", "(fin)"}));
}

// Another program holding the database's write lock (here a second
// connection in BEGIN IMMEDIATE) across two title changes: the record of the
// first waits for the lock, and neither the clock nor the second change waits
// for it. Both titles go on air on time; the second change waits its turn for
// the history with the moment it was seen; once the lock goes, the rows come
// in play order, each with its moment and its archive line, nothing
// abandoned.
TEST_F(Programme, TitleChangesWhileTheDatabaseIsLockedKeepThePlayOrderAndTheClock)
{
    const QString archives = domicile.racine() + "/archives";
    ASSERT_TRUE(QDir().mkpath(archives));
    test::EcrireFichier(titres, "Zaz - Je veux\n");
    ASSERT_NO_FATAL_FAILURE(preparerBase([&] {
        Executer("INSERT INTO titrage_sources (nom, defaut, type, lien, montage, offset, tag, duree) "
                 "VALUES ('Playout', -1, '0', ?, '/', 1, 'Current Song:', 1)",
                 {titres});
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Playlist historique archivage dossier', ?), "
                 "('Playlist historique archivage fréquence', '1')",
                 {archives});
    }));

    TProgramme programme;
    ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
    TMiseAJourHistorique &historique = programme.Historique();
    // The run's own clock, each step of the waits one second of it; moved
    // back from the end of a day, so that the test writes one archive file
    // (and kept near the real time, which the settings save counts from).
    qint64 t = MaintenantUnixLocale();
    if (FinJour(t) - t < 300)
        t -= 300;
    historique.Maintenant = [&] { return t; };
    // The moment each change reached the history, as the cycle saw it.
    QList<std::pair<QString, qint64>> vus;
    QObject::connect(&programme.Titrage().Cycle, &TCycleTitrage::MettreAJourHistorique, [&](const QString &titre) {
        vus.append({titre, t});
    });
    programme.Lancer(t);
    const auto tourner = [&](const std::function<bool()> &condition) {
        return test::Attendre([&] {
            programme.HorlogeTimer(++t);
            QCoreApplication::processEvents();
            return condition();
        });
    };
    const auto lignes = [] { return ValeurUnique("SELECT COUNT(*) FROM diffusion_historique").toInt(); };
    const auto surAntenne = [&](const QByteArray &titre) {
        return [&, titre] { return test::LireFichier(antenne) == titre + "\r\n"; };
    };
    ASSERT_TRUE(tourner([&] { return historique.EnregistrementsEnCours() == 0 && lignes() == 1; }));

    g_journal.clear();
    const QtMessageHandler avant = qInstallMessageHandler(NoterJournal);
    sqlite3 *autre = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(base).constData(), &autre), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(autre, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    test::EcrireFichier(titres, "Kino - Gruppa krovi\n");
    ASSERT_TRUE(tourner(surAntenne("Kino - Gruppa krovi")));
    t += 3;
    test::EcrireFichier(titres, "Louise Attaque - Savoir\n");
    ASSERT_TRUE(tourner(surAntenne("Louise Attaque - Savoir")));
    // The lock is still held: the clock went on all the same, and both
    // changes wait for the history, the first in its worker.
    EXPECT_EQ(historique.EnregistrementsEnCours(), 2);
    EXPECT_TRUE(historique.ThreadMiseAJourHistorique.Occupe());
    const qint64 fin = t;
    for (int i = 0; i < 3; ++i)
        programme.HorlogeTimer(++t);

    ASSERT_EQ(sqlite3_exec(autre, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(autre);
    ASSERT_TRUE(test::Attendre([&] {
        QCoreApplication::processEvents();
        return historique.EnregistrementsEnCours() == 0;
    }));
    qInstallMessageHandler(avant);
    EXPECT_TRUE(g_journal.filter("abandoned").isEmpty()) << g_journal.join('\n').toStdString();

    ASSERT_EQ(vus.size(), 3);
    EXPECT_EQ(vus[1].first, QString("Kino - Gruppa krovi"));
    EXPECT_EQ(vus[2].first, QString("Louise Attaque - Savoir"));
    EXPECT_GE(vus[2].second - vus[1].second, 3);
    EXPECT_LE(vus[2].second, fin);
    QStringList rangs;
    {
        Requete r("SELECT h.id, h.date, a.artiste || ' | ' || t.titre FROM diffusion_historique h "
                  "JOIN diffusion_playlist_titres t ON t.id = h.titre_id "
                  "JOIN diffusion_playlist_artistes a ON a.id = t.artiste_id ORDER BY h.id");
        while (r.suivante())
            rangs << QString("%1 %2 %3").arg(r.entier(0)).arg(r.entier(1)).arg(r.texte(2));
    }
    const qint64 premier = vus[0].second;
    EXPECT_EQ(
        rangs,
        (QStringList{QString("1 %1 Zaz | Je veux").arg(premier), QString("2 %1 Kino | Gruppa krovi").arg(vus[1].second),
                     QString("3 %1 Louise Attaque | Savoir").arg(vus[2].second)}));

    // Each record's archive line, in play order, with its own moment.
    const QStringList fichiers = QDir(archives).entryList(QDir::Files);
    ASSERT_EQ(fichiers.size(), 1) << fichiers.join(", ").toStdString();
    QStringList archivees;
    for (const QByteArray &ligne : test::LireFichier(archives + "/" + fichiers[0]).split('\n')) {
        const QList<QByteArray> champs = ligne.trimmed().split('\t');
        if (champs.size() == 4)
            archivees << QString::fromLatin1(champs[0] + ' ' + champs[2]);
    }
    EXPECT_EQ(archivees,
              (QStringList{QString("%1 Zaz").arg(premier), QString("%1 Kino").arg(vus[1].second),
                           QString("%1 Louise Attaque").arg(vus[2].second)}));
    programme.Arreter();
}

TEST_F(Programme, ANewerDatabaseOpensOnlyWhenTheOperatorAgrees)
{
    ASSERT_NO_FATAL_FAILURE(
        preparerBase([] { Executer("UPDATE configuration SET Valeur = '6' WHERE Cle = 'version'"); }));
    struct Cas
    {
        bool reponse;
        TResultatDemarrage attendu;
    };
    const Cas cas[] = {
        {false, TResultatDemarrage::BaseDonneesInaccessible},
        {true, TResultatDemarrage::Demarre},
    };
    for (const Cas &c : cas) {
        TProgramme programme;
        int questions = 0;
        int avancees = 0;
        programme.QuestionVersionPlusRecente = [&] {
            ++questions;
            return c.reponse;
        };
        QObject::connect(&programme, &TProgramme::Avancer, [&] { ++avancees; });
        EXPECT_EQ(programme.Demarrer(), c.attendu) << c.reponse;
        EXPECT_EQ(questions, 1);
        if (c.attendu == TResultatDemarrage::BaseDonneesInaccessible) {
            // Nothing of the run was built: the entry shows its box and ends.
            EXPECT_EQ(ConnexionBDD(), nullptr);
            EXPECT_EQ(programme.EchecBaseDonnees().Chemin, base);
            EXPECT_TRUE(programme.EchecBaseDonnees().Raison.isEmpty()) << "the operator knows why";
            EXPECT_EQ(avancees, 2) << "the splash goes no further than the language";
            EXPECT_TRUE(RegistreTraitements().Inscrits().isEmpty());
            EXPECT_TRUE(RegistreConfiguration().Cles().empty());
            // The entry takes the half-built run down before it ends.
            EXPECT_NO_THROW(programme.Arreter());
            EXPECT_EQ(ConnexionBDD(), nullptr);
        } else {
            EXPECT_NE(ConnexionBDD(), nullptr);
            EXPECT_EQ(avancees, 4);
            programme.Arreter();
            EXPECT_EQ(ConnexionBDD(), nullptr);
        }
    }
}

// --- The data folder is the user's alone ---------------------------------------------------
// The settings file holds the messages password in clear: under a umask
// that would let every account read them, the folder and each file the run
// writes there (the database and its journal, the settings file, the title
// on air, a copy of the database) are still the user's alone.
TEST_F(Programme, ANewDataFolderAndEveryFileTheRunWritesInItArePrivateWhateverTheUmask)
{
    const test::MasqueCreation masque(0);
    const QString produit = domicile.donnees() + "/Ondivelkaster";
    ASSERT_TRUE(QDir(produit).removeRecursively());

    TProgramme programme;
    ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
    // A persisting journal stays after its commit, so its mode can be seen.
    Executer("PRAGMA journal_mode = PERSIST");
    EcrireConfiguration("essai", "1");
    EcrireFichierParametres("Options", "Password", "secret");
    ASSERT_TRUE(EcrireFichierTitreEnCours(programme.Titrage().Cycle.FichierTitreEnCours, "Zaz - Je veux"));
    ASSERT_TRUE(CopierBaseDonneesOuverte(DossierDonnees() + "copie.db"));
    programme.Arreter();

    EXPECT_EQ(test::ModeFichier(DossierDonnees()), 0700u);
    EXPECT_EQ(test::ModeFichier(produit), 0700u) << "a folder on the way is created as private";
    QStringList fichiers = QDir(DossierDonnees()).entryList(QDir::Files | QDir::Hidden);
    fichiers.sort();
    const QString nom = NomExecutable();
    EXPECT_EQ(fichiers,
              (QStringList{"copie.db", nom + ".db", nom + ".db-journal", nom + ".ini", nom + ".lng", nom + ".txt"}));
    for (const QString &fichier : fichiers)
        EXPECT_EQ(test::ModeFichier(DossierDonnees() + fichier), 0600u) << fichier.toStdString();
}

// A folder an older version left readable by all is tightened at the start,
// with the files already in it; the snapshot a database request keeps and
// the database put in its place are private too.
TEST_F(Programme, AnOpenDataFolderIsTightenedAtStartWithTheFilesInIt)
{
    const test::MasqueCreation masque(0);
    ASSERT_NO_FATAL_FAILURE(preparerBase([] { EcrireConfiguration("essai", "1"); }));
    const QString autre = domicile.racine() + "/autre.db";
    ASSERT_TRUE(CopierBaseDonnees(base, autre));
    const QString ini = CheminFichierParametres();
    test::EcrireFichier(ini,
                        QString("[Général]\r\nDatabase=%1\r\n[Options]\r\nPassword=secret\r\n").arg(autre).toUtf8());
    test::EcrireFichier(antenne, "Zaz - Je veux\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(DossierDonnees()).constData(), 0755), 0);
    for (const QString &fichier : {base, ini, antenne})
        ASSERT_EQ(::chmod(QFile::encodeName(fichier).constData(), 0644), 0);

    TProgramme programme;
    ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
    programme.Arreter();

    EXPECT_EQ(test::ModeFichier(DossierDonnees()), 0700u);
    const QString instantane = DossierDonnees() + NomExecutable() + " (2).db";
    EXPECT_TRUE(QFileInfo::exists(instantane)) << "the replaced database is kept as a snapshot";
    for (const QString &fichier : {base, ini, antenne, instantane})
        EXPECT_EQ(test::ModeFichier(fichier), 0600u) << fichier.toStdString();
}

// --- A database that does not open -----------------------------------------------------
// The start stops with the file and SQLite's reason for the box, and the
// file stays as it was for the operator to restore or repair.
TEST_F(Programme, ADamagedDatabaseStopsTheStartWithItsPathAndReasonAndIsLeftAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(preparerBase([] {
        for (int i = 0; i < 200; ++i)
            EcrireConfiguration(QString("cle %1").arg(i), QString(300, u'x'));
    }));
    const QByteArray entiere = test::LireFichier(base);
    ASSERT_GT(entiere.size(), 65536);
    struct Cas
    {
        const char *quoi;
        QByteArray octets;
        QString raison;
    };
    const Cas cas[] = {
        {"not a database", QByteArray("Ceci n'est pas une base.\n").repeated(400), "file is not a database"},
        {"cut short", entiere.left(entiere.size() / 2), "database disk image is malformed"},
    };
    for (const Cas &c : cas) {
        test::EcrireFichier(base, c.octets);
        TProgramme programme;
        EXPECT_EQ(programme.Demarrer(), TResultatDemarrage::BaseDonneesInaccessible) << c.quoi;
        EXPECT_EQ(programme.EchecBaseDonnees().Chemin, base) << c.quoi;
        EXPECT_EQ(programme.EchecBaseDonnees().Raison, c.raison) << c.quoi;
        EXPECT_EQ(ConnexionBDD(), nullptr);
        EXPECT_TRUE(test::LireFichier(base) == c.octets) << c.quoi << ": the file was changed";
        EXPECT_FALSE(QFileInfo::exists(base + "-journal")) << c.quoi;
    }
}

TEST(TexteBaseInaccessible, NamesTheFileAndTheReasonAndSaysHowToGetADatabaseBack)
{
    const QString debut = "\nImpossible d'accéder à la base de données de Ondivelkaster.";
    EXPECT_EQ(TexteBaseDonneesInaccessible({"/home/radio/.local/share/x.db", "file is not a database"}),
              debut
                  + "\n\n/home/radio/.local/share/x.db\nfile is not a database\n\n"
                    "Vous pouvez restaurer un instantané de la base de données, ou démarrer le programme avec le "
                    "paramètre \"/R\".");
    // A newer database the operator declined to open: nothing to repair.
    EXPECT_EQ(TexteBaseDonneesInaccessible({"/home/radio/.local/share/x.db", ""}), debut);
}

// --- The start-up sequence of a whole run --------------------------------------------------

// A first run sets up what the next ones rely on: the language file with the
// built-in language, the language choice in the settings file, the session
// and menu entries. The next runs find the settings file and create nothing.
TEST_F(Programme, TheFirstRunSetsUpTheLanguageAndTheEntriesAndTheNextOnesDoNot)
{
    const QString lng = DossierDonnees() + NomExecutable() + ".lng";
    const QString ini = CheminFichierParametres();
    const QString session = domicile.configuration() + "/autostart/Ondivelkaster.desktop";
    const QString menu = domicile.donnees() + "/applications/Ondivelkaster.desktop";
    {
        TProgramme programme;
        ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
        EXPECT_EQ(programme.ModeDemarrage(), kModeVisible);
        // The shipped languages and the built-in one, sorted.
        EXPECT_EQ(programme.Langues(), QStringList({"English", "Español", "Français"}));
        programme.Arreter();
    }
    EXPECT_EQ(TFichierIni(lng).LireChaine("Français", "STRING1"), QString("Lundi"));
    EXPECT_EQ(TFichierIni(ini).LireChaine("Général", "Langue"), QString("Français"));
    ASSERT_TRUE(QFile::exists(session));
    ASSERT_TRUE(QFile::exists(menu));
    const auto commande = [](const QString &entree) {
        return DecouperExec(LireEntreeBureau(entree).value_or(QMap<QString, QString>{}).value("Exec"))
            .value_or(QStringList{});
    };
    EXPECT_EQ(commande(session), (QStringList{CheminExecutable(), "/P"}));
    EXPECT_EQ(commande(menu), QStringList{CheminExecutable()});

    QFile::remove(session);
    QFile::remove(menu);
    struct Cas
    {
        QStringList arguments;
        quint8 mode;
    };
    // Without an argument the keys decide: nothing stored says hidden.
    const Cas cas[] = {
        {{}, kModeCache},
        {{"/p"}, kModeCache},
        {{"/M"}, kModeVisible},
    };
    for (const Cas &c : cas) {
        TProgramme programme;
        programme.Arguments = c.arguments;
        ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
        EXPECT_EQ(programme.ModeDemarrage(), c.mode) << c.arguments.join(' ').toStdString();
        programme.Arreter();
    }
    EXPECT_FALSE(QFile::exists(session));
    EXPECT_FALSE(QFile::exists(menu));
}

// The language file or the settings file cannot be written: the start ends
// before the database opens, and the take-down copes with what was never built.
TEST_F(Programme, AFileThatCannotBeWrittenEndsTheStartAndTheTakeDownCopes)
{
    struct Cas
    {
        const char *quoi;
        QString chemin;
    };
    const Cas cas[] = {
        {"language file", DossierDonnees() + NomExecutable() + ".lng"},
        {"settings file", CheminFichierParametres()},
    };
    for (const Cas &c : cas) {
        // A folder in the file's place cannot be written, even by root.
        ASSERT_TRUE(QDir().mkpath(c.chemin));
        TProgramme programme;
        try {
            programme.Demarrer();
            ADD_FAILURE() << c.quoi << ": the start went on";
        } catch (const EAdminRights &e) {
            EXPECT_EQ(e.chemin(), c.chemin) << c.quoi;
        }
        EXPECT_EQ(ConnexionBDD(), nullptr) << c.quoi;
        EXPECT_NO_THROW(programme.Arreter()) << c.quoi;
        EXPECT_TRUE(RegistreTraitements().Inscrits().isEmpty()) << c.quoi;
        ASSERT_TRUE(QDir(c.chemin).removeRecursively());
    }
}

// A reading that fails in the guarded part of the start: the lists, the
// timers and the main clock are still there, the operator is told once, and
// no save writes the defaults over the stored settings.
TEST_F(Programme, AFailedSettingsReadLeavesTheClockRunningAndTheStoredSettingsUntouched)
{
    ASSERT_NO_FATAL_FAILURE(preparerBase([] {
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Option nom radio', 'Radio Kerne')");
        Executer("INSERT INTO titrage_sources (nom, defaut, type, lien, montage, offset, tag, duree) "
                 "VALUES ('Playout', -1, '0', '/x', '/', 1, '', 1)");
    }));
    TProgramme programme;
    QStringList avertissements;
    programme.AvertirEchecDemarrage = [&](const QString &texte) { avertissements << texte; };
    // Around the reading of the keys, the table they are read from is away.
    RegistreDemarrage().Ajouter(30, "retirer", [] { Executer("ALTER TABLE configuration RENAME TO ailleurs"); });
    RegistreDemarrage().Ajouter(32, "remettre", [] { Executer("ALTER TABLE ailleurs RENAME TO configuration"); });
    ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
    EXPECT_EQ(programme.Listes().Titrage.SourcesTitrage.elements.size(), 1) << "the lists were loaded";
    programme.Lancer(MaintenantUnixLocale());

    EXPECT_TRUE(programme.HorlogeActive());
    EXPECT_EQ(RegistreDemarrage().EtapesEchouees(), QStringList{"Lecture des paramètres"});
    ASSERT_EQ(avertissements.size(), 1);
    EXPECT_TRUE(avertissements.first().contains("Lecture des paramètres"));
    EXPECT_TRUE(avertissements.first().contains(Texte(650)));
    EXPECT_TRUE(ChargementEnCours());
    EXPECT_TRUE(programme.ReglagesShell().NomRadio.isEmpty());
    EnregistrerParametres();
    EXPECT_EQ(LireConfiguration("Option nom radio"), QString("Radio Kerne"));
    programme.Arreter();
}

// The plug-in runs in a process group of its own; the take-down ends the
// group, with what the plug-in itself started.
TEST_F(Programme, ThePluginRunsInItsOwnGroupAndGoesWithTheRun)
{
    const QString enfant = domicile.racine() + "/enfant.pid";
    TFichierIni ini(CheminFichierParametres());
    // Double quotes group words, as on the command line the key was made for.
    ini.EcrireChaine("Options", "Plugin", QString("  sh -c \"sleep 600 & echo $! > %1; wait\"  ").arg(enfant));
    ASSERT_TRUE(ini.Enregistrer());

    TProgramme programme;
    ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
    const qint64 plugin = programme.PluginODK().Processus();
    ASSERT_GT(plugin, 0);
    EXPECT_EQ(::getpgid(pid_t(plugin)), pid_t(plugin));
    EXPECT_NE(::getpgid(pid_t(plugin)), ::getpgrp());
    qint64 sommeil = 0;
    ASSERT_TRUE(test::Attendre([&] {
        sommeil = test::LireFichier(enfant).trimmed().toLongLong();
        return sommeil > 0;
    }));
    EXPECT_EQ(::getpgid(pid_t(sommeil)), pid_t(plugin));

    programme.Arreter();
    EXPECT_FALSE(test::ProcessusVivant(plugin));
    EXPECT_TRUE(test::Attendre([&] { return !test::ProcessusVivant(sommeil); }));
}

// A start after an update ("/N") keeps the database as the older version
// left it, before the new one opens it; the snapshots already there are
// renumbered first. Any other start takes no snapshot.
TEST_F(Programme, AStartAfterAnUpdateKeepsTheDatabaseAsTheOlderVersionLeftIt)
{
    const auto garde = [](const QString &chemin) {
        DefinirCheminBDD(chemin);
        if (!OuvrirBaseDonnees())
            return QString("(illisible)");
        const QString valeur = LireConfiguration("garde");
        FermerBaseDonnees();
        return valeur;
    };
    ASSERT_NO_FATAL_FAILURE(preparerBase([] { EcrireConfiguration("garde", "ancien"); }));
    ASSERT_TRUE(QFile::copy(base, NomInstantane(base, 4)));
    ASSERT_NO_FATAL_FAILURE(preparerBase([] { EcrireConfiguration("garde", "avant"); }));
    const QDateTime date = QDateTime::currentDateTime().addDays(-3);
    {
        QFile fichier(base);
        ASSERT_TRUE(fichier.open(QIODevice::ReadWrite));
        ASSERT_TRUE(fichier.setFileTime(date, QFileDevice::FileModificationTime));
    }

    for (const QStringList &arguments : {QStringList{}, QStringList{"/n"}}) {
        TProgramme programme;
        programme.Arguments = arguments;
        ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
        programme.Arreter();
        if (arguments.isEmpty()) {
            EXPECT_TRUE(QFile::exists(NomInstantane(base, 2))) << "renumbered at every start";
            EXPECT_FALSE(QFile::exists(NomInstantane(base, 3))) << "a snapshot without \"/N\"";
            // The run changed the database: the next start's copy must show it
            // as it was before, so its time goes back.
            QFile fichier(base);
            ASSERT_TRUE(fichier.open(QIODevice::ReadWrite));
            ASSERT_TRUE(fichier.setFileTime(date, QFileDevice::FileModificationTime));
        }
    }
    EXPECT_EQ(QFileInfo(NomInstantane(base, 3)).lastModified().toSecsSinceEpoch(), date.toSecsSinceEpoch());
    EXPECT_EQ(garde(NomInstantane(base, 2)), QString("ancien"));
    EXPECT_EQ(garde(NomInstantane(base, 3)), QString("avant"));
    EXPECT_FALSE(QFile::exists(NomInstantane(base, 4)));
}

// A start that neither the command line nor the first run decides begins as
// the previous run was left ("Application cachée"); an argument still wins.
TEST_F(Programme, AnUndecidedStartFollowsHowThePreviousRunWasLeft)
{
    test::EcrireFichier(CheminFichierParametres(), "[Général]\r\nLangue=Français\r\n");
    struct Cas
    {
        const char *valeur; // nullptr: not stored
        QStringList arguments;
        quint8 mode;
    };
    const Cas cas[] = {
        {nullptr, {}, kModeCache},    {"0", {}, kModeVisible},   {"-1", {}, kModeCache},
        {"-1", {"/M"}, kModeVisible}, {"0", {"/P"}, kModeCache},
    };
    for (const Cas &c : cas) {
        ASSERT_NO_FATAL_FAILURE(preparerBase([&] {
            SupprimerConfiguration("Application cachée");
            if (c.valeur)
                EcrireConfiguration("Application cachée", c.valeur);
        }));
        TProgramme programme;
        programme.Arguments = c.arguments;
        ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
        EXPECT_EQ(programme.ModeDemarrage(), c.mode)
            << (c.valeur ? c.valeur : "none") << " " << c.arguments.join(' ').toStdString();
        programme.Arreter();
    }
}

// The title sources of an older version come through a start as one list
// item, stored, and their keys are gone; the notices of the two companion
// scripts are shown at that start and never again.
TEST_F(Programme, AStartMigratesTheOlderSourceKeysAndShowsEachNoticeOnce)
{
    test::EcrireFichier(titres, "Zaz - Je veux\n");
    ASSERT_NO_FATAL_FAILURE(preparerBase([&] {
        EcrireConfiguration("Source", titres);
        EcrireConfiguration("URL Envoi", "http://r.example/envoi.php");
        EcrireConfiguration("Historique URL", "http://r.example/playlist.php");
    }));
    for (int start = 1; start <= 2; ++start) {
        TProgramme programme;
        QStringList notices;
        programme.AfficherAvertissement = [&](const QString &texte) { notices << texte; };
        ASSERT_EQ(programme.Demarrer(), TResultatDemarrage::Demarre);
        const auto &sources = programme.Listes().Titrage.SourcesTitrage.elements;
        ASSERT_EQ(sources.size(), 1) << "start " << start;
        EXPECT_EQ(sources.at(0).Lien, titres);
        EXPECT_TRUE(sources.at(0).Defaut);
        EXPECT_EQ(sources.at(0).Duree, 1);
        EXPECT_GT(sources.at(0).Id, 0);
        EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM configuration WHERE Cle IN ('Source', 'Bouton')").toInt(), 0);
        if (start == 1)
            EXPECT_EQ(notices,
                      QStringList({Texte(553) + "\n\nhttp://r.example/envoi.php",
                                   Texte(552) + "\n\nhttp://r.example/playlist.php"}));
        else
            EXPECT_TRUE(notices.isEmpty()) << notices.join('/').toStdString();
        programme.Arreter();
    }
}
