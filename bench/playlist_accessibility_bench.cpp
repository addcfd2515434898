// The titles grid of 50,000 titles after a screen reader has read 1,000 rows
// of its 20 columns through the table interface (an accessible cell and a
// persistent index for each cell read), beside the same grid unread: the
// grid's end, as the stop takes the pages down, and a new set of rows, as the
// page's reload puts them. Targets: the stop within 1 s and the reload
// within 100 ms whatever a client has read; here, each within 3 times the
// unread grid's ("ratio"; the read grid's own time is the benchmark's).
//
// Times are printed, never checked: a loaded machine would fail a check.
#include "history/playlist_columns.h"
#include "history/playlist_query.h"
#include "history/ui/playlist_grid.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <utility>

using namespace ondi;

namespace {

constexpr int kTitres = 50'000;
constexpr int kLignesLues = 1'000;

using Horloge = std::chrono::steady_clock;

// Rows of their own for each grid, so that each end and each reload frees
// its rows as the program's do.
QList<TLignePlaylist> lignes()
{
    QList<TLignePlaylist> l;
    l.reserve(kTitres);
    for (int i = 0; i < kTitres; ++i) {
        QStringList valeurs;
        for (int champ = 0; champ < kNombreColonnesPlaylist; ++champ)
            valeurs.append(champ == kColonneTraite ? QStringLiteral("1")
                                                   : QStringLiteral("Valeur %1 de la colonne %2").arg(i).arg(champ));
        l.append(TLignePlaylist(valeurs));
    }
    return l;
}

QAccessibleTableInterface *table(TGrillePlaylist &grille)
{
    return QAccessible::queryAccessibleInterface(&grille)->tableInterface();
}

void lire(TGrillePlaylist &grille)
{
    QAccessibleTableInterface *t = table(grille);
    for (int ligne = 0; ligne < kLignesLues; ++ligne)
        for (int champ = 0; champ < kNombreColonnesPlaylist; ++champ)
            benchmark::DoNotOptimize(t->cellAt(ligne, champ)->text(QAccessible::Name));
}

// The seconds of the grid's end (fin) or of a new set of rows, read first
// or not.
double mesurer(bool lu, bool fin)
{
    auto grille = std::make_unique<TGrillePlaylist>();
    grille->resize(1200, 800);
    grille->Modele()->Remplacer(lignes());
    QList<TLignePlaylist> nouvelles = fin ? QList<TLignePlaylist>() : lignes();
    if (lu)
        lire(*grille);
    const auto debut = Horloge::now();
    if (fin) {
        grille.reset();
    } else {
        grille->Modele()->Remplacer(std::move(nouvelles));
        // With the bridge on, the view's reset hands the table its model's
        // reset (the cells read go then); the offscreen platform has no
        // bridge, so it is handed here as the view would.
        if (!QAccessible::isActive()) {
            QAccessibleTableModelChangeEvent remise(grille.get(), QAccessibleTableModelChangeEvent::ModelReset);
            table(*grille)->modelChange(&remise);
        }
    }
    return std::chrono::duration<double>(Horloge::now() - debut).count();
}

void BM_GrilleLue(benchmark::State &state)
{
    const bool fin = state.range(0) == 0;
    double lu = 0;
    double nonLu = 0;
    for (auto _ : state) {
        nonLu += mesurer(false, fin);
        const double secondes = mesurer(true, fin);
        lu += secondes;
        state.SetIterationTime(secondes);
    }
    state.counters["unread_ms"] = 1000 * nonLu / double(state.iterations());
    state.counters["ratio"] = nonLu > 0 ? lu / nonLu : 0;
}
// 0: the grid's end (the stop); 1: a new set of rows (the reload).
BENCHMARK(BM_GrilleLue)
    ->ArgName("reload")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
