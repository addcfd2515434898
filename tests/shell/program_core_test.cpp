// The program core without a window: a whole run started on a private home,
// a title change followed to the history and the on-air file, and the
// take-down in its order.
#include "advertising/ad_planner.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/dates.h"
#include "foundation/lists.h"
#include "foundation/platform/program.h"
#include "foundation/texts.h"
#include "history/history_update.h"
#include "history/shared_upload.h"
#include "shell/data_folder.h"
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
#include <sys/stat.h>

#include <functional>

using namespace ondi;

namespace {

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
    EXPECT_EQ(avancees, 1);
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
            EXPECT_EQ(avancees, 0);
            EXPECT_TRUE(RegistreTraitements().Inscrits().isEmpty());
            EXPECT_TRUE(RegistreConfiguration().Cles().empty());
        } else {
            EXPECT_NE(ConnexionBDD(), nullptr);
            EXPECT_EQ(avancees, 1);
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
    EXPECT_EQ(fichiers, (QStringList{"copie.db", nom + ".db", nom + ".db-journal", nom + ".ini", nom + ".txt"}));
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
