// How a server's answer reads: the cleaning of the XML the servers send,
// the outcome of one server in one poll, and the reading of a status page
// and of Icecast's listener list.
#pragma once

#include "audience/polling_requests.h"
#include "audience/audience_lists.h"

#include <QString>

namespace ondi {

// TServeur::Etat.
enum : int {
    kEtatAudienceNonTeste = -1,
    kEtatAudienceCoupe = 0,       // the mount is not on the server
    kEtatAudienceIlisible = 1,    // an answer that does not read
    kEtatAudienceSansReponse = 2, // no answer (connection, time-out, HTTP error)
    kEtatAudienceOK = 3,
};

// More listeners than one server can serve: a million streams of even
// 32 kbit/s is 32 Gbit/s out of one machine, and the biggest stations count
// tens of thousands over all their servers. A figure above it is a broken
// or hostile answer (a 2,147,483,647 would wrap any total), so the server's
// answer counts as unreadable. Thirty servers at this figure still sum far
// below the 32-bit range.
inline constexpr int kAuditeursMax = 1000000;

// The answer as the XML reader gets it: without the "<?xml ...>" line, without
// every "<!...>" part (nested ones included: a DOCTYPE with its internal
// subset), trimmed.
QString NettoyerReponseXML(const QString &reponse);

// The outcome of one server in one poll.
struct TResultatServeur
{
    int Etat = kEtatAudienceNonTeste;
    int Slots = 0; // capacity, -1 unknown, 0 unlimited
    int Auditeurs = 0;
    int Bitrate = 0; // kbit/s
    int Moyenne = 0; // average listening time in seconds, -1 unknown

    bool operator==(const TResultatServeur &) const = default;
};

// The state and figures of a server from its status answer (the body as
// received; it is cleaned here). For a state-3 Icecast server the listeners
// and the average come from the second request (AnalyserListeClientsIcecast).
// A page too large for the XML reader, or a listener figure above
// kAuditeursMax, gives state 1 with every figure 0.
TResultatServeur AnalyserReponseServeur(const TServeur &serveur, const QString &reponse);
// Icecast's listener list: the number of listeners of the first source and
// the mean of their connection times, rounded. False when the answer does
// not read, a page without a tag or too large for the XML reader (the
// counts are then left alone).
bool AnalyserListeClientsIcecast(const QString &reponse, int &auditeurs, int &moyenne);

} // namespace ondi
