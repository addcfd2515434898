// The cron page in the shown window of a started run, when the operator
// turns to another main page: the switch itself never makes a call due; an
// address or a period typed and not yet entered is entered by leaving the
// page, and that change is called at the next tick.
#include "media/cron_task.h"
#include "shell/data_folder.h"
#include "shell/main_clock.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace ondi;

TEST(PageCronEnMarche, TurningToAnotherPageCallsOnlyForWhatWasTyped)
{
    test::DomicileTemporaire domicile;
    test::ExecutionFenetre execution;
    TProgramme &programme = execution.programme();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    QTabWidget *principal = fiche.ClasseurPrincipal();
    auto *url = fiche.findChild<QLineEdit *>(QStringLiteral("Cron_URL"));
    auto *secondes = fiche.findChild<QSpinBox *>(QStringLiteral("Cron_Secondes"));
    ASSERT_TRUE(principal && url && secondes);
    THorlogePrincipale &horloge = programme.HorlogePrincipale();

    const struct
    {
        const char *nom;
        std::function<void()> saisir;
        int compteur; // after the switch; 37 untouched, -1 a call due
    } cas[] = {
        {"the address focused, nothing typed", [url] { url->setFocus(); }, 37},
        {"the period focused, nothing typed", [secondes] { secondes->setFocus(); }, 37},
        {"an address typed",
         [url] {
             url->setFocus();
             QTest::keyClicks(url, QStringLiteral("http://exemple.org/cron.php"));
         },
         -1},
        {"a period typed",
         [secondes] {
             secondes->setFocus();
             secondes->selectAll();
             QTest::keyClicks(secondes, QStringLiteral("60"));
         },
         -1},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        principal->setCurrentWidget(fiche.page(QStringLiteral("PageOptions")));
        horloge.DefinirCompteurCron(37);
        principal->setCurrentWidget(fiche.page(QStringLiteral("PageCron")));
        QApplication::processEvents();
        c.saisir();
        EXPECT_EQ(horloge.CompteurCron(), 37) << "nothing is due while typing";
        principal->setCurrentWidget(fiche.page(QStringLiteral("PageOptions")));
        QApplication::processEvents();
        EXPECT_EQ(horloge.CompteurCron(), c.compteur);
    }
    EXPECT_EQ(programme.Cron().Reglages.URL, QStringLiteral("http://exemple.org/cron.php"));
    EXPECT_EQ(programme.Cron().Reglages.Secondes, 60);
    execution.arreter();
}
