// The advertising's worker slots (the advertisers' report and search, the
// break copies, the planner, the web and global reports), registered with
// the run's registry as its lists are with the list store.
#pragma once

namespace ondi {

class TRegistreTraitements;
class TPlanificationPublicites;
class TEcransPublicitaires;

void InscrireTraitementsPublicites(TRegistreTraitements &registre, TPlanificationPublicites &publicites,
                                   TEcransPublicitaires &ecrans);

} // namespace ondi
