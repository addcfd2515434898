// SIGTERM (how a desktop session, systemd or a plain "kill" ends a program)
// brought onto the main thread: the signal handler only writes one byte to a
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
    // Puts back the handler that was there before.
    ~TSignalTerminaison() override;

    // False when the pipe or the handler could not be set up (the signal
    // then keeps its previous handling).
    bool Installe() const { return m_installe; }

private:
    void lire();

    std::function<void()> m_rappel;
    QSocketNotifier *m_notificateur = nullptr;
    bool m_installe = false;
};

} // namespace ondi
