// A database of the program large enough that its long jobs (the first
// declaration's history clean-up, the reports, the exports, the copies)
// take seconds, written directly in a few seconds at most; and what a
// database looks like after a stop, read on a connection of its own.
#pragma once

#include <QString>
#include <QtGlobal>

namespace ondi::test {

struct TGrandeBase
{
    int Artistes = 2000;
    int Titres = 20000;
    int Diffusions = 200000;
    // Every this many plays, the next one repeats it (the same title twice
    // in a row: what the first declaration removes from the history, one
    // row at a time).
    int PeriodeRepetition = 10;
    // The last play; the others come every 90 seconds before it.
    qint64 DernierePassage = 0;
};

// Adds the titles, artists and plays to the program's open connection (the
// database layer), in one transaction.
void RemplirGrandeBase(const TGrandeBase &grande);

// The premier and dernier play moments of RemplirGrandeBase's history.
qint64 PremierePassage(const TGrandeBase &grande);

struct TEtatBase
{
    QString Integrite; // PRAGMA integrity_check: "ok"
    qint64 Diffusions = -1;
    qint64 Repetitions = -1; // plays whose id-1 row has the same title
    qint64 Titres = -1;
    qint64 Artistes = -1;
};

// Read on a connection of its own, read-only: the state the next start
// would find.
TEtatBase LireEtatBase(const QString &chemin);

} // namespace ondi::test
