/*
 * Hands a helper this process's id, the executable path and the split parameters, then asks the
 * event loop to quit and reports whether the helper started.
 */
#include "foundation/restart.h"

#include "foundation/platform/processes.h"
#include "foundation/platform/program.h"

#include <QCoreApplication>
#include <QProcess>
#include <unistd.h>

namespace ondi {

bool RedemarrerProgramme(const QString &parametres)
{
    const QStringList arguments = QProcess::splitCommand(parametres);
    const bool lance = LancerApresFin(getpid(), CheminExecutable(), arguments);
    QCoreApplication::quit();
    return lance;
}

} // namespace ondi
