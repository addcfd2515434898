// "Analyser un CD Audio..." on the titles page: the ISRC window opened
// modally on a folder, and its result applied to the current title
// ("Copier") or to the whole titles database ("Tout ajouter").
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/history_update.h"
#include "history/ui/isrc_window.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/playlist_reading.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Runs the whole path from the page's menu entry to the database: the ISRC window opens modally,
// analyses a temporary folder, and the button pressed decides what the page does with the rows.
// Files are named "artist - title" and hold no sound, so the names supply the data. The grid fills
// asynchronously, which is why its rows are awaited before a test picks one. Results are checked
// both in the tables and in the grid's model.
class AnalyseCDPlaylist : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        ASSERT_TRUE(m_dossier.isValid());
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (1, 'Les Uns'), "
                                "(2, 'Solo')"));
        // Both titles start with "transmis" at 1, so that a change to 0 can be seen; title 1 also
        // has a length and an author that a copy must not lose.
        Executer(
            QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, auteur, transmis) "
                           "VALUES (1, 'Alpha', 1, 185, 'Auteur', 1), (2, 'Gamma', 2, 0, '', 1)"));
        fiche = std::make_unique<TFicheISRC>(reglages);
        // Empty lists of drives and outputs keep the test independent of the machine it runs on.
        fiche->lecteursCD = [] { return QStringList(); };
        fiche->listerSorties = [] { return QList<TPeripheriqueSortie>(); };
        page = std::make_unique<TPagePlaylist>(historique);
        page->resize(900, 400);
        page->show();
        page->Ouvrir();
        ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    }
    void TearDown() override
    {
        page.reset();
        fiche.reset();
        FixtureBase::TearDown();
    }

    // Opens the window from the page, analyses the folder, picks the row
    // and presses the button.
    void Appliquer(const char *bouton, int ligneFiche)
    {
        // Queued before the menu call, because that call blocks in the modal window's event loop.
        // The timer fires inside that loop, and the button's click ends it, so Appliquer returns
        // once the page has dealt with the result.
        QTimer::singleShot(0, fiche.get(), [this, bouton, ligneFiche] {
            fiche->findChild<QComboBox *>(QStringLiteral("ISRC_Lecteurs"))->setEditText(m_dossier.path());
            fiche->ISRC_LecteursChange();
            // Events are processed while waiting so that the analysis can deliver its rows. The
            // folder needs at least one usable file, since an empty grid never meets the
            // condition.
            test::Attendre([&] {
                QApplication::processEvents();
                return !fiche->AnalyseEnCours() && fiche->Grille()->rowCount() > 0;
            });
            fiche->Grille()->setCurrentCell(ligneFiche, 0);
            fiche->findChild<QPushButton *>(QLatin1String(bouton))->click();
        });
        page->MenuPlaylist_Item7Click();
    }
    // Rows are looked up by id each time, as a title's position can change when the grid is read
    // again.
    int ligneDe(qint64 id) const { return page->Grille()->Modele()->LigneDeId(kColonneId, id); }
    QString cellule(qint64 id, int champ) const
    {
        return page->Grille()->Modele()->index(ligneDe(id), champ).data().toString();
    }
    static QVariant lire(const QString &colonne, qint64 id)
    {
        // A column name cannot be a bound parameter, so it is put into the text; the id is bound.
        return ValeurUnique(QStringLiteral("SELECT %1 FROM diffusion_playlist_titres WHERE id = ?").arg(colonne), {id});
    }

    QTemporaryDir m_dossier;
    TReglagesFicheISRC reglages;
    TMiseAJourHistorique historique;
    std::unique_ptr<TFicheISRC> fiche;
    std::unique_ptr<TPagePlaylist> page;
    test::DialoguesCaptures dialogues;
};

TEST_F(AnalyseCDPlaylist, CopyOntoTheCurrentTitle)
{
    test::EcrireFichier(m_dossier.filePath("Les Uns - Alpha bis.wav"), "pas de son");
    test::EcrireFichier(m_dossier.filePath("Solo - Gamma.wav"), "pas de son");
    page->Grille()->AllerA(ligneDe(1), kColonneTitre);

    // The same artist: the row and its title change in place.
    Appliquer("ISRC_Copier", 0);
    EXPECT_EQ(lire("titre", 1).toString(), QStringLiteral("Alpha bis"));
    EXPECT_EQ(lire("duree", 1).toInt(), 185) << "an unknown length keeps the title's";
    EXPECT_EQ(lire("auteur", 1).toString(), QStringLiteral("Auteur"));
    // The changed title is marked as not transmitted again, from 1 to 0.
    EXPECT_EQ(lire("transmis", 1).toInt(), 0);
    EXPECT_EQ(cellule(1, kColonneTitre), QStringLiteral("Alpha bis"));
    EXPECT_TRUE(dialogues.Textes().isEmpty());
    EXPECT_EQ(reglages.Dossier, m_dossier.path()) << "the window's use is kept";

    // Onto a pair that exists: the clipboard and the message, no change.
    page->Grille()->AllerA(ligneDe(1), kColonneTitre);
    // Row 1 is "Solo - Gamma", which is already title 2; renaming title 1 to it would make a
    // duplicate pair.
    Appliquer("ISRC_Copier", 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Solo - Gamma"));
    ASSERT_EQ(dialogues.Textes().size(), 1);
    EXPECT_TRUE(
        dialogues.Textes()[0].startsWith(QStringLiteral("Le titre \"Gamma\" existe déjà pour l'artiste \"Solo\".")))
        << dialogues.Textes()[0].toStdString();
    EXPECT_EQ(lire("titre", 1).toString(), QStringLiteral("Alpha bis"));
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM diffusion_playlist_titres").toInt(), 2);
}

TEST_F(AnalyseCDPlaylist, AddAllReloadsTheGrid)
{
    test::EcrireFichier(m_dossier.filePath("Solo - Gamma.wav"), "pas de son");
    test::EcrireFichier(m_dossier.filePath("Nouveaux - Delta.wav"), "pas de son");
    page->Grille()->AllerA(ligneDe(2), kColonneTitre);
    // Of the two files only "Nouveaux - Delta" is new, so the count goes from 2 to 3. "Solo -
    // Gamma" matches title 2, which is kept and has its "transmis" set to 0.
    Appliquer("ISRC_Ajouter", 0);
    EXPECT_EQ(page->Grille()->Modele()->rowCount(), 2) << "until the worker's rows are in";
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    // Compared with the row now holding id 2, not with a fixed number: the added title may have
    // moved it.
    EXPECT_EQ(page->Grille()->currentIndex().row(), ligneDe(2)) << "the current title stays current";
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM diffusion_playlist_titres").toInt(), 3);
    EXPECT_EQ(page->Grille()->Modele()->rowCount(), 3) << "the grid is read again";
    EXPECT_EQ(lire("transmis", 2).toInt(), 0);

    // "Annuler" changes nothing.
    test::EcrireFichier(m_dossier.filePath("Autres - Epsilon.wav"), "pas de son");
    // The folder now holds one more unknown title, so adding would have given 4; cancelling must
    // leave 3.
    Appliquer("ISRC_Annuler", 0);
    EXPECT_EQ(ValeurUnique("SELECT COUNT(*) FROM diffusion_playlist_titres").toInt(), 3);
}

} // namespace
