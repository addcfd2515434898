// The history of one million rows the history benchmarks run on: 40,000
// titles by 5,000 artists, one change every three minutes from kDebut, one
// row in fifty a marker.
#pragma once

#include "foundation/database.h"
#include "bench_database.h"

#include <stdexcept>

namespace ondi::bench {

inline constexpr qint64 kLignes = 1'000'000;
inline constexpr int kArtistes = 5'000;
inline constexpr int kTitres = 40'000;
inline constexpr qint64 kDebut = 1'700'000'000; // local seconds

// The artist of a title when the benchmark has no other spread.
inline int ArtisteParDefaut(int titre)
{
    return 1 + titre % kArtistes;
}

// A database holding kLignes history rows over kTitres titles, each title's
// artist given by artisteDe; it stays open while the object lives.
class BaseRemplie : bench::BaseBanc
{
public:
    explicit BaseRemplie(int (*artisteDe)(int titre) = ArtisteParDefaut)
    {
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
};

// The date of a row of the fixture.
inline qint64 DateLigne(qint64 id)
{
    return kDebut + id * 180;
}

} // namespace ondi::bench
