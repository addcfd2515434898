// The list-type settings of the whole run: each subsystem's own lists,
// side by side, and the registration of every kind with the list store.
#pragma once

#include "advertising/ad_lists.h"
#include "audience/audience_lists.h"
#include "media/media_lists.h"
#include "titling/titling_lists.h"

namespace ondi {

class TPlanificationPublicites;

struct TListesProgramme
{
    TListesTitrage Titrage;
    TListesAudience Audience;
    TListesMedia Media;
    TListesPublicites Publicites;
};

// Every kind of every subsystem, over the run's lists. The lists and the
// planner must outlive the registration (TRegistreListes::Vider ends it).
void InscrireListesProgramme(TRegistreListes &registre, TListesProgramme &listes,
                             TPlanificationPublicites &planificateur);

} // namespace ondi
