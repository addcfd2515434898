// A day's audience curves and its PNG from a year of polls (30 servers
// polled every two minutes: about 7.9 million rows): the read of the day,
// the curves and the picture must take under 0.5 s together, so that a
// chart on screen follows a click and an archive of a year stays short.
#include "audience/audience_curves.h"
#include "audience/chart_painter.h"
#include "audience/graph_files.h"
#include "foundation/database.h"
#include "bench_database.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

using namespace ondi;

namespace {

constexpr int kServeurs = 30;
constexpr int kJours = 365;
constexpr int kPasSecondes = 120;
constexpr qint64 kDebut = 1'767'225'600; // 2026-01-01 00:00:00, local seconds

class AnneeDeSondages : bench::BaseBanc
{
public:
    AnneeDeSondages()
    {
        Transaction transaction;
        Requete ligne(
            QStringLiteral("INSERT INTO statistiques (date, serveur_id, etat, auditeurs) VALUES (?, ?, ?, ?)"));
        qint64 n = 0;
        for (qint64 t = kDebut; t < kDebut + qint64(kJours) * 86400; t += kPasSecondes)
            for (int s = 1; s <= kServeurs; ++s) {
                ligne.lier(1, t).lier(2, s).lier(3, n % 97 == 0 ? 2 : 3).lier(4, int((t / 60 + s * 7) % 250));
                ligne.executer();
                ligne.reinitialiser();
                ++n;
            }
        if (!transaction.valider())
            throw std::runtime_error("the fixture rows could not be committed");
        std::printf("%lld rows of polls\n", static_cast<long long>(n));
    }
    ~AnneeDeSondages() { FermerBaseDonnees(); }
    const QTemporaryDir &dossier() const { return m_dossier; }

private:
};

void CourbesEtPngDUnJour(benchmark::State &state)
{
    static AnneeDeSondages annee;
    const qint64 jour = kDebut + 180 * 86400;
    const QString chemin = annee.dossier().filePath(QStringLiteral("jour.png"));
    for (auto _ : state) {
        const TCourbesJour courbes = LireCourbesJour(jour, 5, false, true);
        const TContenuGraphique contenu = ContenuGraphique(jour, courbes, QStringLiteral("Serveur 5"), true);
        if (!EnregistrerImageGraphique(contenu, QStringLiteral("PNG"), chemin, 800, 600, false, {}))
            state.SkipWithError("the PNG could not be written");
    }
}
BENCHMARK(CourbesEtPngDUnJour)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
