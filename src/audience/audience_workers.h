// The audience's worker slots (the polling, the statistics and log
// generation, the alerts, the curves), registered with the run's registry
// as its lists are with the list store.
#pragma once

namespace ondi {

class TRegistreTraitements;
class TSondageAudience;
class TGraphiquesAudience;

void InscrireTraitementsAudience(TRegistreTraitements &registre, TSondageAudience &audience,
                                 TGraphiquesAudience &graphiques);

} // namespace ondi
