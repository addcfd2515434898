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
    // The copy of every server; those the computation reached hold their
    // figures (0, 0, 0 without records), the others what they held.
    QList<TServeur> Serveurs;
    TTotauxStatistiques Totaux;
    // The date of the highest total (the latest among equal ones); -1 when
    // the period holds no record, 0 when the computation was stopped before
    // the totals.
    qint64 DatePic = 0;
};

// The computation on the shared connection; arret is asked between two
// servers. A failing statement is skipped (its figures stay as they were).
// A stopped computation leaves the totals at 0.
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
