#include "foundation/database_backup.h"

#include "foundation/database.h"
#include "foundation/files.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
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

// Pages copied per step: about a megabyte, so that a step of the run's
// connection holds its lock for milliseconds, not for the whole file.
constexpr int kPagesParPas = 256;
// How long a copy waits for a reader elsewhere that holds the file.
constexpr int kEssaisOccupee = 50;
constexpr int kPauseOccupeeMs = 100;
// How often a copy that waits for the run's connection looks at its stop.
constexpr std::chrono::milliseconds kPasAttenteVerrou(20);
constexpr std::chrono::milliseconds kPauseEntrePas(1);

bool ecrireSurDisque(const QString &chemin)
{
    const int fichier = ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_CLOEXEC);
    if (fichier < 0)
        return false;
    const bool ecrit = ::fsync(fichier) == 0;
    ::close(fichier);
    return ecrit;
}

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
// arreter is asked between steps; a stop leaves no file. On failure, raison
// (when given) says why.
bool copierDepuis(sqlite3 *source, const QString &destination, bool partagee, const std::function<bool()> &arreter,
                  QString *raison)
{
    const auto echec = [raison](const QString &pourquoi) {
        if (raison)
            *raison = pourquoi;
        return false;
    };
    const QString partiel = destination + QStringLiteral(".copie");
    QFile::remove(partiel);
    // A copy holds what the database holds (passwords among it): it is made
    // private before SQLite creates it, and keeps that mode when renamed.
    if (!CreerFichierPrive(partiel)) {
        const QString pourquoi = partiel + QStringLiteral(": ") + qt_error_string(errno);
        qCWarning(lcCopie).noquote() << "cannot create" << pourquoi;
        return echec(pourquoi);
    }
    sqlite3 *cible = ouvrir(partiel, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!cible) {
        qCWarning(lcCopie).noquote() << "cannot open" << partiel;
        QFile::remove(partiel);
        return echec(partiel + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)));
    }
    // The last step commits the copy: without its own flush to the disk,
    // which would hold the run's connection as long as the whole file takes
    // to reach the disk; the file is flushed below, outside the lock.
    sqlite3_exec(cible, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    QString erreur;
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
        if (code != SQLITE_DONE)
            erreur = QString::fromUtf8(sqlite3_errstr(code));
        else if (sqlite3_errcode(cible) != SQLITE_OK)
            erreur = QString::fromUtf8(sqlite3_errmsg(cible));
        if (!erreur.isEmpty())
            qCWarning(lcCopie).noquote() << "backup to" << partiel << "failed:" << erreur;
    } else {
        erreur = QString::fromUtf8(sqlite3_errmsg(cible));
        qCWarning(lcCopie).noquote() << "backup to" << partiel << "refused:" << erreur;
    }
    sqlite3_close_v2(cible);
    // On the disk before it takes the destination's name.
    if (erreur.isEmpty() && !ecrireSurDisque(partiel)) {
        erreur = partiel + QStringLiteral(": ") + qt_error_string(errno);
        qCWarning(lcCopie).noquote() << "cannot flush" << erreur;
    }
    if (!erreur.isEmpty()) {
        QFile::remove(partiel);
        return echec(erreur);
    }
    for (const char *suffixe : {"-journal", "-wal", "-shm"})
        QFile::remove(destination + QLatin1String(suffixe));
    if (std::rename(QFile::encodeName(partiel).constData(), QFile::encodeName(destination).constData()) != 0) {
        const QString pourquoi = destination + QStringLiteral(": ") + qt_error_string(errno);
        qCWarning(lcCopie).noquote() << "cannot rename the copy over" << pourquoi;
        QFile::remove(partiel);
        return echec(pourquoi);
    }
    return true;
}

} // namespace

bool CopierBaseDonnees(const QString &source, const QString &destination, QString *raison)
{
    const bool present = QFileInfo(source).isFile();
    sqlite3 *handle = present ? ouvrir(source, SQLITE_OPEN_READONLY) : nullptr;
    if (!handle) {
        if (raison)
            *raison = source + QStringLiteral(": ")
                + (present ? QString::fromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)) : qt_error_string(ENOENT));
        return false;
    }
    const bool reussi = copierDepuis(handle, destination, false, {}, raison);
    sqlite3_close_v2(handle);
    return reussi;
}

bool CopierBaseDonneesOuverte(const QString &destination, const std::function<bool()> &arreter)
{
    TConnexionBDD *connexion = ConnexionBDD();
    if (!connexion || !connexion->handle)
        return false;
    return copierDepuis(connexion->handle, destination, true, arreter, nullptr);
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
