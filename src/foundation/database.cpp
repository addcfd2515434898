#include "foundation/database.h"

#include "foundation/database_lock.h"
#include "foundation/files.h"
#include "foundation/history_moments.h"
#include "foundation/workers.h"

#include <QLoggingCategory>
#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcBase, "ondivelkaster.database", QtInfoMsg)

namespace ondi {
namespace {

QString g_cheminBDD;
QString g_erreurOuverture;
std::unique_ptr<TConnexionBDD> g_connexion;
// Counts the outermost levels begun in the run, so that a guard can tell its
// own transaction from a later one once its levels were given back.
quint64 g_numeroTransaction = 0;
// What to put back in memory if the open transaction ends without being
// stored (Transaction::siNonStockee).
std::vector<std::function<void()>> g_siNonStockee;

void executerSiNonStockee(const std::vector<std::function<void()>> &actions)
{
    for (const auto &action : actions)
        action();
}

// Holds the connection's lock for one scope.
class Verrouillage final
{
public:
    Verrouillage() { detail::Verrou().lock(); }
    ~Verrouillage() { detail::Verrou().unlock(); }
    Verrouillage(const Verrouillage &) = delete;
    Verrouillage &operator=(const Verrouillage &) = delete;
};

// The run (GenerationFinExecution) in which the calling thread was cut off
// the connection at the end; 0 when it never was.
thread_local quint64 t_coupeeGeneration = 0;

bool coupee()
{
    return t_coupeeGeneration != 0 && t_coupeeGeneration == detail::GenerationFinExecution();
}

// Whether the calling thread must leave the connection now (see
// AnnoncerFinExecution); once it must, it stays cut off for the rest of the
// run. Cheap until the end is announced: the progress handler asks it every
// few hundred steps of every statement.
bool doitQuitter()
{
    if (coupee())
        return true;
    if (!FinExecutionAnnoncee())
        return false;
    const detail::VerrouConnexion &verrou = detail::Verrou();
    if (verrou.prioritaire())
        return false;
    // A job that finishes its writes keeps them: they are short.
    if (TravailCourantArrete()
        || (verrou.prioritaireEnAttente() && verrou.tenuParCeThread() && !TravailCourantFinitSesEcritures())) {
        t_coupeeGeneration = detail::GenerationFinExecution();
        qCInfo(lcBase) << "a worker's database work is cut short: the run is ending";
        return true;
    }
    return false;
}

ErreurBase erreurCoupee()
{
    return ErreurBase(QStringLiteral("interrupted: the run is ending"), SQLITE_INTERRUPT);
}

// Called by SQLite on the thread that steps a statement of the run's
// connection, every kPasProgression virtual machine steps.
constexpr int kPasProgression = 500;
int interrompreSiFin(void *)
{
    return doitQuitter() ? 1 : 0;
}

// Waits for another program's lock as sqlite3_busy_timeout would (the same
// growing pauses), up to kAttenteOccupeeMs, and no longer than
// kAttenteOccupeeFinMs after the end of the run was announced.
int attendreOccupee(void *, int essais)
{
    static constexpr int kPauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int kNombrePauses = int(std::size(kPauses));
    if (doitQuitter())
        return 0;
    if (detail::DepuisFinExecutionMs() >= kAttenteOccupeeFinMs)
        return 0;
    int attendu = 0;
    for (int i = 0; i < essais; ++i)
        attendu += kPauses[std::min(i, kNombrePauses - 1)];
    const int pause = kPauses[std::min(essais, kNombrePauses - 1)];
    if (attendu + pause > kAttenteOccupeeMs)
        return 0;
    sqlite3_sleep(pause);
    return 1;
}

sqlite3 *handleOuvert()
{
    if (!g_connexion || !g_connexion->handle)
        throw ErreurBase(QStringLiteral("the database is not open"), SQLITE_MISUSE);
    return g_connexion->handle;
}

QString messageErreur(sqlite3 *handle, int code)
{
    return QString::fromUtf8(handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code));
}

void executerSimple(sqlite3 *handle, const char *sql)
{
    char *erreur = nullptr;
    const int code = sqlite3_exec(handle, sql, nullptr, nullptr, &erreur);
    if (code != SQLITE_OK) {
        const QString message = QString::fromUtf8(erreur ? erreur : sqlite3_errstr(code));
        sqlite3_free(erreur);
        throw ErreurBase(message, code);
    }
}

} // namespace

ErreurBase::ErreurBase(const QString &message, int code)
    : std::runtime_error(message.toStdString())
    , m_code(code)
{
}

QString CheminBDD()
{
    return g_cheminBDD;
}

void DefinirCheminBDD(const QString &chemin)
{
    g_cheminBDD = chemin;
}

TConnexionBDD *ConnexionBDD()
{
    return g_connexion.get();
}

void InitialiserSQLite()
{
    static bool fait = false;
    if (fait)
        return;
    // Our own lock serialises the connection; the library still guards its
    // own state.
    sqlite3_config(SQLITE_CONFIG_SERIALIZED);
    sqlite3_initialize();
    fait = true;
}

void TerminerSQLite()
{
    sqlite3_shutdown();
}

namespace detail {

// Opens a connection on the path; creating the file only when asked.
sqlite3 *OuvrirConnexion(const QString &chemin, bool creer)
{
    InitialiserSQLite();
    // SQLite would create the file 0644 (less the umask), and its journals
    // take the database file's permissions: the file is made here, private.
    if (creer && !CreerFichierPrive(chemin))
        throw ErreurBase(QStringLiteral("cannot create the file ") + chemin, SQLITE_CANTOPEN);
    sqlite3 *handle = nullptr;
    const int drapeaux = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (creer ? SQLITE_OPEN_CREATE : 0);
    const int code = sqlite3_open_v2(chemin.toUtf8().constData(), &handle, drapeaux, nullptr);
    if (code != SQLITE_OK) {
        const QString message = messageErreur(handle, code);
        sqlite3_close_v2(handle);
        throw ErreurBase(message, code);
    }
    sqlite3_extended_result_codes(handle, 1);
    // A double-quoted name that matches no column must be an error, not a
    // text constant: the migrations copy columns by name. (The templates'
    // DEFAULT "CHT" is DDL and keeps working.)
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    // Another program reading the file (a backup, the command-line shell)
    // must not make a statement fail at once.
    sqlite3_busy_handler(handle, attendreOccupee, nullptr);
    try {
        EnregistrerFonctionsHistorique(handle);
    } catch (...) {
        sqlite3_close_v2(handle);
        throw;
    }
    return handle;
}

void FermerConnexion(sqlite3 *handle)
{
    if (handle)
        sqlite3_close_v2(handle);
}

void DefinirErreurOuvertureBDD(const QString &raison)
{
    g_erreurOuverture = raison;
}

} // namespace detail

QString ErreurOuvertureBDD()
{
    return g_erreurOuverture;
}

bool OuvrirBaseDonnees()
{
    g_erreurOuverture.clear();
    if (!PreparerBaseDonnees())
        return false;
    Verrouillage verrou;
    detail::OublierFinExecution();
    detail::Verrou().definirPrioritaire(std::this_thread::get_id());
    try {
        auto connexion = std::make_unique<TConnexionBDD>();
        connexion->handle = detail::OuvrirConnexion(g_cheminBDD, false);
        sqlite3_progress_handler(connexion->handle, kPasProgression, interrompreSiFin, nullptr);
        // A file that is not a database opens lazily: ask it something.
        executerSimple(connexion->handle, "SELECT count(*) FROM sqlite_master;");
        g_connexion = std::move(connexion);
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcBase).noquote() << "cannot open the database" << g_cheminBDD << ":" << e.what();
        g_erreurOuverture = QString::fromUtf8(e.what());
        return false;
    }
}

void FermerBaseDonnees()
{
    std::vector<std::function<void()>> nonStockee;
    {
        Verrouillage verrou;
        if (!g_connexion)
            return;
        try {
            if (g_connexion->handle && !sqlite3_get_autocommit(g_connexion->handle))
                executerSimple(g_connexion->handle, "COMMIT TRANSACTION;");
            g_siNonStockee.clear();
        } catch (const std::exception &e) {
            qCWarning(lcBase).noquote() << "commit on close failed:" << e.what();
            nonStockee = std::exchange(g_siNonStockee, {});
        }
        // Levels still counted belong to this thread (no other thread can hold
        // the connection while this one does): give them back.
        const int niveaux = g_connexion->Tag;
        detail::FermerConnexion(g_connexion->handle);
        g_connexion.reset();
        for (int i = 0; i < niveaux && detail::Verrou().tenuParCeThread(); ++i)
            detail::Verrou().unlock();
    }
    executerSiNonStockee(nonStockee);
}

// ---------------------------------------------------------------- statements

Requete::Requete(const QString &sql)
{
    detail::Verrou().lock();
    m_verrou = true;
    try {
        if (doitQuitter())
            throw erreurCoupee();
        m_handle = handleOuvert();
        const QByteArray texte = sql.toUtf8();
        const int code = sqlite3_prepare_v2(m_handle, texte.constData(), int(texte.size()), &m_stmt, nullptr);
        if (code != SQLITE_OK)
            throw ErreurBase(messageErreur(m_handle, code), code);
    } catch (...) {
        detail::Verrou().unlock();
        m_verrou = false;
        throw;
    }
}

Requete::Requete(sqlite3 *handle, const QString &sql)
    : m_handle(handle)
{
    detail::Verrou().lock();
    m_verrou = true;
    if (doitQuitter()) {
        detail::Verrou().unlock();
        m_verrou = false;
        throw erreurCoupee();
    }
    const QByteArray texte = sql.toUtf8();
    const int code = sqlite3_prepare_v2(m_handle, texte.constData(), int(texte.size()), &m_stmt, nullptr);
    if (code != SQLITE_OK) {
        const QString message = messageErreur(m_handle, code);
        detail::Verrou().unlock();
        m_verrou = false;
        throw ErreurBase(message, code);
    }
}

Requete::~Requete()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
    if (m_verrou)
        detail::Verrou().unlock();
}

Requete &Requete::lier(int position, const QString &valeur)
{
    const QByteArray octets = valeur.toUtf8();
    const int code = sqlite3_bind_text(m_stmt, position, octets.constData(), int(octets.size()), SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        throw ErreurBase(messageErreur(m_handle, code), code);
    return *this;
}

Requete &Requete::lier(int position, qint64 valeur)
{
    const int code = sqlite3_bind_int64(m_stmt, position, valeur);
    if (code != SQLITE_OK)
        throw ErreurBase(messageErreur(m_handle, code), code);
    return *this;
}

Requete &Requete::lier(int position, double valeur)
{
    const int code = sqlite3_bind_double(m_stmt, position, valeur);
    if (code != SQLITE_OK)
        throw ErreurBase(messageErreur(m_handle, code), code);
    return *this;
}

Requete &Requete::lierNul(int position)
{
    const int code = sqlite3_bind_null(m_stmt, position);
    if (code != SQLITE_OK)
        throw ErreurBase(messageErreur(m_handle, code), code);
    return *this;
}

Requete &Requete::lier(int position, const QVariant &valeur)
{
    if (!valeur.isValid() || valeur.isNull())
        return lierNul(position);
    switch (valeur.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return lier(position, valeur.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return lier(position, valeur.toDouble());
    default:
        return lier(position, valeur.toString());
    }
}

bool Requete::suivante()
{
    // A row can come in fewer steps than the progress handler's period.
    if (doitQuitter())
        throw erreurCoupee();
    const int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    throw ErreurBase(messageErreur(m_handle, code), code);
}

void Requete::executer()
{
    while (suivante()) {
    }
}

void Requete::reinitialiser()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

QString Requete::texte(int colonne) const
{
    const auto *octets = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, colonne));
    if (!octets)
        return {};
    return QString::fromUtf8(octets, sqlite3_column_bytes(m_stmt, colonne));
}

int Requete::type(int colonne) const
{
    return sqlite3_column_type(m_stmt, colonne);
}

QByteArrayView Requete::octets(int colonne) const
{
    const auto *octets = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, colonne));
    if (!octets)
        return {};
    return QByteArrayView(octets, sqlite3_column_bytes(m_stmt, colonne));
}

qint64 Requete::entier(int colonne) const
{
    return sqlite3_column_int64(m_stmt, colonne);
}

double Requete::reel(int colonne) const
{
    return sqlite3_column_double(m_stmt, colonne);
}

bool Requete::estNul(int colonne) const
{
    return sqlite3_column_type(m_stmt, colonne) == SQLITE_NULL;
}

int Requete::nombreColonnes() const
{
    return sqlite3_column_count(m_stmt);
}

void Executer(sqlite3 *handle, const QString &sql, const QVariantList &valeurs)
{
    Requete requete(handle, sql);
    for (int i = 0; i < valeurs.size(); ++i)
        requete.lier(i + 1, valeurs.at(i));
    requete.executer();
}

void Executer(const QString &sql, const QVariantList &valeurs)
{
    Requete requete(sql);
    for (int i = 0; i < valeurs.size(); ++i)
        requete.lier(i + 1, valeurs.at(i));
    requete.executer();
}

QVariant ValeurUnique(const QString &sql, const QVariantList &valeurs)
{
    Requete requete(sql);
    for (int i = 0; i < valeurs.size(); ++i)
        requete.lier(i + 1, valeurs.at(i));
    if (!requete.suivante() || requete.estNul(0))
        return {};
    return requete.texte(0);
}

qint64 DernierIdInsere()
{
    Verrouillage verrou;
    return sqlite3_last_insert_rowid(handleOuvert());
}

// -------------------------------------------------------------- transactions

void DebutTransaction()
{
    detail::Verrou().lock();
    try {
        if (doitQuitter())
            throw erreurCoupee();
        sqlite3 *handle = handleOuvert();
        if (g_connexion->Tag == 0) {
            if (sqlite3_get_autocommit(handle))
                executerSimple(handle, "BEGIN DEFERRED TRANSACTION");
            ++g_numeroTransaction;
        }
        ++g_connexion->Tag;
    } catch (...) {
        detail::Verrou().unlock();
        throw;
    }
    // The lock stays held, once per level, until the level ends.
}

void FinTransaction(bool Forcer)
{
    std::exception_ptr erreur;
    std::vector<std::function<void()>> nonStockee;
    {
        Verrouillage verrou;
        if (!g_connexion)
            return;
        // Only the thread that holds the levels can have a counter above 0
        // here: any other one waited for the lock until it came back to 0.
        const int niveaux = g_connexion->Tag;
        const int rendus = Forcer ? niveaux : std::min(niveaux, 1);
        g_connexion->Tag = niveaux - rendus;
        if (rendus > 0 && g_connexion->Tag == 0 && g_connexion->handle) {
            // Back in autocommit mode already: SQLite rolled the transaction
            // back by itself (an I/O error, a full disk), nothing is stored.
            bool stockee = !sqlite3_get_autocommit(g_connexion->handle);
            if (stockee && coupee()) {
                // Cut short at the end of the run: what it did may be half
                // of it.
                sqlite3_exec(g_connexion->handle, "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr);
                erreur = std::make_exception_ptr(erreurCoupee());
                stockee = false;
            }
            if (stockee) {
                try {
                    executerSimple(g_connexion->handle, "COMMIT TRANSACTION;");
                } catch (...) {
                    // A transaction that cannot commit must not swallow the
                    // statements that come after it.
                    sqlite3_exec(g_connexion->handle, "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr);
                    erreur = std::current_exception();
                    stockee = false;
                }
            }
            if (stockee)
                g_siNonStockee.clear();
            else
                nonStockee = std::exchange(g_siNonStockee, {});
        }
        for (int i = 0; i < rendus; ++i)
            detail::Verrou().unlock();
    }
    executerSiNonStockee(nonStockee);
    if (erreur)
        std::rethrow_exception(erreur);
}

void AnnulerTransaction()
{
    std::vector<std::function<void()>> nonStockee;
    {
        Verrouillage verrou;
        if (!g_connexion)
            return;
        const int niveaux = g_connexion->Tag;
        g_connexion->Tag = 0;
        if (g_connexion->handle && !sqlite3_get_autocommit(g_connexion->handle))
            sqlite3_exec(g_connexion->handle, "ROLLBACK TRANSACTION;", nullptr, nullptr, nullptr);
        if (niveaux > 0)
            nonStockee = std::exchange(g_siNonStockee, {});
        for (int i = 0; i < niveaux; ++i)
            detail::Verrou().unlock();
    }
    executerSiNonStockee(nonStockee);
}

Transaction::Transaction()
{
    DebutTransaction();
    // The lock is held: the number is this transaction's.
    m_numero = g_numeroTransaction;
}

Transaction::~Transaction()
{
    annuler();
}

bool Transaction::enCours() const
{
    // A thread that no longer holds the lock holds no level either: its
    // transaction has ended, and the counter may be another thread's.
    if (!detail::Verrou().tenuParCeThread())
        return false;
    Verrouillage verrou;
    return g_connexion && g_connexion->Tag > 0 && g_numeroTransaction == m_numero;
}

bool Transaction::valider()
{
    if (m_fini)
        return false;
    m_fini = true;
    if (!enCours()) {
        qCWarning(lcBase) << "nothing to commit: the transaction was already rolled back";
        return false;
    }
    bool perdue = false;
    {
        Verrouillage verrou;
        // An I/O error or a full disk can make SQLite roll the transaction
        // back by itself; its COMMIT would then be a no-op passing for a
        // success.
        perdue = g_connexion->Tag == 1 && g_connexion->handle && sqlite3_get_autocommit(g_connexion->handle);
    }
    try {
        FinTransaction(false);
    } catch (const std::exception &e) {
        qCWarning(lcBase).noquote() << "the commit failed, the transaction was rolled back:" << e.what();
        return false;
    }
    if (perdue) {
        qCWarning(lcBase) << "the transaction was rolled back by the database before its commit";
        return false;
    }
    return true;
}

void SiTransactionNonStockee(std::function<void()> action)
{
    Verrouillage verrou;
    if (!g_connexion || g_connexion->Tag == 0)
        return;
    g_siNonStockee.push_back(std::move(action));
}

void Transaction::siNonStockee(std::function<void()> action)
{
    if (m_fini)
        return;
    if (!enCours()) {
        // Rolled back already by another level.
        action();
        return;
    }
    Verrouillage verrou;
    g_siNonStockee.push_back(std::move(action));
}

void Transaction::annuler()
{
    if (m_fini)
        return;
    m_fini = true;
    if (enCours())
        AnnulerTransaction();
}

} // namespace ondi
