// Worker threads, the slots that own them, and the calls they make on the
// main thread.
//
// Every long or network-bound job runs in a final class derived from
// TThreadTravail. Each kind of job has a slot (EmplacementThread<T>) that
// holds at most one worker; slots are read and written on the main thread
// only. A worker touches shared state only inside Synchroniser(), which runs
// a function on the main thread while the worker waits.
//
// Deadlock rules with the database lock (checked by Q_ASSERT in debug builds):
// a worker never calls Synchroniser() while it holds the lock, and the main
// thread never calls ArreterThread() while it holds it. Kept, these make a
// synchronous call and a main-thread transaction unable to wait on each other.
//
// Shutdown rules: the main thread never waits for a worker without a bound.
// A worker stuck where its terminate flag cannot reach it (a blocking system
// call, a hung file system) would otherwise freeze the window, the clock and
// the end of the run. ArreterThread() gives a worker kDelaiAbandonMs in all;
// one still running then is abandoned: it leaves its slot, the log says so,
// its synchronous calls are refused from then on (they throw in the worker),
// and it is freed by the event loop once its thread ends, or never when the
// run ends first. It is never killed.
#pragma once

#include <QString>
#include <QThread>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <utility>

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
    // sets it through ArreterThread() (or Terminer() for a stop request that
    // does not release the worker). Terminer() also wakes the worker's
    // transfer waiting in ExecuterCurl().
    void Terminer() { DemanderArret(this); }
    bool Termine() const { return isInterruptionRequested(); }

    // The message of the exception that ended the job, empty when the job
    // returned normally. Set as the job ends: read it once the thread has
    // ended (Occupe() false).
    QString Erreur() const { return m_erreur; }
    bool Echoue() const { return !m_erreur.isEmpty(); }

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
    EmplacementTravail() = default;
    // A slot that goes away stops its worker first: a running QThread must
    // never be destroyed.
    ~EmplacementTravail();

    explicit operator bool() const { return m_travail != nullptr; }
    // Busy: a worker is in the slot and its thread has not ended (a worker
    // created but not started yet counts as busy).
    bool Occupe() const;

protected:
    std::unique_ptr<TThreadTravail> m_travail;

    friend void ArreterThread(EmplacementTravail &Slot, bool Attendre);
    template<class T, class... A> friend T *DemarrerThread(EmplacementThread<T> &slot, A &&...args);
};

template<class T> class EmplacementThread final : public EmplacementTravail
{
    static_assert(std::is_base_of_v<TThreadTravail, T>, "a slot holds workers");

public:
    EmplacementThread() = default;

    T *get() const { return static_cast<T *>(m_travail.get()); }
    T *operator->() const { return get(); }
};

// The longest ArreterThread() waits for one worker before abandoning it.
inline constexpr int kDelaiAbandonMs = 3000;

// Stops and releases the worker of the slot, on the main thread: nothing when
// the slot is empty; sets the terminate flag; with Attendre waits up to 1000 ms
// for the end of the thread; then waits for that end up to kDelaiAbandonMs
// from the stop request, and frees the worker and empties the slot. A worker
// still running then is abandoned (see the shutdown rules above) and the slot
// is emptied all the same. While it waits it serves the synchronous calls of
// the workers (and nothing else of the event loop), so a worker inside or
// about to enter its final synchronous call can finish. The thread is never
// killed. Errors are swallowed; the slot may then still hold the worker.
void ArreterThread(EmplacementTravail &Slot, bool Attendre = true);

// The creator side of a new job of one kind: stops the previous worker of the
// slot (an abandoned one no longer counts), creates the new one with the
// settings given to its constructor, stores it and starts it. Returns the worker, or nullptr when any step failed (the
// slot has then been stopped again); the creator then puts back the controls
// it had changed.
template<class T, class... A> T *DemarrerThread(EmplacementThread<T> &slot, A &&...args)
{
    ArreterThread(slot, true);
    if (slot)
        return nullptr; // the previous worker could not be released
    try {
        auto travail = std::make_unique<T>(std::forward<A>(args)...);
        T *resultat = travail.get();
        slot.m_travail = std::move(travail);
        resultat->start();
        return resultat;
    } catch (...) {
        ArreterThread(slot, true);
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
// costs nothing. The handle's own options (time-outs, progress callback)
// apply as usual.
CURLcode ExecuterCurl(CURL *curl, const std::function<int()> &attenteMaxMs = {});

// The waits of ExecuterCurl() that have ended on the current thread, for the
// tests of what a silent peer costs.
quint64 ReveilsExecuterCurl();

} // namespace ondi
