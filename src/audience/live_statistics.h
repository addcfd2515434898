// What the two grids of the statistics page show, as texts and sort keys
// computed from the servers and the tool box alone: the live grid (the
// figures of the last poll with their totals row) and the period grid (the
// minimum, mean and maximum of each server over a period, with the period
// totals). The page only lays these out and colours them.
#pragma once

#include "audience/audience_lists.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ondi {

// The two grids of the page, for what they share (sorting).
enum class TGrilleAudience { Directe, Cumul };

inline constexpr int kColonnesGrilleDirecte = 8;
inline constexpr int kColonnesGrilleCumul = 4;

// --- The live grid (pure) ----------------------------------------------------------------

// The totals of the last poll over the enabled servers in state 3 (nothing
// counts while the tool is off). 64-bit: a server may report a capacity as
// large as 32 bits hold.
struct TTotauxDirects
{
    qint64 Auditeurs = 0;
    // The sum of the servers' slots (a negative count adds nothing).
    qint64 Capacite = 0;
    // The listeners of the servers that report a slot count (slots >= 0).
    qint64 Charge = 0;
    // The listener-weighted mean listening time of the servers that report
    // one (seconds); 0 when those servers have no listener.
    int EcouteMoyenne = 0;
};
TTotauxDirects CalculerTotauxDirects(const QList<TServeur> &serveurs, bool outil);

// The eight cells of the totals row and of one server's row (column 0 is
// "Total" or the server's display name).
QStringList CellulesTotauxDirects(const QList<TServeur> &serveurs, bool outil);
QStringList CellulesServeurDirect(const TServeur &serveur, bool outil);

// The text of a poll state in the grid and in the journal: "Coupé",
// "Illisible", "Inaccessible" for 0, 1, 2; empty for 3.
QString TexteEtatServeur(int etat);

// --- The period grid (pure) ----------------------------------------------------------------

// The three period totals of the totals row (reset by
// InitialiserTotauxStatistiques, written by a period computation). 64-bit:
// they sum rows that an older run may have stored with figures of any size.
struct TTotauxStatistiques
{
    qint64 StatistiquesTotalMin = 0;
    qint64 StatistiquesTotalMoyen = 0;
    qint64 StatistiquesTotalMax = 0;
};
void InitialiserTotauxStatistiques(TTotauxStatistiques &totaux);

QStringList CellulesTotauxCumul(const TTotauxStatistiques &totaux);
QStringList CellulesServeurCumul(const TServeur &serveur);

// --- Sorting (pure) ----------------------------------------------------------------------

// Compares two server rows of a grid on a column: negative, 0 or positive.
// Column 0 compares the names ignoring case; the others compare the figures
// of enabled servers in state 3 (the others count as -1), and nothing while
// the tool is off.
int ComparerServeursGrille(TGrilleAudience grille, int colonne, const TServeur &a, const TServeur &b, bool outil);

// The order in which the servers' rows follow the totals row: indexes into
// serveurs, sorted on the column, in the second direction (descending) when
// inverse is set; servers that compare equal keep their list order.
QList<int> OrdreLignesGrille(TGrilleAudience grille, int colonne, bool inverse, const QList<TServeur> &serveurs,
                             bool outil);

} // namespace ondi
