#include "foundation/platform/ping.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace ondi;

namespace {

// A host name that glibc rejects by itself (empty label), so that the
// failing look-up never reaches a name server.
const QString kNomIrresoluble = QStringLiteral("nom-inexistant..invalid");

// In network byte order, as sockaddr_in and the echo functions take it.
quint32 bouclage()
{
    return htonl(INADDR_LOOPBACK);
}

// The steady clock is used because a change of the system time cannot make it jump.
long long msDepuis(std::chrono::steady_clock::time_point debut)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut).count();
}

// Sole owner of a file descriptor, closed on destruction; -1 means none. It can be moved but not
// copied, so a descriptor is never closed twice.
class Socket
{
public:
    explicit Socket(int fd = -1)
        : fd_(fd)
    {
    }
    ~Socket()
    {
        // Zero is a valid descriptor, hence >= and not >.
        if (fd_ >= 0)
            ::close(fd_);
    }
    Socket(Socket &&autre) noexcept
        : fd_(autre.fd_)
    {
        // The source gives up the descriptor; otherwise its destructor would close the socket the
        // new owner holds.
        autre.fd_ = -1;
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// A TCP socket bound to an ephemeral loopback port; listening when
// backlog >= 0.
Socket socketLocal(int backlog, int *port)
{
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Failure is reported by an invalid Socket, with *port left as it was; callers check get()
    // before they use the port.
    if (s.get() < 0)
        return s;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = bouclage();
    sa.sin_port = 0;
    if (::bind(s.get(), reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
        return Socket();
    // A negative backlog skips listen: the port is then bound, but connections to it are refused.
    if (backlog >= 0 && ::listen(s.get(), backlog) != 0)
        return Socket();
    socklen_t taille = sizeof sa;
    // Port 0 let the system choose, so the actual number has to be read back from the socket.
    if (::getsockname(s.get(), reinterpret_cast<sockaddr *>(&sa), &taille) != 0)
        return Socket();
    *port = ntohs(sa.sin_port);
    return s;
}

// Non-blocking connection to the loopback port; true when it completes
// within delaiMs. The socket is handed back so that it stays open.
bool connecter(int port, int delaiMs, std::vector<Socket> &ouvertes)
{
    Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = bouclage();
    sa.sin_port = htons(static_cast<uint16_t>(port));
    bool etabli = false;
    // A non-blocking connect may complete at once; otherwise EINPROGRESS means that the outcome
    // has to be waited for.
    if (::connect(s.get(), reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0) {
        etabli = true;
    } else if (errno == EINPROGRESS) {
        pollfd p{s.get(), POLLOUT, 0};
        if (::poll(&p, 1, delaiMs) == 1) {
            // The socket becomes writable on failure as well as on success. SO_ERROR tells them
            // apart: 0 means connected.
            int erreur = 0;
            socklen_t t = sizeof erreur;
            etabli = ::getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &erreur, &t) == 0 && erreur == 0;
        }
    }
    // Kept even when the connection did not complete; closing it here would withdraw the attempt.
    ouvertes.push_back(std::move(s));
    return etabli;
}

// Whether this system lets the process send an ICMP echo at all; without
// it a ping can only stand in with a TCP connection to a given port.
bool echoPermis()
{
    // Any result other than Indisponible counts, even an echo without a reply, since the socket
    // could be used. The raw socket is tried only when the datagram one is unavailable.
    return EchoParDatagramme(bouclage(), 750) != ResultatEcho::Indisponible
        || EchoParSocketBrut(bouclage(), 750) != ResultatEcho::Indisponible;
}

} // namespace

TEST(PingResolution, BouclageEnOrdreReseau)
{
    quint32 adresse = 0;
    ASSERT_TRUE(ResoudreAdresse(QStringLiteral("127.0.0.1"), adresse));
    EXPECT_EQ(adresse, htonl(0x7F000001u));
    // The bytes are compared as they lie in memory, which checks network order whatever the byte
    // order of the machine.
    unsigned char octets[4];
    std::memcpy(octets, &adresse, 4);
    EXPECT_EQ(octets[0], 127);
    EXPECT_EQ(octets[1], 0);
    EXPECT_EQ(octets[2], 0);
    EXPECT_EQ(octets[3], 1);

    ASSERT_TRUE(ResoudreAdresse(QStringLiteral("127.1.2.3"), adresse));
    std::memcpy(octets, &adresse, 4);
    EXPECT_EQ(octets[0], 127);
    EXPECT_EQ(octets[1], 1);
    EXPECT_EQ(octets[2], 2);
    EXPECT_EQ(octets[3], 3);
}

TEST(PingResolution, EchecLaisseLAdresseIntacte)
{
    // A marker no look-up here should produce: finding it unchanged proves that a failure does not
    // write to the output.
    quint32 adresse = 0xDEADBEEFu;
    EXPECT_FALSE(ResoudreAdresse(kNomIrresoluble, adresse));
    EXPECT_EQ(adresse, 0xDEADBEEFu);
    EXPECT_FALSE(ResoudreAdresse(QString(), adresse));
    EXPECT_EQ(adresse, 0xDEADBEEFu);
}

TEST(Ping, BouclageRepond)
{
    if (!echoPermis())
        GTEST_SKIP() << "no ICMP socket allowed (see RepliQuandAucunEchoNEstPermis)";
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_TRUE(Ping(QStringLiteral("127.0.0.1"), 750));
    EXPECT_LT(msDepuis(debut), 5000);
}

TEST(Ping, NomIrresoluRendFauxAussitot)
{
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_FALSE(Ping(kNomIrresoluble, 5000));
    EXPECT_FALSE(Ping(kNomIrresoluble, 5000, 80));
    EXPECT_FALSE(Ping(QString(), 5000));
    // Nothing is sent, so nothing is waited for.
    EXPECT_LT(msDepuis(debut), 2000);
}

TEST(Ping, SocketDatagrammeQuandLeSystemeLePermet)
{
    const ResultatEcho r = EchoParDatagramme(bouclage(), 750);
    if (r == ResultatEcho::Indisponible)
        GTEST_SKIP() << "net.ipv4.ping_group_range does not include this user";
    EXPECT_EQ(r, ResultatEcho::Reponse);
}

TEST(Ping, SocketBrutQuandLeSystemeLePermet)
{
    const ResultatEcho r = EchoParSocketBrut(bouclage(), 750);
    if (r == ResultatEcho::Indisponible)
        GTEST_SKIP() << "raw sockets need root or CAP_NET_RAW";
    EXPECT_EQ(r, ResultatEcho::Reponse);
}

TEST(Ping, AppelsSimultanesDepuisPlusieursFils)
{
    if (!echoPermis())
        GTEST_SKIP() << "no ICMP socket allowed";
    // Atomic because the threads increment it concurrently.
    std::atomic<int> reussites{0};
    std::vector<std::thread> fils;
    constexpr int kFils = 8;
    constexpr int kAppels = 5;
    for (int i = 0; i < kFils; ++i) {
        fils.emplace_back([&] {
            for (int j = 0; j < kAppels; ++j)
                if (Ping(QStringLiteral("127.0.0.1"), 750))
                    ++reussites;
        });
    }
    // The threads hold references to this function's locals, so they are joined before the count
    // is read and before the test can return.
    for (auto &f : fils)
        f.join();
    // 8 threads with 5 calls each: all 40 must succeed, so one call disturbed by another is enough
    // to fail.
    EXPECT_EQ(reussites.load(), kFils * kAppels);
}

TEST(PingConnexion, PortEnEcoute)
{
    int port = 0;
    // No accept is needed: the kernel completes the handshake for a listening socket by itself.
    Socket serveur = socketLocal(4, &port);
    ASSERT_GE(serveur.get(), 0);
    EXPECT_TRUE(PingParConnexion(QStringLiteral("127.0.0.1"), port, 750));
}

TEST(PingConnexion, PortFermeProuveQueLHoteRepond)
{
    // Bound but not listening: the port stays reserved and refuses.
    int port = 0;
    Socket reserve = socketLocal(-1, &port);
    ASSERT_GE(reserve.get(), 0);
    const auto debut = std::chrono::steady_clock::now();
    EXPECT_TRUE(PingParConnexion(QStringLiteral("127.0.0.1"), port, 5000));
    // Well below the 5000 ms delay: the refusal has to end the wait.
    EXPECT_LT(msDepuis(debut), 2000);
}

TEST(PingConnexion, HoteMuetRendFauxApresLeDelai)
{
    // A listener whose accept queue is full drops the new SYNs: the
    // connection neither succeeds nor is refused, like a host that answers
    // nothing.
    int port = 0;
    // The smallest backlog, so that few connections fill the queue.
    Socket serveur = socketLocal(0, &port);
    ASSERT_GE(serveur.get(), 0);
    std::vector<Socket> ouvertes;
    bool muet = false;
    // Connects up to 16 times and stops at the first connection not completed within 300 ms.
    // Nobody accepts them, so those already made keep occupying the queue.
    for (int i = 0; i < 16 && !muet; ++i)
        muet = !connecter(port, 300, ouvertes);
    if (!muet)
        GTEST_SKIP() << "the accept queue never filled up";

    const auto debut = std::chrono::steady_clock::now();
    EXPECT_FALSE(PingParConnexion(QStringLiteral("127.0.0.1"), port, 400));
    const auto ecoule = msDepuis(debut);
    // The lower limit shows that the 400 ms delay was really waited for, with 50 ms of tolerance.
    EXPECT_GE(ecoule, 350);
    EXPECT_LT(ecoule, 5000);
}

TEST(PingConnexion, ArgumentsInvalides)
{
    EXPECT_FALSE(PingParConnexion(QStringLiteral("127.0.0.1"), 0, 750));
    // Above 65535. Cut to 16 bits it would become 4464, a valid port, so the range has to be
    // checked before any conversion.
    EXPECT_FALSE(PingParConnexion(QStringLiteral("127.0.0.1"), 70000, 750));
    EXPECT_FALSE(PingParConnexion(kNomIrresoluble, 80, 750));
}

TEST(PingConnexion, RepliQuandAucunEchoNEstPermis)
{
    if (echoPermis())
        GTEST_SKIP() << "an ICMP socket is available here";
    int port = 0;
    Socket serveur = socketLocal(4, &port);
    ASSERT_GE(serveur.get(), 0);
    EXPECT_TRUE(Ping(QStringLiteral("127.0.0.1"), 750, port));
    EXPECT_FALSE(Ping(QStringLiteral("127.0.0.1"), 750));
}
