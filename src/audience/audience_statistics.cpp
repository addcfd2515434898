/*
 * Runs the period computation and the outage journal in one worker slot each, and brings their
 * results back as signals. A computation works on a copy of the servers; AfficherResultats then
 * merges its figures into the live list and announces them. Stopping either worker waits for its
 * end.
 */
#include "audience/audience_statistics.h"

#include "foundation/dates.h"

namespace ondi {

TStatistiquesAudience::TStatistiquesAudience(TListesAudience &listes)
    : m_listes(listes)
{
}

TStatistiquesAudience::~TStatistiquesAudience()
{
    // The workers' last synchronous calls still run while they stop; their
    // listeners may be going away.
    blockSignals(true);
    ArreterThread(ThreadGenerationStats, true);
    ArreterThread(ThreadGenerationLOG, true);
}

qint64 TStatistiquesAudience::maintenant() const
{
    return Maintenant ? Maintenant() : MaintenantUnixLocale();
}

bool TStatistiquesAudience::LancerStatistiques(int periode)
{
    InitialiserTotauxStatistiques(Totaux);
    // The current period and numbers out of range need no computation; the one under way is
    // stopped, and the slot stays empty.
    if (periode <= kPeriodeActuelle || periode >= kNombrePeriodes) {
        ArreterThread(ThreadGenerationStats, true);
        return false;
    }
    return DemarrerThread(ThreadGenerationStats, maintenant(), periode, m_listes.Serveurs.elements,
                          [this](TThreadGenerationStats &t) { AfficherResultats(t.Resultats()); })
        != nullptr;
}

void TStatistiquesAudience::ArreterStatistiques()
{
    ArreterThread(ThreadGenerationStats, true);
}

bool TStatistiquesAudience::LancerJournal(TParametresJournal parametres)
{
    // This replaces whatever moment the caller put in; the parameters are taken by value, so the
    // caller's own stay as they were.
    parametres.Maintenant = maintenant();
    return DemarrerThread(ThreadGenerationLOG, parametres,
                          [this](TThreadGenerationLOG &t) { emit JournalGenere(t.Journal()); })
        != nullptr;
}

void TStatistiquesAudience::ArreterJournal()
{
    ArreterThread(ThreadGenerationLOG, true);
}

void TStatistiquesAudience::AfficherResultats(const TResultatsStatistiques &r)
{
    Totaux = r.Totaux;
    // Servers are matched by id, since the list may have changed during the computation. If the
    // copy holds 3 and 5 and the list now holds 5 and 8, server 5 gets its figures, 8 shows -1 and
    // those of 3 are dropped.
    for (TServeur &s : m_listes.Serveurs.elements) {
        s.AuditeursMin = -1;
        s.AuditeursMoyen = -1;
        s.AuditeursMax = -1;
        for (const TServeur &copie : r.Serveurs) {
            if (copie.Id != s.Id)
                continue;
            s.AuditeursMin = copie.AuditeursMin;
            s.AuditeursMoyen = copie.AuditeursMoyen;
            s.AuditeursMax = copie.AuditeursMax;
            break;
        }
    }
    emit ResultatsStatistiques(r.Debut, r.Fin, r.DatePic);
}

} // namespace ondi
