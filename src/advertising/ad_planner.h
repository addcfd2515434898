// The ad planner: the week map of the minutes where a break may stand, the
// planning of one day in memory, and the run over the requested periods on
// the open database. The patterns and ranking lists it builds on are in
// ad_patterns.h; the worker that runs it and the core that takes re-planning
// requests are in ad_planning_core.h.
//
// Everything random goes through a TAleatoire and everything timed through
// injected clocks, so a run can be replayed exactly.
#pragma once

#include "advertising/ad_model.h"
#include "advertising/ad_patterns.h"
#include "foundation/configuration_keys.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace ondi {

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
    // The breaks up to this moment (local Unix seconds) are already in the
    // playout software's hands: their spots stay as planned, and count as
    // aired for their day's quotas.
    qint64 EcransPrepares = 0;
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

} // namespace ondi
