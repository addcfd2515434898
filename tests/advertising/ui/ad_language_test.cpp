// The advertising page under another language: captions, accessible names,
// list items and the texts composed from them take the new texts at once,
// the selections stay, and French comes back the same way.
#include "advertising/ad_campaign_editor.h"
#include "advertising/ad_lists.h"
#include "advertising/ad_model.h"
#include "advertising/ad_planning_core.h"
#include "advertising/fake_interface_tools.h"
#include "advertising/ui/ad_campaigns_page.h"
#include "advertising/ui/ad_config_page.h"
#include "advertising/ui/ad_global_report_page.h"
#include "advertising/ui/ad_page.h"
#include "advertising/ui/ad_tree_model.h"
#include "advertising/ui/ad_tree_pages.h"
#include "advertising/ui/ad_web_access.h"
#include "advertising/ui/advertiser_report_tab.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "support/database_fixture.h"
#include "support/language_support.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ondi;

namespace {

// Switches the texts of a fully built advertising page and reads them back from its controls in
// three passes: French, replaced texts, French again. SetUp fills the database, loads the lists,
// then builds the editor and the page on top of them, so that captions composed from data have
// something to show. The test is one table whose rows each know how to read a text from the live
// page, so the same rows serve all passes. Texts and registries are shared by the whole program,
// which is why TearDown puts them back.
class LanguePublicites : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        pub = std::make_unique<TPlanificationPublicites>();
        pub->JoursAPlanifier = 1;
        pub->Configuration.Outils = test::OutilsSimples(nullptr);
        pub->Configuration.Reglages.NomGenerique = QStringLiteral("pub_");
        // This number comes back in the composed caption of text 580, as "3 ahead" and "3 minutes
        // avant".
        pub->Configuration.CopieEcrans = 3;
        Executer("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe, actif) VALUES "
                 "(1, 'Dupont', '', '', '', -1)");
        // Advertiser 0 makes this a self-promotion campaign. The day mask 3 is 1 + 2, the first
        // two days of the week, which the test finds selected as Monday and Tuesday.
        Executer("INSERT INTO pub_campagnes (id, nom, repertoire_source, actif, id_annonceur, diffusion_jours, "
                 "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) VALUES "
                 "(1, 'Radio', '/b', -1, 0, 3, 16777215, 0, 0, 0, 0, '')");
        // Tomorrow at 10:00 local time: a day is added to now, cut back to midnight, then ten
        // hours are added. The text of the break has to show this hour.
        demain = DebutJour(MaintenantUnixLocale() + 86400) + 10 * 3600;
        Executer("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne) VALUES (?, ?, 1, 1)",
                 {demain, demain - 86400});
        // The lists are registered before they are loaded, and loaded before the editor starts on
        // them; in another order the editor would find them empty.
        InscrireListesPublicites(RegistreListes(), listes, *pub);
        ASSERT_TRUE(ChargerListe(kListeAnnonceurs));
        ASSERT_TRUE(ChargerListe(kListeCampagnes));
        editeur = std::make_unique<TEditeurCampagnes>(listes);
        editeur->Initialiser();
        page = std::make_unique<TPagePublicites>(*pub);
        page->AjouterPagesCampagnes(*editeur, nullptr);
        // As the start fills them.
        page->pageProgrammation()->ConstruireArbreProgrammation();
        // Both trees are built here, since the test reads a break's text from the programme tree.
        page->pageHistorique()->ActualiserHistoriquePublicites();
    }
    // Undone from the top down: the page uses the editor, and the editor uses the lists. The
    // French texts are restored before the refresh, so a test that stopped halfway doesn't leave
    // its replaced texts to the next one.
    void TearDown() override
    {
        page.reset();
        editeur.reset();
        RegistreListes().Vider();
        pub.reset();
        RetablirTextesFrancais();
        RegistreTraduction().Actualiser();
        FixtureBase::TearDown();
    }

    // Looks the control up by object name on each call. A missing one is reported by its name, and
    // null is returned, because an ASSERT can't be used in a function that returns a value.
    template<class T> T *controle(const char *nom) const
    {
        T *w = page->findChild<T *>(QLatin1String(nom));
        EXPECT_NE(w, nullptr) << nom;
        return w;
    }
    // Captions are found through the control they are attached to as buddy, so the label needs no
    // name of its own. The first match is taken; if there is none, the failure is recorded and
    // null returned.
    QLabel *etiquetteDe(const char *nom) const
    {
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->buddy() && label->buddy()->objectName() == QLatin1String(nom))
                return label;
        ADD_FAILURE() << "no caption for " << nom;
        return nullptr;
    }
    // The text of the first break of tomorrow in the programme.
    QString texteEcran() const
    {
        TPagePubProgrammation *p = page->pageProgrammation();
        // The text is taken from the model, as the view would show it. The fixture plans a single
        // break, so the first one met is tomorrow's at 10:00. Without any break the empty string
        // returned makes the comparison fail.
        for (const TNoeudPublicite *n : p->arbre().Noeuds())
            if (n->Donnees.Nature == kNatureEcran)
                return p->modele()->data(p->modele()->indexDe(n)).toString();
        return {};
    }

    // Declared in the order they depend on each other, which is the order SetUp fills them in.
    std::unique_ptr<TPlanificationPublicites> pub;
    TListesPublicites listes;
    std::unique_ptr<TEditeurCampagnes> editeur;
    std::unique_ptr<TPagePublicites> page;
    qint64 demain = 0;
};

TEST_F(LanguePublicites, CaptionsNamesItemsAndComposedTextsFollowTheLanguage)
{
    TPagePubCampagnes *campagnes = page->pageCampagnes();
    TPageRapportPubliciteGlobal *global = page->pageRapportGlobal();
    // The self-promotion campaign shows its pseudo-advertiser, selected;
    // Monday and Tuesday are its days.
    ASSERT_EQ(campagnes->ListeAnnonceurs->currentText(), LibelleAutopromotion());
    // The selected days come from the campaign's mask. If they were missing here, the later check
    // that the selection stays would prove nothing.
    ASSERT_EQ(campagnes->PubCampagnesDiffusions_Jours->selectedItems().size(), 2);
    QListWidget *tri = global->Publicite_RapportGlobal_ClassementListe;
    tri->setCurrentRow(1);
    // The criterion's key is kept, not its text, because the text changes with the language and
    // the key must not.
    const QString triCourant = tri->item(1)->data(Qt::UserRole).toString();

    // One row per place where a text shows. The reader is a function and not a value because it
    // runs once in each pass, and the page has to be asked again every time.
    const struct
    {
        // A number may appear in several rows, one for each control that shows it. Those rows
        // carry the same new text, so setting it more than once changes nothing.
        int numero;
        QString valeur;
        std::function<QString()> lu;
        // Differs from valeur where the page composes its caption: "Format %s." has to be read as
        // "Format MP3.", and "Self-promotion" as "* Self-promotion *".
        QString attendu;
        // Expected both before the switch and after the return, so a caption that loses its
        // composition on the way back is caught as well.
        QString francais;
    } cas[] = {
        // A caption, and one text that goes to two buttons.
        {572, "Tool on", [&] { return test::Legende(controle<QWidget>("Pub_Outil")); }, "Tool on", "Outil actif"},
        {903, "Try", [&] { return test::Legende(controle<QWidget>("PubConfig_ClasseurInterface_Page1_FichierTest")); },
         "Try", "Test"},
        {903, "Try", [&] { return test::Legende(controle<QWidget>("Publicites_AccesWeb_URLTest")); }, "Try", "Test"},
        // A label names its control for the screen reader too.
        {622, "Script URL:", [&] { return test::Legende(etiquetteDe("Publicites_AccesWeb_URL")); },
         "Script URL:", "URL du script :"},
        {622, "Script URL:", [&] { return controle<QWidget>("Publicites_AccesWeb_URL")->accessibleName(); },
         "Script URL:", "URL du script :"},
        {907, "Ad minutes", [&] { return controle<QWidget>("PubConfig_Minutes")->accessibleName(); }, "Ad minutes",
         "Minutes des écrans publicitaires"},
        // Composed captions: "%s" left empty, a folder's kind over its
        // second line, the lead minutes, the files' format.
        {570, "One playlist file %s", [&] { return test::Legende(controle<QWidget>("PubConfig_Mode1Label")); },
         "One playlist file", "Un fichier playlist"},
        {577, "Openers", [&] { return test::Legende(etiquetteDe("PubConfig_Decrochages")); },
         "Openers\nRépertoire :", "Décrochages (jingles d'ouverture)\nRépertoire :"},
        {577, "Openers", [&] { return controle<QWidget>("PubConfig_Decrochages")->accessibleName(); }, "Openers",
         "Décrochages (jingles d'ouverture)"},
        {580, "Minutes (%s ahead):", [&] { return test::Legende(controle<QWidget>("PubConfig_Minutes_Label")); },
         "Minutes (3 ahead):", "Minutes des écrans de chaque heure (fichiers préparés 3 minutes avant) :"},
        {574, "Format %s.", [&] { return test::Legende(controle<QWidget>("PubConfig_ClasseurInterface_Page2_Infos")); },
         "Format MP3.", "Le logiciel de diffusion doit lire ces fichiers dans l'ordre ; ils sont au format MP3."},
        // The campaigns page: a group, its label, the days, the
        // self-promotion item, a button's own name.
        {558, "Campaign", [&] { return test::Legende(controle<QWidget>("PubCampagnes_Groupe")); }, "Campaign",
         "Campagne"},
        {558, "Campaign", [&] { return test::Legende(etiquetteDe("ListeCampagnes")); }, "Campaign :", "Campagne :"},
        {1, "Monday", [&] { return campagnes->PubCampagnesDiffusions_Jours->item(0)->text(); }, "Monday", "Lundi"},
        {555, "Self-promotion", [&] { return campagnes->ListeAnnonceurs->itemText(0); }, "* Self-promotion *",
         "* Autopromotion *"},
        {555, "Self-promotion", [&] { return campagnes->ListeAnnonceurs->currentText(); }, "* Self-promotion *",
         "* Autopromotion *"},
        {927, "Delete advertiser", [&] { return campagnes->PubCampagnesAnnonceurs_Supprimer->accessibleName(); },
         "Delete advertiser", "Supprimer l'annonceur"},
        // The trees: a page's tab, a menu item, a node's text.
        {596, "Schedule",
         [&] { return page->classeur()->tabText(page->classeur()->indexOf(page->pageProgrammation())); }, "Schedule",
         "Programmation"},
        {606, "Up", [&] { return page->pageProgrammation()->PopupMenuPublicites()->actions().at(0)->text(); }, "Up",
         "Monter"},
        {593, "Break %s at %s", [&] { return texteEcran(); }, "Break 1 at 10:00", "Ecran n°1 en diffusion à 10:00"},
        // The reports: their tabs, the sort list's items, a label composed
        // from the advertiser group's caption.
        {931, "Reports", [&] { return page->classeur()->tabText(page->classeur()->count() - 1); }, "Reports",
         "Rapports"},
        {946, "By advertiser", [&] { return controle<QTabWidget>("ClasseurRapportPublicites")->tabText(0); },
         "By advertiser", "Rapports par annonceur"},
        {581, "Advertiser", [&] { return tri->item(2)->text(); }, "Advertiser", "Annonceur"},
        {581, "Advertiser", [&] { return test::Legende(controle<QWidget>("Publicite_RapportAnnonceur_Label")); },
         "Advertiser :", "Annonceur :"},
        {94, "None", [&] { return test::Legende(global->Publicite_RapportGlobal_Regroupement1); }, "None", "Aucun"},
    };
    // A row that is already wrong in French fails here, marked "before", and isn't mistaken for a
    // fault of the switch.
    for (const auto &c : cas)
        EXPECT_EQ(c.lu(), c.francais) << "STRING" << c.numero << " before";

    {
        // Every new text is stored before the pages are refreshed, so captions made from more than
        // one text never mix two languages. The block's end destroys anglais, and that brings
        // French back.
        for (const auto &c : cas)
            DefinirTexte(c.numero, c.valeur);
        // The texts above in force on every page, French back after the block.
        const test::LangueAppliquee anglais({});
        // No page is rebuilt by the test between the passes: the controls read here are the ones
        // that showed French.
        for (const auto &c : cas)
            EXPECT_EQ(c.lu(), c.attendu) << "STRING" << c.numero;
        // Nothing the user chose moved.
        EXPECT_EQ(campagnes->PubCampagnesDiffusions_Jours->selectedItems().size(), 2);
        // The count alone would also accept two other days, so Monday itself is checked.
        EXPECT_TRUE(campagnes->PubCampagnesDiffusions_Jours->item(0)->isSelected());
        // Compared by index, since the item's text has just changed.
        EXPECT_EQ(campagnes->ListeAnnonceurs->currentIndex(), 0);
        // The editor keeps its own index. Rewriting the items of a combo box can signal a change
        // of choice, and the editor must not have taken it for one.
        EXPECT_EQ(editeur->IndexAnnonceur, 0);
        EXPECT_EQ(tri->currentRow(), 1);
        // The row number alone would not show that the items had been put back in another order.
        EXPECT_EQ(tri->item(1)->data(Qt::UserRole).toString(), triCourant);
    }
    // Runs after the block, when the replaced texts are no longer in force, with the same readers
    // on the same controls.
    for (const auto &c : cas)
        EXPECT_EQ(c.lu(), c.francais) << "STRING" << c.numero << " back";
}

} // namespace
