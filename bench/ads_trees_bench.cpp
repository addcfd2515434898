// The programme tree of 31 days of 24 breaks of 8 spots, and a 31-day
// history of the same size, built from the database. Both run on the main
// thread (after each aired break, each re-planning, each move or deletion),
// so each must stay well under 200 ms.
#include "advertising/ad_trees.h"
#include "foundation/database.h"
#include "bench_database.h"

#include <QDateTime>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace ondi;

namespace {

constexpr int kJours = 31;
constexpr int kEcransParJour = 24;
constexpr int kSpotsParEcran = 8;
constexpr int kCampagnes = 40;

// Monday 2026-03-02 00:00:00 (local seconds).
const qint64 kMaintenant = QDateTime(QDate(2026, 3, 2), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();

// The base class opens the database before this constructor runs and removes the temporary folder
// after this destructor, which must therefore close the file first.
class BaseEcrans : bench::BaseBanc
{
public:
    BaseEcrans()
    {
        // One transaction spans some 12,000 inserts: 62 days of 192 spots, plus 4 error rows a
        // day. Outside it, SQLite would commit each insert separately.
        Transaction transaction;
        for (int i = 1; i <= kCampagnes / 2; ++i)
            Executer(QStringLiteral("INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe) "
                                    "VALUES (?, ?, '', '', '')"),
                     {i, QStringLiteral("Annonceur %1").arg(i)});
        // Campaigns 1 and 2 map to advertiser 1, 3 to 2, up to 39 to 20, but every fourth takes
        // id_annonceur 0, an id no advertiser inserted here has.
        for (int i = 1; i <= kCampagnes; ++i)
            Executer(QStringLiteral("INSERT INTO pub_campagnes (id, nom, repertoire_source, id_annonceur, actif, "
                                    "diffusion_jours, diffusion_heures, diffusion_quantite, degre, periode_debut, "
                                    "periode_fin, commentaire) VALUES (?, ?, '', ?, 1, 127, 16777215, 8, 0, 0, 0, '')"),
                     {i, QStringLiteral("Campagne %1").arg(i), i % 4 == 0 ? 0 : (i + 1) / 2});
        // The programme: the 31 days from tomorrow; the history: the 31 days
        // up to yesterday, every spot aired with listeners.
        for (int j = -kJours; j <= kJours; ++j) {
            if (j == 0)
                continue;
            for (int e = 0; e < kEcransParJour; ++e) {
                const qint64 ecran = kMaintenant + qint64(j) * 86400 + qint64(e) * 3600 + 30 * 60;
                // Breaks 0, 6, 12 and 18 get this extra row at the same date as their spots, with
                // no campaign or rank given.
                if (e % 6 == 0)
                    Executer(QStringLiteral("INSERT INTO pub_diffusions (date, date_entree, erreur) VALUES (?, ?, 4)"),
                             {ecran, kMaintenant});
                for (int s = 1; s <= kSpotsParEcran; ++s) {
                    // Over a day the sum before the modulo runs from 1 to 192: break 0 takes
                    // campaigns 2 to 9, and the last spot of break 4 wraps to 1, since 40 % 40 is
                    // 0. The ids stay within the 1 to 40 inserted above.
                    const int campagne = 1 + (e * kSpotsParEcran + s) % kCampagnes;
                    Executer(QStringLiteral("INSERT INTO pub_diffusions (date, date_entree, rang, id_campagne, "
                                            "auditeurs, nom_campagne, nom_annonceur) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {ecran, kMaintenant, s, campagne, j < 0 ? 10 + s : -2,
                              QStringLiteral("Campagne %1").arg(campagne), QStringLiteral("Annonceur")});
                }
            }
        }
        if (!transaction.valider())
            throw std::runtime_error("the fixture rows could not be committed");
    }
    ~BaseEcrans() { FermerBaseDonnees(); }

private:
};

BaseEcrans &base()
{
    // Filled on the first call and shared by both benchmarks, which call this before their loops
    // so that the inserts are not timed.
    static BaseEcrans b;
    return b;
}

void ArbreProgrammation(benchmark::State &state)
{
    base();
    TArbrePublicites arbre(false);
    TParametresProgrammation p;
    p.Maintenant = kMaintenant;
    p.JoursAPlanifier = kJours;
    p.MontrerLogos = true;
    p.Minutes = {0, 30};
    for (auto _ : state) {
        // kImageErreur alone is no failure here: the run is given up only if the tree also has
        // fewer than kJours roots.
        if (ConstruireArbreProgrammation(arbre, p) == kImageErreur && arbre.Racines.size() < size_t(kJours)) {
            state.SkipWithError("database error");
            break;
        }
    }
    state.counters["nodes"] = double(arbre.Noeuds().size());
}
BENCHMARK(ArbreProgrammation)->Unit(benchmark::kMillisecond)->Iterations(10);

void ArbreHistorique(benchmark::State &state)
{
    base();
    TArbrePublicites arbre(true);
    for (auto _ : state) {
        // Starts from yesterday because today has no rows: the history lies on days -31 to -1.
        if (!ConstruireArbreHistoriquePublicites(arbre, kMaintenant, kMaintenant - 86400, kJours)) {
            state.SkipWithError("database error");
            break;
        }
    }
    state.counters["nodes"] = double(arbre.Noeuds().size());
}
BENCHMARK(ArbreHistorique)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
