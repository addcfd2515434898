#include "shell/plugin.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

Q_LOGGING_CATEGORY(lcPlugin, "ondivelkaster.plugin", QtInfoMsg)

namespace ondi {

namespace {

// True once the child has ended. It is not reaped here: while it waits to
// be, its number cannot be given to another process or group.
bool fini(pid_t pid)
{
    siginfo_t info{};
    if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
        return errno == ECHILD;
    return info.si_pid == pid;
}

} // namespace

TPluginODK::~TPluginODK()
{
    Terminer();
}

bool TPluginODK::Lancer()
{
    const QStringList arguments = QProcess::splitCommand(LigneCommande.trimmed());
    if (arguments.isEmpty())
        return false;
    QString programme = arguments.first();
    if (!programme.contains(u'/')) {
        programme = QStandardPaths::findExecutable(programme);
        if (programme.isEmpty()) {
            qCWarning(lcPlugin).noquote() << "plug-in not found:" << arguments.first();
            return false;
        }
    }
    std::vector<QByteArray> octets;
    octets.push_back(QFile::encodeName(programme));
    for (qsizetype i = 1; i < arguments.size(); ++i)
        octets.push_back(arguments.at(i).toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : octets)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    // A group of its own: ending the run ends the group, and a signal sent to
    // the program's group (a terminal's Ctrl+C) does not reach it.
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int erreur = ::posix_spawn(&pid, argv.front(), nullptr, &attributs, argv.data(), environ);
    posix_spawnattr_destroy(&attributs);
    if (erreur != 0) {
        qCWarning(lcPlugin).noquote() << "cannot start the plug-in" << programme << ":" << qt_error_string(erreur);
        return false;
    }
    m_processus = pid;
    qCInfo(lcPlugin).noquote() << "plug-in started:" << programme << "process" << pid;
    return true;
}

void TPluginODK::Terminer(int delaiGraceMs)
{
    if (m_processus <= 0)
        return;
    const pid_t pid = pid_t(m_processus);
    m_processus = 0;
    // The group carries the plug-in's number (it leads its own session).
    ::kill(-pid, SIGTERM);
    const QDeadlineTimer delai(delaiGraceMs);
    while (!fini(pid) && !delai.hasExpired())
        QThread::msleep(20);
    // What is still there, the plug-in or what it started, goes at once.
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace ondi
