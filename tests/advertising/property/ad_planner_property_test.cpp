// The planner on a few hundred random situations, each judged by the
// independent checker. A failure names its seed: the situation and the
// planner's random choices are both drawn from it, so the run replays.
#include "ad_scenario.h"

#include "foundation/database.h"
#include "support/database_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace ondi;
using namespace ondi::verif;

namespace {

// The test parameter is a lot number; the body turns it into a run of consecutive seeds.
class PlanificateurAleatoire : public test::FixtureBase, public ::testing::WithParamInterface<int>
{
};

// Lot p covers seeds 50p + 1 to 50p + 50, so consecutive lots neither overlap nor leave a gap.
constexpr int kGrainesParLot = 50;

QString texteLigne(const TLigneDiffusion &l)
{
    return QStringLiteral("%1 rang %2 campagne %3 erreur %4 auditeurs %5")
        .arg(l.Date)
        .arg(l.Rang)
        .arg(l.IdCampagne)
        .arg(l.Erreur)
        .arg(l.Auditeurs);
}

// Each lot is its own test, so that ctest spreads the lots over its jobs.
// ONDI_GRAINE=n replays seed n alone (in lot 0) and prints its inputs and
// the rows the planner wrote.
TEST_P(PlanificateurAleatoire, LeVerificateurNeTrouveRien)
{
    const char *rejouer = std::getenv("ONDI_GRAINE");
    // Without this skip the replayed seed would run once per lot and print its rows each time.
    if (rejouer && GetParam() != 0)
        GTEST_SKIP() << "replaying one seed";
    for (int i = 0; i < (rejouer ? 1 : kGrainesParLot); ++i) {
        // Lot 2 at i = 0 gives 2 * 50 + 0 + 1 = 101, right after lot 1 ends at 100.
        const std::uint32_t graine = rejouer ? std::uint32_t(std::atoi(rejouer))
                                             : std::uint32_t(GetParam() * kGrainesParLot + i + 1);
        const TScenario sc = ScenarioAleatoire(graine);
        EcrireEtat(sc.Etat);
        // Read back before the planner runs, so the checker compares two states that both come
        // from the database.
        const TEtatPub avant = LireEtatPub();

        TContexteCalculPublicites contexte;
        // The clock is frozen at the scenario's moment, however often it is read during the run.
        contexte.Maintenant = [t = sc.Reglages.Maintenant] { return t; };
        // Same seed as the scenario but a separate generator: the number of draws spent on
        // building the situation does not shift the planner's choices.
        contexte.Aleatoire = AleatoireReproductible(graine);
        const TBilanCalculPublicites bilan = CalculerPublicites(ReglagesPlanificateur(sc.Reglages), contexte);
        // EXPECT instead of ASSERT lets the remaining seeds of the lot run after a failure.
        EXPECT_TRUE(bilan.Reussi) << "seed " << graine << ": " << qPrintable(bilan.Erreur);

        const QList<TLigneDiffusion> apres = LireDiffusions();
        if (rejouer) {
            const TReglagesPlan &r = sc.Reglages;
            QStringList texte{QStringLiteral("now %1 max %2 ratio %3 days %4 mask %5 minutes")
                                  .arg(r.Maintenant)
                                  .arg(r.Maximum)
                                  .arg(r.Ratio)
                                  .arg(r.JoursAPlanifier)
                                  .arg(r.Masque)};
            for (int m : r.Minutes)
                texte.last() += QStringLiteral(" %1").arg(m);
            for (const TReglagesPlan::TPeriode &p : r.Periodes)
                texte << QStringLiteral("period %1 %2").arg(p.Debut).arg(p.Fin);
            // The hour mask is printed in base 16, so a campaign open all 24 hours reads ffffff.
            for (const TCampagneVerif &c : avant.Campagnes)
                texte << QStringLiteral("campaign %1 adv %2 active %3 days %4 hours %5 qty %6 degree %7 %8..%9")
                             .arg(c.Id)
                             .arg(c.IdAnnonceur)
                             .arg(c.Actif)
                             .arg(c.Jours)
                             .arg(c.Heures, 0, 16)
                             .arg(c.Quantite)
                             .arg(c.Degre)
                             .arg(c.Debut)
                             .arg(c.Fin);
            for (const TEmissionVerif &e : avant.Emissions)
                texte << QStringLiteral("broadcast %1 ads off %2").arg(e.Parametres).arg(e.PubDesactivee);
            for (const TLigneDiffusion &l : avant.Diffusions)
                texte << QStringLiteral("before ") + texteLigne(l);
            for (const TLigneDiffusion &l : apres)
                texte << QStringLiteral("after ") + texteLigne(l);
            std::printf("%s\n", qPrintable(texte.join(QLatin1Char('\n'))));
        }
        const QList<TViolation> violations = VerifierPlan(sc.Reglages, avant, apres);
        // Only the first 25 violations are quoted; the count before them is the full one.
        EXPECT_TRUE(violations.isEmpty()) << "seed " << graine << ", " << violations.size() << " violations:\n"
                                          << qPrintable(TexteViolations(violations.mid(0, 25)));
    }
}

// The upper bound is excluded: lots 0 to 5, thus 6 * 50 = 300 seeds. Lot 0 has to remain, since a
// replay runs there alone.
INSTANTIATE_TEST_SUITE_P(Lots, PlanificateurAleatoire, ::testing::Range(0, 6));

} // namespace
