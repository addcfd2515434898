#include "audience/audience_workers.h"

#include <iterator>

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
    for (int i = 0; i < int(std::size(audience.Alertes.ThreadsAlerte)); ++i)
        registre.Inscrire(QStringLiteral("ThreadsAlerte[%1]").arg(i + 1), audience.Alertes.ThreadsAlerte[i]);
    for (int i = 0; i < kNombreThreadsGraphique; ++i)
        registre.Inscrire(QStringLiteral("ThreadsGraphique[%1]").arg(i), graphiques.ThreadsGraphique[i]);
}

} // namespace ondi
