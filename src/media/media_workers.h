// The media's worker slots (the cron call, the broadcast recordings and
// their test, the podcast upload), registered with the run's registry as
// its lists are with the list store. The recordings' slots are released by
// their core, which must outlive the registration.
#pragma once

namespace ondi {

class TRegistreTraitements;
class TTacheCron;
class TEnregistrementsEmissions;
class TPodcasts;

void InscrireTraitementsMedia(TRegistreTraitements &registre, TTacheCron &cron,
                              TEnregistrementsEmissions &enregistrements, TPodcasts &podcasts);

} // namespace ondi
