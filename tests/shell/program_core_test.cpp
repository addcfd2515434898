// The program core without a window: a whole run started on a private home,
// a title change followed to the history and the on-air file, the take-down
// in its order, and the start-up sequence's first run, abnormal ends,
// guarded steps and plug-in.
#include "advertising/ad_break_driver.h"
#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_config_rules.h"
#include "advertising/ad_planner.h"
#include "advertising/ad_planning_core.h"
#include "advertising/ad_web_report.h"
#include "audience/audience_graphs.h"
#include "audience/listener_polling.h"
#include "foundation/cipher.h"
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
#include "foundation/workers.h"
#include "history/history_update.h"
#include "history/shared_upload.h"
#include "media/media_lists.h"
#include "shell/data_folder.h"
#include "shell/finalization.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "support/environment.h"
#include "support/failing_commit.h"
#include "support/fake_http_peer.h"
#include "support/started_run.h"
#include "support/zip_reader.h"
#include "titling/title_cycle.h"
#include "titling/titling.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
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
    static void preparerBase(const std::function<void()> &remplir) { test::ExecutionProgramme::preparerBase(remplir); }

    // A campaign of a planned break; its folder (under spots/, named after
    // it) holds a spot, or is missing.
    struct CampagneEcran
    {
        const char *nom;
        bool dossier;
    };
    QString destinationPublicites() const { return domicile.racine() + "/playout"; }
    // Before the start: the ad tool on, in folder mode, with ecran's minute
    // as its only ad minute, and the break at ecran holding one spot of each
    // campaign, in their order (campaign i + 1 at rank i + 1). lignes gets
    // the spots' rows.
    void planifierEcran(qint64 ecran, const QList<CampagneEcran> &campagnes, QList<qint64> &lignes)
    {
        ASSERT_TRUE(QDir().mkpath(destinationPublicites()));
        for (const CampagneEcran &c : campagnes) {
            if (!c.dossier)
                continue;
            const QString dossier = domicile.racine() + "/spots/" + c.nom;
            ASSERT_TRUE(QDir().mkpath(dossier));
            test::EcrireFichier(dossier + "/annonce.mp3", QByteArray("the spot of ") + c.nom);
        }
        ASSERT_NO_FATAL_FAILURE(preparerBase([&] {
            EcrireConfiguration(QStringLiteral("Publicités actif"), QStringLiteral("-1"));
            EcrireConfiguration(QStringLiteral("Publicités Minutes"),
                                QStringLiteral("%1").arg((ecran / 60) % 60, 2, 10, QChar(u'0')));
            EcrireConfiguration(QStringLiteral("Publicités Interface Playlist"), QStringLiteral("2"));
            EcrireConfiguration(QStringLiteral("Publicités Répertoire Destination"), destinationPublicites());
            Executer(
                "INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe) VALUES (1, 'Annonceur', '', '', '')");
            for (int i = 0; i < campagnes.size(); ++i) {
                const QString nom = QString::fromUtf8(campagnes.at(i).nom);
                Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, id_annonceur, actif, "
                         "diffusion_jours, diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, "
                         "commentaire) VALUES (?, ?, ?, 1, -1, 127, 16777215, 40, 0, 0, 2000000000, '')",
                         {i + 1, nom, domicile.racine() + "/spots/" + nom});
                Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, nom_campagne) "
                         "VALUES (?, ?, ?, ?, ?)",
                         {ecran, ecran - 3720, i + 1, i + 1, nom});
                lignes.append(DernierIdInsere());
            }
        }));
    }
    // One second of the main clock at t, the minute of the break's
    // preparation: true once the first spot file holds the spot of the
    // campaign premiere and the preparation has ended.
    bool preparerEcran(TEcransPublicitaires &ecrans, qint64 t, const char *premiere) const
    {
        ecrans.GererEcransPublicitaires(t);
        return test::Attendre([&] {
            QCoreApplication::processEvents();
            return test::LireFichier(destinationPublicites() + "/pub_1.mp3") == QByteArray("the spot of ") + premiere
                && !ecrans.ThreadCopiePublicites.Occupe();
        });
    }
};

TEST_F(Programme, TheSharedTitlesUploadFollowsTheBuiltInServerAndFiltersWithACopy)
{
    ASSERT_NO_FATAL_FAILURE(preparerBase([] {
        Executer("INSERT INTO titrage_modifications (avant, apres, type, occurrence) VALUES ('Pub *', '', 1, 0)");
    }));
    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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
    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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

// The advertisers' web report as the run wires it: a saved change of the
// lists sends it with the address and key read at the start. A planned spot
// whose break passed unplaced goes once; the coming one goes every time.
TEST_F(Programme, TheWebReportSendsAPastUnplacedSpotOnceAndTheComingOnesEachTime)
{
    test::PairHttpFactice pair;
    pair.Ajouter(test::ReponseScriptee::Statut(200, "1"));
    pair.Ajouter(test::ReponseScriptee::Statut(200, "1"));
    const qint64 maintenant = MaintenantUnixLocale();
    ASSERT_NO_FATAL_FAILURE(preparerBase([&] {
        EcrireConfiguration(QStringLiteral("Publicités Accès Web URL"), pair.url(QStringLiteral("/phppublicites.php")));
        EcrireConfiguration(QStringLiteral("Publicités Accès Web Clé"), ChiffrerChaine(QStringLiteral("clé")));
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe) VALUES (1, 'Dupont', '', 'd', '')");
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, periode_debut, "
                 "periode_fin, commentaire) VALUES (1, 'Boulangerie', '/a', 1, 1, 0, 0, '')");
    }));
    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    // The start drops the past planned rows: this break passed during the run.
    Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, transmis) "
             "VALUES (?, ?, 7, 1, -2, 0), (?, ?, 3, 1, -2, 0)",
             {maintenant - 600, maintenant - 86400, maintenant + 86400, maintenant - 86400});
    TRapportPublicitesWeb &rapport = programme.Publicites().RapportWeb;
    EXPECT_EQ(rapport.Cle, QStringLiteral("clé"));
    programme.Publicites().Configuration.Reglages.Actif = true;

    QStringList envois;
    for (int i = 0; i < 2; ++i) {
        emit programme.Listes().Publicites.EnvoyerRapportPublicitesWeb();
        ASSERT_TRUE(rapport.EnvoiEnCours());
        ASSERT_TRUE(test::Attendre(
            [&] {
                DrainerAppelsSynchrones();
                QCoreApplication::processEvents();
                return !rapport.ThreadRapportPubliciteEnvoi.Occupe();
            },
            15000));
        ASSERT_EQ(pair.nombreRequetes(), i + 1);
        QString nom;
        envois << QString::fromUtf8(
            test::contenuUniqueZip(test::PartiesFormulaire(pair.requetes().at(i)).at(2).contenu, nom));
    }
    EXPECT_TRUE(envois.at(0).contains("<position>7</position>"));
    EXPECT_FALSE(envois.at(1).contains("<position>7</position>"));
    EXPECT_TRUE(envois.at(0).contains("<position>3</position>"));
    EXPECT_TRUE(envois.at(1).contains("<position>3</position>"));
}

// The broadcasts and messages are read with the lists, once the keys are;
// the listener polling and the graph upload wait for the end of the start,
// so that their first ticks see the servers loaded.
TEST_F(Programme, TheListsLoadAfterTheKeysAndThePollingWaitsForTheLaunch)
{
    ASSERT_NO_FATAL_FAILURE(preparerBase([] {
        Executer("INSERT INTO emissions (id, message, parametres, repertoire, nom, podcast_repertoire, podcast_nom) "
                 "VALUES (1, 'Matinale', '', '', '', '', '')");
        Executer("INSERT INTO evenements (id, message, parametres) VALUES (1, 'Rappel', '')");
    }));
    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    qsizetype emissionsAvantListes = -1, evenementsAvantListes = -1;
    RegistreDemarrage().Ajouter(33, "avant les listes", [&] {
        emissionsAvantListes = programme.Titrage().Emissions.Emissions.size();
        evenementsAvantListes = programme.Titrage().Emissions.Evenements.size();
    });
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    EXPECT_EQ(emissionsAvantListes, 0);
    EXPECT_EQ(evenementsAvantListes, 0);
    ASSERT_EQ(programme.Titrage().Emissions.Emissions.size(), 1);
    EXPECT_EQ(programme.Titrage().Emissions.Emissions.first().Nom, QString("Matinale"));
    ASSERT_EQ(programme.Titrage().Emissions.Evenements.size(), 1);

    QTimer &sondage = programme.Audience().HorlogeEnvoiServeurs;
    QTimer &upload = programme.GraphiquesAudience().HorlogeProgrammationUploadGraphe;
    EXPECT_FALSE(sondage.isActive());
    EXPECT_FALSE(upload.isActive());
    programme.Lancer(MaintenantUnixLocale());
    EXPECT_TRUE(sondage.isActive());
    EXPECT_EQ(sondage.interval(), kIntervalleDemarrageMs);
    EXPECT_TRUE(upload.isActive());
    programme.Arreter();
}

TEST_F(Programme, ATitleChangeReachesTheHistoryAndTheOnAirFileThenTheRunStopsInOrder)
{
    test::EcrireFichier(titres, "Zaz - Je veux\n");
    ASSERT_NO_FATAL_FAILURE(preparerBase([&] {
        // The local file "titres" as the station's default source, read each second.
        test::InscrireSourcePlayout(titres);
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Option nom radio', 'Radio Kerne')");
    }));

    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    int avancees = 0;
    QObject::connect(&programme, &TProgramme::Avancer, [&] { ++avancees; });
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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

// An encoder polls the on-air file: across many title changes of the run's
// title cycle, a reader that reads it without a pause finds the old title or
// the new one, whole, never an empty or half-written file.
TEST_F(Programme, AReaderOfTheOnAirFileNeverFindsItEmptyAcrossTitleChanges)
{
    constexpr int changements = 60;
    QSet<QByteArray> complets;
    for (int i = 0; i <= changements; ++i)
        complets.insert("Artiste - Titre " + QByteArray::number(i) + "\r\n");
    test::EcrireFichier(titres, "Artiste - Titre 0\n");
    ASSERT_NO_FATAL_FAILURE(preparerBase([&] { test::InscrireSourcePlayout(titres); }));
    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    qint64 t = MaintenantUnixLocale();
    programme.Historique().Maintenant = [&] { return t; };
    programme.Lancer(t);
    const auto tourner = [&](const QByteArray &titre) {
        return test::Attendre([&] {
            programme.HorlogeTimer(++t);
            QCoreApplication::processEvents();
            return test::LireFichier(antenne) == titre + "\r\n";
        });
    };
    ASSERT_TRUE(tourner("Artiste - Titre 0"));
    const QFileInfo avant(antenne);

    std::atomic<bool> fini = false;
    std::atomic<qint64> lectures = 0;
    QList<QByteArray> mauvaises; // written by the reader alone until it is joined
    std::thread lecteur([&] {
        while (!fini) {
            QFile f(antenne);
            const QByteArray lu = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
            ++lectures;
            if (!complets.contains(lu) && mauvaises.size() < 20)
                mauvaises.append(lu);
        }
    });
    for (int i = 1; i <= changements; ++i) {
        const QByteArray titre = "Artiste - Titre " + QByteArray::number(i);
        test::EcrireFichier(titres, titre + "\n");
        EXPECT_TRUE(tourner(titre)) << titre.toStdString();
    }
    fini = true;
    lecteur.join();
    EXPECT_GT(lectures, changements);
    EXPECT_TRUE(mauvaises.isEmpty()) << mauvaises.size() << " bad reads, the first: \""
                                     << mauvaises.value(0).toStdString() << '"';
    // The file stays the user's alone, and the folder holds nothing more.
    EXPECT_EQ(test::ModeFichier(antenne), 0600u);
    EXPECT_EQ(QFileInfo(antenne).permissions(), avant.permissions());
    const QStringList restes =
        QDir(DossierDonnees()).entryList({NomExecutable() + ".txt*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(restes, QStringList{NomExecutable() + ".txt"});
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
        test::InscrireSourcePlayout(titres);
        Executer("INSERT INTO configuration (Cle, Valeur) VALUES ('Playlist historique archivage dossier', ?), "
                 "('Playlist historique archivage fréquence', '1')",
                 {archives});
    }));

    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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
        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        int questions = 0;
        int avancees = 0;
        programme.QuestionVersionPlusRecente = [&] {
            ++questions;
            return c.reponse;
        };
        QObject::connect(&programme, &TProgramme::Avancer, [&] { ++avancees; });
        EXPECT_EQ(execution.demarrer(), c.attendu) << c.reponse;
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

// A database left by an older version: its broadcasts, plays, titles and
// scheduled downloads are in tables of older layouts, which the start brings
// to the current ones without losing a row, a passive flag included.
TEST_F(Programme, ADatabaseOfAnOlderVersionOpensWithEveryBroadcastPlayTitleAndDownload)
{
    ASSERT_NO_FATAL_FAILURE(preparerBase([] {
        for (const char *table : {"emissions", "diffusion_historique", "diffusion_playlist_titres", "telechargements"})
            Executer(QString("DROP TABLE %1").arg(table));
        // Before the podcast delay, the title source and the ad flag.
        Executer("CREATE TABLE `emissions` (`id` INTEGER PRIMARY KEY, `message` VARCHAR( 255 ) NOT NULL , "
                 "`parametres` VARCHAR( 255 ) NOT NULL, `enregistrement` TINYINT( 0 ) NOT NULL DEFAULT 0, "
                 "`source` TINYINT( 0 ) NOT NULL DEFAULT 0, `repertoire` VARCHAR( 255 ) NOT NULL ,`nom` VARCHAR( 255 ) "
                 "NOT NULL, `podcast` TINYINT( 0 ) NOT NULL DEFAULT 0, `podcast_repertoire` VARCHAR( 255 ) NOT NULL ,"
                 "`podcast_nom` VARCHAR( 255 ) NOT NULL)");
        Executer("INSERT INTO emissions VALUES (7, 'Matinale', '1*360$540|1*360$540|0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|"
                 "0*-1$-1|', 1, 0, '/rec/', 'mat', 1, '/pod', 'p'), (3, 'Soirée', '0*-1$-1|0*-1$-1|0*-1$-1|0*-1$-1|"
                 "0*-1$-1|0*-1$-1|1*1200$1320|', 0, 0, '', '', 0, '', '')");
        // Before the listener count.
        Executer("CREATE TABLE `diffusion_historique` (`id` INTEGER PRIMARY KEY, `date` INT( 11 ) NOT NULL , "
                 "`titre_id` INTEGER NOT NULL)");
        Executer("INSERT INTO diffusion_historique VALUES (5, 1000, 10), (9, 1200, 11), (12, 1400, 10)");
        // Before the support default and the declaration columns.
        Executer("CREATE TABLE `diffusion_playlist_titres` (`id` INTEGER PRIMARY KEY,`titre` VARCHAR( 255 ) NOT NULL,"
                 "`artiste_id` INTEGER NOT NULL,`intro_timing` REAL DEFAULT 0,`duree` INT ( 5 ) DEFAULT 0,"
                 "`auteur` VARCHAR( 255 ),`compositeur` VARCHAR( 255 ),`marque` VARCHAR( 255 ),"
                 "`interpretes_presents` INT (1) DEFAULT 0,`genre` VARCHAR ( 3 ),`support` VARCHAR( 1 ))");
        Executer("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, genre, support) "
                 "VALUES (10, 'Je veux', 1, 217, 'CHT', 'F'), (11, 'Gruppa krovi', 2, 286, NULL, NULL)");
        Executer("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Zaz'), (2, 'Kino')");
        // Every column, under another text.
        Executer("CREATE TABLE telechargements (id INTEGER PRIMARY KEY, source VARCHAR(255) NOT NULL, login "
                 "VARCHAR(255) NOT NULL, passe VARCHAR(255) NOT NULL, repertoire VARCHAR(255) NOT NULL, nom "
                 "VARCHAR(255) NOT NULL, heure INT(4) NOT NULL, jours INT(3) NOT NULL, debit_max INT(11) NOT NULL "
                 "DEFAULT 0, date TINYINT(1) NOT NULL DEFAULT 0, debut INT(11) NOT NULL DEFAULT 0, fin INT(11) NOT "
                 "NULL DEFAULT 0, actif TINYINT(1) NOT NULL DEFAULT 1, supprimer TINYINT(1) NOT NULL DEFAULT 1, passif "
                 "TINYINT(1) NOT NULL DEFAULT 0)");
        Executer("INSERT INTO telechargements VALUES "
                 "(4, 'http://example.org/journal.mp3', 'radio', '', '/in/', 'journal', 600, 127, 50, 1, 46000, "
                 "46100, -1, 0, -1), "
                 "(6, 'http://example.org/meteo.mp3', '', '', '/in/', 'meteo', 30, 3, 0, 0, 0, 0, 0, -1, 0)");
    }));

    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre) << programme.EchecBaseDonnees().Raison.toStdString();

    QStringList emissions;
    for (const TEvenementPodcastable &e : programme.Titrage().Emissions.Emissions)
        emissions << QString("%1:%2:%3%4:%5:%6:%7:%8")
                         .arg(e.Id)
                         .arg(e.Nom)
                         .arg(e.Enregistrement)
                         .arg(e.Podcast)
                         .arg(e.Repertoire + e.NomFichier)
                         .arg(e.RepertoireFTP + e.NomFTP)
                         .arg(e.SourceTitrage)
                         .arg(e.PubDesactivee);
    EXPECT_EQ(emissions, (QStringList{"3:Soirée:00:::-1:0", "7:Matinale:11:/rec/mat:/podp:-1:0"}));
    EXPECT_NE(programme.Titrage().Emissions.Emissions.value(1).Jours[0].Actif, 0) << "the planning is kept";

    QStringList telechargements;
    for (const TTelechargement &t : programme.Listes().Media.Telechargements.elements)
        telechargements << QString("%1:%2:%3:%4:%5-%6:%7%8%9")
                               .arg(t.Id)
                               .arg(t.Cible())
                               .arg(t.Login)
                               .arg(t.Debit)
                               .arg(t.PremierJour)
                               .arg(t.DernierJour)
                               .arg(t.Actif)
                               .arg(t.SupprimerAvant)
                               .arg(t.Passif);
    EXPECT_EQ(telechargements, (QStringList{"4:/in/journal:radio:50:46000-46100:101", "6:/in/meteo::0:0-0:010"}));
    programme.Arreter();

    DefinirCheminBDD(base);
    ASSERT_TRUE(OuvrirBaseDonnees());
    EXPECT_EQ(ValeurUnique("SELECT group_concat(passif, ',') FROM (SELECT passif FROM telechargements ORDER BY id)")
                  .toString(),
              QString("-1,0"));
    QStringList lus;
    {
        Requete r("SELECT h.date || ' ' || a.artiste || ' | ' || t.titre || ' ' || t.duree || t.genre || t.support "
                  "|| t.rondelle || ' ' || h.auditeurs FROM diffusion_historique h "
                  "JOIN diffusion_playlist_titres t ON t.id = h.titre_id "
                  "JOIN diffusion_playlist_artistes a ON a.id = t.artiste_id ORDER BY h.id");
        while (r.suivante())
            lus << r.texte(0);
    }
    EXPECT_EQ(lus,
              (QStringList{"1000 Zaz | Je veux 217CHTF1 0", "1200 Kino | Gruppa krovi 286CHTF1 0",
                           "1400 Zaz | Je veux 217CHTF1 0"}));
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

    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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

    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    programme.Arreter();

    EXPECT_EQ(test::ModeFichier(DossierDonnees()), 0700u);
    const QString instantane = DossierDonnees() + NomExecutable() + " (2).db";
    EXPECT_TRUE(QFileInfo::exists(instantane)) << "the replaced database is kept as a snapshot";
    for (const QString &fichier : {base, ini, antenne, instantane})
        EXPECT_EQ(test::ModeFichier(fichier), 0600u) << fichier.toStdString();
}

// Each subsystem registers its own worker slots as its cores are built: once
// started, the run holds every slot the take-down stops in order (the CD
// analysis is the window's), the copies of the database, stopped after
// them, and the take-down releases them all.
TEST_F(Programme, TheStartedRunHoldsEveryWorkerSlotOfTheStopOrder)
{
    test::ExecutionProgramme execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    QStringList attendus = TRegistreTraitements::OrdreArret();
    attendus.removeOne("ThreadAnalyzeCD");
    attendus << "ThreadCopieBase"
             << "ThreadCopieHebdomadaire"
             << "ThreadLecturePlaylist";
    attendus.sort();
    QStringList inscrits = RegistreTraitements().Inscrits();
    inscrits.sort();
    EXPECT_EQ(inscrits, attendus);
    execution.arreter();
    EXPECT_TRUE(RegistreTraitements().Inscrits().isEmpty());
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
        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        EXPECT_EQ(execution.demarrer(), TResultatDemarrage::BaseDonneesInaccessible) << c.quoi;
        EXPECT_EQ(programme.EchecBaseDonnees().Chemin, base) << c.quoi;
        EXPECT_EQ(programme.EchecBaseDonnees().Raison, c.raison) << c.quoi;
        EXPECT_EQ(ConnexionBDD(), nullptr);
        EXPECT_TRUE(test::LireFichier(base) == c.octets) << c.quoi << ": the file was changed";
        EXPECT_FALSE(QFileInfo::exists(base + "-journal")) << c.quoi;
    }
}

// The box of a damaged database offers, in each language, what brings the
// program back: a snapshot put in the file's place, or the file moved aside
// for an empty database.
TEST_F(Programme, TheDamagedDatabaseBoxOffersWhatBringsTheProgramBackInEveryLanguage)
{
    ASSERT_NO_FATAL_FAILURE(preparerBase([] { EcrireConfiguration("Marque", "gardée"); }));
    const QString instantane = NomInstantane(base, 2);
    ASSERT_TRUE(QFile::copy(base, instantane));
    const QByteArray abimee = QByteArray("Ceci n'est pas une base.\n").repeated(400);
    struct Cas
    {
        const char *langue, *instantanes, *vide;
    };
    const Cas cas[] = {
        {"English", "snapshots", "empty database"},
        {"Español", "instantáneas", "base de datos vacía"},
        {"Français", "instantanés", "base de données vide"},
    };
    for (const Cas &c : cas) {
        test::EcrireFichier(base, abimee);
        TFichierIni ini(CheminFichierParametres());
        ini.EcrireChaine(QString::fromUtf8(kSectionGeneral), "Langue", QString::fromUtf8(c.langue));
        ASSERT_TRUE(ini.Enregistrer());
        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::BaseDonneesInaccessible) << c.langue;
        const QString texte = TexteBaseDonneesInaccessible(programme.EchecBaseDonnees());
        programme.Arreter();
        EXPECT_TRUE(texte.contains(QDir::toNativeSeparators(base) + "\nfile is not a database\n\n")) << c.langue;
        EXPECT_TRUE(texte.contains(QString::fromUtf8(c.instantanes))) << qPrintable(texte);
        EXPECT_TRUE(texte.contains(QString::fromUtf8(c.vide))) << qPrintable(texte);
        EXPECT_FALSE(texte.contains("/R")) << qPrintable(texte);
    }
    const auto demarrer = [] {
        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        const TResultatDemarrage resultat = execution.demarrer();
        const QString marque = LireConfiguration("Marque");
        programme.Arreter();
        FermerBaseDonnees();
        return std::pair{resultat, marque};
    };
    ASSERT_TRUE(QFile::remove(base));
    ASSERT_TRUE(QFile::copy(instantane, base));
    EXPECT_EQ(demarrer(), std::pair(TResultatDemarrage::Demarre, QString("gardée")));
    test::EcrireFichier(base, abimee);
    ASSERT_TRUE(QFile::rename(base, base + ".abimee"));
    EXPECT_EQ(demarrer(), std::pair(TResultatDemarrage::Demarre, QString()));
}

// A database replacement asked for at the previous run that is refused or
// fails is told at the next start, with the file and the reason, and the
// database in place is kept; one that goes through is not told.
TEST_F(Programme, ARefusedOrFailedDatabaseRequestIsToldAtTheStartWithItsReason)
{
    const QString notes = domicile.racine() + "/notes.db";
    test::EcrireFichier(notes, "pas une base");
    struct Cas
    {
        const char *quoi;
        QString requete;
        bool baseIndelebile; // a folder with a file in it in the database's place
        QString avertissement;
    };
    const QString debut = "La base de données n'a pas été remplacée comme demandé avant le redémarrage ; la base "
                          "de données actuelle est conservée.\n\n";
    const Cas cas[] = {
        {"not a database of ours", notes, false,
         debut + notes + "\nCe fichier n'est pas une base de données de Ondivelkaster."},
        {"an empty database asked for", "*", false, {}},
        {"a database that cannot be deleted", "*", true,
         debut + "Le fichier de la base de données n'a pas pu être supprimé."},
    };
    for (const Cas &c : cas) {
        ASSERT_NO_FATAL_FAILURE(preparerBase([] { EcrireConfiguration("Marque", "gardée"); }));
        if (c.baseIndelebile) {
            ASSERT_TRUE(QFile::remove(base));
            ASSERT_TRUE(QDir().mkpath(base));
            test::EcrireFichier(base + "/dedans", "x");
        }
        TFichierIni ini(CheminFichierParametres());
        ini.EcrireChaine(QString::fromUtf8(kSectionGeneral), "Database", c.requete);
        ASSERT_TRUE(ini.Enregistrer());

        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        QStringList avertissements;
        programme.AfficherAvertissement = [&](const QString &texte) { avertissements << texte; };
        const TResultatDemarrage resultat = execution.demarrer();
        EXPECT_EQ(avertissements, c.avertissement.isEmpty() ? QStringList() : QStringList{c.avertissement}) << c.quoi;
        if (c.baseIndelebile) {
            // The folder is still there: the start then stops on it.
            EXPECT_EQ(resultat, TResultatDemarrage::BaseDonneesInaccessible) << c.quoi;
            EXPECT_TRUE(QFileInfo::exists(base + "/dedans")) << c.quoi;
        } else {
            ASSERT_EQ(resultat, TResultatDemarrage::Demarre) << c.quoi;
            EXPECT_EQ(LireConfiguration("Marque"), c.avertissement.isEmpty() ? QString() : QString("gardée")) << c.quoi;
        }
        EXPECT_EQ(TFichierIni(CheminFichierParametres()).LireChaine(QString::fromUtf8(kSectionGeneral), "Database"),
                  QString())
            << c.quoi << ": the request is not carried out again";
        programme.Arreter();
        FermerBaseDonnees();
        QDir(base).removeRecursively();
        QFile::remove(base);
    }
}

namespace {

QStringList g_journalParametres;

void noterJournalParametres(QtMsgType, const QMessageLogContext &contexte, const QString &message)
{
    if (QLatin1String(contexte.category) == QLatin1String("ondi.settings"))
        g_journalParametres << message;
}

} // namespace

// The main clock's settings save, when it fails (a full disk), is tried
// again a whole period later, not at every tick, and the log says it once.
TEST_F(Programme, AFailedPeriodicSaveIsRetriedAtTheNormalPeriodAndSaidOnce)
{
    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    ASSERT_TRUE(EnregistrerParametres()) << "a save that goes through ends any earlier failure";
    const qint64 debut = MaintenantUnixLocale();
    programme.Lancer(debut);
    int tentatives = 0;
    RegistreConfiguration().AjouterEnregistrementListes([&] { ++tentatives; });
    g_journalParametres.clear();
    const QtMessageHandler precedent = qInstallMessageHandler(noterJournalParametres);
    {
        test::CommitsEnEchec echecs(1000000);
        for (const qint64 seconde : {599, 600, 601, 602, 900, 1199})
            programme.HorlogeTimer(debut + seconde);
        EXPECT_EQ(tentatives, 1);
        programme.HorlogeTimer(debut + 1200);
        EXPECT_EQ(tentatives, 2);
    }
    programme.HorlogeTimer(debut + 1799);
    EXPECT_EQ(tentatives, 2);
    programme.HorlogeTimer(debut + 1800);
    EXPECT_EQ(tentatives, 3);
    qInstallMessageHandler(precedent);
    ASSERT_EQ(g_journalParametres.size(), 2) << g_journalParametres.join('\n').toStdString();
    EXPECT_TRUE(g_journalParametres[0].startsWith("the settings save could not be committed"));
    EXPECT_EQ(g_journalParametres[1], QString("the settings are saved again"));
    programme.Arreter();
}

TEST(TexteBaseInaccessible, NamesTheFileAndTheReasonAndSaysHowToGetADatabaseBack)
{
    const QString debut = "\nImpossible d'accéder à la base de données de Ondivelkaster.";
    EXPECT_EQ(TexteBaseDonneesInaccessible({"/home/radio/.local/share/x.db", "file is not a database"}),
              debut
                  + "\n\n/home/radio/.local/share/x.db\nfile is not a database\n\n"
                    "Vous pouvez remplacer ce fichier par l'un de ses instantanés, gardés dans le même dossier sous "
                    "le même nom suivi d'un numéro (le plus grand est le plus récent), ou le déplacer ailleurs pour "
                    "démarrer avec une base de données vide.");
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
        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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
        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        programme.Arguments = c.arguments;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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
        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        try {
            execution.demarrer();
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
    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    QStringList avertissements;
    programme.AvertirEchecDemarrage = [&](const QString &texte) { avertissements << texte; };
    // Around the reading of the keys, the table they are read from is away.
    RegistreDemarrage().Ajouter(30, "retirer", [] { Executer("ALTER TABLE configuration RENAME TO ailleurs"); });
    RegistreDemarrage().Ajouter(32, "remettre", [] { Executer("ALTER TABLE ailleurs RENAME TO configuration"); });
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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

    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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
        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        programme.Arguments = arguments;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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
        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        programme.Arguments = c.arguments;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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
        test::ExecutionProgramme execution;
        TProgramme &programme = execution.programme();
        QStringList notices;
        programme.AfficherAvertissement = [&](const QString &texte) { notices << texte; };
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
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

// An installed program cannot write its own folder: the ad tool's folders
// never chosen lie in the user's music folder, made by the start; a folder
// the operator chose stays his. The jingles' folders are folders of their
// own there, never the destination, whose files they could not feed.
TEST_F(Programme, TheAdToolsFoldersNeverChosenLieInTheUsersMusicFolder)
{
    ASSERT_NO_FATAL_FAILURE(preparerBase(
        [] { EcrireConfiguration(QStringLiteral("Publicités Répertoire Logos"), QStringLiteral("/srv/logos/")); }));
    const QString musique = domicile.racine() + "/home/Music/Ondivelkaster/Publicités/";
    ASSERT_FALSE(QFileInfo::exists(musique));
    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);

    const TReglagesPublicites &r = programme.Publicites().Configuration.Reglages;
    EXPECT_EQ(r.RepertoireDestination, musique);
    EXPECT_EQ(r.RepertoireDecrochages, musique + "Décrochages/");
    EXPECT_EQ(r.RepertoireRaccrochages, musique + "Raccrochages/");
    EXPECT_EQ(r.RepertoireLogos, QString("/srv/logos/"));
    EXPECT_EQ(programme.EditeurCampagnes().Campagne.Repertoire + u'/', musique);
    for (const QString &offert : {r.RepertoireDestination, r.RepertoireDecrochages, r.RepertoireRaccrochages}) {
        const QFileInfo dossier(offert);
        EXPECT_TRUE(dossier.isDir() && dossier.isWritable()) << offert.toStdString();
    }
    EXPECT_TRUE(DossierPublicitesUtilise(r.RepertoireDecrochages, r));
    EXPECT_TRUE(DossierPublicitesUtilise(r.RepertoireRaccrochages, r));
    EXPECT_EQ(r.Mode, kInterfaceDossier);
    programme.Arreter();
}

// On a first run, the jingles the operator drops in the folders the page
// offers open and close the next break the playout software reads.
TEST_F(Programme, TheJinglesDroppedInTheOfferedFoldersFrameTheNextBreak)
{
    const QString dossierA = domicile.racine() + "/spots/A";
    ASSERT_TRUE(QDir().mkpath(dossierA));
    test::EcrireFichier(dossierA + "/annonce.mp3", "the spot of A");
    // The break two minutes ahead (the default lead), this minute its
    // preparation.
    const qint64 t = MinuteCourante(MaintenantUnixLocale());
    const qint64 ecran = t + 120;
    ASSERT_NO_FATAL_FAILURE(preparerBase([&] {
        EcrireConfiguration(QStringLiteral("Publicités actif"), QStringLiteral("-1"));
        EcrireConfiguration(QStringLiteral("Publicités Minutes"),
                            QStringLiteral("%1").arg((ecran / 60) % 60, 2, 10, QChar(u'0')));
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe) VALUES (1, 'Annonceur', '', '', '')");
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, id_annonceur, actif, diffusion_jours, "
                 "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) VALUES "
                 "(1, 'A', ?, 1, -1, 127, 16777215, 40, 0, 0, 2000000000, '')",
                 {dossierA});
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, nom_campagne) "
                 "VALUES (?, ?, 1, 1, 'A')",
                 {ecran, t - 3600});
    }));
    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    const TReglagesPublicites &r = programme.Publicites().Configuration.Reglages;
    const QString destination = r.RepertoireDestination;

    test::EcrireFichier(r.RepertoireDecrochages + "intro.mp3", "the intro jingle");
    test::EcrireFichier(r.RepertoireRaccrochages + "fin.mp3", "the end jingle");
    TEcransPublicitaires &ecrans = programme.EcransPublicitaires();
    ecrans.GererEcransPublicitaires(t + 1);
    EXPECT_TRUE(test::Attendre([&] {
        QCoreApplication::processEvents();
        return !ecrans.ThreadCopiePublicites.Occupe()
            && test::LireFichier(destination + "pub_1.mp3") == "the spot of A";
    }));
    EXPECT_EQ(test::LireFichier(destination + "pub_0.mp3"), "the intro jingle");
    EXPECT_EQ(test::LireFichier(destination + "pub_99.mp3"), "the end jingle");
    programme.Arreter();
}

// A break prepared for the playout software, then a re-planning (a campaign
// saved, "Recalculer") before its minute: the break stays as it was handed
// over, and at its minute the spot that was placed carries the listeners.
// The spot whose folder is missing is said in the program's log.
TEST_F(Programme, ARePlanningBetweenThePreparationAndTheBreakKeepsThePlacedSpotsStamp)
{
    // The break two minutes ahead (the default lead), this minute its
    // preparation.
    const qint64 t = MinuteCourante(MaintenantUnixLocale());
    const qint64 ecran = t + 120;
    QList<qint64> lignes;
    ASSERT_NO_FATAL_FAILURE(planifierEcran(ecran, {{"A", true}, {"B", false}}, lignes));
    const qint64 idA = lignes.at(0);
    const qint64 idB = lignes.at(1);
    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TEcransPublicitaires &ecrans = programme.EcransPublicitaires();
    TPlanificationPublicites &planification = programme.Publicites();

    g_journal.clear();
    const QtMessageHandler avant = qInstallMessageHandler(NoterJournal);
    const bool prepare = preparerEcran(ecrans, t + 1, "A");
    qInstallMessageHandler(avant);
    ASSERT_TRUE(prepare);
    EXPECT_EQ(g_journal.filter(LigneSpotNonPlace(ecran, "B", TRaisonSpotNonPlace::DossierIntrouvable)).size(), 1)
        << g_journal.join('\n').toStdString();

    // The main clock is not started in this run; the re-planning is asked as
    // its tick would ask it.
    planification.HorlogeActive = [] { return true; };
    planification.DemanderRecalculPublicites(-1, -1, 127, 0);
    planification.LancerCalculPublicites();
    ASSERT_TRUE(test::Attendre([&] {
        QCoreApplication::processEvents();
        return !planification.CalculEnCours() && !planification.ProgrammationPublicites.EnAttente;
    }));
    // The planner did run (the next hour's break is planned), and left the
    // prepared break as it was handed over.
    EXPECT_GT(ValeurUnique("SELECT COUNT(*) FROM pub_diffusions WHERE date>?", {ecran}).toInt(), 0);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM pub_diffusions WHERE date=?", {ecran}).toInt(), 2);
    EXPECT_EQ(
        ValeurUnique("SELECT COUNT(*) FROM pub_diffusions WHERE id IN (?, ?) AND date=?", {idA, idB, ecran}).toInt(),
        2);

    ecrans.GererEcransPublicitaires(ecran + 1);
    // The audience tool is off: the aired spot gets -1; the unplaced one
    // keeps -2.
    EXPECT_EQ(ValeurUnique("SELECT auditeurs FROM pub_diffusions WHERE date=? AND id_campagne=1", {ecran}).toInt(), -1);
    EXPECT_EQ(ValeurUnique("SELECT auditeurs FROM pub_diffusions WHERE date=? AND id_campagne=2", {ecran}).toInt(), -2);
    programme.Arreter();
}

// The program stopped in order between a break's preparation and its
// minute, and started again before the minute: the break airs all the same,
// and at its minute every spot that the playout software got carries the
// listeners of that moment; the spot left out keeps its plan.
TEST_F(Programme, ARestartBetweenThePreparationAndTheBreakKeepsThePlacedSpotsStamp)
{
    const qint64 t = MinuteCourante(MaintenantUnixLocale());
    const qint64 ecran = t + 120;
    QList<qint64> lignes;
    ASSERT_NO_FATAL_FAILURE(planifierEcran(ecran, {{"A", true}, {"B", false}, {"C", true}}, lignes));
    {
        test::ExecutionProgramme execution;
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        ASSERT_TRUE(preparerEcran(execution.programme().EcransPublicitaires(), t + 1, "A"));
        EXPECT_EQ(test::LireFichier(destinationPublicites() + "/pub_2.mp3"), QByteArray("the spot of C"));
        execution.arreter();
    }

    test::ExecutionProgramme execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TEcransPublicitaires &ecrans = programme.EcransPublicitaires();
    // The planner leaves the break as it was handed over.
    EXPECT_EQ(ecrans.DernierEcranPrepare(MaintenantUnixLocale()), ecran);
    // The figures of a poll: one server with 17 listeners.
    programme.ReglagesAudience().Outil = true;
    TServeur serveur;
    serveur.Adresse = QStringLiteral("http://127.0.0.1:9/");
    serveur.Etat = kEtatAudienceOK;
    serveur.Auditeurs = 17;
    programme.Listes().Audience.Serveurs.elements = {serveur};

    ecrans.GererEcransPublicitaires(ecran + 1);
    const auto auditeurs = [](qint64 id) {
        return ValeurUnique("SELECT auditeurs FROM pub_diffusions WHERE id=?", {id}).toInt();
    };
    EXPECT_EQ(auditeurs(lignes.at(0)), 17);
    EXPECT_EQ(auditeurs(lignes.at(1)), -2);
    EXPECT_EQ(auditeurs(lignes.at(2)), 17);
    execution.arreter();
}
