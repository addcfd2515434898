// The listener polling of the audience servers: the worker and the core.
#include "audience/listener_polling.h"

#include "audience/polling_reading.h"
#include "foundation/configuration.h"
#include "foundation/database.h"
#include "foundation/dates.h"
#include "foundation/http.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <QElapsedTimer>

namespace ondi {

using lecture_sondage::ResultatComplet;

namespace {

void PreparerClient(TIDHttp &http, const TServeur &serveur, int delaiLectureMs, int delaiMaximalMs)
{
    http.ReadTimeout = delaiLectureMs;
    http.DelaiMaximal = delaiMaximalMs;
    http.HandleRedirects = true;
    http.RedirectMaximum = kRedirectionsDirectMax;
    http.TailleMaximale = kTailleReponseMax;
    http.EnTetes = {{QByteArrayLiteral("Authorization"), AutorisationAudience(serveur)}};
}

} // namespace

// --- The worker -------------------------------------------------------------------------

TThreadServeurs::TThreadServeurs(TParametres parametres, TRappel enregistrer, TRappel terminer)
    : m_parametres(std::move(parametres))
    , m_enregistrer(std::move(enregistrer))
    , m_terminer(std::move(terminer))
    , m_occupe(m_parametres.Brut ? kOccupeBrut : kOccupe)
{
}

TResultatServeur TThreadServeurs::SonderServeur(const TServeur &serveur, const QString &hoteService, int delaiLectureMs,
                                                int delaiMaximalMs)
{
    TResultatServeur sansReponse;
    sansReponse.Etat = kEtatAudienceSansReponse;
    const QString url = UrlSondageDirect(serveur, hoteService);
    if (url.isEmpty())
        return sansReponse;

    QByteArray corps;
    try {
        TIDHttp http;
        PreparerClient(http, serveur, delaiLectureMs, delaiMaximalMs);
        corps = http.Get(url);
    } catch (...) {
        return sansReponse;
    }
    TResultatServeur resultat = AnalyserReponseServeur(serveur, TexteReponse(corps));

    if (serveur.TypeServeur == kTypeAudienceIcecast && resultat.Etat == kEtatAudienceOK) {
        // Without the listener list the server is still up: its listeners
        // and average stay 0. A list that came but does not read (too large
        // for the XML reader, or without a tag) is an unreadable answer: a
        // count of 0 would go into the statistics as if it were true.
        QString liste;
        try {
            TIDHttp http;
            PreparerClient(http, serveur, delaiLectureMs, delaiMaximalMs);
            liste = TexteReponse(http.Get(UrlListeClientsIcecast(serveur)));
        } catch (...) {
            return resultat;
        }
        if (!AnalyserListeClientsIcecast(liste, resultat.Auditeurs, resultat.Moyenne)) {
            TResultatServeur illisible;
            illisible.Etat = kEtatAudienceIlisible;
            return illisible;
        }
    }
    return resultat;
}

QString TThreadServeurs::SonderParScript(const QList<TServeur> &serveurs, const QString &url, const QString &motDePasse,
                                         int delaiLectureMs, int delaiMaximalMs)
{
    try {
        TIDHttp http;
        http.ReadTimeout = delaiLectureMs;
        http.DelaiMaximal = delaiMaximalMs;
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
    // What is left of the poll's allowance (0: none set, no limit).
    QElapsedTimer chrono;
    chrono.start();
    const auto reste = [&]() -> qint64 {
        return m_parametres.DureeMaximaleMs > 0 ? m_parametres.DureeMaximaleMs - chrono.elapsed() : 0;
    };
    if (m_parametres.Direct) {
        QList<TResultatServeur> resultats;
        for (const TServeur &serveur : std::as_const(m_parametres.Serveurs)) {
            if (Termine())
                break;
            qint64 delai = m_parametres.DelaiMaximalDirectMs;
            if (m_parametres.DureeMaximaleMs > 0)
                delai = delai > 0 ? std::min(delai, reste()) : reste();
            // Past the allowance, the servers left are not asked: no answer.
            if (m_parametres.DureeMaximaleMs > 0 && delai <= 0) {
                TResultatServeur sansReponse;
                sansReponse.Etat = kEtatAudienceSansReponse;
                resultats.append(sansReponse);
                continue;
            }
            resultats.append(SonderServeur(serveur, m_parametres.HoteServiceAudience, m_parametres.DelaiLectureDirectMs,
                                           int(delai)));
        }
        if (!Termine())
            m_resultat = TexteResultat(resultats);
    } else {
        m_resultat = SonderParScript(m_parametres.Serveurs, m_parametres.URLEnvoi.trimmed(), m_parametres.MotDePasse,
                                     m_parametres.DelaiLectureScriptMs,
                                     m_parametres.DureeMaximaleMs > 0 ? int(std::max<qint64>(reste(), 1))
                                                                      : kDelaiMaximalDefautMs);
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

TSondageAudience::TSondageAudience(TListesAudience &listes, TReglagesAudience &reglages)
    : Alertes(reglages.Alertes)
    , Statistiques(listes)
    , m_listes(listes)
    , m_reglages(reglages)
{
    // Only accepted polls announce failing servers, so only they count
    // towards the servers' alert.
    connect(this, &TSondageAudience::CompterAlerte, &Alertes, &TAlertes::CompterAlerte);
    Alertes.MotDePasse = [this] { return m_reglages.MotDePasse; };
    Statistiques.Maintenant = [this] { return maintenant(); };
    HorlogeEnvoiServeurs.setObjectName(QStringLiteral("HorlogeEnvoiServeurs"));
    HorlogeEnvoiServeurs.setInterval(kIntervalleDemarrageMs);
    QObject::connect(&HorlogeEnvoiServeurs, &QTimer::timeout, [this] { HorlogeEnvoiServeursTimer(); });
}

TSondageAudience::~TSondageAudience()
{
    // The end of a poll stopped here announces nothing: its listeners may
    // be going away with the window.
    blockSignals(true);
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
    parametres.DelaiMaximalDirectMs = DelaiMaximalDirectMs;
    parametres.DureeMaximaleMs = intervalleMs() - kMargeSondageMs;

    HorlogeEnvoiServeurs.stop();
    emit ActiverForcerMAJ(false);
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
    emit ActiverForcerMAJ(prete);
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
    if (brut)
        emit AfficherResultatBrut(TexteResultatBrut(resultat));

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

    if (serveursModifies)
        emit ServeursMisAJour();
    emit ActualiserAudience();
    HorlogeEnvoiServeurs.start(intervalleMs());
    if (accepte)
        emit RedessinerGraphiqueActuel();
    if (!alertes.isEmpty())
        emit CompterAlerte(alertes);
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