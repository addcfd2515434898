// One running instance per executable. A start claims the instance first of
// all: an exclusive lock on a file whose name derives from the executable's
// path, then a local socket named like it. A start that finds the claim taken
// connects, learns the running instance's process id, hands over its request
// (one line of text) and waits until the running instance has dealt with it.
//
// The lock (flock) belongs to the process: the kernel releases it when the
// process ends, crashed or not, so a restart that waits for the old process
// finds the claim free. Both files live in the user's runtime folder (mode
// 0700) and the socket only accepts peers of the same user, so no other
// account can ask the program to close or to import a file.
#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

Q_DECLARE_LOGGING_CATEGORY(lcInstance)

namespace ondi {

// Longest request accepted, in bytes of UTF-8 (a path of the file system).
constexpr int kLongueurMaxRequete = 4096;

// Every routine below works on the channel of an executable: the running
// one when none is given.

// Path of the channel's socket; empty when no private runtime folder can be
// had.
QString CheminCanalInstance(const QString &executable = {});
// Path of the claim's lock file, next to the socket and named like it.
QString CheminVerrouInstance(const QString &executable = {});

// True when an instance answers on the channel.
bool InstanceDejaLancee(const QString &executable = {});

// The process id of the running instance of the executable (its
// /proc/PID/exe is that executable), or nothing when none answers.
std::optional<qint64> TrouverInstance(const QString &executable = {});

struct ResultatRequete
{
    bool remise = false; // the running instance received the request and replied
    qint64 pid = 0;      // its process id
    QString reponse;     // its one-line reply
    QString erreur;      // why it was not delivered (for the log)
};

// Hands one request to the running instance and waits for its reply (it is
// dealt with before the reply comes). An empty request only makes contact.
// attenteCanalMs is how long a channel that does not accept yet is waited
// for: an instance that has just claimed its place opens it a moment later.
ResultatRequete EnvoyerRequete(const QString &requete, int attenteReponseMs = 60000, const QString &executable = {},
                               int attenteCanalMs = 0);

enum class Revendication {
    Obtenue,   // this process is the instance and its channel listens
    Prise,     // another live process holds the claim
    Impossible // no runtime folder, lock file or socket could be had
};

// Receiving side: the claim of the running instance, held for the whole run.
class ServeurInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServeurInstance)

public:
    // Called on the main thread for each request; its result is the reply.
    using Traitement = std::function<QString(const QString &requete)>;

    explicit ServeurInstance(QObject *parent = nullptr);
    ~ServeurInstance() override;

    // Takes the lock without waiting, then listens (a socket left by a
    // process that ended is replaced). Only the executable's own run claims.
    Revendication revendiquer();
    bool ecoute() const;

    // Who carries out the requests. The channel listens from the claim on,
    // long before the window that carries them out exists: until a handler
    // is set, requests wait, and their senders with them.
    void definirTraitement(Traitement traitement);

private:
    void nouvelleConnexion();
    void lire(QLocalSocket *socket);
    void traiterEnAttente();

    Traitement m_traitement;
    int m_verrou = -1;
    QLocalServer *m_serveur = nullptr;
    // Requests read and waiting for a handler, oldest first.
    struct EnAttente
    {
        QPointer<QLocalSocket> socket;
        QString requete;
    };
    QList<EnAttente> m_enAttente;
};

} // namespace ondi
