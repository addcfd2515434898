/*
 * Enters the audience's worker slots in the run's registry under the names of the members that
 * hold them, single slots one by one and the two arrays as numbered series.
 */
#include "audience/audience_workers.h"

#include "audience/audience_graphs.h"
#include "audience/listener_polling.h"
#include "foundation/worker_registry.h"

namespace ondi {

void InscrireTraitementsAudience(TRegistreTraitements &registre, TSondageAudience &audience,
                                 TGraphiquesAudience &graphiques)
{
    registre.Inscrire(QStringLiteral("ThreadServeurs"), audience.ThreadServeurs);
    registre.Inscrire(QStringLiteral("ThreadGenerationStats"), audience.Statistiques.ThreadGenerationStats);
    registre.Inscrire(QStringLiteral("ThreadGenerationLOG"), audience.Statistiques.ThreadGenerationLOG);
    // The alert slots are named by the alert's type, which counts from 1.
    registre.InscrireSerie(QStringLiteral("ThreadsAlerte"), audience.Alertes.ThreadsAlerte, 1);
    // No first number is given here, as the index in this series is the job's mode, which counts
    // from 0.
    registre.InscrireSerie(QStringLiteral("ThreadsGraphique"), graphiques.ThreadsGraphique);
}

} // namespace ondi
