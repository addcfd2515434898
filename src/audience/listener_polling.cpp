// The listener polling of the audience servers.
#include "audience/listener_polling.h"

#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/http.h"
#include "foundation/urls.h"
#include "foundation/xml_parser.h"

#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace ondi {

namespace {

const QChar kNul(u'\0');

// A whole number as the servers write it (blanks around allowed); 0 when the
// text is not one.
int LireEntier(const QString &texte, bool *ok = nullptr)
{
    bool lu = false;
    const int valeur = texte.trimmed().toInt(&lu);
    if (ok)
        *ok = lu;
    return lu ? valeur : 0;
}

// A figure of a status page: 0 when the element is missing or not a number,
// never below 0.
int LireFigure(const TXMLTag *element)
{
    return element ? std::max(LireEntier(element->Texte), 0) : 0;
}

// Half-way values go to the even neighbour.
qint64 Arrondir(double x)
{
    return qint64(std::nearbyint(x));
}

// The host as it goes into a URL (an IPv6 address between brackets).
QString HoteDansUrl(const QString &hote)
{
    return hote.contains(u':') ? u'[' + hote + u']' : hote;
}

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
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

// The first child of parent named nom (case ignored) whose attribute "mount"
// (case ignored) equals montage (case ignored).
const TXMLTag *SourceDuMontage(const TXMLTag *parent, const QString &montage)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->NombreEnfants(); ++i) {
        const TXMLTag *enfant = parent->Enfant(i);
        if (enfant->Nom().compare(QLatin1StringView("source"), Qt::CaseInsensitive) != 0)
            continue;
        for (int a = 0; a < enfant->NombreAttributs(); ++a) {
            const TAttribut *attribut = enfant->Attribut(a);
            if (attribut->Nom.compare(QLatin1StringView("mount"), Qt::CaseInsensitive) == 0
                && attribut->Valeur.compare(montage, Qt::CaseInsensitive) == 0)
                return enfant;
        }
    }
    return nullptr;
}

void PreparerClient(TIDHttp &http, const TServeur &serveur, int delaiLectureMs)
{
    http.ReadTimeout = delaiLectureMs;
    http.HandleRedirects = true;
    http.RedirectMaximum = kRedirectionsDirectMax;
    http.TailleMaximale = kTailleReponseMax;
    http.EnTetes = {{QByteArrayLiteral("Authorization"), AutorisationAudience(serveur)}};
}

bool ResultatComplet(const QString &resultat)
{
    return resultat.size() >= 2 && resultat.at(resultat.size() - 1) == kNul && resultat.at(resultat.size() - 2) == kNul;
}

} // namespace

// --- Requests ---------------------------------------------------------------------------

THotePortAudience HotePortAudience(const QString &adresse)
{
    QString texte = adresse.trimmed();
    if (texte.left(7).compare(QLatin1StringView("http://"), Qt::CaseInsensitive) != 0)
        texte.prepend(QStringLiteral("http://"));
    THotePortAudience resultat;
    const QUrl url(texte, QUrl::StrictMode);
    if (!url.isValid())
        return resultat;
    resultat.Hote = url.host();
    if (url.port() >= 0)
        resultat.Port = QString::number(url.port());
    return resultat;
}

QString MontageAudience(const TServeur &serveur)
{
    QString montage = serveur.Montage.trimmed();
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
    const QString passe = ValeurRequeteAudience(serveur.Passe.trimmed());
    switch (serveur.TypeServeur) {
    case kTypeAudienceShoutcast:
        return base + QStringLiteral("/admin.cgi?mode=viewxml&pass=") + passe;
    case kTypeAudienceIcecast:
        return base + QStringLiteral("/admin/stats");
    case kTypeAudienceSteamcast:
        return base + QStringLiteral("/status.xml");
    case kTypeAudienceShoutcast2:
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
    return BaseServeur(hp) + QStringLiteral("/admin/listclients?mount=")
        + ValeurRequeteAudience(MontageAudience(serveur));
}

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
        champs.append({QStringLiteral("type") + n, QString::number(serveur.TypeServeur + 1)});
        champs.append({QStringLiteral("passe") + n, serveur.Passe});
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

// --- Answers ----------------------------------------------------------------------------

QString NettoyerReponseXML(const QString &reponse)
{
    QString texte = reponse;
    if (texte.contains(QLatin1StringView("<?xml"))) {
        const qsizetype fin = texte.indexOf(u'>');
        if (fin >= 0)
            texte.remove(0, fin + 1);
    }
    QString resultat;
    resultat.reserve(texte.size());
    int profondeur = 0;
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        if (c == u'<' && i + 1 < texte.size() && texte.at(i + 1) == u'!') {
            ++profondeur;
            ++i;
            continue;
        }
        if (profondeur > 0) {
            if (c == u'>')
                --profondeur;
            continue;
        }
        resultat += c;
    }
    return resultat.trimmed();
}

TResultatServeur AnalyserReponseServeur(const TServeur &serveur, const QString &reponse)
{
    TResultatServeur r;
    const QString texte = NettoyerReponseXML(reponse);

    if (serveur.TypeServeur == kTypeAudienceService) {
        bool ok = false;
        const int auditeurs = LireEntier(texte, &ok);
        if (!ok || auditeurs < 0 || texte.isEmpty()) {
            r.Etat = kEtatAudienceIlisible;
            return r;
        }
        r.Etat = kEtatAudienceOK;
        r.Bitrate = 128;
        r.Slots = -1;
        r.Auditeurs = auditeurs;
        r.Moyenne = -1;
        return r;
    }

    TXMLParser analyseur;
    const TXMLTag *racine = analyseur.Analyser(texte) ? analyseur.Document()->Racine() : nullptr;
    r.Etat = kEtatAudienceIlisible;
    if (!racine)
        return r;

    switch (serveur.TypeServeur) {
    case kTypeAudienceShoutcast:
    case kTypeAudienceShoutcast2: {
        const TXMLTag *statut = racine->EnfantNomme(QStringLiteral("STREAMSTATUS"));
        if (!statut || statut->Texte.trimmed() != QLatin1StringView("1"))
            return r;
        r.Etat = kEtatAudienceOK;
        r.Bitrate = LireFigure(racine->EnfantNomme(QStringLiteral("BITRATE")));
        r.Slots = LireFigure(racine->EnfantNomme(QStringLiteral("MAXLISTENERS")));
        r.Auditeurs = LireFigure(racine->EnfantNomme(QStringLiteral("CURRENTLISTENERS")));
        r.Moyenne = r.Auditeurs > 0 ? LireFigure(racine->EnfantNomme(QStringLiteral("AVERAGETIME"))) : 0;
        return r;
    }
    case kTypeAudienceIcecast: {
        r.Etat = kEtatAudienceCoupe;
        const TXMLTag *source = SourceDuMontage(racine, MontageAudience(serveur));
        if (!source)
            return r;
        r.Etat = kEtatAudienceOK;
        r.Bitrate = LireFigure(source->EnfantNomme(QStringLiteral("bitrate")));
        r.Slots = LireFigure(source->EnfantNomme(QStringLiteral("max_listeners")));
        return r;
    }
    case kTypeAudienceSteamcast: {
        r.Etat = kEtatAudienceCoupe;
        const TXMLTag *source = SourceDuMontage(racine->EnfantNomme(QStringLiteral("sources")),
                                                MontageAudience(serveur));
        if (!source)
            return r;
        r.Etat = kEtatAudienceOK;
        r.Bitrate = LireFigure(source->EnfantNomme(QStringLiteral("bitrate")));
        r.Slots = LireFigure(source->EnfantNomme(QStringLiteral("max_nodes")));
        r.Auditeurs = LireFigure(source->EnfantNomme(QStringLiteral("nodes")));
        r.Moyenne = r.Auditeurs > 0 ? LireFigure(source->EnfantNomme(QStringLiteral("average_connect_time"))) : 0;
        return r;
    }
    default:
        return r;
    }
}

bool AnalyserListeClientsIcecast(const QString &reponse, int &auditeurs, int &moyenne)
{
    TXMLParser analyseur;
    if (!analyseur.Analyser(NettoyerReponseXML(reponse)))
        return false;
    const TXMLTag *racine = analyseur.Document()->Racine();
    if (!racine)
        return false;
    int nombre = 0;
    qint64 secondes = 0;
    if (const TXMLTag *source = racine->EnfantNomme(QStringLiteral("source"))) {
        for (int i = 0; i < source->NombreEnfants(); ++i) {
            const TXMLTag *enfant = source->Enfant(i);
            if (enfant->Nom().compare(QLatin1StringView("listener"), Qt::CaseInsensitive) != 0)
                continue;
            ++nombre;
            secondes += LireFigure(enfant->EnfantNomme(QStringLiteral("Connected")));
        }
    }
    auditeurs = nombre;
    moyenne = nombre > 0 ? int(Arrondir(double(secondes) / nombre)) : 0;
    return true;
}

// --- The result text ----------------------------------------------------------------------

QString TexteItemResultat(const TResultatServeur &r)
{
    if (r.Etat != kEtatAudienceOK)
        return QString::number(r.Etat);
    return QStringLiteral("%1|%2|%3|%4|%5").arg(r.Etat).arg(r.Slots).arg(r.Auditeurs).arg(r.Bitrate).arg(r.Moyenne);
}

QString TexteResultat(const QList<TResultatServeur> &resultats)
{
    QString texte;
    for (const TResultatServeur &r : resultats)
        texte += TexteItemResultat(r) + kNul;
    return texte + kNul;
}

TResultatServeur AnalyserItemResultat(const QString &item)
{
    const QStringList parties = item.split(u'|');
    TResultatServeur r;
    bool ok = false;
    const int etat = LireEntier(parties.value(0), &ok);
    r.Etat = ok && etat >= kEtatAudienceCoupe && etat <= kEtatAudienceOK ? etat : kEtatAudienceNonTeste;
    if (r.Etat == kEtatAudienceOK && parties.size() >= 5) {
        r.Slots = std::max(LireEntier(parties.at(1)), -1);
        const int auditeurs = LireEntier(parties.at(2));
        r.Auditeurs = r.Slots >= 1 ? std::max(std::min(r.Slots, auditeurs), 0) : std::max(auditeurs, 0);
        r.Bitrate = std::max(LireEntier(parties.at(3)), 0);
        r.Moyenne = std::max(LireEntier(parties.at(4)), -1);
    }
    return r;
}

std::optional<QList<TResultatServeur>> AnalyserResultat(const QString &resultat, int nombreServeurs)
{
    if (!ResultatComplet(resultat))
        return std::nullopt;
    const QStringList items = resultat.chopped(2).split(kNul, Qt::SkipEmptyParts);
    if (items.size() != nombreServeurs)
        return std::nullopt;
    QList<TResultatServeur> resultats;
    resultats.reserve(items.size());
    for (const QString &item : items)
        resultats.append(AnalyserItemResultat(item));
    return resultats;
}

QString TexteResultatBrut(const QString &resultat)
{
    QString texte = resultat;
    texte.replace(u'\r', kNul).replace(u'\n', kNul);
    texte.replace(QString(2, kNul), QString(kNul));
    texte.replace(kNul, QStringLiteral("\r\n"));
    return texte.trimmed();
}

double Disponibilite(qint64 tests, qint64 testsOk)
{
    if (tests <= 0)
        return -1.0;
    return double(Arrondir(double(testsOk) / double(tests) * 10000.0)) / 100.0;
}

// --- Figures over the list ----------------------------------------------------------------

int TotalAuditeurs(const QList<TServeur> &serveurs, bool outil)
{
    if (!outil)
        return -1;
    int total = 0;
    bool trouve = false;
    for (const TServeur &serveur : serveurs) {
        if (serveur.Actif && serveur.Etat == kEtatAudienceOK) {
            total += serveur.Auditeurs;
            trouve = true;
        }
    }
    return trouve ? total : -1;
}

bool SurveillanceAudienceConfiguree(const QList<TServeur> &serveurs, const TReglagesAudience &reglages)
{
    if (!reglages.Outil)
        return false;
    if (std::none_of(serveurs.cbegin(), serveurs.cend(), [](const TServeur &s) { return s.Actif; }))
        return false;
    return !reglages.ScriptPHP
        || URLValide(reglages.URLEnvoi.trimmed(), {QStringLiteral("http"), QStringLiteral("https")});
}

// --- The worker -------------------------------------------------------------------------

TThreadServeurs::TThreadServeurs(TParametres parametres, TRappel enregistrer, TRappel terminer)
    : m_parametres(std::move(parametres))
    , m_enregistrer(std::move(enregistrer))
    , m_terminer(std::move(terminer))
    , m_occupe(m_parametres.Brut ? kOccupeBrut : kOccupe)
{
}

TResultatServeur TThreadServeurs::SonderServeur(const TServeur &serveur, const QString &hoteService, int delaiLectureMs)
{
    TResultatServeur sansReponse;
    sansReponse.Etat = kEtatAudienceSansReponse;
    const QString url = UrlSondageDirect(serveur, hoteService);
    if (url.isEmpty())
        return sansReponse;

    QByteArray corps;
    try {
        TIDHttp http;
        PreparerClient(http, serveur, delaiLectureMs);
        corps = http.Get(url);
    } catch (...) {
        return sansReponse;
    }
    TResultatServeur resultat = AnalyserReponseServeur(serveur, TexteReponse(corps));

    if (serveur.TypeServeur == kTypeAudienceIcecast && resultat.Etat == kEtatAudienceOK) {
        // Without the listener list the server is still up: its listeners
        // and average stay 0.
        try {
            TIDHttp http;
            PreparerClient(http, serveur, delaiLectureMs);
            AnalyserListeClientsIcecast(TexteReponse(http.Get(UrlListeClientsIcecast(serveur))), resultat.Auditeurs,
                                        resultat.Moyenne);
        } catch (...) {
        }
    }
    return resultat;
}

QString TThreadServeurs::SonderParScript(const QList<TServeur> &serveurs, const QString &url, const QString &motDePasse,
                                         int delaiLectureMs)
{
    try {
        TIDHttp http;
        http.ReadTimeout = delaiLectureMs;
        http.HandleRedirects = true;
        http.RedirectMaximum = kRedirectionsScriptMax;
        http.TailleMaximale = kTailleReponseMax;
        TIdMultiPartFormDataStreamEx formulaire;
        RemplirFormulaireScript(formulaire, serveurs, motDePasse);
        return TexteReponse(http.Post(url, formulaire));
    } catch (...) {
        return {};
    }
}

void TThreadServeurs::Executer()
{
    if (m_parametres.Direct) {
        QList<TResultatServeur> resultats;
        for (const TServeur &serveur : std::as_const(m_parametres.Serveurs)) {
            if (Termine())
                break;
            resultats.append(
                SonderServeur(serveur, m_parametres.HoteServiceAudience, m_parametres.DelaiLectureDirectMs));
        }
        if (!Termine())
            m_resultat = TexteResultat(resultats);
    } else {
        m_resultat = SonderParScript(m_parametres.Serveurs, m_parametres.URLEnvoi.trimmed(), m_parametres.MotDePasse,
                                     m_parametres.DelaiLectureScriptMs);
    }

    // A poll stopped half-way (shutdown) stores nothing: its figures would
    // be partial.
    try {
        if (!Termine() && m_enregistrer)
            Synchroniser([this] { m_enregistrer(*this); });
    } catch (...) {
    }
    m_parametres.Serveurs.clear();
    m_occupe = kLibre;
    if (m_terminer)
        Synchroniser([this] { m_terminer(*this); });
}

// --- The core ---------------------------------------------------------------------------

TSondageAudience::TSondageAudience(TListesParametres &listes, TReglagesAudience &reglages)
    : m_listes(listes)
    , m_reglages(reglages)
{
    HorlogeEnvoiServeurs.setObjectName(QStringLiteral("HorlogeEnvoiServeurs"));
    HorlogeEnvoiServeurs.setInterval(kIntervalleDemarrageMs);
    QObject::connect(&HorlogeEnvoiServeurs, &QTimer::timeout, [this] { HorlogeEnvoiServeursTimer(); });
    HorlogeEnvoiServeurs.start();
}

TSondageAudience::~TSondageAudience()
{
    // The window that set the hooks is going away: the end of a poll
    // stopped here must not reach it.
    ActualiserAudience = nullptr;
    ActiverForcerMAJ = nullptr;
    AfficherResultatBrut = nullptr;
    CompterAlerte = nullptr;
    RedessinerGraphiqueActuel = nullptr;
    ServeursMisAJour = nullptr;
    HorlogeEnvoiServeurs.stop();
    Arreter();
}

qint64 TSondageAudience::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

int TSondageAudience::intervalleMs() const
{
    return std::clamp(m_reglages.Intervalle, 1, 60) * 60000;
}

void TSondageAudience::HorlogeEnvoiServeursTimer()
{
    lancer(false);
}

void TSondageAudience::ForcerMiseAJour(bool brut)
{
    lancer(brut);
}

void TSondageAudience::lancer(bool brut)
{
    if (m_listes.Serveurs.elements.isEmpty() || !SurveillanceAudienceConfiguree() || SondageEnCours())
        return;

    // The previous worker has ended its poll; its last synchronous call may
    // still be on its way, so it is released before the controls change.
    ArreterThread(ThreadServeurs, true);
    if (ThreadServeurs)
        return;

    TThreadServeurs::TParametres parametres;
    for (const TServeur &serveur : std::as_const(m_listes.Serveurs.elements))
        if (serveur.Actif)
            parametres.Serveurs.append(serveur);
    parametres.URLEnvoi = m_reglages.URLEnvoi.trimmed();
    parametres.Direct = !m_reglages.ScriptPHP;
    parametres.HoteServiceAudience = m_reglages.HoteServiceAudience;
    parametres.MotDePasse = m_reglages.MotDePasse;
    parametres.Brut = brut;
    parametres.DelaiLectureDirectMs = DelaiLectureDirectMs;
    parametres.DelaiLectureScriptMs = DelaiLectureScriptMs;

    HorlogeEnvoiServeurs.stop();
    if (ActiverForcerMAJ)
        ActiverForcerMAJ(false);
    auto *travail = DemarrerThread(
        ThreadServeurs, std::move(parametres),
        [this](TThreadServeurs &t) {
            EnregistrerResultats(t.Serveurs(), t.Resultat(), t.Occupe() == TThreadServeurs::kOccupeBrut);
        },
        [this](TThreadServeurs &) { TerminerSondage(); });
    if (!travail) {
        // No poll runs: the next one is tried at the usual interval.
        HorlogeEnvoiServeurs.start(intervalleMs());
        MettreAJourForcerMAJ();
    }
}

bool TSondageAudience::SurveillanceAudienceConfiguree() const
{
    return ondi::SurveillanceAudienceConfiguree(m_listes.Serveurs.elements, m_reglages);
}

bool TSondageAudience::SondageEnCours() const
{
    return ThreadServeurs && ThreadServeurs->Occupe() != TThreadServeurs::kLibre;
}

bool TSondageAudience::SurveillanceAudiencePrete() const
{
    return SurveillanceAudienceConfiguree() && !SondageEnCours();
}

bool TSondageAudience::MettreAJourForcerMAJ()
{
    const bool prete = SurveillanceAudiencePrete();
    if (ActiverForcerMAJ)
        ActiverForcerMAJ(prete);
    return prete;
}

void TSondageAudience::AppliquerIntervalle()
{
    if (HorlogeEnvoiServeurs.isActive() && !SondageEnCours())
        HorlogeEnvoiServeurs.start(intervalleMs());
}

int TSondageAudience::TotalAuditeurs() const
{
    return ondi::TotalAuditeurs(m_listes.Serveurs.elements, m_reglages.Outil);
}

bool TSondageAudience::EnregistrerResultats(const QList<TServeur> &copie, const QString &resultat, bool brut)
{
    if (brut && AfficherResultatBrut)
        AfficherResultatBrut(TexteResultatBrut(resultat));

    const bool accepte = ResultatComplet(resultat);
    bool stocke = true;
    QList<QPair<QString, QString>> alertes;
    bool serveursModifies = false;
    // A result whose item count is not the number of servers polled stores
    // nothing at all, not even the removal of this second's rows.
    const auto items = accepte ? AnalyserResultat(resultat, int(copie.size())) : std::nullopt;
    if (items) {
        const qint64 date = maintenant();
        // The availabilities shown come from the stored counters: put back
        // when nothing of this poll is stored.
        QList<QPair<TServeur *, double>> disponibilitesAvant;
        for (TServeur &s : m_listes.Serveurs.elements)
            disponibilitesAvant.append({&s, s.Disponibilite});
        // One nested level that ends with a commit even after an error: a
        // failure half-way keeps the rows and counters of the servers
        // already handled, which is what their in-memory figures already
        // say; the next poll writes again. A failed commit stores none of
        // them, and the poll is not reported as stored.
        std::optional<Transaction> transaction;
        try {
            transaction.emplace();
            Executer(QStringLiteral("DELETE FROM statistiques WHERE date=?"), {date});
            qint64 total = 0;
            int rang = 0;
            for (qsizetype i = 0; i < items->size(); ++i) {
                const TResultatServeur &item = items->at(i);
                const TServeur &source = copie.at(i);
                total += item.Auditeurs;

                TServeur *serveur = nullptr;
                for (TServeur &s : m_listes.Serveurs.elements) {
                    if (s.Id == source.Id) {
                        serveur = &s;
                        break;
                    }
                }
                if (serveur) {
                    serveur->Etat = item.Etat;
                    serveur->Slots = item.Slots;
                    serveur->Auditeurs = item.Auditeurs;
                    serveur->Bitrate = item.Bitrate;
                    serveur->Moyenne = item.Moyenne;
                    serveursModifies = true;
                }
                if (item.Etat != kEtatAudienceOK) {
                    const TServeur &nomme = serveur ? *serveur : source;
                    ++rang;
                    alertes.append({QStringLiteral("pseudo%1").arg(rang), nomme.Pseudo});
                    alertes.append({QStringLiteral("adresse%1").arg(rang), nomme.Adresse});
                }

                Executer(
                    QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, ?, ?)"),
                    {date, source.Id, item.Etat, item.Auditeurs});
                Executer(
                    item.Etat == kEtatAudienceOK
                        ? QStringLiteral("UPDATE serveurs SET bitrate=?, moyenne=?, slots=?, tests=tests+1, "
                                         "tests_ok=tests_ok+1 WHERE id=?")
                        : QStringLiteral("UPDATE serveurs SET bitrate=?, moyenne=?, slots=?, tests=tests+1 WHERE id=?"),
                    {item.Bitrate, item.Moyenne, item.Slots, source.Id});
                double disponibilite = -1.0;
                {
                    Requete lecture(QStringLiteral("SELECT tests, tests_ok FROM serveurs WHERE id=? LIMIT 1"));
                    lecture.lier(1, source.Id);
                    if (lecture.suivante())
                        disponibilite = Disponibilite(lecture.entier(0), lecture.entier(1));
                }
                if (serveur)
                    serveur->Disponibilite = disponibilite;
            }

            const QString cleRecord = QStringLiteral("record_auditeurs");
            if (LireConfiguration(cleRecord, QStringLiteral("0")).trimmed().toLongLong() < total) {
                EcrireConfiguration(cleRecord, QString::number(total));
                EcrireConfiguration(QStringLiteral("record_date"), QString::number(date));
            }
        } catch (...) {
        }
        stocke = transaction && transaction->valider();
        if (!stocke) {
            for (const auto &[serveur, disponibilite] : std::as_const(disponibilitesAvant))
                serveur->Disponibilite = disponibilite;
        }
    }

    if (serveursModifies && ServeursMisAJour)
        ServeursMisAJour();
    if (ActualiserAudience)
        ActualiserAudience();
    HorlogeEnvoiServeurs.start(intervalleMs());
    if (accepte && RedessinerGraphiqueActuel)
        RedessinerGraphiqueActuel();
    if (!alertes.isEmpty() && CompterAlerte)
        CompterAlerte(alertes);
    return accepte && stocke;
}

void TSondageAudience::TerminerSondage()
{
    // A poll stopped before its store leaves the timer stopped.
    if (!HorlogeEnvoiServeurs.isActive())
        HorlogeEnvoiServeurs.start(intervalleMs());
    MettreAJourForcerMAJ();
}

void TSondageAudience::Arreter()
{
    ArreterThread(ThreadServeurs, true);
}

} // namespace ondi
