// The caption texts of the program: the main window's caption, the
// application title, the tray tooltip, the shortcuts' descriptions and the
// contact mails' subject all derive from the station's name and the
// program's four-part version.
#pragma once

#include "foundation/platform/program.h"

#include <QString>

namespace ondi {

// With B = "Ondivelkaster " + version: mode -1 gives B; mode 0 gives B, then
// " - " and the trimmed station name when it is not empty; any other mode
// gives "ODK - " and the trimmed name, or B when the name is empty.
QString TitreFenetre(int mode, const QString &nomRadio, const QString &version = VersionProgramme(4));

} // namespace ondi
