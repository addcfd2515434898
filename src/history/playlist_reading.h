// The titles grid's rows read off the window's thread: fifty thousand titles
// sorted on every field take a good part of a second, far more than the
// window may stall. The routine that reads them in a worker, the worker of
// a whole reading of the grid, and its slot.
#pragma once

#include "foundation/workers.h"
#include "history/playlist_query.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ondi {

// Every title in the given order (ChargerPlaylist), for a worker: nothing
// when the read failed (logged) or the worker was told to stop during it.
// The read holds the database lock for its one statement, as the other
// workers' reads do. Never throws.
std::optional<QList<TLignePlaylist>> RelirePlaylist(const QString &ordre);

using TFinLecturePlaylist = std::function<void(std::optional<QList<TLignePlaylist>> lignes)>;

// The worker of one whole reading of the grid.
class TThreadLecturePlaylist final : public TThreadTravail
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadLecturePlaylist)

public:
    // fin runs on the main thread with the rows once they are read, or
    // with nothing when the read failed; not at all after a stop request.
    TThreadLecturePlaylist(QString ordre, TFinLecturePlaylist fin);
    ~TThreadLecturePlaylist() override;

protected:
    void Executer() override;

private:
    const QString m_ordre;
    TFinLecturePlaylist m_fin;
};

// The grid's readings: one at a time, a newer one replacing the one in
// flight (told to stop: its rows arrive only when they were already on
// their way, so the caller tells its readings apart). Main thread only.
class TLecturePlaylist final
{
    Q_DISABLE_COPY_MOVE(TLecturePlaylist)

public:
    TLecturePlaylist() = default;
    ~TLecturePlaylist();

    EmplacementThread<TThreadLecturePlaylist> ThreadLecturePlaylist;

    // Starts reading the rows in that order; false when the worker could
    // not be started (fin is then never called).
    bool Lire(const QString &ordre, TFinLecturePlaylist fin);
    // The reading in flight is told to stop, without waiting for it.
    void Abandonner();
};

} // namespace ondi
