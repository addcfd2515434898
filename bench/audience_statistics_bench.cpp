// The audience statistics over a year of polls: 30 servers polled every two
// minutes (about 7.9 million records, a few of them outages). Targets: the
// 30-day figures under 2 s, the 365-day figures under 30 s and within twice
// one bare aggregate query over the same polls (StatistiquesPeriodeNue, run
// in the same binary), one server's outage journal over a month under 2 s.
#include "audience/audience_lists.h"
#include "audience/outage_journal.h"
#include "audience/period_statistics.h"
#include "foundation/database.h"
#include "bench_main.h"
#include "bench_database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

using namespace ondi;

namespace {

constexpr int kServeurs = 30;
constexpr qint64 kIntervalle = 120;
constexpr qint64 kSondages = 365 * 24 * 3600 / kIntervalle;
constexpr qint64 kDebut = 1'767'225'600; // 2026-01-01, local seconds
constexpr qint64 kFin = kDebut + kSondages * kIntervalle;

class AnneeDeSondages : bench::BaseBanc
{
public:
    AnneeDeSondages()
    {
        Transaction transaction;
        {
            Requete serveur(QStringLiteral("INSERT INTO serveurs (id, pseudo, adresse, type, login, passe, montage) "
                                           "VALUES (?, ?, ?, 1, '', '', '')"));
            for (int id = 1; id <= kServeurs; ++id) {
                TServeur s;
                s.Id = id;
                s.Pseudo = QStringLiteral("Serveur %1").arg(id);
                m_serveurs.append(s);
                serveur.lier(1, id).lier(2, s.Pseudo).lier(3, QStringLiteral("radio%1.example:8000").arg(id));
                serveur.executer();
                serveur.reinitialiser();
            }
        }
        {
            Requete ligne(
                QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, ?, ?)"));
            for (qint64 n = 0; n < kSondages; ++n) {
                for (int id = 1; id <= kServeurs; ++id) {
                    // About one poll in 500 fails, in stretches of a few polls.
                    const bool panne = ((n / 4) * 31 + id * 17) % 500 == 0;
                    ligne.lier(1, kDebut + n * kIntervalle)
                        .lier(2, id)
                        .lier(3, panne ? int(n % 3) : 3)
                        .lier(4, panne ? 0 : int((n * 7 + id * 13) % 400));
                    ligne.executer();
                    ligne.reinitialiser();
                }
            }
        }
        if (!transaction.valider())
            throw std::runtime_error("the fixture rows could not be committed");
    }
    ~AnneeDeSondages() { FermerBaseDonnees(); }

    const QList<TServeur> &serveurs() const { return m_serveurs; }

private:
    QList<TServeur> m_serveurs;
};

AnneeDeSondages &base()
{
    static AnneeDeSondages annee;
    return annee;
}

// The year of polls is written before the first timing.
const bench::Preparation preparation([] { base(); });

void StatistiquesPeriode(benchmark::State &state)
{
    const int periode = int(state.range(0));
    TResultatsStatistiques r;
    for (auto _ : state) {
        r = {};
        r.Fin = kFin;
        r.Debut = kFin - qint64(HeuresPeriode(periode)) * 3600;
        r.Serveurs = base().serveurs();
        CalculerStatistiques(r, {});
    }
    if (r.DatePic <= 0)
        state.SkipWithError("no peak found");
    state.SetLabel(periode == 3 ? "30 days" : "365 days");
}
BENCHMARK(StatistiquesPeriode)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor under the figures above: one aggregate query over the same polls
// (the period, state 3, servers still listed), each read once through the
// date index as the computation reads them, with plain SQLite; its count and
// sum are read and dropped.
void StatistiquesPeriodeNue(benchmark::State &state)
{
    const int periode = int(state.range(0));
    sqlite3 *handle = ConnexionBDD()->handle;
    qint64 sondages = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        const char *sql = "SELECT COUNT(*), SUM(auditeurs) FROM statistiques WHERE date<=? AND date>=? AND etat=3 "
                          "AND serveur_id IN (SELECT id FROM serveurs)";
        if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(handle));
        sqlite3_bind_int64(stmt, 1, kFin);
        sqlite3_bind_int64(stmt, 2, kFin - qint64(HeuresPeriode(periode)) * 3600);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            sondages = sqlite3_column_int64(stmt, 0);
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, 1));
        }
        sqlite3_finalize(stmt);
    }
    state.counters["polls"] = double(sondages);
    state.SetLabel(periode == 3 ? "30 days" : "365 days");
}
BENCHMARK(StatistiquesPeriodeNue)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);

void JournalMensuel(benchmark::State &state)
{
    QString texte;
    for (auto _ : state) {
        TParametresJournal p;
        p.Serveur = 7;
        p.HistoriqueComplet = false;
        p.Debut = kDebut + 180LL * 86400;
        p.Fin = p.Debut + 30LL * 86400 - 1;
        p.Maintenant = kFin;
        texte = GenererJournal(p);
    }
    if (texte.isEmpty())
        state.SkipWithError("the journal failed");
    state.counters["lines"] = double(texte.count(QStringLiteral("\r\n")));
}
BENCHMARK(JournalMensuel)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
