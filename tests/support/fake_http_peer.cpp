/*
 * Runs a small HTTP server on the loopback address whose replies are prepared by the test, and
 * keeps what each client asked. A ReponseScriptee is an inert record, a kind plus its settings,
 * until a connection thread interprets it in servir. The acceptor thread starts one thread per
 * connection, which reads a request, picks a reply in choisir, sends it and closes the socket.
 * These threads share Etat with the test's thread: a mutex guards the script and the records,
 * while the end flag and two counters are atomic. Destruction sets the flag, writes to a pipe that
 * the poll calls watch, joins the threads, then closes the descriptors.
 */
#include "support/fake_http_peer.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ondi::test {

// ---------------------------------------------------------------------------
// Requests

QByteArray RequeteRecue::enTete(const QByteArray &nom) const
{
    for (const auto &[n, v] : enTetes)
        if (n.compare(nom, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Tells a header sent with an empty value from one not sent, which enTete cannot do since it
// returns an empty value for both.
bool RequeteRecue::aEnTete(const QByteArray &nom) const
{
    for (const auto &entete : enTetes)
        if (entete.first.compare(nom, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Walks the body from one separator to the next. With the boundary X, a body of "--X", a header
// line with name="a", an empty line, "1" and "--X--" gives one part with nom "a" and contenu "1".
QList<PartieFormulaire> PartiesFormulaire(const RequeteRecue &requete)
{
    const QByteArray type = requete.enTete("Content-Type");
    const qsizetype b = type.indexOf("boundary=");
    if (b < 0)
        return {};
    QByteArray frontiere = type.mid(b + 9);
    // The boundary may be quoted in the header, but the quotes are not part of the separator found
    // in the body.
    if (frontiere.startsWith('"'))
        frontiere = frontiere.mid(1, frontiere.indexOf('"', 1) - 1);
    const QByteArray separateur = "--" + frontiere;
    const QByteArray &corps = requete.corps;
    static const QRegularExpression nom(QStringLiteral("name=\"([^\"]*)\""));
    QList<PartieFormulaire> parties;
    qsizetype pos = corps.indexOf(separateur);
    while (pos >= 0) {
        pos += separateur.size();
        // Two dashes right after the separator mark the end of the whole body, so no part follows.
        if (corps.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF
        const qsizetype finEnTetes = corps.indexOf("\r\n\r\n", pos);
        // The CRLF before a separator belongs to the separator, not to the content, so it is part
        // of what is searched for.
        const qsizetype suivant = finEnTetes < 0 ? -1 : corps.indexOf("\r\n" + separateur, finEnTetes);
        // A part without the end of its headers or a following separator is dropped, and the parts
        // already read are still returned.
        if (suivant < 0)
            break;
        PartieFormulaire partie;
        // The 2 keeps the CRLF of the last header line and leaves out the empty line after it.
        partie.enTetes = corps.mid(pos, finEnTetes + 2 - pos);
        partie.nom = nom.match(QString::fromUtf8(partie.enTetes)).captured(1).toUtf8();
        partie.contenu = corps.mid(finEnTetes + 4, suivant - finEnTetes - 4);
        parties.append(partie);
        // Skips the CRLF alone, so that pos is again at the start of a separator, as the top of
        // the loop expects.
        pos = suivant + 2;
    }
    return parties;
}

// ---------------------------------------------------------------------------
// Replies

enum class Sorte { Octets, Fermer, Silence, Volumineuse, Filet, Fichier, SansFin };

// One record serves every kind of reply; sorte decides which of the other fields servir reads.
struct ReponseScriptee::Donnees
{
    Sorte sorte = Sorte::Octets;
    // Filet and SansFin keep their head here too. Fichier keeps the bare file content, because its
    // head depends on the request and is built in servirFichier.
    QByteArray octets;      // Octets: everything; Volumineuse: the head
    qint64 tailleCorps = 0; // Volumineuse
    // Applies to every kind, since servir waits before it looks at sorte.
    int delaiMs = 0;
    int intervalleMs = 0;       // Filet
    bool accepteRanges = false; // Fichier
    bool sertPlages = false;    // Fichier
    // A negative value means no cut; 0 sends the head and no byte of the body.
    qint64 couperApres = -1;    // Volumineuse, Fichier
    bool fragmente = false;     // SansFin: a chunked body
};

ReponseScriptee::ReponseScriptee()
    : m_d(std::make_unique<Donnees>())
{
}

// Copies the record itself, so changing one reply later (Delai, CouperApres) leaves its copies in
// the queue or the path table as they were. With no move constructor declared, a move also copies,
// and m_d is not left null.
ReponseScriptee::ReponseScriptee(const ReponseScriptee &autre)
    : m_d(std::make_unique<Donnees>(*autre.m_d))
{
}

ReponseScriptee &ReponseScriptee::operator=(const ReponseScriptee &autre)
{
    *m_d = *autre.m_d;
    return *this;
}

// Defined here because unique_ptr needs the complete type Donnees to delete it, and the header
// only declares that type.
ReponseScriptee::~ReponseScriptee() = default;

namespace {

// A code not listed still gets a reason, so 418 gives the status line "HTTP/1.1 418 Status".
QByteArray Raison(int code)
{
    switch (code) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Builds everything up to and including the empty line. A negative longueur leaves Content-Length
// out, so the end of the body must show in another way: the connection closing, or chunks. Code
// 200 with a length of 2 gives the status line, the caller's headers, "Content-Length: 2" and
// "Connection: close".
QByteArray Tete(int code, const QList<QPair<QByteArray, QByteArray>> &enTetes, qint64 longueur)
{
    QByteArray tete = "HTTP/1.1 " + QByteArray::number(code) + ' ' + Raison(code) + "\r\n";
    for (const auto &[nom, valeur] : enTetes)
        tete += nom + ": " + valeur + "\r\n";
    if (longueur >= 0)
        tete += "Content-Length: " + QByteArray::number(longueur) + "\r\n";
    tete += "Connection: close\r\n\r\n";
    return tete;
}

} // namespace

ReponseScriptee ReponseScriptee::Statut(int code, const QByteArray &corps,
                                        const QList<QPair<QByteArray, QByteArray>> &enTetes)
{
    ReponseScriptee r;
    r.m_d->octets = Tete(code, enTetes, corps.size()) + corps;
    return r;
}

ReponseScriptee ReponseScriptee::Vide()
{
    return Statut(200);
}

ReponseScriptee ReponseScriptee::Redirection(const QByteArray &adresse, int code)
{
    return Statut(code, {}, {{"Location", adresse}});
}

ReponseScriptee ReponseScriptee::Brute(const QByteArray &octets)
{
    ReponseScriptee r;
    r.m_d->octets = octets;
    return r;
}

ReponseScriptee ReponseScriptee::FermerSansReponse()
{
    ReponseScriptee r;
    r.m_d->sorte = Sorte::Fermer;
    return r;
}

ReponseScriptee ReponseScriptee::Silence()
{
    ReponseScriptee r;
    r.m_d->sorte = Sorte::Silence;
    return r;
}

ReponseScriptee ReponseScriptee::Volumineuse(qint64 taille, bool sansLongueur)
{
    ReponseScriptee r;
    r.m_d->sorte = Sorte::Volumineuse;
    r.m_d->tailleCorps = taille;
    // Just the head is stored; servir makes the body piece by piece, so a huge taille costs no
    // memory here.
    r.m_d->octets = Tete(200, {{"Content-Type", "application/octet-stream"}}, sansLongueur ? -1 : taille);
    return r;
}

ReponseScriptee ReponseScriptee::Filet(int intervalleMs)
{
    ReponseScriptee r;
    r.m_d->sorte = Sorte::Filet;
    r.m_d->intervalleMs = intervalleMs;
    r.m_d->octets = Tete(200, {{"Content-Type", "text/plain"}}, -1);
    return r;
}

ReponseScriptee ReponseScriptee::Fichier(const QByteArray &contenu, bool accepteRanges, bool sertPlages)
{
    ReponseScriptee r;
    r.m_d->sorte = Sorte::Fichier;
    r.m_d->octets = contenu;
    r.m_d->accepteRanges = accepteRanges;
    r.m_d->sertPlages = sertPlages;
    return r;
}

ReponseScriptee ReponseScriptee::SansFin(int code, const QList<QPair<QByteArray, QByteArray>> &enTetes)
{
    ReponseScriptee r;
    r.m_d->sorte = Sorte::SansFin;
    r.m_d->octets = Tete(code, enTetes, -1);
    // The headers are sent as given, so the body must be framed to match them: chunks when they
    // announce chunks, in any letter case, bare bytes otherwise.
    for (const auto &[nom, valeur] : enTetes)
        r.m_d->fragmente = r.m_d->fragmente
            || (nom.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 && valeur.toLower().contains("chunked"));
    return r;
}

// Read for Volumineuse and Fichier; the other kinds ignore it. It returns the reply itself, so it
// can be chained onto the call that made it.
ReponseScriptee &ReponseScriptee::CouperApres(qint64 octets)
{
    m_d->couperApres = octets;
    return *this;
}

ReponseScriptee &ReponseScriptee::Delai(int ms)
{
    m_d->delaiMs = ms;
    return *this;
}

// ---------------------------------------------------------------------------
// The server

struct PairHttpFactice::Etat
{
    // Descriptors start at -1, meaning not open, so the destructor can tell what to close when the
    // constructor stopped halfway.
    int ecoute = -1;
    int tubeArret[2] = {-1, -1}; // written once at the end, never read: stays readable
    std::atomic<bool> arret = false;
    // Set before the acceptor thread starts and not changed afterwards, which is why port() and
    // url() read it without the mutex.
    quint16 port = 0;

    // Guards the script (parChemin, file, parDefaut), the records (requetes, connexions) and the
    // additions to threads. It is not recursive, so a method holding it must not call another that
    // locks it.
    mutable std::mutex mutex;
    QMap<QByteArray, ReponseScriptee> parChemin;
    std::deque<ReponseScriptee> file;
    std::optional<ReponseScriptee> parDefaut;
    QList<RequeteRecue> requetes;
    int connexions = 0;
    std::atomic<int> terminees = 0;
    std::atomic<qint64> envoyes = 0;
    std::vector<std::thread> threads;
    std::thread accepteur;

    // Waits for the socket (events) or the end of the peer; false on the
    // end or after delaiMs (-1: no limit).
    bool attendre(int fd, short evenements, int delaiMs)
    {
        // The pipe is watched beside the socket, so the end of the peer wakes a thread whose
        // client does nothing.
        pollfd fds[2] = {{fd, evenements, 0}, {tubeArret[0], POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 2, delaiMs);
            // A signal restarts the wait with the full delay.
            if (n < 0 && errno == EINTR)
                continue;
            // arret is set before the byte is written to the pipe, so a thread woken by the pipe
            // already sees it here.
            if (n <= 0 || arret)
                return false;
            // Any event counts, errors and hang-ups included; the send or recv that follows then
            // reports what happened.
            return fds[0].revents != 0;
        }
    }

    // A pause that the end of the peer cuts short.
    void dormir(int ms)
    {
        pollfd fd{tubeArret[0], POLLIN, 0};
        // The deadline is fixed once, so a poll interrupted by a signal resumes for the time left
        // instead of starting over.
        const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!arret) {
            const auto reste =
                std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now()).count();
            if (reste <= 0)
                return;
            ::poll(&fd, 1, int(reste));
        }
    }

    // Sends the whole block, going on after partial sends; false means that the client has gone or
    // the peer is ending.
    bool envoyer(int fd, const char *donnees, qint64 taille)
    {
        while (taille > 0) {
            if (!attendre(fd, POLLOUT, -1))
                return false;
            // MSG_NOSIGNAL turns a write to a client that has left into an error; without it
            // SIGPIPE would by default end the test process.
            const ssize_t n = ::send(fd, donnees, size_t(taille), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return false;
            }
            donnees += n;
            taille -= n;
            // Counted at each partial send, so octetsEnvoyes also moves while a long reply is
            // under way.
            envoyes += n;
        }
        return true;
    }

    // Reads more bytes into tampon; false at the end of the connection.
    bool lire(int fd, QByteArray &tampon)
    {
        if (!attendre(fd, POLLIN, -1))
            return false;
        char morceau[16384];
        const ssize_t n = ::recv(fd, morceau, sizeof morceau, 0);
        // 0 is the client's orderly end and a negative value an error; callers treat both as the
        // client being gone.
        if (n <= 0)
            return false;
        tampon.append(morceau, n);
        return true;
    }

    // Reads one request, head then body. False means that it did not come in full, and servir then
    // closes without recording it or using up a queued reply.
    bool lireRequete(int fd, RequeteRecue &requete)
    {
        QByteArray tampon;
        qsizetype finTete;
        while ((finTete = tampon.indexOf("\r\n\r\n")) < 0) {
            // Bounds the head at about 1 MiB, so a client that sends no empty line cannot make the
            // buffer grow without end.
            if (tampon.size() > 1024 * 1024 || !lire(fd, tampon))
                return false;
        }
        const QList<QByteArray> lignes = tampon.left(finTete).split('\n');
        // Splits "GET /a?b=1 HTTP/1.1" into methode "GET" and cible "/a?b=1"; chemin then becomes
        // "/a". value() gives an empty text for a missing word, so a malformed line does not
        // crash.
        const QList<QByteArray> premiere = lignes.value(0).trimmed().split(' ');
        requete.methode = premiere.value(0);
        requete.cible = premiere.value(1);
        requete.chemin = requete.cible.left(requete.cible.indexOf('?') < 0 ? requete.cible.size()
                                                                           : requete.cible.indexOf('?'));
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            const QByteArray ligne = lignes.at(i).trimmed();
            const qsizetype deuxPoints = ligne.indexOf(':');
            // Lines without a colon, or with nothing before it, are skipped.
            if (deuxPoints > 0)
                requete.enTetes.append({ligne.left(deuxPoints).trimmed(), ligne.mid(deuxPoints + 1).trimmed()});
        }
        // The last read may have gone past the head; these first bytes of the body must be kept,
        // since the socket will not give them again.
        QByteArray reste = tampon.mid(finTete + 4);

        // A client that sends this header may hold its body back until it gets the interim reply,
        // so this must come before the body is read.
        if (requete.enTete("expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
            static const char kContinuer[] = "HTTP/1.1 100 Continue\r\n\r\n";
            if (!envoyer(fd, kContinuer, sizeof kContinuer - 1))
                return false;
        }
        // Checked before Content-Length, since the chunks then say where the body ends.
        if (requete.enTete("transfer-encoding").toLower().contains("chunked"))
            return lireMorceaux(fd, reste, requete.corps);
        bool ok = false;
        const qint64 longueur = requete.enTete("content-length").toLongLong(&ok);
        // With no usable length the body stays empty and the request still counts as complete.
        if (ok) {
            while (reste.size() < longueur)
                if (!lire(fd, reste))
                    return false;
            requete.corps = reste.left(longueur);
        }
        return true;
    }

    // Decodes chunks into corps. tampon may already hold some of them, and it is refilled as
    // needed. "5" CRLF "hello" CRLF "0" CRLF gives "hello".
    bool lireMorceaux(int fd, QByteArray &tampon, QByteArray &corps)
    {
        for (;;) {
            qsizetype finLigne;
            while ((finLigne = tampon.indexOf("\r\n")) < 0)
                if (!lire(fd, tampon))
                    return false;
            bool ok = false;
            // The size is hexadecimal and may be followed by an extension after a semicolon, so
            // "1a;x" means 26 bytes.
            const qint64 taille = tampon.left(finLigne).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return false;
            tampon.remove(0, finLigne + 2);
            if (taille == 0)
                return true; // trailers are not awaited
            // The 2 is the CRLF that closes the chunk's data; it must have arrived too, or the
            // next size line would start in the wrong place.
            while (tampon.size() < taille + 2)
                if (!lire(fd, tampon))
                    return false;
            corps += tampon.left(taille);
            tampon.remove(0, taille + 2);
        }
    }

    // Records the request and picks its reply under one lock, so queued replies go out in the
    // order of requetes(). The request shows there before any delay or reply has begun.
    ReponseScriptee choisir(const RequeteRecue &requete)
    {
        std::lock_guard verrou(mutex);
        requetes.append(requete);
        // A bound path comes first and leaves the queue untouched. The reply is returned as a
        // copy, so the test may redefine the path while this one is being sent.
        if (auto it = parChemin.constFind(requete.chemin); it != parChemin.constEnd())
            return *it;
        if (!file.empty()) {
            ReponseScriptee r = file.front();
            file.pop_front();
            return r;
        }
        if (parDefaut)
            return *parDefaut;
        return ReponseScriptee::Statut(404, "no reply scripted");
    }

    void servirFichier(int fd, const RequeteRecue &requete, const ReponseScriptee::Donnees &d)
    {
        QList<QPair<QByteArray, QByteArray>> enTetes{{"Content-Type", "application/octet-stream"}};
        if (d.accepteRanges)
            enTetes.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
        const QByteArray &contenu = d.octets;
        // The length announced is that of the whole file although no body follows; ranges and cuts
        // play no part here.
        if (requete.methode == "HEAD") {
            const QByteArray tete = Tete(200, enTetes, contenu.size());
            envoyer(fd, tete.constData(), tete.size());
            return;
        }
        int code = 200;
        qint64 debut = 0;
        const QByteArray plage = requete.enTete("range");
        // Takes just the open form "bytes=N-"; another form, such as "bytes=0-99", gets the whole
        // file with a 200.
        if (d.sertPlages && plage.startsWith("bytes=") && plage.endsWith('-')) {
            bool ok = false;
            // 6 is the length of "bytes=" and 7 adds the final dash: "bytes=4-" leaves "4". For a
            // file of 10 bytes the reply is then "bytes 4-9/10" with a Content-Length of 6.
            const qint64 n = plage.mid(6, plage.size() - 7).toLongLong(&ok);
            if (ok && n <= contenu.size()) {
                code = 206;
                debut = n;
                enTetes.append(qMakePair(QByteArray("Content-Range"),
                                         "bytes " + QByteArray::number(n) + '-' + QByteArray::number(contenu.size() - 1)
                                             + '/' + QByteArray::number(contenu.size())));
            }
        }
        const QByteArray corps = contenu.mid(debut);
        const QByteArray tete = Tete(code, enTetes, corps.size());
        // The cut counts from the start of what is served, not of the file. With 10 bytes, a range
        // from 4 and a cut after 3, bytes 4 to 6 are sent while the head announces 6.
        const qint64 longueur = d.couperApres >= 0 ? qMin<qint64>(d.couperApres, corps.size()) : corps.size();
        if (envoyer(fd, tete.constData(), tete.size()))
            envoyer(fd, corps.constData(), longueur);
    }

    // The whole life of one connection in its own thread. It owns fd and closes it on every path,
    // including when no complete request came.
    void servir(int fd)
    {
        RequeteRecue requete;
        if (lireRequete(fd, requete)) {
            const ReponseScriptee reponse = choisir(requete);
            const auto &d = reponse.donnees();
            if (d.delaiMs > 0)
                dormir(d.delaiMs);
            // The delay may have been cut short by the end of the peer, in which case nothing is
            // sent.
            if (!arret) {
                switch (d.sorte) {
                case Sorte::Octets:
                    envoyer(fd, d.octets.constData(), d.octets.size());
                    break;
                case Sorte::Fermer:
                    break;
                case Sorte::Silence: {
                    QByteArray ignore;
                    // Reading is how the client's departure is noticed; whatever it sends
                    // meanwhile is thrown away.
                    while (lire(fd, ignore))
                        ignore.clear();
                    break;
                }
                case Sorte::Volumineuse: {
                    if (!envoyer(fd, d.octets.constData(), d.octets.size()))
                        break;
                    const QByteArray morceau(16384, 'x');
                    const qint64 aEnvoyer = d.couperApres >= 0 ? qMin(d.couperApres, d.tailleCorps) : d.tailleCorps;
                    // A body of 40000 bytes goes out as 16384, 16384 and 7232.
                    for (qint64 reste = aEnvoyer; reste > 0; reste -= morceau.size())
                        if (!envoyer(fd, morceau.constData(), qMin<qint64>(reste, morceau.size())))
                            break;
                    break;
                }
                case Sorte::Filet: {
                    if (!envoyer(fd, d.octets.constData(), d.octets.size()))
                        break;
                    // A closed client shows as a readable socket (its end)
                    // between two bytes, or as a failed send.
                    QByteArray ignore;
                    while (!arret) {
                        // The wait doubles as the timer: false after intervalleMs means that the
                        // next byte is due. It is also false when the peer ends, hence the new
                        // test of arret before sending.
                        if (attendre(fd, POLLIN, d.intervalleMs)) {
                            if (!lire(fd, ignore))
                                break;
                            ignore.clear();
                            // Bytes from the client are dropped, and the interval starts again.
                            continue;
                        }
                        if (arret || !envoyer(fd, "x", 1))
                            break;
                    }
                    break;
                }
                case Sorte::Fichier:
                    servirFichier(fd, requete, d);
                    break;
                case Sorte::SansFin: {
                    if (!envoyer(fd, d.octets.constData(), d.octets.size()) || requete.methode == "HEAD")
                        break;
                    QByteArray morceau(16384, 'x');
                    if (d.fragmente)
                        morceau = "4000\r\n" + morceau + "\r\n";
                    // Runs until a send fails, because the client left or the peer is ending; no
                    // closing chunk of size 0 is sent.
                    while (envoyer(fd, morceau.constData(), morceau.size())) {
                    }
                    break;
                }
                }
            }
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
        // Comes after close, so a connection counted here has already given back its descriptor.
        // Connections without a full request count too.
        ++terminees;
    }

    void accepter()
    {
        while (attendre(ecoute, POLLIN, -1)) {
            const int fd = ::accept4(ecoute, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept, for example of a client that has already given up, must not end the
            // server.
            if (fd < 0)
                continue;
            std::lock_guard verrou(mutex);
            ++connexions;
            // fd is captured by value, as the variable is gone by the next turn of the loop. The
            // thread is kept to be joined in the destructor.
            threads.emplace_back([this, fd] { servir(fd); });
        }
    }
};

PairHttpFactice::PairHttpFactice()
    : m_etat(std::make_shared<Etat>())
{
    Etat &e = *m_etat;
    // Close-on-exec, as on the sockets, keeps these descriptors out of programs that a test
    // starts; an inherited copy would hold a connection open after its close here.
    if (::pipe2(e.tubeArret, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "fake HTTP peer: no pipe";
        return;
    }
    e.ecoute = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back, so several
    // peers can run at once.
    adresse.sin_port = 0;
    socklen_t longueur = sizeof adresse;
    if (e.ecoute < 0 || ::bind(e.ecoute, reinterpret_cast<sockaddr *>(&adresse), sizeof adresse) != 0
        || ::listen(e.ecoute, 64) != 0
        || ::getsockname(e.ecoute, reinterpret_cast<sockaddr *>(&adresse), &longueur) != 0) {
        ADD_FAILURE() << "fake HTTP peer: cannot listen on 127.0.0.1";
        return;
    }
    e.port = ntohs(adresse.sin_port);
    // Started last, since the thread uses the descriptors set up above. After an early return it
    // does not exist, which the destructor checks with joinable().
    e.accepteur = std::thread([&e] { e.accepter(); });
}

PairHttpFactice::~PairHttpFactice()
{
    Etat &e = *m_etat;
    // The flag must come before the write: a thread woken while it is still false would not know
    // that the peer is ending.
    e.arret = true;
    if (e.tubeArret[1] >= 0) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = ::write(e.tubeArret[1], &c, 1);
    }
    if (e.accepteur.joinable())
        e.accepteur.join();
    // No new connection threads once the acceptor has ended.
    for (std::thread &t : e.threads)
        t.join();
    // Closed after every join, because the threads poll these descriptors until they end.
    for (int fd : {e.ecoute, e.tubeArret[0], e.tubeArret[1]})
        if (fd >= 0)
            ::close(fd);
}

quint16 PairHttpFactice::port() const
{
    return m_etat->port;
}

QString PairHttpFactice::url(const QString &chemin) const
{
    // The path is put in last, so an escape such as %20 in it is not taken for a place marker.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_etat->port).arg(chemin);
}

void PairHttpFactice::Ajouter(const ReponseScriptee &reponse)
{
    std::lock_guard verrou(m_etat->mutex);
    // Each queued reply serves one request; to repeat a reply, add it several times or bind it to
    // a path.
    m_etat->file.push_back(reponse);
}

void PairHttpFactice::Definir(const QByteArray &chemin, const ReponseScriptee &reponse)
{
    std::lock_guard verrou(m_etat->mutex);
    // Replaces an earlier reply for the same path. The key is compared with the path cut at the
    // question mark, so one containing a query would not match.
    m_etat->parChemin.insert(chemin, reponse);
}

void PairHttpFactice::DefinirParDefaut(const ReponseScriptee &reponse)
{
    std::lock_guard verrou(m_etat->mutex);
    m_etat->parDefaut = reponse;
}

// With the prefix "/r" and 3, /r1 leads to /r2, then /r3, then /rfin: three redirections before
// the final reply. With 0 there is none, and "/rfin" itself is returned.
QByteArray PairHttpFactice::DefinirChaineRedirections(const QByteArray &prefixe, int nombre,
                                                      const ReponseScriptee &finale)
{
    for (int i = 1; i <= nombre; ++i) {
        const QByteArray suivant = i < nombre ? prefixe + QByteArray::number(i + 1) : prefixe + "fin";
        Definir(prefixe + QByteArray::number(i), ReponseScriptee::Redirection(suivant));
    }
    Definir(prefixe + "fin", finale);
    return nombre > 0 ? prefixe + "1" : prefixe + "fin";
}

QList<RequeteRecue> PairHttpFactice::requetes() const
{
    std::lock_guard verrou(m_etat->mutex);
    // A copy taken under the lock, so the test can go through it while new requests keep arriving.
    return m_etat->requetes;
}

int PairHttpFactice::nombreRequetes() const
{
    std::lock_guard verrou(m_etat->mutex);
    return int(m_etat->requetes.size());
}

int PairHttpFactice::nombreConnexions() const
{
    std::lock_guard verrou(m_etat->mutex);
    return m_etat->connexions;
}

int PairHttpFactice::nombreConnexionsTerminees() const
{
    // Atomic, so it can be polled without holding up the connection threads.
    return m_etat->terminees.load();
}

qint64 PairHttpFactice::octetsEnvoyes() const
{
    // The interim "100 Continue" goes through envoyer as well, so its 25 bytes are included when a
    // client asked for it.
    return m_etat->envoyes.load();
}

} // namespace ondi::test
