// The true moments of the play history's rows. The history keeps each play
// at its local wall-clock reading (see foundation/dates.h); a length or an
// order taken from those readings jumps by the change of the clock when the
// clock goes forward or back. These routines read a row in true time, and
// the SQL functions below make them available to the queries of every
// reader, so that a play's length is worked out in one place.
#pragma once

#include <limits>

#include <QtGlobal>

struct sqlite3;

namespace ondi {

// The true Unix time of the history row id dated date (local Unix time) on
// connection handle. In an hour the clock shows twice the rows' recording
// order tells the passes apart: taking the rows of that hour by id, once
// the reading goes backwards every later row of the hour is the second
// pass. A reading the clock skipped is read with the offset before the
// change (see UnixLocaleVersVraie). A row about to be recorded is read with
// an id above every row's (kIdNouvelleLigne). Throws ErreurBase on a database
// error.
qint64 MomentVraiHistorique(sqlite3 *handle, qint64 id, qint64 date);
inline constexpr qint64 kIdNouvelleLigne = std::numeric_limits<qint64>::max();

// A play's length: the true time from its row (id, date) to the next row
// (id + 1, dateSuivante), never negative.
qint64 DureeDiffusionHistorique(sqlite3 *handle, qint64 id, qint64 date, qint64 dateSuivante);

// Registers on the connection the SQL functions
//   duree_diffusion(id, date, date_suivante): DureeDiffusionHistorique, NULL
//     when date_suivante is NULL;
//   moment_vrai(id, date): MomentVraiHistorique.
// Called for every connection that is opened. Throws ErreurBase when
// SQLite refuses them.
void EnregistrerFonctionsHistorique(sqlite3 *handle);

} // namespace ondi
