// The history's duplicate pass that runs before the first report (and at a
// migration) on one million plays, beside the bare rebuild of the same
// history in id order that it cannot do with less than. Target: the pass
// within 3 times the rebuild.
#include "foundation/database.h"
#include "history/history_recording.h"
#include "history_fixture.h"

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace ondi;
using namespace ondi::bench;

namespace {

// About 120 repeated rows spread over the years of the fixture.
constexpr qint64 kPeriodeRepetition = 8'333;

qint64 compter(sqlite3 *handle, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(handle));
    const qint64 n = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return n;
}

// The fixture with its repeats, and a copy of that history to put back
// before each pass.
class BaseAvecRepetitions
{
public:
    BaseAvecRepetitions()
    {
        sqlite3 *h = ConnexionBDD()->handle;
        bench::ExecuterNu(h, "BEGIN");
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(h,
                               "UPDATE `diffusion_historique` SET `titre_id` = (SELECT p.`titre_id` FROM "
                               "`diffusion_historique` p WHERE p.`id` = `diffusion_historique`.`id` - 1) "
                               "WHERE `id` % ? = 0",
                               -1, &stmt, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(h));
        sqlite3_bind_int64(stmt, 1, kPeriodeRepetition);
        const int code = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (code != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(h));
        bench::ExecuterNu(h, "CREATE TABLE `historique_origine` AS SELECT * FROM `diffusion_historique`");
        bench::ExecuterNu(h, "COMMIT");
    }

    // The history as the fixture made it, its repeats back.
    void remettre()
    {
        sqlite3 *h = ConnexionBDD()->handle;
        bench::ExecuterNu(h, "BEGIN");
        bench::ExecuterNu(h, "DELETE FROM `diffusion_historique`");
        bench::ExecuterNu(h, "INSERT INTO `diffusion_historique` SELECT * FROM `historique_origine` ORDER BY `id`");
        bench::ExecuterNu(h, "COMMIT");
    }

private:
    BaseRemplie m_base;
};

BaseAvecRepetitions &base()
{
    static BaseAvecRepetitions b;
    return b;
}

// The pass as a report's worker runs it: on the program's connection, in
// its own transaction. Argument 0: the ~120 repeats over the years (the
// first report); 1: one repeat among the latest plays (a later report);
// 2: a history the pass has already cleaned.
void DoublonsHistorique(benchmark::State &state)
{
    base();
    sqlite3 *h = ConnexionBDD()->handle;
    const auto preparer = [&] {
        base().remettre();
        if (state.range(0) == 0)
            return;
        SupprimerDoublonsHistorique();
        if (state.range(0) == 1)
            bench::ExecuterNu(h,
                       "UPDATE `diffusion_historique` SET `titre_id` = (SELECT p.`titre_id` FROM "
                       "`diffusion_historique` p WHERE p.`id` = `diffusion_historique`.`id` - 1) "
                       "WHERE `id` = (SELECT MAX(`id`) - 100 FROM `diffusion_historique`)");
    };
    for (auto _ : state) {
        state.PauseTiming();
        preparer();
        state.ResumeTiming();
        SupprimerDoublonsHistorique();
    }
    state.counters["rows"] = double(compter(h, "SELECT COUNT(*) FROM `diffusion_historique`"));
    state.counters["top_id"] = double(compter(h, "SELECT MAX(`id`) FROM `diffusion_historique`"));
    state.SetLabel(state.range(0) == 0       ? "~120 repeats over the years"
                       : state.range(0) == 1 ? "one recent repeat"
                                             : "already clean");
}
BENCHMARK(DoublonsHistorique)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the same rows written again in id order into a table of
// the history's own layout, its indexes built after, committed; plain
// SQLite.
void ReconstructionNue(benchmark::State &state)
{
    base();
    sqlite3 *h = ConnexionBDD()->handle;
    base().remettre();
    for (auto _ : state) {
        bench::ExecuterNu(h, "BEGIN");
        bench::ExecuterNu(h,
                   "CREATE TABLE `historique_reconstruit` (`id` INTEGER PRIMARY KEY, `date` INT( 11 ) NOT NULL , "
                   "`titre_id` INTEGER NOT NULL, `auditeurs` INT( 5 ) NOT NULL DEFAULT 0)");
        bench::ExecuterNu(h,
                   "INSERT INTO `historique_reconstruit` (`id`, `date`, `titre_id`, `auditeurs`) "
                   "SELECT `id`, `date`, `titre_id`, `auditeurs` FROM `diffusion_historique` ORDER BY `id`");
        bench::ExecuterNu(h, "CREATE INDEX `index_reconstruit_date` ON `historique_reconstruit` (`date`)");
        bench::ExecuterNu(h, "CREATE INDEX `index_reconstruit_titre` ON `historique_reconstruit` (`titre_id`, `date`)");
        bench::ExecuterNu(h, "COMMIT");
        state.PauseTiming();
        bench::ExecuterNu(h, "DROP TABLE `historique_reconstruit`");
        state.ResumeTiming();
    }
    state.counters["rows"] = double(compter(h, "SELECT COUNT(*) FROM `diffusion_historique`"));
}
BENCHMARK(ReconstructionNue)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
