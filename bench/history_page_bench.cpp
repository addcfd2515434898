// The history page's two main-thread jobs on a history of one million rows,
// over 7 days (about 3,400 plays): the grid read again and painted, and one
// publication tick writing the playlist file (XML or XHTML). Each must stay
// under 100 ms, as both run between the one-second ticks of the clock.
#include "history/history_update.h"
#include "history/ui/history_page.h"
#include "history_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace ondi;
using namespace ondi::bench;

namespace {

constexpr int kJours = 7;
// A minute after the newest row of the fixture.
const qint64 kMaintenant = DateLigne(kLignes) + 60;

BaseRemplie &base()
{
    static BaseRemplie b;
    return b;
}

void ActualiserGrille(benchmark::State &state)
{
    base();
    TMiseAJourHistorique historique;
    historique.Reglages.JoursHistorique = kJours;
    historique.Reglages.AffichageAujourdhui = true;
    TPageHistorique page(historique);
    page.Maintenant = [] { return kMaintenant; };
    page.resize(1120, 760);
    page.show();
    QApplication::processEvents();
    for (auto _ : state) {
        page.AfficherHistorique();
        // The repaint belongs to the refresh: it runs before the next tick.
        QApplication::processEvents();
    }
    state.counters["plays"] = page.Grille()->model()->rowCount();
}
BENCHMARK(ActualiserGrille)->Unit(benchmark::kMillisecond)->Iterations(30);

void EcrireFichier(benchmark::State &state)
{
    base();
    QTemporaryDir dossier;
    if (!dossier.isValid())
        throw std::runtime_error("no temporary folder");
    const bool xml = state.range(0) == 0;
    TReglagesHistorique reglages;
    reglages.JoursHistorique = kJours;
    reglages.OptionFichierPublication = true;
    reglages.FichierPublication = dossier.filePath(xml ? QStringLiteral("playlist.xml")
                                                       : QStringLiteral("playlist.html"));
    TPublicationHistorique publication(reglages);
    publication.Maintenant = [] { return kMaintenant; };
    publication.HorlogeActive = [] { return true; };
    publication.Demarrer();
    for (auto _ : state) {
        // The tick writes the file, then puts the timer back on.
        publication.HorlogePlaylistTimer();
    }
    state.counters["bytes"] = double(QFileInfo(reglages.FichierPublication).size());
    state.SetLabel(xml ? "XML document" : "XHTML page");
}
BENCHMARK(EcrireFichier)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
