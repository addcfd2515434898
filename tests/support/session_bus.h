// A D-Bus session bus of the test's own with the accessibility bus started
// on it, as a desktop session has them at login: what Qt's accessibility
// bridge needs to come on (with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and an X
// display), for the program started by a test or for the test's own
// process.
#pragma once

#include <QProcess>
#include <QString>

namespace ondi::test {

// Everything the bus starts (the accessibility bus launcher and its bus) is
// in one process group, ended with it.
class BusSession final
{
public:
    // Blocking, and usable before the application object exists.
    BusSession();
    ~BusSession();
    BusSession(const BusSession &) = delete;
    BusSession &operator=(const BusSession &) = delete;

    // Empty when no bus could be started (no dbus-daemon).
    QString adresse() const { return m_adresse; }
    bool busAccessibilite() const { return m_busAccessibilite; }
    // A process of the bus's group runs under this name (as /proc gives it,
    // cut at 15 characters).
    bool processusLance(const QString &nom) const;

private:
    QProcess m_processus;
    QString m_adresse;
    bool m_busAccessibilite = false;
};

} // namespace ondi::test
