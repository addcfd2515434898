// The audience statistics page of a started run with its window, driven by
// the keyboard: a period chosen with the arrows keeps the keyboard in the
// period box through each computation, so the next arrow steps the period
// again and never the incidents report's server box lower on the page.
#include "audience/ui/statistics_page.h"
#include "foundation/database.h"
#include "foundation/texts.h"
#include "foundation/ui/page_widgets.h"
#include "shell/program_core.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace ondi;

namespace {

class StatistiquesClavier : public test::FixtureExecutionFenetre
{
};

TEST_F(StatistiquesClavier, APeriodSteppedByArrowsKeepsTheKeyboardThroughEachComputation)
{
    RetablirTextesFrancais();
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    const qint64 maintenant = MaintenantUnixLocale();
    for (int minute = 1; minute <= 3; ++minute)
        Executer(QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, 1, 3, ?)"),
                 {maintenant - minute * 3600, minute});
    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *page = fiche.findChild<TPageStatistiquesAudience *>();
    ASSERT_NE(page, nullptr);
    AfficherOnglets(page);
    ASSERT_NO_FATAL_FAILURE(execution.montrerActive());
    auto *periode = fiche.findChild<QComboBox *>(QStringLiteral("Serveur_SelectionDureeStats"));
    auto *serveurIncidents = fiche.findChild<QComboBox *>(QStringLiteral("Serveurs_SelectionServeurJournal"));
    ASSERT_NE(periode, nullptr);
    ASSERT_NE(serveurIncidents, nullptr);
    ASSERT_GE(periode->count(), 3);
    periode->setFocus(Qt::TabFocusReason);
    const int depart = periode->currentIndex();
    const int serveur = serveurIncidents->currentIndex();

    for (int pas = 1; pas <= 2; ++pas) {
        SCOPED_TRACE(pas);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(periode->currentIndex(), depart + pas);
        ASSERT_TRUE(test::Attendre(
            [&] {
                QApplication::processEvents();
                return periode->isEnabled();
            },
            10000))
            << "the computation did not end";
        EXPECT_EQ(QApplication::focusWidget(), periode);
    }
    EXPECT_EQ(periode->currentIndex(), depart + 2);
    EXPECT_EQ(serveurIncidents->currentIndex(), serveur);
}

} // namespace
