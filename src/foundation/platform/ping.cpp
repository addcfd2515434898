#include "foundation/platform/ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace ondi {
namespace {

using Horloge = std::chrono::steady_clock;

// Closes the descriptor on every way out of a function.
class Descripteur
{
public:
    explicit Descripteur(int fd)
        : fd_(fd)
    {
    }
    ~Descripteur()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descripteur(const Descripteur &) = delete;
    Descripteur &operator=(const Descripteur &) = delete;
    int get() const { return fd_; }
    bool valide() const { return fd_ >= 0; }

private:
    int fd_;
};

Horloge::time_point echeance(int delaiMs)
{
    return Horloge::now() + std::chrono::milliseconds(delaiMs > 0 ? delaiMs : 0);
}

// Milliseconds left before the deadline, rounded up so that poll() never
// wakes up just short of it; 0 once it has passed.
int resteMs(Horloge::time_point fin)
{
    const auto reste = fin - Horloge::now();
    if (reste <= Horloge::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(reste).count();
    return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

// Waits for the events on the descriptor until the deadline. False on
// time-out or error.
bool attendre(int fd, short evenements, Horloge::time_point fin)
{
    for (;;) {
        pollfd p{};
        p.fd = fd;
        p.events = evenements;
        const int n = ::poll(&p, 1, resteMs(fin));
        if (n > 0)
            return true;
        if (n == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

std::uint16_t sommeControle(const void *donnees, std::size_t taille)
{
    const auto *octets = static_cast<const unsigned char *>(donnees);
    std::uint32_t somme = 0;
    std::size_t i = 0;
    for (; i + 1 < taille; i += 2) {
        std::uint16_t mot;
        std::memcpy(&mot, octets + i, 2);
        somme += mot;
    }
    if (i < taille) {
        std::uint16_t mot = 0;
        std::memcpy(&mot, octets + i, 1);
        somme += mot;
    }
    while (somme >> 16)
        somme = (somme & 0xffff) + (somme >> 16);
    return static_cast<std::uint16_t>(~somme);
}

// Sequence numbers shared by all threads, so that two echoes in flight from
// this process never carry the same identifier and sequence pair.
std::atomic<std::uint32_t> g_sequence{0};

std::uint16_t prochaineSequence()
{
    return static_cast<std::uint16_t>(g_sequence.fetch_add(1, std::memory_order_relaxed) + 1);
}

sockaddr_in adresseSocket(quint32 adresse, int port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = adresse;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    return sa;
}

bool envoyerEcho(int fd, quint32 adresse, std::uint16_t identifiant, std::uint16_t sequence)
{
    icmphdr demande{};
    demande.type = ICMP_ECHO;
    demande.code = 0;
    demande.un.echo.id = htons(identifiant);
    demande.un.echo.sequence = htons(sequence);
    demande.checksum = 0;
    demande.checksum = sommeControle(&demande, sizeof demande);

    const sockaddr_in sa = adresseSocket(adresse, 0);
    for (;;) {
        const ssize_t n = ::sendto(fd, &demande, sizeof demande, 0, reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
        if (n == static_cast<ssize_t>(sizeof demande))
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

// Reads the packets that arrive until one is accepted by estReponse or the
// deadline passes. The socket is non-blocking.
template<typename Critere> bool attendreReponse(int fd, Horloge::time_point fin, Critere estReponse)
{
    unsigned char tampon[1024];
    for (;;) {
        for (;;) {
            const ssize_t n = ::recv(fd, tampon, sizeof tampon, 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                // An ICMP error queued for the socket: keep waiting, the
                // reply to the echo is what counts.
                if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH)
                    continue;
                return false;
            }
            if (estReponse(tampon, static_cast<std::size_t>(n)))
                return true;
        }
        if (resteMs(fin) == 0 || !attendre(fd, POLLIN, fin))
            return false;
    }
}

bool connexionTcp(quint32 adresse, int port, int delaiMs)
{
    if (port <= 0 || port > 65535)
        return false;
    const auto fin = echeance(delaiMs);
    Descripteur fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valide())
        return false;

    const sockaddr_in sa = adresseSocket(adresse, port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0)
        return true;
    if (errno == ECONNREFUSED)
        return true;
    // Interrupted, the connection goes on in the background like a
    // non-blocking one.
    if (errno != EINPROGRESS && errno != EINTR)
        return false;

    if (!attendre(fd.get(), POLLOUT, fin))
        return false;
    int erreur = 0;
    socklen_t taille = sizeof erreur;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &erreur, &taille) != 0)
        return false;
    return erreur == 0 || erreur == ECONNREFUSED;
}

} // namespace

bool ResoudreAdresse(const QString &Hote, quint32 &Adresse)
{
    if (Hote.isEmpty())
        return false;
    const QByteArray nom = Hote.toUtf8();
    if (nom.contains('\0'))
        return false;

    addrinfo indications{};
    indications.ai_family = AF_INET;
    indications.ai_socktype = SOCK_STREAM;
    addrinfo *resultats = nullptr;
    if (::getaddrinfo(nom.constData(), nullptr, &indications, &resultats) != 0 || !resultats)
        return false;

    bool trouve = false;
    for (const addrinfo *r = resultats; r; r = r->ai_next) {
        if (r->ai_family == AF_INET && r->ai_addr && r->ai_addrlen >= sizeof(sockaddr_in)) {
            Adresse = reinterpret_cast<const sockaddr_in *>(r->ai_addr)->sin_addr.s_addr;
            trouve = true;
            break;
        }
    }
    ::freeaddrinfo(resultats);
    return trouve;
}

ResultatEcho EchoParDatagramme(quint32 Adresse, int DelaiMs)
{
    const auto fin = echeance(DelaiMs);
    Descripteur fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (!fd.valide())
        return ResultatEcho::Indisponible;

    // The kernel puts its own identifier in the request and only hands this
    // socket the replies that carry it; the sequence tells ours apart.
    const std::uint16_t sequence = prochaineSequence();
    if (!envoyerEcho(fd.get(), Adresse, 0, sequence))
        return ResultatEcho::SansReponse;

    const bool recu = attendreReponse(fd.get(), fin, [&](const unsigned char *p, std::size_t n) {
        if (n < sizeof(icmphdr))
            return false;
        icmphdr reponse;
        std::memcpy(&reponse, p, sizeof reponse);
        return reponse.type == ICMP_ECHOREPLY && ntohs(reponse.un.echo.sequence) == sequence;
    });
    return recu ? ResultatEcho::Reponse : ResultatEcho::SansReponse;
}

ResultatEcho EchoParSocketBrut(quint32 Adresse, int DelaiMs)
{
    const auto fin = echeance(DelaiMs);
    Descripteur fd(::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (!fd.valide())
        return ResultatEcho::Indisponible;

    // A raw socket sees every ICMP packet of the machine, our own request on
    // the loopback included: only an echo reply with our identifier and
    // sequence is taken.
    const auto identifiant = static_cast<std::uint16_t>(::getpid());
    const std::uint16_t sequence = prochaineSequence();
    if (!envoyerEcho(fd.get(), Adresse, identifiant, sequence))
        return ResultatEcho::SansReponse;

    const bool recu = attendreReponse(fd.get(), fin, [&](const unsigned char *p, std::size_t n) {
        if (n < 20)
            return false;
        const std::size_t enTeteIp = static_cast<std::size_t>(p[0] & 0x0f) * 4;
        if (enTeteIp < 20 || n < enTeteIp + sizeof(icmphdr))
            return false;
        icmphdr reponse;
        std::memcpy(&reponse, p + enTeteIp, sizeof reponse);
        return reponse.type == ICMP_ECHOREPLY && ntohs(reponse.un.echo.id) == identifiant
            && ntohs(reponse.un.echo.sequence) == sequence;
    });
    return recu ? ResultatEcho::Reponse : ResultatEcho::SansReponse;
}

bool PingParConnexion(const QString &Hote, int Port, int DelaiMs)
{
    try {
        quint32 adresse = 0;
        if (!ResoudreAdresse(Hote, adresse))
            return false;
        return connexionTcp(adresse, Port, DelaiMs);
    } catch (...) {
        return false;
    }
}

bool Ping(const QString &Hote, int DelaiMs, int Port)
{
    try {
        quint32 adresse = 0;
        if (!ResoudreAdresse(Hote, adresse))
            return false;

        // The TCP stand-in is only taken when no ICMP socket can be opened:
        // an echo that went out unanswered means the host is not reachable.
        ResultatEcho r = EchoParDatagramme(adresse, DelaiMs);
        if (r == ResultatEcho::Indisponible)
            r = EchoParSocketBrut(adresse, DelaiMs);
        if (r != ResultatEcho::Indisponible)
            return r == ResultatEcho::Reponse;
        return Port != 0 && connexionTcp(adresse, Port, DelaiMs);
    } catch (...) {
        return false;
    }
}

} // namespace ondi
