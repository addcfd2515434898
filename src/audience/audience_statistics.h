// The statistics of the audience servers as the program runs them: the
// period computation and the outage journal, each in its worker slot, and
// the period totals of the grid's totals row. Lives on the main thread,
// inside the polling core (it works on the same server list).
#pragma once

#include "audience/audience_lists.h"
#include "audience/live_statistics.h"
#include "audience/outage_journal.h"
#include "audience/period_statistics.h"
#include "foundation/workers.h"

#include <QObject>

#include <functional>

namespace ondi {

class TStatistiquesAudience final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TStatistiquesAudience)

public:
    // The list must outlive this object.
    explicit TStatistiquesAudience(TListesAudience &listes);
    // Stops both workers (waiting), announcing nothing more.
    ~TStatistiquesAudience() override;

    // Registered by the shell under these names.
    EmplacementThread<TThreadGenerationStats> ThreadGenerationStats;
    EmplacementThread<TThreadGenerationLOG> ThreadGenerationLOG;

    // The totals row of the period grid.
    TTotauxStatistiques Totaux;

    // Now, local Unix seconds (default: the clock).
    std::function<qint64()> Maintenant;

    // Main thread only. A computation over period 1 to 5 on a copy of every
    // server; the totals go back to 0 at once. False when it could not
    // start (the slot is then empty).
    bool LancerStatistiques(int periode);
    // Stops the computation and waits for it: a stopped computation still
    // delivers what it computed (ResultatsStatistiques) before this returns.
    void ArreterStatistiques();
    // The journal worker at the lowest priority; the moment of its title
    // line is taken now. False when it could not start.
    bool LancerJournal(TParametresJournal parametres);
    void ArreterJournal();

    // The end of a computation, on the main thread: the totals and every
    // server's period figures (-1 for a server the copy does not hold).
    void AfficherResultats(const TResultatsStatistiques &resultats);

signals:
    // After AfficherResultats: the period's start and end, the peak (-1:
    // none).
    void ResultatsStatistiques(qint64 debut, qint64 fin, qint64 datePic);
    // The journal's text (empty when it failed).
    void JournalGenere(const QString &texte);

private:
    qint64 maintenant() const;

    TListesAudience &m_listes;
};

} // namespace ondi
