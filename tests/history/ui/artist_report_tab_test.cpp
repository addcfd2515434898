/*
 * Drives the artist report tab against a real database and its worker threads, from typing a name
 * to reading the finished PDF. Typed text goes to a search worker that fills the combo box, and an
 * exact artist name together with at least one report part enables the Generate button. Generating
 * passes through a station warning and a file chooser, both answered by the dialog capture, then
 * runs in the background until the end callback fires. Results arrive through the event loop, so
 * the tests pump events while they wait. The workers belong to the shared report object and must
 * be stopped before the database fixture is torn down.
 */
#include "history/ui/artist_report_tab.h"

#include "foundation/database.h"
#include "support/dialog_capture.h"
#include "support/database_fixture.h"
#include "support/environment.h"
#include "support/pdf_tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace ondi {
namespace {

// The tab over a database of twelve "Da" artists (three "Dal"), one of
// them with a played title; the search worker runs as it does in the
// program.
class OngletRapportArtiste : public test::FixtureBase
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FixtureBase::SetUp());
        // The order matters: the title below belongs to artist 1, which is the first name
        // inserted, Dalida.
        const QStringList noms = {"Dalida", "Dalton", "Dali", "Damien", "Dan",   "Daniel",
                                  "Daphne", "Dario",  "Dave", "David",  "Dayna", "Dax"};
        for (const QString &n : noms)
            Executer(QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`artiste`) VALUES (?)"), {n});
        Executer(
            QStringLiteral("INSERT INTO `diffusion_playlist_titres` (`titre`, `artiste_id`) VALUES ('Mourir', 1)"));
        // The second entry refers to title -1, which matches no title inserted here.
        Executer(QStringLiteral("INSERT INTO `diffusion_historique` (`date`, `titre_id`, `auditeurs`) VALUES "
                                "(1000000, 1, 4), (1000300, -1, 0)"));
        rapport.RechercheArtistes.Demarrer();
    }
    void TearDown() override
    {
        // Both threads are stopped before the base class releases what they may still be using.
        ArreterThread(rapport.ThreadRapportArtiste);
        ArreterThread(rapport.RechercheArtistes.ThreadRecherche);
        FixtureBase::TearDown();
    }

    static QStringList elements(const QComboBox *combo)
    {
        QStringList noms;
        for (int i = 0; i < combo->count(); ++i)
            noms.append(combo->itemText(i));
        return noms;
    }

    // Each tab is built on this object and destroyed at the end of the test body, before TearDown
    // stops the threads.
    TRapportArtiste rapport;
};

TEST_F(OngletRapportArtiste, TypingFillsTheListOnceAndGenerateFollowsTheChoice)
{
    TOngletRapportArtiste onglet(rapport);
    QComboBox *combo = onglet.Artistes();
    EXPECT_EQ(combo->maxVisibleItems(), 8);
    // Two edits in a row with no event processing between them: the list must end up answering the
    // second text, with three names and not twelve.
    combo->setEditText(QStringLiteral("Da"));
    combo->setEditText(QStringLiteral("Dal"));
    ASSERT_TRUE(test::Attendre([&] {
        QApplication::processEvents();
        return combo->count() == 3;
    }));
    // The names come back sorted, not in the order of insertion.
    EXPECT_EQ(elements(combo), QStringList({"Dali", "Dalida", "Dalton"}));
    // The text and its place stay as typed; the end of the search asked
    // nothing more.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Dal"));
    // Filling the list must not count as typing. The counter is read once the list is complete and
    // must not have moved 300 ms later.
    const quint64 requetes = rapport.RechercheArtistes.ThreadRecherche->NombreRecherches();
    QTest::qWait(300);
    EXPECT_EQ(rapport.RechercheArtistes.ThreadRecherche->NombreRecherches(), requetes);
    // "Dal" matches artists but is not itself one, so there is nothing to generate yet.
    EXPECT_FALSE(onglet.Generer()->isEnabled());

    combo->setEditText(QStringLiteral("Dalida"));
    EXPECT_TRUE(onglet.Generer()->isEnabled());
    EXPECT_EQ(rapport.Reglages.Artiste, QStringLiteral("Dalida"));

    // Neither part: nothing to generate; the page break needs both parts.
    auto *global = onglet.findChild<QCheckBox *>(QStringLiteral("RapportArtiste_Global"));
    auto *detail = onglet.findChild<QCheckBox *>(QStringLiteral("RapportArtiste_Detail"));
    auto *saut = onglet.findChild<QCheckBox *>(QStringLiteral("RapportArtiste_Saut"));
    EXPECT_TRUE(saut->isEnabled());
    // With one part left, the page break is disabled but a report is still possible; clearing the
    // second part disables Generate too.
    global->setChecked(false);
    EXPECT_FALSE(saut->isEnabled());
    EXPECT_TRUE(onglet.Generer()->isEnabled());
    detail->setChecked(false);
    EXPECT_FALSE(onglet.Generer()->isEnabled());
    EXPECT_FALSE(rapport.Reglages.Global);
    EXPECT_FALSE(rapport.Reglages.Detail);
}

TEST_F(OngletRapportArtiste, ThePopupItemPutsTheArtistInViewAndGenerateWritesTheReport)
{
    if (!test::OutilsPdfPresents())
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed to read the report";
    QTabWidget classeur;
    auto *autre = new QWidget;
    classeur.addTab(autre, QStringLiteral("Autre"));
    auto *onglet = new TOngletRapportArtiste(rapport);
    classeur.addTab(onglet, onglet->windowTitle());
    // Starting on the other tab makes the later check on currentWidget prove that the menu item
    // switched tabs.
    classeur.setCurrentIndex(0);

    const QString chemin = QDir(dossierBase().path()).filePath(QStringLiteral("dalida.pdf"));
    // Empty means not finished yet, which keeps a report that failed apart from one still running.
    std::optional<bool> fin;
    // Only the first field is filled in, which is what triggers the warning expected below.
    onglet->Station = [] { return TStationRapport{QStringLiteral("Radio"), {}, {}, {}, {}, {}}; };
    test::DialoguesCaptures dialogues;
    dialogues.RepondreToujours(QMessageBox::Ok);
    dialogues.ChoisirToujours(chemin);
    onglet->AfficherFin = [&](QWidget *, bool resultat, const QString &) { fin = resultat; };

    onglet->MenuPlaylist_Item8Click(QStringLiteral("Dalida"));
    EXPECT_EQ(classeur.currentWidget(), onglet);
    // The choice made through the menu is not checked at once; the button becomes enabled after
    // events have been processed.
    ASSERT_TRUE(test::Attendre([&] {
        QApplication::processEvents();
        return onglet->Generer()->isEnabled();
    }));
    onglet->RapportArtiste_GenererClick();
    // The station is incomplete: a warning first, then the PDF chooser.
    ASSERT_EQ(dialogues.boites.size(), 1);
    EXPECT_EQ(dialogues.boites[0].boite.icone, QMessageBox::Warning);
    ASSERT_EQ(dialogues.choix.size(), 1);
    EXPECT_EQ(dialogues.choix[0].choix.dossier, QStringLiteral("Dalida.pdf"));
    // The button stays disabled while the report is being written, and is enabled again once the
    // end callback has run.
    EXPECT_FALSE(onglet->Generer()->isEnabled());
    ASSERT_TRUE(test::Attendre([&] {
        QApplication::processEvents();
        return fin.has_value();
    }));
    EXPECT_TRUE(*fin);
    EXPECT_TRUE(onglet->Generer()->isEnabled());
    EXPECT_TRUE(test::TextePdf(chemin).value_or(QString()).contains(QStringLiteral("Mourir")));

    // Cancel on the warning brings the options forward and writes nothing.
    bool options = false;
    dialogues.RepondreToujours(QMessageBox::Cancel);
    onglet->AfficherOptions = [&] { options = true; };
    onglet->RapportArtiste_GenererClick();
    EXPECT_TRUE(options);
    // The captures add up over the whole test: the second warning makes two, while the chooser
    // count stays at the one from the first run.
    EXPECT_EQ(dialogues.boites.size(), 2);
    EXPECT_EQ(dialogues.choix.size(), 1) << "no chooser after Cancel";
}

} // namespace
} // namespace ondi
