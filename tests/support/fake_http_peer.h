// A scripted HTTP server on 127.0.0.1 for tests of anything that makes HTTP
// requests. It listens on a free port in its own threads (one per
// connection), records every request it has read in full, and answers from
// a script: replies bound to a path are served every time that path is asked
// for; other requests take the queued replies in order; with nothing left it
// answers the default reply, or 404. Every connection is closed after its
// reply.
//
//     PairHttpFactice pair;
//     pair.Definir("/status", ReponseScriptee::Statut(200, "ok"));
//     pair.Ajouter(ReponseScriptee::Brute("ICY 200 OK\r\n\r\nhello"));
//     pair.Ajouter(ReponseScriptee::Silence());     // holds the client
//     const QString debut = pair.DefinirChaineRedirections("/r", 3, ReponseScriptee::Statut(200, "end"));
//     ... request pair.url("/status") ...
//     EXPECT_EQ(pair.requetes().at(0).enTete("user-agent"), "...");
//
// Waits (Delai, Silence) end early when the peer is destroyed, so a test
// that gives up on a request never hangs on it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace ondi::test {

struct RequeteRecue
{
    QByteArray methode;
    QByteArray cible;  // as sent: path and query
    QByteArray chemin; // the path without the query
    QList<QPair<QByteArray, QByteArray>> enTetes;
    QByteArray corps; // chunked bodies come here decoded

    // The first header of that name (any case), or an empty value.
    QByteArray enTete(const QByteArray &nom) const;
    bool aEnTete(const QByteArray &nom) const;
};

// One part of a multipart/form-data body.
struct PartieFormulaire
{
    QByteArray nom;     // its name="..." (empty when it has none)
    QByteArray enTetes; // its header lines, each ended by CRLF
    QByteArray contenu;
};
// The parts of the request's multipart/form-data body, in order; none when
// the body is not one.
QList<PartieFormulaire> PartiesFormulaire(const RequeteRecue &requete);

class ReponseScriptee final
{
public:
    // A status line "HTTP/1.1 <code> <reason>", the headers, Content-Length
    // and Connection: close, then the body.
    static ReponseScriptee Statut(int code, const QByteArray &corps = {},
                                  const QList<QPair<QByteArray, QByteArray>> &enTetes = {});
    static ReponseScriptee Vide(); // 200 with an empty body
    // A redirection to another address (a path of this peer or a full URL).
    static ReponseScriptee Redirection(const QByteArray &adresse, int code = 302);
    // These bytes and nothing else, then the connection closes.
    static ReponseScriptee Brute(const QByteArray &octets);
    // The request is read, then the connection closes without a byte.
    static ReponseScriptee FermerSansReponse();
    // The request is read and nothing is ever sent; the connection stays
    // open until the client leaves or the peer is destroyed.
    static ReponseScriptee Silence();
    // A 200 whose body of that many bytes is streamed in pieces, with a
    // Content-Length unless sansLongueur (then the end of the connection
    // ends the body).
    static ReponseScriptee Volumineuse(qint64 taille, bool sansLongueur = false);
    // A 200 without a length whose body comes one byte every intervalleMs,
    // without end: never silent long enough for a read time-out.
    static ReponseScriptee Filet(int intervalleMs);
    // A file served like a static file server: HEAD gets the headers alone,
    // with "Accept-Ranges: bytes" when accepteRanges; a GET with
    // "Range: bytes=N-" gets 206 and Content-Range from N when sertPlages,
    // else a 200 with the whole file.
    static ReponseScriptee Fichier(const QByteArray &contenu, bool accepteRanges = true, bool sertPlages = true);
    // That status and exactly these headers (then Connection: close), and a
    // body that never ends, as a stream mount sends (a stream typed as an
    // address): pieces of 16 KiB as fast as the client takes them, chunked
    // when the headers say "Transfer-Encoding: chunked", until the client
    // leaves. A length the headers announce is a lie. HEAD gets the headers
    // alone.
    static ReponseScriptee SansFin(int code = 200, const QList<QPair<QByteArray, QByteArray>> &enTetes = {});

    // A body cut after that many bytes (the headers still announce it all):
    // the connection then closes.
    ReponseScriptee &CouperApres(qint64 octets);

    // Waits that long after reading the request before replying.
    ReponseScriptee &Delai(int ms);

    struct Donnees;
    ReponseScriptee(const ReponseScriptee &);
    ReponseScriptee &operator=(const ReponseScriptee &);
    ~ReponseScriptee();
    const Donnees &donnees() const { return *m_d; }

private:
    ReponseScriptee();
    std::unique_ptr<Donnees> m_d;
};

class PairHttpFactice final
{
public:
    PairHttpFactice(); // fails the current test (and has port 0) when it cannot listen
    ~PairHttpFactice();
    PairHttpFactice(const PairHttpFactice &) = delete;
    PairHttpFactice &operator=(const PairHttpFactice &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by the path.
    QString url(const QString &chemin = QStringLiteral("/")) const;

    // The reply of the next request not bound to a path.
    void Ajouter(const ReponseScriptee &reponse);
    // The reply to every request for this path (the query is ignored).
    void Definir(const QByteArray &chemin, const ReponseScriptee &reponse);
    // The reply to every request that neither a path nor the queue answers
    // (instead of 404).
    void DefinirParDefaut(const ReponseScriptee &reponse);
    // Paths <prefixe>1 ... <prefixe>n each redirect (302) to the next one,
    // the last to <prefixe>fin, which gives the final reply. Returns the
    // first path.
    QByteArray DefinirChaineRedirections(const QByteArray &prefixe, int nombre, const ReponseScriptee &finale);

    // Requests read in full so far, in the order they arrived.
    QList<RequeteRecue> requetes() const;
    int nombreRequetes() const;
    // Connections accepted so far (a request need not have come).
    int nombreConnexions() const;
    // Connections this peer is done with: the reply sent in full, or the
    // client gone (an endless reply ends only so).
    int nombreConnexionsTerminees() const;
    // Bytes of replies (heads and bodies) the system took from this peer so
    // far: with an endless reply, what the client let come before it left
    // (loopback socket buffers hold a few MB of it).
    qint64 octetsEnvoyes() const;

    struct Etat;

private:
    std::shared_ptr<Etat> m_etat;
};

} // namespace ondi::test
