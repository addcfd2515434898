// The title push to the broadcast servers.
#include "titling/title_push.h"

#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/http.h"
#include "foundation/platform/ping.h"

#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <utility>

namespace ondi {

namespace {

bool CommencePar(const QString &texte, QLatin1StringView prefixe)
{
    return texte.startsWith(prefixe, Qt::CaseInsensitive);
}

// The form encoding, with "%20" for a blank: some servers read "+" as a
// plus sign.
QString EncoderValeur(const QByteArray &octets)
{
    // A plus sign in the value is already "%2B" by now, so the replacement touches only blanks.
    return EncoderURLOctets(octets).replace(QLatin1Char('+'), QStringLiteral("%20"));
}

// The text between the first "<message>" and the "</message>" after it;
// null when either tag is missing.
QString MessageIcecast(const QString &reponse)
{
    static const QLatin1StringView kOuverture("<message>");
    static const QLatin1StringView kFermeture("</message>");
    const qsizetype debut = reponse.indexOf(kOuverture);
    if (debut < 0)
        return {};
    const qsizetype contenu = debut + kOuverture.size();
    // The search starts after the opening tag, so a closing tag that stands earlier in the reply
    // is not taken.
    const qsizetype fin = reponse.indexOf(kFermeture, contenu);
    if (fin < 0)
        return {};
    return reponse.mid(contenu, fin - contenu);
}

} // namespace

// --- Requests and replies -------------------------------------------------------------

QString AdresseBaseServeur(const QString &adresse)
{
    // The whole address is lower-cased, any path included. The final "/" lets RequetePoussee
    // append its page name directly.
    QString base = adresse.trimmed().toLower();
    if (!CommencePar(base, QLatin1StringView("http://")) && !CommencePar(base, QLatin1StringView("https://")))
        base.prepend(QStringLiteral("http://"));
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

THoteServeur HoteServeur(const QString &adresse)
{
    const QUrl url(AdresseBaseServeur(adresse), QUrl::StrictMode);
    THoteServeur resultat;
    // An address that cannot be parsed leaves the host empty, which PousserServeur counts as
    // unreachable without a ping.
    if (!url.isValid())
        return resultat;
    resultat.Hote = url.host();
    resultat.Port = url.port(url.scheme() == QLatin1StringView("https") ? 443 : 80);
    return resultat;
}

QString TexteChanson(const QString &titre, int encodage)
{
    // Any encodage other than kEncodageUTF8 gives Windows-1252: "é" becomes "%E9" there and
    // "%C3%A9" in UTF-8.
    return EncoderValeur(encodage == kEncodageUTF8 ? titre.toUtf8() : VersAnsi(titre));
}

QString ValeurRequete(const QString &valeur)
{
    return EncoderValeur(valeur.toUtf8());
}

// Envoyer stays false until the last lines, so an early return means that no request is sent.
TRequetePoussee RequetePoussee(const TServeurDiffusion &serveur, const QString &titre)
{
    const QString base = AdresseBaseServeur(serveur.Adresse);
    const QString chanson = TexteChanson(titre, serveur.Encodage);
    TRequetePoussee requete;
    switch (serveur.TypeServeur) {
    case kServeurIcecast:
    case kServeurSteamcast: {
        if (serveur.Login.isEmpty())
            return requete;
        requete.Url = (base + QStringLiteral("admin/metadata?mount=") + ValeurRequete(serveur.Montage)
                       + QStringLiteral("&mode=updinfo&song=") + chanson)
                          .trimmed();
        // HTTP Basic authentication: login and password joined by a colon, as UTF-8 bytes in
        // base64.
        const QByteArray identite = (serveur.Login + QLatin1Char(':') + serveur.Passe).toUtf8();
        requete.EnTetes.append({QByteArrayLiteral("Authorization"), "Basic " + identite.toBase64()});
        break;
    }
    case kServeurShoutcast2:
        requete.Url = base + QStringLiteral("admin.cgi?pass=") + ValeurRequete(serveur.Passe)
            + QStringLiteral("&mode=updinfo&song=") + chanson + QStringLiteral("&sid=")
            + ValeurRequete(serveur.Montage);
        break;
    // This form has no stream parameter, so the mount is left out of the request.
    default: // Shoutcast, Radionomy, and a type this version does not know
        requete.Url = base + QStringLiteral("admin.cgi?pass=") + ValeurRequete(serveur.Passe)
            + QStringLiteral("&mode=updinfo&song=") + chanson;
        break;
    }
    requete.Envoyer = true;
    return requete;
}

// The reply is judged by its content as well as by how the request ended, since a server can
// refuse a title in an ordinary reply.
bool ReponseAcceptee(int typeServeur, TIssueRequete statut, const QByteArray &corps)
{
    switch (typeServeur) {
    case kServeurIcecast:
        // Without the message tags the extracted text is null, which differs from the expected
        // sentence, so the title counts as refused.
        return statut == TIssueRequete::Reponse
            && MessageIcecast(TexteReponse(corps))
                   .compare(QLatin1StringView("Metadata update successful"), Qt::CaseInsensitive)
            == 0;
    case kServeurSteamcast:
    case kServeurShoutcast2:
        // Here an empty reply means success and any text a refusal. A connection closed without a
        // byte does not count as an empty reply.
        return statut == TIssueRequete::Reponse && corps.isEmpty();
    case kServeurRadionomy:
        // Two outcomes count as success: silence, or exactly this sentence, with case and
        // surrounding blanks ignored.
        return statut == TIssueRequete::FermeeSansReponse
            || (statut == TIssueRequete::Reponse
                && TexteReponse(corps).trimmed().compare(QLatin1StringView("Updated metadatas for mount /"),
                                                         Qt::CaseInsensitive)
                    == 0);
    default: // Shoutcast: a server that answers anything did not take the title
        return statut == TIssueRequete::FermeeSansReponse;
    }
}

QString ReponseDatee(const QString &texte, const QDateTime &moment)
{
    // An empty text still gives the dated prefix, so a server that could not be reached shows when
    // it was tried.
    QString sansSauts = texte;
    sansSauts.remove(QLatin1Char('\n'));
    return u'(' + FormaterDate(QStringLiteral("- hh:nn:ss"), true, false, moment) + QStringLiteral(") ") + sansSauts;
}

// --- The worker --------------------------------------------------------------------------

TOutilsPoussee OutilsPousseeParDefaut()
{
    // Both functions may be left empty: PousserServeur then takes the host as unreachable, or
    // reads the system clock itself.
    TOutilsPoussee outils;
    outils.Pinger = [](const QString &hote, int delaiMs, int port) { return Ping(hote, delaiMs, port); };
    outils.Maintenant = [] { return QDateTime::currentDateTime(); };
    return outils;
}

void PousserServeur(TServeurPousse &pousse, const QString &titre, bool force, const TOutilsPoussee &outils)
{
    TServeurDiffusion &serveur = pousse.Serveur;
    // A disabled server changes only its state; its last title and reply stay as they were, even
    // in a forced push.
    if (!serveur.Actif) {
        serveur.Etat = kEtatServeurNonEssaye;
        return;
    }
    // DernierTitre is the last title the server accepted, so one that failed is tried again at the
    // next push. A skipped server keeps its state and reply.
    if (!force && serveur.DernierTitre == titre)
        return;

    QString reponse;
    // Failure is assumed first and lifted only by an accepted reply, so an unreachable host, a
    // missing login and an exception all end as a failure.
    serveur.Etat = kEtatServeurEchec;
    const THoteServeur hote = HoteServeur(serveur.Adresse);
    // The short ping comes first, so that a dead host does not hold up the servers after it for
    // the longer request delays.
    const bool joignable = !hote.Hote.isEmpty() && outils.Pinger
        && outils.Pinger(hote.Hote, kDelaiPingServeurMs, hote.Port);
    const TRequetePoussee requete = RequetePoussee(serveur, titre);
    if (joignable && requete.Envoyer) {
        // Stands unless Get throws; corps then stays empty and issue alone tells the failure from
        // an empty reply.
        TIssueRequete issue = TIssueRequete::Reponse;
        QByteArray corps;
        try {
            TIDHttp http;
            http.ReadTimeout = kDelaiLectureServeurMs;
            http.HandleRedirects = true;
            http.RedirectMaximum = kRedirectionsServeurMax;
            http.EnTetes = requete.EnTetes;
            // The servers answer a word, an XML line or nothing; a longer
            // reply (a stream mount, a large page) is an error like any other.
            http.TailleMaximale = kTailleReponseCourte;
            http.DelaiMaximal = kDelaiRequeteCourteMs;
            corps = http.Get(requete.Url);
            reponse = TexteReponse(corps);
        } catch (const ErreurHttp &erreur) {
            // CURLE_GOT_NOTHING is libcurl's code for a connection closed without any reply, the
            // sign of success for some kinds of server.
            issue = erreur.codeCurl() == CURLE_GOT_NOTHING ? TIssueRequete::FermeeSansReponse : TIssueRequete::Erreur;
            // A Shoutcast server that takes the title says nothing; for the
            // others that silence is an error like any other.
            const bool silenceAttendu = serveur.TypeServeur == kServeurShoutcast
                || serveur.TypeServeur == kServeurRadionomy;
            if (issue == TIssueRequete::Erreur || !silenceAttendu)
                reponse = QString::fromUtf8(erreur.what());
        } catch (const std::exception &erreur) {
            issue = TIssueRequete::Erreur;
            reponse = QString::fromUtf8(erreur.what());
        }
        if (ReponseAcceptee(serveur.TypeServeur, issue, corps))
            serveur.Etat = kEtatServeurAccepte;
    }
    // Recorded only on success; otherwise the test at the top would skip this title at the next
    // push.
    if (serveur.Etat == kEtatServeurAccepte)
        serveur.DernierTitre = titre;
    pousse.Reponse = ReponseDatee(reponse, outils.Maintenant ? outils.Maintenant() : QDateTime::currentDateTime());
}

TThreadServeursDiffusion::TThreadServeursDiffusion(bool force, const QString &titre, QList<TServeurPousse> serveurs,
                                                   TOutilsPoussee outils, TFin fin)
    : Force(force)
    , Titre(titre)
    , Serveurs(std::move(serveurs))
    , m_outils(std::move(outils))
    , m_fin(std::move(fin))
{
}

void TThreadServeursDiffusion::Executer()
{
    bool complet = true;
    for (TServeurPousse &serveur : Serveurs) {
        // A stop is looked for only between servers, so a request under way ends first. The
        // servers not reached keep Traite false and are left out of the write-back.
        if (Termine()) {
            complet = false;
            break;
        }
        PousserServeur(serveur, Titre, Force, m_outils);
        serveur.Traite = true;
    }
    // Set before the synchronous call, because the callback reads it through Complet(). The
    // callback also runs after a stop, so the servers already done are still reported.
    m_complet = complet;
    Synchroniser([this] {
        if (m_fin)
            m_fin(*this);
    });
}

// --- The core --------------------------------------------------------------------------------

void ReporterServeursDiffusion(QList<TServeurDiffusion> &serveurs, QHash<qint64, QString> &reponses,
                               const QList<TServeurPousse> &copie)
{
    // Entries are matched by address and mount, not by position or id, so the list may be
    // reordered or edited while the worker runs. An entry whose address was changed meanwhile
    // takes nothing, and two entries with the same address and mount both take the result.
    for (const TServeurPousse &pousse : copie) {
        if (!pousse.Traite)
            continue;
        const TServeurDiffusion &source = pousse.Serveur;
        for (TServeurDiffusion &serveur : serveurs) {
            if (serveur.Adresse.compare(source.Adresse, Qt::CaseInsensitive) != 0)
                continue;
            // Shoutcast servers have one stream per address; the others are
            // told apart by their mount.
            if (source.TypeServeur != kServeurShoutcast
                && serveur.Montage.compare(source.Montage, Qt::CaseInsensitive) != 0)
                continue;
            serveur.Etat = source.Etat;
            serveur.DernierTitre = source.DernierTitre;
            // The key is the id of the entry in the list, so each matching entry gets its own copy
            // of the reply.
            reponses.insert(serveur.Id, pousse.Reponse);
        }
    }
}

TPousseeServeursDiffusion::TPousseeServeursDiffusion(TListe<TServeurDiffusion> &serveurs)
    : m_serveurs(serveurs)
{
}

TPousseeServeursDiffusion::~TPousseeServeursDiffusion()
{
    // The worker's callback uses this object, so the worker has to be finished before the members
    // are destroyed.
    Arreter();
}

void TPousseeServeursDiffusion::TopHorloge(const QString &titreEnCours)
{
    // The first tick pushes at once, then every tenth with a delay of 10. If the title is empty on
    // that tick, the counter still advances and the next try is a full delay later.
    if (Compteur == 0 && !titreEnCours.isEmpty()) {
        // Each copy starts with the reply already held: a server skipped because its title is
        // unchanged still counts as gone through, and would otherwise have its reply overwritten
        // by an empty one.
        QList<TServeurPousse> copie;
        copie.reserve(m_serveurs.elements.size());
        for (const TServeurDiffusion &serveur : std::as_const(m_serveurs.elements))
            copie.append({serveur, m_reponses.value(serveur.Id), false});
        // The previous push is stopped between two servers and writes back
        // what it did before the new one starts.
        if (DemarrerThread(ThreadServeursDiffusion, m_force, titreEnCours, std::move(copie), Outils,
                           [this](TThreadServeursDiffusion &t) { Reporter(t); }))
            m_forceDepuisDemarrage = false;
    }
    // The lower bound of 1 avoids a division by zero. If the delay drops from 10 to 5 while the
    // counter is at 8, it goes to 4, then 0, without running past the new limit.
    Compteur = (Compteur + 1) % std::max(1, DelaiEnvoiServeurs);
}

void TPousseeServeursDiffusion::ForcerMiseAJour()
{
    // Nothing is sent here: the flag waits for the next push and stays set until a push completes,
    // so a forced push that is cut short is forced again.
    m_force = true;
    // The running push was started before this press; without the second flag its end would clear
    // the request.
    if (ThreadServeursDiffusion.Occupe())
        m_forceDepuisDemarrage = true;
}

int TPousseeServeursDiffusion::ServeursActifs() const
{
    return int(std::count_if(m_serveurs.elements.cbegin(), m_serveurs.elements.cend(),
                             [](const TServeurDiffusion &s) { return s.Actif; }));
}

void TPousseeServeursDiffusion::Arreter()
{
    ArreterThread(ThreadServeursDiffusion, true);
}

void TPousseeServeursDiffusion::Reporter(TThreadServeursDiffusion &travail)
{
    // The results are written back even for a push that was stopped, since those servers did
    // receive the title.
    ReporterServeursDiffusion(m_serveurs.elements, m_reponses, travail.Serveurs);
    // A press of "Forcer màj" during this push is for the next one; a push
    // cut short by a stop did not reach every server. A push replaced by a
    // newer one reports after that one was asked for: the force is the
    // newer one's to clear.
    if (travail.Complet() && !m_forceDepuisDemarrage && ThreadServeursDiffusion.get() == &travail)
        m_force = false;
    // Emitted last, so that a slot reads the new states, the new replies and the final force flag.
    emit ServeursMisAJour();
}

} // namespace ondi
