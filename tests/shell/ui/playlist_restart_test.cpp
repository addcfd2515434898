// The titles grid's layout across a restart of the whole program, through
// the real settings save: the column order, a width and a descending sort
// come back; a damaged layout gives the default columns, and the next save
// writes a sound one without losing any other setting.
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "history/playlist_columns.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/settings.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/playlist_reading.h"
#include "support/started_run_window.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

#include <functional>

using namespace ondi;

namespace {

// One run of the program with its window: the test acts on the titles page,
// then the settings are saved as the 10-minute save and the close do, and
// the run is taken down.
void Executer(const std::function<void(TPagePlaylist &)> &agir, bool enregistrer = true)
{
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *page = fiche.findChild<TPagePlaylist *>();
    ASSERT_NE(page, nullptr);
    agir(*page);
    if (enregistrer) {
        ASSERT_TRUE(EnregistrerParametres());
    }
    execution.arreter();
}

void ajouterTitres()
{
    for (int i = 1; i <= 5; ++i) {
        ondi::Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (?, ?)"),
                       {i, QStringLiteral("Artiste %1").arg(i)});
        ondi::Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, auteur) "
                                      "VALUES (?, ?, ?, ?)"),
                       {i, QStringLiteral("Titre %1").arg(i), i, QStringLiteral("Auteur %1").arg(6 - i)});
    }
}

TEST(PlaylistRedemarrage, MovedColumnWidthAndDescendingSortComeBack)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    Executer([](TPagePlaylist &page) {
        ajouterTitres();
        QHeaderView *entete = page.Grille()->Entete();
        entete->moveSection(entete->visualIndex(kColonneAuteur), 0);
        entete->resizeSection(kColonneTitre, 333);
        page.TrierPlaylist(kColonneAuteur, true);
        ASSERT_TRUE(test::AttendreLignesPlaylist(page));
    });

    Executer(
        [](TPagePlaylist &page) {
            QHeaderView *entete = page.Grille()->Entete();
            EXPECT_EQ(page.ChampsEnOrdre().first(), kColonneAuteur);
            EXPECT_EQ(entete->sectionSize(kColonneTitre), 333);
            EXPECT_EQ(entete->sortIndicatorSection(), kColonneAuteur);
            EXPECT_EQ(entete->sortIndicatorOrder(), Qt::DescendingOrder);
            // Loaded in that order: "Auteur 5" (title 1) first.
            EXPECT_EQ(page.Grille()->Modele()->Valeur(0, kColonneTitre), QStringLiteral("Titre 1"));
        },
        false);
}

TEST(PlaylistRedemarrage, ADamagedLayoutGivesDefaultColumnsAndASoundSave)
{
    test::DomicileTemporaire domicile;
    InitialiserDossierDonnees();
    Executer([](TPagePlaylist &page) {
        ajouterTitres();
        page.findChild<QAbstractButton *>(QStringLiteral("Playlist_Infobulles"))->click();
    });
    // Damaged by hand between two runs.
    Executer(
        [](TPagePlaylist &) {
            EcrireConfiguration(QStringLiteral("Playlist colonnes"), QStringLiteral("7*abc/\\\\//x*1*/2\\9**"));
        },
        false);

    QString sauve;
    Executer([&](TPagePlaylist &page) {
        QList<int> attendus;
        for (int champ = 0; champ < kNombreColonnesPlaylist; ++champ)
            attendus.append(champ);
        // The readable first entry keeps its place; the rest is filled.
        EXPECT_EQ(page.ChampsEnOrdre().first(), 7);
        EXPECT_EQ(page.ChampsEnOrdre().size(), kNombreColonnesPlaylist);
        QList<int> tries = page.ChampsEnOrdre();
        std::sort(tries.begin(), tries.end());
        EXPECT_EQ(tries, attendus) << "every field once";
        EXPECT_EQ(page.Grille()->Modele()->rowCount(), 5);
    });
    Executer(
        [&](TPagePlaylist &page) {
            sauve = LireConfiguration(QStringLiteral("Playlist colonnes"));
            EXPECT_EQ(sauve, page.TexteColonnes());
            EXPECT_FALSE(LireConfigurationBooleen(QStringLiteral("Playlist Infobulles"), true))
                << "nothing else in the configuration is lost";
        },
        false);
    const QList<TValeurs> relues = AnalyserColonnesPlaylist(sauve, 1, 10000);
    EXPECT_EQ(TexteColonnesPlaylist(relues), sauve) << "the saved text reads back as it is";
}

} // namespace
