// The titles page on the offscreen platform over a real database: the merged
// header, the view kept while the history adds titles, nested suspensions,
// the go-to across pages, the empty page, the search, the type-ahead, the
// keys and a sort whose query fails.
#include "foundation/database.h"
#include "foundation/texts.h"
#include "history/history_update.h"
#include "history/ui/playlist_grid.h"
#include "history/ui/playlist_page.h"
#include "support/database_fixture.h"
#include "support/playlist_reading.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Each test writes artists and titles straight into the database, opens the page with ouvrir(),
// then acts as the user (keys, clicks, column moves) or as the history (its TitreAjoute signal)
// and reads the grid's model back. Rows from a query arrive through the event loop, so a step that
// starts one has to be followed by AttendreLignesPlaylist before the new rows are read.
class PagePlaylist : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        // The tests compare with French captions such as "Artiste", so a language left by another
        // test must not remain.
        RetablirTextesFrancais();
        // A fatal assertion in a called function only returns from that function. The macro makes
        // this SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
    }
    void TearDown() override
    {
        // The page was built over historique and reads the database, so it goes before the base
        // fixture takes down what it set up.
        page.reset();
        FixtureBase::TearDown();
    }

    // The artist goes in with OR IGNORE, so several titles can share one artisteId. The name given
    // first stays, and a different name given later for the same id is dropped. The default
    // duration of 185 seconds is 3 x 60 + 5, shown as 00:03:05.
    void ajouter(qint64 id, qint64 artisteId, const QString &artiste, const QString &titre, int duree = 185)
    {
        Executer(QStringLiteral("INSERT OR IGNORE INTO diffusion_playlist_artistes (id, artiste, nom, prenom) "
                                "VALUES (?, ?, '', '')"),
                 {artisteId, artiste});
        Executer(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, duree) "
                                "VALUES (?, ?, ?, ?)"),
                 {id, titre, artisteId, duree});
    }

    // n titles "Titre 001"... over artists of 4 titles each.
    void remplir(int n)
    {
        // Integer division groups the titles: 1 to 4 give artist 1, 5 to 8 artist 2, 9 to 12
        // artist 3. Padding the numbers to three digits makes the order of the texts the order of
        // the numbers up to 999.
        for (int i = 1; i <= n; ++i)
            ajouter(i, (i - 1) / 4 + 1, QStringLiteral("Artiste %1").arg((i - 1) / 4 + 1, 3, 10, QLatin1Char('0')),
                    QStringLiteral("Titre %1").arg(i, 3, 10, QLatin1Char('0')));
    }

    // The layout is put into the settings before the page is built over them. On return the first
    // query's rows are in the grid. With no argument the layout is empty and the page keeps its
    // columns as built.
    void ouvrir(const QString &disposition = {})
    {
        historique.Reglages.DispositionPlaylist = disposition;
        page = std::make_unique<TPagePlaylist>(historique);
        page->DefinirCibleDepot = [this](QWidget *w) { cible = w; };
        page->resize(900, 400);
        page->show();
        page->Ouvrir();
        ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    }

    // These helpers go through the fixture's own page, so they can be used only after ouvrir(). A
    // test that builds its page another way has to reach the grid itself.
    TGrillePlaylist *grille() const { return page->Grille(); }
    TModelePlaylist *modele() const { return grille()->Modele(); }
    QString titreLigne(int ligne) const { return modele()->Valeur(ligne, kColonneTitre); }
    // Without a current row currentIndex() is invalid and its row is -1, so this is for tests that
    // have already chosen a row.
    QString titreCourant() const { return titreLigne(grille()->currentIndex().row()); }

    // Moves a field's column to a position of the grid, as a drag does.
    void deplacer(int champ, int position)
    {
        // A field is a logical index of the header, while moveSection() takes visual positions on
        // both sides. The sections between the two places shift by one, so positions read before a
        // move may be out of date after it.
        QHeaderView *entete = grille()->Entete();
        entete->moveSection(entete->visualIndex(champ), position);
    }

    // The event goes straight to the grid and is handled before sendEvent() returns. The focus
    // plays no part, and the result can be checked on the next line. Only the press is sent,
    // without a release.
    void taper(int touche, Qt::KeyboardModifiers modificateurs = Qt::NoModifier, const QString &texte = {})
    {
        QKeyEvent appui(QEvent::KeyPress, touche, modificateurs, texte);
        QApplication::sendEvent(grille(), &appui);
    }

    // Declared before the page, so it would outlive it even without the reset in TearDown().
    TMiseAJourHistorique historique;
    std::unique_ptr<TPagePlaylist> page;
    // The last widget the page named as the target for dropped files. It is only compared, never
    // owned here.
    QWidget *cible = nullptr;
};

TEST_F(PagePlaylist, HeaderMergesTheArtistGroupOverAdjacentColumns)
{
    remplir(3);
    ouvrir();
    TEntetePlaylist *entete = grille()->Entete();
    // As built: the alias apart from the names shows the group over both rows.
    EXPECT_TRUE(entete->DeuxRangees(kColonneArtiste));
    // The group's caption is read through the alias, while Groupe() lists the adjacent fields that
    // share it, in visual order.
    EXPECT_EQ(entete->TexteHaut(kColonneArtiste), QStringLiteral("Artiste"));
    EXPECT_EQ(entete->Groupe(kColonneNom), (QList<int>{kColonneNom, kColonnePrenom}));
    EXPECT_FALSE(entete->DeuxRangees(kColonneNom));

    // Alias, Nom, Prénom side by side: one "Artiste" over the three.
    deplacer(kColonneNom, entete->visualIndex(kColonneArtiste) + 1);
    // The position is read again because Nom has just moved: with the alias at p, Nom is at p + 1
    // and Prénom goes to p + 2.
    deplacer(kColonnePrenom, entete->visualIndex(kColonneNom) + 1);
    EXPECT_EQ(entete->Groupe(kColonneArtiste), (QList<int>{kColonneArtiste, kColonneNom, kColonnePrenom}));
    EXPECT_FALSE(entete->DeuxRangees(kColonneArtiste));

    // Nom moved away: Alias and Prénom keep the group; Nom alone keeps it
    // above its caption.
    deplacer(kColonneNom, 12);
    // With Nom taken out from between them, Prénom closed up to the alias, so the two are adjacent
    // without any move of their own.
    EXPECT_EQ(entete->Groupe(kColonneArtiste), (QList<int>{kColonneArtiste, kColonnePrenom}));
    EXPECT_EQ(entete->Groupe(kColonneNom), QList<int>{kColonneNom});
    EXPECT_FALSE(entete->DeuxRangees(kColonneNom));

    // Prénom moved away too: the alias alone spans both rows again.
    deplacer(kColonnePrenom, 14);
    EXPECT_EQ(entete->Groupe(kColonneArtiste), QList<int>{kColonneArtiste});
    EXPECT_TRUE(entete->DeuxRangees(kColonneArtiste));

    // The saved layout follows the moves; the id columns stay hidden, last.
    const QList<int> champs = page->ChampsEnOrdre();
    // mid(18) returning exactly two fields also fixes the total at 20: the 18 others come first,
    // whatever moves were made.
    EXPECT_EQ(champs.mid(18), (QList<int>{kColonneId, kColonneArtisteId}));
    // An entry of the layout starts with the field's number and a "*", so the text must open with
    // the field that is now leftmost.
    EXPECT_TRUE(historique.Reglages.DispositionPlaylist.startsWith(QStringLiteral("%1*").arg(champs.first())));
    // Grabbing makes the grid and its header paint once with the columns moved. The check is only
    // that a picture comes out.
    EXPECT_FALSE(grille()->grab().isNull());
}

TEST_F(PagePlaylist, HeaderIconsFollowTheBalloonSwitch)
{
    remplir(3);
    ouvrir();
    TEntetePlaylist *entete = grille()->Entete();
    // CelluleA() takes viewport coordinates, so the x is the section's place in the viewport plus
    // 5 pixels to fall inside the column.
    const int x = entete->sectionViewportPosition(kColonneTitre) + 5;
    const auto titre = entete->CelluleA(QPoint(x, 5));
    EXPECT_EQ(titre.Champ, kColonneTitre);
    EXPECT_FALSE(entete->RectIcone(titre).isEmpty()) << "a field every declaration requires";
    const int xIntro = entete->sectionViewportPosition(kColonneIntroTiming) + 5;
    EXPECT_TRUE(entete->RectIcone(entete->CelluleA(QPoint(xIntro, 5))).isEmpty()) << "in no declaration";
    // The upper cell of the name columns is the group's: no icon there, one
    // in each lower cell.
    const int xNom = entete->sectionViewportPosition(kColonneNom) + 5;
    // The y picks the row of the header: 2 is within the upper cell, height() - 3 within the lower
    // one.
    EXPECT_TRUE(entete->RectIcone(entete->CelluleA(QPoint(xNom, 2))).isEmpty());
    EXPECT_FALSE(entete->RectIcone(entete->CelluleA(QPoint(xNom, entete->height() - 3))).isEmpty());

    auto *interrupteur = page->findChild<QAbstractButton *>(QStringLiteral("Playlist_Infobulles"));
    ASSERT_NE(interrupteur, nullptr);
    interrupteur->click();
    EXPECT_FALSE(historique.Reglages.InfobullesPlaylist);
    // The same cell as before the click is asked again, so the icon's absence comes from the
    // switch and not from another position.
    EXPECT_TRUE(entete->RectIcone(titre).isEmpty());
}

TEST_F(PagePlaylist, ATitleRecordedKeepsTheUsersPlace)
{
    remplir(200);
    ouvrir();
    // In descending order row r holds title 200 - r, which is how row 52 comes to be "Titre 148"
    // below.
    page->TrierPlaylist(kColonneTitre, true);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    ASSERT_EQ(titreLigne(0), QStringLiteral("Titre 200"));
    grille()->SelectionnerLignes(50, 52);
    // NoUpdate moves the current cell without touching the selection. Another flag could reduce
    // rows 50 to 52 to the current one.
    grille()->selectionModel()->setCurrentIndex(modele()->index(52, kColonneArtiste), QItemSelectionModel::NoUpdate);
    grille()->DefinirLigneHaut(40);
    grille()->horizontalScrollBar()->setValue(120);

    // "AAA" sorts before "Titre", so in descending order the last row, 200, is also the new
    // title's sorted place. The rows above keep their numbers.
    TNouveauTitre nouveau;
    nouveau.Id = 500;
    nouveau.ArtisteId = 900;
    nouveau.Titre = QStringLiteral("AAA tout nouveau");
    nouveau.Artiste = QStringLiteral("Nouvelle");
    emit historique.TitreAjoute(nouveau);
    // Lets any repositioning left in the event queue happen before the view is read, so a late
    // scroll could not go unnoticed.
    QApplication::processEvents();

    EXPECT_EQ(modele()->rowCount(), 201);
    EXPECT_EQ(grille()->currentIndex().row(), 52);
    EXPECT_EQ(titreCourant(), QStringLiteral("Titre 148"));
    EXPECT_EQ(grille()->BornesSelection(), std::make_pair(50, 52));
    EXPECT_EQ(grille()->LigneHaut(), 40);
    EXPECT_EQ(grille()->horizontalScrollBar()->value(), 120);
    // The new row carries the defaults of a new title until the next query.
    EXPECT_EQ(modele()->Valeur(200, kColonneGenre), QStringLiteral("CHT"));
    // The id comes from the signal's data: nothing was written to the table for this title.
    EXPECT_EQ(page->IdLignePlaylist(kColonneId, 200), 500);
}

TEST_F(PagePlaylist, AResortKeepsTheChosenTitleAtItsDistanceFromTheTop)
{
    remplir(200);
    ouvrir();
    // Row 90 holds "Titre 091", since rows count from 0. With row 80 at the top it stands 10 rows
    // down, the distance the sort has to keep.
    grille()->AllerA(90, kColonneTitre);
    grille()->DefinirLigneHaut(80);
    page->TrierPlaylist(kColonneTitre, true);
    // The worker's rows come through the event loop: until then the grid
    // holds its rows as they were, suspended.
    EXPECT_TRUE(page->LectureEnCours());
    // No event loop has run since the sort was asked for, so these checks see the state between
    // the request and the worker's answer.
    EXPECT_FALSE(grille()->isEnabled());
    EXPECT_EQ(titreLigne(0), QStringLiteral("Titre 001"));
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    EXPECT_EQ(titreLigne(0), QStringLiteral("Titre 200"));
    // "Titre 091" went from row 90 to row 109: the title stays chosen, not
    // the row.
    EXPECT_EQ(titreCourant(), QStringLiteral("Titre 091"));
    // Title 91 is at 200 - 91 = 109 in descending order.
    EXPECT_EQ(grille()->currentIndex().row(), 109);
    EXPECT_EQ(grille()->ColonneCliquee(), kColonneTitre);
    EXPECT_EQ(grille()->BornesSelection(), std::make_pair(109, 109));
    QApplication::processEvents();
    // 109 - 10 = 99: the distance from the top is kept, not the top row. It is read after the
    // pending events, once any deferred scrolling is done.
    EXPECT_EQ(grille()->LigneHaut(), 99);
    EXPECT_EQ(grille()->Entete()->sortIndicatorSection(), kColonneTitre);
    EXPECT_EQ(grille()->Entete()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(PagePlaylist, SuspensionsNest)
{
    remplir(5);
    ouvrir();
    // Two suspensions need two resumes. The first resume below must leave the grid disabled and
    // start no query.
    page->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
    page->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
    EXPECT_FALSE(grille()->isEnabled());
    // The title is in the table and is also announced by the signal while the grid is suspended,
    // so it could be added twice.
    ajouter(6, 99, QStringLiteral("Zorro"), QStringLiteral("Titre ajouté"));
    // A title the history records meanwhile waits for the new query.
    emit historique.TitreAjoute(
        TNouveauTitre{6, 99, 0, QStringLiteral("Titre ajouté"), QStringLiteral("Zorro"), {}, {}});

    page->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
    EXPECT_TRUE(page->Suspendue());
    EXPECT_FALSE(grille()->isEnabled());
    EXPECT_EQ(modele()->rowCount(), 5);

    // This resume closes the outer suspension and starts the query. The last argument is the id of
    // the title to make current, the one added meanwhile.
    page->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre, true, 6);
    EXPECT_EQ(modele()->rowCount(), 5) << "until the worker's rows are in";
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    EXPECT_FALSE(page->Suspendue());
    EXPECT_TRUE(grille()->isEnabled());
    // Six and not seven: the title came in with the query alone, and the signal received during
    // the suspension left no second row.
    EXPECT_EQ(modele()->rowCount(), 6);
    EXPECT_EQ(titreCourant(), QStringLiteral("Titre ajouté")) << "the given title becomes the current row";

    // A resume with nothing pending does nothing.
    page->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
    // If the extra resume had been counted, this one suspension would only bring the count back to
    // zero and the grid would not be suspended.
    page->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
    EXPECT_TRUE(page->Suspendue());
    page->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    EXPECT_FALSE(page->Suspendue());
}

TEST_F(PagePlaylist, GoToTurnsThePagesUpToTheGrid)
{
    remplir(12);
    historique.Reglages.DispositionPlaylist.clear();
    // Two tab widgets, one inside the other, hold the page. It belongs to them through addTab()
    // and goes with dehors at the end of the test. The fixture's own page stays null here, so its
    // helpers are not used.
    QTabWidget dehors;
    auto *autre = new QWidget;
    dehors.addTab(autre, QStringLiteral("Titrage"));
    auto *diffusion = new QTabWidget;
    diffusion->addTab(new QWidget, QStringLiteral("Historique"));
    auto *p = new TPagePlaylist(historique);
    diffusion->addTab(p, QStringLiteral("Playlist"));
    dehors.addTab(diffusion, QStringLiteral("Diffusion"));
    dehors.show();
    p->Ouvrir();
    ASSERT_TRUE(test::AttendreLignesPlaylist(*p));
    // The outer widget still shows another page, so the go-to below has both levels to turn.
    ASSERT_EQ(dehors.currentWidget(), autre);

    // The field says what the number is compared with, and also chooses the column made current:
    // the title for an id, the artist for an artist id.
    p->AtteindreLignePlaylist(kColonneId, 7);
    EXPECT_EQ(dehors.currentWidget(), diffusion);
    EXPECT_EQ(diffusion->currentWidget(), p);
    const QModelIndex courant = p->Grille()->currentIndex();
    EXPECT_EQ(p->Grille()->Modele()->Valeur(courant.row(), kColonneId), QStringLiteral("7"));
    EXPECT_EQ(courant.column(), kColonneTitre);

    // (9 - 1) / 4 + 1 = 3, so artist 3 begins with title 9. The first of the four rows is taken.
    p->AtteindreLignePlaylist(kColonneArtisteId, 3); // titles 9 to 12
    EXPECT_EQ(p->Grille()->currentIndex().column(), kColonneArtiste);
    EXPECT_EQ(p->Grille()->Modele()->Valeur(p->Grille()->currentIndex().row(), kColonneId), QStringLiteral("9"));

    // Suspended: nothing moves.
    p->SuspendrePlaylist(TPagePlaylist::TSuspension::Suspendre);
    // The request is dropped and not kept for later: after the resume the current title is still
    // 9, not 1.
    p->AtteindreLignePlaylist(kColonneId, 1);
    p->SuspendrePlaylist(TPagePlaylist::TSuspension::Reprendre);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*p));
    EXPECT_EQ(p->Grille()->Modele()->Valeur(p->Grille()->currentIndex().row(), kColonneId), QStringLiteral("9"));
}

TEST_F(PagePlaylist, AnEmptyTableShowsItsLabelUntilAFirstTitle)
{
    // No title was added, so the wait in ouvrir() has to succeed with zero rows.
    ouvrir();
    auto *label = page->findChild<QLabel *>(QStringLiteral("PlaylistVisible_Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(grille()->isVisible());
    // The grid is hidden while the table is empty and could receive no drop. The target passes to
    // the grid with the first title, as checked at the end.
    EXPECT_EQ(cible, page.get()) << "files are dropped on the page";

    // The table itself stays empty. The row comes from the signal, and the page has switched to
    // the grid by the time emit returns, with no event processed.
    emit historique.TitreAjoute(TNouveauTitre{1, 1, 0, QStringLiteral("Premier"), QStringLiteral("Artiste"), {}, {}});
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(grille()->isVisible());
    EXPECT_TRUE(grille()->isEnabled());
    EXPECT_EQ(cible, grille());
}

TEST_F(PagePlaylist, TextSearchIgnoresTheCaseOfPlainLettersOnly)
{
    ajouter(1, 1, QStringLiteral("Alpha"), QStringLiteral("Premier"));
    ajouter(2, 2, QStringLiteral("Beta"), QStringLiteral("BONJOUR LA NUIT"));
    ajouter(3, 3, QStringLiteral("Gamma"), QStringLiteral("ÇA IRA"));
    ajouter(4, 4, QStringLiteral("Delta"), QStringLiteral("Dernier"));
    ouvrir();
    // The search starts from the current cell, so the test first fixes it at row 0.
    grille()->AllerA(0, kColonneArtiste);
    auto *boite = page->findChild<QLineEdit *>(QStringLiteral("Playlist_Edit"));
    auto *bouton = page->findChild<QPushButton *>(QStringLiteral("Playlist_Rechercher"));
    ASSERT_TRUE(boite && bouton);
    EXPECT_FALSE(bouton->isEnabled());

    // The spaces around the word are not part of what is searched: "bonjour" is found inside a
    // title that has neither of them at that place.
    boite->setText(QStringLiteral("  bonjour "));
    EXPECT_TRUE(bouton->isEnabled());
    bouton->click();
    EXPECT_EQ(titreCourant(), QStringLiteral("BONJOUR LA NUIT"));
    EXPECT_EQ(grille()->currentIndex().column(), kColonneTitre);

    // "ç" is not "Ç": nothing found, the view stays.
    boite->setText(QStringLiteral("ça ira"));
    QTest::keyClick(boite, Qt::Key_Return);
    EXPECT_EQ(titreCourant(), QStringLiteral("BONJOUR LA NUIT"));

    // The display texts are searched: the duration as shown.
    boite->setText(QStringLiteral("00:03:05"));
    // The four titles all last 185 seconds, so each row matches. Starting after row 1, the nearest
    // match is row 2, and the current column moves to the one where the text was found.
    QTest::keyClick(boite, Qt::Key_F3);
    EXPECT_EQ(grille()->currentIndex().row(), 2) << "the next row, wrapping";
    EXPECT_EQ(grille()->currentIndex().column(), kColonneDuree);
}

TEST_F(PagePlaylist, TypeAheadJumpsByFirstLetterExceptInNumberColumns)
{
    ajouter(1, 1, QStringLiteral("Alpha"), QStringLiteral("Un"));
    // A duration of its own, 300 seconds, makes this row differ from the two others in the
    // duration column.
    ajouter(2, 2, QStringLiteral("Beta"), QStringLiteral("Deux"), 300);
    ajouter(3, 3, QStringLiteral("zébulon"), QStringLiteral("Trois"));
    ouvrir();
    grille()->AllerA(0, kColonneArtiste);
    // A capital Z finds the small "z" of "zébulon", two rows further down.
    taper(Qt::Key_Z, Qt::NoModifier, QStringLiteral("Z"));
    EXPECT_EQ(modele()->Valeur(grille()->currentIndex().row(), kColonneArtiste), QStringLiteral("zébulon"));

    grille()->AllerA(0, kColonneDuree);
    // Each duration shown begins with 0, so a search here would have a match to go to in the next
    // row. Staying on row 0 shows that none ran.
    taper(Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    EXPECT_EQ(grille()->currentIndex().row(), 0) << "the duration column does not search";
    grille()->AllerA(0, kColonneIntroTiming);
    taper(Qt::Key_0, Qt::NoModifier, QStringLiteral("0"));
    EXPECT_EQ(grille()->currentIndex().row(), 0);
}

TEST_F(PagePlaylist, KeysCopySelectAllAndDelete)
{
    // An artist of "*" is left out of the copied text: this row gives "Jingle" alone, where the
    // next gives "Zaz - Je veux".
    ajouter(1, 1, QStringLiteral("*"), QStringLiteral("Jingle"));
    ajouter(2, 2, QStringLiteral("Zaz"), QStringLiteral("Je veux"));
    ajouter(3, 3, QStringLiteral("Zz Top"), QStringLiteral("Legs"));
    ouvrir();
    int vider = 0;
    int supprimer = 0;
    // The page only calls these functions, so the counters tell which deletion was asked for and
    // nothing is really deleted.
    page->Vider = [&] { ++vider; };
    page->SupprimerParTitre = [&] { ++supprimer; };

    grille()->SelectionnerLignes(0, 1);
    taper(Qt::Key_C, Qt::ControlModifier);
    // The copied lines are joined with CR LF, without one after the last.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Jingle\r\nZaz - Je veux"));
    taper(Qt::Key_Delete);
    // Two rows of three are selected, so Delete asks for a deletion by title and not for the whole
    // list.
    EXPECT_EQ(supprimer, 1);

    // Brings the selection back to one row and sets the clicked column, which Ctrl+A must leave as
    // it is.
    grille()->AllerA(1, kColonneTitre);
    taper(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grille()->BornesSelection(), std::make_pair(0, 2));
    EXPECT_EQ(grille()->ColonneCliquee(), kColonneTitre);
    EXPECT_EQ(page->ListerIdsSelection(kColonneArtisteId), (QList<qint64>{1, 2, 3}));
    EXPECT_TRUE(page->SelectionMultiArtistes());
    taper(Qt::Key_Delete);
    EXPECT_EQ(vider, 1) << "every row selected clears everything";
}

TEST_F(PagePlaylist, ASortWhoseQueryFailsLeavesTheGridAsItWas)
{
    remplir(6);
    ouvrir();
    // A first sort that succeeds gives the layout, the indicator and the rows a known state to
    // compare with after the failure.
    page->TrierPlaylist(kColonneTitre, false);
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    const QString disposition = historique.Reglages.DispositionPlaylist;
    grille()->AllerA(3, kColonneTitre);
    // With the table renamed the next query fails, while the rows already in the model stay in
    // memory.
    Executer(QStringLiteral("ALTER TABLE diffusion_playlist_titres RENAME TO autre"));

    page->TrierPlaylist(kColonneTitre, true);
    // The wait has to end for a failed reading too, and the grid must come out of its suspension
    // enabled.
    ASSERT_TRUE(test::AttendreLignesPlaylist(*page));
    EXPECT_EQ(modele()->rowCount(), 6);
    EXPECT_EQ(titreLigne(0), QStringLiteral("Titre 001"));
    EXPECT_EQ(grille()->currentIndex().row(), 3);
    EXPECT_TRUE(grille()->isEnabled());
    EXPECT_EQ(historique.Reglages.DispositionPlaylist, disposition) << "the ranks stay";
    EXPECT_EQ(grille()->Entete()->sortIndicatorOrder(), Qt::AscendingOrder);
}

TEST_F(PagePlaylist, TheSavedLayoutComesBack)
{
    remplir(4);
    // An entry reads field*width/rank and ends with a backslash, doubled in the literal. Field 2,
    // the title, is 90 wide with rank -1: first sort key, descending. Field 1, the artist, is 200
    // wide with rank 2: second key.
    ouvrir(QStringLiteral("2*90/-1\\1*200/2\\"));
    // The third field is not named in the layout: fields it leaves out follow those it lists.
    EXPECT_EQ(page->ChampsEnOrdre().mid(0, 3), (QList<int>{kColonneTitre, kColonneArtiste, kColonneTraite}));
    EXPECT_EQ(grille()->Entete()->sectionSize(kColonneTitre), 90);
    EXPECT_EQ(grille()->Entete()->sectionSize(kColonneArtiste), 200);
    EXPECT_EQ(grille()->Entete()->sortIndicatorSection(), kColonneTitre);
    EXPECT_EQ(grille()->Entete()->sortIndicatorOrder(), Qt::DescendingOrder);
    // The sort is already applied to the first rows shown, and the last of the four titles comes
    // first.
    EXPECT_EQ(titreLigne(0), QStringLiteral("Titre 004"));
    // The sort wrote its ranks into the layout the save will store.
    EXPECT_TRUE(historique.Reglages.DispositionPlaylist.startsWith(QStringLiteral("2*90/-1\\1*200/2\\")));
}

} // namespace
