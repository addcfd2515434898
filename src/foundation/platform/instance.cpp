/*
 * Lets one running instance per executable hold a claim and receive one-line requests over a local
 * socket. The file lock decides who is the instance; the socket only carries the exchange. A
 * client connects, reads a greeting naming the server's process id, checks that process's
 * executable, sends one line and reads one line back. On the server, requests wait in a queue
 * until definirTraitement supplies a handler, and are then handled in order of arrival. The server
 * side needs a running Qt event loop, while the client side blocks its caller.
 */
#include "foundation/platform/instance.h"

#include "foundation/checksums.h"
#include "foundation/platform/program.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "ondivelkaster.instance", QtInfoMsg)

namespace ondi {
namespace {

// The final space separates the word from the process id: process 4242 sends "ONDIVELKASTER 4242".
const QByteArray kSalut = QByteArrayLiteral("ONDIVELKASTER ");
// Also bounds the wait for a request's bytes to be written.
constexpr int kAttenteConnexionMs = 2000;
constexpr int kAttenteSalutMs = 10000;
constexpr int kAttenteRequeteMs = 10000;
constexpr int kPauseCanalMs = 50;

// A folder only this user can enter: $XDG_RUNTIME_DIR when it qualifies,
// else <tmp>/ondivelkaster-<uid>, created with mode 0700.
bool dossierPrive(const QByteArray &chemin)
{
    struct stat st
    {
    };
    // lstat does not follow a symbolic link, so a link to a folder is refused by the S_ISDIR test
    // below.
    if (lstat(chemin.constData(), &st) != 0)
        return false;
    // No permission bit may be set for group or others: 0700 passes, while 0750 fails because 0750
    // & 077 is 050.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

QString dossierExecution()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && xdg.startsWith('/') && dossierPrive(xdg))
        return QFile::decodeName(xdg);
    const QString repli = QDir::tempPath() + QStringLiteral("/ondivelkaster-%1").arg(geteuid());
    const QByteArray natif = QFile::encodeName(repli);
    // The folder may remain from an earlier run, so EEXIST is accepted. dossierPrive then checks
    // its owner and mode in both cases.
    if (mkdir(natif.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return dossierPrive(natif) ? repli : QString();
}

// The kernel supplies the peer's user id, not the peer itself. If it cannot be read, the peer
// counts as another user.
bool pairDuMemeUtilisateur(QLocalSocket *socket)
{
    struct ucred cred
    {
    };
    socklen_t taille = sizeof cred;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &taille) != 0)
        return false;
    return cred.uid == geteuid();
}

// Blocks until a whole line is there. The wait starts afresh each time data arrives, so attenteMs
// limits the silence and not the total time.
bool lireLigne(QLocalSocket &socket, int attenteMs, QByteArray &ligne)
{
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > kLongueurMaxRequete + 64)
            return false;
        if (!socket.waitForReadyRead(attenteMs))
            return false;
    }
    ligne = socket.readLine(kLongueurMaxRequete + 64).trimmed();
    return true;
}

// Connects and reads the greeting; the process id it names must run this
// very executable, as a copy elsewhere is an instance of its own.
QString executableOuCourant(const QString &executable)
{
    return executable.isEmpty() ? CheminExecutable() : executable;
}

// On success the socket stays connected with its greeting already read, ready for a request.
// Without a value the caller only has to drop the socket.
std::optional<qint64> contacter(QLocalSocket &socket, const QString &executable, int attenteCanalMs = 0)
{
    const QString chemin = CheminCanalInstance(executable);
    if (chemin.isEmpty())
        return std::nullopt;
    // With 0 the delay has expired at once, so a single attempt is made. It is looked at only
    // after a failed attempt, so the last one may run past it.
    const QDeadlineTimer delai(attenteCanalMs);
    for (;;) {
        socket.connectToServer(chemin);
        if (socket.waitForConnected(kAttenteConnexionMs))
            break;
        socket.abort();
        if (delai.hasExpired())
            return std::nullopt;
        QThread::msleep(kPauseCanalMs);
    }
    // The greeting comes from the instance's event loop, which an instance
    // still starting only runs now and then.
    QByteArray salut;
    // lireLigne has trimmed the line, so the greeting is compared without its final space.
    if (!lireLigne(socket, std::max(kAttenteSalutMs, attenteCanalMs), salut) || !salut.startsWith(kSalut.trimmed()))
        return std::nullopt;
    bool ok = false;
    // A greeting without a number leaves an empty text here, which fails the conversion and clears
    // ok.
    const qint64 pid = salut.mid(kSalut.size()).toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    // Two paths with the same checksum share a channel name; this comparison tells them apart.
    if (CheminExecutableProcessus(pid) != executableOuCourant(executable))
        return std::nullopt;
    return pid;
}

} // namespace

// The checksum stands for the executable's path, whose "/" could not appear in a file name. Server
// and client must build the same path text to meet. Empty when there is no private folder.
QString CheminCanalInstance(const QString &executable)
{
    const QString dossier = dossierExecution();
    if (dossier.isEmpty())
        return {};
    const QString exe = executableOuCourant(executable);
    return dossier + QStringLiteral("/ondivelkaster-%1.sock").arg(CRC32EnHexa(CRC32Chaine(exe)));
}

QString CheminVerrouInstance(const QString &executable)
{
    QString chemin = CheminCanalInstance(executable);
    // Swaps the 5 characters of ".sock" for ".lock", so the lock and the channel share folder and
    // checksum.
    if (!chemin.isEmpty())
        chemin.replace(chemin.size() - 5, 5, QStringLiteral(".lock"));
    return chemin;
}

// Tells only that something accepts connections on the channel. The greeting is not read;
// TrouverInstance does that and checks the executable.
bool InstanceDejaLancee(const QString &executable)
{
    QLocalSocket socket;
    const QString chemin = CheminCanalInstance(executable);
    if (chemin.isEmpty())
        return false;
    socket.connectToServer(chemin);
    const bool present = socket.waitForConnected(kAttenteConnexionMs);
    socket.abort();
    return present;
}

std::optional<qint64> TrouverInstance(const QString &executable)
{
    QLocalSocket socket;
    auto pid = contacter(socket, executable);
    socket.abort();
    return pid;
}

ResultatRequete EnvoyerRequete(const QString &requete, int attenteReponseMs, const QString &executable,
                               int attenteCanalMs)
{
    ResultatRequete resultat;
    QByteArray ligne = requete.toUtf8();
    // A request is one line on the wire, so a line break inside it would end it early. Each is
    // replaced byte for byte, which leaves the size unchanged.
    ligne.replace('\n', ' ').replace('\r', ' ');
    if (ligne.size() > kLongueurMaxRequete) {
        resultat.erreur = QStringLiteral("the request is %1 bytes long, more than the %2 a request may have")
                              .arg(ligne.size())
                              .arg(kLongueurMaxRequete);
        return resultat;
    }
    QLocalSocket socket;
    const auto pid = contacter(socket, executable, attenteCanalMs);
    if (!pid) {
        resultat.erreur = QStringLiteral("no instance answered on its channel");
        return resultat;
    }
    resultat.pid = *pid;
    // An empty request only asks whether an instance is there: a valid greeting is enough, and
    // nothing is sent.
    if (requete.isEmpty()) {
        socket.disconnectFromServer();
        resultat.remise = true;
        return resultat;
    }
    socket.write(ligne + '\n');
    QByteArray reponse;
    // Failing here does not prove that the request was not carried out: the handler may still be
    // at work when the wait ends.
    if (!socket.waitForBytesWritten(kAttenteConnexionMs) || !lireLigne(socket, attenteReponseMs, reponse)) {
        resultat.erreur = QStringLiteral("the instance (process %1) did not reply").arg(*pid);
        return resultat;
    }
    resultat.remise = true;
    resultat.reponse = QString::fromUtf8(reponse);
    socket.disconnectFromServer();
    return resultat;
}

ServeurInstance::ServeurInstance(QObject *parent)
    : QObject(parent)
{
}

ServeurInstance::~ServeurInstance()
{
    // The channel goes first, so whoever takes the claim next finds no
    // socket of ours.
    if (m_serveur)
        m_serveur->close();
    // Closing the descriptor releases the lock. The lock file stays on disk, because deleting it
    // would let two processes lock two different files under one path.
    if (m_verrou >= 0)
        ::close(m_verrou);
}

// Takes the lock first and touches the socket only once it is held; the other order could remove
// the socket of a live instance. Prise means another holder has the lock, Impossible that the
// folder, the file or the socket failed. Calling it again while listening changes nothing.
Revendication ServeurInstance::revendiquer()
{
    if (ecoute())
        return Revendication::Obtenue;
    const QString verrou = CheminVerrouInstance();
    const QString chemin = CheminCanalInstance();
    if (verrou.isEmpty()) {
        qCWarning(lcInstance) << "no private runtime folder for the instance's lock and channel";
        return Revendication::Impossible;
    }
    // Close-on-exec: a program this one starts must not hold the claim
    // after this process has ended.
    const int fd = ::open(QFile::encodeName(verrou).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcInstance).noquote() << "cannot open" << verrou << ":" << qt_error_string(errno);
        return Revendication::Impossible;
    }
    // LOCK_NB makes this return at once. The kernel drops the lock when its holder ends, even by a
    // crash, so a leftover file does not block the next start.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
        const int erreur = errno;
        ::close(fd);
        if (erreur == EWOULDBLOCK)
            return Revendication::Prise;
        qCWarning(lcInstance).noquote() << "cannot lock" << verrou << ":" << qt_error_string(erreur);
        return Revendication::Impossible;
    }
    // Whoever held the claim before has ended: a socket it left answers
    // nobody.
    QLocalServer::removeServer(chemin);
    auto *serveur = new QLocalServer(this);
    serveur->setSocketOptions(QLocalServer::UserAccessOption);
    if (!serveur->listen(chemin)) {
        qCWarning(lcInstance).noquote() << "cannot listen on" << chemin << ":" << serveur->errorString();
        delete serveur;
        ::close(fd);
        return Revendication::Impossible;
    }
    connect(serveur, &QLocalServer::newConnection, this, &ServeurInstance::nouvelleConnexion);
    // The members are set only once everything has succeeded, so an earlier return leaves the
    // object without a claim and free to try again.
    m_serveur = serveur;
    m_verrou = fd;
    return Revendication::Obtenue;
}

bool ServeurInstance::ecoute() const
{
    return m_serveur && m_serveur->isListening();
}

// Requests received before this call are kept and handled once a handler is set. An empty handler
// makes new ones wait again.
void ServeurInstance::definirTraitement(Traitement traitement)
{
    m_traitement = std::move(traitement);
    // From the event loop: the handler's owner may still be setting up.
    if (m_traitement && !m_enAttente.isEmpty())
        QMetaObject::invokeMethod(this, &ServeurInstance::traiterEnAttente, Qt::QueuedConnection);
}

void ServeurInstance::nouvelleConnexion()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_serveur->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!pairDuMemeUtilisateur(socket)) {
            qCWarning(lcInstance) << "request from another user refused";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that says nothing is dropped after a while; one that has
        // spoken waits for its reply.
        auto *silence = new QTimer(socket);
        silence->setSingleShot(true);
        // The timer is a child of the socket and goes with it; lire deletes it once a request has
        // come.
        connect(silence, &QTimer::timeout, socket, [socket] { socket->abort(); });
        silence->start(kAttenteRequeteMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { lire(socket); });
        // Sent before anything is read, because contacter waits for this line before it writes.
        socket->write(kSalut + QByteArray::number(qint64(getpid())) + '\n');
        socket->flush();
    }
}

// May run several times for one request, as its bytes can arrive in pieces; an unfinished line
// stays in the socket's buffer. A connection carries one request only.
void ServeurInstance::lire(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongueurMaxRequete)
            socket->abort();
        return;
    }
    // The 2 extra bytes leave room for the line end after a request of the greatest length.
    const QString requete = QString::fromUtf8(socket->readLine(kLongueurMaxRequete + 2).trimmed());
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    // Left running, the timer would cut the connection during a long handler.
    qDeleteAll(socket->findChildren<QTimer *>(Qt::FindDirectChildrenOnly));
    qCInfo(lcInstance).noquote() << "request received:" << requete;
    // Queued even when a handler is set, so a new request cannot overtake those already waiting.
    m_enAttente.append({socket, requete});
    if (m_traitement)
        traiterEnAttente();
}

void ServeurInstance::traiterEnAttente()
{
    // A handler may run a nested event loop (a question to the operator):
    // requests that arrive meanwhile are carried out there, each once.
    while (m_traitement && !m_enAttente.isEmpty()) {
        // Taken out before the handler runs, so a nested call does not find it again.
        const EnAttente suivante = m_enAttente.takeFirst();
        // Its sender gave up waiting and said so: carrying it out now would
        // surprise the operator.
        if (!suivante.socket || suivante.socket->state() != QLocalSocket::ConnectedState) {
            qCInfo(lcInstance).noquote() << "request dropped, its sender has gone:" << suivante.requete;
            continue;
        }
        const QString reponse = m_traitement(suivante.requete);
        // The handler may have closed the program; the reply still goes out.
        QLocalSocket *socket = suivante.socket;
        if (socket && socket->state() == QLocalSocket::ConnectedState) {
            // An empty reply is sent as "FAIT" so that the client gets some text. The client reads
            // a single line: a handler's reply should hold no line break.
            socket->write((reponse.isEmpty() ? QByteArrayLiteral("FAIT") : reponse.toUtf8()) + '\n');
            socket->flush();
            // Closes only after the pending bytes have been written, unlike abort.
            socket->disconnectFromServer();
        }
    }
}

} // namespace ondi
