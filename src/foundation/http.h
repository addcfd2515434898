// The one HTTP client of the program (every request but the scheduled
// downloads): TLS 1.2 or later with the server's certificate and host name
// checked against the system's trusted roots, a per-request read time-out and
// redirect limit, multipart form posts to the station's web scripts, and a
// stop request of the calling worker (TThreadTravail::Terminer()) honoured at
// once. A silent peer costs no CPU: the transfer sleeps until the peer moves,
// a time-out falls due or the stop request wakes it.
//
// Every request is bounded twice: by the size of its reply and by a total
// deadline besides the read time-out, which only counts silence (a peer that
// keeps sending, a stream mount typed as an address, never trips it). The
// defaults are safe for a short exchange; each caller sets the values fitted
// to what it sends and reads.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <stdexcept>

namespace ondi {

inline constexpr auto kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0) Gecko/20100101 Firefox/116.0";

// A request whose caller sets nothing: a reply of 1 MiB at most, ended
// within a minute.
inline constexpr qint64 kTailleMaximaleDefaut = 1024 * 1024;
inline constexpr int kDelaiMaximalDefautMs = 60000;
// The replies of the companion scripts and of the servers' administration
// requests that are only checked for their status or a short word ("OK",
// "ok", a one-line message): a few KB hold them and any error page.
inline constexpr qint64 kTailleReponseCourte = 8 * 1024;
// The deadline of a small post or request: a few tens of seconds.
inline constexpr int kDelaiRequeteCourteMs = 20000;

// The deadline of a post that sends a file or an archive of that many bytes:
// delaiBaseMs for the exchange itself, plus the time to send the bytes at a
// slow 16 KB/s uplink (a station's ADSL line shared with the stream).
int DelaiMaximalEnvoi(qint64 octets, int delaiBaseMs);
// The base of that deadline for a post of a file to a companion script.
inline constexpr int kDelaiBaseEnvoiFichierMs = 60000;

// A failed request: connection, time-out (silence or total deadline), TLS,
// HTTP status of 400 or more, a reply over the size cap, or a stop request. The message never holds the
// request's address (it may carry a password).
class ErreurHttp final : public std::runtime_error
{
public:
    ErreurHttp(const QString &message, int codeCurl, int statutHttp);
    int codeCurl() const { return m_codeCurl; }     // CURLcode, 0 when the transfer itself went through
    int statutHttp() const { return m_statutHttp; } // 0 when no reply came
    bool arrete() const;                            // ended by the worker's stop request

private:
    int m_codeCurl;
    int m_statutHttp;
};

// A multipart/form-data body for the companion scripts.
class TIdMultiPartFormDataStreamEx final
{
public:
    TIdMultiPartFormDataStreamEx();
    ~TIdMultiPartFormDataStreamEx();
    TIdMultiPartFormDataStreamEx(const TIdMultiPartFormDataStreamEx &) = delete;
    TIdMultiPartFormDataStreamEx &operator=(const TIdMultiPartFormDataStreamEx &) = delete;

    // A text field: charset utf-8, content transfer encoding 8bit.
    void AddFormField(const QString &nom, const QString &valeur);
    // A file from disk with its content type ("application/zip"...).
    void AddFile(const QString &nom, const QString &chemin, const QString &typeContenu);
    // A field whose content is the caller's bytes, sent under a file name;
    // returns the form's size so far (headers and contents).
    qint64 AddFormFieldStream(const QString &NomChamp, const QString &NomFichier, const QByteArray &Flux,
                              const QString &TypeContenu);
    qint64 Size() const;

    struct Champ;
    const QList<Champ> &champs() const;

private:
    std::unique_ptr<QList<Champ>> m_champs;
    qint64 m_taille = 0;
};

struct TIdMultiPartFormDataStreamEx::Champ
{
    QString nom;
    QByteArray valeur;     // a text field's UTF-8 bytes, or a stream field's bytes
    QString cheminFichier; // a file from disk
    QString nomFichier;    // the file name sent
    QString typeContenu;
    bool texte = false;
};

class TIDHttp final
{
public:
    TIDHttp();
    ~TIDHttp();
    TIDHttp(const TIDHttp &) = delete;
    TIDHttp &operator=(const TIDHttp &) = delete;

    QString UserAgent = QString::fromLatin1(kUserAgent);
    // ms without a byte either way, once connected, before the request
    // fails; 0 or less: no limit.
    int ReadTimeout = 5000;
    int ConnectTimeout = 0; // ms for the connection and TLS handshake; 0: the read time-out
    // Not followed, a redirection is a reply like any other (CodeReponse()
    // 3xx, no error); followed, more than RedirectMaximum of them fail.
    bool HandleRedirects = false;
    int RedirectMaximum = 0;
    // ms from the start to the end of the whole request (connection, sending,
    // reading) before it fails, however steadily the peer sends; 0 or less:
    // no limit.
    int DelaiMaximal = kDelaiMaximalDefautMs;
    // Bytes of the reply body; a longer reply fails the request (-1: no cap),
    // or is cut there when CouperReponse is set.
    qint64 TailleMaximale = kTailleMaximaleDefaut;
    // A reply past TailleMaximale ends the transfer but is returned cut to
    // its first TailleMaximale bytes (ReponseCoupee() then tells), for a
    // caller that shows what it got.
    bool CouperReponse = false;
    // Extra request headers, e.g. {"Range", "bytes=40000-70720"}.
    QList<QPair<QByteArray, QByteArray>> EnTetes;

    // The reply body's bytes; throws ErreurHttp.
    QByteArray Get(const QString &url);
    QByteArray Post(const QString &url, const TIdMultiPartFormDataStreamEx &formulaire);

    int CodeReponse() const { return m_codeReponse; }
    // The last reply was cut at TailleMaximale (CouperReponse).
    bool ReponseCoupee() const { return m_reponseCoupee; }
    // The headers of the last reply, raw.
    QByteArray EnTetesReponse() const { return m_enTetesReponse; }

    // The trusted roots: the system's, or a file of PEM certificates named
    // by SSL_CERT_FILE or given here for the whole process (tests bring
    // their own authority).
    static void DefinirFichierAutorites(const QString &chemin);

private:
    QByteArray executer(const QString &url, const TIdMultiPartFormDataStreamEx *formulaire);

    int m_codeReponse = 0;
    bool m_reponseCoupee = false;
    QByteArray m_enTetesReponse;
};

// A reply body read as text: 7-bit ASCII, every byte above 127 becomes "?".
QString TexteReponse(const QByteArray &corps);

// The form encoding of a text for a URL, over its Windows-1252 bytes: blank
// "+", letters and digits kept, every other byte "%" and two upper-case
// hexadecimal digits.
QString EncoderURL(const QString &Texte);
// The same over bytes the caller has encoded (UTF-8 for some servers).
QString EncoderURLOctets(const QByteArray &octets);

} // namespace ondi
