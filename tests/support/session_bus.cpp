/*
 * Starts a private dbus-daemon, reads its address from its output, then asks for the accessibility
 * bus so that it gets started there. The daemon leads a process group of its own, and its process
 * id serves as the group id both to look for processes and to end them together. Waiting is done
 * on the processes themselves, without an event loop.
 */
#include "support/session_bus.h"

#include <csignal>

#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include "support/environment.h"

namespace ondi::test {

BusSession::BusSession()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        return;
    // Runs in the child before the daemon's code: setsid makes the child's process id its group id
    // too, which the destructor and processusLance depend on.
    m_processus.setChildProcessModifier([] { ::setsid(); });
    m_processus.start(daemon,
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_processus.waitForStarted(5000))
        return;
    test::Attendre(
        [&] {
            m_processus.waitForReadyRead(50);
            m_adresse += QString::fromUtf8(m_processus.readAllStandardOutput());
            // The address may arrive in pieces, so only the newline marks it complete; a daemon
            // that has exited will send no more.
            return m_adresse.contains(u'\n') || m_processus.state() == QProcess::NotRunning;
        },
        5000);
    m_adresse = m_adresse.trimmed();
    // A desktop session starts the accessibility bus at login; Qt's
    // bridge only joins one that is already there.
    if (!m_adresse.isEmpty()) {
        QProcess activation;
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        // Only dbus-send gets this variable; the test's own environment is left as it was.
        environnement.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_adresse);
        activation.setProcessEnvironment(environnement);
        activation.start(QStringLiteral("dbus-send"),
                         {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                          QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.a11y.Bus.GetAddress")});
        m_busAccessibilite = activation.waitForFinished(10000) && activation.exitCode() == 0;
    }
}

BusSession::~BusSession()
{
    // Also keeps the signal away from the test: a process that is not running has id 0, and kill
    // with 0 reaches the caller's own group.
    if (m_processus.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(m_processus.processId()), SIGTERM);
    if (!m_processus.waitForFinished(3000)) {
        ::kill(-pid_t(m_processus.processId()), SIGKILL);
        m_processus.waitForFinished(3000);
    }
}

bool BusSession::processusLance(const QString &nom) const
{
    const QString groupe = QString::number(m_processus.processId());
    QDirIterator entrees(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (entrees.hasNext()) {
        const QString dossier = entrees.next();
        const QByteArray stat = test::LireFichier(dossier + QStringLiteral("/stat"));
        // The name may itself hold spaces or parentheses, so the fields are counted from the last
        // one. "12 (dbus-daemon) S 1 12 ..." gives S, 1, 12, and index 2 is the group.
        const qsizetype fin = stat.lastIndexOf(')');
        const qsizetype debut = stat.indexOf('(');
        if (fin < 0 || debut < 0)
            continue;
        const QList<QByteArray> champs = stat.mid(fin + 2).split(' ');
        // After the state: the parent, then the process group.
        if (champs.size() > 2 && champs.at(2) == groupe.toLatin1()
            && QString::fromUtf8(stat.mid(debut + 1, fin - debut - 1)) == nom.left(15))
            return true;
    }
    return false;
}

} // namespace ondi::test
