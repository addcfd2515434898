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
    registre.Inscrire(QStringLiteral("ThreadsAlerte[1]"), audience.Alertes.ThreadsAlerte[0]);
    registre.Inscrire(QStringLiteral("ThreadsAlerte[2]"), audience.Alertes.ThreadsAlerte[1]);
    registre.Inscrire(QStringLiteral("ThreadsAlerte[3]"), audience.Alertes.ThreadsAlerte[2]);
    for (int i = 0; i < kNombreThreadsGraphique; ++i)
        registre.Inscrire(QStringLiteral("ThreadsGraphique[%1]").arg(i), graphiques.ThreadsGraphique[i]);
}

} // namespace ondi
