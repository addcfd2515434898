// Reachability check of a server before a request is sent to it: one ICMP
// echo, so that an unreachable host costs a short wait instead of an HTTP
// time-out.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ondi {

// Resolves a host name or a dotted IPv4 address to its first IPv4 address,
// in network byte order (the bytes in memory read 127, 0, 0, 1 for the
// loopback). False, with Adresse left untouched, when the look-up fails or
// the host has no IPv4 address.
bool ResoudreAdresse(const QString &Hote, quint32 &Adresse);

// Sends one ICMP echo request to the host and waits at most DelaiMs
// milliseconds for the reply. The echo goes over an unprivileged ICMP
// datagram socket when net.ipv4.ping_group_range lets this user open one,
// otherwise over a raw socket (root or CAP_NET_RAW). When the system permits
// neither and Port is not 0, a TCP connection to that port with the same
// time-out stands in for the echo (see PingParConnexion).
// A host that cannot be resolved gives false at once, without traffic.
// Every failure gives false; nothing throws. Each call opens and closes its
// own sockets, so calls from several threads do not interfere.
bool Ping(const QString &Hote, int DelaiMs, int Port = 0);

// TCP stand-in for the echo: true when the host answers a connection to the
// port within DelaiMs, accepted or refused (a refusal comes from the host
// itself, so the host is up). A time-out, an unreachable host or network,
// an invalid port or an unresolvable host give false.
bool PingParConnexion(const QString &Hote, int Port, int DelaiMs);

// The two ICMP ways on their own, for the callers that need to tell them
// apart (and for the tests). Adresse is in network byte order.
enum class ResultatEcho {
    Reponse,      // an echo reply came back within the time-out
    SansReponse,  // the request went out (or could not) but no reply came
    Indisponible, // the system does not allow this kind of socket
};
ResultatEcho EchoParDatagramme(quint32 Adresse, int DelaiMs);
ResultatEcho EchoParSocketBrut(quint32 Adresse, int DelaiMs);

} // namespace ondi
