/*
 * Finds executables through their /proc links and reports the version compiled into this one. Path
 * functions all go through cheminLienExe, so their results are canonical while the file exists and
 * can be compared as text. LireInfosVersion relies on that to recognise the running program, and
 * both version texts come from formater.
 */
#include "foundation/platform/program.h"

#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ondi {
namespace {

// The target of a /proc/<pid>/exe link. The kernel appends " (deleted)" once
// the file has been unlinked; the path it names is then the best we have.
QString cheminLienExe(const QString &lien)
{
    // Tried first, so an existing file whose real name ends in " (deleted)" keeps it; only an
    // unresolvable target reaches the trimming below, where "/opt/x (deleted)" becomes "/opt/x".
    const QString canonique = QFileInfo(lien).canonicalFilePath();
    if (!canonique.isEmpty())
        return canonique;
    QString cible = QFile::symLinkTarget(lien);
    const QLatin1String supprime(" (deleted)");
    if (cible.endsWith(supprime))
        cible.chop(supprime.size());
    return cible;
}

QString formater(const TInfosVersion &v, int parties)
{
    switch (parties) {
    case 1:
        return QString::asprintf("%d", v.majeure);
    case 2:
        return QString::asprintf("%d.%d", v.majeure, v.mineure);
    case 3:
        return QString::asprintf("%d.%d.%d", v.majeure, v.mineure, v.revision);
    default:
        return QString::asprintf("%d.%d.%d.%d", v.majeure, v.mineure, v.revision, v.construction);
    }
}

// Positional initialisation: the order must follow the fields of TInfosVersion.
constexpr TInfosVersion kVersion{ONDI_VERSION_MAJEURE, ONDI_VERSION_MINEURE, ONDI_VERSION_REVISION,
                                 ONDI_VERSION_CONSTRUCTION};

} // namespace

QString CheminExecutable()
{
    return cheminLienExe(QStringLiteral("/proc/self/exe"));
}

QString DossierExecutable()
{
    const QString chemin = CheminExecutable();
    if (chemin.isEmpty())
        return {};
    QString dossier = QFileInfo(chemin).path();
    // Only the root folder already ends with a slash; "/opt/app" becomes "/opt/app/".
    if (!dossier.endsWith(u'/'))
        dossier += u'/';
    return dossier;
}

QString NomExecutable()
{
    return QFileInfo(CheminExecutable()).completeBaseName();
}

QString CheminExecutableProcessus(qint64 pid)
{
    if (pid <= 0)
        return {};
    return cheminLienExe(QStringLiteral("/proc/%1/exe").arg(pid));
}

QString VersionProgramme(int parties)
{
    return formater(kVersion, parties);
}

TInfosVersion LireInfosVersion(const QString &fichier)
{
    const QString propre = CheminExecutable();
    const QString canonique = QFileInfo(fichier).canonicalFilePath();
    // Canonical paths on both sides let a symbolic link to the executable match too.
    if (canonique.isEmpty() || propre.isEmpty() || canonique != propre)
        throw ErreurVersion("no version information in " + QFile::encodeName(fichier).toStdString());
    return kVersion;
}

QString VersionFichier(const QString &fichier, int parties)
{
    return formater(LireInfosVersion(fichier), parties);
}

} // namespace ondi
