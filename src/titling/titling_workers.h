// The titling's worker slots (title sources, broadcast events, the send
// queue, the push to the servers, the custom messages), registered with the
// run's registry as its lists are with the list store.
#pragma once

namespace ondi {

class TRegistreTraitements;
class TTitrage;

void InscrireTraitementsTitrage(TRegistreTraitements &registre, TTitrage &titrage);

} // namespace ondi
