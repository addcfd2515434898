// What the programme and history trees do to the rows behind their nodes:
// a planned spot moved up or down in its break, spots, breaks and days
// deleted (with the break's self-promotion error recomputed), the history
// purged, the day that left the planning horizon cleared. Each operation
// runs in one transaction; every value is bound.
#pragma once

#include "advertising/ad_trees.h"

#include <QList>

namespace ondi {

// Moves the planned spot of rank rang in the break at ecran one place up
// (monter) or down, swapping ranks with its neighbour. Nothing happens
// unless both are planned spots (never aired). True when moved.
bool DeplacerSpotPublicite(qint64 ecran, int rang, bool monter);

// Whether the node is a spot whose previous (monter) or next sibling is a
// spot too: the move the menu and the keys offer.
bool DeplacementPossible(const TNoeudPublicite &noeud, bool monter);

struct TReglagesSuppression
{
    qint64 Maintenant = 0;
    int Ratio = 3;   // advertiser spots per self-promotion
    int Maximum = 5; // most spots per break
};

// Deletes the rows behind the nodes, all in one transaction: in the history
// days, breaks and spots (a break left without spots goes entirely); in the
// programme spots only (other nodes are left alone), the break's error row
// recomputed: bit 2 from the self-promotion table, bit 4 kept. A statement
// that fails skips its step. False when the transaction was not stored.
bool SupprimerNoeudsPublicites(const QList<TPublicitePlanningItem> &noeuds, bool historique,
                               const TReglagesSuppression &reglages);

// The purge of the history: every past row and every aired row goes.
bool ViderHistoriquePublicites(qint64 maintenant);
// A row lies in the past (the purge button is enabled).
bool HistoriquePublicitesAVider(qint64 maintenant);

// The days-to-plan down arrow: the rows of the day jours + 1 days after
// today's (the day that left the horizon) go.
bool SupprimerJourHorsHorizon(qint64 maintenant, int jours);

} // namespace ondi
