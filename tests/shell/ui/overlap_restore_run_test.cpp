// The crossfading page of a started run with its window: a click in a
// file's value cell lets the keys typed edit its mark, and the window
// minimised and restored meanwhile (a taskbar click) does not read the
// folder again under the operator's hands: the mark goes to the file it was
// typed on.
#include "media/overlap.h"
#include "media/ui/overlap_page.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/dialog_capture.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

class OverlapRestauration : public test::FixtureExecutionFenetre
{
protected:
    test::DialoguesCaptures dialogues;
};

TEST_F(OverlapRestauration, AMarkTypedAcrossAMinimiseAndRestoreGoesToItsFile)
{
    const QString musique = domicile.racine() + QStringLiteral("/musique");
    ASSERT_TRUE(QDir().mkpath(musique));
    for (const char *nom : {"a.mp3", "b.mp3", "c.mp3"})
        test::EcrireFichier(musique + u'/' + QLatin1String(nom), QByteArray(64, 'x'));
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    programme.ReglagesOverlap().Dossier = musique;
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    programme.Lancer(MaintenantUnixLocale());
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    fiche.ClasseurPrincipal()->setCurrentWidget(fiche.page(QStringLiteral("PageOverlapping")));
    auto *page = fiche.findChild<TPageOverlapping *>();
    ASSERT_NE(page, nullptr);
    QTableWidget *liste = page->Liste();
    ASSERT_EQ(liste->rowCount(), 3);

    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualItemRect(liste->item(2, 1)).center());
    ASSERT_EQ(liste->currentRow(), 2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));

    fiche.showMinimized();
    QCoreApplication::processEvents();
    fiche.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(liste->currentRow(), 2);

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor's text is taken after its key
    QStringList fichiers = QDir(musique).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(fichiers, (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c~75.mp3")}));
    EXPECT_EQ(liste->currentRow(), 2);

    // Coming back to the page reads the folder again, as it always did.
    fiche.ClasseurPrincipal()->setCurrentWidget(fiche.page(QStringLiteral("PageCron")));
    test::EcrireFichier(musique + QStringLiteral("/d.mp3"), QByteArray(64, 'x'));
    fiche.ClasseurPrincipal()->setCurrentWidget(page);
    EXPECT_EQ(liste->rowCount(), 4);
}

} // namespace
