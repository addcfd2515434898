// The page "Crossfading" without a sound server: the folder's rows and the
// buttons that follow them, the folder read only once the start-up is over,
// and a typed mark renaming the file, or refused with both files kept; the
// captions and headers in the language in force.
#include "support/language_support.h"
#include "media/ui/overlap_page.h"
#include "support/dialog_capture.h"
#include "support/environment.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace ondi;

namespace {

// Drives the crossfading page over a temporary folder, with no sound output listed and no player
// loaded. The tests write their files first, then call Creer, then ask for the folder to be read;
// lignes() gives the rows back as text for comparison. The page works on the fixture's own
// reglages, so a folder typed into it is seen there, and its callbacks read demarre and fill
// messages while the test runs. That sharing is why the page is dropped in TearDown, before the
// fixture's members go.
class PageOverlap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(m_dossier.isValid());
        reglages.Dossier = m_dossier.path();
    }
    void TearDown() override
    {
        page.reset();
        QLocale::setDefault(QLocale::system());
    }
    // Kept out of SetUp so that a test can write its files and set demarre before the page exists.
    void Creer()
    {
        page = std::make_unique<TPageOverlapping>(reglages);
        page->listerSorties = [] { return QList<TPeripheriqueSortie>(); };
        page->decodeurWMA = [] { return false; };
        // Read again at each call, so a test can end the start-up by setting demarre after the
        // page is built.
        page->demarrageTermine = [this] { return demarre; };
        dialogues.Repondre = [this](const TBoite &boite) {
            messages << boite.texte;
            return QMessageBox::Ok;
        };
    }
    QString Fichier(const QString &nom, const QByteArray &contenu = "audio")
    {
        test::EcrireFichier(m_dossier.filePath(nom), contenu);
        return m_dossier.filePath(nom);
    }
    QTableWidget *liste() { return page->Liste(); }
    QPushButton *bouton(const char *nom) { return page->findChild<QPushButton *>(QString::fromLatin1(nom)); }
    // A file without a mark gives an empty right side, "b.mp3=", so one comparison covers the
    // number of rows, their order and both columns.
    QStringList lignes()
    {
        QStringList l;
        for (int i = 0; i < liste()->rowCount(); ++i)
            l << liste()->item(i, 0)->text() + u'=' + liste()->item(i, 1)->text();
        return l;
    }
    // The value typed into the selected row, as the operator does.
    void Saisir(int ligne, const QString &valeur)
    {
        // The row is made current first; setText then emits the table's change signal at once, so
        // the rename has been tried by the time Saisir returns.
        liste()->setCurrentCell(ligne, 1);
        liste()->item(ligne, 1)->setText(valeur);
    }

    QTemporaryDir m_dossier;
    TReglagesOverlap reglages;
    std::unique_ptr<TPageOverlapping> page;
    test::DialoguesCaptures dialogues;
    bool demarre = true;
    QStringList messages;
};

TEST_F(PageOverlap, TheFolderFillsTheListOnceTheStartUpIsOver)
{
    Fichier("b.mp3");
    Fichier("A - Titre~8.wav");
    demarre = false;
    Creer();
    page->Overlap_RepertoireActualiserClick();
    EXPECT_EQ(liste()->rowCount(), 0);
    EXPECT_FALSE(liste()->isEnabled());

    demarre = true;
    page->Overlap_RepertoireActualiserClick();
    // b.mp3 was written first but is listed second, and the "~8" ahead of the extension becomes
    // the row's seconds.
    EXPECT_EQ(lignes(), (QStringList{"A - Titre~8.wav=8", "b.mp3="}));
    EXPECT_TRUE(liste()->isEnabled());
    EXPECT_EQ(liste()->currentRow(), 0);
    EXPECT_TRUE(bouton("Overlap_Bouton1")->isEnabled());
    EXPECT_TRUE(bouton("Overlap_Bouton5")->isEnabled());
    // Nothing loaded: the player's buttons are off, play in place of pause.
    for (const char *nom : {"Overlap_Bouton2", "Overlap_Bouton3", "Overlap_Bouton4", "Overlap_Bouton6"})
        EXPECT_FALSE(bouton(nom)->isEnabled()) << nom;
    // isHidden tells the page's own choice; isVisible would be false for both buttons, as the page
    // is never shown here.
    EXPECT_FALSE(bouton("Overlap_Bouton2")->isHidden());
    EXPECT_TRUE(bouton("Overlap_Bouton3")->isHidden());

    // Next from the last row goes round to the first.
    page->Overlap_Bouton1Click(true);
    EXPECT_EQ(liste()->currentRow(), 1);
    page->Overlap_Bouton1Click(true);
    EXPECT_EQ(liste()->currentRow(), 0);
    page->Overlap_Bouton1Click(false);
    EXPECT_EQ(liste()->currentRow(), 1);
}

TEST_F(PageOverlap, AFolderChangedToOneWithoutMusicEmptiesTheList)
{
    Fichier("b.mp3");
    Creer();
    page->Overlap_RepertoireActualiserClick();
    ASSERT_EQ(liste()->rowCount(), 1);
    EXPECT_FALSE(bouton("Overlap_Bouton5")->isEnabled()); // one row: nothing to go to

    QTemporaryDir vide;
    auto *repertoire = page->findChild<QLineEdit *>(QStringLiteral("Overlap_Repertoire"));
    repertoire->setText(vide.path());
    // setText does not emit editingFinished, so the end of the edit is signalled by hand; the page
    // must then store the folder and read it again without the refresh button.
    emit repertoire->editingFinished();
    EXPECT_EQ(reglages.Dossier, vide.path());
    EXPECT_EQ(liste()->rowCount(), 0);
    EXPECT_FALSE(liste()->isEnabled());
    EXPECT_FALSE(bouton("Overlap_Bouton1")->isEnabled());
}

TEST_F(PageOverlap, ATypedMarkRenamesTheFile)
{
    Fichier("A~4.wav", "a");
    Creer();
    page->Overlap_RepertoireActualiserClick();

    Saisir(0, "12.34");
    EXPECT_EQ(lignes(), (QStringList{"A~12.34.wav=12.34"}));
    EXPECT_TRUE(QFile::exists(m_dossier.filePath("A~12.34.wav")));
    // The path stored in the row moves with the file; left at the old name it would point to a
    // file that is gone.
    EXPECT_EQ(liste()->item(0, 0)->data(Qt::UserRole).toString(), m_dossier.filePath("A~12.34.wav"));

    // Six characters: the mark goes.
    Saisir(0, "12.345");
    // "12.345" is one character longer than the "12.34" accepted above: "~12.34" is taken off the
    // name and no message is shown.
    EXPECT_EQ(lignes(), (QStringList{"A.wav="}));
    EXPECT_TRUE(QFile::exists(m_dossier.filePath("A.wav")));

    // Enter on the row validates what it shows.
    liste()->setFocus();
    QTest::keyClick(liste(), Qt::Key_Return);
    EXPECT_EQ(lignes(), (QStringList{"A.wav="}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PageOverlap, ARenameOntoATakenNameIsRefusedAndBothFilesStay)
{
    // Different contents, so that the checks below can tell whether one file took the other's
    // place.
    Fichier("A~4.wav", "quatre");
    Fichier("A~5.wav", "cinq");
    Creer();
    page->Overlap_RepertoireActualiserClick();
    ASSERT_EQ(lignes(), (QStringList{"A~4.wav=4", "A~5.wav=5"}));

    Saisir(0, "5");
    // A typed 5 would make "A~5.wav", which exists. The cell is emptied rather than put back to 4,
    // though the file keeps its "~4".
    EXPECT_EQ(messages, QStringList{"\nImpossible de renommer le fichier \"A~4.wav\"."});
    EXPECT_EQ(lignes(), (QStringList{"A~4.wav=", "A~5.wav=5"}));
    EXPECT_EQ(test::LireFichier(m_dossier.filePath("A~4.wav")), "quatre");
    EXPECT_EQ(test::LireFichier(m_dossier.filePath("A~5.wav")), "cinq");

    // A file gone meanwhile: the same message, its value emptied.
    messages.clear();
    QFile::remove(m_dossier.filePath("A~5.wav"));
    Saisir(1, "6");
    EXPECT_EQ(messages, QStringList{"\nImpossible de renommer le fichier \"A~5.wav\"."});
    EXPECT_EQ(liste()->item(1, 1)->text(), "");
}

// Another language rewrites the captions, the list's headers and the names
// of the list and the bar; the rows stay as they were.
TEST_F(PageOverlap, AnotherLanguageRewritesCaptionsAndHeaders)
{
    Fichier(QStringLiteral("a~4.5.mp3"));
    Creer();
    page->Overlap_RepertoireActualiserClick();
    const auto vus = [&] {
        return QStringList{
                   test::Legende(page.get()),
                   page->findChild<QLineEdit *>(QStringLiteral("Overlap_Repertoire"))->accessibleName(),
                   test::Legende(bouton("Overlap_RepertoireActualiser")),
                   test::Legende(bouton("Overlap_Bouton2")),
                   liste()->horizontalHeaderItem(1)->text(),
                   liste()->accessibleName(),
               }
        + lignes();
    };
    const QStringList francais{"Crossfading",  "Dossier :", "&Actualiser",
                               "Lecture",      "Secondes",  "Fichiers et secondes de chevauchement",
                               "a~4.5.mp3=4.5"};
    EXPECT_EQ(vus(), francais);
    {
        // The other language holds while this object lives; the comparison after the block checks
        // that the page follows the way back too.
        const test::LangueAppliquee anglais({{392, "Folder:"},
                                             {395, "Seconds"},
                                             {419, "Crossfade"},
                                             {862, "&Refresh"},
                                             {863, "Files and overlap seconds"},
                                             {866, "Play"}});
        EXPECT_EQ(vus(),
                  (QStringList{"Crossfade", "Folder:", "&Refresh", "Play", "Seconds", "Files and overlap seconds",
                               "a~4.5.mp3=4.5"}));
    }
    EXPECT_EQ(vus(), francais);
}

} // namespace
