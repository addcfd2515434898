#include "foundation/database_backup.h"

#include "foundation/database.h"
#include "foundation/files.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace ondi {

namespace {

Q_LOGGING_CATEGORY(lcCopie, "ondi.database.backup")

sqlite3 *ouvrir(const QString &chemin, int drapeaux)
{
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(chemin).constData(), &handle, drapeaux, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, 5000);
    return handle;
}

// Pages copied per step: a few megabytes, so that a step of the run's
// connection holds its lock for milliseconds, not for the whole file.
constexpr int kPagesParPas = 512;
// How long a copy waits for a reader elsewhere that holds the file.
constexpr int kEssaisOccupee = 50;
constexpr int kPauseOccupeeMs = 100;
// How often a copy that waits for the run's connection looks at its stop.
constexpr std::chrono::milliseconds kPasAttenteVerrou(20);
constexpr std::chrono::milliseconds kPauseEntrePas(1);

// Takes the run's connection's lock, or gives up once arreter says so (a
// long transaction elsewhere must not hold a stopped copy).
bool verrouiller(const std::function<bool()> &arreter)
{
    while (!detail::Verrou().try_lock_for(kPasAttenteVerrou))
        if (arreter && arreter())
            return false;
    return true;
}

// Copies every page of source's main database into a new file, then renames
// it over destination. With partagee, source is the run's connection: each
// step holds its lock, so no step runs inside someone's transaction, and
// SQLite carries what the connection writes between steps into the copy.
// arreter is asked between steps; a stop leaves no file.
bool copierDepuis(sqlite3 *source, const QString &destination, bool partagee, const std::function<bool()> &arreter)
{
    const QString partiel = destination + QStringLiteral(".copie");
    QFile::remove(partiel);
    // A copy holds what the database holds (passwords among it): it is made
    // private before SQLite creates it, and keeps that mode when renamed.
    sqlite3 *cible = CreerFichierPrive(partiel) ? ouvrir(partiel, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : nullptr;
    if (!cible) {
        qCWarning(lcCopie).noquote() << "cannot create" << partiel;
        QFile::remove(partiel);
        return false;
    }
    bool reussi = false;
    if (sqlite3_backup *copie = sqlite3_backup_init(cible, "main", source, "main")) {
        int code = SQLITE_OK;
        int essais = 0;
        for (;;) {
            if (arreter && arreter()) {
                code = SQLITE_INTERRUPT;
                break;
            }
            if (partagee) {
                if (!verrouiller(arreter)) {
                    code = SQLITE_INTERRUPT;
                    break;
                }
                code = sqlite3_backup_step(copie, kPagesParPas);
                detail::Verrou().unlock();
                // The lock is not fair: a thread waiting for it gets its
                // turn before the next step takes it again.
                if (code == SQLITE_OK)
                    std::this_thread::sleep_for(kPauseEntrePas);
            } else {
                code = sqlite3_backup_step(copie, kPagesParPas);
            }
            if (code == SQLITE_OK)
                continue;
            // A reader elsewhere may hold the file a moment: retry a few times.
            if ((code == SQLITE_BUSY || code == SQLITE_LOCKED) && ++essais < kEssaisOccupee) {
                sqlite3_sleep(kPauseOccupeeMs);
                continue;
            }
            break;
        }
        sqlite3_backup_finish(copie);
        reussi = code == SQLITE_DONE && sqlite3_errcode(cible) == SQLITE_OK;
        if (!reussi)
            qCWarning(lcCopie).noquote() << "backup to" << partiel << "failed:" << sqlite3_errstr(code);
    } else {
        qCWarning(lcCopie).noquote() << "backup to" << partiel << "refused:" << sqlite3_errmsg(cible);
    }
    sqlite3_close_v2(cible);
    if (!reussi) {
        QFile::remove(partiel);
        return false;
    }
    for (const char *suffixe : {"-journal", "-wal", "-shm"})
        QFile::remove(destination + QLatin1String(suffixe));
    if (std::rename(QFile::encodeName(partiel).constData(), QFile::encodeName(destination).constData()) != 0) {
        qCWarning(lcCopie).noquote() << "cannot rename the copy over" << destination;
        QFile::remove(partiel);
        return false;
    }
    return true;
}

} // namespace

bool CopierBaseDonnees(const QString &source, const QString &destination)
{
    if (!QFileInfo(source).isFile())
        return false;
    sqlite3 *handle = ouvrir(source, SQLITE_OPEN_READONLY);
    if (!handle)
        return false;
    const bool reussi = copierDepuis(handle, destination, false, {});
    sqlite3_close_v2(handle);
    return reussi;
}

bool CopierBaseDonneesOuverte(const QString &destination, const std::function<bool()> &arreter)
{
    TConnexionBDD *connexion = ConnexionBDD();
    if (!connexion || !connexion->handle)
        return false;
    return copierDepuis(connexion->handle, destination, true, arreter);
}

bool EstBaseDonneesProgramme(const QString &chemin)
{
    if (!QFileInfo(chemin).isFile())
        return false;
    sqlite3 *handle = ouvrir(chemin, SQLITE_OPEN_READONLY);
    if (!handle)
        return false;
    bool trouvee = false;
    sqlite3_stmt *requete = nullptr;
    // A file that is not a database opens lazily and fails here.
    if (sqlite3_prepare_v2(handle, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'configuration';", -1,
                           &requete, nullptr)
        == SQLITE_OK)
        trouvee = sqlite3_step(requete) == SQLITE_ROW;
    sqlite3_finalize(requete);
    sqlite3_close_v2(handle);
    return trouvee;
}

} // namespace ondi
