// The database page inside the whole program, across a restart carried out
// in the same process: the request the page writes is what the next start
// acts on before the database opens. A compaction whose rebuild start found
// another run in its place is told there, and can be asked again.
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/database_backup.h"
#include "foundation/database_snapshots.h"
#include "foundation/ini_file.h"
#include "foundation/texts.h"
#include "shell/data_folder.h"
#include "shell/finalization.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/start_request.h"
#include "shell/ui/database_page.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace ondi;

namespace {

const QString kMarque = QStringLiteral("Marque test");

// One run with the main window; the page's boxes all answer "go on" (no
// backup first) and the restart is only recorded.
void Executer(const std::function<void(TPageBaseDonnees &, TFicheOndivelkaster &)> &agir,
              QStringList *redemarrages = nullptr)
{
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *page = fiche.findChild<TPageBaseDonnees *>();
    ASSERT_NE(page, nullptr);
    page->PoserQuestionOperationLongues = [] { return true; };
    // No to the backup offer, OK to the restart warning.
    test::DialoguesCaptures dialogues;
    dialogues.Repondre = [](const TBoite &boite) {
        return boite.boutons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
    };
    page->Redemarrer = [redemarrages](const QString &parametres) {
        if (redemarrages)
            *redemarrages << parametres;
        return true;
    };
    agir(*page, fiche);
    execution.arreter();
}

struct Redemarrage : ::testing::Test
{
    void SetUp() override
    {
        Finalisation = {};
        InitialiserDossierDonnees();
    }
    void TearDown() override { Finalisation = {}; }
    test::DomicileTemporaire domicile;
};

TEST_F(Redemarrage, ARestoredSnapshotIsTheDatabaseOfTheNextStart)
{
    QString cheminBDD;
    Executer([&](TPageBaseDonnees &page, TFicheOndivelkaster &fiche) {
        cheminBDD = CheminBDD();
        EcrireConfiguration(kMarque, QStringLiteral("instantané"));
        // The second "Ajouter" saves the settings again, which changes
        // nothing in the database file: no second snapshot.
        page.findChild<QPushButton *>(QStringLiteral("Instantane_Nouveau"))->click();
        page.findChild<QPushButton *>(QStringLiteral("Instantane_Nouveau"))->click();
        EXPECT_EQ(page.findChild<QComboBox *>(QStringLiteral("Instantane_Liste"))->count(), 1);
        EcrireConfiguration(kMarque, QStringLiteral("après"));
        fiche.show();
        page.findChild<QPushButton *>(QStringLiteral("Instantane_Restaurer"))->click();
        EXPECT_FALSE(fiche.isVisible()) << "the window closes for good";
        EXPECT_EQ(Finalisation.Action, kFinalisationRedemarrage);
        EXPECT_EQ(Finalisation.Parametre, QString());
    });
    Finalisation = {};

    Executer([&](TPageBaseDonnees &page, TFicheOndivelkaster &) {
        EXPECT_EQ(LireConfiguration(kMarque), QStringLiteral("instantané"));
        // The replaced database is kept as a snapshot beside the restored one.
        EXPECT_EQ(page.findChild<QComboBox *>(QStringLiteral("Instantane_Liste"))->count(), 2);
        EXPECT_TRUE(QFileInfo::exists(NomInstantane(cheminBDD, 3)));
    });
}

TEST_F(Redemarrage, ClearingGivesAnEmptyDatabaseAtTheNextStart)
{
    QStringList redemarrages;
    Executer(
        [](TPageBaseDonnees &page, TFicheOndivelkaster &) {
            EcrireConfiguration(kMarque, QStringLiteral("gardée ?"));
            page.findChild<QPushButton *>(QStringLiteral("Options_Vider"))->click();
        },
        &redemarrages);
    EXPECT_EQ(redemarrages, QStringList{QString()});

    Executer([](TPageBaseDonnees &, TFicheOndivelkaster &) {
        EXPECT_EQ(LireConfiguration(kMarque, QStringLiteral("absente")), QStringLiteral("absente"));
        qint64 tables = 0;
        Requete compte(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                      "AND name NOT LIKE 'sqlite_%'"));
        if (compte.suivante())
            tables = compte.entier(0);
        EXPECT_EQ(tables, kNombreTables);
    });
}

// What the operator is told when a database is refused: the reason that
// lets them act (a newer version to install), and nothing is replaced.
TEST_F(Redemarrage, ADatabaseOfANewerVersionIsRefusedAsSuch)
{
    RetablirTextesFrancais();
    const QString plusRecente = QStringLiteral(
        "La base de données choisie a été créée avec une version plus récente de Ondivelkaster : "
        "cette version ne peut pas l'utiliser.\n\nInstallez la dernière version du logiciel pour "
        "l'utiliser.");
    const QString etrangere = QStringLiteral("Impossible d'accéder à la base de données de Ondivelkaster.");
    Executer([&](TPageBaseDonnees &page, TFicheOndivelkaster &) {
        // A copy of the run's database whose stored version is above ours.
        const auto copieFuture = [](const QString &chemin) {
            ASSERT_TRUE(CopierBaseDonneesOuverte(chemin));
            sqlite3 *handle = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(chemin).constData(), &handle), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(handle, "UPDATE configuration SET Valeur = '99' WHERE Cle = 'version'", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(handle);
        };
        const QString future = domicile.racine() + QStringLiteral("/future.db");
        const QString texte = domicile.racine() + QStringLiteral("/texte.db");
        ASSERT_NO_FATAL_FAILURE(copieFuture(future));
        test::EcrireFichier(texte, "pas une base");
        ASSERT_NO_FATAL_FAILURE(copieFuture(NomInstantane(CheminBDD(), 2)));
        page.ActualiserInstantanes(false);

        const struct
        {
            const char *nom;
            QString fichier; // imported; empty: the snapshot restored
            QString message;
        } cas[] = {
            {"import of a newer database", future, plusRecente},
            {"restore of a newer snapshot", {}, plusRecente},
            {"import of a file that is no database", texte, etrangere},
        };
        for (const auto &c : cas) {
            SCOPED_TRACE(c.nom);
            test::DialoguesCaptures dialogues;
            dialogues.Repondre = [](const TBoite &boite) {
                return boite.boutons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
            };
            dialogues.ChoisirToujours(c.fichier);
            page.findChild<QPushButton *>(c.fichier.isEmpty() ? QStringLiteral("Instantane_Restaurer")
                                                              : QStringLiteral("Options_Importer"))
                ->click();
            ASSERT_EQ(dialogues.boites.size(), 2) << "the backup offer, then the refusal";
            EXPECT_EQ(dialogues.boites[1].boite.icone, QMessageBox::Critical);
            EXPECT_EQ(dialogues.boites[1].boite.texte, c.message);
            EXPECT_EQ(Finalisation.Action, kFinalisationAucune);
            EXPECT_EQ(TFichierIni(CheminFichierParametres())
                          .LireChaine(QString::fromUtf8(kSectionGeneral), QStringLiteral("Database")),
                      QString());
        }
    });
}

// "Compacter" ended the run; a start made before its rebuild start became
// the run. The rebuild start hands it its request: the window shows, and
// once the rebuild start has its reply the operator is told that the
// compaction was not made; "Compacter" asks for it again.
TEST_F(Redemarrage, ACompactionOvertakenByAnotherStartIsToldAndCanBeAskedAgain)
{
    RetablirTextesFrancais();
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    test::DialoguesCaptures dialogues;
    dialogues.Repondre = [](const TBoite &boite) {
        return boite.boutons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
    };
    ASSERT_FALSE(fiche.isVisible());

    const std::optional<QString> requete = RequetePourInstance({QStringLiteral("/R")}, QDir::currentPath());
    ASSERT_TRUE(requete.has_value());
    EXPECT_EQ(fiche.TraiterRequete(*requete), QLatin1String(kReponseFait));
    EXPECT_TRUE(fiche.isVisible());
    EXPECT_TRUE(dialogues.boites.isEmpty()) << "the rebuild start gets its reply first";
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogues.boites.size(), 1);
    EXPECT_EQ(dialogues.boites[0].parent, &fiche);
    EXPECT_EQ(dialogues.boites[0].boite.icone, QMessageBox::Warning);
    EXPECT_EQ(dialogues.boites[0].boite.texte,
              QStringLiteral("La base de données n'a pas été compactée : le programme a été relancé avant la "
                             "compaction.\n\nVous pouvez la demander à nouveau avec le bouton \"Compacter\"."));
    EXPECT_EQ(Finalisation.Action, kFinalisationAucune);

    fiche.findChild<QPushButton *>(QStringLiteral("Options_Compacter"))->click();
    ASSERT_EQ(dialogues.boites.size(), 2);
    EXPECT_EQ(dialogues.boites[1].boite.texte, Texte(207).trimmed());
    EXPECT_EQ(Finalisation.Action, kFinalisationRedemarrage);
    EXPECT_EQ(Finalisation.Parametre, QStringLiteral("/R"));
    EXPECT_FALSE(fiche.isVisible()) << "the window closes for the rebuild";
    execution.arreter();
}

} // namespace
