// Reading the plays of a report period from the history, and the checks of
// the titles a declaration cannot go without.
#pragma once

#include "history/declarations.h"

namespace ondi {

// The plays of titles dated in [premier, dernier] (local Unix seconds) that
// have a history row after them, in play order, each title read once.
// Throws ErreurBase on a database error.
TDonneesDeclaration LireDiffusionsDeclaration(qint64 premier, qint64 dernier);

// Logs an error for every title played in the period (any row, whatever its
// length) whose required field is the empty text (NULL is not empty here):
// the genre for SACEM (artist "*" left out), the label for SCPP and SPPF.
// Throws ErreurBase on a database error.
void VerifierChampsObligatoires(int type, qint64 premier, qint64 dernier, TJournalRapport &journal);

} // namespace ondi
