// One title change recorded into a history of one million rows: the time
// per change must stay well under 10 ms, so that years of history never
// slow the one-second clock.
#include "foundation/database.h"
#include "history/history_recording.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

using namespace ondi;

namespace {

constexpr qint64 kLignes = 1'000'000;
constexpr int kArtistes = 5'000;
constexpr int kTitres = 40'000;
constexpr qint64 kDebut = 1'700'000'000; // local seconds

// A database holding kLignes history rows over kTitres titles, one change
// every three minutes or so.
class BaseRemplie
{
public:
    BaseRemplie()
    {
        if (!m_dossier.isValid())
            throw std::runtime_error("no temporary folder");
        DefinirCheminBDD(m_dossier.filePath(QStringLiteral("bench.db")));
        if (!OuvrirBaseDonnees())
            throw std::runtime_error("cannot open the database");
        Transaction transaction;
        {
            Requete artiste(
                QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`id`, `artiste`) VALUES (?, ?)"));
            for (int i = 1; i <= kArtistes; ++i) {
                artiste.lier(1, i);
                artiste.lier(2, QStringLiteral("Artiste %1").arg(i));
                artiste.executer();
                artiste.reinitialiser();
            }
        }
        {
            Requete titre(QStringLiteral(
                "INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`) VALUES (?, ?, ?)"));
            for (int i = 1; i <= kTitres; ++i) {
                titre.lier(1, i);
                titre.lier(2, QStringLiteral("Titre %1").arg(i));
                titre.lier(3, 1 + i % kArtistes);
                titre.executer();
                titre.reinitialiser();
            }
        }
        {
            Requete ligne(QStringLiteral(
                "INSERT INTO `diffusion_historique` (`id`, `date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?, ?)"));
            for (qint64 i = 1; i <= kLignes; ++i) {
                ligne.lier(1, i);
                ligne.lier(2, kDebut + i * 180);
                ligne.lier(3, i % 50 == 0 ? -1 : 1 + (i * 7919) % kTitres);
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
    QTemporaryDir m_dossier;
};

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

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
