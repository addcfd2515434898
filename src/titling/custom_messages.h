// The custom messages' post to the station's web site: each second the
// message of the moment (or the default one) is posted to the companion
// script "phpmessages.php" with the shared password, when it changed.
//
// TMessagesPersonnalises lives on the main thread; its worker
// TThreadMessages works on copies and reports a success in a synchronous
// call, so DernierMessageEnvoye is only ever written on the main thread.
#pragma once

#include "foundation/configuration_keys.h"
#include "foundation/workers.h"
#include "titling/broadcasts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

namespace ondi {

inline constexpr int kLongueurMaxURLMessage = 500;

// The settings of the Messages page.
struct TReglagesMessages
{
    bool Outil = false; // Message_Outil, key "Message_Actif"
    QString URL;        // Message_URL, as typed
    QString Defaut;     // Message_Defaut
};

// "Message_Actif", "Message_URL", "Message_Defaut", read in that order.
TClesConfiguration ClesConfigurationMessages(TReglagesMessages &reglages);

// The password as it goes between the single quotes of "phpmessages.php":
// each backslash and quote escaped, so no password can end the string.
QString EchapperChainePHP(const QString &texte);

// An address the post may go to: http:// or https:// (any case) once trimmed.
bool URLMessageValide(const QString &url);

class TMessagesPersonnalises;

// Posts one message: the multipart fields "message" and "motdepasse".
class TThreadMessages final : public TThreadTravail
{
public:
    TThreadMessages(QPointer<TMessagesPersonnalises> proprietaire, QString url, QString message, QString motDePasse,
                    int delaiLecture);

    // The post in the calling thread: true when the peer answered below 300
    // (a redirection is not followed, so the message was not taken).
    static bool Poster(const QString &url, const QString &message, const QString &motDePasse, int delaiLecture);

protected:
    void Executer() override;

private:
    QPointer<TMessagesPersonnalises> m_proprietaire;
    QString m_url;
    QString m_message;
    QString m_motDePasse;
    int m_delaiLecture;
};

class TMessagesPersonnalises final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMessagesPersonnalises)

public:
    // emissions (the message list and its week map) must outlive this object.
    explicit TMessagesPersonnalises(TEmissions &emissions, QObject *parent = nullptr);
    ~TMessagesPersonnalises() override;

    TReglagesMessages Reglages;
    QString MotDePasseMessages; // the settings file's [Options] "Password", trimmed

    // The last message posted with success; when the last post was started
    // (local Unix seconds, 0: never).
    QString DernierMessageEnvoye;
    qint64 DernierEnvoiMessage = 0;

    EmplacementThread<TThreadMessages> ThreadMessages;

    // Runs HorlogeMessagesTimer with the core's clock each second once started.
    QTimer HorlogeMessages;

    // The once-a-second step, at local Unix seconds maintenant.
    void HorlogeMessagesTimer(qint64 maintenant);
    // Starts a post of texte when the address, the change and the 10-second
    // rules allow it; true when one was started.
    bool EnvoyerMessageURL(const QString &texte, qint64 maintenant);
    // The tool box: switched off, the site's message is emptied (under the
    // same rules) and the remembered text forgotten.
    void ChangerOutil(bool actif, qint64 maintenant);

    // The message of the moment: the one running, else the default, trimmed.
    QString MessageDuMoment(qint64 maintenant) const;

signals:
    // The message of the moment (MessageEnCours), each second.
    void MessageEnCours(const QString &texte);
    // The next message (Prochain_Message, HeureProchainMessage), each second.
    void ProchainMessage(const TProchainEvenement &prochain);

private:
    friend class TThreadMessages;
    void messageEnvoye(const QString &texte);

    TEmissions &m_emissions;
};

} // namespace ondi
