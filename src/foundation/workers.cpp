#include "foundation/workers.h"

#include "foundation/database_lock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cxxabi.h>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <sys/select.h>
#include <thread>
#include <typeinfo>
#include <unordered_map>
#include <vector>

Q_LOGGING_CATEGORY(lcTravaux, "ondivelkaster.workers", QtInfoMsg)

namespace ondi {

namespace {

// Static initialisers run on the main thread; this stands in for the
// application object's thread when there is none (yet, or any more).
const std::thread::id g_threadInitial = std::this_thread::get_id();

bool SurThreadPrincipal()
{
    if (const QCoreApplication *application = QCoreApplication::instance())
        return QThread::currentThread() == application->thread();
    return std::this_thread::get_id() == g_threadInitial;
}

// The worker's class as written in the source, for the log.
QString NomClasse(const TThreadTravail &travail)
{
    const char *brut = typeid(travail).name();
    int etat = 0;
    char *lisible = abi::__cxa_demangle(brut, nullptr, nullptr, &etat);
    const QString nom = QString::fromLatin1(etat == 0 && lisible ? lisible : brut);
    std::free(lisible);
    return nom;
}

} // namespace

// The main thread's queue of synchronous calls. Not a blocking queued
// connection: ArreterThread() must serve these calls while it waits, and only
// these (re-entering the event loop there would run timers and handlers in
// the middle of a stop).
class FileAppelsSynchrones final
{
public:
    static FileAppelsSynchrones &Instance()
    {
        // Never destroyed: slots that are globals stop their workers during
        // static destruction and still need the queue then.
        static auto *const file = new FileAppelsSynchrones;
        return *file;
    }

    void Appeler(const std::function<void()> &fonction)
    {
        Appel appel{&fonction, QThread::currentThread(), {}, false};
        const auto *travail = qobject_cast<const TThreadTravail *>(appel.appelant);
        {
            std::lock_guard verrou(m_mutex);
            // Nobody waits for an abandoned worker any more: what its call
            // would touch may be gone.
            if (travail && travail->m_abandonne)
                throw std::runtime_error("synchronous call of an abandoned worker");
            m_file.push_back(&appel);
        }
        m_reveilPrincipal.notify_all();
        // One posted drain per call: a drain that finds the queue already
        // emptied by another one costs nothing.
        if (QCoreApplication *application = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                application, [] { DrainerAppelsSynchrones(); }, Qt::QueuedConnection);

        std::unique_lock verrou(m_mutex);
        m_appelFait.wait(verrou, [&] { return appel.fait; });
        if (appel.erreur)
            std::rethrow_exception(appel.erreur);
    }

    // One call at a time, the queue's lock released while it runs: a call may
    // itself stop another worker, whose wait drains this same queue.
    void Drainer()
    {
        for (;;) {
            Appel *appel = nullptr;
            {
                std::lock_guard verrou(m_mutex);
                if (m_file.empty())
                    return;
                appel = m_file.front();
                m_file.pop_front();
            }
            m_appelantsServis.push_back(appel->appelant);
            try {
                (*appel->fonction)();
            } catch (...) {
                appel->erreur = std::current_exception();
            }
            m_appelantsServis.pop_back();
            {
                std::lock_guard verrou(m_mutex);
                appel->fait = true; // the caller may free it from here on
            }
            m_appelFait.notify_all();
        }
    }

    void FinExecution(TThreadTravail *travail)
    {
        {
            std::lock_guard verrou(m_mutex);
            travail->m_executionFinie = true;
        }
        m_reveilPrincipal.notify_all();
    }

    // From now on the worker's calls are refused; one already queued is
    // answered with the same error without running.
    void Abandonner(TThreadTravail *travail)
    {
        {
            std::lock_guard verrou(m_mutex);
            travail->m_abandonne = true;
            for (auto i = m_file.begin(); i != m_file.end();) {
                if ((*i)->appelant != travail) {
                    ++i;
                    continue;
                }
                (*i)->erreur = std::make_exception_ptr(std::runtime_error("synchronous call of an abandoned worker"));
                (*i)->fait = true;
                i = m_file.erase(i);
            }
        }
        m_appelFait.notify_all();
    }

    bool Abandonne(const TThreadTravail *travail)
    {
        std::lock_guard verrou(m_mutex);
        return travail->m_abandonne;
    }

    // True when the worker's own synchronous call is running right now on the
    // main thread: waiting for that worker's end from there never returns.
    bool EnService(const QThread *travail) const
    {
        for (const QThread *appelant : m_appelantsServis)
            if (appelant == travail)
                return true;
        return false;
    }

    enum class Fin { Terminee, Delai, Liberee };

    // Waits for the end of the worker held in the slot, serving the
    // synchronous calls meanwhile. Liberee: a call served meanwhile has
    // already released that worker.
    Fin AttendreFin(const std::unique_ptr<TThreadTravail> &tenu, TThreadTravail *travail, QDeadlineTimer echeance,
                    bool servir)
    {
        for (;;) {
            if (servir)
                Drainer();
            if (tenu.get() != travail)
                return Fin::Liberee;
            // True at once for a worker that was never started.
            if (travail->wait(QDeadlineTimer(0)))
                return Fin::Terminee;
            std::unique_lock verrou(m_mutex);
            if (travail->m_executionFinie) {
                // Its job has returned, so it makes no more calls: only the
                // thread's own wind-down remains.
                verrou.unlock();
                return travail->wait(echeance) ? Fin::Terminee : Fin::Delai;
            }
            if (servir && !m_file.empty())
                continue;
            if (echeance.hasExpired())
                return Fin::Delai;
            if (echeance.isForever())
                m_reveilPrincipal.wait(verrou);
            else
                m_reveilPrincipal.wait_for(verrou, std::chrono::milliseconds(echeance.remainingTime()));
        }
    }

private:
    struct Appel
    {
        const std::function<void()> *fonction;
        const QThread *appelant;
        std::exception_ptr erreur;
        bool fait = false;
    };

    std::mutex m_mutex;
    // A call was queued or a job returned.
    std::condition_variable m_reveilPrincipal;
    std::condition_variable m_appelFait;
    std::deque<Appel *> m_file;
    std::vector<const QThread *> m_appelantsServis; // main thread only
};

// ---------------------------------------------------------------------------

TThreadTravail::TThreadTravail(QObject *parent)
    : QThread(parent)
{
}

TThreadTravail::~TThreadTravail() = default;

void TThreadTravail::Terminer()
{
    m_arret = true;
    DemanderArret(this);
}

void TThreadTravail::run()
{
    // A stop asked while the worker waited for its start: QThread::start()
    // cleared the thread's own flag, which the transfers read.
    if (m_arret)
        QThread::requestInterruption();
    // An exception escaping run() would end the whole program.
    try {
        Executer();
    } catch (const std::exception &erreur) {
        m_erreur = QString::fromUtf8(erreur.what());
        if (m_erreur.isEmpty())
            m_erreur = QStringLiteral("exception sans message");
    } catch (...) {
        m_erreur = QStringLiteral("exception inconnue");
    }
    FileAppelsSynchrones::Instance().FinExecution(this);
}

void Synchroniser(const std::function<void()> &fonction)
{
    if (SurThreadPrincipal()) {
        fonction();
        return;
    }
    // The main thread may be waiting for this very lock in a transaction;
    // it would never serve the call.
    Q_ASSERT_X(!BaseVerrouilleeParCeThread(), "Synchroniser",
               "a worker holding the database lock waits for the main thread");
    FileAppelsSynchrones::Instance().Appeler(fonction);
}

void DrainerAppelsSynchrones()
{
    Q_ASSERT_X(SurThreadPrincipal(), "DrainerAppelsSynchrones", "called off the main thread");
    if (SurThreadPrincipal())
        FileAppelsSynchrones::Instance().Drainer();
}

// ---------------------------------------------------------------------------

namespace {

// Created and not started: a worker waiting in its slot for the end of the
// one it replaces.
bool EnAttenteDemarrage(const TThreadTravail &travail)
{
    return !travail.isRunning() && !travail.isFinished();
}

// Started and ended, so that it may be freed. isFinished() is true a little
// before that: while the thread emits finished() and winds down.
bool ThreadTermine(TThreadTravail &travail)
{
    return !EnAttenteDemarrage(travail) && travail.wait(QDeadlineTimer(0));
}

// The longest the main thread waits for the wind-down of a thread that has
// emitted finished() (it makes no more calls and holds nothing: microseconds).
constexpr int kDelaiFinThreadMs = 1000;

// A worker the slot lets go of while its thread may still run: freed by the
// event loop once the thread has ended, never while it runs.
void Lacher(std::unique_ptr<TThreadTravail> &tenu)
{
    if (!tenu)
        return;
    if (EnAttenteDemarrage(*tenu) || ThreadTermine(*tenu)) {
        tenu.reset();
        return;
    }
    TThreadTravail *const perdu = tenu.release();
    if (QCoreApplication::instance()) {
        QObject::connect(perdu, &QThread::finished, perdu, &QObject::deleteLater);
        if (perdu->isFinished())
            perdu->deleteLater();
    }
}

} // namespace

EmplacementTravail::EmplacementTravail() = default;

EmplacementTravail::~EmplacementTravail()
{
    ArreterThread(*this, true);
    // A call served during that stop may have started a new job here.
    if (m_travail && !EnAttenteDemarrage(*m_travail))
        ArreterThread(*this, true);
    m_relais.reset();
    Lacher(m_sortant);
    Lacher(m_travail);
}

bool EmplacementTravail::Occupe() const
{
    return m_travail && !m_travail->isFinished();
}

void EmplacementTravail::Sortir()
{
    Q_ASSERT_X(!m_sortant, "EmplacementTravail", "two workers of a kind running at once");
    m_sortant = std::move(m_travail);
    const quint64 numero = ++m_numeroSortant;
    if (!m_relais)
        m_relais = std::make_unique<QObject>();
    QObject::connect(
        m_sortant.get(), &QThread::finished, m_relais.get(), [this, numero] { Relayer(numero); }, Qt::QueuedConnection);
    // Ended between the look and the connection: its signal is gone.
    if (m_sortant->isFinished())
        QMetaObject::invokeMethod(
            m_relais.get(), [this, numero] { Relayer(numero); }, Qt::QueuedConnection);
}

void EmplacementTravail::Ceder()
{
    const bool principal = SurThreadPrincipal();
    Q_ASSERT_X(principal, "DemarrerThread", "slots belong to the main thread");
    // The previous worker may be waiting for this lock; it would not end.
    Q_ASSERT_X(!BaseVerrouilleeParCeThread(), "DemarrerThread",
               "the main thread waits for a worker while holding the database lock");
    auto &file = FileAppelsSynchrones::Instance();
    using Fin = FileAppelsSynchrones::Fin;
    while (m_travail) {
        // It never ran: the newer job takes its place.
        if (EnAttenteDemarrage(*m_travail)) {
            m_travail.reset();
            continue;
        }
        TThreadTravail *const travail = m_travail.get();
        Q_ASSERT_X(!principal || !file.EnService(travail), "DemarrerThread",
                   "a worker's own synchronous call starts the next job of its kind");
        travail->Terminer();
        const Fin fin = file.AttendreFin(m_travail, travail, QDeadlineTimer(kDelaiRelaisMs), principal);
        // A call served meanwhile changed the slot: look again.
        if (fin == Fin::Liberee)
            continue;
        if (fin == Fin::Terminee) {
            m_travail.reset();
            continue;
        }
        if (!QCoreApplication::instance()) {
            // No event loop to report its end: the bounded stop.
            ArreterThread(*this, true);
            continue;
        }
        Sortir();
    }
}

void EmplacementTravail::Installer(std::unique_ptr<TThreadTravail> travail)
{
    m_travail = std::move(travail);
    if (m_sortant && ThreadTermine(*m_sortant))
        m_sortant.reset();
    if (!m_sortant)
        m_travail->start();
}

void EmplacementTravail::Relayer(quint64 numero)
{
    // Otherwise a stop has released it meanwhile.
    if (m_sortant && numero == m_numeroSortant) {
        // The signal comes just before the thread's very end.
        if (!m_sortant->wait(QDeadlineTimer(kDelaiFinThreadMs))) {
            QMetaObject::invokeMethod(
                m_relais.get(), [this, numero] { Relayer(numero); }, Qt::QueuedConnection);
            return;
        }
        m_sortant.reset();
    }
    DemarrerEnAttente();
}

void EmplacementTravail::DemarrerEnAttente()
{
    if (!m_sortant && m_travail && EnAttenteDemarrage(*m_travail))
        m_travail->start();
}

void DemanderArretThread(EmplacementTravail &Slot)
{
    Q_ASSERT_X(SurThreadPrincipal(), "DemanderArretThread", "slots belong to the main thread");
    for (TThreadTravail *travail : {Slot.m_sortant.get(), Slot.m_travail.get()})
        if (travail)
            travail->Terminer();
}

bool TravailCourantArrete()
{
    const auto *travail = qobject_cast<const TThreadTravail *>(QThread::currentThread());
    return travail && travail->Termine() && !travail->FinitSesEcritures();
}

bool TravailCourantFinitSesEcritures()
{
    const auto *travail = qobject_cast<const TThreadTravail *>(QThread::currentThread());
    return travail && travail->FinitSesEcritures();
}

void ArreterThread(EmplacementTravail &Slot, bool Attendre)
{
    ArreterThread(Slot, Attendre, QDeadlineTimer(kDelaiAbandonMs));
}

void ArreterThread(EmplacementTravail &Slot, bool Attendre, const QDeadlineTimer &abandon)
{
    const bool principal = SurThreadPrincipal();
    Q_ASSERT_X(principal, "ArreterThread", "slots belong to the main thread");
    // The worker may be waiting for this lock; it would never end.
    Q_ASSERT_X(!BaseVerrouilleeParCeThread(), "ArreterThread",
               "the main thread waits for a worker while holding the database lock");
    try {
        auto &file = FileAppelsSynchrones::Instance();
        using Fin = FileAppelsSynchrones::Fin;
        // The workers this stop is about; one that a call served meanwhile
        // put in the slot is that call's to keep.
        const TThreadTravail *const concernes[] = {Slot.m_sortant.get(), Slot.m_travail.get()};
        const auto concerne = [&concernes](const TThreadTravail *travail) {
            return travail && (travail == concernes[0] || travail == concernes[1]);
        };
        // A job waiting for the end of the one it replaced runs after it,
        // told to stop from its first step: it was accepted, so it gets to
        // hand over what it must.
        if (Slot.m_travail && EnAttenteDemarrage(*Slot.m_travail))
            Slot.m_travail->Terminer();
        const QDeadlineTimer premiere(
            abandon.isForever() ? 1000 : std::min<qint64>(1000, std::max<qint64>(abandon.remainingTime(), 0)));
        for (;;) {
            Slot.DemarrerEnAttente();
            // At most one of the two runs: the one that left first.
            std::unique_ptr<TThreadTravail> &tenu = Slot.m_sortant ? Slot.m_sortant : Slot.m_travail;
            TThreadTravail *const travail = tenu.get();
            if (!concerne(travail))
                return;
            // Given its time already. Nothing of the kind may start beside
            // it: a job waiting behind it goes unrun.
            if (file.Abandonne(travail)) {
                if (&tenu == &Slot.m_sortant)
                    Lacher(Slot.m_travail);
                return;
            }
            Q_ASSERT_X(!principal || !file.EnService(travail), "ArreterThread",
                       "a worker's own synchronous call stops that worker");
            travail->Terminer();
            // Calls are served in both waits, so a worker making its final
            // synchronous call does not cost the whole first second.
            if (Attendre && file.AttendreFin(tenu, travail, premiere, principal) == Fin::Liberee)
                return;
            const Fin fin = file.AttendreFin(tenu, travail, abandon, principal);
            if (fin == Fin::Liberee)
                return;
            if (fin == Fin::Delai) {
                file.Abandonner(travail);
                qCWarning(lcTravaux).noquote()
                    << "worker" << NomClasse(*travail) << "did not stop within" << kDelaiAbandonMs << "ms: abandoned";
                if (&tenu == &Slot.m_sortant) {
                    Lacher(Slot.m_travail);
                } else if (QCoreApplication::instance()) {
                    // Still the slot's to follow: no job of its kind starts
                    // before its end.
                    Slot.Sortir();
                } else {
                    // Destroying a running QThread would end the program.
                    Lacher(Slot.m_travail);
                }
                return;
            }
            tenu.reset();
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------

int RappelArretCurl(void *, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return QThread::currentThread()->isInterruptionRequested() ? 1 : 0;
}

void ConfigurerArretCurl(CURL *curl)
{
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &RappelArretCurl);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

namespace {

struct LibererMulti
{
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};

// One multi handle per thread keeps the connection cache between transfers,
// as curl_easy_perform() does with its hidden one.
CURLM *MultiDuThread()
{
    thread_local std::unique_ptr<CURLM, LibererMulti> multi(curl_multi_init());
    return multi.get();
}

CURLcode ErreurMulti(CURLMcode code)
{
    return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_BAD_FUNCTION_ARGUMENT;
}

thread_local quint64 t_reveils = 0;

// How long libcurl may be left alone while it offers no socket to wait on:
// it then counts on being called again soon (its documentation asks for
// 100 ms at most), and nothing else would wake the wait before its next
// deadline. libcurl 7.88 is in that state for a moment once it has read an
// FTP passive reply in the same pass as it sent the command, a race a loaded
// machine wins often: the data connection then waited for the connection
// time-out and failed on it.
constexpr int kAttenteSansSocketMs = 100;

// Whether libcurl currently offers no socket for the multi handle to wait on.
// A socket that an fd_set cannot hold is not offered either: the wait is
// then only shortened.
bool AucuneSocketAAttendre(CURLM *multi)
{
    fd_set lecture;
    fd_set ecriture;
    fd_set exception;
    FD_ZERO(&lecture);
    FD_ZERO(&ecriture);
    FD_ZERO(&exception);
    int plusGrande = -1;
    return curl_multi_fdset(multi, &lecture, &ecriture, &exception, &plusGrande) != CURLM_OK || plusGrande < 0;
}

// The multi handle each thread is waiting on in ExecuterCurl(), for
// DemanderArret() to wake. A thread's handle lives until the thread ends, and
// leaves this table (under the lock) before ExecuterCurl() returns, so a
// wake-up never reaches a freed handle.
class TransfertsEnCours final
{
public:
    static TransfertsEnCours &Instance()
    {
        static TransfertsEnCours instance;
        return instance;
    }

    void Ajouter(const QThread *thread, CURLM *multi)
    {
        std::lock_guard verrou(m_mutex);
        m_multis[thread] = multi;
    }
    void Retirer(const QThread *thread)
    {
        std::lock_guard verrou(m_mutex);
        m_multis.erase(thread);
    }
    void Reveiller(const QThread *thread)
    {
        std::lock_guard verrou(m_mutex);
        if (const auto i = m_multis.find(thread); i != m_multis.end())
            curl_multi_wakeup(i->second);
    }

private:
    std::mutex m_mutex;
    std::unordered_map<const QThread *, CURLM *> m_multis; // guarded by m_mutex
};

} // namespace

void DemanderArret(QThread *thread)
{
    // Flag first: a transfer that registers after the look-up below still
    // sees the flag before its first wait.
    thread->requestInterruption();
    TransfertsEnCours::Instance().Reveiller(thread);
}

quint64 ReveilsExecuterCurl()
{
    return t_reveils;
}

CURLcode ExecuterCurl(CURL *curl, const std::function<int()> &attenteMaxMs)
{
    CURLM *multi = MultiDuThread();
    if (!multi)
        return CURLE_OUT_OF_MEMORY;
    CURLMcode code = curl_multi_add_handle(multi, curl);
    if (code != CURLM_OK)
        return ErreurMulti(code);

    const QThread *thread = QThread::currentThread();
    auto &transferts = TransfertsEnCours::Instance();
    transferts.Ajouter(thread, multi);
    CURLcode resultat = CURLE_OK;
    for (;;) {
        if (thread->isInterruptionRequested()) {
            resultat = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int actifs = 0;
        code = curl_multi_perform(multi, &actifs);
        if (code != CURLM_OK) {
            resultat = ErreurMulti(code);
            break;
        }
        bool fini = false;
        int restants = 0;
        while (const CURLMsg *message = curl_multi_info_read(multi, &restants)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                resultat = message->data.result;
                fini = true;
            }
        }
        if (fini)
            break;
        if (actifs == 0) {
            // Gone without its end message: never report that as a success.
            resultat = CURLE_GOT_NOTHING;
            break;
        }
        // libcurl shortens the wait to its own next deadline (connection
        // time-out, retries); a stop request ends it through
        // curl_multi_wakeup().
        int attente = std::numeric_limits<int>::max();
        if (attenteMaxMs) {
            if (const int limite = attenteMaxMs(); limite >= 0)
                attente = limite;
        }
        if (AucuneSocketAAttendre(multi))
            attente = std::min(attente, kAttenteSansSocketMs);
        code = curl_multi_poll(multi, nullptr, 0, attente, nullptr);
        ++t_reveils;
        if (code != CURLM_OK) {
            resultat = ErreurMulti(code);
            break;
        }
    }
    transferts.Retirer(thread);
    curl_multi_remove_handle(multi, curl);
    return resultat;
}

} // namespace ondi
