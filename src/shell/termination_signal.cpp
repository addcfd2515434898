#include "shell/termination_signal.h"

#include "foundation/database.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSignal, "ondivelkaster.signal", QtInfoMsg)

namespace ondi {

namespace {

// One bridge per process: a signal has one handler.
std::atomic<int> g_ecriture{-1};
int g_lecture = -1;
struct sigaction g_ancien = {};

extern "C" void gererSignal(int)
{
    const int sauve = errno;
    // The main thread may be waiting for the database behind a worker's
    // long query right now, and would read the pipe only after it: the
    // worker is told here to let go.
    AnnoncerFinExecution();
    const int fd = g_ecriture.load();
    if (fd >= 0) {
        const char octet = 1;
        // Async-signal-safe; a full pipe already holds a wake-up.
        [[maybe_unused]] const ssize_t n = ::write(fd, &octet, 1);
    }
    errno = sauve;
}

} // namespace

TSignalTerminaison::TSignalTerminaison(std::function<void()> rappel, QObject *parent)
    : QObject(parent)
    , m_rappel(std::move(rappel))
{
    if (g_ecriture.load() >= 0) {
        qCWarning(lcSignal) << "a termination signal bridge is already installed";
        return;
    }
    int tube[2];
    if (::pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcSignal) << "cannot create the termination signal pipe";
        return;
    }
    g_lecture = tube[0];
    g_ecriture.store(tube[1]);

    struct sigaction action = {};
    action.sa_handler = gererSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &g_ancien) != 0) {
        qCWarning(lcSignal) << "cannot install the SIGTERM handler";
        g_ecriture.store(-1);
        ::close(tube[0]);
        ::close(tube[1]);
        g_lecture = -1;
        return;
    }
    m_notificateur = new QSocketNotifier(g_lecture, QSocketNotifier::Read, this);
    connect(m_notificateur, &QSocketNotifier::activated, this, &TSignalTerminaison::lire);
    m_installe = true;
}

TSignalTerminaison::~TSignalTerminaison()
{
    if (!m_installe)
        return;
    ::sigaction(SIGTERM, &g_ancien, nullptr);
    delete m_notificateur;
    const int ecriture = g_ecriture.exchange(-1);
    ::close(ecriture);
    ::close(g_lecture);
    g_lecture = -1;
}

void TSignalTerminaison::lire()
{
    // Several signals before the loop came round make one end, not several.
    char tampon[64];
    bool recu = false;
    while (::read(g_lecture, tampon, sizeof tampon) > 0)
        recu = true;
    if (recu && m_rappel)
        m_rappel();
}

} // namespace ondi
