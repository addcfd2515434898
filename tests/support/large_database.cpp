/*
 * Fills a database through the program's own connection and reads one back through plain SQLite
 * calls on a separate handle. Each row is computed from its index, so the same settings give the
 * same titles, times and repeats. Ids are written explicitly from 1 upwards, so the three tables
 * must not already hold them.
 */
#include "support/large_database.h"

#include <sqlite3.h>

#include <QFile>

#include "foundation/database.h"

namespace ondi::test {

// n plays have n - 1 gaps between them: the default 200000 start 199999 * 90 = 17999910 seconds,
// about 208 days, before the last.
qint64 PremierePassage(const TGrandeBase &grande)
{
    return grande.DernierePassage - qint64(grande.Diffusions - 1) * 90;
}

void RemplirGrandeBase(const TGrandeBase &grande)
{
    Transaction transaction;
    {
        Requete artiste(QStringLiteral("INSERT INTO diffusion_playlist_artistes (id, artiste) VALUES (?, ?)"));
        for (int i = 1; i <= grande.Artistes; ++i) {
            artiste.lier(1, qint64(i)).lier(2, QStringLiteral("Artiste %1").arg(i));
            artiste.executer();
            artiste.reinitialiser();
        }
    }
    {
        Requete titre(QStringLiteral("INSERT INTO diffusion_playlist_titres (id, titre, artiste_id, genre, marque) "
                                     "VALUES (?, ?, ?, 'CHT', 'Marque')"));
        for (int i = 1; i <= grande.Titres; ++i) {
            // The modulo keeps the artist in 1..Artistes: by default title 1 gets artist 2 and
            // title 2000 gets artist 1. Artistes must not be 0.
            titre.lier(1, qint64(i))
                .lier(2, QStringLiteral("Titre %1").arg(i))
                .lier(3, qint64(1 + i % grande.Artistes));
            titre.executer();
            titre.reinitialiser();
        }
    }
    {
        Requete passage(
            QStringLiteral("INSERT INTO diffusion_historique (id, date, titre_id, auditeurs) VALUES (?, ?, ?, ?)"));
        const qint64 premier = PremierePassage(grande);
        qint64 titre = 1;
        // With a period of 10, plays 1, 11, 21... keep the previous title: play 0 has title 1,
        // play 1 too, play 2 gets 1 + 15838 % 20000 = 15839. The product is 64-bit because an int
        // would overflow past some 271000 plays.
        for (int i = 0; i < grande.Diffusions; ++i) {
            // A repeat keeps the title of the play before it.
            if (grande.PeriodeRepetition <= 0 || i % grande.PeriodeRepetition != 1)
                titre = 1 + (qint64(i) * 7919) % grande.Titres;
            passage.lier(1, qint64(i + 1)).lier(2, premier + qint64(i) * 90).lier(3, titre).lier(4, qint64(i % 50));
            passage.executer();
            passage.reinitialiser();
        }
    }
    if (!transaction.valider())
        throw ErreurBase(QStringLiteral("the large database was not stored"));
}

TEtatBase LireEtatBase(const QString &chemin)
{
    TEtatBase etat;
    sqlite3 *base = nullptr;
    // Without the create flag a missing file is an error, not a new empty database. A failed open
    // can still return a handle, which holds the message and must be closed; the counts then stay
    // at -1.
    if (sqlite3_open_v2(QFile::encodeName(chemin).constData(), &base, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        etat.Integrite = QString::fromUtf8(sqlite3_errmsg(base));
        sqlite3_close_v2(base);
        return etat;
    }
    sqlite3_busy_timeout(base, 5000);
    const auto lire = [base](const char *sql) {
        sqlite3_stmt *requete = nullptr;
        QString valeur;
        if (sqlite3_prepare_v2(base, sql, -1, &requete, nullptr) == SQLITE_OK && sqlite3_step(requete) == SQLITE_ROW)
            valeur = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(requete, 0)));
        else
            valeur = QString::fromUtf8(sqlite3_errmsg(base));
        // The text belongs to the statement, so it is copied into valeur before this call.
        sqlite3_finalize(requete);
        return valeur;
    };
    // A journal left by a process that ended mid-transaction is rolled back
    // by this first read, as the next start would.
    etat.Integrite = lire("PRAGMA integrity_check");
    etat.Diffusions = lire("SELECT COUNT(*) FROM diffusion_historique").toLongLong();
    // A deleted row leaves a gap in the ids, so the play after it has no partner and is not
    // counted.
    etat.Repetitions = lire("SELECT COUNT(*) FROM diffusion_historique h JOIN diffusion_historique p "
                            "ON p.id = h.id - 1 WHERE h.titre_id = p.titre_id")
                           .toLongLong();
    etat.Titres = lire("SELECT COUNT(*) FROM diffusion_playlist_titres").toLongLong();
    etat.Artistes = lire("SELECT COUNT(*) FROM diffusion_playlist_artistes").toLongLong();
    sqlite3_close_v2(base);
    return etat;
}

} // namespace ondi::test
