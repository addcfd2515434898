#include "media/podcast_upload.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace ondi {

QString RepertoireFTPEnvoi(const QString &repertoire)
{
    QString r = repertoire;
    r.replace(u'\\', u'/');
    if (!r.startsWith(u'/'))
        r.prepend(u'/');
    return r;
}

QString NomFTPEnvoi(const QString &nomFTP, const QString &fichierLocal)
{
    QString n = nomFTP;
    n.remove(u'/');
    if (n.isEmpty())
        n = QFileInfo(fichierLocal).fileName();
    return n;
}

QString CheminFTP(const QString &repertoire, const QString &nom)
{
    // "/podcasts" + "a.mp3" must not become "/podcastsa.mp3".
    return repertoire.endsWith(u'/') ? repertoire + nom : repertoire + u'/' + nom;
}

namespace {

struct Liste
{
    curl_slist *l = nullptr;
    ~Liste() { curl_slist_free_all(l); }
    void ajouter(const QString &commande) { l = curl_slist_append(l, commande.toUtf8().constData()); }
};

struct Poignee
{
    CURL *c = curl_easy_init();
    ~Poignee()
    {
        if (c)
            curl_easy_cleanup(c);
    }
};

// The server's replies, one line each (libcurl hands FTP replies to the
// header function).
size_t rappelReponses(char *donnees, size_t taille, size_t nombre, void *contexte)
{
    auto *lignes = static_cast<QStringList *>(contexte);
    lignes->append(QString::fromUtf8(donnees, qsizetype(taille * nombre)).trimmed());
    return taille * nombre;
}

size_t rappelLecture(char *tampon, size_t taille, size_t nombre, void *contexte)
{
    auto *fichier = static_cast<QFile *>(contexte);
    const qint64 lu = fichier->read(tampon, qint64(taille * nombre));
    return lu < 0 ? CURL_READFUNC_ABORT : size_t(lu);
}

} // namespace

TThreadPodcastingFTP::TThreadPodcastingFTP(const TPodcast &podcast, const TReglagesFTP &reglages,
                                           const std::function<void(TThreadPodcastingFTP &)> &brancher)
    : m_id(podcast.Id)
    , m_nom(podcast.Nom)
    , m_repertoire(RepertoireFTPEnvoi(podcast.RepertoireFTP))
    , m_nomFTP(NomFTPEnvoi(podcast.NomFTP, podcast.Nom))
    , m_reglages(reglages)
{
    m_reglages.Hote = m_reglages.Hote.trimmed();
    m_reglages.Login = m_reglages.Login.trimmed();
    m_reglages.Passe = m_reglages.Passe.trimmed();
    if (brancher)
        brancher(*this);
}

TThreadPodcastingFTP::~TThreadPodcastingFTP() = default;

void TThreadPodcastingFTP::Annuler()
{
    m_annule = true;
    Terminer();
}

QString TThreadPodcastingFTP::url(const QString &chemin) const
{
    // With FTPMETHOD_NOCWD libcurl sends the path as it is; "%2F" keeps it
    // absolute from the server's root rather than from the login folder.
    QString u = QStringLiteral("ftp://%1:%2/").arg(m_reglages.Hote).arg(m_reglages.Port);
    const QStringList parties = chemin.split(u'/', Qt::SkipEmptyParts);
    u += QStringLiteral("%2F");
    u += QString::fromLatin1(QUrl::toPercentEncoding(parties.join(u'/'), "/"));
    return u;
}

void TThreadPodcastingFTP::configurer(void *poignee) const
{
    CURL *c = static_cast<CURL *>(poignee);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERNAME, m_reglages.Login.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_reglages.Passe.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 30000L);
    // The read time-out: a reply, or data moving, within 5 s.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, 5L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 5L);
    if (!m_reglages.Passif)
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
}

void TThreadPodcastingFTP::Executer()
{
    const int resultat = envoyer();
    emit PodcastFin(m_id, m_annule ? int(kPodcastInterrompu) : resultat);
}

int TThreadPodcastingFTP::envoyer()
{
    const QFileInfo info(m_nom);
    if (!info.isFile() || info.size() <= 0)
        return kPodcastFichierInaccessible;
    m_taille = info.size();
    bool storDebute = false;
    for (int numero = 1; numero <= kTentatives; ++numero) {
        if (Termine())
            break;
        if (tentative(numero, storDebute))
            return kPodcastTermine;
        if (m_annule) {
            supprimerDistant();
            return kPodcastInterrompu;
        }
    }
    return kPodcastEchecTransfert;
}

qint64 TThreadPodcastingFTP::pointReprise(void *poignee, qint64 taille)
{
    CURL *c = static_cast<CURL *>(poignee);
    // pyftpdlib and others refuse SIZE and REST in ASCII mode, which would
    // pass for a server without resume: binary first. "REST 1" answered 350
    // says the server can restart; "REST 0" takes the marker back.
    Liste commandes;
    commandes.ajouter(QStringLiteral("TYPE I"));
    commandes.ajouter(QStringLiteral("*REST 1"));
    commandes.ajouter(QStringLiteral("*REST 0"));
    commandes.ajouter(QStringLiteral("*SIZE ") + Chemin());
    QStringList reponses;
    configurer(c);
    curl_easy_setopt(c, CURLOPT_URL,
                     QStringLiteral("ftp://%1:%2/").arg(m_reglages.Hote).arg(m_reglages.Port).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_QUOTE, commandes.l);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &rappelReponses);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &reponses);
    ConfigurerArretCurl(c);
    if (ExecuterCurl(c) != CURLE_OK)
        return 0;
    bool reprise = false;
    qint64 distante = -1;
    for (const QString &ligne : std::as_const(reponses)) {
        if (ligne.startsWith(QLatin1String("350 ")))
            reprise = true;
        else if (ligne.startsWith(QLatin1String("213 "))) {
            bool ok = false;
            const qint64 n = ligne.mid(4).trimmed().toLongLong(&ok);
            if (ok)
                distante = n;
        }
    }
    // A remote file larger than ours is not an earlier part of it.
    if (!reprise || distante < 0 || distante > taille)
        return 0;
    return std::max<qint64>(distante - kRecul, 0);
}

bool TThreadPodcastingFTP::tentative(int numero, bool &storDebute)
{
    QFile fichier(m_nom);
    if (!fichier.open(QIODevice::ReadOnly))
        return false;
    Poignee p;
    if (!p.c)
        return false;

    m_depart = 0;
    // Resume only what an earlier attempt of this very transfer began to
    // store: a file of that name left by anything else is overwritten.
    if (numero > 1 && storDebute) {
        m_depart = pointReprise(p.c, m_taille);
        if (Termine())
            return false;
        curl_easy_reset(p.c);
    }
    if (!fichier.seek(m_depart))
        return false;

    Liste avant;
    if (m_depart > 0)
        avant.ajouter(QStringLiteral("REST %1").arg(m_depart));
    QStringList reponses;
    configurer(p.c);
    curl_easy_setopt(p.c, CURLOPT_URL, url(Chemin()).toUtf8().constData());
    curl_easy_setopt(p.c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(p.c, CURLOPT_READFUNCTION, &rappelLecture);
    curl_easy_setopt(p.c, CURLOPT_READDATA, &fichier);
    curl_easy_setopt(p.c, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_taille - m_depart));
    // libcurl's own resume would APPEnd at the offset, which cannot rewind
    // over the server's last bytes: the REST goes just before the STOR.
    if (avant.l)
        curl_easy_setopt(p.c, CURLOPT_PREQUOTE, avant.l);
    if (m_reglages.Debit > 0)
        curl_easy_setopt(p.c, CURLOPT_MAX_SEND_SPEED_LARGE, curl_off_t(m_reglages.Debit) * 1024);
    curl_easy_setopt(p.c, CURLOPT_HEADERFUNCTION, &rappelReponses);
    curl_easy_setopt(p.c, CURLOPT_HEADERDATA, &reponses);
    curl_easy_setopt(p.c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(
        p.c, CURLOPT_XFERINFOFUNCTION,
        +[](void *contexte, curl_off_t, curl_off_t, curl_off_t, curl_off_t envoye) -> int {
            auto *t = static_cast<TThreadPodcastingFTP *>(contexte);
            if (t->Termine())
                return 1;
            const qint64 position = t->m_depart + qint64(envoye);
            const qint64 ms = QDateTime::currentMSecsSinceEpoch();
            // At most ten a second: the main thread only moves bars.
            if (position != t->m_dernierEnvoye && (ms - t->m_derniereProgressionMs >= 100 || position == t->m_taille)) {
                t->m_dernierEnvoye = position;
                t->m_derniereProgressionMs = ms;
                emit t->PodcastProgression(t->m_id, position);
            }
            return 0;
        });
    curl_easy_setopt(p.c, CURLOPT_XFERINFODATA, this);

    if (Termine())
        return false;
    emit PodcastDebut(m_id, m_taille);
    m_dernierEnvoye = -1;
    const CURLcode code = ExecuterCurl(p.c);
    for (const QString &ligne : std::as_const(reponses))
        if (ligne.startsWith(QLatin1String("150")) || ligne.startsWith(QLatin1String("125")))
            storDebute = true;
    return code == CURLE_OK;
}

void TThreadPodcastingFTP::supprimerDistant()
{
    // The thread's stop flag is set (that is how the transfer ended), so
    // this one goes through libcurl's own loop, bounded well within the
    // second a cancel may take.
    Poignee p;
    if (!p.c)
        return;
    Liste commandes;
    commandes.ajouter(QStringLiteral("*DELE ") + Chemin());
    configurer(p.c);
    curl_easy_setopt(p.c, CURLOPT_URL,
                     QStringLiteral("ftp://%1:%2/").arg(m_reglages.Hote).arg(m_reglages.Port).toUtf8().constData());
    curl_easy_setopt(p.c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(p.c, CURLOPT_QUOTE, commandes.l);
    curl_easy_setopt(p.c, CURLOPT_TIMEOUT_MS, 600L);
    curl_easy_setopt(p.c, CURLOPT_CONNECTTIMEOUT_MS, 600L);
    curl_easy_perform(p.c);
}

} // namespace ondi
