// Search-and-extract routines over plain text, used on pages that are
// scanned rather than parsed. Positions are 0-based code-unit indexes of
// QString; -1 means "none".
#pragma once

#include <QString>

#include <cstddef>

namespace ondi {

// The start of the last occurrence of sous whose last character lies at or
// before position; -1 when none (or when sous is empty).
qsizetype PositionPrecedente(const QString &sous, const QString &texte, qsizetype position);

// Non-overlapping occurrences of sous, left to right; 0 for an empty sous.
int CompterOccurrences(const QString &texte, const QString &sous);

// The text after the n-th (from 1, occurrences not overlapping) occurrence
// of debut up to the next fin; empty when either is missing or n < 1.
QString ExtraireEntre(const QString &texte, const QString &debut, const QString &fin, int n);
// The same; position receives where that occurrence of debut starts, -1
// when there is no such occurrence.
QString ExtraireEntrePosition(const QString &texte, const QString &debut, const QString &fin, int n,
                              qsizetype &position);

// Copies at most taille - 1 characters of source into destination and
// terminates it; nothing is written when taille is 0. A null source copies
// as empty. Returns the count of characters copied.
std::size_t CopierPChar(char *destination, std::size_t taille, const char *source);

} // namespace ondi
