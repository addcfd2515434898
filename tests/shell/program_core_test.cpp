// The program core without a window: a whole run started on a private home,
// a title change followed to the history and the on-air file, and the
// take-down in its order.
#include "advertising/ad_planner.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/lists.h"
#include "foundation/platform/program.h"
#include "history/history_update.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/shutdown.h"
#include "support/environment.h"
#include "titling/titling.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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
    RegistreTraitements().Inscrire("ThreadCrontab", [&] {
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
