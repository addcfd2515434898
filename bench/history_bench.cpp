// One title change recorded into a history of one million rows: the time
// per change must stay well under 10 ms, so that years of history never
// slow the one-second clock.
#include "foundation/database.h"
#include "history/history_recording.h"
#include "history_fixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

using namespace ondi;
using namespace ondi::bench;

namespace {

// A known title played again (the usual case), a title never seen (an
// artist and a title created), and a marker.
void EnregistrerUnChangement(benchmark::State &state)
{
    static BaseRemplie base;
    qint64 date = kDebut + (kLignes + 1) * 180;
    qint64 n = 0;
    for (auto _ : state) {
        TInfoMiseAJourHistorique info;
        TDecoupeTitre titre;
        switch (state.range(0)) {
        case 0:
            titre = {QStringLiteral("Titre %1").arg(1 + (n * 31) % kTitres),
                     QStringLiteral("Artiste %1").arg(1 + (1 + (n * 31) % kTitres) % kArtistes)};
            break;
        case 1:
            titre = {QStringLiteral("Nouveau %1").arg(n), QStringLiteral("Nouvel artiste %1").arg(n)};
            break;
        default:
            break;
        }
        EnregistrerTitreDiffuse(titre, 12, date, info, state.range(0) == 2);
        date += 180;
        ++n;
    }
    state.SetLabel(state.range(0) == 0 ? "known title" : state.range(0) == 1 ? "new title" : "marker");
}
BENCHMARK(EnregistrerUnChangement)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2000);

} // namespace
