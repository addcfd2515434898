// The database page inside the whole program, across a restart carried out
// in the same process: the request the page writes is what the next start
// acts on before the database opens.
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/database_snapshots.h"
#include "shell/data_folder.h"
#include "shell/finalization.h"
#include "shell/program_core.h"
#include "shell/ui/database_page.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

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

} // namespace
