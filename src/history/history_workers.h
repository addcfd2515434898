// The history's worker slots (the play recording, the reports, the shared
// titles database upload, the publication, the maintenance, the titles
// grid's readings, the artists' search) and the counters' title lookups,
// registered with the run's registry as the other subsystems register theirs.
#pragma once

namespace ondi {

class TRegistreTraitements;
class TMiseAJourHistorique;
class TCompteursIntro;

void InscrireTraitementsHistorique(TRegistreTraitements &registre, TMiseAJourHistorique &historique,
                                   TCompteursIntro &compteurs);

} // namespace ondi
