// A language applied to the whole window: every page registered for its
// texts takes them again, lists refill and the information labels are
// rebuilt. It runs on the main thread at each choice in the chooser, so it
// should stay under 200 ms. The run is a first start in a home of its own,
// with the shipped languages.
#include "shell/program_core.h"
#include "bench_window.h"

#include <benchmark/benchmark.h>

using namespace ondi;

namespace {

void BM_LangueFenetre(benchmark::State &etat)
{
    bench::FenetreBanc fenetre;
    bool anglais = true;
    for (auto _ : etat) {
        fenetre.programme().ListeLanguesSelect(anglais ? QStringLiteral("English") : QStringLiteral("Español"));
        anglais = !anglais;
    }
    fenetre.programme().ListeLanguesSelect(QStringLiteral("Français"));
}
BENCHMARK(BM_LangueFenetre)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
