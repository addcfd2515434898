// The titles maintenance on a large database: the export of a history of
// one million rows with 50,000 titles, its import back (every title found,
// the whole history spliced), and the duration estimate of those titles.
// Target: each under 30 s, and the import within 3 times its bare SQLite
// splice (BM_ImportNu).
#include "foundation/database.h"
#include "history/playlist_maintenance.h"
#include "bench_database.h"

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

using namespace ondi;

namespace {

// qint64 because the fixture's loop multiplies the row number by 7,919: at row 1,000,000 the
// product is 7,919,000,000, beyond 32 bits.
constexpr qint64 kLignes = 1'000'000;
constexpr int kArtistes = 5'000;
constexpr int kTitres = 50'000;
constexpr qint64 kDebut = 1'700'000'000; // local seconds

// Fills the database once, in its constructor, for all four benchmarks, which then work on the
// same rows and the same folder.
class Base : bench::BaseBanc
{
public:
    Base()
    {
        // One transaction holds every insert; otherwise SQLite would commit each of the million
        // rows by itself. Each statement lives in its own block, so it is gone before the commit.
        Transaction transaction;
        {
            Requete artiste(
                QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`id`, `artiste`) VALUES (?, ?)"));
            for (int i = 1; i <= kArtistes; ++i) {
                artiste.lier(1, i).lier(2, QStringLiteral("Artiste %1").arg(i));
                artiste.executer();
                artiste.reinitialiser();
            }
        }
        {
            Requete titre(QStringLiteral(
                "INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`) VALUES (?, ?, ?)"));
            for (int i = 1; i <= kTitres; ++i) {
                // Spreads the titles evenly, ten to an artist: title 1 goes to artist 2, title
                // 4,999 to artist 5,000, title 5,000 back to artist 1.
                titre.lier(1, i).lier(2, QStringLiteral("Titre %1").arg(i)).lier(3, 1 + i % kArtistes);
                titre.executer();
                titre.reinitialiser();
            }
        }
        {
            Requete ligne(QStringLiteral(
                "INSERT INTO `diffusion_historique` (`id`, `date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?, ?)"));
            for (qint64 i = 1; i <= kLignes; ++i) {
                // Dates rise strictly with the id, by 181 s, or by 144 s when i % 37 wraps to 0.
                // As 7,919 shares no factor with 50,000, every title is played exactly 20 times,
                // in scattered order: row 1 plays title 7,920, row 7 title 5,434.
                ligne.lier(1, i).lier(2, kDebut + i * 180 + i % 37).lier(3, 1 + (i * 7919) % kTitres).lier(4, i % 50);
                ligne.executer();
                ligne.reinitialiser();
            }
        }
        if (!transaction.valider())
            throw std::runtime_error("cannot fill the database");
    }
    // Runs before the destructor of BaseBanc, so the connection closes while the inherited members
    // still exist.
    ~Base() { FermerBaseDonnees(); }
    QString fichier(const QString &nom) const { return m_dossier.filePath(nom); }

private:
};

Base &base()
{
    // Built at the first call, whichever benchmark makes it. If the constructor throws, the next
    // call tries again.
    static Base b;
    return b;
}

void executer(benchmark::State &etat, TMaintenance &m)
{
    ExecuterMaintenance(m);
    if (m.Erreur)
        etat.SkipWithError("the operation failed");
}

void BM_Export(benchmark::State &etat)
{
    // Called before the loop so that filling the database, if this is the first use, stays out of
    // the measured time.
    base();
    for (auto _ : etat) {
        TMaintenance m;
        m.Requete.Operation = kMaintenanceExport;
        m.Requete.Fichier = base().fichier(QStringLiteral("export.db"));
        m.Requete.Options = kOptionTitresComplet | kOptionHistorique;
        executer(etat, m);
    }
}

void BM_Import(benchmark::State &etat)
{
    base();
    for (auto _ : etat) {
        TMaintenance m;
        m.Requete.Operation = kMaintenanceImport;
        // The file BM_Export wrote: that benchmark must have run before this one and before
        // BM_ImportNu.
        m.Requete.Fichier = base().fichier(QStringLiteral("export.db"));
        m.Requete.Options = kOptionTitresComplet | kOptionHistorique;
        m.FichierBase = CheminBDD();
        executer(etat, m);
        etat.counters["lignes"] = double(
            ValeurUnique(QStringLiteral("SELECT count(*) FROM diffusion_historique")).toLongLong());
    }
}

// The reference of the import: the exported file attached as it is, the
// artists and titles it lacks added, and the history spliced from the own
// rows before and after the file's period and the file's rows, their
// titles and artists matched by name; written once into a table of the
// history's layout, its indexes built after, committed. Plain SQLite.
void BM_ImportNu(benchmark::State &etat)
{
    base();
    // Borrowed from the program's connection, which base() must have opened first; never closed
    // here.
    sqlite3 *h = ConnexionBDD()->handle;
    const QByteArray fichier = base().fichier(QStringLiteral("export.db")).toUtf8();
    qint64 lignes = 0;
    for (auto _ : etat) {
        sqlite3_stmt *attacher = nullptr;
        sqlite3_prepare_v2(h, "ATTACH DATABASE ? AS `nu`", -1, &attacher, nullptr);
        sqlite3_bind_text(attacher, 1, fichier.constData(), int(fichier.size()), SQLITE_TRANSIENT);
        // The result is kept so that the statement is finalized even on failure. Finalizing
        // reports the same error again, so sqlite3_errmsg still describes it.
        const int code = sqlite3_step(attacher);
        sqlite3_finalize(attacher);
        if (code != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(h));
        // Begun after the attach and committed before the detach: SQLite refuses to detach a
        // database that an open transaction uses.
        bench::ExecuterNu(h, "BEGIN");
        // Artists come before titles: the next insert joins on the artist's name in main, and
        // would drop a title whose artist is missing there.
        bench::ExecuterNu(h,
                   "INSERT INTO `main`.`diffusion_playlist_artistes` (`artiste`, `nom`, `prenom`) "
                   "SELECT f.`artiste`, f.`nom`, f.`prenom` FROM `nu`.`diffusion_playlist_artistes` f "
                   "WHERE NOT EXISTS (SELECT 1 FROM `main`.`diffusion_playlist_artistes` a "
                   "WHERE a.`artiste` = f.`artiste`)");
        bench::ExecuterNu(h,
                   "INSERT INTO `main`.`diffusion_playlist_titres` (`titre`, `artiste_id`) "
                   "SELECT f.`titre`, a.`id` FROM `nu`.`diffusion_playlist_titres` f "
                   "JOIN `nu`.`diffusion_playlist_artistes` fa ON fa.`id` = f.`artiste_id` "
                   "JOIN `main`.`diffusion_playlist_artistes` a ON a.`artiste` = fa.`artiste` "
                   "WHERE NOT EXISTS (SELECT 1 FROM `main`.`diffusion_playlist_titres` t "
                   "WHERE t.`titre` = f.`titre` AND t.`artiste_id` = a.`id`)");
        // Ids follow the order of insertion, so the three inserts below must stay in the order
        // before, file, after.
        bench::ExecuterNu(h,
                   "CREATE TABLE `historique_nu` (`id` INTEGER PRIMARY KEY, `date` INT( 11 ) NOT NULL , "
                   "`titre_id` INTEGER NOT NULL, `auditeurs` INT( 5 ) NOT NULL DEFAULT 0)");
        // MIN over an empty file history is NULL, which matches no row: the file must hold plays.
        bench::ExecuterNu(h,
                   "INSERT INTO `historique_nu` (`date`, `titre_id`, `auditeurs`) "
                   "SELECT `date`, `titre_id`, `auditeurs` FROM `main`.`diffusion_historique` "
                   "WHERE `date` < (SELECT MIN(`date`) FROM `nu`.`diffusion_historique`) ORDER BY `date`, `id`");
        // Materialized, the table of old and new title ids is worked out once rather than for each
        // play. The left join keeps a play whose title has no match, under title -1.
        bench::ExecuterNu(h,
                   "INSERT INTO `historique_nu` (`date`, `titre_id`, `auditeurs`) "
                   "WITH `correspondance` AS MATERIALIZED (SELECT f.`id` AS `ancien`, t.`id` AS `nouveau` "
                   "FROM `nu`.`diffusion_playlist_titres` f "
                   "JOIN `nu`.`diffusion_playlist_artistes` fa ON fa.`id` = f.`artiste_id` "
                   "JOIN `main`.`diffusion_playlist_artistes` a ON a.`artiste` = fa.`artiste` "
                   "JOIN `main`.`diffusion_playlist_titres` t ON t.`titre` = f.`titre` AND t.`artiste_id` = a.`id`) "
                   "SELECT h.`date`, COALESCE(c.`nouveau`, -1), h.`auditeurs` FROM `nu`.`diffusion_historique` h "
                   "LEFT JOIN `correspondance` c ON c.`ancien` = h.`titre_id` ORDER BY h.`id`");
        // Both bounds are strict: own rows dated within the file's period, ends included, give way
        // to the file's.
        bench::ExecuterNu(h,
                   "INSERT INTO `historique_nu` (`date`, `titre_id`, `auditeurs`) "
                   "SELECT `date`, `titre_id`, `auditeurs` FROM `main`.`diffusion_historique` "
                   "WHERE `date` > (SELECT MAX(`date`) FROM `nu`.`diffusion_historique`) ORDER BY `date`, `id`");
        bench::ExecuterNu(h, "CREATE INDEX `index_nu_date` ON `historique_nu` (`date`)");
        bench::ExecuterNu(h, "CREATE INDEX `index_nu_titre` ON `historique_nu` (`titre_id`, `date`)");
        bench::ExecuterNu(h, "COMMIT");
        // The count and the clean-up are left out of the time; the commit is in it.
        etat.PauseTiming();
        sqlite3_stmt *compte = nullptr;
        sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM `historique_nu`", -1, &compte, nullptr);
        // A count that fails shows as -1 rather than as an empty table.
        lignes = sqlite3_step(compte) == SQLITE_ROW ? sqlite3_column_int64(compte, 0) : -1;
        sqlite3_finalize(compte);
        // The history itself was never replaced. Dropping the table and detaching the file free
        // both names for another iteration.
        bench::ExecuterNu(h, "DROP TABLE `historique_nu`");
        bench::ExecuterNu(h, "DETACH DATABASE `nu`");
        etat.ResumeTiming();
    }
    etat.counters["lignes"] = double(lignes);
}

void BM_Durees(benchmark::State &etat)
{
    base();
    QList<qint64> ids;
    // The ids the fixture gave its titles, listed outside the measured loop.
    for (qint64 i = 1; i <= kTitres; ++i)
        ids << i;
    for (auto _ : etat) {
        TMaintenance m;
        m.Requete.Operation = kMaintenanceDurees;
        m.Requete.Ids = ids;
        executer(etat, m);
    }
}

} // namespace

// Benchmarks run in the order of registration, so the export stays first. One fixed iteration
// keeps the library from repeating runs that take seconds.
BENCHMARK(BM_Export)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Import)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ImportNu)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Durees)->Unit(benchmark::kSecond)->Iterations(1);
