/*
 * Loads the grid's rows in a worker and hands them to the main thread. Lire starts a
 * TThreadLecturePlaylist in the slot; its Executer gets the rows from RelirePlaylist and passes
 * them to m_fin through Synchroniser, unless a stop was asked for first.
 */
#include "history/playlist_reading.h"

#include "foundation/database.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLecturePlaylist, "ondi.history.playlist.reading")

namespace ondi {

std::optional<QList<TLignePlaylist>> RelirePlaylist(const QString &ordre)
{
    try {
        QList<TLignePlaylist> lignes = ChargerPlaylist(ordre);
        if (TravailCourantArrete())
            return std::nullopt;
        return lignes;
    } catch (const std::exception &e) {
        // An error that follows a stop request is not logged, since nobody waits for those rows
        // any more; the result is nothing in both cases.
        if (!TravailCourantArrete())
            qCWarning(lcLecturePlaylist).noquote() << "the titles could not be read:" << e.what();
        return std::nullopt;
    }
}

TThreadLecturePlaylist::TThreadLecturePlaylist(QString ordre, TFinLecturePlaylist fin)
    : m_ordre(std::move(ordre))
    , m_fin(std::move(fin))
{
}

TThreadLecturePlaylist::~TThreadLecturePlaylist() = default;

void TThreadLecturePlaylist::Executer()
{
    if (Termine())
        return;
    // A failed read still goes on to m_fin, with nothing inside, so the caller learns that its
    // reading is over.
    auto lignes = RelirePlaylist(m_ordre);
    if (Termine())
        return;
    // The caller drops the rows of a reading it no longer waits for: a stop
    // request that comes after this test is not lost.
    Synchroniser([this, &lignes] { m_fin(std::move(lignes)); });
}

TLecturePlaylist::~TLecturePlaylist()
{
    ArreterThread(ThreadLecturePlaylist, true);
}

bool TLecturePlaylist::Lire(const QString &ordre, TFinLecturePlaylist fin)
{
    return DemarrerThread(ThreadLecturePlaylist, ordre, std::move(fin)) != nullptr;
}

void TLecturePlaylist::Abandonner()
{
    DemanderArretThread(ThreadLecturePlaylist);
}

} // namespace ondi
