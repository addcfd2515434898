// The titles grid's new queries on a started run with its window: each path
// that reads every title again keeps the rows shown until the reading
// worker's rows are in, then shows them in the grid's order with the place
// that path keeps; a newer request wins over the reading in flight, and a
// suspension drops it.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "foundation/worker_registry.h"
#include "history/history_recording.h"
#include "history/history_update.h"
#include "history/playlist_columns.h"
#include "history/ui/import_export_page.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/playlist_reading.h"
#include "support/started_run_window.h"

#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <functional>

using namespace ondi;

namespace {

class RelecturePlaylist : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (7, 'Alpha'), "
                                "(8, 'Beta')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES "
                                "(70, 'Premier', 7), (71, 'Second', 7), (80, 'Rhapsodie', 8)"));
        fiche = &execution.construireFenetre();
        fiche->show();
        playlist = fiche->findChild<TPagePlaylist *>();
        ASSERT_NE(playlist, nullptr);
        // Titles descending: Second, Rhapsodie, Premier.
        playlist->TrierPlaylist(kColonneTitre, true);
        ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
        ASSERT_EQ(titres(), (QStringList{"Second", "Rhapsodie", "Premier"}));
    }

    QStringList titres() const
    {
        QStringList liste;
        for (int ligne = 0; ligne < modele()->rowCount(); ++ligne)
            liste << modele()->Valeur(ligne, kColonneTitre);
        return liste;
    }
    TModelePlaylist *modele() const { return playlist->Grille()->Modele(); }
    qint64 titreCourant() const
    {
        return playlist->IdLignePlaylist(kColonneId, playlist->Grille()->currentIndex().row());
    }

    // Title 72 "Ballade" in the database, as the history records it.
    static TNouveauTitre ballade()
    {
        Executer(
            QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (72, 'Ballade', 7)"));
        TNouveauTitre titre;
        titre.Id = 72;
        titre.ArtisteId = 7;
        titre.Titre = QStringLiteral("Ballade");
        titre.Artiste = QStringLiteral("Alpha");
        return titre;
    }

    TFicheOndivelkaster *fiche = nullptr;
    TPagePlaylist *playlist = nullptr;
};

TEST_F(RelecturePlaylist, EachPathKeepsTheRowsUntilTheWorkersAreInThenShowsThemInOrderWithItsPlace)
{
    struct Cas
    {
        const char *chemin;
        std::function<void(TPagePlaylist &, TMiseAJourHistorique &)> agir;
        QStringList attendus;
        qint64 courant;
    };
    const Cas cas[] = {
        {"a title recorded while the grid is suspended",
         [](TPagePlaylist &page, TMiseAJourHistorique &historique) {
             page.SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
             emit historique.TitreAjoute(ballade());
             page.SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
         },
         {"Second", "Rhapsodie", "Premier", "Ballade"},
         80},
        {"a title description file imported",
         [](TPagePlaylist &page, TMiseAJourHistorique &historique) {
             ballade();
             AfficherTitreImporte(page, 72);
         },
         {"Second", "Rhapsodie", "Premier", "Ballade"},
         72},
        {"a sort",
         [](TPagePlaylist &page, TMiseAJourHistorique &historique) {
             ballade();
             page.TrierPlaylist(kColonneTitre, false);
         },
         {"Ballade", "Premier", "Rhapsodie", "Second"},
         70},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.chemin);
        Executer(QStringLiteral("DELETE FROM diffusion_playlist_titres WHERE id = 72"));
        playlist->TrierPlaylist(kColonneTitre, true);
        ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
        // The second row current and selected, as a click leaves it.
        playlist->Grille()->AllerA(1, kColonneTitre);

        c.agir(*playlist, programme.Historique());
        EXPECT_TRUE(playlist->LectureEnCours());
        EXPECT_TRUE(playlist->Suspendue());
        EXPECT_FALSE(playlist->Grille()->isEnabled());
        EXPECT_EQ(titres(), (QStringList{"Second", "Rhapsodie", "Premier"})) << "the rows shown changed early";

        ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
        EXPECT_FALSE(playlist->Suspendue());
        EXPECT_TRUE(playlist->Grille()->isEnabled());
        EXPECT_EQ(titres(), c.attendus);
        EXPECT_EQ(titreCourant(), c.courant);
        const int ligne = modele()->LigneDeId(kColonneId, c.courant);
        EXPECT_EQ(playlist->Grille()->BornesSelection(), std::make_pair(ligne, ligne));
    }
}

// A sort over a sort whose rows are still read, and a title recorded during
// a reading: the rows shown are those of the latest request. A suspension
// drops the reading in flight; its resume reads them anew.
TEST_F(RelecturePlaylist, TheLatestRequestWinsAndASuspensionDropsTheReadingInFlight)
{
    EmplacementThread<TThreadLecturePlaylist> &slot = programme.Historique().LecturePlaylist.ThreadLecturePlaylist;

    playlist->TrierPlaylist(kColonneTitre, false);
    playlist->TrierPlaylist(kColonneTitre, true);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    EXPECT_EQ(titres(), (QStringList{"Second", "Rhapsodie", "Premier"}));
    EXPECT_EQ(playlist->Grille()->Entete()->sortIndicatorOrder(), Qt::DescendingOrder);

    playlist->TrierPlaylist(kColonneTitre, false);
    emit programme.Historique().TitreAjoute(ballade());
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    EXPECT_EQ(titres(), (QStringList{"Ballade", "Premier", "Rhapsodie", "Second"}));

    Executer(QStringLiteral("DELETE FROM diffusion_playlist_titres WHERE id = 72"));
    playlist->TrierPlaylist(kColonneTitre, true);
    playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
    EXPECT_FALSE(playlist->LectureEnCours());
    ASSERT_TRUE(test::Attendre([&] {
        QApplication::processEvents();
        return !slot.Occupe();
    }));
    QApplication::processEvents();
    EXPECT_EQ(titres(), (QStringList{"Ballade", "Premier", "Rhapsodie", "Second"})) << "a dropped reading came in";
    EXPECT_TRUE(playlist->Suspendue());
    playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    EXPECT_EQ(titres(), (QStringList{"Second", "Rhapsodie", "Premier"}));
    EXPECT_EQ(playlist->Grille()->Entete()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// The run's take-down while the rows are read: the pages go first, the
// reading's slot is stopped with the others, and rows handed in late find
// no page.
TEST_F(RelecturePlaylist, TheTakeDownDuringAReadingStopsIt)
{
    EmplacementThread<TThreadLecturePlaylist> &slot = programme.Historique().LecturePlaylist.ThreadLecturePlaylist;
    const QPointer<TPagePlaylist> page(playlist);
    playlist->TrierPlaylist(kColonneTitre, false);
    ASSERT_TRUE(playlist->LectureEnCours());
    execution.arreter();
    EXPECT_TRUE(page.isNull());
    EXPECT_FALSE(slot.Occupe());
    EXPECT_FALSE(RegistreTraitements().Inscrits().contains(QStringLiteral("ThreadLecturePlaylist")));
    QApplication::processEvents();
}

} // namespace
