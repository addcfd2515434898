// The titles page wired to the maintenance worker, offscreen over a real
// database: a batch item suspends the grid, which comes back with the
// database's content and the chosen title selected; an audio file dropped
// on the grid becomes a title.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/history_update.h"
#include "history/ui/import_export_page.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/playlist_reading.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Runs the titles page with the real maintenance worker behind it. SetUp seeds three titles, links
// the page, the import/export page and the worker, then waits for the rows. Tests start an
// operation or drop a file, wait for the result, and compare the grid and the database with what
// is expected.
class MaintenancePage : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'A'), (2, 'B')"));
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES "
                                "(1, 'Un', 1), (2, 'Deux', 1), (3, 'Trois', 2)"));
        // Titles 2 and 3 each have a broadcast in the history, so the title that the merge removes
        // is one that other rows refer to.
        Executer(QStringLiteral("INSERT INTO diffusion_historique (date, titre_id) VALUES (100, 2), (200, 3)"));
        page = std::make_unique<TPagePlaylist>(historique);
        importExport = std::make_unique<TPageImportExport>(historique.Reglages.ImportExport);
        // The link needs both pages to exist, and it is made before the page opens, so it is in
        // place for any launch.
        RelierMaintenancePlaylist(*page, *importExport, historique.Maintenance);
        page->resize(900, 400);
        page->show();
        page->Ouvrir();
        ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    }
    void TearDown() override
    {
        // The worker is linked to both pages, so its thread is stopped before either of them is
        // destroyed.
        ArreterThread(historique.Maintenance.ThreadMaintenancePlaylist);
        importExport.reset();
        page.reset();
        FixtureBase::TearDown();
    }
    // Sorted, so the comparison does not depend on the order of the grid's rows.
    QStringList titres() const
    {
        QStringList liste;
        for (int ligne = 0; ligne < page->Grille()->Modele()->rowCount(); ++ligne)
            liste << page->Grille()->Modele()->Valeur(ligne, kColonneTitre);
        liste.sort();
        return liste;
    }

    TMiseAJourHistorique historique;
    std::unique_ptr<TPagePlaylist> page;
    std::unique_ptr<TPageImportExport> importExport;
};

TEST_F(MaintenancePage, ABatchItemSuspendsTheGridUntilItsEndThenSelectsTheTitle)
{
    // The spy is in place before the launch, so the end signal cannot be missed.
    QSignalSpy fin(&historique.Maintenance, &TMaintenancePlaylist::Termine);
    QList<bool> suspendue;
    // Notes the state of the grid at the moment the work starts. The page is given as context, so
    // the connection goes away with it.
    QObject::connect(&historique.Maintenance, &TMaintenancePlaylist::Demarre, page.get(),
                     [&] { suspendue << page->Suspendue(); });
    // Merges title 2 into title 1 and asks for title 1 to be selected at the end.
    page->LancerMaintenancePlaylist(kMaintenanceFusionTitres, {2}, kColonneTitre, 1, 1);
    // A list with a single true means that the work started once and that the grid was already
    // suspended by then.
    EXPECT_EQ(suspendue, QList<bool>{true});
    EXPECT_TRUE(page->Suspendue());
    ASSERT_TRUE(fin.wait(15000));
    EXPECT_FALSE(fin.at(0).at(2).toBool());
    EXPECT_FALSE(page->Suspendue());
    EXPECT_EQ(titres(), (QStringList{QStringLiteral("Trois"), QStringLiteral("Un")}));
    const QModelIndex courant = page->Grille()->currentIndex();
    ASSERT_TRUE(courant.isValid());
    // The id is read from the current row, so the check holds wherever the remaining title stands.
    EXPECT_EQ(page->IdLignePlaylist(kColonneId, courant.row()), 1);
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("Playlist_StopperCalcul"))->isVisible());
}

TEST_F(MaintenancePage, AnAudioFileDroppedOnTheGridBecomesATitle)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        GTEST_SKIP() << "sox makes the audio file";
    const QString chemin = dossierBase().filePath(QStringLiteral("Nouvel Artiste - Nouveau Titre.wav"));
    // Writes 1.2 seconds of a 440 Hz tone at 8000 samples per second. The call waits for the
    // program, and 0 means it succeeded.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"), chemin,
                                 QStringLiteral("synth"), QStringLiteral("1.2"), QStringLiteral("sine"),
                                 QStringLiteral("440")}),
              0);
    QWidget *zone = page->Grille()->viewport();
    ASSERT_TRUE(zone->acceptDrops());
    // The events keep a pointer to this object and do not own it, so it has to outlive both of
    // them.
    QMimeData donnees;
    donnees.setUrls({QUrl::fromLocalFile(chemin)});
    const QPoint point(10, 10);
    QDragEnterEvent entree(point, Qt::CopyAction | Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &entree);
    EXPECT_TRUE(entree.isAccepted());
    QDropEvent depot(QPointF(point), Qt::CopyAction | Qt::MoveAction, &donnees, Qt::LeftButton, Qt::NoModifier);
    // The drop arrives as a move, and the page has to change it to a copy. A source told that its
    // file was moved could delete it.
    depot.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(zone, &depot);
    EXPECT_TRUE(depot.isAccepted());
    EXPECT_EQ(depot.dropAction(), Qt::CopyAction);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    EXPECT_TRUE(titres().contains(QStringLiteral("Nouveau Titre")));
    // The length of 1.2 seconds is stored as 2, so it is rounded up to a whole second.
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT duree FROM diffusion_playlist_titres WHERE titre = 'Nouveau Titre'"))
                  .toLongLong(),
              2);
    EXPECT_TRUE(QFile::exists(chemin));
}

} // namespace
