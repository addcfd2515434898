// The check boxes and radio buttons of the window act on their change of
// state: one toggled over the accessibility bus (what a screen reader's
// "toggle" does, without any click) does what a click does, in the window
// and the counters window as the program builds them; a page showing its
// settings does not act on them.
#include "advertising/ad_break_driver.h"
#include "advertising/ad_global_report.h"
#include "advertising/ad_planning_core.h"
#include "audience/listener_polling.h"
#include "foundation/ini_file.h"
#include "foundation/platform/folders.h"
#include "foundation/platform/program.h"
#include "history/history_update.h"
#include "history/intro_counters.h"
#include "history/shared_upload.h"
#include "history/ui/counters_window.h"
#include "history/ui/intro_timing_page.h"
#include "media/cron_task.h"
#include "shell/data_folder.h"
#include "shell/installation.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/main_window.h"
#include "shell/ui/side_windows.h"
#include "titling/titling.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <gtest/gtest.h>

#include <functional>

using namespace ondi;

namespace {

// The accessible "toggle" of a box or a radio button, as the bus sends it.
void basculerParLeBus(QAbstractButton *bouton)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(bouton);
    ASSERT_NE(interface, nullptr);
    QAccessibleActionInterface *actions = interface->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
}

// A run with the custom messages on, its window and its counters window.
class BasculeAccessible : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(test::ExecutionProgramme::preparerParametres([](TFichierIni &ini) {
            ini.EcrireBooleen(QString::fromUtf8(kSectionOptions), QStringLiteral("Messages animateurs"), true);
        }));
        ASSERT_NO_FATAL_FAILURE(m_execution.demarrerAvecFenetre());
        m_fiche = m_execution.fiche();
        m_compteurs = std::make_unique<TFicheCompteurs>(m_programme.Compteurs());
        shell::RelierFicheCompteurs(m_programme, *m_fiche, *m_compteurs);
    }

    // The counters window goes before the run, as at the end of the program.
    void TearDown() override
    {
        if (m_fiche)
            shell::DelierFicheCompteurs(m_programme, *m_fiche, *m_compteurs);
        m_compteurs.reset();
        m_execution.fermer();
    }

    template<typename T> T *controle(const char *nom) const { return m_fiche->findChild<T *>(QLatin1String(nom)); }

    test::DomicileTemporaire m_domicile;
    test::ExecutionFenetre m_execution;
    TProgramme &m_programme = m_execution.programme();
    TFicheOndivelkaster *m_fiche = nullptr;
    std::unique_ptr<TFicheCompteurs> m_compteurs;
};

} // namespace

TEST_F(BasculeAccessible, EachBoxDoesWhatItsClickDoes)
{
    TProgramme &p = m_programme;
    const QString demarrage = DossierSpecial(Dossier::Demarrage);
    auto *infoMaintenance = controle<QLabel>("Serveurs_LabelMaintenanceInfo");
    auto *graphique2 = controle<QWidget>("Serveurs_GraphiquePanneau2");
    ASSERT_TRUE(infoMaintenance && graphique2);
    const bool envoiBDD = p.Historique().EnvoiBDD.OptionEnvoiBDD;
    struct Cas
    {
        const char *nom;
        // The box's effect has happened (false before the toggle).
        std::function<bool()> effet;
    };
    const Cas cas[] = {
        // History: the counters window comes up; the ads icon is shown
        // again at the driver's next tick.
        {"IntroTiming_AfficherCheckbox", [&] { return m_compteurs->isVisible() && p.Compteurs().Reglages.Visible; }},
        {"IntroTiming_Options_PublicitesCheckbox",
         [&] { return p.Compteurs().Reglages.Publicites && p.EcransPublicitaires().DerniereMinuteCompteurs == -1; }},
        {"Options_Option5", [&] { return p.Historique().EnvoiBDD.OptionEnvoiBDD != envoiBDD; }},
        {"Playlist_Historique_Affichage2", [&] { return !p.Historique().Reglages.AffichageAujourdhui; }},
        // Shell: the session's start entry is written at once.
        {"Options_Option1", [&] { return RaccourciPresent(CheminExecutable(), demarrage); }},
        // Titling, media, advertising: the tools switch on.
        {"Message_Outil", [&] { return p.Titrage().Messages.Reglages.Outil; }},
        {"Cron_Outil", [&] { return p.Cron().Reglages.Actif; }},
        {"Pub_Outil", [&] { return p.Publicites().Configuration.Reglages.Actif; }},
        {"Publicite_RapportGlobal_Regroupement2",
         [&] { return p.Publicites().RapportGlobal.Reglages.Regroupement == kRegroupementPubParCampagne; }},
        // Audience: the second chart shows, the maintenance says what it
        // would do.
        {"Serveurs_GraphiqueSwitch",
         [&] { return p.ReglagesAudience().Graphiques.DeuxGraphiques && !graphique2->isHidden(); }},
        {"Serveurs_StockageTransparent", [&] { return p.ReglagesAudience().Graphiques.Transparent; }},
        {"Serveurs_Maintenance1", [&] { return !infoMaintenance->text().isEmpty(); }},
    };
    p.EcransPublicitaires().DerniereMinuteCompteurs = 1000;
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        auto *bouton = controle<QAbstractButton>(c.nom);
        ASSERT_NE(bouton, nullptr);
        if (QLatin1String(c.nom) == QLatin1String("Options_Option5") && HoteServeurEditeur().isEmpty()) {
            // A build without the publisher's server offers no upload.
            EXPECT_FALSE(bouton->isEnabled());
            continue;
        }
        ASSERT_FALSE(c.effet());
        basculerParLeBus(bouton);
        EXPECT_TRUE(c.effet());
    }
}

// Every box and radio button that acts on its change of state is named for
// a screen reader (its caption, its label's buddy or its accessible name).
TEST_F(BasculeAccessible, EveryBoxThatActsIsNamed)
{
    for (const char *nom : {"Playlist_Historique_Affichage1",
                            "Playlist_Historique_Affichage2",
                            "Options_Option5",
                            "IntroTiming_AfficherCheckbox",
                            "IntroTiming_ProchainTitreCheckbox",
                            "IntroTiming_TitreCheckbox",
                            "IntroTiming_ArtisteCheckbox",
                            "IntroTiming_Options_TransparenteCheckbox",
                            "IntroTiming_Options_PublicitesCheckbox",
                            "IntroTiming_Emissions_MontrerCheckbox",
                            "Cron_Outil",
                            "Telechargements_Date",
                            "PodCast_Mono",
                            "PodCast_Stereo",
                            "Enregistrement_Enregistrer",
                            "Enregistrement_OptionFTP",
                            "Options_Option1",
                            "Options_Option2",
                            "Serveurs_GraphiqueActuel",
                            "Serveurs_GraphiqueLies",
                            "Serveurs_GraphiqueSwitch",
                            "Serveurs_StockageLisse",
                            "Serveurs_StockageCourbeUnique",
                            "Serveurs_StockageRecord",
                            "Serveurs_StockageTransparent",
                            "Serveurs_Maintenance1",
                            "Serveurs_Maintenance2",
                            "Serveurs_Maintenance3",
                            "Serveurs_Maintenance4",
                            "Serveurs_Actif",
                            "ServeurActif",
                            "Message_Outil",
                            "Pub_Outil",
                            "Publicite_RapportGlobal_Option1_Radio",
                            "Publicite_RapportGlobal_Historique",
                            "Publicite_RapportGlobal_Programmation",
                            "Publicite_RapportGlobal_Option2_Radio",
                            "Publicite_RapportGlobal_Regroupement1",
                            "Publicite_RapportGlobal_Regroupement2",
                            "Publicite_RapportGlobal_Regroupement3"}) {
        auto *bouton = controle<QAbstractButton>(nom);
        ASSERT_NE(bouton, nullptr) << nom;
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(bouton);
        ASSERT_NE(interface, nullptr) << nom;
        EXPECT_FALSE(interface->text(QAccessible::Name).trimmed().isEmpty()) << nom;
    }
}

// The page's own refresh (after a load) shows the settings without acting:
// the window asked for stays hidden until the operator asks; the window's
// own state (from a broadcast) shows in the box without coming back to it.
TEST_F(BasculeAccessible, ThePagesRefreshShowsWithoutActing)
{
    TCompteursIntro &compteurs = m_programme.Compteurs();
    auto *page = m_fiche->findChild<TPageIntroTiming *>();
    auto *afficher = controle<QAbstractButton>("IntroTiming_AfficherCheckbox");
    ASSERT_TRUE(page && afficher);
    int changements = 0;
    QObject::connect(&compteurs, &TCompteursIntro::VisibiliteChangee, afficher, [&] { ++changements; });

    compteurs.Reglages.Visible = true;
    page->Actualiser();
    EXPECT_TRUE(afficher->isChecked());
    EXPECT_FALSE(m_compteurs->isVisible());
    EXPECT_EQ(changements, 0);

    compteurs.Reglages.Visible = false;
    page->Actualiser();
    compteurs.DefinirVisible(true);
    EXPECT_TRUE(afficher->isChecked());
    EXPECT_TRUE(m_compteurs->isVisible());
    EXPECT_EQ(changements, 1) << "the box followed the window without asking again";

    basculerParLeBus(afficher);
    EXPECT_FALSE(m_compteurs->isVisible());
    EXPECT_FALSE(compteurs.Reglages.Visible);
}
