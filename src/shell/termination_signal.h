// SIGTERM (how a desktop session, systemd or a plain "kill" ends a program),
// SIGINT (Ctrl+C in its terminal) and SIGHUP (its terminal closed) brought
// onto the main thread: the signal handler only writes one byte to a
// pipe, and the event loop's notifier on the other end runs the callback, so
// the orderly end runs as any other event handler would.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace ondi {

class TSignalTerminaison final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSignalTerminaison)

public:
    // Installs the handler; the callback runs on the thread of this object
    // (the main thread), once for the signals that came since it last ran.
    explicit TSignalTerminaison(std::function<void()> rappel, QObject *parent = nullptr);
    // Puts back the handlers that were there before.
    ~TSignalTerminaison() override;

    // False when the pipe or the SIGTERM handler could not be set up (the
    // signals then keep their previous handling). SIGINT and SIGHUP found
    // ignored (a start under "nohup") stay ignored.
    bool Installe() const { return m_installe; }

private:
    void lire();

    std::function<void()> m_rappel;
    QSocketNotifier *m_notificateur = nullptr;
    bool m_installe = false;
};

} // namespace ondi
