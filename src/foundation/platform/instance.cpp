#include "foundation/platform/instance.h"

#include "foundation/checksums.h"
#include "foundation/platform/program.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "ondivelkaster.instance", QtInfoMsg)

namespace ondi {
namespace {

const QByteArray kSalut = QByteArrayLiteral("ONDIVELKASTER ");
constexpr int kAttenteConnexionMs = 2000;
constexpr int kAttenteSalutMs = 10000;
constexpr int kAttenteRequeteMs = 10000;

// A folder only this user can enter: $XDG_RUNTIME_DIR when it qualifies,
// else <tmp>/ondivelkaster-<uid>, created with mode 0700.
bool dossierPrive(const QByteArray &chemin)
{
    struct stat st
    {
    };
    if (lstat(chemin.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

QString dossierExecution()
{
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && xdg.startsWith('/') && dossierPrive(xdg))
        return QFile::decodeName(xdg);
    const QString repli = QDir::tempPath() + QStringLiteral("/ondivelkaster-%1").arg(geteuid());
    const QByteArray natif = QFile::encodeName(repli);
    if (mkdir(natif.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return dossierPrive(natif) ? repli : QString();
}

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

std::optional<qint64> contacter(QLocalSocket &socket, const QString &executable)
{
    const QString chemin = CheminCanalInstance(executable);
    if (chemin.isEmpty())
        return std::nullopt;
    socket.connectToServer(chemin);
    if (!socket.waitForConnected(kAttenteConnexionMs))
        return std::nullopt;
    QByteArray salut;
    if (!lireLigne(socket, kAttenteSalutMs, salut) || !salut.startsWith(kSalut.trimmed()))
        return std::nullopt;
    bool ok = false;
    const qint64 pid = salut.mid(kSalut.size()).toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    if (CheminExecutableProcessus(pid) != executableOuCourant(executable))
        return std::nullopt;
    return pid;
}

} // namespace

QString CheminCanalInstance(const QString &executable)
{
    const QString dossier = dossierExecution();
    if (dossier.isEmpty())
        return {};
    const QString exe = executableOuCourant(executable);
    return dossier + QStringLiteral("/ondivelkaster-%1.sock").arg(CRC32EnHexa(CRC32Chaine(exe)));
}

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

ResultatRequete EnvoyerRequete(const QString &requete, int attenteReponseMs, const QString &executable)
{
    ResultatRequete resultat;
    QLocalSocket socket;
    const auto pid = contacter(socket, executable);
    if (!pid)
        return resultat;
    resultat.pid = *pid;
    if (requete.isEmpty()) {
        socket.disconnectFromServer();
        resultat.remise = true;
        return resultat;
    }
    QByteArray ligne = requete.toUtf8();
    ligne.replace('\n', ' ').replace('\r', ' ');
    if (ligne.size() > kLongueurMaxRequete)
        return resultat;
    socket.write(ligne + '\n');
    if (!socket.waitForBytesWritten(kAttenteConnexionMs))
        return resultat;
    QByteArray reponse;
    if (!lireLigne(socket, attenteReponseMs, reponse))
        return resultat;
    resultat.remise = true;
    resultat.reponse = QString::fromUtf8(reponse);
    socket.disconnectFromServer();
    return resultat;
}

ServeurInstance::ServeurInstance(Traitement traitement, QObject *parent)
    : QObject(parent)
    , m_traitement(std::move(traitement))
{
}

ServeurInstance::~ServeurInstance()
{
    if (m_serveur)
        m_serveur->close();
}

bool ServeurInstance::ecouter()
{
    if (ecoute())
        return true;
    const QString chemin = CheminCanalInstance();
    if (chemin.isEmpty()) {
        qCWarning(lcInstance) << "no private runtime folder: other starts will not find this instance";
        return false;
    }
    // A socket left by an instance that crashed answers nobody; a live one
    // must not be taken over.
    if (InstanceDejaLancee()) {
        qCWarning(lcInstance) << "another instance already answers on" << chemin;
        return false;
    }
    QLocalServer::removeServer(chemin);
    auto *serveur = new QLocalServer(this);
    serveur->setSocketOptions(QLocalServer::UserAccessOption);
    if (!serveur->listen(chemin)) {
        qCWarning(lcInstance) << "cannot listen on" << chemin << ":" << serveur->errorString();
        delete serveur;
        return false;
    }
    connect(serveur, &QLocalServer::newConnection, this, &ServeurInstance::nouvelleConnexion);
    m_serveur = serveur;
    return true;
}

bool ServeurInstance::ecoute() const
{
    return m_serveur && m_serveur->isListening();
}

void ServeurInstance::nouvelleConnexion()
{
    while (QLocalSocket *socket = m_serveur->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!pairDuMemeUtilisateur(socket)) {
            qCWarning(lcInstance) << "request from another user refused";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that says nothing is dropped after a while.
        QTimer::singleShot(kAttenteRequeteMs, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { lire(socket); });
        socket->write(kSalut + QByteArray::number(qint64(getpid())) + '\n');
        socket->flush();
    }
}

void ServeurInstance::lire(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongueurMaxRequete)
            socket->abort();
        return;
    }
    const QString requete = QString::fromUtf8(socket->readLine(kLongueurMaxRequete + 2).trimmed());
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    qCInfo(lcInstance).noquote() << "request received:" << requete;
    const QString reponse = m_traitement ? m_traitement(requete) : QString();
    // The handler may have closed the program; the reply still goes out.
    if (socket->state() == QLocalSocket::ConnectedState) {
        socket->write((reponse.isEmpty() ? QByteArrayLiteral("FAIT") : reponse.toUtf8()) + '\n');
        socket->flush();
        socket->disconnectFromServer();
    }
}

} // namespace ondi
