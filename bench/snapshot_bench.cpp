// A snapshot of a database holding one million history rows, copied on the
// calling thread: "Ajouter" waits for it under the wait cursor (the copy in a
// worker, the window painting), so it should stay under 2 s.
#include "foundation/database.h"
#include "foundation/database_snapshots.h"
#include "foundation/files.h"
#include "bench_database.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace ondi;

namespace {

constexpr qint64 kLignes = 1'000'000;
constexpr qint64 kDebut = 1'700'000'000; // local seconds

class BaseRemplie : bench::BaseBanc
{
public:
    BaseRemplie()
    {
        Transaction transaction;
        {
            Requete ligne(QStringLiteral(
                "INSERT INTO `diffusion_historique` (`id`, `date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?, ?)"));
            for (qint64 i = 1; i <= kLignes; ++i) {
                ligne.lier(1, i);
                ligne.lier(2, kDebut + i * 180);
                ligne.lier(3, 1 + (i * 7919) % 40'000);
                ligne.lier(4, int(i % 300));
                ligne.executer();
                ligne.reinitialiser();
            }
        }
        if (!transaction.valider())
            throw std::runtime_error("the fixture rows could not be committed");
    }
    ~BaseRemplie() { FermerBaseDonnees(); }

private:
};

void PrendreUnInstantane(benchmark::State &state)
{
    static BaseRemplie base;
    const QString bdd = CheminBDD();
    for (auto _ : state) {
        state.PauseTiming();
        // The previous snapshot has the database's time: without it a new
        // one is taken each time.
        SupprimerFichier(NomInstantane(bdd, 2));
        state.ResumeTiming();
        const TListeInstantanes liste = ActualiserInstantanes(bdd, true);
        if (liste.Chemins.size() != 1)
            state.SkipWithError("no snapshot taken");
    }
    state.SetLabel(QStringLiteral("%1 MB").arg(TailleFichier(bdd) / 1'000'000).toStdString());
}
BENCHMARK(PrendreUnInstantane)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
