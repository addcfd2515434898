// The window coming back into sight on a started run, whatever page it
// shows: the broadcast on air now is the one the broadcasts page shows.
#include "foundation/texts.h"
#include "shell/ui/main_window.h"
#include "support/environment.h"
#include "support/started_run_window.h"
#include "titling/broadcasts.h"
#include "titling/titling.h"
#include "titling/ui/broadcasts_page.h"

#include <QStringList>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace ondi;

TEST(RetourPlateau, TheWindowShownSelectsTheBroadcastOnAirNow)
{
    test::DomicileTemporaire domicile;
    RetablirTextesFrancais();
    test::ExecutionFenetre execution;
    ASSERT_EQ(execution.demarrer(), TResultatDemarrage::Demarre);
    // One broadcast on no day, one on air every day all day.
    TEmissions &emissions = execution.programme().Titrage().Emissions;
    TEvenementPodcastable jamais;
    jamais.Id = 1;
    jamais.Nom = QStringLiteral("Jamais");
    TEvenementPodcastable toujours;
    toujours.Id = 2;
    toujours.Nom = QStringLiteral("Toujours");
    toujours.Jours = DecoderPlanning(QStringList(7, QStringLiteral("1*0$1439")).join(u'|') + u'|');
    emissions.Emissions = {jamais, toujours};
    ASSERT_EQ(emissions.IndexEmissionEnCours(), 1);

    TFicheOndivelkaster &fiche = execution.construireFenetre();
    auto *page = fiche.findChild<TPageEmissions *>();
    ASSERT_NE(page, nullptr);
    page->AfficherEmission(0, true);
    ASSERT_EQ(emissions.EmissionAffichee, 0);
    // Another page in front: the broadcasts page, hidden, selects nothing
    // of itself; the window does.
    fiche.ClasseurPrincipal()->setCurrentWidget(fiche.page(QStringLiteral("PageOptions")));
    fiche.show();
    ASSERT_FALSE(page->isVisible());
    EXPECT_EQ(emissions.EmissionAffichee, 1);
    execution.arreter();
}
