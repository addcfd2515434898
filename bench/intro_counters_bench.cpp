// The lookups of one title change for the counters window on a history of
// one million rows: under 50 ms, so that the countdown starts at once. The
// artist of the second case holds a tenth of all the titles.
#include "foundation/database.h"
#include "foundation/dates.h"
#include "history/intro_counters.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace ondi;

namespace {

constexpr qint64 kLignes = 1'000'000;
constexpr int kArtistes = 5'000;
constexpr int kTitres = 40'000;
constexpr qint64 kDebut = 1'700'000'000; // local seconds

// Titles 1 to kTitres / 10 belong to artist 1; the others spread over all.
int artisteDe(int titre)
{
    return titre <= kTitres / 10 ? 1 : 1 + titre % kArtistes;
}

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
            Requete titre(QStringLiteral("INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`, "
                                         "`intro_timing`) VALUES (?, ?, ?, 12.5)"));
            for (int i = 1; i <= kTitres; ++i) {
                titre.lier(1, i);
                titre.lier(2, QStringLiteral("Titre %1").arg(i));
                titre.lier(3, artisteDe(i));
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

void ChercherUnTitre(benchmark::State &state)
{
    static BaseRemplie base;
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

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
