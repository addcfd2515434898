// The lookups of one title change for the counters window on a history of
// one million rows: under 50 ms, so that the countdown starts at once. The
// artist of the second case holds a tenth of all the titles.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "history/intro_counters.h"
#include "history_fixture.h"

#include <benchmark/benchmark.h>

using namespace ondi;
using namespace ondi::bench;

namespace {

// Titles 1 to kTitres / 10 belong to artist 1; the others spread over all.
int artisteDe(int titre)
{
    return titre <= kTitres / 10 ? 1 : 1 + titre % kArtistes;
}

// The shared history, every title with an intro to count down.
class BaseCompteurs
{
public:
    BaseCompteurs() { Executer(QStringLiteral("UPDATE `diffusion_playlist_titres` SET `intro_timing` = 12.5")); }

private:
    bench::BaseRemplie m_base{artisteDe};
};

void ChercherUnTitre(benchmark::State &state)
{
    static BaseCompteurs base;
    const QDateTime debut = DateHeureDepuisUnixLocale(kDebut + (kLignes + 1) * 180);
    qint64 n = 0;
    for (auto _ : state) {
        // An artist of eight titles, or the artist of a tenth of them.
        const int titre = state.range(0) == 0 ? kTitres / 10 + 1 + int((n * 31) % (kTitres - kTitres / 10))
                                              : 1 + int((n * 31) % (kTitres / 10));
        const TInfosTitre infos = ChercherInfosTitre(QStringLiteral("Artiste %1").arg(artisteDe(titre)),
                                                     QStringLiteral("Titre %1").arg(titre), debut);
        // (Some titles and artists of the fixture are never played: every
        // fiftieth row is a marker.)
        if (infos.IdTitre != titre || infos.DernierPassageArtiste < 0)
            state.SkipWithError("the title was not found");
        ++n;
    }
    state.SetLabel(state.range(0) == 0 ? "artist of 8 titles" : "artist of 4000 titles");
}
BENCHMARK(ChercherUnTitre)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace
