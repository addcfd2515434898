// The two PDF reports on large data: the report of an artist with 5,000
// plays in a history of one million rows, and the report of an advertiser
// with a year of breaks (history, programme and campaign list). Each must
// take under 5 s: the operator waits for the box at its end.
#include "advertising/advertiser_report.h"
#include "foundation/database.h"
#include "history/artist_report.h"
#include "bench_main.h"
#include "bench_database.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

using namespace ondi;

namespace {

constexpr qint64 kLignes = 1'000'000;
// Must stay at or above 30,020, the highest title id the history draws; the last 9,980 titles are
// never played.
constexpr int kTitres = 40'000;
constexpr qint64 kDebut = 1'262'304'000; // 2010-01-01 00:00, local seconds
// Seconds between two rows of the history: a million rows cover 180,000,000 s, about 2,083 days
// from kDebut.
constexpr qint64 kPas = 180;
// Artist 1 owns 20 titles, played once every 200 rows: 5,000 plays.
constexpr int kTitresArtiste = 20;
constexpr int kEcartArtiste = 200;
// Advertiser 1: 12 campaigns, 4 breaks an hour for a year; half aired.
constexpr int kCampagnes = 12;
constexpr qint64 kEcrans = 365 * 24 * 4;

// Fills the database once for both reports. Rows go in parents first (artists, titles, plays, then
// advertiser, campaigns, breaks), since the later ones carry the ids of the earlier ones.
class BaseRemplie : bench::BaseBanc
{
public:
    BaseRemplie()
    {
        // One transaction holds every insert, so the million rows don't each pay for a commit.
        Transaction transaction;
        Executer(QStringLiteral("INSERT INTO `diffusion_playlist_artistes` (`id`, `artiste`) VALUES (1, 'Artiste'), "
                                "(2, 'Les autres')"));
        {
            // The braces end each prepared statement once its rows are in, before the commit
            // below.
            Requete titre(QStringLiteral(
                "INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`) VALUES (?, ?, ?)"));
            for (int i = 1; i <= kTitres; ++i) {
                titre.lier(1, i).lier(2, QStringLiteral("Titre %1").arg(i)).lier(3, i <= kTitresArtiste ? 1 : 2);
                titre.executer();
                titre.reinitialiser();
            }
        }
        {
            Requete ligne(QStringLiteral(
                "INSERT INTO `diffusion_historique` (`id`, `date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?, ?)"));
            for (qint64 i = 1; i <= kLignes; ++i) {
                // Every 200th row goes to artist 1, its 20 titles in turn: row 200 gives title 2,
                // row 3,800 title 20, row 4,000 title 1 again, so 250 plays each. The other rows
                // give titles 21 to 30,020, which all belong to artist 2.
                const qint64 titre = i % kEcartArtiste == 0 ? 1 + (i / kEcartArtiste) % kTitresArtiste
                                                            : kTitresArtiste + 1 + i % 30000;
                ligne.lier(1, i).lier(2, kDebut + i * kPas).lier(3, titre).lier(4, int(i % 50)).executer();
                ligne.reinitialiser();
            }
        }
        Executer(QStringLiteral("INSERT INTO `pub_annonceurs` (`id`, `nom`, `commentaire`, `login`, `passe`) "
                                "VALUES (1, 'Annonceur', '', '', '')"));
        for (int c = 1; c <= kCampagnes; ++c)
            Executer(QStringLiteral("INSERT INTO `pub_campagnes` (`id`, `nom`, `repertoire_source`, `id_annonceur`, "
                                    "`commentaire`) VALUES (?, ?, '', 1, '')"),
                     {c, QStringLiteral("Campagne %1").arg(c)});
        {
            Requete ecran(QStringLiteral("INSERT INTO `pub_diffusions` (`date`, `date_entree`, `id_campagne`, "
                                         "`auditeurs`) VALUES (?, ?, ?, ?)"));
            for (qint64 i = 0; i < kEcrans; ++i) {
                const qint64 date = kDebut + i * 900;
                // The campaigns take the breaks in turn: break 0 goes to campaign 1, break 11 to
                // campaign 12, break 12 to campaign 1 again, so 2,920 breaks each. Breaks 0 to
                // 17,519 get an audience of 0 to 19; from 17,520 on, -2 stands for a break not
                // aired.
                ecran.lier(1, date)
                    .lier(2, date)
                    .lier(3, 1 + i % kCampagnes)
                    .lier(4, i < kEcrans / 2 ? int(i % 20) : -2);
                ecran.executer();
                ecran.reinitialiser();
            }
        }
        if (!transaction.valider())
            throw std::runtime_error("cannot fill the database");
    }
    // Runs before the base class is destroyed, so the database is closed while the inherited
    // m_dossier still exists.
    ~BaseRemplie() { FermerBaseDonnees(); }

    QString chemin(const QString &nom) const { return m_dossier.filePath(nom); }

private:
};

BaseRemplie &base()
{
    // Built on the first call and kept until the program ends, so both benchmarks share the same
    // rows.
    static BaseRemplie b;
    return b;
}

// The history and the year of breaks are written before the first timing.
const bench::Preparation preparation([] { base(); });

TParametresRapport parametres(const QString &nom, const QString &fichier)
{
    // nom has to be the name inserted for artist 1 or advertiser 1, so that the report is about
    // the rows prepared for it.
    TParametresRapport p;
    p.Chemin = base().chemin(fichier);
    p.Nom = nom;
    p.Options = 3;
    p.NomRadio = QStringLiteral("Radio");
    // The middle of the year of breaks, 15,768,000 s after kDebut: exactly the date of break
    // 17,520, the first one not aired. Change it together with the kEcrans / 2 test of the fill.
    p.Maintenant = kDebut + kEcrans * 900 / 2;
    return p;
}

void RapportArtiste5000Diffusions(benchmark::State &state)
{
    const TParametresRapport p = parametres(QStringLiteral("Artiste"), QStringLiteral("artiste.pdf"));
    for (auto _ : state) {
        // A new object for each iteration, so its construction and destruction are timed with the
        // report.
        TFicheExporterArtiste fiche;
        if (!fiche.GenererRapport(p))
            state.SkipWithError("the artist report failed");
    }
}
BENCHMARK(RapportArtiste5000Diffusions)->Unit(benchmark::kMillisecond)->Iterations(3);

void RapportAnnonceurUneAnnee(benchmark::State &state)
{
    const TParametresRapport p = parametres(QStringLiteral("Annonceur"), QStringLiteral("annonceur.pdf"));
    for (auto _ : state) {
        TFicheExporterAnnonceur fiche;
        if (!fiche.GenererRapport(p, {true, true, false}, QStringLiteral("Programmation")))
            state.SkipWithError("the advertiser report failed");
    }
}
BENCHMARK(RapportAnnonceurUneAnnee)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
