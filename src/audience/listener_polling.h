// The listener polling of the audience servers: the worker that runs one
// poll and the core that schedules the polls and stores their results on
// the main thread. What is asked of each server is in polling_requests.h,
// how its answer reads in polling_answers.h, and the result text both
// polling paths produce in polling_result.h (included here for the users
// of the polling).
#pragma once

#include "audience/alerts.h"
#include "audience/audience_statistics.h"
#include "audience/audience_settings.h"
#include "audience/polling_answers.h"
#include "audience/polling_requests.h"
#include "audience/polling_result.h"
#include "audience/audience_lists.h"
#include "foundation/http.h"
#include "foundation/workers.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>

namespace ondi {

inline constexpr int kDelaiLectureDirectMs = 5000;
inline constexpr int kRedirectionsDirectMax = 1;
inline constexpr int kDelaiLectureScriptMs = 50000;
inline constexpr int kRedirectionsScriptMax = 2;
inline constexpr int kIntervalleDemarrageMs = 1000;
// A reply longer than this fails its request (state 2, or no result in
// script mode): an address typed with the stream's port instead of the
// admin port sends audio without end, and never trips the read time-out.
// Status pages and listener lists of large servers stay far below it.
inline constexpr qint64 kTailleReponseMax = 8 * 1024 * 1024;
// A poll must end within its period, so that a server that trickles its
// answer is recorded as an outage (and counted for the alert) like a silent
// one. Each direct request gets at most kDelaiMaximalDirectMs (time for the
// largest status page over a slow line) and never more than what is left
// of the poll's allowance: its period less kMargeSondageMs for the store.
inline constexpr int kDelaiMaximalDirectMs = 30000;
inline constexpr int kMargeSondageMs = 5000;

// --- The worker -------------------------------------------------------------------------

// One poll of the enabled servers.
class TThreadServeurs final : public TThreadTravail
{
public:
    enum : int { kLibre = 0, kOccupe = 1, kOccupeBrut = 2 };

    struct TParametres
    {
        QList<TServeur> Serveurs; // the enabled servers, in list order
        QString URLEnvoi;         // the script's address
        bool Direct = true;
        QString HoteServiceAudience;
        QString MotDePasse; // the script's shared password
        bool Brut = false;  // show the raw result
        int DelaiLectureDirectMs = kDelaiLectureDirectMs;
        int DelaiLectureScriptMs = kDelaiLectureScriptMs;
        int DelaiMaximalDirectMs = kDelaiMaximalDirectMs;
        // The whole poll's allowance; 0: none but each request's own deadline.
        int DureeMaximaleMs = 0;
    };
    // Run on the main thread through synchronous calls.
    using TRappel = std::function<void(TThreadServeurs &)>;

    TThreadServeurs(TParametres parametres, TRappel enregistrer, TRappel terminer);

    const TParametres &Parametres() const { return m_parametres; }
    // The copy of the servers: emptied at the end of the run.
    const QList<TServeur> &Serveurs() const { return m_parametres.Serveurs; }
    // The result text (the script's reply in script mode).
    const QString &Resultat() const { return m_resultat; }
    // kLibre, kOccupe or kOccupeBrut; read from any thread.
    int Occupe() const { return m_occupe.load(); }

    // One server asked from this computer (outside any thread).
    static TResultatServeur SonderServeur(const TServeur &serveur, const QString &hoteService, int delaiLectureMs,
                                          int delaiMaximalMs = kDelaiMaximalDirectMs);
    // The script asked for every server; empty on any failure.
    static QString SonderParScript(const QList<TServeur> &serveurs, const QString &url, const QString &motDePasse,
                                   int delaiLectureMs, int delaiMaximalMs = kDelaiMaximalDefautMs);

protected:
    void Executer() override;

private:
    TParametres m_parametres;
    TRappel m_enregistrer;
    TRappel m_terminer;
    QString m_resultat;
    std::atomic<int> m_occupe;
};

// --- The core ---------------------------------------------------------------------------

// Schedules the polls and stores their results; lives on the main thread and
// is owned by the main window. The lists and the settings belong to the
// window and outlive this object.
class TSondageAudience final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSondageAudience)

public:
    TSondageAudience(TListesAudience &listes, TReglagesAudience &reglages);
    // Stops a poll under way (waiting for it).
    ~TSondageAudience();

    // Registered by the shell under the name "ThreadServeurs".
    EmplacementThread<TThreadServeurs> ThreadServeurs;
    // Started by the program once the servers are loaded, at 1000 ms for the
    // first poll; stopped while a poll runs, re-armed at Intervalle minutes
    // by each store.
    QTimer HorlogeEnvoiServeurs;

    // The alerts of the three kinds, with the servers' failure count fed by
    // CompterAlerte; its settings are reglages.Alertes.
    TAlertes Alertes;

    // The period statistics and the outage journal over the same servers.
    TStatistiquesAudience Statistiques;

    // Read time-outs of the next polls, and the deadline of each direct
    // request (the poll as a whole ends within its period).
    int DelaiLectureDirectMs = kDelaiLectureDirectMs;
    int DelaiLectureScriptMs = kDelaiLectureScriptMs;
    int DelaiMaximalDirectMs = kDelaiMaximalDirectMs;

    // --- What the polling asks of the rest of the program (optional) ---
    std::function<qint64()> Maintenant; // local Unix seconds

    // The timer's handler: starts a poll when one may run.
    void HorlogeEnvoiServeursTimer();
    // "Forcer màj"; brut (Ctrl held) shows the raw result.
    void ForcerMiseAJour(bool brut);

    bool SurveillanceAudienceConfiguree() const;
    bool SondageEnCours() const;
    bool SurveillanceAudiencePrete() const;
    // Emits ActiverForcerMAJ with SurveillanceAudiencePrete(); the page calls
    // it after each change of the list, the tool box, the mode or the
    // script address.
    bool MettreAJourForcerMAJ();
    // A new interval: applied at once unless a poll runs (it then applies
    // when the poll ends).
    void AppliquerIntervalle();
    int TotalAuditeurs() const;

    // The store of one poll's result (main thread). True when the result
    // was accepted (it ends with two NULs) and its figures, if it held one
    // per server polled, were committed; a failed commit stores nothing and
    // gives false.
    bool EnregistrerResultats(const QList<TServeur> &copie, const QString &resultat, bool brut);
    // The end of a poll: "Forcer màj" follows SurveillanceAudiencePrete().
    void TerminerSondage();

    // Stops a poll under way (shutdown).
    void Arreter();

signals:
    // Every signal is emitted on the main thread: the poll's store and end
    // reach it through the worker's synchronous calls.
    void ActualiserAudience();                       // the audience views
    void ActiverForcerMAJ(bool actif);               // enabled state of "Forcer màj"
    void AfficherResultatBrut(const QString &texte); // the script viewer
    // The failing servers of an accepted poll: ("pseudo"+n, name), ("adresse"+n,
    // address), n from 1.
    void CompterAlerte(const QList<QPair<QString, QString>> &alertes);
    // After an accepted poll; the charts page redraws when "Suivi en temps
    // réel" is on.
    void RedessinerGraphiqueActuel();
    // After the store changed the in-memory servers (the list repaints).
    void ServeursMisAJour();

private:
    void lancer(bool brut);
    qint64 maintenant() const;
    int intervalleMs() const;

    TListesAudience &m_listes;
    TReglagesAudience &m_reglages;
};

} // namespace ondi