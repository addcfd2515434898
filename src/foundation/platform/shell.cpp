#include "foundation/platform/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QtDebug>

namespace ondi {
namespace {

constexpr QFileDevice::Permissions kExecution = QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup
    | QFileDevice::ExeOther;

bool estAdresseWeb(const QString &texte)
{
    return texte.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || texte.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool estEntreeBureau(const QString &chemin)
{
    return chemin.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

} // namespace

QUrl OuvertureAutorisee(const QString &fichier)
{
    if (fichier.trimmed().isEmpty())
        return {};
    if (estAdresseWeb(fichier)) {
        const QUrl url(fichier, QUrl::StrictMode);
        const QString schema = url.scheme().toLower();
        if (url.isValid() && (schema == QLatin1String("http") || schema == QLatin1String("https"))
            && !url.host().isEmpty())
            return url;
        return {};
    }
    // Anything else must be an existing local folder or file: a "file:",
    // "javascript:" or any other scheme text names no file and is refused.
    const QFileInfo info(fichier);
    const QString cible = info.canonicalFilePath();
    if (cible.isEmpty())
        return {};
    if (info.isDir())
        return QUrl::fromLocalFile(cible);
    // The desktop runs executables and application entries instead of
    // showing them; check the link's name and what it points to.
    if (!info.isFile() || (info.permissions() & kExecution) || estEntreeBureau(fichier) || estEntreeBureau(cible))
        return {};
    return QUrl::fromLocalFile(cible);
}

bool OuvrirFichier(const QString &fichier, const QString &, const QString &, int)
{
    const QUrl url = OuvertureAutorisee(fichier);
    if (!url.isValid()) {
        qWarning().noquote() << "Opening refused:" << fichier;
        return false;
    }
    if (!QDesktopServices::openUrl(url)) {
        qWarning().noquote() << "Opening failed:" << url.toString();
        return false;
    }
    return true;
}

} // namespace ondi
