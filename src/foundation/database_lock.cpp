/*
 * Guards the one connection with a recursive mutex that also records its owner, and bounds the
 * opening thread's wait for it once the run is ending. The announcement is a process-wide flag
 * with a monotonic time; the waiting thread polls the flag between short timed attempts, and
 * raises its own waiting flag for holders to read. Opening a new run clears both and advances a
 * generation.
 */
#include "foundation/database_lock.h"

#include "foundation/database.h"

#include <chrono>
#include <ctime>

#include <QElapsedTimer>

namespace ondi {
namespace detail {

namespace {

std::atomic<bool> g_finExecution{false};
std::atomic<quint64> g_generation{1};
// CLOCK_MONOTONIC nanoseconds of the announcement (0: none).
std::atomic<qint64> g_momentFin{0};

qint64 horlogeMonotoneNs() noexcept
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// How often the prioritised thread looks again whether the end was
// announced while it waits (the SIGTERM handler cannot wake it).
constexpr auto kPasAttentePrioritaire = std::chrono::milliseconds(10);

} // namespace

void VerrouConnexion::lock()
{
    // A thread that already holds the recursive mutex succeeds here, so re-entry never reaches the
    // waits below.
    if (!m_mutex.try_lock()) {
        if (prioritaire())
            attendrePrioritaire();
        else
            m_mutex.lock();
    }
    if (m_profondeur++ == 0)
        m_proprietaire.store(std::this_thread::get_id());
}

bool VerrouConnexion::try_lock_for(std::chrono::milliseconds delai)
{
    if (!m_mutex.try_lock_for(delai))
        return false;
    if (m_profondeur++ == 0)
        m_proprietaire.store(std::this_thread::get_id());
    return true;
}

void VerrouConnexion::attendrePrioritaire()
{
    QElapsedTimer depuisFin;
    for (;;) {
        if (g_finExecution.load()) {
            // A holder that let the end wait once holds on outside any
            // statement (no step to cut short): waiting for it again would
            // only stretch the end.
            const std::thread::id bloqueur = m_bloqueurFin.load();
            // The empty id means no recorded blocker; without that test, a free lock, whose owner
            // is also empty, would match and throw.
            if (bloqueur != std::thread::id() && m_proprietaire.load() == bloqueur)
                throw ErreurBase(QStringLiteral("the database is still held by a worker at the end of the run"));
            m_prioritaireEnAttente.store(true);
            if (!depuisFin.isValid())
                depuisFin.start();
            // Counted from the first pass that sees the announcement, not from the start of the
            // wait: with 10 ms attempts, it gives up after roughly 2000 ms.
            if (depuisFin.hasExpired(kAttenteVerrouFinMs)) {
                m_bloqueurFin.store(m_proprietaire.load());
                m_prioritaireEnAttente.store(false);
                throw ErreurBase(QStringLiteral("the database is still held by a worker at the end of the run"));
            }
        }
        if (m_mutex.try_lock_for(kPasAttentePrioritaire))
            break;
    }
    m_prioritaireEnAttente.store(false);
}

void VerrouConnexion::unlock()
{
    // The owner is cleared before the mutex is released; afterwards, it could erase the id the
    // next holder has just stored.
    if (--m_profondeur == 0)
        m_proprietaire.store(std::thread::id());
    m_mutex.unlock();
}

bool VerrouConnexion::tenuParCeThread() const
{
    return m_proprietaire.load() == std::this_thread::get_id();
}

VerrouConnexion &Verrou()
{
    static VerrouConnexion verrou;
    return verrou;
}

void OublierFinExecution()
{
    ++g_generation;
    g_finExecution.store(false);
    g_momentFin.store(0);
}

quint64 GenerationFinExecution()
{
    return g_generation.load();
}

qint64 DepuisFinExecutionMs()
{
    const qint64 moment = g_momentFin.load();
    // Whole milliseconds, rounded down: 1,999,999 ns gives 1.
    return moment == 0 ? -1 : (horlogeMonotoneNs() - moment) / 1000000;
}

} // namespace detail

void AnnoncerFinExecution() noexcept
{
    // Repeated announcements keep the first one's time.
    if (!detail::g_finExecution.exchange(true))
        detail::g_momentFin.store(detail::horlogeMonotoneNs());
}

bool FinExecutionAnnoncee()
{
    return detail::g_finExecution.load();
}

bool BaseVerrouilleeParCeThread()
{
    return detail::Verrou().tenuParCeThread();
}

} // namespace ondi
