// The history pages under another language: captions, hints, names, column
// captions and the texts composed from captions follow the language applied,
// and come back in French.
#include "foundation/texts.h"
#include "foundation/translation_registry.h"
#include "history/history_update.h"
#include "history/intro_counters.h"
#include "history/playlist_columns.h"
#include "history/playlist_editing.h"
#include "history/ui/history_page.h"
#include "history/ui/import_export_page.h"
#include "history/ui/intro_timing_page.h"
#include "history/ui/isrc_window.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "support/language_support.h"
#include "support/database_fixture.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Where a control shows a text.
enum class TCible { Texte, Bulle, Nom, Titre, Legende };

// One expected text, with both languages side by side. The same table is checked once under the
// applied language and once after it has gone, so both passes look at the same controls.
struct TAttente
{
    const char *Controle; // object name
    TCible Cible;
    // Holds "EN" and the text's number. A composed text repeats the pattern, as in "EN238 (EN406
    // 3)", and a TCible::Legende entry joins the label's text and the control's accessible name
    // with '|'.
    QString Anglais;
    QString Francais;
};

// Returns what the control shows at the place asked for. A control that is not found gives a
// readable marker such as "<no ISRC_Copier>", so the comparison fails with its name in the message
// instead of crashing on a null pointer.
QString lire(QWidget *racine, const TAttente &a)
{
    // findChild looks at descendants alone, so the root's own name is compared first. The tables
    // need this for entries such as "PageHistorique", which name the page itself.
    auto *w = racine->objectName() == QLatin1String(a.Controle)
        ? racine
        : racine->findChild<QWidget *>(QLatin1String(a.Controle));
    if (!w)
        return QStringLiteral("<no %1>").arg(QLatin1String(a.Controle));
    switch (a.Cible) {
    case TCible::Texte:
        return test::Legende(w);
    case TCible::Bulle:
        return w->toolTip();
    case TCible::Nom:
        return w->accessibleName();
    case TCible::Titre:
        // A control that is not a group box gives an empty text, which matches none of the titles
        // expected here.
        return qobject_cast<QGroupBox *>(w) ? qobject_cast<QGroupBox *>(w)->title() : QString();
    case TCible::Legende:
        // The caption tied to the control, which also names it.
        for (QLabel *l : racine->findChildren<QLabel *>())
            if (l->buddy() == w)
                return l->text() + u'|' + w->accessibleName();
        // Reached when no label under the root has this control as its buddy, so a lost link
        // between caption and control fails the test even if both texts are right.
        return QStringLiteral("<no caption>");
    }
    return {};
}

// Every text of the pages gets "EN" and its number, as a language would.
class PagesLangue : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // French is put back before a test builds its pages, so the French expectations do not
        // depend on what ran earlier in the same process.
        RetablirTextesFrancais();
        // A fatal failure inside the base set-up returns from that function alone. The macro makes
        // this SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
    }
    void TearDown() override
    {
        // The texts go back to French before the registry is refreshed, so that the refresh runs
        // with French in place. Both happen before the base class tears down.
        RetablirTextesFrancais();
        RegistreTraduction().Actualiser();
        FixtureBase::TearDown();
    }
    // The language in force while it lives; French is back on every page
    // once it goes.
    static test::LangueAppliquee anglais()
    {
        // Each text is built from its own number, so a failed comparison shows which number the
        // page used. The caller has to keep the result in a named variable: a discarded temporary
        // would end the language at the end of its statement. A number that a new expectation
        // relies on must be added here too.
        return test::LangueAppliquee(
            {{9, "EN9"},     {232, "EN232"}, {233, "EN233"}, {234, "EN234"}, {235, "EN235"}, {236, "EN236"},
             {238, "EN238"}, {239, "EN239"}, {240, "EN240"}, {241, "EN241"}, {242, "EN242"}, {243, "EN243"},
             {244, "EN244"}, {256, "EN256"}, {263, "EN263"}, {264, "EN264"}, {265, "EN265"}, {266, "EN266"},
             {267, "EN267"}, {268, "EN268"}, {269, "EN269"}, {270, "EN270"}, {271, "EN271"}, {274, "EN274"},
             {275, "EN275"}, {285, "EN285"}, {286, "EN286"}, {293, "EN293"}, {298, "EN298"}, {302, "EN302"},
             {404, "EN404"}, {405, "EN405"}, {406, "EN406"}, {407, "EN407"}, {416, "EN416"}, {418, "EN418"},
             {421, "EN421"}, {426, "EN426"}, {427, "EN427"}, {428, "EN428"}, {429, "EN429"}, {430, "EN430"},
             {435, "EN435"}, {436, "EN436"}, {439, "EN439"}, {443, "EN443"}, {444, "EN444"}, {447, "EN447"},
             {449, "EN449"}, {451, "EN451"}, {454, "EN454"}, {457, "EN457"}, {458, "EN458"}, {459, "EN459"},
             {460, "EN460"}, {461, "EN461"}, {462, "EN462"}, {463, "EN463"}, {464, "EN464"}, {465, "EN465"},
             {467, "EN467"}, {468, "EN468"}, {469, "EN469"}, {470, "EN470"}, {471, "EN471"}, {472, "EN472"},
             {473, "EN473"}, {474, "EN474"}, {488, "EN488"}, {490, "EN490"}, {529, "EN529"}, {532, "EN532"},
             {750, "EN750"}, {751, "EN751"}, {752, "EN752"}, {753, "EN753"}, {754, "EN754"}, {755, "EN755"},
             {756, "EN756"}, {757, "EN757"}, {758, "EN758"}, {759, "EN759"}, {760, "EN760"}, {761, "EN761"},
             {762, "EN762"}, {763, "EN763"}, {764, "EN764"}, {765, "EN765"}, {766, "EN766"}, {767, "EN767"},
             {768, "EN768"}, {769, "EN769"}, {770, "EN770"}, {771, "EN771"}, {772, "EN772"}, {773, "EN773"},
             {774, "EN774"}, {775, "EN775"}, {776, "EN776"}, {777, "EN777"}, {778, "EN778"}, {779, "EN779"},
             {780, "EN780"}, {781, "EN781"}, {782, "EN782"}, {783, "EN783"}, {784, "EN784"}, {785, "EN785"},
             {786, "EN786"}, {787, "EN787"}, {788, "EN788"}, {789, "EN789"}, {790, "EN790"}, {791, "EN791"},
             {792, "EN792"}});
    }
    // Compares every entry of the table with the page. EXPECT rather than ASSERT lets one run
    // report all the wrong controls, and the message adds the control's name and the place as its
    // enum number, for example 4 for TCible::Legende.
    static void verifier(QWidget *racine, const QList<TAttente> &attentes, bool anglais)
    {
        for (const TAttente &a : attentes)
            EXPECT_EQ(lire(racine, a).toStdString(), (anglais ? a.Anglais : a.Francais).toStdString())
                << a.Controle << " " << int(a.Cible);
    }

    // A member of the fixture, so it outlives the pages that the test bodies create from it as
    // locals.
    TMiseAJourHistorique historique;
};

TEST_F(PagesLangue, TheHistoryPageFollowsTheLanguageWithItsComposedGroupAndTab)
{
    // Set before the page is built. The 3 turns up again in the composed group title, "EN238
    // (EN406 3)" and then "(Nombre de jours : 3)".
    historique.Reglages.JoursHistorique = 3;
    QTabWidget onglets;
    // The tab widget takes ownership of the page in addTab, so the page is deleted with it and
    // needs no delete here.
    auto *page = new TPageHistorique(historique);
    onglets.addTab(page, page->windowTitle());
    const QList<TAttente> attentes = {
        {"PageHistorique", TCible::Texte, "EN233", "Historique"},
        {"Playlist_Historique_Rechercher", TCible::Texte, "EN263", "Rechercher"},
        {"Playlist_Historique_Rechercher_Edit", TCible::Bulle, "EN266", "Texte à rechercher dans l'historique"},
        {"Playlist_Historique_Vider", TCible::Nom, "EN293", "Vider l'historique"},
        {"Playlist_Historique_Affichage", TCible::Titre, "EN234", "Affichage"},
        {"Playlist_Historique_Affichage1", TCible::Texte, "EN404", "Aujourd'hui"},
        {"Playlist_Historique_NbJours", TCible::Legende, "EN406|EN406", "Nombre de jours :|Nombre de jours :"},
        {"Playlist_Historique_ArchivageRepertoire", TCible::Legende, "EN256|EN256", "Répertoire :|Répertoire :"},
        {"Playlist_Historique_ArchivageRepertoire2", TCible::Bulle, "EN752", "Choisir le répertoire d'archivage"},
        {"Playlist_IgnorerMiseAJourEmissionCheckBox", TCible::Texte, "EN792",
         "Ne pas mettre à jour la playlist lors d'une émission"},
        {"Playlist_EnregistrementIntervalle", TCible::Legende, "EN239|EN239",
         "Intervalle (minutes) :|Intervalle (minutes) :"},
        {"Playlist_EnregistrementURLTest", TCible::Texte, "EN460", "Tester"},
        {"Playlist_EnregistrementMAJ", TCible::Bulle, "EN244", "Publier l'historique maintenant"},
        // Composed from the publication's caption and the days' caption.
        {"Playlist_Historique_GroupeEnregistrement", TCible::Titre, "EN238 (EN406 3)",
         "Enregistrement HTML/XML (Nombre de jours : 3)"},
    };
    {
        // The block sets how long the language lasts. Its destruction at the closing brace is what
        // brings French back for the checks that follow.
        const test::LangueAppliquee langue = anglais();
        verifier(page, attentes, true);
        // addTab received the window title as a plain string, so the tab does not follow the page
        // by itself. This check fails if the page is translated and its tab keeps the old caption.
        EXPECT_EQ(onglets.tabText(0).toStdString(), "EN233");
        EXPECT_EQ(page->Grille()->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "EN235");
    }
    // The same page object is read again, without being rebuilt, which proves that the change
    // works in both directions on live widgets.
    verifier(page, attentes, false);
    EXPECT_EQ(onglets.tabText(0).toStdString(), "Historique");
    EXPECT_EQ(page->Grille()->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "Artiste");
}

TEST_F(PagesLangue, ThePlaylistPageRenamesItsControlsColumnsAndMenus)
{
    // Built while French is in force and kept through both passes, so the test covers renaming
    // existing controls and not merely building them in another language.
    TPagePlaylist page(historique);
    const QList<TAttente> attentes = {
        {"PagePlaylist", TCible::Texte, "EN232", "Playlist"},
        {"Playlist_Infobulles", TCible::Texte, "EN268", "Montrer les infobulles"},
        {"Playlist_Vider", TCible::Bulle, "EN271", "Supprimer toutes les données de la playlist"},
        {"Playlist_CD", TCible::Nom, "EN286", "Analyser un CD Audio..."},
        {"Playlist_Edit", TCible::Nom, "EN275", "Texte à rechercher"},
        {"PlaylistVisible_Label", TCible::Texte, "EN274",
         "La base des titres est vide : chaque titre y entre à sa première diffusion."},
    };
    // Looks the column up in the model at each call, so it sees the captions in force at that
    // moment. Group and title are joined with '/', and a column without a group gives a leading
    // slash, as in "/EN236".
    const auto entete = [&page](int champ) {
        const auto &c = page.Grille()->Modele()->Colonnes().at(champ);
        return c.Groupe + u'/' + c.Titre;
    };
    // Describes a menu opened on the duration column with one line selected. The items are asked
    // for with this same context in both languages, so a difference in the captions comes from the
    // language.
    TContextePopupPlaylist contexte;
    contexte.Colonne = kColonneDuree;
    contexte.LignesSelectionnees = 1;
    // Asks for the menu items again at each call and keeps two of them, in the order the menu
    // gives them. The expected string "EN443|EN759" therefore checks their order too.
    const auto legendes = [&contexte] {
        QStringList l;
        for (const TElementPopupPlaylist &e : ElementsPopupPlaylist(contexte))
            if (e.Nom == QLatin1String("MenuPlaylist_Item2") || e.Nom == QLatin1String("MenuPlaylist_Item4"))
                l << e.Legende;
        return l;
    };

    {
        const test::LangueAppliquee langue = anglais();
        verifier(&page, attentes, true);
        EXPECT_EQ(entete(kColonneNom).toStdString(), "EN235/EN427");
        EXPECT_EQ(entete(kColonneTitre).toStdString(), "/EN236");
        EXPECT_EQ(legendes().join(u'|').toStdString(), "EN443|EN759");
    }
    verifier(&page, attentes, false);
    EXPECT_EQ(entete(kColonneNom).toStdString(), "Artiste/Nom");
    EXPECT_EQ(legendes().join(u'|').toStdString(), "Calculer la durée|Supprimer par artiste");
}

TEST_F(PagesLangue, TheImportIntroTimingAndCdPagesFollowTheLanguage)
{
    // Each settings or counters object is declared before the page built on it. Locals are
    // destroyed in reverse order, so the page goes first.
    TReglagesImportExport reglages;
    TPageImportExport importExport(reglages);
    const QList<TAttente> attentesImport = {
        {"PageImportExport", TCible::Texte, "EN298", "Import/Export"},
        {"PlaylistIEOption11_Radio", TCible::Legende, "EN766|EN766", "Playlist complète|Playlist complète"},
        {"PlaylistIEOption22_Heure1", TCible::Legende, "EN9|EN9", "à|à"},
        {"PlaylistIEFichier", TCible::Legende, "EN772|EN772", "Fichier :|Fichier :"},
        {"PlaylistIE_StopperCalcul", TCible::Bulle, "EN764", "Arrêter"},
        {"PlaylistIE_Exporter", TCible::Texte, "EN774", "Exporter"},
    };
    TCompteursIntro compteurs;
    TPageIntroTiming intro(compteurs);
    // Two names here are composed: a caption with its unit in brackets, "EN469 (EN459)", and a
    // group with its caption, "EN462 : EN458". Each part has to follow the language.
    const QList<TAttente> attentesIntro = {
        {"PageIntroTiming", TCible::Texte, "EN464", "Intro timing"},
        {"IntroTiming_AfficherCheckbox", TCible::Legende, "EN468|EN468",
         "Afficher l'intro timing|Afficher l'intro timing"},
        {"IntroTiming_Titre_HeuresUpDown", TCible::Nom, "EN469 (EN459)",
         "Prévenir si un titre a été diffusé récemment (heures)"},
        {"IntroTiming_Emissions_CouleurFond", TCible::Nom, "EN462 : EN458", "Emissions : Couleur de fond"},
        {"IntroTiming_Titre_CouleurTester", TCible::Texte, "EN460", "Tester"},
    };
    TReglagesFicheISRC reglagesISRC;
    TFicheISRC isrc(reglagesISRC);
    const QList<TAttente> attentesISRC = {
        {"ISRC_Recalculer", TCible::Texte, "EN778", "Recalculer"},
        {"ISRC_Annuler", TCible::Texte, "EN779", "Annuler"},
        {"ISRC_Bouton2", TCible::Bulle, "EN784", "Lecture"},
        {"ISRC_Peripherique", TCible::Legende, "EN782|EN782", "Sortie audio :|Sortie audio :"},
        {"ISRC_Copier", TCible::Texte, "EN488", "&Copier"},
    };
    // Reads the captions of columns 0 and 7 from the header items, joined with '/'.
    const auto entetesISRC = [&isrc] {
        auto *grille = isrc.findChild<QTableWidget *>(QStringLiteral("ISRC_GrilleInfos"));
        return grille->horizontalHeaderItem(0)->text() + u'/' + grille->horizontalHeaderItem(7)->text();
    };

    {
        // One language object serves three pages alive at the same time, so this also checks that
        // a change reaches all of them.
        const test::LangueAppliquee langue = anglais();
        verifier(&importExport, attentesImport, true);
        verifier(&intro, attentesIntro, true);
        // The suffix begins with a space, which keeps the unit apart from the number in the spin
        // box.
        EXPECT_EQ(intro.findChild<QSpinBox *>(QStringLiteral("IntroTiming_Titre_HeuresUpDown"))->suffix().toStdString(),
                  " EN459");
        verifier(&isrc, attentesISRC, true);
        EXPECT_EQ(entetesISRC().toStdString(), "EN439/EN430");
        // Its own title, the item that opens it without the ellipsis, not the
        // program's name.
        EXPECT_EQ(isrc.windowTitle().toStdString(), "EN286");
    }
    verifier(&importExport, attentesImport, false);
    verifier(&intro, attentesIntro, false);
    verifier(&isrc, attentesISRC, false);
    EXPECT_EQ(entetesISRC().toStdString(), "Piste/Compositeur");
    // The playlist page shows the same text 286 as "Analyser un CD Audio...", so the three dots
    // have to be removed again after each change of language.
    EXPECT_EQ(isrc.windowTitle().toStdString(), "Analyser un CD Audio");
    compteurs.Detacher();
}

} // namespace
