// The configuration keys of the send URL page, for the shell's settings
// registry: the companion script's address and the delay of the queue.
#pragma once

#include "foundation/configuration_keys.h"

namespace ondi {

class TFileEnvoi;

inline constexpr int kDecalageEnvoiURLMin = 0;
inline constexpr int kDecalageEnvoiURLMax = 60;

// "URL Envoi" (trimmed on reading) and "URL Décalage" (0 to 60, default 20),
// both read at start and written by the whole save. The queue must outlive
// the keys.
TClesConfiguration ClesConfigurationEnvoi(TFileEnvoi &file);

} // namespace ondi
