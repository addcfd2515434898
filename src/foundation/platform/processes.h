// Starting a program once another process has ended, ending another instance
// of this program, and removing the program's files after it has ended.
#pragma once

#include <QString>
#include <QStringList>

namespace ondi {

// Starts a detached helper that waits until process pid has ended (for at
// most 10 minutes, then gives up without starting anything) and then runs
// the program with exactly these arguments. Returns at once; false when the
// helper could not be started.
bool LancerApresFin(qint64 pid, const QString &programme, const QStringList &arguments = {});

// Ends process pid, but only when it runs this very executable under our
// user and is not this process: SIGTERM, then SIGKILL when it is still there
// after the grace period. True when it has ended.
bool TerminerInstance(qint64 pid, int delaiGraceMs = 5000);

// Whether an uninstall may delete the executable: not a system program
// (under /usr) and in a folder the user may write. Decided from the path and
// the permissions, nothing deleted.
bool ProgrammeSupprimable(const QString &executable);
// Starts the detached helper of SupprimerProgramme: once process pid has
// ended (waiting 10 minutes at most) it deletes each listed file that exists,
// then the executable and then the executable's folder if nothing else is
// left in it, these two only when ProgrammeSupprimable. False when the
// helper could not be started.
bool DemarrerSuppressionProgramme(qint64 pid, const QString &executable, const QStringList &fichiers);

// The last step of an uninstall: has the listed files, this executable and
// its folder (when left empty) removed once this process has ended, then
// ends the process with exit code 0. Never returns.
[[noreturn]] void SupprimerProgramme(const QStringList &fichiers);

} // namespace ondi
