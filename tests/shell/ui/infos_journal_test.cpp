// The journal of the window's "Infos" page as a whole run fills it: the
// history's records failing on a database that refuses to write are said
// there once, and once more when a play is recorded again, while the title
// on air goes on changing.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/texts.h"
#include "history/history_update.h"
#include "shell/data_folder.h"
#include "shell/program_core.h"
#include "shell/ui/journal_memo.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/failing_commit.h"
#include "support/language_support.h"
#include "support/started_run_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace ondi;

namespace {

// Gives the recorded plays in the order they were written, each as "artist | title", so the input
// line "Zaz - Je veux" comes back as "Zaz | Je veux". The joins are inner ones: a play whose title
// or artist has no row does not show.
QStringList historique()
{
    QStringList lus;
    Requete r("SELECT a.artiste || ' | ' || t.titre FROM diffusion_historique h "
              "JOIN diffusion_playlist_titres t ON t.id = h.titre_id "
              "JOIN diffusion_playlist_artistes a ON a.id = t.artiste_id ORDER BY h.id");
    while (r.suivante())
        lus << r.texte(0);
    return lus;
}

// The text of a journal line, without the moment it carries.
QString texteLigne(const QString &ligne)
{
    // The first ") " closes the moment, and the 2 skips those two characters: "(15/12 - 08:30:05)
    // Texte" gives "Texte". The line must carry its moment, since a failed search gives -1 and the
    // cut would start at 1.
    return ligne.mid(ligne.indexOf(QStringLiteral(") ")) + 2);
}

} // namespace

TEST(JournalInfos, AFailingHistoryIsSaidOnceAndAgainWhenPlaysAreRecordedAgain)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    RetablirTextesFrancais();
    const QString titres = domicile.racine() + "/playout.txt";
    const QString antenne = DossierDonnees() + NomExecutable() + ".txt";
    test::EcrireFichier(titres, "Zaz - Je veux\n");
    // The source is registered before demarrer(), so the run starts with it already in its
    // database.
    ASSERT_NO_FATAL_FAILURE(execution.preparerBase([&] {
        // The local file "titres" as the station's default source, read each second.
        test::InscrireSourcePlayout(titres);
    }));

    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *journal = fiche.findChild<QPlainTextEdit *>("MemoInfos");
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(fiche.ClasseurBas()->widget(0)->objectName(), QString("PageInfos"));
    EXPECT_TRUE(fiche.ClasseurBas()->widget(0)->isAncestorOf(journal));
    EXPECT_EQ(journal->accessibleName(), Texte(1012));

    // One simulated clock for the whole test. The history reads it through a reference, so each
    // ++t moves the history and the timer together.
    qint64 t = MaintenantUnixLocale();
    programme.Historique().Maintenant = [&] { return t; };
    programme.Lancer(t);
    // Each poll plays one simulated second, then lets queued events through, and only then tests
    // the condition. At least one tick therefore passes even when the condition already holds.
    const auto tourner = [&](const std::function<bool()> &condition) {
        return test::Attendre([&] {
            programme.HorlogeTimer(++t);
            QCoreApplication::processEvents();
            return condition();
        });
    };
    const auto enAntenne = [&](const char *titre) { return test::LireFichier(antenne) == QByteArray(titre) + "\r\n"; };
    const auto auRepos = [&] { return !programme.Historique().ThreadMiseAJourHistorique.Occupe(); };

    // The wait for an idle thread matters: the first play must be fully written before commits
    // begin to fail.
    ASSERT_TRUE(tourner([&] { return enAntenne("Zaz - Je veux") && historique().size() == 1 && auRepos(); }));
    EXPECT_TRUE(LignesJournal(journal).isEmpty()) << "nothing to say while the history is written";

    {
        // Far more failures than the block can use up. The check on restants() below proves that
        // no commit got through for want of them.
        test::CommitsEnEchec disquePlein(1000000);
        test::EcrireFichier(titres, "Kino - Gruppa krovi\n");
        ASSERT_TRUE(tourner([&] { return enAntenne("Kino - Gruppa krovi") && !LignesJournal(journal).isEmpty(); }))
            << "the title road goes on and the failure is told";
        test::EcrireFichier(titres, "Noir Desir - Le vent nous portera\n");
        ASSERT_TRUE(tourner([&] { return enAntenne("Noir Desir - Le vent nous portera"); }));
        // Three more ticks, each ending with the history idle, leave time for a second message to
        // appear if there were one.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(tourner(auRepos));
        EXPECT_GT(disquePlein.restants(), 0);
        ASSERT_EQ(LignesJournal(journal).size(), 1) << "said once, not at each title";
        EXPECT_EQ(texteLigne(LignesJournal(journal).at(0)), Texte(1041));
    }

    {
        // Said in the language in force when writing works again.
        const test::LangueAppliquee anglais({{1042, "Plays are recorded in the history again."}});
        // A new title gives the history a fresh play to record, now that the failing commits ended
        // with their block.
        test::EcrireFichier(titres, "Mano Solo - Les Gitans\n");
        ASSERT_TRUE(tourner([&] { return LignesJournal(journal).size() == 2; }));
        EXPECT_EQ(texteLigne(LignesJournal(journal).at(0)), QString("Plays are recorded in the history again."));
    }
    // The two titles aired during the failure stay out of the history: they are not written
    // afterwards.
    EXPECT_EQ(historique(), (QStringList{"Zaz | Je veux", "Mano Solo | Les Gitans"}));

    execution.arreter();
}
