// One running instance per executable: the first instance listens on a local
// socket whose name derives from the executable's path; a later start
// connects, learns the running instance's process id, hands over its request
// (one line of text) and waits until the running instance has dealt with it.
//
// The socket lives in the user's runtime folder (mode 0700) and only accepts
// peers of the same user, so no other account can ask the program to close
// or to import a file.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace ondi {

// Longest request accepted, in bytes of UTF-8 (a path of the file system).
constexpr int kLongueurMaxRequete = 4096;

// Every routine below works on the channel of an executable: the running
// one when none is given.

// Path of the channel's socket; empty when no private runtime folder can be
// had.
QString CheminCanalInstance(const QString &executable = {});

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
};

// Hands one request to the running instance and waits for its reply (it is
// dealt with before the reply comes). An empty request only makes contact.
ResultatRequete EnvoyerRequete(const QString &requete, int attenteReponseMs = 60000, const QString &executable = {});

// Receiving side, owned by the main window of the running instance.
class ServeurInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServeurInstance)

public:
    // Called on the main thread for each request; its result is the reply.
    using Traitement = std::function<QString(const QString &requete)>;

    explicit ServeurInstance(Traitement traitement, QObject *parent = nullptr);
    ~ServeurInstance() override;

    // Starts listening. False when another live instance already holds the
    // channel or the socket cannot be created.
    bool ecouter();
    bool ecoute() const;

private:
    void nouvelleConnexion();
    void lire(QLocalSocket *socket);

    Traitement m_traitement;
    QLocalServer *m_serveur = nullptr;
};

} // namespace ondi
