// The copies of the open database that the window asks for (a snapshot, an
// export, the weekly copy), made in a worker: a file of a hundred megabytes
// takes a good part of a second, which the window and its clock must not
// spend waiting.
#pragma once

#include "foundation/workers.h"

#include <atomic>

#include <QString>

namespace ondi {

// Copies the open database to its destination (CopierBaseDonneesOuverte),
// with the database file's time when dated (snapshots and exports: a copy of
// an unchanged database is recognised by its time). Its stop request ends
// the copy between two steps, or while it waits for the connection, and
// leaves no file.
class TThreadCopieBase final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadCopieBase)

public:
    TThreadCopieBase(const QString &destination, bool datee);
    ~TThreadCopieBase() override;

    // Read once the thread has ended.
    bool Reussie() const { return m_reussie.load(); }

protected:
    void Executer() override;

private:
    const QString m_destination;
    const bool m_datee;
    std::atomic<bool> m_reussie{false};
};

// The slot of the copies the user asks for on the pages (snapshots, exports
// and the copies offered before the database is replaced); the program
// registers it with its other slots, so the end of the run stops a copy.
EmplacementThread<TThreadCopieBase> &EmplacementCopieBase();

// Copies the open database in a worker of the slot and waits for its end in
// a local event loop that takes no user input (held until the copy ends):
// the window paints and its timers run meanwhile. Gives the copy's result:
// false when it failed or was stopped. A copy still in the slot is stopped
// first; once the run is ending (its loops told to end), the copy is told to
// stop and the result is false. Main thread; without an application object
// the copy runs on this thread.
bool CopierBaseDonneesEnTravail(EmplacementThread<TThreadCopieBase> &slot, const QString &destination, bool datee);

} // namespace ondi
