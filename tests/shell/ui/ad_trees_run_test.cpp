// The advertising pages in a whole run: the start fills the programme and
// history trees once it has read the stored re-planning request, the
// programme tab shows the result of each planner run as soon as it ends, and
// a campaign added after the last one was deleted starts from the ad tool's
// default folder.
#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_model.h"
#include "advertising/ad_planning_core.h"
#include "advertising/ad_trees.h"
#include "advertising/ui/ad_campaigns_page.h"
#include "advertising/ui/ad_tree_model.h"
#include "advertising/ui/ad_tree_pages.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/failing_commit.h"
#include "support/started_run_window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

bool attendre(const std::function<bool()> &condition)
{
    return test::Attendre(
        [&condition] {
            QCoreApplication::processEvents();
            return condition();
        },
        20000);
}

int lignes(const QString &condition, const QVariantList &valeurs = {})
{
    return ValeurUnique("SELECT COUNT(*) FROM pub_diffusions WHERE " + condition, valeurs).toInt();
}

// The warnings of the trees' log while an object lives.
QStringList g_avertissements;
void noterAvertissement(QtMsgType type, const QMessageLogContext &contexte, const QString &message)
{
    if (type == QtWarningMsg && QByteArray(contexte.category) == "ondivelkaster.advertising.trees")
        g_avertissements.append(message);
}
struct AvertissementsArbres
{
    AvertissementsArbres()
        : precedent(qInstallMessageHandler(noterAvertissement))
    {
        g_avertissements.clear();
    }
    ~AvertissementsArbres() { qInstallMessageHandler(precedent); }
    QtMessageHandler precedent;
};

// A started run in French on a private home; each test builds the window
// once it has put its rows in place.
class ArbresPublicitesEnCours : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    }
    // One break of the Boulangerie campaign, aired an hour ago.
    static void ajouterDiffusionPassee(qint64 maintenant)
    {
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, nom_campagne) "
                 "VALUES (?, ?, 1, 1, 12, 'Boulangerie')",
                 {maintenant - 3600, maintenant - 86400});
    }
};

} // namespace

// A re-planning asked for at the previous run: the plan it replaces is never
// shown, and the tab waits with the pending image; the run's end shows the
// new plan and flags a day in error at once, and a later run that leaves no
// error gives the tab back its plain image.
TEST_F(ArbresPublicitesEnCours, TheStartAndEachPlannerRunSetTheProgrammeAndItsTab)
{
    const qint64 maintenant = MaintenantUnixLocale();
    const qint64 demain = DebutJour(maintenant + 86400);
    const qint64 apresDemain = demain + 86400;
    // The old plan of tomorrow, which the stored request re-plans; a break
    // in error the day after, which it leaves alone; an aired break.
    Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne) VALUES (?, ?, 1, 1)",
             {demain + 10 * 3600, maintenant - 86400});
    Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, erreur) VALUES (?, ?, 0, 0, 4)",
             {apresDemain + 10 * 3600, maintenant - 86400});
    Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, auditeurs, nom_campagne) "
             "VALUES (?, ?, 1, 1, 12, 'Boulangerie')",
             {maintenant - 3600, maintenant - 86400});
    EcrireRequetePublicites({{demain, FinJour(demain)}}, 127, 0);
    programme.Publicites().Configuration.Reglages.Minutes = {0, 30};

    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *programmation = fiche.findChild<TPagePubProgrammation *>();
    auto *historique = fiche.findChild<TPagePubHistorique *>();
    ASSERT_NE(programmation, nullptr);
    ASSERT_NE(historique, nullptr);
    programme.Lancer(maintenant);

    // Read at the end of the start: pending, so nothing of the old plan.
    EXPECT_TRUE(programme.Publicites().RecalculEnAttente());
    EXPECT_EQ(programmation->modele()->rowCount(), 0);
    EXPECT_EQ(programmation->ImageOnglet(), kImageEnAttente);
    // The history is filled by the same step.
    EXPECT_TRUE(historique->Publicites_Historique_Vider->isEnabled());
    EXPECT_TRUE(historique->TexteExport(0).contains("Boulangerie"));

    // The main clock starts the planner; its end rebuilds the tree while
    // its worker is still on its way out.
    ASSERT_TRUE(attendre([&] { return programmation->modele()->rowCount() > 0; }));
    EXPECT_FALSE(programme.Publicites().RecalculEnAttente());
    EXPECT_EQ(lignes("date=?", {demain + 10 * 3600}), 0) << "tomorrow was planned again";
    EXPECT_EQ(programmation->ImageOnglet(), kImageErreur);
    EXPECT_TRUE(programmation->Publicites_Programmation_Recalculer->isEnabled());

    // Once the error is gone, a new run ends with the plain image.
    Executer("DELETE FROM pub_diffusions WHERE erreur<>0");
    ASSERT_TRUE(attendre([&] { return !programme.Publicites().CalculEnCours(); }));
    test::DialoguesCaptures dialogues;
    dialogues.RepondreToujours(QMessageBox::Yes);
    programmation->Publicites_Programmation_Recalculer->click();
    EXPECT_EQ(programmation->ImageOnglet(), kImageEnAttente);
    ASSERT_TRUE(attendre([&] { return programmation->ImageOnglet() != kImageEnAttente; }));
    EXPECT_EQ(programmation->ImageOnglet(), kImageCorrect);
    EXPECT_GT(programmation->modele()->rowCount(), 0);

    execution.arreter();
}

// Without a stored request the start shows the stored plan at once.
TEST_F(ArbresPublicitesEnCours, WithoutARequestTheStartShowsTheStoredPlan)
{
    const qint64 maintenant = MaintenantUnixLocale();
    const qint64 demain = DebutJour(maintenant + 86400);
    Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, erreur) VALUES (?, ?, 0, 0, 4)",
             {demain + 10 * 3600, maintenant});
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *programmation = fiche.findChild<TPagePubProgrammation *>();
    ASSERT_NE(programmation, nullptr);
    programme.Lancer(maintenant);

    EXPECT_FALSE(programme.Publicites().RecalculEnAttente());
    EXPECT_EQ(programmation->modele()->rowCount(), programme.Publicites().JoursAPlanifier + 1);
    EXPECT_EQ(programmation->ImageOnglet(), kImageErreur);
    execution.arreter();
}

// Deleting the last campaign clears the editor; the folder it goes back to
// is the one a first campaign gets, so the next campaign has its spots'
// folder.
TEST_F(ArbresPublicitesEnCours, ACampaignAddedAfterTheLastWasDeletedHasTheDefaultFolder)
{
    // The campaigns page asks the editor's questions.
    test::DialoguesCaptures dialogues;
    dialogues.RepondreToujours(QMessageBox::Yes);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    programme.Lancer(MaintenantUnixLocale());
    auto *page = fiche.findChild<TPagePubCampagnes *>();
    ASSERT_NE(page, nullptr);
    const QString defaut = domicile.racine() + "/home/Music/Ondivelkaster/Publicités";
    EXPECT_EQ(page->PubCampagnes_Sources->text(), defaut);

    const auto ajouter = [page](const QString &nom) {
        page->ListeCampagnes->setEditText(nom);
        ASSERT_TRUE(page->PubCampagnes_Ajouter->isEnabled());
        page->PubCampagnes_Ajouter->click();
    };
    const auto dossier = [](const QString &nom) {
        return ValeurUnique("SELECT repertoire_source FROM pub_campagnes WHERE nom=?", {nom}).toString();
    };
    ASSERT_NO_FATAL_FAILURE(ajouter("Boulangerie"));
    EXPECT_EQ(dossier("Boulangerie"), defaut);

    page->ListeCampagnes->setEditText("Boulangerie");
    ASSERT_TRUE(page->PubCampagnes_Supprimer->isEnabled());
    page->PubCampagnes_Supprimer->click();
    // The editor asked in the page's box, No by default.
    ASSERT_EQ(dialogues.boites.size(), 1);
    EXPECT_EQ(dialogues.boites[0].boite.icone, QMessageBox::Question);
    EXPECT_EQ(dialogues.boites[0].boite.defaut, QMessageBox::No);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM pub_campagnes").toInt(), 0);
    EXPECT_FALSE(page->PubCampagnes_Sources->isEnabled());
    EXPECT_EQ(page->PubCampagnes_Sources->text(), defaut);

    ASSERT_NO_FATAL_FAILURE(ajouter("Fromagerie"));
    EXPECT_EQ(dossier("Fromagerie"), defaut);
    execution.arreter();
}

// A write of the trees that the database refuses (a full disk) is not taken
// for done: the log says what was not stored, the rows stay as they were and
// the tree, rebuilt from them, shows them; a re-planning request is still
// carried out from memory.
TEST_F(ArbresPublicitesEnCours, AWriteTheDatabaseRefusesIsLoggedAndTheTreesShowWhatIsStored)
{
    const qint64 maintenant = MaintenantUnixLocale();
    ajouterDiffusionPassee(maintenant);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *programmation = fiche.findChild<TPagePubProgrammation *>();
    auto *historique = fiche.findChild<TPagePubHistorique *>();
    ASSERT_NE(programmation, nullptr);
    ASSERT_NE(historique, nullptr);
    test::DialoguesCaptures dialogues;
    dialogues.RepondreToujours(QMessageBox::Yes);
    programme.Lancer(maintenant);
    ASSERT_TRUE(
        attendre([&] { return !programme.Publicites().CalculEnCours() && programmation->modele()->rowCount() > 0; }));
    ASSERT_GT(historique->modele()->rowCount(), 0);
    const int aDiffuser = lignes("date>=?", {maintenant});

    const auto choisirPremier = [](TPageArbrePublicites *page) {
        page->vue()->selectionModel()->setCurrentIndex(page->modele()->index(0, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    const auto recalculer = [&] {
        choisirPremier(programmation);
        QMenu *menu = programmation->PopupMenuPublicites();
        auto *action = menu->findChild<QAction *>(QStringLiteral("MenuItemPublicites_Recalculer"));
        ASSERT_NE(action, nullptr);
        menu->hide();
        action->trigger();
    };
    const struct
    {
        const char *quoi;
        std::function<void()> faire;
    } cas[] = {
        {"the purge of the ad history", [&] { historique->Publicites_Historique_Vider->click(); }},
        {"the deletion of the selected ad rows",
         [&] {
             choisirPremier(historique);
             historique->MenuItemPublicites_SupprimerClick();
         }},
        {"the re-planning request of the selected days", recalculer},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.quoi);
        ASSERT_TRUE(attendre([&] { return !programme.Publicites().CalculEnCours(); }));
        AvertissementsArbres journal;
        {
            test::CommitsEnEchec disquePlein(1000000);
            c.faire();
            EXPECT_LT(disquePlein.restants(), 1000000) << "nothing was written";
        }
        EXPECT_EQ(g_avertissements, QStringList{QStringLiteral("not stored: ") + c.quoi})
            << g_avertissements.join(u'\n').toStdString();
        EXPECT_EQ(lignes("date<?", {maintenant}), 1);
        EXPECT_TRUE(historique->TexteExport(0).contains("Boulangerie"));
    }
    // The request refused by the database still runs: the planner plans
    // the day again.
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM pub_requete").toInt(), 0);
    ASSERT_TRUE(attendre(
        [&] { return !programme.Publicites().RecalculEnAttente() && !programme.Publicites().CalculEnCours(); }));
    EXPECT_EQ(lignes("date>=?", {maintenant}), aDiffuser);
    execution.arreter();
}

// An export whose file cannot be written says so, with the file and the
// system's reason; one that can be written says nothing.
TEST_F(ArbresPublicitesEnCours, AnExportThatCannotBeWrittenIsToldWithItsReason)
{
    const qint64 maintenant = MaintenantUnixLocale();
    ajouterDiffusionPassee(maintenant);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *historique = fiche.findChild<TPagePubHistorique *>();
    ASSERT_NE(historique, nullptr);
    programme.Lancer(maintenant);
    ASSERT_TRUE(attendre([&] { return historique->modele()->rowCount() > 0; }));
    auto *exporter = historique->findChild<QPushButton *>(QStringLiteral("Publicites_Historique_Exporter"));
    ASSERT_NE(exporter, nullptr);

    const QString dossierAbsent = domicile.racine() + "/absent/historique.txt";
    const QString dossier = domicile.racine() + "/un dossier.txt";
    ASSERT_TRUE(QDir().mkpath(dossier));
    const QString ecrit = domicile.racine() + "/historique.txt";
    const struct
    {
        QString chemin;
        bool echec;
    } cas[] = {{dossierAbsent, true}, {dossier, true}, {ecrit, false}};
    for (const auto &c : cas) {
        SCOPED_TRACE(c.chemin.toStdString());
        test::DialoguesCaptures dialogues;
        dialogues.ChoisirToujours(c.chemin);
        exporter->click();
        if (!c.echec) {
            EXPECT_TRUE(dialogues.boites.isEmpty());
            QFile fichier(c.chemin);
            ASSERT_TRUE(fichier.open(QIODevice::ReadOnly));
            EXPECT_TRUE(fichier.readAll().contains("Boulangerie"));
            continue;
        }
        ASSERT_EQ(dialogues.boites.size(), 1);
        test::VerifierBoiteEchecEnregistrement(dialogues.boites[0].boite, c.chemin);
    }
    EXPECT_TRUE(QFileInfo(dossier).isDir()) << "the folder in the way is left alone";
    execution.arreter();
}
