/*
 * Drives the advertiser report tab, first alone and then inside the advertising page. The tab
 * works on a report object held by the fixture, whose search worker supplies the rows of the
 * advertiser combo. That worker is started once the database is filled and stopped before the
 * database is torn down. The first test picks an advertiser, then changes the options step by step
 * to see when a report can be generated; each step starts from the state the previous one left.
 */
#include "advertising/ui/advertiser_report_tab.h"

#include "advertising/ad_model.h"
#include "advertising/ad_planning_core.h"
#include "advertising/ui/ad_page.h"
#include "foundation/database.h"
#include "support/database_fixture.h"
#include "support/environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace ondi {
namespace {

class OngletRapportAnnonceur : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Executer(QStringLiteral("INSERT INTO `pub_annonceurs` (`nom`, `commentaire`, `login`, `passe`) "
                                "VALUES ('Boulangerie', '', '', '')"));
        rapport.RechercheAnnonceurs.Demarrer();
    }
    void TearDown() override
    {
        ArreterThread(rapport.RechercheAnnonceurs.ThreadRecherche);
        FixtureBase::TearDown();
    }

    TRapportAnnonceur rapport;
};

TEST_F(OngletRapportAnnonceur, TheSelfPromotionIsOfferedAndTheChoicesDriveTheControls)
{
    TOngletRapportAnnonceur onglet(rapport);
    QComboBox *combo = onglet.Annonceurs();
    EXPECT_EQ(combo->maxVisibleItems(), 20);
    // The rows come from the search worker, so the test runs the event loop until the single
    // expected row has arrived.
    combo->setEditText(QStringLiteral("* a"));
    ASSERT_TRUE(test::Attendre([&] {
        QApplication::processEvents();
        return combo->count() == 1;
    }));
    EXPECT_EQ(combo->itemText(0), LibelleAutopromotion());
    // Typed text is not yet a choice: generating stays off until a row is selected.
    EXPECT_FALSE(onglet.Generer()->isEnabled());
    combo->setCurrentIndex(0);
    EXPECT_EQ(combo->currentText(), LibelleAutopromotion());
    EXPECT_TRUE(onglet.Generer()->isEnabled());

    // The controls are reached by object name, so these names must stay in step with the tab;
    // findChild returns null for a name it does not find.
    auto *detail = onglet.findChild<QCheckBox *>(QStringLiteral("Publicite_RapportAnnonceur_Detail"));
    auto *global = onglet.findChild<QCheckBox *>(QStringLiteral("Publicite_RapportAnnonceur_Global"));
    auto *historique = onglet.findChild<QCheckBox *>(QStringLiteral("Publicite_RapportAnnonceur_Historique"));
    auto *programmation = onglet.findChild<QCheckBox *>(QStringLiteral("Publicite_RapportAnnonceur_Programmation"));
    auto *periode = onglet.findChild<QRadioButton *>(QStringLiteral("Publicite_RapportAnnonceur_Option2_Radio"));
    auto *groupe1 = onglet.findChild<QGroupBox *>(QStringLiteral("Publicites_RapportAnnonceur_Options_Groupe1"));
    auto *groupe2 = onglet.findChild<QGroupBox *>(QStringLiteral("Publicites_RapportAnnonceur_Options_Groupe2"));
    auto *saut = onglet.findChild<QCheckBox *>(QStringLiteral("Publicite_RapportAnnonceur_Saut"));

    // Detail with the sections option and neither box: off, even with global.
    historique->setChecked(false);
    programmation->setChecked(false);
    EXPECT_TRUE(global->isChecked());
    EXPECT_FALSE(onglet.Generer()->isEnabled());
    // The period option needs neither sections box, so generating comes back while both are still
    // unchecked. The choice reaches the report's settings at once.
    periode->setChecked(true);
    EXPECT_TRUE(onglet.Generer()->isEnabled());
    EXPECT_TRUE(rapport.Reglages.Choix.ParPeriode);
    // Without the detail the groups go off with their controls.
    detail->setChecked(false);
    EXPECT_FALSE(groupe1->isEnabled());
    EXPECT_FALSE(groupe2->isEnabled());
    EXPECT_FALSE(historique->isEnabled());
    EXPECT_FALSE(saut->isEnabled());
    // With the detail off, the global part is enough by itself and the unchecked sections boxes no
    // longer count. Unchecking it next leaves nothing to report.
    EXPECT_TRUE(onglet.Generer()->isEnabled());
    global->setChecked(false);
    EXPECT_FALSE(onglet.Generer()->isEnabled());
    // A box of the sections group selects its option.
    detail->setChecked(true);
    // The period option is still selected from the earlier step, so its deselection below can only
    // come from checking this box.
    historique->setChecked(true);
    EXPECT_FALSE(periode->isChecked());
    EXPECT_TRUE(onglet.Generer()->isEnabled());
}

TEST_F(OngletRapportAnnonceur, TheAdvertisingPageHoldsTheTabInItsReportsPage)
{
    TPlanificationPublicites planification;
    TPagePublicites page(planification);
    auto *rapports = page.findChild<QWidget *>(QStringLiteral("PagePubRapports"));
    ASSERT_NE(rapports, nullptr);
    auto *classeur = rapports->findChild<QTabWidget *>(QStringLiteral("ClasseurRapportPublicites"));
    ASSERT_NE(classeur, nullptr);
    // The report tab must be the first of the notebook, and the very object the page hands out.
    EXPECT_EQ(classeur->widget(0), page.ongletRapportAnnonceur());
    EXPECT_EQ(classeur->tabText(0), QStringLiteral("Rapports par annonceur"));
    EXPECT_EQ(page.ongletRapportAnnonceur()->objectName(), QStringLiteral("PageRapportPubliciteAnnonceur"));
}

} // namespace
} // namespace ondi
