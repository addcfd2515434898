// The worker of one download: one attempt over HTTP(S) or FTP(S) with
// libcurl, into the item's ".part" file, reported by queued messages.
#include "media/downloads.h"

#include <chrono>
#include <stdexcept>

#include <curl/curl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "media/downloads_private.h"

namespace ondi {

namespace {

// What an older client of the station's servers announced itself as; some
// servers still key their answers on it.
constexpr auto kAgentTelechargement = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

// A transfer the worker was asked to stop (6030).
struct EUserCancelledDownloadException final : std::runtime_error
{
    EUserCancelledDownloadException()
        : std::runtime_error("download stopped")
    {
    }
};

// Any other failure of an attempt (6028).
struct ErreurTentative final : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A transfer cut at one of its bounds (6028 with the reason).
struct ErreurBorne final : std::runtime_error
{
    explicit ErreurBorne(MotifArret m)
        : std::runtime_error("download bound passed")
        , motif(m)
    {
    }
    MotifArret motif;
};

// The free space is read again each time the ".part" has grown by this much:
// often enough that the floor holds within a mebibyte, rarely enough that a
// fast link does not wait on the file system.
constexpr qint64 kIntervalleEspace = 1024 * 1024;

// The total of a Content-Range "bytes a-b/total"; -1 when it gives none.
qint64 TotalPlage(const QByteArray &plage)
{
    const qsizetype barre = plage.lastIndexOf('/');
    if (barre < 0)
        return -1;
    bool ok = false;
    const qint64 total = plage.mid(barre + 1).trimmed().toLongLong(&ok);
    return ok && total >= 0 ? total : -1;
}

struct LibererCurl
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct LibererListe
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using ListeCurl = std::unique_ptr<curl_slist, LibererListe>;

void Verifier(CURLcode code)
{
    if (code != CURLE_OK)
        throw ErreurTentative(curl_easy_strerror(code));
}

ListeCurl Liste(std::initializer_list<const char *> lignes)
{
    ListeCurl liste;
    for (const char *ligne : lignes) {
        curl_slist *suite = curl_slist_append(liste.get(), ligne);
        if (!suite)
            throw ErreurTentative("out of memory");
        liste.release();
        liste.reset(suite);
    }
    return liste;
}

} // namespace

using telechargement_detail::Reprendre;

// ---------------------------------------------------------------------------
// The worker

// What the callbacks of one attempt share.
struct TransfertTelechargement
{
    TIndyInAThread &travail;
    CURL *curl;
    QFile fichier;
    bool http = true;
    qint64 position = 0;  // where the body of this transfer goes in the ".part"
    bool plage = false;   // a range from position was asked for
    int signe = 1;        // -1: the ".part" restarted from zero
    QByteArray enTetes;   // of the last HTTP reply; every reply line for FTP
    bool debut = false;   // 6024 posted for this transfer
    bool ignorer = false; // the body of a redirection or an error page
    bool arrete = false;  // the stop was seen in a callback
    bool erreurEcriture = false;
    // The size the ".part" may reach: the length the server announced for
    // the whole file, -1 when it announced none (the disk floor alone bounds
    // it then).
    qint64 limite = -1;
    MotifArret motif = ArretErreur;
    QString dossier;             // of the ".part", whose volume is watched
    qint64 prochainControle = 0; // the ".part" size of the next look at the disk
    qint64 recus = 0;
    std::chrono::steady_clock::time_point dernierePublication;

    explicit TransfertTelechargement(TIndyInAThread &t, CURL *c)
        : travail(t)
        , curl(c)
    {
    }

    long statut() const
    {
        long s = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &s);
        return s;
    }

    QByteArray enTete(const QByteArray &nom) const
    {
        for (const QByteArray &ligne : enTetes.split('\n')) {
            const qsizetype deuxPoints = ligne.indexOf(':');
            if (deuxPoints > 0 && ligne.left(deuxPoints).trimmed().compare(nom, Qt::CaseInsensitive) == 0)
                return ligne.mid(deuxPoints + 1).trimmed();
        }
        return {};
    }

    // The transfer proper begins: a resumed HTTP reply must be the part asked
    // for, or the ".part" starts again from zero so that a server ignoring
    // the range cannot corrupt it; then 6024.
    void commencer()
    {
        debut = true;
        if (travail.Termine()) {
            arrete = true;
            return;
        }
        if (http && plage) {
            const bool partie = statut() == 206
                && enTete("Content-Range").toLower().startsWith("bytes " + QByteArray::number(position) + '-');
            if (!partie) {
                position = 0;
                signe = -1;
                if (!fichier.resize(0) || !fichier.seek(0)) {
                    erreurEcriture = true;
                    return;
                }
            }
        }
        curl_off_t longueur = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &longueur);
        if (http) {
            // libcurl stops a plain body at its Content-Length, but not a
            // chunked one, nor a range whose total alone is given: the
            // headers themselves say what the server announced.
            bool annonce = false;
            const qint64 corps = enTete("Content-Length").toLongLong(&annonce);
            const qint64 total = statut() == 206 ? TotalPlage(enTete("Content-Range")) : -1;
            if (total >= 0)
                limite = total;
            else if (annonce && corps >= 0)
                limite = position + corps;
            else if (longueur >= 0)
                limite = position + qint64(longueur);
        }
        if (travail.Travaille())
            travail.Poster(WM_TELECHARGEMENT_DEBUT, std::max<qint64>(longueur, 0) * signe);
    }

    // Whether the ".part" may grow to that size: within the announced
    // length, and leaving the volume its floor of free space.
    bool admettre(qint64 taille)
    {
        if (limite >= 0 && taille > limite) {
            motif = ArretLongueurDepassee;
            return false;
        }
        if (taille < prochainControle)
            return true;
        prochainControle = taille + kIntervalleEspace;
        const TEspaceDisque espace = TIndyDownloads::EspaceDisque(dossier);
        // A volume that cannot be measured is not held against the download.
        if (espace.libre < 0 || espace.total <= 0)
            return true;
        if (espace.libre - kIntervalleEspace < TIndyDownloads::PlancherDisque(espace.total)) {
            motif = ArretDisquePlein;
            return false;
        }
        return true;
    }

    void publier(bool toujours)
    {
        const auto maintenant = std::chrono::steady_clock::now();
        if (!toujours && maintenant - dernierePublication < std::chrono::milliseconds(100))
            return;
        dernierePublication = maintenant;
        if (travail.Travaille())
            travail.Poster(WM_TELECHARGEMENT_PROGRESSION, recus);
    }
};

namespace {

size_t RecevoirEnTete(char *donnees, size_t, size_t taille, void *contexte)
{
    auto &t = *static_cast<TransfertTelechargement *>(contexte);
    const QByteArray ligne(donnees, qsizetype(taille));
    // Each HTTP reply (redirections, "100 Continue") starts with its status
    // line: keep the headers of the last one.
    if (t.http && ligne.startsWith("HTTP/"))
        t.enTetes.clear();
    t.enTetes += ligne;
    return taille;
}

size_t RecevoirCorps(char *donnees, size_t, size_t taille, void *contexte)
{
    auto &t = *static_cast<TransfertTelechargement *>(contexte);
    if (t.http && !t.debut && !t.ignorer && t.statut() >= 300)
        t.ignorer = true;
    if (t.ignorer)
        return taille;
    if (!t.debut)
        t.commencer();
    if (t.arrete || t.erreurEcriture || t.travail.Termine()) {
        t.arrete = t.arrete || t.travail.Termine();
        return 0; // libcurl ends the transfer with CURLE_WRITE_ERROR
    }
    if (!t.admettre(t.position + t.recus + qint64(taille)))
        return 0;
    if (t.fichier.write(donnees, qint64(taille)) != qint64(taille)) {
        t.erreurEcriture = true;
        return 0;
    }
    t.recus += qint64(taille);
    t.publier(false);
    return taille;
}

} // namespace

TIndyInAThread::TIndyInAThread(const QString &URL, bool Passif, int DelaiLecture, int Redirections,
                               std::shared_ptr<BoiteMessagesTelechargement> Fenetre, int Debit, int Id,
                               const QString &FichierPartiel, const QString &Passe, const QString &Login, int Serie)
    : m_url(URL)
    , m_passif(Passif)
    , m_delaiLecture(DelaiLecture)
    , m_redirections(Redirections)
    , m_fenetre(std::move(Fenetre))
    , m_debit(Debit)
    , m_id(Id)
    , m_fichierPartiel(FichierPartiel)
    , m_passe(Passe)
    , m_login(Login)
    , m_serie(Serie)
{
}

void TIndyInAThread::Poster(int message, qint64 valeur, const QString &adresse)
{
    std::lock_guard verrou(m_fenetre->mutex);
    if (auto *recepteur = static_cast<TIndyReceptionMessageCopyData *>(m_fenetre->recepteur))
        recepteur->Poster(message, m_id, valeur, adresse, m_serie);
}

void TIndyInAThread::Executer()
{
    const QString schema = QUrl(m_url).scheme().toLower();
    const bool ftp = schema == QLatin1String("ftp") || schema == QLatin1String("ftps")
        || schema == QLatin1String("sftp");
    const bool http = schema == QLatin1String("http") || schema == QLatin1String("https");
    try {
        // Any other scheme would leave the item running for ever: it fails
        // the attempt instead.
        if (!ftp && !http)
            throw ErreurTentative("unsupported scheme");
        const QString dossier = QFileInfo(m_fichierPartiel).absolutePath();
        if (!QDir().mkpath(dossier))
            throw ErreurTentative("cannot create the folder");

        std::unique_ptr<CURL, LibererCurl> poignee(curl_easy_init());
        if (!poignee)
            throw ErreurTentative("no handle");
        CURL *curl = poignee.get();
        Verifier(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
        // The read time-out: libcurl counts whole seconds of silence.
        if (m_delaiLecture > 0) {
            Verifier(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L));
            Verifier(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(std::max(1, (m_delaiLecture + 999) / 1000))));
            Verifier(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_delaiLecture)));
        }
        // libcurl reads several buffers in a row before it looks at the rate
        // limit: small buffers keep a limited rate close to its figure, large
        // ones spare calls on a fast link.
        if (m_debit > 0) {
            Verifier(curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t(m_debit) * 1024));
            Verifier(curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 4096L));
        } else {
            Verifier(curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024));
        }
        // TLS 1.2 at least, 1.3 when the server offers it; the certificate and
        // the host name are always checked.
        Verifier(curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2)));
        Verifier(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
        Verifier(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
        const QByteArray autorites = TIndyDownloads::FichierAutorites();
        if (!autorites.isEmpty()) {
            Verifier(curl_easy_setopt(curl, CURLOPT_CAINFO, autorites.constData()));
            Verifier(curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr));
        }
        if (ftp)
            ExecuterFtp(curl);
        else
            ExecuterHttp(curl);
    } catch (const EUserCancelledDownloadException &) {
        Poster(WM_TELECHARGEMENT_SUSPENDU, 0);
    } catch (const ErreurBorne &e) {
        Poster(Termine() ? WM_TELECHARGEMENT_SUSPENDU : WM_TELECHARGEMENT_ERREUR, Termine() ? 0 : e.motif);
    } catch (const std::exception &) {
        Poster(Termine() ? WM_TELECHARGEMENT_SUSPENDU : WM_TELECHARGEMENT_ERREUR, 0);
    }
    m_travaille = false;
}

namespace {

// The end of one libcurl transfer: a stop, a write error or a failure of the
// transfer throw.
void Conclure(TransfertTelechargement &t, CURLcode resultat)
{
    if (t.arrete || resultat == CURLE_ABORTED_BY_CALLBACK || t.travail.Termine())
        throw EUserCancelledDownloadException();
    if (t.motif != ArretErreur)
        throw ErreurBorne(t.motif);
    if (t.erreurEcriture)
        throw ErreurTentative("cannot write the partial file");
    if (resultat != CURLE_OK)
        throw ErreurTentative(curl_easy_strerror(resultat));
}

bool MemeHote(const QUrl &a, const QUrl &b)
{
    return a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

void TIndyInAThread::ExecuterHttp(void *poignee)
{
    CURL *curl = static_cast<CURL *>(poignee);
    TransfertTelechargement t(*this, curl);
    t.http = true;
    t.dossier = QFileInfo(m_fichierPartiel).absolutePath();

    QByteArray adresse = m_url.toUtf8();
    const QByteArray login = m_login.toUtf8();
    const QByteArray passe = m_passe.toUtf8();
    Verifier(curl_easy_setopt(curl, CURLOPT_URL, adresse.constData()));
    Verifier(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    // Redirections are followed here, one at a time, so that each is
    // announced; libcurl's own following stays off.
    Verifier(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L));
    Verifier(curl_easy_setopt(curl, CURLOPT_COOKIEFILE, ""));
    Verifier(curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgentTelechargement));
    Verifier(curl_easy_setopt(curl, CURLOPT_PROXY, ""));
    ListeCurl enTetes = Liste({"Accept: text/html, */*", "Content-Type: text/html"});
    Verifier(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, enTetes.get()));
    if (!m_login.isEmpty()) {
        Verifier(curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC)));
        Verifier(curl_easy_setopt(curl, CURLOPT_USERNAME, login.constData()));
        Verifier(curl_easy_setopt(curl, CURLOPT_PASSWORD, passe.constData()));
    }
    Verifier(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &RecevoirEnTete));
    Verifier(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t));
    Verifier(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &RecevoirCorps));
    Verifier(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t));

    t.fichier.setFileName(m_fichierPartiel);
    bool reprise = false;
    if (t.fichier.exists()) {
        t.signe = -1;
        Verifier(curl_easy_setopt(curl, CURLOPT_NOBODY, 1L));
        const CURLcode tete = ExecuterCurl(curl);
        if (Termine())
            throw EUserCancelledDownloadException();
        reprise = tete == CURLE_OK && t.statut() < 300 && t.enTete("Accept-Ranges").toLower() == "bytes";
        Verifier(curl_easy_setopt(curl, CURLOPT_NOBODY, 0L));
        Verifier(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L));
    }
    if (reprise) {
        t.signe = 1;
        if (!t.fichier.open(QIODevice::ReadWrite))
            throw ErreurTentative("cannot open the partial file");
        t.position = Reprendre(t.fichier.size());
        if (!t.fichier.resize(t.position) || !t.fichier.seek(t.position))
            throw ErreurTentative("cannot position the partial file");
        t.plage = true;
    } else if (!t.fichier.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw ErreurTentative("cannot create the partial file");
    }
    const QByteArray plage = QByteArray::number(t.position) + '-';
    if (t.plage)
        Verifier(curl_easy_setopt(curl, CURLOPT_RANGE, plage.constData()));

    m_travaille = true;
    const QUrl origine(m_url);
    for (int redirections = 0;; ++redirections) {
        t.enTetes.clear();
        t.ignorer = false;
        const CURLcode resultat = ExecuterCurl(curl);
        const long statut = t.statut();
        if (resultat == CURLE_OK && statut >= 300 && statut < 400) {
            char *suivante = nullptr;
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &suivante);
            if (!suivante || redirections >= m_redirections)
                throw ErreurTentative("redirection not followed");
            const QUrl cible(QString::fromUtf8(suivante));
            const QString schema = cible.scheme().toLower();
            if (schema != QLatin1String("http") && schema != QLatin1String("https"))
                throw ErreurTentative("redirection to another scheme");
            Poster(WM_TELECHARGEMENT_REDIRECTION, 0, cible.toString());
            // The credentials are for the first server only.
            if (!MemeHote(origine, cible)) {
                Verifier(curl_easy_setopt(curl, CURLOPT_USERNAME, nullptr));
                Verifier(curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr));
                Verifier(curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_NONE)));
            }
            adresse = suivante;
            Verifier(curl_easy_setopt(curl, CURLOPT_URL, adresse.constData()));
            continue;
        }
        if (t.debut)
            t.publier(true);
        if (t.debut && resultat == CURLE_OK)
            Poster(WM_TELECHARGEMENT_FIN_TRAVAIL, 0);
        Conclure(t, resultat);
        if (statut >= 400)
            throw ErreurTentative("HTTP error");
        if (!t.debut) { // an empty body
            t.commencer();
            Conclure(t, CURLE_OK);
            Poster(WM_TELECHARGEMENT_FIN_TRAVAIL, 0);
        }
        break;
    }
    if (!t.fichier.flush())
        throw ErreurTentative("cannot write the partial file");
    t.fichier.close();
    Poster(WM_TELECHARGEMENT_TERMINE, 0);
}

void TIndyInAThread::ExecuterFtp(void *poignee)
{
    CURL *curl = static_cast<CURL *>(poignee);
    TransfertTelechargement t(*this, curl);
    t.http = false;
    t.dossier = QFileInfo(m_fichierPartiel).absolutePath();

    // "sftp" is FTP over implicit TLS, which libcurl calls ftps; "ftps" is
    // explicit AUTH TLS on an ftp connection. No SSH connection is ever made.
    QUrl url(m_url);
    const QString schema = url.scheme().toLower();
    url.setScheme(schema == QLatin1String("sftp") ? QStringLiteral("ftps") : QStringLiteral("ftp"));
    url.setUserInfo(QString());
    const QByteArray adresse = url.toEncoded();
    const QByteArray login = m_login.toUtf8();
    const QByteArray passe = m_passe.toUtf8();
    Verifier(curl_easy_setopt(curl, CURLOPT_URL, adresse.constData()));
    Verifier(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps"));
    if (schema == QLatin1String("ftps"))
        Verifier(curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL)));
    if (!m_login.isEmpty()) {
        Verifier(curl_easy_setopt(curl, CURLOPT_USERNAME, login.constData()));
        Verifier(curl_easy_setopt(curl, CURLOPT_PASSWORD, passe.constData()));
    }
    Verifier(curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 30L));
    if (!m_passif)
        Verifier(curl_easy_setopt(curl, CURLOPT_FTPPORT, "-"));
    Verifier(curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L));
    Verifier(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &RecevoirEnTete));
    Verifier(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t));
    Verifier(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &RecevoirCorps));
    Verifier(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t));

    // The first exchange logs in, asks whether the server resumes (a 350 to
    // "REST 1") and its size. Servers refuse REST and SIZE in ASCII mode,
    // hence the binary mode first.
    t.fichier.setFileName(m_fichierPartiel);
    const bool partiel = t.fichier.exists();
    ListeCurl sonde = Liste({"TYPE I", "*REST 1", "*REST 0"});
    if (partiel)
        Verifier(curl_easy_setopt(curl, CURLOPT_QUOTE, sonde.get()));
    Verifier(curl_easy_setopt(curl, CURLOPT_NOBODY, 1L));
    // libcurl hands the size and date it learns here to the body as well.
    t.ignorer = true;
    Conclure(t, ExecuterCurl(curl));
    t.ignorer = false;
    bool reprise = false;
    if (partiel)
        for (const QByteArray &ligne : t.enTetes.split('\n'))
            reprise = reprise || ligne.startsWith("350");
    curl_off_t taille = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &taille);
    Verifier(curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr));
    Verifier(curl_easy_setopt(curl, CURLOPT_NOBODY, 0L));

    if (reprise) {
        if (!t.fichier.open(QIODevice::ReadWrite))
            throw ErreurTentative("cannot open the partial file");
        t.position = Reprendre(t.fichier.size());
        if (!t.fichier.resize(t.position) || !t.fichier.seek(t.position))
            throw ErreurTentative("cannot position the partial file");
    } else {
        if (!t.fichier.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ErreurTentative("cannot create the partial file");
        t.signe = partiel ? -1 : 1;
    }
    m_travaille = true;
    if (taille < 0)
        throw ErreurTentative("the server gives no size");
    t.debut = true;
    // The size SIZE gave bounds the file, however long RETR goes on.
    t.limite = qint64(taille);
    Poster(WM_TELECHARGEMENT_DEBUT, (qint64(taille) - t.position) * t.signe);
    Verifier(curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, curl_off_t(t.position)));
    const CURLcode resultat = ExecuterCurl(curl);
    t.publier(true);
    if (resultat == CURLE_OK)
        Poster(WM_TELECHARGEMENT_FIN_TRAVAIL, 0);
    Conclure(t, resultat);
    if (!t.fichier.flush())
        throw ErreurTentative("cannot write the partial file");
    t.fichier.close();
    Poster(WM_TELECHARGEMENT_TERMINE, 0);
}

} // namespace ondi
