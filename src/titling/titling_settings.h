// The configuration keys of the titling's "Mode" page and of the emergency
// announcement, for the shell's settings registry.
#pragma once

#include "foundation/configuration_keys.h"
#include "titling/custom_messages.h"
#include "titling/title_cycle.h"

namespace ondi {

// The longest emergency announcement text.
constexpr int kLongueurMaxAnnonce = 255;

// The keys, in the order the start reads them. messagesAnimateurs is the
// settings file's [Options] "Messages animateurs", read when the keys are
// read: without it the announcement is not restored (it reads unchecked);
// the save stores its state either way. The custom messages' keys, when
// given, are read right after the announcement's.
TClesConfiguration ClesConfigurationTitrage(TReglagesModes &reglages, const bool &messagesAnimateurs,
                                            TReglagesMessages *messages = nullptr);

} // namespace ondi
