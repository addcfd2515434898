// The period statistics: the minimum, mean and maximum listeners of every
// server over the last 24 hours, 7, 30 or 365 days or the whole history,
// read from the polling records (`statistiques`), and the totals over the
// poll dates with the date of the peak. Computed by a worker on the shared
// connection; the results reach the main thread through its synchronous
// call.
#pragma once

#include "audience/audience_lists.h"
#include "audience/live_statistics.h"
#include "foundation/workers.h"

#include <QList>

#include <functional>
#include <optional>

namespace ondi {

// The items of the period list: 0 the live grid, 1 to 4 the last 24, 168,
// 720 and 8760 hours, 5 the whole history.
inline constexpr int kPeriodeActuelle = 0;
inline constexpr int kPeriodeGlobale = 5;
inline constexpr int kNombrePeriodes = 6;
// The hours an item covers; 0 for the live grid and the whole history.
int HeuresPeriode(int periode);

struct TResultatsStatistiques
{
    // The end of the period (local Unix seconds) and its start: end − hours
    // × 3600, or for the whole history the first record's date (0 without
    // any).
    qint64 Fin = 0;
    qint64 Debut = 0;
    bool HistoriqueComplet = false;
    // The copy of every server: with its figures (0, 0, 0 without records)
    // once the computation is through, else with what it held.
    QList<TServeur> Serveurs;
    TTotauxStatistiques Totaux;
    // The date of the highest total (the latest among equal ones); -1 when
    // the period holds no record, 0 when the computation was stopped before
    // the totals.
    qint64 DatePic = 0;
};

// The records are read this many seconds at a time, so that the shared
// connection is free between two slices and a stop is heard.
inline constexpr qint64 kTrancheStatistiques = 86400;
// The last moment of the slice that starts at debut, at most fin.
inline qint64 finTranche(qint64 debut, qint64 fin)
{
    return debut > fin - kTrancheStatistiques + 1 ? fin : debut + kTrancheStatistiques - 1;
}
// The first record date after apres and not after fin (of one server, or
// of all for -1); none when there is none or the query failed.
std::optional<qint64> ProchaineDateStatistiques(qint64 apres, qint64 fin, qint64 serveur = -1);

// The computation on the shared connection, over the enabled and disabled
// servers still in `serveurs`, records in state 3 only. One pass over the
// records gives every server's figures and the totals at its end; arret is
// asked between two slices of it: a computation stopped there leaves every
// server as it was (none is computed yet) and the totals at 0, and one
// stopped after the pass keeps all it computed. A slice whose reading fails
// is left out.
void CalculerStatistiques(TResultatsStatistiques &resultats, const std::function<bool()> &arret);

class TThreadGenerationStats final : public TThreadTravail
{
public:
    // Runs on the main thread through the worker's synchronous call, once
    // the computation has ended or was stopped.
    using TRappel = std::function<void(TThreadGenerationStats &)>;

    // fin: now, local Unix seconds; periode: 1 to 5; serveurs: every server
    // (enabled or not) with the period figures it holds.
    TThreadGenerationStats(qint64 fin, int periode, QList<TServeur> serveurs, TRappel afficherResultats);

    const TResultatsStatistiques &Resultats() const { return m_resultats; }

protected:
    void Executer() override;

private:
    TResultatsStatistiques m_resultats;
    TRappel m_afficherResultats;
};

} // namespace ondi
