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

struct TAttente
{
    const char *Controle; // object name
    TCible Cible;
    QString Anglais;
    QString Francais;
};

QString lire(QWidget *racine, const TAttente &a)
{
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
        return qobject_cast<QGroupBox *>(w) ? qobject_cast<QGroupBox *>(w)->title() : QString();
    case TCible::Legende:
        // The caption tied to the control, which also names it.
        for (QLabel *l : racine->findChildren<QLabel *>())
            if (l->buddy() == w)
                return l->text() + u'|' + w->accessibleName();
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
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
    }
    void TearDown() override
    {
        RetablirTextesFrancais();
        RegistreTraduction().Actualiser();
        FixtureBase::TearDown();
    }
    static void appliquerAnglais()
    {
        for (int n : {9,   232, 233, 234, 235, 236, 238, 239, 240, 241, 242, 243, 244, 256, 263, 264, 265, 266, 267,
                      268, 269, 270, 271, 274, 275, 285, 286, 298, 302, 404, 405, 406, 407, 416, 418, 421, 426, 427,
                      428, 429, 430, 435, 436, 439, 443, 444, 447, 449, 451, 454, 457, 458, 459, 460, 461, 462, 463,
                      464, 465, 467, 468, 469, 470, 471, 472, 473, 474, 488, 490, 529, 532, 750, 751, 752, 753, 754,
                      755, 756, 757, 758, 759, 760, 761, 762, 763, 764, 765, 766, 767, 768, 769, 770, 771, 772, 773,
                      774, 775, 776, 777, 778, 779, 780, 781, 782, 783, 784, 785, 786, 787, 788, 789, 790, 791, 792})
            DefinirTexte(n, QStringLiteral("EN%1").arg(n));
        RegistreTraduction().Actualiser();
    }
    static void retablirFrancais()
    {
        RetablirTextesFrancais();
        RegistreTraduction().Actualiser();
    }
    static void verifier(QWidget *racine, const QList<TAttente> &attentes, bool anglais)
    {
        for (const TAttente &a : attentes)
            EXPECT_EQ(lire(racine, a).toStdString(), (anglais ? a.Anglais : a.Francais).toStdString())
                << a.Controle << " " << int(a.Cible);
    }

    TMiseAJourHistorique historique;
};

TEST_F(PagesLangue, TheHistoryPageFollowsTheLanguageWithItsComposedGroupAndTab)
{
    historique.Reglages.JoursHistorique = 3;
    QTabWidget onglets;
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
    DefinirTexte(293, QStringLiteral("EN293"));
    appliquerAnglais();
    verifier(page, attentes, true);
    EXPECT_EQ(onglets.tabText(0).toStdString(), "EN233");
    EXPECT_EQ(page->Grille()->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "EN235");

    retablirFrancais();
    verifier(page, attentes, false);
    EXPECT_EQ(onglets.tabText(0).toStdString(), "Historique");
    EXPECT_EQ(page->Grille()->model()->headerData(0, Qt::Horizontal).toString().toStdString(), "Artiste");
}

TEST_F(PagesLangue, ThePlaylistPageRenamesItsControlsColumnsAndMenus)
{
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
    const auto entete = [&page](int champ) {
        const auto &c = page.Grille()->Modele()->Colonnes().at(champ);
        return c.Groupe + u'/' + c.Titre;
    };
    TContextePopupPlaylist contexte;
    contexte.Colonne = kColonneDuree;
    contexte.LignesSelectionnees = 1;
    const auto legendes = [&contexte] {
        QStringList l;
        for (const TElementPopupPlaylist &e : ElementsPopupPlaylist(contexte))
            if (e.Nom == QLatin1String("MenuPlaylist_Item2") || e.Nom == QLatin1String("MenuPlaylist_Item4"))
                l << e.Legende;
        return l;
    };

    appliquerAnglais();
    verifier(&page, attentes, true);
    EXPECT_EQ(entete(kColonneNom).toStdString(), "EN235/EN427");
    EXPECT_EQ(entete(kColonneTitre).toStdString(), "/EN236");
    EXPECT_EQ(legendes().join(u'|').toStdString(), "EN443|EN759");

    retablirFrancais();
    verifier(&page, attentes, false);
    EXPECT_EQ(entete(kColonneNom).toStdString(), "Artiste/Nom");
    EXPECT_EQ(legendes().join(u'|').toStdString(), "Calculer la durée|Supprimer par artiste");
}

TEST_F(PagesLangue, TheImportIntroTimingAndCdPagesFollowTheLanguage)
{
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
    const auto entetesISRC = [&isrc] {
        auto *grille = isrc.findChild<QTableWidget *>(QStringLiteral("ISRC_GrilleInfos"));
        return grille->horizontalHeaderItem(0)->text() + u'/' + grille->horizontalHeaderItem(7)->text();
    };

    appliquerAnglais();
    verifier(&importExport, attentesImport, true);
    verifier(&intro, attentesIntro, true);
    EXPECT_EQ(intro.findChild<QSpinBox *>(QStringLiteral("IntroTiming_Titre_HeuresUpDown"))->suffix().toStdString(),
              " EN459");
    verifier(&isrc, attentesISRC, true);
    EXPECT_EQ(entetesISRC().toStdString(), "EN439/EN430");
    // Its own title, the item that opens it without the ellipsis, not the
    // program's name.
    EXPECT_EQ(isrc.windowTitle().toStdString(), "EN286");

    retablirFrancais();
    verifier(&importExport, attentesImport, false);
    verifier(&intro, attentesIntro, false);
    verifier(&isrc, attentesISRC, false);
    EXPECT_EQ(entetesISRC().toStdString(), "Piste/Compositeur");
    EXPECT_EQ(isrc.windowTitle().toStdString(), "Analyser un CD Audio");
    compteurs.Detacher();
}

} // namespace
