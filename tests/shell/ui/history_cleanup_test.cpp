// What the titles grid's batch items and the import leave of the history,
// in a whole run with its window on a private home: the repeats they make
// go, and every repeat and marker pair elsewhere in the history stays, the
// ids running on without gaps.
#include "foundation/database.h"
#include "history/history_update.h"
#include "history/playlist_columns.h"
#include "history/playlist_maintenance.h"
#include "history/ui/import_export_page.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/playlist_reading.h"
#include "support/started_run_window.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

using Lignes = QList<std::pair<qint64, qint64>>; // (date, title id) by id

// Accepts every message box the program shows (Yes, else OK).
class AccepteurBoites final
{
public:
    AccepteurBoites()
    {
        m_minuterie.setInterval(10);
        QObject::connect(&m_minuterie, &QTimer::timeout, [] {
            auto *boite = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!boite || !boite->isVisible())
                return;
            QAbstractButton *bouton = boite->button(QMessageBox::Yes);
            if (!bouton)
                bouton = boite->button(QMessageBox::Ok);
            if (bouton)
                bouton->click();
        });
        m_minuterie.start();
    }

private:
    QTimer m_minuterie;
};

class NettoyageHistorique : public test::FixtureExecutionFenetre
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(execution.demarrerAvecFenetre());
        TFicheOndivelkaster *fiche = execution.fiche();
        playlist = fiche->findChild<TPagePlaylist *>();
        importExport = fiche->findChild<TPageImportExport *>();
        ASSERT_NE(playlist, nullptr);
        ASSERT_NE(importExport, nullptr);
    }
    static void historique(const Lignes &lignes)
    {
        for (const auto &[date, titre] : lignes)
            Executer(QStringLiteral("INSERT INTO diffusion_historique (date, titre_id) VALUES (?, ?)"), {date, titre});
    }
    static Lignes lireHistorique()
    {
        Lignes lignes;
        Requete q(QStringLiteral("SELECT id, date, titre_id FROM diffusion_historique ORDER BY id"));
        qint64 attendu = 1;
        while (q.suivante()) {
            EXPECT_EQ(q.entier(0), attendu++) << "ids without gaps";
            lignes.append({q.entier(1), q.entier(2)});
        }
        return lignes;
    }

    // Runs an operation started by the page and waits for its end.
    void attendreFin(const std::function<void()> &lancer)
    {
        QSignalSpy fin(&programme.Historique().Maintenance, &TMaintenancePlaylist::Termine);
        lancer();
        ASSERT_TRUE(fin.wait(15000));
        EXPECT_FALSE(fin.at(0).at(2).toBool()) << "no error";
    }

    // Selects the rows of these titles in the grid, the first one current,
    // as a click in that column leaves them.
    void selectionner(const QList<qint64> &titres, int colonne)
    {
        TGrillePlaylist *grille = playlist->Grille();
        TModelePlaylist *modele = grille->Modele();
        grille->DefinirColonneCliquee(colonne);
        const int courante = modele->LigneDeId(kColonneId, titres.first());
        ASSERT_GE(courante, 0);
        grille->AllerA(courante, colonne);
        for (qint64 titre : titres) {
            const int ligne = modele->LigneDeId(kColonneId, titre);
            ASSERT_GE(ligne, 0) << titre;
            grille->selectionModel()->select(modele->index(ligne, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    TPagePlaylist *playlist = nullptr;
    TPageImportExport *importExport = nullptr;
    AccepteurBoites accepteur;
};

TEST_F(NettoyageHistorique, TheGridsMergeAndDeleteTouchOnlyTheirOwnPlays)
{
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'A'), (2, 'B')"));
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES "
                            "(1, 'Un', 1), (2, 'Un live', 1), (3, 'Deux', 2), (4, 'Trois', 2)"));
    historique({{100, 1},
                {110, 1}, // an old repeat of a title the merge takes in
                {120, -1},
                {130, -1}, // an old marker pair
                {200, 2},
                {210, 1}, // a repeat once 2 is 1
                {300, 3},
                {400, 1},
                {410, 2}, // a repeat once 2 is 1
                {500, 4},
                {510, 4}}); // an old repeat of a title nothing touches
    playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
    playlist->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*playlist));

    // "Copier la donnée" in the title column: title 2 merges into title 1.
    ASSERT_NO_FATAL_FAILURE(selectionner({1, 2}, kColonneTitre));
    attendreFin([this] { playlist->MenuPlaylist_Item3Click(QStringLiteral("MenuPlaylist_Item1")); });
    EXPECT_EQ(lireHistorique(),
              (Lignes{{100, 1}, {110, 1}, {120, -1}, {130, -1}, {200, 1}, {300, 3}, {400, 1}, {500, 4}, {510, 4}}));

    // "Supprimer par titre": every play of titles 1 and 3 stays, as a
    // marker, even next to another marker.
    ASSERT_NO_FATAL_FAILURE(selectionner({1, 3}, kColonneTitre));
    attendreFin([this] { playlist->MenuPlaylist_Item3Click(QStringLiteral("MenuPlaylist_Item3")); });
    EXPECT_EQ(
        lireHistorique(),
        (Lignes{{100, -1}, {110, -1}, {120, -1}, {130, -1}, {200, -1}, {300, -1}, {400, -1}, {500, 4}, {510, 4}}));
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM diffusion_playlist_titres")).toLongLong(), 1);
}

TEST_F(NettoyageHistorique, AnImportRemovesRepeatsOnlyInThePeriodItSplicesAndAtItsEdges)
{
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Moi')"));
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES "
                            "(1, 'X', 1), (2, 'Y', 1)"));
    historique({{100, 1},
                {110, 1}, // an old repeat before the period
                {120, -1},
                {130, -1}, // an old marker pair before the period
                {200, 1},
                {300, 1}, // replaced by the file's period
                {400, 2}, // replaced by the file's period
                {600, -1},
                {650, 2},
                {700, 1},
                {710, 1}, // an old repeat after the period
                {720, -1},
                {730, -1}}); // an old marker pair after the period

    // The file: the same artist and titles under other ids; its first play
    // (250) opens the period, its play at 460 ends the last one.
    const QString chemin = domicile.racine() + QStringLiteral("/import.db");
    sqlite3 *fichier = detail::OuvrirConnexion(chemin, true);
    ASSERT_NE(fichier, nullptr);
    for (const QString &texte :
         {QStringLiteral("CREATE TABLE `version` (`Version` VARCHAR( 255 ))"),
          QStringLiteral("INSERT INTO `version` VALUES ('1')"), TexteCreationTable(1), TexteCreationTable(2),
          TexteCreationTable(3),
          QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (5, 'Moi')"),
          QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES "
                         "(7, 'Y', 5), (8, 'X', 5)"),
          QStringLiteral("INSERT INTO diffusion_historique (date, titre_id) VALUES "
                         "(250, 8), (300, 7), (350, 7), (400, 8), (450, 7), (460, -1)")})
        Executer(fichier, texte);
    detail::FermerConnexion(fichier);

    importExport->findChild<QLineEdit *>(QStringLiteral("PlaylistIEFichier"))->setText(chemin);
    importExport->findChild<QCheckBox *>(QStringLiteral("PlaylistIEOption1_Checkbox"))->setChecked(true);
    importExport->findChild<QRadioButton *>(QStringLiteral("PlaylistIEOption11_Radio"))->setChecked(true);
    importExport->findChild<QCheckBox *>(QStringLiteral("PlaylistIEOption2_Checkbox"))->setChecked(true);
    importExport->findChild<QRadioButton *>(QStringLiteral("PlaylistIEOption21_Radio"))->setChecked(true);
    attendreFin([this] { importExport->PlaylistIE_ExporterClick(true); });

    // 250 repeats the own 200 (first edge), 350 the file's 300, the own
    // 600 marker the file's end marker (second edge).
    EXPECT_EQ(lireHistorique(),
              (Lignes{{100, 1},
                      {110, 1},
                      {120, -1},
                      {130, -1},
                      {200, 1},
                      {300, 2},
                      {400, 1},
                      {450, 2},
                      {460, -1},
                      {650, 2},
                      {700, 1},
                      {710, 1},
                      {720, -1},
                      {730, -1}}));
}

} // namespace
