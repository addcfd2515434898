#include "foundation/platform/processes.h"

#include "foundation/platform/program.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

namespace ondi {
namespace {

// The helpers are fixed texts; every path and argument reaches them as a
// positional parameter, never as part of the script. The wait polls every
// 0.1 s and gives up after 6000 rounds (10 minutes).
const QString kAttendre = QStringLiteral("n=0\n"
                                         "while kill -0 \"$1\" 2>/dev/null; do\n"
                                         "  n=$((n + 1))\n"
                                         "  if [ \"$n\" -ge 6000 ]; then exit 1; fi\n"
                                         "  sleep 0.1\n"
                                         "done\n");

const QString kLancerApresFin = kAttendre + QStringLiteral("shift\nexec \"$@\"\n");

// $1 pid, $2 executable, $3 its folder, then the files to delete.
const QString kSupprimer = kAttendre
    + QStringLiteral("exe=$2\n"
                     "dossier=$3\n"
                     "shift 3\n"
                     "for f in \"$@\"; do\n"
                     "  if [ -e \"$f\" ] || [ -L \"$f\" ]; then rm -f -- \"$f\"; fi\n"
                     "done\n"
                     "if [ -n \"$exe\" ]; then\n"
                     "  rm -f -- \"$exe\"\n"
                     "  rmdir -- \"$dossier\" 2>/dev/null\n"
                     "fi\n"
                     "exit 0\n");

bool demarrerAssistant(const QString &script, const QStringList &parametres)
{
    QProcess p;
    p.setProgram(QStringLiteral("/bin/sh"));
    p.setArguments(QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + parametres);
    // Keep no folder of ours busy and no output channel of ours open.
    p.setWorkingDirectory(QStringLiteral("/"));
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    return p.startDetached();
}

// The real and effective uids of a process, from /proc/<pid>/status.
bool uidsProcessus(qint64 pid, uid_t *reel, uid_t *effectif)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &ligne : f.readAll().split('\n')) {
        if (!ligne.startsWith("Uid:"))
            continue;
        const QList<QByteArray> champs = ligne.mid(4).simplified().split(' ');
        if (champs.size() < 2)
            return false;
        bool ok1 = false;
        bool ok2 = false;
        *reel = champs.at(0).toUInt(&ok1);
        *effectif = champs.at(1).toUInt(&ok2);
        return ok1 && ok2;
    }
    return false;
}

// A process handle that stays with the same process even if its pid is
// reused, where the kernel offers one.
class Processus final
{
public:
    explicit Processus(pid_t pid)
        : m_pid(pid)
    {
#ifdef SYS_pidfd_open
        m_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (m_fd < 0 && errno == ESRCH)
            return;
#endif
        m_present = m_fd >= 0 || ::kill(pid, 0) == 0 || errno == EPERM;
    }
    ~Processus()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Processus(const Processus &) = delete;
    Processus &operator=(const Processus &) = delete;

    // False when the process is already gone.
    bool valide() const
    {
        return m_present;
    }

    bool signaler(int signal) const
    {
#ifdef SYS_pidfd_send_signal
        if (m_fd >= 0)
            return syscall(SYS_pidfd_send_signal, m_fd, signal, nullptr, 0) == 0;
#endif
        return ::kill(m_pid, signal) == 0;
    }

    // Waits up to delaiMs for the process to end; true when it has.
    bool attendreFin(int delaiMs) const
    {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(delaiMs);
        if (m_fd >= 0) {
            for (;;) {
                const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(
                    limite - std::chrono::steady_clock::now());
                pollfd p{m_fd, POLLIN, 0};
                const int r = poll(&p, 1, static_cast<int>(std::max<qint64>(0, reste.count())));
                if (r > 0)
                    return true;
                if (r == 0)
                    return false;
                if (errno != EINTR)
                    break;
            }
        }
        for (;;) {
            if (::kill(m_pid, 0) != 0 && errno == ESRCH)
                return true;
            if (std::chrono::steady_clock::now() >= limite)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    pid_t m_pid;
    int m_fd = -1;
    bool m_present = false;
};

} // namespace

bool LancerApresFin(qint64 pid, const QString &programme, const QStringList &arguments)
{
    if (pid <= 0 || programme.isEmpty())
        return false;
    return demarrerAssistant(kLancerApresFin, QStringList{QString::number(pid), programme} + arguments);
}

bool TerminerInstance(qint64 pid, int delaiGraceMs)
{
    if (pid <= 0 || pid == getpid() || pid > std::numeric_limits<pid_t>::max())
        return false;
    const Processus processus(static_cast<pid_t>(pid));
    if (!processus.valide())
        return false;
    // Checked after taking the handle, so the checks and the signals concern
    // the same process.
    const QString propre = CheminExecutable();
    if (propre.isEmpty() || CheminExecutableProcessus(pid) != propre)
        return false;
    uid_t reel = 0;
    uid_t effectif = 0;
    if (!uidsProcessus(pid, &reel, &effectif) || reel != getuid() || effectif != geteuid())
        return false;

    if (!processus.signaler(SIGTERM))
        return processus.attendreFin(0);
    if (processus.attendreFin(std::max(0, delaiGraceMs)))
        return true;
    processus.signaler(SIGKILL);
    return processus.attendreFin(5000);
}

bool ProgrammeSupprimable(const QString &executable)
{
    const QFileInfo info(executable);
    if (executable.isEmpty() || !info.isAbsolute())
        return false;
    const QString canonique = info.canonicalFilePath();
    const QString chemin = canonique.isEmpty() ? info.absoluteFilePath() : canonique;
    if (chemin.startsWith(QLatin1String("/usr/")))
        return false;
    return access(QFile::encodeName(QFileInfo(chemin).absolutePath()).constData(), W_OK | X_OK) == 0;
}

bool DemarrerSuppressionProgramme(qint64 pid, const QString &executable, const QStringList &fichiers)
{
    if (pid <= 0 || executable.isEmpty() || !QFileInfo(executable).isAbsolute())
        return false;
    // A system program, or one the user may not remove, stays with its folder.
    const bool supprimable = ProgrammeSupprimable(executable);
    QStringList parametres{QString::number(pid), supprimable ? executable : QString(),
                           supprimable ? QFileInfo(executable).absolutePath() : QString()};
    // Only the files there now, as the uninstall lists them.
    for (const QString &f : fichiers) {
        const QFileInfo info(f);
        if (!f.isEmpty() && (info.exists() || info.isSymLink()))
            parametres << info.absoluteFilePath();
    }
    return demarrerAssistant(kSupprimer, parametres);
}

void SupprimerProgramme(const QStringList &fichiers)
{
    DemarrerSuppressionProgramme(getpid(), CheminExecutable(), fichiers);
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace ondi
