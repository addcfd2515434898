// What each kind of audience server is asked.
#include "audience/polling_requests.h"

#include "audience/polling_reading.h"
#include "foundation/http.h"
#include "foundation/urls.h"

#include <QUrl>

namespace ondi {

using lecture_sondage::LireEntier;

namespace {

// The host as it goes into a URL (an IPv6 address between brackets).
QString HoteDansUrl(const QString &hote)
{
    // The port is kept apart from the host, so a colon here can only belong to an IPv6 address.
    // QUrl::host() returns such an address without its brackets, and they have to be put back.
    return hote.contains(u':') ? u'[' + hote + u']' : hote;
}

// Needs a host that is not empty; both callers test hp.Hote first and give an empty URL otherwise.
QString BaseServeur(const THotePortAudience &hp)
{
    return QStringLiteral("http://") + HoteDansUrl(hp.Hote) + u':' + hp.Port;
}

// The base address of the audience service: "http://" put in front unless a
// scheme is there, without a final "/".
QString BaseService(const QString &hoteService)
{
    QString base = hoteService.trimmed();
    if (base.isEmpty())
        return {};
    if (!base.startsWith(QLatin1StringView("http://"), Qt::CaseInsensitive)
        && !base.startsWith(QLatin1StringView("https://"), Qt::CaseInsensitive))
        base.prepend(QStringLiteral("http://"));
    // Removes every final "/", not just one, because the path appended by UrlSondageDirect begins
    // with its own.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

} // namespace

THotePortAudience HotePortAudience(const QString &adresse)
{
    QString texte = adresse.trimmed();
    // Without a scheme in front, QUrl would take the host name of "host:8000" for the scheme.
    if (texte.left(7).compare(QLatin1StringView("http://"), Qt::CaseInsensitive) != 0)
        texte.prepend(QStringLiteral("http://"));
    THotePortAudience resultat;
    // Strict mode refuses a malformed address instead of repairing it. The caller then gets an
    // empty host, with the port still at its default "80", so the host is the field to test.
    const QUrl url(texte, QUrl::StrictMode);
    if (!url.isValid())
        return resultat;
    resultat.Hote = url.host();
    // port() is -1 when the address names none, and the default stays.
    if (url.port() >= 0)
        resultat.Port = QString::number(url.port());
    return resultat;
}

QString MontageAudience(const TServeur &serveur)
{
    QString montage = serveur.Montage.trimmed();
    // Shoutcast 2 is left out because UrlSondageDirect reads its mount as a number: "/1" would not
    // convert and would become stream 0.
    if (serveur.TypeServeur != kTypeAudienceShoutcast2 && !montage.startsWith(u'/'))
        montage.prepend(u'/');
    return montage;
}

QString ValeurRequeteAudience(const QString &valeur)
{
    // "+" would read as a blank on some servers and as a plus sign on others.
    return EncoderURLOctets(valeur.toUtf8()).replace(u'+', QStringLiteral("%20"));
}

QByteArray AutorisationAudience(const TServeur &serveur)
{
    const QByteArray identite = (serveur.Login.trimmed() + u':' + serveur.Passe.trimmed()).toUtf8();
    return "Basic " + identite.toBase64();
}

QString UrlSondageDirect(const TServeur &serveur, const QString &hoteService)
{
    // Handled before the address is looked at: this type is asked at the common service host with
    // the login as identifier, so serveur.Adresse plays no part.
    if (serveur.TypeServeur == kTypeAudienceService) {
        const QString base = BaseService(hoteService);
        if (base.isEmpty())
            return {};
        return base + QStringLiteral("/currentaudience.cfm?radiouid=") + ValeurRequeteAudience(serveur.Login.trimmed());
    }
    const THotePortAudience hp = HotePortAudience(serveur.Adresse);
    if (hp.Hote.isEmpty())
        return {};
    const QString base = BaseServeur(hp);
    // Only the two Shoutcast requests carry the password in the URL. For Icecast and Steamcast it
    // goes into the value built by AutorisationAudience.
    const QString passe = ValeurRequeteAudience(serveur.Passe.trimmed());
    switch (serveur.TypeServeur) {
    case kTypeAudienceShoutcast:
        return base + QStringLiteral("/admin.cgi?mode=viewxml&pass=") + passe;
    case kTypeAudienceIcecast:
        return base + QStringLiteral("/admin/stats");
    case kTypeAudienceSteamcast:
        return base + QStringLiteral("/status.xml");
    case kTypeAudienceShoutcast2:
        // Going through LireEntier guarantees that a plain number is sent: mount " 2 " gives
        // sid=2, while an empty or non-numeric mount gives sid=0.
        return base + QStringLiteral("/admin.cgi?mode=viewxml&sid=")
            + QString::number(LireEntier(MontageAudience(serveur))) + QStringLiteral("&pass=") + passe;
    default:
        return {};
    }
}

QString UrlListeClientsIcecast(const TServeur &serveur)
{
    const THotePortAudience hp = HotePortAudience(serveur.Adresse);
    if (hp.Hote.isEmpty())
        return {};
    // This is the same MontageAudience value that AnalyserReponseServeur compares with the "mount"
    // attributes of the status page, here encoded for the query.
    return BaseServeur(hp) + QStringLiteral("/admin/listclients?mount=")
        + ValeurRequeteAudience(MontageAudience(serveur));
}

// No server is skipped, not even a disabled one, so the number in a field name is the server's
// position in the list. Values go in as stored, without the trimming and encoding of the direct
// mode.
QList<QPair<QString, QString>> ChampsSondageScript(const QList<TServeur> &serveurs, const QString &motDePasse)
{
    QList<QPair<QString, QString>> champs;
    for (qsizetype i = 0; i < serveurs.size(); ++i) {
        const TServeur &serveur = serveurs.at(i);
        const QString n = QString::number(i);
        const THotePortAudience hp = HotePortAudience(serveur.Adresse);
        const bool shoutcast = serveur.TypeServeur == kTypeAudienceShoutcast;
        champs.append({QStringLiteral("adresse") + n, hp.Hote});
        champs.append({QStringLiteral("port") + n, hp.Port});
        // The script counts types from 1: Shoutcast (0) is sent as "1", Shoutcast 2 (4) as "5".
        champs.append({QStringLiteral("type") + n, QString::number(serveur.TypeServeur + 1)});
        champs.append({QStringLiteral("passe") + n, serveur.Passe});
        // Only type 0 is meant by shoutcast here. Shoutcast 2 sends its own mount, the stream id,
        // and its own login.
        champs.append({QStringLiteral("montage") + n, shoutcast ? QString() : serveur.Montage});
        champs.append({QStringLiteral("login") + n, shoutcast ? QStringLiteral("admin") : serveur.Login});
    }
    if (!motDePasse.isEmpty())
        champs.append({QStringLiteral("motdepasse"), motDePasse});
    return champs;
}

void RemplirFormulaireScript(TIdMultiPartFormDataStreamEx &formulaire, const QList<TServeur> &serveurs,
                             const QString &motDePasse)
{
    for (const auto &[nom, valeur] : ChampsSondageScript(serveurs, motDePasse))
        formulaire.AddFormField(nom, valeur);
}

} // namespace ondi
