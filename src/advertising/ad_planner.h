// The ad planner: the break patterns and the self-promotion table, the
// ranking lists with their tie shuffle, the planning of one day in memory,
// the run over the requested periods on the open database, the worker that
// runs it off the main thread, and the core that takes re-planning requests
// and starts the worker when one falls due.
//
// Everything random goes through a TAleatoire and everything timed through
// injected clocks, so a run can be replayed exactly.
#pragma once

#include "advertising/ad_model.h"
#include "foundation/configuration_keys.h"
#include "foundation/workers.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace ondi {

// random(m): 0 to m - 1 (m >= 1).
using TAleatoire = std::function<int(int m)>;
// The process-wide generator (seeded once by the system).
TAleatoire AleatoireSysteme();

// --- Break patterns ----------------------------------------------------------

// "P" advertiser spot, "A" self-promotion, "I" intro, "F" end jingle, "L"
// sound logo. n spots of which k self-promotions.
QString SchemaEcran(int n, int k, bool intro = false, bool fin = false, bool logo = false);
// The same with one self-promotion per r advertiser spots.
QString SchemaEcranRepartition(int n, int r, bool intro = false, bool fin = false, bool logo = false);
// Entry p: the self-promotions that go with p advertiser spots in a break of
// at most maximum spots. The last index is the most advertiser spots a break
// may hold.
QList<int> CalculerTableAutopromotions(int r, int maximum);
int CompterCaractere(QChar lettre, const QString &texte);

// --- Ranking lists -------------------------------------------------------------

void AjouterClassement(TClassement &liste, qint64 index, int cle, bool autopromotion);
int ComparerClesCroissantes(const TClassementObject &a, const TClassementObject &b);
int ComparerClesDecroissantes(const TClassementObject &a, const TClassementObject &b);
// Sorts by key (stable), then shuffles every run of equal keys.
void TrierClassement(TClassement &liste, bool decroissant, const TAleatoire &aleatoire);
// Shuffles [premier, dernier] and, when it holds self-promotions, moves them
// to the "A" places of SchemaEcran(run length, their number).
void MelangerSerie(TClassement &liste, int premier, int dernier, const TAleatoire &aleatoire);

// --- Week map ------------------------------------------------------------------

// One cell per minute of the week, Monday 00:00 first; true where a break
// may stand.
using TCarteSemaine = std::array<bool, 7 * 1440>;
// Every minute allowed but the times (start and end minutes included) of the
// given planning texts (those of the broadcasts without advertising).
// Minutes outside the day are brought into 0..1439.
TCarteSemaine CarteSemainePublicites(const QStringList &planningsSansPublicite);
// The ad minutes of a settings list, ascending and each once: an item that
// is no number reads as 0; items outside 0..59 are left out.
QList<int> MinutesPublicites(const QStringList &items);
// The break times of day d (00:00:00 or a later start in the day), in order.
QList<qint64> EcransDuJour(qint64 d, const QList<int> &minutes, const TCarteSemaine &carte);

// --- One day in memory -----------------------------------------------------------

// A campaign row as the day's query returns it.
struct TCampagneJour
{
    qint64 Id = 0;
    int Quantite = 0;
    qint64 PeriodeDebut = 0;
    qint64 PeriodeFin = 0;
    int Heures = 0;         // bit h: hour h allowed
    qint64 IdAnnonceur = 0; // 0: self-promotion
    int Degre = 0;
    QString NomCampagne;
    QString NomAnnonceur; // empty for self-promotions
};

// One entry of the day's campaign table.
struct TQuotaCampagne
{
    qint64 Id = 0;
    int Restant = 0; // spots still wanted today
    int Places = 0;  // breaks that hold the campaign now
    int Degre = 0;
    bool Autopromotion = false;
};

// Fills the day (whose Debut is set and whose breaks are empty) with breaks
// at the given times and their spots. diffuses: spots already aired earlier
// that day, per campaign id. maximum: spots per break (0..20); table: the
// self-promotion table of (ratio, maximum).
void PlanifierJourPublicitaire(TJourPublicitaire &jour, const QList<qint64> &ecrans,
                               const QList<TCampagneJour> &campagnes, const QHash<qint64, int> &diffuses, int maximum,
                               const QList<int> &table, const TAleatoire &aleatoire);

// --- A run over the requested periods ----------------------------------------------

struct TReglagesCalculPublicites
{
    int Maximum = 5;    // brought into 0..20
    int Ratio = 3;      // brought into 1..20
    QList<int> Minutes; // ascending, 0..59
    THoraires Periodes;
    int JoursAPlanifier = kJoursPublicitesDefaut;
    int Masque = 127; // weekdays, bit 0 Monday
};

struct TContexteCalculPublicites
{
    std::function<qint64()> Maintenant; // local Unix seconds; the system clock when empty
    TAleatoire Aleatoire;               // AleatoireSysteme() when empty
};

struct TBilanCalculPublicites
{
    bool Reussi = true;
    QString Erreur;
    // The periods not written (the failed one and those after it), to be
    // asked again with the run's mask.
    THoraires PeriodesNonEcrites;
    int Masque = 0;
};

// Plans the periods now, on the open database, on the calling thread. Each
// period is planned and written in one transaction: its deletions and
// insertions land together or not at all. Stops at the first error. Leaves
// pub_requete alone (the request was taken from it before the run).
TBilanCalculPublicites CalculerPublicites(const TReglagesCalculPublicites &reglages,
                                          const TContexteCalculPublicites &contexte = {});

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
    // first call).
    bool Verifier(qint64 locale, qint64 monotoneMs);

private:
    bool m_initialise = false;
    qint64 m_locale = 0;
    qint64 m_monotoneMs = 0;
};

// --- The core of the run ---------------------------------------------------------------

class TPlanificationPublicites final
{
    Q_DISABLE_COPY_MOVE(TPlanificationPublicites)

public:
    TPlanificationPublicites() = default;
    ~TPlanificationPublicites();

    // "Publicités Jours" (Publicites_Programmation_Recalculer_Jours), 3..31.
    int JoursAPlanifier = kJoursPublicitesDefaut;
    TClesConfiguration ClesConfiguration();

    TProgrammationPublicites ProgrammationPublicites;
    EmplacementThread<TThreadCalculPublicites> ThreadCalculPublicites;

    // --- What the planner asks of the rest of the program (each optional) ---
    std::function<qint64()> Maintenant;         // local Unix seconds
    std::function<qint64()> MonotoneMs;         // a steady clock, ms
    TAleatoire Aleatoire;                       // the planner's random source
    std::function<bool()> HorlogeActive;        // the main clock runs (true when empty)
    std::function<int()> SpotsMaximum;          // PubConfig_SpotsMaximum (5 when empty)
    std::function<int()> SpotsAutopromotions;   // PubConfig_SpotsAutopromotions (3 when empty)
    std::function<QStringList()> MinutesEcrans; // the items of PubConfig_Minutes
    // The "Recalculer" button Publicites_Programmation_Recalculer.
    std::function<void(bool actif)> ActiverRecalculer;
    // The programme page's tab image; 7 while a request is pending or runs.
    std::function<void(int image)> ImageOngletProgrammation;
    // At the end of a run that went through.
    std::function<void()> ConstruireArbreProgrammation;
    std::function<void(bool complet)> EnvoyerRapportPublicitesWeb;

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

    bool CalculEnCours() const { return ThreadCalculPublicites.Occupe(); }
    bool RecalculEnAttente() const { return ProgrammationPublicites.EnAttente; }

    // Main thread, once a run is over (the worker calls it).
    void TerminerCalculPublicites(const TBilanCalculPublicites &bilan);

    // A failed run's periods come back, due this many seconds later.
    static constexpr int kDelaiNouvelEssai = 60;
    // The programme tab's image while a request is pending or runs.
    static constexpr int kImageOngletEnAttente = 7;
    // ... and after a run that failed with nothing left to ask again.
    static constexpr int kImageOngletErreur = 6;

private:
    qint64 maintenant() const;
    void verifierHorloge();
    void definirImage(int image);
    void activerRecalculer(bool actif);

    TDetecteurChangementHorloge m_detecteur;
    bool m_fin = false; // being destroyed: a run's end changes nothing
};

} // namespace ondi
