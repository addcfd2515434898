// A year of breaks (about 50,000 spots: 365 days of 17 breaks of 8 spots,
// 40 campaigns of 20 advertisers) written as the per-spot global CSV
// report, and built as the complete web report of the advertisers (the
// document zipped). Each is a worker's job; each should stay under 2 s. The
// web report holds the shared connection for its reading only.
#include "advertising/ad_global_report.h"
#include "advertising/ad_web_report.h"
#include "foundation/database.h"
#include "bench_database.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>

using namespace ondi;

namespace {

constexpr int kJours = 365;
constexpr int kEcransParJour = 17;
constexpr int kSpotsParEcran = 8;
constexpr int kCampagnes = 40;

// 2026-12-01 00:00:00 (local seconds): eleven months aired, one planned.
const qint64 kMaintenant = QDateTime(QDate(2026, 12, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();

class BaseAnnee : bench::BaseBanc
{
public:
    BaseAnnee()
    {
        Transaction transaction;
        for (int i = 1; i <= kCampagnes / 2; ++i)
            Executer(QStringLiteral("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe) "
                                    "VALUES (?, ?, '', ?, '')"),
                     {i, QStringLiteral("Annonceur %1").arg(i), QStringLiteral("login%1").arg(i)});
        for (int i = 1; i <= kCampagnes; ++i)
            Executer(QStringLiteral("INSERT INTO pub_campagnes (id, nom, repertoire_source, id_annonceur, actif, "
                                    "diffusion_jours, diffusion_heures, diffusion_quantite, degre, periode_debut, "
                                    "periode_fin, commentaire) VALUES (?, ?, '', ?, 1, 127, 16777215, 8, 0, 0, 0, '')"),
                     {i, QStringLiteral("Campagne %1").arg(i), (i + 1) / 2});
        const qint64 debut = kMaintenant - qint64(kJours - 31) * 86400;
        for (int j = 0; j < kJours; ++j) {
            for (int e = 0; e < kEcransParJour; ++e) {
                const qint64 ecran = debut + qint64(j) * 86400 + qint64(e + 6) * 3600;
                for (int s = 1; s <= kSpotsParEcran; ++s) {
                    const int campagne = 1 + (e * kSpotsParEcran + s + j) % kCampagnes;
                    Executer(QStringLiteral("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, "
                                            "auditeurs, nom_campagne, nom_annonceur) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {ecran, debut, s, campagne, ecran < kMaintenant ? 10 + s : -2,
                              QStringLiteral("Campagne %1").arg(campagne), QStringLiteral("Annonceur")});
                }
            }
        }
        if (!transaction.valider())
            throw std::runtime_error("the fixture rows could not be committed");
    }
    ~BaseAnnee() { FermerBaseDonnees(); }

    QString chemin(const QString &nom) const { return m_dossier.filePath(nom); }

private:
};

BaseAnnee &base()
{
    static BaseAnnee b;
    return b;
}

void RapportGlobalParSpot(benchmark::State &state)
{
    TDemandeRapportPubliciteGlobal d;
    d.Sections = 3;
    d.Regroupement = 1;
    d.Classement = QStringLiteral("0123");
    d.Fichier = base().chemin(QStringLiteral("rapport.csv"));
    d.JoursProgrammation = 31;
    for (auto _ : state) {
        if (!EcrireRapportPubliciteGlobal(d, [] { return kMaintenant; })) {
            state.SkipWithError("the report was not written");
            break;
        }
    }
}
BENCHMARK(RapportGlobalParSpot)->Unit(benchmark::kMillisecond)->Iterations(5);

void RapportWebComplet(benchmark::State &state)
{
    base();
    qint64 octets = 0;
    for (auto _ : state) {
        const TDocumentRapportWeb document = PreparerRapportPublicitesWeb(true, kMaintenant);
        if (document.Archive.isEmpty()) {
            state.SkipWithError("no archive");
            break;
        }
        octets = document.Archive.size();
    }
    state.counters["zip_bytes"] = double(octets);
}
BENCHMARK(RapportWebComplet)->Unit(benchmark::kMillisecond)->Iterations(5);

// The part of a complete send that holds the shared connection: the rows
// claimed and read in one transaction. The title cycle, the history and the
// break driver wait at most this long; it should stay within a few tens of
// milliseconds.
void RapportWebVerrou(benchmark::State &state)
{
    base();
    for (auto _ : state) {
        TDonneesRapportWeb donnees;
        if (!ReclamerDonneesRapportWeb(true, kMaintenant, donnees)) {
            state.SkipWithError("the rows could not be claimed");
            break;
        }
        benchmark::DoNotOptimize(donnees);
        // The script accepted it: the next send starts from sent rows, as
        // a complete send usually does.
        state.PauseTiming();
        ValiderDiffusionsEnvoyees();
        state.ResumeTiming();
    }
}
BENCHMARK(RapportWebVerrou)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor under RapportWebVerrou: the same claim, read and commit in
// plain SQLite, nothing kept. A complete send must mark every row, so the
// update and its commit stay whatever the program does around them.
void RapportWebVerrouNu(benchmark::State &state)
{
    base();
    sqlite3 *handle = ConnexionBDD()->handle;
    const auto executer = [handle](const char *sql) {
        if (sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(handle));
    };
    for (auto _ : state) {
        executer("BEGIN IMMEDIATE");
        executer("UPDATE pub_diffusions SET transmis=0 WHERE transmis=-1");
        executer("UPDATE pub_diffusions SET transmis=-1 WHERE 1 AND id_campagne IN "
                 "(SELECT id AS id_campagne FROM pub_campagnes)");
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(handle,
                               "SELECT id_campagne, date, rang, auditeurs FROM pub_diffusions WHERE transmis=-1", -1,
                               &stmt, nullptr)
            != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(handle));
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int c = 0; c < 4; ++c)
                benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
        sqlite3_finalize(stmt);
        executer("COMMIT");
        state.PauseTiming();
        ValiderDiffusionsEnvoyees();
        state.ResumeTiming();
    }
}
BENCHMARK(RapportWebVerrouNu)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same seen from another thread: a one-row write every few
// milliseconds while a worker prepares the complete send. longest_wait_ms
// is the longest any write waited for the connection.
void RapportWebAttenteEcriture(benchmark::State &state)
{
    base();
    double pire = 0;
    for (auto _ : state) {
        std::atomic_bool fini{false};
        std::unique_ptr<QThread> travail(QThread::create([&fini] {
            PreparerRapportPublicitesWeb(true, kMaintenant);
            ValiderDiffusionsEnvoyees();
            fini.store(true);
        }));
        travail->start();
        while (!fini.load()) {
            QElapsedTimer chrono;
            chrono.start();
            Executer(QStringLiteral("UPDATE pub_annonceurs SET actif=actif WHERE id=1"));
            pire = std::max(pire, chrono.nsecsElapsed() / 1e6);
            QThread::msleep(2);
        }
        travail->wait();
    }
    state.counters["longest_wait_ms"] = pire;
}
BENCHMARK(RapportWebAttenteEcriture)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
