// A quarter's declaration files from a history of one million rows: each
// (its pre-checks, reading the plays, the file, the archive written) must
// stay within twice a bare SQLite query reading the same plays with their
// lengths and titles, and under 10 s. The custom report's bench goes beside
// these, as one more function over the same base.
#include "foundation/database.h"
#include "foundation/zip.h"
#include "history/declaration_plays.h"
#include "history/declarations.h"
#include "bench_database.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>

using namespace ondi;

namespace {

constexpr qint64 kLignes = 1'000'000;
constexpr int kArtistes = 5'000;
constexpr int kTitres = 40'000;
constexpr qint64 kDebut = 1'262'304'000; // 2010-01-01 00:00, local seconds
constexpr qint64 kPas = 180;             // a title change every three minutes
// The first quarter of 2011.
constexpr qint64 kPremier = 1'293'840'000; // 2011-01-01 00:00
constexpr qint64 kDernier = 1'301'615'999; // 2011-03-31 23:59:59

// kLignes history rows over kTitres titles with every declared field set,
// a marker row now and then.
class BaseRemplie : bench::BaseBanc
{
public:
    BaseRemplie()
    {
        Transaction transaction;
        {
            Requete artiste(QStringLiteral(
                "INSERT INTO `diffusion_playlist_artistes` (`id`, `artiste`, `nom`, `prenom`) VALUES (?, ?, ?, ?)"));
            for (int i = 1; i <= kArtistes; ++i) {
                artiste.lier(1, i);
                artiste.lier(2, QStringLiteral("Artiste n°%1").arg(i));
                artiste.lier(3, i % 3 ? QStringLiteral("Nom%1").arg(i) : QString());
                artiste.lier(4, QStringLiteral("Prénom"));
                artiste.executer();
                artiste.reinitialiser();
            }
        }
        {
            Requete titre(QStringLiteral(
                "INSERT INTO `diffusion_playlist_titres` (`id`, `titre`, `artiste_id`, `auteur`, `compositeur`, "
                "`marque`, `genre`, `isrc`, `reference_commerciale`, `code_barre`, `rondelle`, `piste`) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (int i = 1; i <= kTitres; ++i) {
                titre.lier(1, i);
                titre.lier(2, QStringLiteral("Chanson d'été numéro %1 (Club Mix)").arg(i));
                titre.lier(3, 1 + i % kArtistes);
                titre.lier(4, QStringLiteral("Auteur %1").arg(i % 997));
                titre.lier(5, i % 4 ? QStringLiteral("Compositeur %1").arg(i % 991) : QString());
                titre.lier(6, QStringLiteral("Marque %1").arg(i % 50));
                titre.lier(7, i % 40 == 0 ? QStringLiteral("EMI") : QStringLiteral("CHT"));
                titre.lier(8, QStringLiteral("FRZ03%1").arg(i, 7, 10, QChar(u'0')));
                titre.lier(9, QStringLiteral("REF-%1").arg(i));
                titre.lier(10, QStringLiteral("3760%1").arg(i, 9, 10, QChar(u'0')));
                titre.lier(11, 1);
                titre.lier(12, i % 15);
                titre.executer();
                titre.reinitialiser();
            }
        }
        {
            Requete ligne(QStringLiteral(
                "INSERT INTO `diffusion_historique` (`id`, `date`, `titre_id`, `auditeurs`) VALUES (?, ?, ?, ?)"));
            for (qint64 i = 1; i <= kLignes; ++i) {
                ligne.lier(1, i);
                ligne.lier(2, kDebut + i * kPas);
                ligne.lier(3, i % 50 == 0 ? -1 : 1 + (i * 7919) % kTitres);
                ligne.lier(4, int(i % 300) - 1);
                ligne.executer();
                ligne.reinitialiser();
            }
        }
        if (!transaction.valider())
            throw std::runtime_error("the fixture rows could not be committed");
    }
    ~BaseRemplie() { FermerBaseDonnees(); }

    QString cible(const QString &nom) const { return m_dossier.filePath(nom); }

private:
};

BaseRemplie &base()
{
    static BaseRemplie b;
    return b;
}

// The reference: the same plays, their lengths and their title and artist
// fields, read through the bare C API.
void RequeteNue(benchmark::State &state)
{
    base();
    sqlite3 *handle = ConnexionBDD()->handle;
    qint64 lignes = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        const char *sql =
            "SELECT h.`date`, n.`date` - h.`date`, t.`id`, t.`titre`, t.`genre`, t.`support`, t.`auteur`, "
            "t.`compositeur`, t.`marque`, t.`isrc`, t.`reference_commerciale`, t.`code_barre`, t.`rondelle`, "
            "t.`piste`, t.`interpretes_presents`, a.`artiste`, a.`nom`, a.`prenom` "
            "FROM `diffusion_historique` h "
            "JOIN `diffusion_historique` n ON n.`id` = h.`id` + 1 "
            "JOIN `diffusion_playlist_titres` t ON t.`id` = h.`titre_id` "
            "JOIN `diffusion_playlist_artistes` a ON a.`id` = t.`artiste_id` "
            "WHERE h.`titre_id` > 0 AND h.`date` BETWEEN ? AND ? ORDER BY h.`date`, h.`id`";
        if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(handle));
        sqlite3_bind_int64(stmt, 1, kPremier);
        sqlite3_bind_int64(stmt, 2, kDernier);
        lignes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < 18; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            ++lignes;
        }
        sqlite3_finalize(stmt);
    }
    state.counters["plays"] = double(lignes);
}
BENCHMARK(RequeteNue)->Unit(benchmark::kMillisecond)->Iterations(5);

// What the report worker does for one declaration once the history is
// merged: pre-checks, plays, file, archive.
void Declaration(benchmark::State &state)
{
    base();
    const int type = int(state.range(0));
    TParametresDeclaration p;
    p.Premier = kPremier;
    p.Dernier = kDernier;
    p.Code = QStringLiteral("AB");
    p.NomRadio = QStringLiteral("Radio Test");
    p.Commentaire = QStringLiteral("Premier trimestre");
    p.Aujourdhui = kDernier;
    qint64 octets = 0;
    for (auto _ : state) {
        TJournalRapport journal;
        const TDonneesDeclaration donnees = LireDiffusionsDeclaration(kPremier, kDernier);
        VerifierChampsObligatoires(type, donnees, journal);
        VerifierDureesCHT(donnees, journal);
        const TAvancementRapport avancer = [](qint64) { return true; };
        std::optional<QByteArray> fichier;
        switch (type) {
        case kRapportSACEM:
            fichier = EcrireDeclarationSACEM(donnees, p, journal, avancer);
            break;
        case kRapportSCPP:
            fichier = EcrireDeclarationSCPP(donnees, p, journal, avancer);
            break;
        default:
            fichier = EcrireDeclarationSPPF(donnees, p, journal, avancer);
            break;
        }
        if (!fichier
            || !EnregistrerArchiveZip(base().cible(QStringLiteral("declaration.zip")),
                                      CreerArchiveZip(QStringLiteral("declaration.txt"), *fichier)))
            throw std::runtime_error("the declaration was not written");
        octets = fichier->size();
    }
    state.counters["bytes"] = double(octets);
    state.SetLabel(type == kRapportSACEM ? "SACEM" : type == kRapportSCPP ? "SCPP" : "SPPF");
}
BENCHMARK(Declaration)
    ->Arg(kRapportSACEM)
    ->Arg(kRapportSCPP)
    ->Arg(kRapportSPPF)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The archive alone (the ZIP writer's Deflate at its level), for the SACEM
// file of the quarter: the part of a declaration no reading can shorten.
void ArchiveSeule(benchmark::State &state)
{
    base();
    TParametresDeclaration p;
    p.Premier = kPremier;
    p.Dernier = kDernier;
    p.Code = QStringLiteral("AB");
    TJournalRapport journal;
    const std::optional<QByteArray> fichier = EcrireDeclarationSACEM(LireDiffusionsDeclaration(kPremier, kDernier), p,
                                                                     journal, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(CreerArchiveZip(QStringLiteral("declaration.txt"), *fichier));
    state.counters["bytes"] = double(fichier->size());
}
BENCHMARK(ArchiveSeule)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
