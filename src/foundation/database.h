// The one SQLite connection of the run, its schema, its preparation
// (creation, version question, schema check and migration) and the
// statements every subsystem runs on it.
//
// Every statement and every transaction goes through this layer, which
// serialises the connection between the main thread and the workers: one
// recursive lock, held by the thread of the outermost transaction from its
// first statement to its commit, and by a single statement outside a
// transaction from prepare to finalize. Every value reaches SQL as a bound
// parameter.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

struct sqlite3;
struct sqlite3_stmt;

namespace ondi {

// An error of the connection or of a statement.
class ErreurBase final : public std::runtime_error
{
public:
    ErreurBase(const QString &message, int code = 0);
    int code() const { return m_code; }

private:
    int m_code = 0;
};

namespace detail {

class VerrouConnexion final
{
public:
    void lock();
    // The lock within the delay, for a worker that must go on noticing its
    // stop request while another thread holds a long transaction.
    bool try_lock_for(std::chrono::milliseconds delai);
    void unlock();
    bool tenuParCeThread() const;

    // The thread that opened the connection (the main thread): once the end
    // of the run is announced, it has the right of way (see
    // AnnoncerFinExecution).
    void definirPrioritaire(std::thread::id thread)
    {
        m_prioritaire.store(thread);
        m_bloqueurFin.store(std::thread::id());
    }
    bool prioritaire() const { return m_prioritaire.load() == std::this_thread::get_id(); }
    // That thread waits for the lock while the end of the run is announced.
    bool prioritaireEnAttente() const { return m_prioritaireEnAttente.load(std::memory_order_relaxed); }

private:
    // The prioritised thread's wait once the end is announced: at most
    // kAttenteVerrouFinMs, then ErreurBase (its write is given up rather
    // than the end held); at once for a holder that already made it give up.
    void attendrePrioritaire();

    std::recursive_timed_mutex m_mutex;
    std::atomic<std::thread::id> m_proprietaire{};
    std::atomic<std::thread::id> m_prioritaire{};
    std::atomic<bool> m_prioritaireEnAttente{false};
    std::atomic<std::thread::id> m_bloqueurFin{};
    int m_profondeur = 0; // touched by the owner only
};

VerrouConnexion &Verrou();

// A new run: the end announced in an earlier one is forgotten.
void OublierFinExecution();
// How long ago the end of the run was announced, in ms; -1 when it was not.
qint64 DepuisFinExecutionMs();
// Counts the runs whose end was forgotten, so that a thread cut off in one
// run is not cut off in the next.
quint64 GenerationFinExecution();

} // namespace detail

// The connection; its Tag is the nesting counter of the transactions.
struct TConnexionBDD
{
    sqlite3 *handle = nullptr;
    int Tag = 0;
};

// The path of the database file (set before OuvrirBaseDonnees).
QString CheminBDD();
void DefinirCheminBDD(const QString &chemin);

// The open connection, or nullptr.
TConnexionBDD *ConnexionBDD();

// The library is set up once before the first connection and shut down once
// after the last one is closed.
void InitialiserSQLite();
void TerminerSQLite();

// Asked when the stored schema version is newer than this program's; true
// to open all the same. Without an answer the file is not opened.
using QuestionVersion = std::function<bool()>;
void DefinirQuestionVersionPlusRecente(QuestionVersion question);

// Repeated history rows are removed and ids closed up by the history
// subsystem; the migration of old layouts calls it on the connection being
// prepared, inside its transaction.
void DefinirSupprimerDoublonsHistorique(std::function<void(sqlite3 *)> traitement);

constexpr auto kVersionSchema = "5";
constexpr int kNombreTables = 17;

struct TStructureTable
{
    const char *nom;
    const char *modele; // "%" stands for the table's name
};
extern const TStructureTable StructureBase[kNombreTables];

// The template of entry Index with "%" replaced by Nom (the entry's own name
// when empty); empty outside 0 to 16.
QString TexteCreationTable(int Index, const QString &Nom = {});

// Opens the connection of the run; the calling thread becomes the one with
// the right of way at the end of the run, and an end announced earlier is
// forgotten (a new run).
bool OuvrirBaseDonnees();
bool PreparerBaseDonnees();
// Why the last OuvrirBaseDonnees failed, in SQLite's words ("file is not a
// database", "database disk image is malformed"); empty when it opened, or
// when a database of a newer version was not to be opened.
QString ErreurOuvertureBDD();
QString LireVersionBase();
// The schema check and the migrations, on a connection inside its
// transaction; throws ErreurBase on any error.
void VerifierStructureBase(sqlite3 *handle);
void FermerBaseDonnees();
int DernierIndexServeurs();

// --- The end of the run ---------------------------------------------------------
//
// Every stop of the program (the session's end, "Quitter", the run taken
// down) announces the end of the run. From then on the thread that opened
// the connection has the right of way on it, so that its last writes (the
// settings, the history's end marker, the close) never wait behind a
// worker's long query or transaction:
// - a worker that holds the connection while that thread waits for it, and
//   a worker told to stop, has its statement cut short (SQLITE_INTERRUPT),
//   its transaction rolled back rather than committed, and every later
//   statement refused: it leaves the database within a few steps, and
//   nothing half done is stored; a worker that finishes its writes after its
//   stop request (TThreadTravail::FinitSesEcritures) keeps them;
// - a wait on another program's lock (SQLITE_BUSY) ends once the end has
//   lasted kAttenteOccupeeFinMs, whatever the statement.
// Async-signal-safe (an atomic store): the SIGTERM handler calls it, since
// the main thread may be waiting for the connection at that very moment.
void AnnoncerFinExecution() noexcept;
bool FinExecutionAnnoncee();

// Once the end is announced, the longest the main thread waits for the
// connection held by a worker that does not let go (it is outside any
// statement): its write then fails as a busy database would.
inline constexpr int kAttenteVerrouFinMs = 2000;

// The longest a statement waits for another program's lock during the run.
inline constexpr int kAttenteOccupeeMs = 5000;
// From the announced end, every such wait ends within this delay.
inline constexpr int kAttenteOccupeeFinMs = 2000;
// The indexes beside the tables (created when missing). A table rebuilt
// under its CREATE text (the history after an import) gets them back here.
void creerIndex(sqlite3 *h);

// One prepared statement on the connection, holding its lock until it is
// destroyed. Values are bound by position (from 1).
class Requete final
{
public:
    explicit Requete(const QString &sql);
    Requete(sqlite3 *handle, const QString &sql);
    ~Requete();
    Requete(const Requete &) = delete;
    Requete &operator=(const Requete &) = delete;

    Requete &lier(int position, const QString &valeur);
    Requete &lier(int position, const char *valeur) { return lier(position, QString::fromUtf8(valeur)); }
    Requete &lier(int position, qint64 valeur);
    Requete &lier(int position, int valeur) { return lier(position, qint64(valeur)); }
    Requete &lier(int position, double valeur);
    Requete &lierNul(int position);
    Requete &lier(int position, const QVariant &valeur);

    // Steps once: true when a row is there to read.
    bool suivante();
    // Steps to the end.
    void executer();
    void reinitialiser();

    QString texte(int colonne) const;
    qint64 entier(int colonne) const;
    double reel(int colonne) const;
    bool estNul(int colonne) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL,
    // as stored (call it before reading the column another way).
    int type(int colonne) const;
    // The column as UTF-8 text without a copy: valid until the next step.
    QByteArrayView octets(int colonne) const;
    int nombreColonnes() const;

private:
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_verrou = false;
};

// Runs one statement with its values.
void Executer(const QString &sql, const QVariantList &valeurs = {});
void Executer(sqlite3 *handle, const QString &sql, const QVariantList &valeurs = {});
// The first column of the first row, or an invalid QVariant.
QVariant ValeurUnique(const QString &sql, const QVariantList &valeurs = {});
qint64 DernierIdInsere();

namespace detail {
sqlite3 *OuvrirConnexion(const QString &chemin, bool creer);
void FermerConnexion(sqlite3 *handle);
// Records the reason ErreurOuvertureBDD gives.
void DefinirErreurOuvertureBDD(const QString &raison);
} // namespace detail

// Nested transactions: the outermost level begins (deferred) and commits.
// A COMMIT that fails rolls the transaction back and throws ErreurBase.
void DebutTransaction();
void FinTransaction(bool Forcer = false);
// Rolls back the whole transaction (every level) at once.
void AnnulerTransaction();

// One level of transaction, holding the connection's lock from its
// construction until it ends. The code commits it on purpose with valider();
// a guard left without a successful valider() (an early return, an
// exception) rolls the whole transaction back when it is destroyed.
//
// SQLite has no nested transactions: a level is only a count. An inner level
// that is not committed undoes the outer levels' work as well, and their
// valider() then returns false; an inner level that is committed only ends
// its count, and the work is kept or lost with the outermost COMMIT.
// Runs action once the transaction under way ends without being stored, as
// Transaction::siNonStockee does, for code that runs inside a caller's
// transaction without holding its guard (the kinds' list writes). Outside a
// transaction it does nothing.
void SiTransactionNonStockee(std::function<void()> action);

class Transaction final
{
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Ends this level. The outermost level commits: false when the COMMIT
    // failed or SQLite had already rolled the transaction back (the reason
    // is logged; nothing of the transaction is stored). False as well when
    // the transaction was rolled back by another level before this one, or
    // when this level had already ended.
    [[nodiscard]] bool valider();
    // Rolls the whole transaction back now.
    void annuler();
    // Runs action once the transaction this level belongs to ends without
    // being stored (rolled back, or its COMMIT failed), on the thread that
    // ends it and with the connection's lock given back; dropped when it is
    // committed. A save nested in a caller's transaction puts back with it
    // what it claimed in memory: its own valider() cannot know the outcome.
    // The action must not throw. Called after this level ended, it does
    // nothing.
    void siNonStockee(std::function<void()> action);

private:
    // Whether the transaction this level belongs to is still open.
    bool enCours() const;

    quint64 m_numero = 0; // which transaction of the run
    bool m_fini = false;
};

} // namespace ondi
