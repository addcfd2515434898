// A full re-planning: 32 days, 200 campaigns, one ad minute per hour (24
// breaks a day), on a database holding the previous plan. It runs when a
// request falls due and a break may be minutes away, so it must stay well
// under a second.
#include "advertising/ad_planner.h"
#include "foundation/database.h"
#include "bench_database.h"

#include <QDateTime>
#include <QTimeZone>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>

using namespace ondi;

namespace {

constexpr int kCampagnes = 200;
constexpr int kAnnonceurs = 40;
constexpr int kJoursAPlanifier = 31; // today and 31 more: 32 days

// Monday 2026-03-02 00:00:00 (local seconds): the first break, 00:30, is after
// the next minute, so every day holds its 24 breaks.
const qint64 kMaintenant = QDateTime(QDate(2026, 3, 2), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();

class BaseCampagnes : bench::BaseBanc
{
public:
    BaseCampagnes()
    {
        std::mt19937 gen(2026);
        const auto entre = [&gen](int a, int b) { return a + int(gen() % std::uint32_t(b - a + 1)); };
        Transaction transaction;
        for (int i = 1; i <= kAnnonceurs; ++i)
            Executer(QStringLiteral(
                         "INSERT INTO pub_annonceurs (id, nom, commentaire, login, passe) VALUES (?, ?, '', ?, '')"),
                     {i, QStringLiteral("Annonceur %1").arg(i), QStringLiteral("a%1").arg(i)});
        for (int i = 1; i <= kCampagnes; ++i) {
            // One in five a self-promotion; the others 1 to 8 spots a day over
            // a random third to all of the day.
            const bool autopromotion = i % 5 == 0;
            int heures = 0;
            const int densite = entre(30, 100);
            for (int h = 0; h < 24; ++h)
                if (entre(1, 100) <= densite)
                    heures |= 1 << h;
            const qint64 debut = kMaintenant + qint64(entre(-20, 20)) * 86400;
            Executer(QStringLiteral(
                         "INSERT INTO pub_campagnes (nom, repertoire_source, id_annonceur, actif, diffusion_jours, "
                         "diffusion_heures, diffusion_quantite, degre, periode_debut, periode_fin, commentaire) "
                         "VALUES (?, '', ?, 1, ?, ?, ?, ?, ?, ?, '')"),
                     {QStringLiteral("Campagne %1").arg(i), autopromotion ? 0 : entre(1, kAnnonceurs),
                      entre(0, 3) == 0 ? entre(1, 127) : 127, heures, autopromotion ? 0 : entre(1, 8), entre(-2, 2) * 5,
                      debut, debut + qint64(entre(10, 60)) * 86400});
        }
        if (!transaction.valider())
            throw std::runtime_error("the fixture rows could not be committed");
    }
    ~BaseCampagnes() { FermerBaseDonnees(); }

private:
};

void PlanifierTrenteDeuxJours(benchmark::State &state)
{
    static BaseCampagnes base;
    TReglagesCalculPublicites reglages;
    reglages.Maximum = 8;
    reglages.Ratio = 3;
    reglages.Minutes = {30};
    reglages.JoursAPlanifier = kJoursAPlanifier;
    reglages.Masque = 127;
    reglages.Periodes = {THoraire{kMaintenant, kMaintenant + qint64(kJoursAPlanifier + 1) * 86400 - 1}};
    TContexteCalculPublicites contexte;
    contexte.Maintenant = [] { return kMaintenant; };
    auto gen = std::make_shared<std::mt19937>(7);
    contexte.Aleatoire = [gen](int m) { return m <= 1 ? 0 : int((*gen)() % std::uint32_t(m)); };

    for (auto _ : state) {
        const TBilanCalculPublicites bilan = CalculerPublicites(reglages, contexte);
        if (!bilan.Reussi) {
            state.SkipWithError(qPrintable(bilan.Erreur));
            break;
        }
    }
    state.counters["rows"] = double(ValeurUnique(QStringLiteral("SELECT COUNT(*) FROM pub_diffusions")).toLongLong());
    state.counters["breaks"] = double(
        ValeurUnique(QStringLiteral("SELECT COUNT(DISTINCT date) FROM pub_diffusions")).toLongLong());
}
BENCHMARK(PlanifierTrenteDeuxJours)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
