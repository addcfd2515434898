// Worker threads, the slots that own them, and the calls they make on the
// main thread.
//
// Every long or network-bound job runs in a final class derived from
// TThreadTravail. Each kind of job has a slot (EmplacementThread<T>) that
// holds at most one running worker; slots are read and written on the main
// thread only. A worker touches shared state only inside Synchroniser(),
// which runs a function on the main thread while the worker waits.
//
// One worker of a kind at a time: a new job of a kind starts only once the
// previous one has ended. DemarrerThread() waits for that end only briefly
// (kDelaiRelaisMs): a previous worker that takes longer is left to end on
// its own, and the new one waits in the slot and starts from the event loop
// when the previous thread ends. Two workers of a kind running side by side
// would write the same things in any order (two history records, the older
// play getting the higher id).
//
// Deadlock rules with the database lock (checked by Q_ASSERT in debug builds):
// a worker never calls Synchroniser() while it holds the lock, and the main
// thread never calls ArreterThread() or DemarrerThread() while it holds it.
// Kept, these make a synchronous call and a main-thread transaction unable to
// wait on each other.
//
// Stop rules: the main thread never waits for a worker without a bound.
// A worker stuck where its terminate flag cannot reach it (a blocking system
// call, a hung file system, a database another program keeps locked) would
// otherwise freeze the window, the clock and the end of the run.
// ArreterThread() is the explicit stop (a Stop button, an owner going away,
// the end of the run): it gives a worker kDelaiAbandonMs in all; one still
// running then is abandoned: the log says so, its synchronous calls are
// refused from then on (they throw in the worker), and it is freed once its
// thread ends, or never when the run ends first. It is never killed, and its
// slot starts no new job before it has ended.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

#include <curl/curl.h>

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QThread>

namespace ondi {

// Sets the thread's terminate flag (requestInterruption()) and wakes the
// transfer it may be waiting on in ExecuterCurl(), so that the transfer ends
// at once. Any thread may call it.
void DemanderArret(QThread *thread);

// ---------------------------------------------------------------------------
// The worker

class TThreadTravail : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TThreadTravail)

public:
    explicit TThreadTravail(QObject *parent = nullptr);
    ~TThreadTravail() override;

    // The terminate flag. Jobs poll Termine() between steps; the main thread
    // sets it through ArreterThread() and DemarrerThread() (or Terminer() for
    // a stop request that does not release the worker). Terminer() also wakes
    // the worker's transfer waiting in ExecuterCurl(). A worker told to stop
    // while it still waits in its slot for its start sees the flag from its
    // first step on (the thread's own flag would be lost: QThread drops a
    // request made before start()). Any thread.
    void Terminer();
    bool Termine() const { return m_arret.load() || isInterruptionRequested(); }

    // The message of the exception that ended the job, empty when the job
    // returned normally. Set as the job ends: read it once the thread has
    // ended (Occupe() false).
    QString Erreur() const { return m_erreur; }
    bool Echoue() const { return !m_erreur.isEmpty(); }

    // True for a job that still writes what it must after its stop request
    // (a history record's last try): the end of the run does not cut its
    // database statements short for that request alone. Its writes must be
    // short.
    virtual bool FinitSesEcritures() const { return false; }

protected:
    // The job. Anything it throws is caught and recorded in Erreur().
    virtual void Executer() = 0;

private:
    void run() final;
    // Killing a thread is never an answer here: a worker ends only by
    // returning from its job.
    using QThread::terminate;
    // The bare flag would leave a transfer asleep until its peer or its
    // time-out moves: stops go through Terminer().
    using QThread::requestInterruption;

    QString m_erreur;
    std::atomic<bool> m_arret{false};
    friend class FileAppelsSynchrones;
    // Set under the synchronous-call queue's lock once Executer() has
    // returned: from then on the worker makes no more synchronous calls.
    bool m_executionFinie = false;
    // Set under the same lock when ArreterThread() gave up waiting: the
    // main thread no longer serves this worker's calls.
    bool m_abandonne = false;
};

// ---------------------------------------------------------------------------
// Synchronous calls on the main thread

// Runs the function on the main thread and returns once it has run; an
// exception it throws is thrown again here, in the calling thread. On the main
// thread the function runs at once. The calls are served by the main event
// loop and by the wait of ArreterThread(). An abandoned worker's call does not
// run: it throws std::runtime_error in the worker.
void Synchroniser(const std::function<void()> &fonction);

// Runs the synchronous calls waiting in the queue (main thread only). The event
// loop does this by itself; a main-thread wait that must not re-enter the event
// loop but must let workers finish calls it.
void DrainerAppelsSynchrones();

// ---------------------------------------------------------------------------
// Slots

template<class T> class EmplacementThread;

// What ArreterThread() works on, whatever the worker class.
class EmplacementTravail
{
    Q_DISABLE_COPY_MOVE(EmplacementTravail)

public:
    EmplacementTravail();
    // A slot that goes away stops its workers first (ArreterThread): a
    // running QThread must never be destroyed.
    ~EmplacementTravail();

    // A worker is in the slot: running, ended and not released yet, or
    // waiting for the end of the one it replaces.
    explicit operator bool() const { return m_travail != nullptr; }
    // Busy: a worker is in the slot and its thread has not ended (a worker
    // created but not started yet counts as busy). A worker that left the
    // slot for a newer one, or was abandoned, does not count, though the
    // next job waits for its end.
    bool Occupe() const;

protected:
    // The newest worker: running, ended, or waiting for m_sortant to end.
    std::unique_ptr<TThreadTravail> m_travail;

private:
    // The worker that left for a newer job (told to stop) or was abandoned,
    // while its thread runs on. It is freed, and a waiting m_travail started,
    // once its thread ends. At most one of the two runs at any time.
    std::unique_ptr<TThreadTravail> m_sortant;
    // Receives the end of m_sortant's thread on the main thread; going with
    // the slot, it takes that connection along.
    std::unique_ptr<QObject> m_relais;
    // Counts the workers that left, so that the end of one already
    // released is not taken for the end of a later one.
    quint64 m_numeroSortant = 0;

    // Before a new job: the worker in the slot is told to stop and makes
    // way, released when its thread ends within kDelaiRelaisMs, else kept as
    // m_sortant.
    void Ceder();
    // Stores the new worker and starts it, or leaves it waiting for the end
    // of m_sortant.
    void Installer(std::unique_ptr<TThreadTravail> travail);
    // m_travail still running becomes m_sortant, followed to its end.
    void Sortir();
    // The thread of the numero-th worker that left has ended (queued from
    // its finished signal).
    void Relayer(quint64 numero);
    // Starts m_travail when it waits and nothing runs before it any more.
    void DemarrerEnAttente();

    friend void ArreterThread(EmplacementTravail &Slot, bool Attendre, const QDeadlineTimer &abandon);
    friend void DemanderArretThread(EmplacementTravail &Slot);
    template<class T, class... A> friend T *DemarrerThread(EmplacementThread<T> &slot, A &&...args);
};

template<class T> class EmplacementThread final : public EmplacementTravail
{
    static_assert(std::is_base_of_v<TThreadTravail, T>, "a slot holds workers");

public:
    EmplacementThread() = default;

    // The newest worker of the slot (see m_travail).
    T *get() const { return static_cast<T *>(m_travail.get()); }
    T *operator->() const { return get(); }
};

// The longest ArreterThread() waits for one worker before abandoning it.
inline constexpr int kDelaiAbandonMs = 3000;
// The longest DemarrerThread() waits for the previous worker of the kind,
// serving its synchronous calls. A worker that reacts to its flag, or was
// only making its final call, ends within it: it is released and the new
// one starts at once, in the caller's turn. One that takes longer (a
// database held by a long batch) no longer holds the window or the clock.
inline constexpr int kDelaiRelaisMs = 100;

// Stops and releases the workers of the slot, on the main thread: nothing
// when the slot is empty; the running one gets its terminate flag; with
// Attendre the call waits up to 1000 ms for the end of its thread, then for
// that end up to kDelaiAbandonMs from the stop request, and frees it. A job
// waiting for the end of the one it replaced then runs, told to stop from its
// first step, within the same bounds (so that it hands over what it must).
// A worker still running at the bound is abandoned (see the stop rules
// above), and a job waiting behind it goes unrun: the slot reads as empty
// but follows the abandoned worker to its end. A worker abandoned earlier is
// not waited for again. While it waits it serves the synchronous calls of the
// workers (and nothing else of the event loop), so a worker inside or about
// to enter its final synchronous call can finish. The thread is never
// killed. Errors are swallowed; the slot may then still hold the worker.
void ArreterThread(EmplacementTravail &Slot, bool Attendre = true);
// The same, with the moment of abandonment given: the end of the run tells
// every worker to stop at once and then gives them all the same
// kDelaiAbandonMs (the first wait stays 1000 ms at most), so that the stop
// of the whole run is bounded by one delay, not by one per slot.
void ArreterThread(EmplacementTravail &Slot, bool Attendre, const QDeadlineTimer &abandon);

// Sets the terminate flag of the slot's workers (running, or waiting for
// their start), without waiting. Main thread only.
void DemanderArretThread(EmplacementTravail &Slot);

// For the database layer: the calling thread is a worker told to stop that
// does not finish its writes after its stop request.
bool TravailCourantArrete();

// The creator side of a new job of one kind, on the main thread: the
// previous worker of the slot is told to stop and gets kDelaiRelaisMs to end
// (its synchronous calls served meanwhile); the new one is created with the
// settings given to its constructor, stored, and started at once when no
// previous worker still runs, else from the event loop as soon as that one's
// thread has ended (its synchronous calls are served by the event loop
// meanwhile). A new job that replaces
// one still waiting for its start takes its place: the waiting one never
// runs. Returns the worker (maybe not started yet), or nullptr when its
// creation failed (the slot then holds no new worker); the creator then puts
// back the controls it had changed.
template<class T, class... A> T *DemarrerThread(EmplacementThread<T> &slot, A &&...args)
{
    try {
        slot.Ceder();
        auto travail = std::make_unique<T>(std::forward<A>(args)...);
        T *resultat = travail.get();
        slot.Installer(std::move(travail));
        return resultat;
    } catch (...) {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Network calls that end soon after a stop request

// libcurl progress callback: aborts the transfer (CURLE_ABORTED_BY_CALLBACK)
// once the current thread's terminate flag is set.
int RappelArretCurl(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

// Installs RappelArretCurl on the handle. With curl_easy_perform() libcurl
// calls it about once a second while the peer is silent, so a stop can take up
// to a second; ExecuterCurl() reacts at once.
void ConfigurerArretCurl(CURL *curl);

// Performs the transfer like curl_easy_perform(), but returns
// CURLE_ABORTED_BY_CALLBACK as soon as the current thread's terminate flag is
// set through DemanderArret() (Terminer(), ArreterThread()), even while the
// peer sends nothing. Between the peer's moves it sleeps until libcurl's own
// next deadline or until `attenteMaxMs` (called before each wait: how long
// the handle's callbacks may go without running, e.g. to notice a time-out
// they count themselves; negative or no function: no limit), so a silent peer
// costs nothing; only while libcurl offers no socket to wait on does it look
// again within 100 ms, as libcurl asks. The handle's own options (time-outs,
// progress callback) apply as usual.
CURLcode ExecuterCurl(CURL *curl, const std::function<int()> &attenteMaxMs = {});

// The waits of ExecuterCurl() that have ended on the current thread, for the
// tests of what a silent peer costs.
quint64 ReveilsExecuterCurl();

} // namespace ondi
