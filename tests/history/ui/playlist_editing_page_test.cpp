// Editing the titles grid through its own cell editors on the offscreen
// platform over a real database: what each kind of column stores, when
// transmis is cleared, texts that revert, and the alias changes.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "foundation/ui/own_controls.h"
#include "history/history_update.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "support/database_fixture.h"
#include "support/dialog_capture.h"
#include "support/playlist_reading.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Drives a shown titles page over a small seeded database. Edits go through the grid's own
// delegate, and tests then compare the stored value (lire) with the displayed one (cellule).
// Dialogs are answered by a function and sorted into questions, avertissements and confirmations.
// Maintenance launches are written to operations and not run, so a merge requested by a test
// leaves the database as it was, and later steps in the same test rely on that.
class EditionGrille : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        RetablirTextesFrancais();
        // A QLocale built without arguments takes this default, so it is set before the page
        // exists. French uses the decimal comma, as in the "12,34" typed below.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // Artist 1 gets two titles and artist 2 gets one. That difference decides whether changing
        // an artist's alias asks a question.
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste, nom, prenom) VALUES "
                                "(1, 'Les Uns', 'Uns', 'Les'), (2, 'Solo', '', '')"));
        // Every title starts with transmis at 1, so a cleared mark shows as 0. Title 1 also has a
        // duration and an ISRC, which gives rejected edits a value to go back to.
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree, isrc, transmis) "
                                "VALUES (1, 'Alpha', 1, 185, 'FRZ039800212', 1), (2, 'Beta', 1, 0, '', 1), "
                                "(3, 'Gamma', 2, 0, '', 1)"));
        page = std::make_unique<TPagePlaylist>(historique);
        // The questions (Yes / No / Cancel), the OK / Cancel warnings
        // (always OK) and the Yes / No warnings, each kept apart.
        dialogues.Repondre = [this](const TBoite &boite) {
            // The icon is tested before the buttons, so a question goes to the first list whatever
            // buttons it carries. Its answer is read from reponse at the moment of the call, which
            // lets a test change it between two edits.
            if (boite.icone == QMessageBox::Question) {
                questions.append(boite.texte);
                return QMessageBox::StandardButton(reponse);
            }
            if (boite.boutons.testFlag(QMessageBox::Ok)) {
                avertissements.append(boite.texte);
                return QMessageBox::Ok;
            }
            ++confirmations;
            return accepterAvertissement ? QMessageBox::Yes : QMessageBox::No;
        };
        // Takes the place of the worker and records "operation first-id column target selection".
        // An empty id list is recorded as 0, because value(0) returns a default value where at(0)
        // would be out of range.
        page->LancerMaintenancePlaylist = [this](int op, const QList<qint64> &ids, int colonne, qint64 cible,
                                                 qint64 selection) {
            operations.append(
                QStringLiteral("%1 %2 %3 %4 %5").arg(op).arg(ids.value(0)).arg(colonne).arg(cible).arg(selection));
        };
        // The page needs a real size and has to be shown, because the click test uses the cell
        // positions of the laid out grid.
        page->resize(900, 400);
        page->show();
        page->Ouvrir();
        // The rows have to be in the grid before ligneDe can find any of the seeded titles.
        ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    }
    void TearDown() override
    {
        // The page is destroyed while the database fixture is still up. Left to the member's
        // destructor, it would go after the base class had torn down.
        page.reset();
        // The default locale belongs to the whole process, so it goes back to C for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
        FixtureBase::TearDown();
    }

    // Tests name titles by id and look the row up each time, since a new reading of the grid may
    // move a title to another row.
    int ligneDe(qint64 id) const { return page->Grille()->Modele()->LigneDeId(kColonneId, id); }

    // Opens the cell's editor as the grid does, lets faire type into it,
    // then closes it.
    void editer(qint64 id, int champ, const std::function<void(QWidget *)> &faire)
    {
        TGrillePlaylist *g = page->Grille();
        const int ligne = ligneDe(id);
        g->AllerA(ligne, champ);
        const QModelIndex index = g->Modele()->index(ligne, champ);
        QAbstractItemDelegate *dessin = g->itemDelegate();
        QStyleOptionViewItem option;
        option.rect = g->visualRect(index);
        // The delegate is called directly, so this function owns the editor and decides when its
        // content is committed. Deleting the editor at the end also removes it from the viewport.
        std::unique_ptr<QWidget> editeur(dessin->createEditor(g->viewport(), option, index));
        ASSERT_TRUE(editeur);
        dessin->setEditorData(editeur.get(), index);
        // An ASSERT that fails inside faire returns from that function alone, so the commit below
        // still runs. The index is used again after this call, so faire must not cause the model
        // to be read again.
        faire(editeur.get());
        dessin->setModelData(editeur.get(), g->Modele(), index);
    }
    // Replaces the cell's text by simulated key presses, so an input mask or a validator sees each
    // character as it would from a user. The old content is deleted first, otherwise the new keys
    // would mix with it.
    void taper(qint64 id, int champ, const QString &texte)
    {
        editer(id, champ, [&](QWidget *e) {
            auto *edit = qobject_cast<QLineEdit *>(e);
            ASSERT_TRUE(edit);
            edit->selectAll();
            edit->del();
            QTest::keyClicks(edit, texte);
        });
    }

    // A column name cannot be bound as an SQL parameter, so it is put into the text of the query,
    // while the id is bound. Callers pass literal column names.
    static QVariant lire(const QString &colonne, qint64 id)
    {
        return ValeurUnique(QStringLiteral("SELECT %1 FROM diffusion_playlist_titres WHERE id = ?").arg(colonne), {id});
    }
    // Sets the mark on every title. Called before an edit, it lets the next reading tell whether
    // that edit cleared it.
    static void transmis() { Executer(QStringLiteral("UPDATE diffusion_playlist_titres SET transmis = 1")); }
    // Gives the text as displayed, where lire gives the stored value: a duration stored as 185
    // reads "00:03:05" here.
    QString cellule(qint64 id, int champ) const
    {
        return page->Grille()->Modele()->index(ligneDe(id), champ).data().toString();
    }

    TMiseAJourHistorique historique;
    test::DialoguesCaptures dialogues;
    std::unique_ptr<TPagePlaylist> page;
    // With Cancel as the starting answer, a question that a test did not expect changes nothing.
    int reponse = QMessageBox::Cancel;
    QStringList questions;
    QStringList avertissements;
    int confirmations = 0;
    bool accepterAvertissement = false;
    QStringList operations;
};

} // namespace

TEST_F(EditionGrille, EditorsStoreTheirFormsAndClearTransmisByTheRule)
{
    // One edit and its outcome: the keys typed, the column read back, the stored text, the value
    // of transmis afterwards (0 if the edit cleared it) and the text shown in the cell.
    struct Cas
    {
        int champ;
        const char *frappe;
        const char *colonne;
        const char *stocke;
        int transmis;
        const char *affiche;
    };
    // The duration is stored in seconds: 1 x 3600 + 2 x 60 + 3 = 3723. The ISRC is stored in
    // capitals without its hyphens. An intro timing keeps one decimal and stops at 60, and does
    // not clear transmis. A rondelle of 0 becomes 1, and the author keeps its outer blanks.
    const Cas cas[] = {
        {kColonneDuree, "010203", "duree", "3723", 0, "01:02:03"},
        {kColonneIsrc, "gbz039800213", "isrc", "GBZ039800213", 0, "GB-Z03-98-00213"},
        {kColonneCodeBarre, "3259130001234", "code_barre", "3259130001234", 0, "3-259130-001234"},
        {kColonneIntroTiming, "12,34", "intro_timing", "12.3", 1, "12.3"},
        {kColonneIntroTiming, "75", "intro_timing", "60.0", 1, "60"}, // a real
        {kColonneRondelle, "0", "rondelle", "1", 1, "1"},             // 1 already: nothing changes
        {kColonnePiste, "7", "piste", "7", 0, "7"},
        {kColonneAuteur, " Quelqu'un ", "auteur", " Quelqu'un ", 0, " Quelqu'un "},
    };
    for (const Cas &c : cas) {
        // The cases share title 1 and run in order, so each starts from the values left by the one
        // before. The mark has to be set again each time, or an earlier clearing would hide a
        // later one.
        transmis();
        taper(1, c.champ, QString::fromUtf8(c.frappe));
        EXPECT_EQ(lire(QString::fromUtf8(c.colonne), 1).toString(), QString::fromUtf8(c.stocke)) << c.colonne;
        EXPECT_EQ(lire(QStringLiteral("transmis"), 1).toInt(), c.transmis) << c.colonne;
        EXPECT_EQ(cellule(1, c.champ), QString::fromUtf8(c.affiche)) << c.colonne;
    }

    // An ISRC cleared to the mask's empty form stores an empty value.
    transmis();
    editer(1, kColonneIsrc, [](QWidget *e) {
        auto *edit = qobject_cast<TAlignMaskEdit *>(e);
        ASSERT_TRUE(edit);
        edit->setText(QString());
    });
    // QString comparison treats null and empty as equal, so this accepts either a NULL or an empty
    // string in the database.
    EXPECT_EQ(lire(QStringLiteral("isrc"), 1).toString(), QString());
    EXPECT_EQ(lire(QStringLiteral("transmis"), 1).toInt(), 0);
    EXPECT_EQ(cellule(1, kColonneIsrc), QString());

    // A genre from its list, stored as its code.
    editer(2, kColonneGenre, [](QWidget *e) {
        auto *combo = qobject_cast<QComboBox *>(e);
        ASSERT_TRUE(combo);
        ASSERT_FALSE(combo->isEditable());
        // The entry is found through the caption of its code, so the test depends neither on the
        // wording nor on the order of the list.
        combo->setCurrentIndex(combo->findText(LibelleCode(QStringLiteral("JAZ"), Genres())));
    });
    EXPECT_EQ(lire(QStringLiteral("genre"), 2).toString(), QStringLiteral("JAZ"));

    // The name goes to the artist and to every row of that artist.
    transmis();
    taper(1, kColonneNom, QStringLiteral("Nouveau"));
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT nom FROM diffusion_playlist_artistes WHERE id = 1")).toString(),
              QStringLiteral("Nouveau"));
    // Title 2 was not edited, but it shares artist 1, so its cell has to show the new name too.
    // The titles' own mark stays at 1, since the change was made to the artist.
    EXPECT_EQ(cellule(2, kColonneNom), QStringLiteral("Nouveau"));
    EXPECT_EQ(lire(QStringLiteral("transmis"), 1).toInt(), 1);

    // A check column toggles at once, by Space or Enter and by each click.
    transmis();
    page->EditerCellule(ligneDe(3), kColonneTraite);
    EXPECT_EQ(lire(QStringLiteral("traite"), 3).toInt(), 1);
    EXPECT_EQ(lire(QStringLiteral("transmis"), 3).toInt(), 0);
    TGrillePlaylist *g = page->Grille();
    const QPoint centre = g->visualRect(g->Modele()->index(ligneDe(3), kColonneInterpretesPresents)).center();
    // A click outside the visible area would miss the cell, so this stops the test with a clear
    // cause if the column is out of view.
    ASSERT_TRUE(g->viewport()->rect().contains(centre));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(lire(QStringLiteral("interpretes_presents"), 3).toInt(), 1);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(lire(QStringLiteral("interpretes_presents"), 3).toInt(), 0);
}

TEST_F(EditionGrille, InvalidTextsRevertWithNothingStored)
{
    // A paste that is not a number never reaches the numeric editor.
    editer(1, kColonnePiste, [](QWidget *e) {
        auto *edit = qobject_cast<TNumEditDecimal *>(e);
        ASSERT_TRUE(edit);
        edit->selectAll();
        // The whole text is selected first, so an accepted paste would have replaced the number
        // entirely.
        QApplication::clipboard()->setText(QStringLiteral("douze"));
        edit->paste();
    });
    // An ISRC whose country is not two letters, a duration of 75 minutes.
    taper(1, kColonneIsrc, QStringLiteral("f1z039800212"));
    // Read as hours, minutes and seconds, these digits give 12:75:00, which is refused for its
    // minutes.
    taper(1, kColonneDuree, QStringLiteral("127500"));
    // A title emptied to blanks reverts.
    taper(2, kColonneTitre, QStringLiteral("   "));

    // The marks still have their seeded value. A stored track number, ISRC or duration clears
    // transmis, so a 1 here confirms that none of the three attempts on title 1 was written.
    EXPECT_EQ(lire(QStringLiteral("transmis"), 1).toInt(), 1);
    EXPECT_EQ(lire(QStringLiteral("transmis"), 2).toInt(), 1);
    EXPECT_EQ(lire(QStringLiteral("isrc"), 1).toString(), QStringLiteral("FRZ039800212"));
    EXPECT_EQ(lire(QStringLiteral("duree"), 1).toInt(), 185);
    EXPECT_EQ(lire(QStringLiteral("piste"), 1).toInt(), 0);
    EXPECT_EQ(cellule(1, kColonneIsrc), QStringLiteral("FR-Z03-98-00212"));
    EXPECT_EQ(cellule(1, kColonneDuree), QStringLiteral("00:03:05"));
    EXPECT_EQ(lire(QStringLiteral("titre"), 2).toString(), QStringLiteral("Beta"));
}

TEST_F(EditionGrille, AliasChangesFollowTheDecisionTable)
{
    // One title: the artist is renamed, in every row, without a question.
    taper(3, kColonneArtiste, QStringLiteral("Soliste"));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(ValeurUnique(QStringLiteral("SELECT artiste FROM diffusion_playlist_artistes WHERE id = 2")).toString(),
              QStringLiteral("Soliste"));
    EXPECT_EQ(lire(QStringLiteral("transmis"), 3).toInt(), 1);

    // Two titles: asked; Cancel changes nothing.
    reponse = QMessageBox::Cancel;
    taper(1, kColonneArtiste, QStringLiteral("Soliste"));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Souhaitez-vous lier \"Alpha\" à l'artiste \"Soliste\" ?")))
        << questions[0].toStdString();
    EXPECT_TRUE(operations.isEmpty());

    // No (rename) onto an existing artist: warned, then merged (operation 3).
    reponse = QMessageBox::No;
    taper(1, kColonneArtiste, QStringLiteral("Soliste"));
    ASSERT_EQ(operations.size(), 1);
    // Operation 3 with artist 1 as source, column 1, artist 2 as target, and title 1 to be
    // selected afterwards.
    EXPECT_EQ(operations[0], QStringLiteral("3 1 1 2 1"));
    EXPECT_TRUE(avertissements.last().startsWith(QStringLiteral("L'artiste \"Soliste\" existe déjà.")));

    // "*" moves this title alone to a new artist, without a question.
    questions.clear();
    // The merge was recorded but not run, so title 2 still shares artist 1 with title 1. An
    // ordinary name would therefore ask a question here.
    taper(2, kColonneArtiste, QStringLiteral("*"));
    EXPECT_TRUE(questions.isEmpty());
    const qint64 etoile =
        ValeurUnique(QStringLiteral("SELECT id FROM diffusion_playlist_artistes WHERE artiste = '*'")).toLongLong();
    EXPECT_GT(etoile, 2);
    EXPECT_EQ(lire(QStringLiteral("artiste_id"), 2).toLongLong(), etoile);
    // The title now points to another artist, which clears its mark, whereas renaming the artist
    // left it at 1 above.
    EXPECT_EQ(lire(QStringLiteral("transmis"), 2).toInt(), 0);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    // The grid was read again and keeps the edited title current.
    EXPECT_EQ(page->Grille()->currentIndex().row(), ligneDe(2));
    EXPECT_EQ(cellule(2, kColonneArtiste), QStringLiteral("*"));

    // A title renamed to another title of its artist: merged (operation 2).
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (4, 'Delta', 1)"));
    // The new row was written straight to the database, so the page is suspended and resumed to
    // make it read the titles again.
    page->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
    page->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    // Earlier steps have already filled the list, so the check below compares with this count.
    const int avant = int(avertissements.size());
    taper(1, kColonneTitre, QStringLiteral("Delta"));
    EXPECT_EQ(operations.last(), QStringLiteral("2 1 2 4 4"));
    EXPECT_EQ(avertissements.size(), avant + 1);
    // With warnings off the merge goes without its warning.
    historique.Reglages.IgnorerAvertissementPlaylist = true;
    // The same edit can be repeated because the recorded merge did not run: title 1 is still
    // "Alpha" and "Delta" still exists.
    taper(1, kColonneTitre, QStringLiteral("Delta"));
    EXPECT_EQ(avertissements.size(), avant + 1);
    EXPECT_EQ(operations.size(), 3);
    EXPECT_EQ(lire(QStringLiteral("titre"), 1).toString(), QStringLiteral("Alpha"));
}

TEST_F(EditionGrille, AddingATitleOpensItsTitleCellOnItsOwnRow)
{
    // The added titles are looked for under artist 2, the artist of title 3, so that row has to be
    // current before the button is clicked.
    page->Grille()->AllerA(ligneDe(3), kColonneTitre);
    page->findChild<QPushButton *>(QStringLiteral("Playlist_Ajouter"))->click();
    // A title recorded by the history meanwhile joins the grid too.
    Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id) VALUES (50, 'Ondes', 2)"));
    // Filled with the same id, artist and title as the row just inserted, since it announces that
    // row to the page.
    TNouveauTitre historiqueTitre;
    historiqueTitre.Id = 50;
    historiqueTitre.ArtisteId = 2;
    historiqueTitre.Titre = QStringLiteral("Ondes");
    page->AjouterTitre(historiqueTitre);
    page->findChild<QPushButton *>(QStringLiteral("Playlist_Ajouter"))->click();

    const QList<QVariant> titres = [] {
        QList<QVariant> t;
        // Leaving out titles 3 and 50 keeps the two made by the button. With the order by id, the
        // later one is titres[1].
        Requete r(
            QStringLiteral("SELECT titre FROM diffusion_playlist_titres WHERE artiste_id = 2 AND id NOT IN (3, 50) "
                           "ORDER BY id"));
        while (r.suivante())
            t.append(r.texte(0));
        return t;
    }();
    ASSERT_EQ(titres.size(), 2);
    // Two additions for the same artist must not share a title. The second takes the form "Titre
    // (" followed by more text.
    EXPECT_NE(titres[0], titres[1]);
    EXPECT_TRUE(titres[1].toString().startsWith(QStringLiteral("Titre (")));
    // The editor stands on the last added title.
    const QModelIndex courant = page->Grille()->currentIndex();
    EXPECT_EQ(courant.column(), kColonneTitre);
    EXPECT_EQ(page->Grille()->Modele()->Valeur(courant.row(), kColonneTitre), titres[1].toString());
    EXPECT_TRUE(page->Grille()->viewport()->findChild<QWidget *>(QStringLiteral("EditeurPlaylist")));
}

TEST_F(EditionGrille, BatchItemsAskUnlessWarningsAreOffAndClearingAlwaysAsks)
{
    // The batch item works from the current column and the selected rows, so both are set before
    // it is called.
    page->Grille()->AllerA(1, kColonneDuree);
    page->Grille()->SelectionnerLignes(0, 1);
    page->MenuPlaylist_Item3Click(QStringLiteral("MenuPlaylist_Item2"));
    // The warning was shown and got No, the fixture's starting answer, so nothing was launched.
    EXPECT_EQ(confirmations, 1);
    EXPECT_TRUE(operations.isEmpty());

    page->findChild<QCheckBox *>(QStringLiteral("Playlist_IgnorerAvertissementCheckBox"))->setChecked(true);
    EXPECT_TRUE(historique.Reglages.IgnorerAvertissementPlaylist);
    page->MenuPlaylist_Item3Click(QStringLiteral("MenuPlaylist_Item3"));
    EXPECT_EQ(confirmations, 1);
    ASSERT_EQ(operations.size(), 1);
    // The beginning alone is compared, because the ids that follow depend on which titles stand in
    // the first two rows.
    EXPECT_TRUE(operations[0].startsWith(QStringLiteral("7 "))) << operations[0].toStdString();

    // The clearing asks whatever the switch: Cancel, then a failed backup,
    // stop it; No skips the backup and goes on to the last question.
    bool sauvegardee = false;
    // The variable is captured by reference, so the test can make the backup succeed later without
    // replacing the function.
    page->SauvegarderBaseDonnees = [&] { return sauvegardee; };
    reponse = QMessageBox::Cancel;
    page->Playlist_ViderClick();
    reponse = QMessageBox::Yes;
    page->Playlist_ViderClick();
    // Still 1 from the first batch item: neither the cancelled attempt nor the one with a failed
    // backup reached the last confirmation.
    EXPECT_EQ(confirmations, 1);
    sauvegardee = true;
    accepterAvertissement = true;
    page->Playlist_ViderClick();
    EXPECT_EQ(confirmations, 2);
    ASSERT_EQ(operations.size(), 2);
    // The clearing names no title, so the id is recorded as 0.
    EXPECT_EQ(operations[1], QStringLiteral("8 0 18 0 0"));
}
