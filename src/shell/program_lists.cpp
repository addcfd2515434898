/*
 * Each of the four subsystems registers its own kinds over its own member of the lists; only
 * advertising is also handed the planner.
 */
#include "shell/program_lists.h"

namespace ondi {

void InscrireListesProgramme(TRegistreListes &registre, TListesProgramme &listes,
                             TPlanificationPublicites &planificateur)
{
    InscrireListesTitrage(registre, listes.Titrage);
    InscrireListesAudience(registre, listes.Audience);
    InscrireListesMedia(registre, listes.Media);
    InscrireListesPublicites(registre, listes.Publicites, planificateur);
}

} // namespace ondi
