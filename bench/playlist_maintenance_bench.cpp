// The titles maintenance on a large database: the export of a history of
// one million rows with 50,000 titles, its import back (every title found,
// the whole history spliced), and the duration estimate of those titles.
// Target: each under 30 s.
#include "foundation/database.h"
#include "history/playlist_maintenance.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace ondi;

namespace {

constexpr qint64 kLignes = 1'000'000;
constexpr int kArtistes = 5'000;
constexpr int kTitres = 50'000;
constexpr qint64 kDebut = 1'700'000'000; // local seconds

class Base
{
public:
    Base()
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
                artiste.lier(1, i).lier(2, QStringLiteral("Artiste %1").arg(i));
                artiste.executer();
                artiste.reinitialiser();
            }
        }
        {
            Requete titre(QStringLiteral(
                "INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`) VALUES (?, ?, ?)"));
            for (int i = 1; i <= kTitres; ++i) {
                titre.lier(1, i).lier(2, QStringLiteral("Titre %1").arg(i)).lier(3, 1 + i % kArtistes);
                titre.executer();
                titre.reinitialiser();
            }
        }
        {
            Requete ligne(QStringLiteral(
                "INSERT INTO `diffusion_historique` (`id`, `date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?, ?)"));
            for (qint64 i = 1; i <= kLignes; ++i) {
                ligne.lier(1, i).lier(2, kDebut + i * 180 + i % 37).lier(3, 1 + (i * 7919) % kTitres).lier(4, i % 50);
                ligne.executer();
                ligne.reinitialiser();
            }
        }
        if (!transaction.valider())
            throw std::runtime_error("cannot fill the database");
    }
    ~Base() { FermerBaseDonnees(); }
    QString fichier(const QString &nom) const { return m_dossier.filePath(nom); }

private:
    QTemporaryDir m_dossier;
};

Base &base()
{
    static Base b;
    return b;
}

void executer(benchmark::State &etat, TMaintenance &m)
{
    ExecuterMaintenance(m);
    if (m.Erreur)
        etat.SkipWithError("the operation failed");
}

void BM_Export(benchmark::State &etat)
{
    base();
    for (auto _ : etat) {
        TMaintenance m;
        m.Requete.Operation = kMaintenanceExport;
        m.Requete.Fichier = base().fichier(QStringLiteral("export.db"));
        m.Requete.Options = kOptionTitresComplet | kOptionHistorique;
        executer(etat, m);
    }
}

void BM_Import(benchmark::State &etat)
{
    base();
    for (auto _ : etat) {
        TMaintenance m;
        m.Requete.Operation = kMaintenanceImport;
        m.Requete.Fichier = base().fichier(QStringLiteral("export.db"));
        m.Requete.Options = kOptionTitresComplet | kOptionHistorique;
        m.FichierBase = CheminBDD();
        executer(etat, m);
        etat.counters["lignes"] = double(
            ValeurUnique(QStringLiteral("SELECT count(*) FROM diffusion_historique")).toLongLong());
    }
}

void BM_Durees(benchmark::State &etat)
{
    base();
    QList<qint64> ids;
    for (qint64 i = 1; i <= kTitres; ++i)
        ids << i;
    for (auto _ : etat) {
        TMaintenance m;
        m.Requete.Operation = kMaintenanceDurees;
        m.Requete.Ids = ids;
        executer(etat, m);
    }
}

} // namespace

BENCHMARK(BM_Export)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Import)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Durees)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
