// Reading the plays of a report period from the history.
#pragma once

#include "history/declarations.h"

namespace ondi {

// The history rows of titles dated in [premier, dernier] (local Unix
// seconds), in play order, each title read once; a row without a row after
// it (the newest) has the length -1. Throws ErreurBase on a database error.
TDonneesDeclaration LireDiffusionsDeclaration(qint64 premier, qint64 dernier);

} // namespace ondi
