#include "foundation/http.h"

#include "foundation/encodings.h"
#include "foundation/workers.h"

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <limits>
#include <mutex>

namespace ondi {

// ---------------------------------------------------------------------------
// Errors

ErreurHttp::ErreurHttp(const QString &message, int codeCurl, int statutHttp)
    : std::runtime_error(message.toStdString())
    , m_codeCurl(codeCurl)
    , m_statutHttp(statutHttp)
{
}

bool ErreurHttp::arrete() const
{
    // Our own aborts (read time-out, deadline, size cap) are reported under other
    // codes, so this one is left to the worker's stop request.
    return m_codeCurl == CURLE_ABORTED_BY_CALLBACK;
}

// ---------------------------------------------------------------------------
// Multipart form

namespace {

// libcurl's multipart boundary: 24 dashes and 16 random hexadecimal digits.
constexpr qint64 kLongueurFrontiere = 40;

// Names and file names in the part headers are escaped as libcurl does for
// form data, so that the size we announce is the size it sends.
QByteArray EchapperNomPartie(const QString &texte)
{
    QByteArray octets = texte.toUtf8();
    octets.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return octets;
}

qint64 TailleEnTetesPartie(const TIdMultiPartFormDataStreamEx::Champ &champ)
{
    QByteArray disposition = "Content-Disposition: form-data; name=\"" + EchapperNomPartie(champ.nom) + '"';
    if (!champ.nomFichier.isEmpty())
        disposition += "; filename=\"" + EchapperNomPartie(champ.nomFichier) + '"';
    qint64 taille = disposition.size() + 2;
    taille += QByteArray("Content-Type: ").size() + champ.typeContenu.toUtf8().size() + 2;
    if (champ.texte)
        taille += QByteArray("Content-Transfer-Encoding: 8bit").size() + 2;
    return taille;
}

// "--boundary" CRLF, the headers, an empty line, the content, CRLF.
qint64 TaillePartie(const TIdMultiPartFormDataStreamEx::Champ &champ, qint64 tailleContenu)
{
    return 2 + kLongueurFrontiere + 2 + TailleEnTetesPartie(champ) + 2 + tailleContenu + 2;
}

// "--boundary--" CRLF after the last part.
constexpr qint64 kTailleFin = 2 + kLongueurFrontiere + 2 + 2;

} // namespace

TIdMultiPartFormDataStreamEx::TIdMultiPartFormDataStreamEx()
    : m_champs(std::make_unique<QList<Champ>>())
{
}

TIdMultiPartFormDataStreamEx::~TIdMultiPartFormDataStreamEx() = default;

void TIdMultiPartFormDataStreamEx::AddFormField(const QString &nom, const QString &valeur)
{
    Champ champ;
    champ.nom = nom;
    champ.valeur = valeur.toUtf8();
    champ.typeContenu = QStringLiteral("text/plain; charset=utf-8");
    champ.texte = true;
    m_taille += TaillePartie(champ, champ.valeur.size());
    m_champs->append(champ);
}

void TIdMultiPartFormDataStreamEx::AddFile(const QString &nom, const QString &chemin, const QString &typeContenu)
{
    Champ champ;
    champ.nom = nom;
    champ.cheminFichier = chemin;
    champ.nomFichier = QFileInfo(chemin).fileName();
    champ.typeContenu = typeContenu;
    m_taille += TaillePartie(champ, QFileInfo(chemin).size());
    m_champs->append(champ);
}

qint64 TIdMultiPartFormDataStreamEx::AddFormFieldStream(const QString &NomChamp, const QString &NomFichier,
                                                        const QByteArray &Flux, const QString &TypeContenu)
{
    Champ champ;
    champ.nom = NomChamp;
    champ.valeur = Flux;
    champ.nomFichier = NomFichier;
    champ.typeContenu = TypeContenu;
    m_taille += TaillePartie(champ, Flux.size());
    m_champs->append(champ);
    return Size();
}

qint64 TIdMultiPartFormDataStreamEx::Size() const
{
    return m_champs->isEmpty() ? 0 : m_taille + kTailleFin;
}

const QList<TIdMultiPartFormDataStreamEx::Champ> &TIdMultiPartFormDataStreamEx::champs() const
{
    return *m_champs;
}

// ---------------------------------------------------------------------------
// The client

namespace {

std::mutex g_mutexAutorites;
// SSL_CERT_FILE, as OpenSSL and the curl tool read it, replaces the system's
// roots for the whole run (a station's own authority, a test's).
QByteArray g_fichierAutorites = qgetenv("SSL_CERT_FILE");

using Horloge = std::chrono::steady_clock;

// What the callbacks of one transfer share.
struct Transfert
{
    CURL *curl = nullptr;
    QByteArray corps;
    QByteArray enTetes;
    qint64 tailleMaximale = -1;
    bool couper = false;
    bool tropLong = false;

    // The read time-out: libcurl only offers an average-speed rule with
    // whole seconds, which lets a peer that trickles a byte now and then
    // hold the worker much longer; this one counts the silence itself.
    int delaiLectureMs = 0; // <= 0: none
    int delaiConnexionMs = 0;
    Horloge::time_point debut;
    Horloge::time_point derniereActivite;
    bool connecte = false;
    curl_off_t envoyes = 0;
    bool delaiDepasse = false;
    // The total deadline, counted from the start whatever the peer sends.
    int delaiMaximalMs = 0; // <= 0: none
    bool delaiMaximalDepasse = false;

    void activite() { derniereActivite = Horloge::now(); }

    bool finDepassee(Horloge::time_point maintenant) const
    {
        return delaiMaximalMs > 0 && maintenant - debut >= std::chrono::milliseconds(delaiMaximalMs);
    }

    // A connection libcurl reports no connect time for still gets both
    // delays in turn, never an unbounded wait.
    std::chrono::milliseconds limite() const
    {
        return std::chrono::milliseconds(connecte ? delaiLectureMs : delaiConnexionMs + delaiLectureMs);
    }

    // How long the transfer may sleep before the progress callback must run
    // to notice the silence; -1: as long as libcurl likes.
    int attenteMaxMs() const
    {
        const auto maintenant = Horloge::now();
        // One more millisecond, so that the limit is past when the callback
        // looks.
        const auto attente = [](Horloge::duration reste) {
            return std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(reste).count() + 1);
        };
        qint64 ms = -1;
        if (delaiLectureMs > 0)
            ms = attente(derniereActivite + limite() - maintenant);
        if (delaiMaximalMs > 0) {
            const qint64 fin = attente(debut + std::chrono::milliseconds(delaiMaximalMs) - maintenant);
            ms = ms < 0 ? fin : std::min(ms, fin);
        }
        return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
    }
};

size_t RecevoirCorps(char *donnees, size_t, size_t taille, void *contexte)
{
    auto &t = *static_cast<Transfert *>(contexte);
    t.activite();
    if (t.tailleMaximale >= 0 && t.corps.size() + qint64(taille) > t.tailleMaximale) {
        t.tropLong = true;
        if (t.couper)
            t.corps.append(donnees, qsizetype(t.tailleMaximale - t.corps.size()));
        return 0; // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    t.corps.append(donnees, qsizetype(taille));
    return taille;
}

size_t RecevoirEnTete(char *donnees, size_t, size_t taille, void *contexte)
{
    auto &t = *static_cast<Transfert *>(contexte);
    t.activite();
    const QByteArray ligne(donnees, qsizetype(taille));
    // A new status line starts the headers of the next reply (redirections,
    // "100 Continue"): keep only those of the last one.
    if (ligne.startsWith("HTTP/") || ligne.startsWith("ICY "))
        t.enTetes.clear();
    t.enTetes += ligne;
    return taille;
}

int SuivreProgression(void *contexte, curl_off_t, curl_off_t, curl_off_t, curl_off_t envoyes)
{
    auto &t = *static_cast<Transfert *>(contexte);
    const auto maintenant = Horloge::now();
    if (t.finDepassee(maintenant)) {
        t.delaiMaximalDepasse = true;
        return 1;
    }
    if (t.delaiLectureMs <= 0)
        return 0;
    if (envoyes != t.envoyes) {
        t.envoyes = envoyes;
        t.derniereActivite = maintenant;
    }
    // Until the connection stands, the connect time-out rules; the silence
    // is counted from there.
    if (!t.connecte) {
        curl_off_t microsecondes = 0;
        if (curl_easy_getinfo(t.curl, CURLINFO_CONNECT_TIME_T, &microsecondes) == CURLE_OK && microsecondes > 0) {
            t.connecte = true;
            t.derniereActivite = std::max(t.derniereActivite, t.debut + std::chrono::microseconds(microsecondes));
        }
    }
    if (maintenant - t.derniereActivite > t.limite()) {
        t.delaiDepasse = true;
        return 1;
    }
    return 0;
}

struct LibererCurl
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct LibererListe
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
struct LibererMime
{
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};

void Verifier(CURLcode code)
{
    if (code != CURLE_OK)
        throw ErreurHttp(QString::fromLatin1(curl_easy_strerror(code)), code, 0);
}

std::unique_ptr<curl_mime, LibererMime> ConstruireFormulaire(CURL *curl, const TIdMultiPartFormDataStreamEx &formulaire)
{
    std::unique_ptr<curl_mime, LibererMime> mime(curl_mime_init(curl));
    if (!mime)
        Verifier(CURLE_OUT_OF_MEMORY);
    for (const auto &champ : formulaire.champs()) {
        curl_mimepart *partie = curl_mime_addpart(mime.get());
        if (!partie)
            Verifier(CURLE_OUT_OF_MEMORY);
        Verifier(curl_mime_name(partie, champ.nom.toUtf8().constData()));
        if (!champ.cheminFichier.isEmpty()) {
            if (curl_mime_filedata(partie, QFile::encodeName(champ.cheminFichier).constData()) != CURLE_OK)
                throw ErreurHttp(QStringLiteral("Cannot read the file to send: %1").arg(champ.cheminFichier),
                                 CURLE_READ_ERROR, 0);
        } else {
            Verifier(curl_mime_data(partie, champ.valeur.constData(), size_t(champ.valeur.size())));
        }
        if (!champ.nomFichier.isEmpty())
            Verifier(curl_mime_filename(partie, champ.nomFichier.toUtf8().constData()));
        if (!champ.typeContenu.isEmpty())
            Verifier(curl_mime_type(partie, champ.typeContenu.toUtf8().constData()));
        if (champ.texte)
            Verifier(curl_mime_encoder(partie, "8bit"));
    }
    return mime;
}

} // namespace

int DelaiMaximalEnvoi(qint64 octets, int delaiBaseMs)
{
    constexpr qint64 kOctetsParSeconde = 16 * 1024;
    const qint64 ms = qint64(delaiBaseMs) + std::max<qint64>(0, octets) * 1000 / kOctetsParSeconde;
    return int(std::min<qint64>(ms, std::numeric_limits<int>::max()));
}

TIDHttp::TIDHttp() = default;
TIDHttp::~TIDHttp() = default;

void TIDHttp::DefinirFichierAutorites(const QString &chemin)
{
    std::lock_guard verrou(g_mutexAutorites);
    g_fichierAutorites = QFile::encodeName(chemin);
}

QByteArray TIDHttp::Get(const QString &url)
{
    return executer(url, nullptr);
}

QByteArray TIDHttp::Post(const QString &url, const TIdMultiPartFormDataStreamEx &formulaire)
{
    return executer(url, &formulaire);
}

QByteArray TIDHttp::executer(const QString &url, const TIdMultiPartFormDataStreamEx *formulaire)
{
    m_codeReponse = 0;
    m_reponseCoupee = false;
    m_enTetesReponse.clear();

    std::unique_ptr<CURL, LibererCurl> poignee(curl_easy_init());
    if (!poignee)
        Verifier(CURLE_FAILED_INIT);
    CURL *curl = poignee.get();

    Transfert t;
    t.curl = curl;
    t.tailleMaximale = TailleMaximale;
    t.couper = CouperReponse;
    t.delaiMaximalMs = DelaiMaximal;
    t.delaiLectureMs = ReadTimeout;
    t.delaiConnexionMs = ConnectTimeout > 0 ? ConnectTimeout : ReadTimeout;
    t.debut = t.derniereActivite = Horloge::now();

    const QByteArray adresse = url.toUtf8();
    const QByteArray agent = UserAgent.toUtf8();
    Verifier(curl_easy_setopt(curl, CURLOPT_URL, adresse.constData()));
    Verifier(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    Verifier(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    Verifier(curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData()));

    // Shoutcast 1 servers answer "ICY 200 OK" instead of an HTTP status line.
    std::unique_ptr<curl_slist, LibererListe> aliases(curl_slist_append(nullptr, "ICY 200 OK"));
    Verifier(curl_easy_setopt(curl, CURLOPT_HTTP200ALIASES, aliases.get()));

    Verifier(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, HandleRedirects ? 1L : 0L));
    Verifier(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(qMax(0, RedirectMaximum))));
    Verifier(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));

    // TLS 1.2 at least, 1.3 when the server offers it; the certificate and
    // the host name are always checked.
    Verifier(curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2)));
    Verifier(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    Verifier(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    QByteArray autorites;
    {
        std::lock_guard verrou(g_mutexAutorites);
        autorites = g_fichierAutorites;
    }
    if (!autorites.isEmpty()) {
        Verifier(curl_easy_setopt(curl, CURLOPT_CAINFO, autorites.constData()));
        Verifier(curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr));
    }

    if (t.delaiConnexionMs > 0)
        Verifier(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(t.delaiConnexionMs)));
    // libcurl's own deadline stands a second behind ours, which the progress
    // callback counts and names (libcurl's clock starts later and may round
    // its way).
    if (t.delaiMaximalMs > 0)
        Verifier(curl_easy_setopt(
            curl, CURLOPT_TIMEOUT_MS,
            long(std::min<qint64>(qint64(t.delaiMaximalMs) + 1000, std::numeric_limits<long>::max()))));
    Verifier(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));
    Verifier(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &SuivreProgression));
    Verifier(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t));
    Verifier(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &RecevoirCorps));
    Verifier(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t));
    // A reply that announces more than the cap is closed before its body
    // (unless it is to be cut: its first bytes are then wanted).
    if (TailleMaximale >= 0 && !CouperReponse)
        Verifier(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(TailleMaximale)));
    Verifier(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &RecevoirEnTete));
    Verifier(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t));

    std::unique_ptr<curl_slist, LibererListe> enTetes;
    for (const auto &[nom, valeur] : EnTetes) {
        curl_slist *suite = curl_slist_append(enTetes.get(), QByteArray(nom + ": " + valeur).constData());
        if (!suite)
            Verifier(CURLE_OUT_OF_MEMORY);
        enTetes.release();
        enTetes.reset(suite);
    }
    if (enTetes)
        Verifier(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, enTetes.get()));

    std::unique_ptr<curl_mime, LibererMime> mime;
    if (formulaire) {
        mime = ConstruireFormulaire(curl, *formulaire);
        Verifier(curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime.get()));
    } else {
        Verifier(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L));
    }

    // The silence is counted by the progress callback, which runs only when
    // the transfer wakes: wake it when the read time-out falls due.
    const CURLcode resultat = ExecuterCurl(curl, [&t] { return t.attenteMaxMs(); });

    long statut = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &statut);
    m_codeReponse = int(statut);
    m_enTetesReponse = t.enTetes;

    // The messages name the failure only: the address may carry a password.
    if (t.tropLong && t.couper && resultat == CURLE_WRITE_ERROR) {
        if (m_codeReponse >= 400)
            throw ErreurHttp(QStringLiteral("HTTP error %1").arg(m_codeReponse), 0, m_codeReponse);
        m_reponseCoupee = true;
        return t.corps;
    }
    if (t.delaiMaximalDepasse
        || (resultat == CURLE_OPERATION_TIMEDOUT && !t.delaiDepasse && t.finDepassee(Horloge::now())))
        throw ErreurHttp(QStringLiteral("Request not ended within %1 ms").arg(DelaiMaximal), CURLE_OPERATION_TIMEDOUT,
                         m_codeReponse);
    if (t.tropLong || resultat == CURLE_FILESIZE_EXCEEDED)
        throw ErreurHttp(QStringLiteral("Reply longer than %1 bytes").arg(TailleMaximale), CURLE_WRITE_ERROR,
                         m_codeReponse);
    if (resultat == CURLE_ABORTED_BY_CALLBACK && t.delaiDepasse)
        throw ErreurHttp(QStringLiteral("Read timed out"), CURLE_OPERATION_TIMEDOUT, m_codeReponse);
    if (resultat == CURLE_ABORTED_BY_CALLBACK)
        throw ErreurHttp(QStringLiteral("Request stopped"), resultat, m_codeReponse);
    if (resultat != CURLE_OK)
        throw ErreurHttp(QString::fromLatin1(curl_easy_strerror(resultat)), resultat, m_codeReponse);
    if (m_codeReponse >= 400)
        throw ErreurHttp(QStringLiteral("HTTP error %1").arg(m_codeReponse), 0, m_codeReponse);
    return t.corps;
}

// ---------------------------------------------------------------------------
// Text

QString TexteReponse(const QByteArray &corps)
{
    QByteArray ascii = corps;
    for (char &c : ascii)
        if (static_cast<unsigned char>(c) > 127)
            c = '?';
    return QString::fromLatin1(ascii);
}

QString EncoderURLOctets(const QByteArray &octets)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString resultat;
    resultat.reserve(octets.size() * 3);
    for (const char c : octets) {
        const auto o = static_cast<unsigned char>(c);
        if ((o >= 'A' && o <= 'Z') || (o >= 'a' && o <= 'z') || (o >= '0' && o <= '9')) {
            resultat += QLatin1Char(c);
        } else if (o == ' ') {
            resultat += QLatin1Char('+');
        } else {
            resultat += QLatin1Char('%');
            resultat += QLatin1Char(kHex[o >> 4]);
            resultat += QLatin1Char(kHex[o & 0x0F]);
        }
    }
    return resultat;
}

QString EncoderURL(const QString &Texte)
{
    return EncoderURLOctets(VersAnsi(Texte));
}

} // namespace ondi
