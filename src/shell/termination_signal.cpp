#include "shell/termination_signal.h"

#include "foundation/database.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSignal, "ondivelkaster.signal", QtInfoMsg)

namespace ondi {

namespace {

// One bridge per process: a signal has one handler.
std::atomic<int> g_ecriture{-1};
int g_lecture = -1;

// SIGTERM (a session's or a service manager's end), SIGINT (Ctrl+C in the
// terminal the program was started from) and SIGHUP (that terminal closed)
// all end the run in its order, with its save.
constexpr int kSignaux[] = {SIGTERM, SIGINT, SIGHUP};
constexpr std::size_t kNombreSignaux = std::size(kSignaux);
struct sigaction g_anciens[kNombreSignaux] = {};
bool g_poses[kNombreSignaux] = {};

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

void remettreAnciens()
{
    for (std::size_t i = 0; i < kNombreSignaux; ++i) {
        if (g_poses[i])
            ::sigaction(kSignaux[i], &g_anciens[i], nullptr);
        g_poses[i] = false;
    }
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
    for (std::size_t i = 0; i < kNombreSignaux; ++i) {
        const int signal = kSignaux[i];
        struct sigaction ancien = {};
        ::sigaction(signal, nullptr, &ancien);
        // Started under "nohup" or in the background of a shell, the
        // program was asked to outlive its terminal: it still does.
        if (signal != SIGTERM && ancien.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(signal, &action, &g_anciens[i]) != 0) {
            qCWarning(lcSignal) << "cannot install the handler of signal" << signal;
            continue;
        }
        g_poses[i] = true;
    }
    if (!g_poses[0]) {
        remettreAnciens();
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
    remettreAnciens();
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
