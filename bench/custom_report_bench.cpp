// The custom report, one line per play, of a quarter of a history of one
// million rows, against a bare sqlite3 query reading the same plays with
// their lengths, titles and artists. The report must stay within twice the
// bare query and under 10 s: the operator waits for it.
#include "foundation/database.h"
#include "history/custom_report.h"
#include "bench_database.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

using namespace ondi;

namespace {

constexpr qint64 kLignes = 1'000'000;
constexpr int kArtistes = 5'000;
constexpr int kTitres = 40'000;
constexpr qint64 kDebut = 1'262'304'000; // 2010-01-01 00:00, local seconds
constexpr qint64 kPas = 180;             // one change every three minutes
// The second quarter of the first year.
constexpr qint64 kPremier = kDebut + 90 * 86400;
constexpr qint64 kDernier = kPremier + 91 * 86400 - 1;

// A database holding kLignes history rows over kTitres titles, with a
// marker row now and then; its indexes are those of a prepared database.
class BaseRemplie : bench::BaseBanc
{
public:
    BaseRemplie()
    {
        Transaction transaction;
        {
            Requete artiste(
                QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`id`, `artiste`) VALUES (?, ?)"));
            for (int i = 1; i <= kArtistes; ++i) {
                artiste.lier(1, i).lier(2, QStringLiteral("Artiste é %1").arg(i)).executer();
                artiste.reinitialiser();
            }
        }
        {
            Requete titre(QStringLiteral(
                "INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`) VALUES (?, ?, ?)"));
            for (int i = 1; i <= kTitres; ++i) {
                titre.lier(1, i).lier(2, QStringLiteral("Titre \"%1\"").arg(i)).lier(3, 1 + i % kArtistes).executer();
                titre.reinitialiser();
            }
        }
        {
            Requete ligne(QStringLiteral(
                "INSERT INTO `diffusion_historique` (`id`, `date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?, ?)"));
            for (qint64 i = 1; i <= kLignes; ++i) {
                ligne.lier(1, i)
                    .lier(2, kDebut + i * kPas)
                    .lier(3, i % 50 == 0 ? -1 : 1 + (i * 7919) % kTitres)
                    .lier(4, int(i % 300) - 1)
                    .executer();
                ligne.reinitialiser();
            }
        }
        if (!transaction.valider())
            throw std::runtime_error("the fixture rows could not be committed");
        m_cible = m_dossier.filePath(QStringLiteral("rapport.csv"));
    }
    ~BaseRemplie() { FermerBaseDonnees(); }

    const QString &cible() const { return m_cible; }

private:
    QString m_cible;
};

BaseRemplie &base()
{
    static BaseRemplie instance;
    return instance;
}

// Each of the pair runs once untimed before its timed runs, so that both
// read the quarter from the same warm caches whichever runs first.
void RapportParDiffusion(benchmark::State &state)
{
    BaseRemplie &b = base();
    qint64 lignes = 0;
    const auto rapport = [&] {
        QString erreur;
        const auto resultat = EcrireRapportPersonnalise(
            QStringLiteral("01234"), kPremier, kDernier, b.cible(), [&](qint64 traites, qint64) { lignes = traites; },
            [] { return false; }, erreur);
        if (resultat != TResultatRapportPerso::Reussi)
            state.SkipWithError(erreur.toStdString().c_str());
        return resultat == TResultatRapportPerso::Reussi;
    };
    if (!rapport())
        return;
    for (auto _ : state) {
        if (!rapport())
            break;
    }
    state.counters["lignes"] = double(lignes);
    state.counters["octets"] = double(QFile(b.cible()).size());
}
BENCHMARK(RapportParDiffusion)->Unit(benchmark::kMillisecond)->Iterations(5);

void RequeteNue(benchmark::State &state)
{
    base();
    sqlite3 *handle = ConnexionBDD()->handle;
    qint64 lignes = 0;
    const auto requete = [&] {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(handle,
                           "SELECT h.date, n.date - h.date, h.auditeurs, t.titre, a.artiste "
                           "FROM diffusion_historique h "
                           "LEFT JOIN diffusion_historique n ON n.id = h.id + 1 "
                           "LEFT JOIN diffusion_playlist_titres t ON t.id = h.titre_id "
                           "LEFT JOIN diffusion_playlist_artistes a ON a.id = t.artiste_id "
                           "WHERE h.titre_id > 0 AND h.date BETWEEN ? AND ? ORDER BY h.date",
                           -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, kPremier);
        sqlite3_bind_int64(stmt, 2, kDernier);
        lignes = 0;
        qint64 somme = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            somme += sqlite3_column_int64(stmt, 0) + sqlite3_column_int64(stmt, 1) + sqlite3_column_int64(stmt, 2);
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 3));
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, 4));
            ++lignes;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(somme);
    };
    requete();
    for (auto _ : state)
        requete();
    state.counters["lignes"] = double(lignes);
}
BENCHMARK(RequeteNue)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
