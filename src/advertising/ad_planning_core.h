// The ad planner's worker, the detector of a change of the system clock, and
// the core that takes re-planning requests on the main thread and starts the
// worker when one falls due. What a run does is in ad_planner.h.
#pragma once

#include "advertising/ad_config_rules.h"
#include "advertising/ad_global_report.h"
#include "advertising/ad_model.h"
#include "advertising/ad_planner.h"
#include "advertising/ad_trees.h"
#include "advertising/advertiser_report.h"
#include "advertising/ad_web_report.h"
#include "foundation/configuration_keys.h"
#include "foundation/workers.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace ondi {

// --- The worker --------------------------------------------------------------------

class TThreadCalculPublicites final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadCalculPublicites)

public:
    // terminer runs on the main thread when the run is over (also after an
    // error).
    using Terminer = std::function<void(const TBilanCalculPublicites &)>;
    TThreadCalculPublicites(TReglagesCalculPublicites reglages, TContexteCalculPublicites contexte, Terminer terminer);

    const TReglagesCalculPublicites &Reglages() const { return m_reglages; }

protected:
    void Executer() override;

private:
    TReglagesCalculPublicites m_reglages;
    TContexteCalculPublicites m_contexte;
    Terminer m_terminer;
};

// --- A change of the system clock ---------------------------------------------------

// Compares how far the local wall clock and a monotonic clock moved between
// two checks: a manual setting, a time-zone or a daylight-saving change, or a
// resume from suspend shows as a gap between the two.
class TDetecteurChangementHorloge final
{
public:
    static constexpr qint64 kToleranceMs = 2500;

    // True when the wall clock jumped since the previous call (never on the
    // first call). locale is the local reading, vrai the true instant (UTC
    // Unix seconds): a local reading that moved only as the time-zone's own
    // rules move it (the daylight-saving changes) is no jump; the plan is
    // kept in local readings that stay what they were. The true instant is
    // taken from the local reading when not given.
    bool Verifier(qint64 locale, qint64 monotoneMs);
    bool Verifier(qint64 locale, qint64 vrai, qint64 monotoneMs);

private:
    bool m_initialise = false;
    qint64 m_locale = 0;
    qint64 m_vrai = 0;
    qint64 m_monotoneMs = 0;
};

// --- The core of the run ---------------------------------------------------------------

// Lives on the main thread and announces there (a run's end reaches it
// through the worker's synchronous call).
class TPlanificationPublicites final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPlanificationPublicites)

public:
    TPlanificationPublicites();
    ~TPlanificationPublicites() override;

    // "Publicités Jours" (Publicites_Programmation_Recalculer_Jours), 3..31.
    int JoursAPlanifier = kJoursPublicitesDefaut;
    // The advertising page's settings and the interface last applied.
    TConfigurationPublicites Configuration;
    // The programme and history trees' display settings.
    TReglagesArbresPublicites Arbres;
    // The advertisers' web report: it sends while the advertising tool is
    // on, at each request of EnvoyerRapportPublicitesWeb.
    TRapportPublicitesWeb RapportWeb;
    // The global CSV report; its programme section covers JoursAPlanifier.
    TRapportPubliciteGlobal RapportGlobal;
    // "Publicités Jours", the keys of Configuration, of Arbres, of the web
    // report and of the global report.
    TClesConfiguration ClesConfiguration();

    TProgrammationPublicites ProgrammationPublicites;
    EmplacementThread<TThreadCalculPublicites> ThreadCalculPublicites;
    // The per-advertiser report and the advertiser name search.
    TRapportAnnonceur RapportAnnonceur;

    // --- What the planner asks of the rest of the program (each optional) ---
    std::function<qint64()> Maintenant; // local Unix seconds
    // Its true instant (UTC Unix seconds); taken from Maintenant when empty.
    std::function<qint64()> MaintenantVrai;
    std::function<qint64()> MonotoneMs;         // a steady clock, ms
    TAleatoire Aleatoire;                       // the planner's random source
    std::function<bool()> HorlogeActive;        // the main clock runs (true when empty)
    std::function<int()> SpotsMaximum;          // PubConfig_SpotsMaximum (5 when empty)
    std::function<int()> SpotsAutopromotions;   // PubConfig_SpotsAutopromotions (3 when empty)
    std::function<QStringList()> MinutesEcrans; // the items of PubConfig_Minutes
    // The latest break already prepared for the playout software (local
    // Unix seconds, 0 when empty): a re-planning starts after it.
    std::function<qint64()> EcransPrepares;

    // A re-planning of [Debut, Fin] (-1: from the next minute / to the
    // horizon) on the weekdays of Jours, due Delai seconds from now.
    void DemanderRecalculPublicites(qint64 Debut, qint64 Fin, int Jours, int Delai);
    // Start-up: takes the stored request. True when it is pending (it has a
    // period); the programme tree is then built by the run.
    bool ChargerRequetePublicites();
    // Each main-clock second: checks the system clock, then starts the
    // planner when the request is due and no run is busy.
    void LancerCalculPublicites();
    // The system clock was changed.
    void WMTimeChange();

    // A run was started and has not ended yet. Its end is announced from
    // within the worker's last synchronous call, while its slot still counts
    // as busy: from then on the run is over for the programme tab.
    bool CalculEnCours() const { return m_calculEnCours && ThreadCalculPublicites.Occupe(); }
    bool RecalculEnAttente() const { return ProgrammationPublicites.EnAttente; }

    // Main thread, once a run is over (the worker calls it).
    void TerminerCalculPublicites(const TBilanCalculPublicites &bilan);

    // A failed run's periods come back, due this many seconds later.
    static constexpr int kDelaiNouvelEssai = 60;
    // The programme tab's image while a request is pending or runs.
    static constexpr int kImageOngletEnAttente = 7;
    // ... and after a run that failed with nothing left to ask again.
    static constexpr int kImageOngletErreur = 6;

signals:
    // The "Recalculer" button Publicites_Programmation_Recalculer.
    void ActiverRecalculer(bool actif);
    // The programme page's tab image; 7 while a request is pending or runs.
    void ImageOngletProgrammation(int image);
    // At the end of a run that went through.
    void ConstruireArbreProgrammation();
    void EnvoyerRapportPublicitesWeb(bool complet);

private:
    qint64 maintenant() const;
    void verifierHorloge();
    void definirImage(int image);
    void activerRecalculer(bool actif);

    TDetecteurChangementHorloge m_detecteur;
    bool m_fin = false; // being destroyed: a run's end changes nothing
    bool m_calculEnCours = false;
};

} // namespace ondi
