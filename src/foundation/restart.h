// Starting the program again once this process has ended: the new start must
// not find this instance still running, or it would only hand it a request.
#pragma once

#include <QString>

namespace ondi {

// Starts a helper that waits for the end of this process and then starts the
// program with the given command-line parameters; then ends the message loop
// when one runs. False when the helper cannot be started.
bool RedemarrerProgramme(const QString &parametres);

} // namespace ondi
