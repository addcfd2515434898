// The one-time passes that every start runs before the window shows (long
// titles, the once-per-database fill, the history ids closed up) on a
// history of one million rows without gaps: they delay every start, so
// they must stay under 0.5 s.
#include "history_fixture.h"
#include "shell/startup_passes.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace ondi;
using namespace ondi::bench;

namespace {

void TraitementsDemarrage(benchmark::State &state)
{
    static BaseRemplie base;
    // The first start of the database does the fill once; every later one
    // only checks, which is the case measured.
    if (!ExecuterTraitementsDemarrage())
        throw std::runtime_error("the passes were not stored");
    for (auto _ : state) {
        if (!ExecuterTraitementsDemarrage())
            state.SkipWithError("the passes were not stored");
    }
}
BENCHMARK(TraitementsDemarrage)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
