// What each kind of audience server is asked: the address, mount and
// credentials as the requests use them, the status request of the direct
// mode, Icecast's listener list, and the form of the script mode.
#pragma once

#include "audience/audience_lists.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ondi {

class TIdMultiPartFormDataStreamEx;

// TServeur::TypeServeur, the item index of the type combo.
enum : int {
    kTypeAudienceShoutcast = 0,
    kTypeAudienceIcecast = 1,
    kTypeAudienceSteamcast = 2,
    kTypeAudienceService = 3, // the audience service, asked by radio identifier
    kTypeAudienceShoutcast2 = 4,
};

// Host and port of a server's address: trimmed, "http://" put in front unless
// it begins with it (case ignored), read as a URL. The port is "80" when the
// address names none; the host is empty when the address does not read.
struct THotePortAudience
{
    QString Hote;
    QString Port = QStringLiteral("80");
};
THotePortAudience HotePortAudience(const QString &adresse);

// The mount as the requests use it: trimmed, with "/" put in front unless it
// begins with one (an empty mount is "/"); but for Shoutcast 2, where it is
// the stream id, only trimmed.
QString MontageAudience(const TServeur &serveur);

// A query value: its UTF-8 bytes with letters and digits kept and every
// other byte "%XX", so that "&", "#", "+" or "%" in a password, login or
// mount reach the server intact.
QString ValeurRequeteAudience(const QString &valeur);

// The "Authorization" header value of every direct request: "Basic " and
// the Base64 of the UTF-8 "login:password" (both trimmed).
QByteArray AutorisationAudience(const TServeur &serveur);

// The status request of a server in direct mode; empty when it cannot be
// asked (an audience-service server while no service host is set, or an
// unknown type). hoteService is TReglagesAudience::HoteServiceAudience.
QString UrlSondageDirect(const TServeur &serveur, const QString &hoteService);
// Icecast's second request: the listener list of the server's mount.
QString UrlListeClientsIcecast(const TServeur &serveur);

// The form fields of the script mode, in order: for the i-th server
// (from 0) "adresse"+i, "port"+i, "type"+i (TypeServeur + 1), "passe"+i,
// "montage"+i, "login"+i; a Shoutcast server sends an empty mount and the
// login "admin". Then "motdepasse" with the script's shared password, only
// when there is one.
QList<QPair<QString, QString>> ChampsSondageScript(const QList<TServeur> &serveurs, const QString &motDePasse);
void RemplirFormulaireScript(TIdMultiPartFormDataStreamEx &formulaire, const QList<TServeur> &serveurs,
                             const QString &motDePasse);

} // namespace ondi
