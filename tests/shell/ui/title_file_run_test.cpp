// A title description file handed over by a later start, on a started run
// with its window: the title is stored, the file is gone, and the window
// comes up on the titles grid at that title.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/playlist_columns.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "shell/start_request.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/playlist_reading.h"
#include "support/started_run_window.h"

#include <QFile>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

class FichierTitreEnCours : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        fiche = execution.fiche();
    }

    // The id of the stored title of that name, 0 when there is none.
    static qint64 idTitre(const QString &titre)
    {
        Requete requete(QStringLiteral("SELECT id FROM diffusion_playlist_titres WHERE titre = ?"));
        requete.lier(1, titre);
        return requete.suivante() ? requete.entier(0) : 0;
    }

    TFicheOndivelkaster *fiche = nullptr;
};

} // namespace

TEST_F(FichierTitreEnCours, AHandedOverFileShowsItsTitleOnTheTitlesGrid)
{
    const QString chemin = domicile.racine() + QStringLiteral("/titre.odk");
    test::EcrireFichierTitre(chemin, QStringLiteral("Titre importé"), QStringLiteral("Artiste importé"));
    // The window starts elsewhere, hidden in the tray.
    fiche->ClasseurPrincipal()->setCurrentIndex(0);
    fiche->hide();

    EXPECT_EQ(fiche->TraiterRequete(chemin), QLatin1String(kReponseFait));

    const qint64 id = idTitre(QStringLiteral("Titre importé"));
    ASSERT_GT(id, 0) << "the title was not stored";
    EXPECT_FALSE(QFile::exists(chemin)) << "the file handed over is deleted once read";
    EXPECT_TRUE(fiche->isVisible());
    EXPECT_EQ(fiche->ClasseurPrincipal()->currentWidget(), fiche->page(QStringLiteral("PageDiffusion")));
    auto *playlist = fiche->findChild<TPagePlaylist *>();
    ASSERT_NE(playlist, nullptr);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));
    TGrillePlaylist *grille = playlist->Grille();
    EXPECT_TRUE(grille->isVisible()) << "the titles grid is the page shown";
    const int ligne = grille->Modele()->LigneDeId(kColonneId, id);
    ASSERT_GE(ligne, 0) << "the grid does not hold the title";
    EXPECT_EQ(grille->currentIndex().row(), ligne);
}

// A file that stores nothing leaves the window as it was.
TEST_F(FichierTitreEnCours, AFileThatStoresNothingLeavesTheWindowAlone)
{
    const QString chemin = domicile.racine() + QStringLiteral("/vide.odk");
    test::EcrireFichier(chemin, "Titre seul\r\n");
    fiche->hide();
    EXPECT_EQ(fiche->TraiterRequete(chemin), QLatin1String(kReponseFait));
    EXPECT_FALSE(fiche->isVisible());
    EXPECT_FALSE(QFile::exists(chemin));
}
