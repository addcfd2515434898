/*
 * Turns a Dossier value into an absolute path ending in "/". The XDG variables are tried first,
 * then defaults under the home folder, and each call reads the environment again. Nothing is
 * created here, nor is the folder checked to exist, so callers do that themselves.
 */
#include "foundation/platform/folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdlib>

namespace ondi {
namespace {

// An empty path becomes "/", the value EstDossierSpecialValide refuses.
QString avecSeparateur(QString chemin)
{
    if (chemin.isEmpty())
        return QStringLiteral("/");
    if (!chemin.endsWith(u'/'))
        chemin += u'/';
    return chemin;
}

// Unset, empty and relative values all give an empty text, which callers take as "use the
// default". Cleaning also drops a final "/", so callers can append "/applications" directly.
QString variableAbsolue(const char *nom)
{
    const char *v = getenv(nom);
    if (!v || !*v)
        return {};
    const QString chemin = QFile::decodeName(v);
    // The base directory rules ignore relative values.
    return QDir::isAbsolutePath(chemin) ? QDir::cleanPath(chemin) : QString();
}

QString domicile()
{
    return QDir::homePath();
}

QString donnees()
{
    const QString v = variableAbsolue("XDG_DATA_HOME");
    return v.isEmpty() ? domicile() + QStringLiteral("/.local/share") : v;
}

QString configuration()
{
    const QString v = variableAbsolue("XDG_CONFIG_HOME");
    return v.isEmpty() ? domicile() + QStringLiteral("/.config") : v;
}

// The desktop folder from user-dirs.dirs (XDG_DESKTOP_DIR="$HOME/Desktop"),
// else ~/Desktop.
QString bureau()
{
    QFile f(configuration() + QStringLiteral("/user-dirs.dirs"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream flux(&f);
        while (!flux.atEnd()) {
            const QString ligne = flux.readLine().trimmed();
            if (!ligne.startsWith(QStringLiteral("XDG_DESKTOP_DIR=")))
                continue;
            // 16 is the length of XDG_DESKTOP_DIR= with its equals sign.
            QString valeur = ligne.mid(16).trimmed();
            if (valeur.size() >= 2 && valeur.startsWith(u'"') && valeur.endsWith(u'"'))
                valeur = valeur.mid(1, valeur.size() - 2);
            // With the home folder /home/u, $HOME/Bureau becomes /home/u/Bureau; 5 is the length
            // of $HOME.
            if (valeur.startsWith(QStringLiteral("$HOME")))
                valeur = domicile() + valeur.mid(5);
            // A value that is still relative is passed over and the search goes on to later lines.
            if (QDir::isAbsolutePath(valeur))
                return QDir::cleanPath(valeur);
        }
    }
    return domicile() + QStringLiteral("/Desktop");
}

} // namespace

QString DossierSpecial(Dossier identifiant)
{
    switch (identifiant) {
    case Dossier::DonneesApplication:
        return avecSeparateur(donnees());
    case Dossier::Demarrage:
        return avecSeparateur(configuration() + QStringLiteral("/autostart"));
    case Dossier::Programmes:
        return avecSeparateur(donnees() + QStringLiteral("/applications"));
    case Dossier::Bureau:
        return avecSeparateur(bureau());
    case Dossier::Personnel:
        return avecSeparateur(domicile());
    case Dossier::Configuration:
        return avecSeparateur(configuration());
    case Dossier::Systeme:
        return QStringLiteral("/usr/bin/");
    case Dossier::Temporaire:
        return DossierTemporaire();
    case Dossier::Aucun:
        break;
    }
    return QStringLiteral("/");
}

// Judges the text only, without looking at the disk: "/" alone and an empty text fail.
bool EstDossierSpecialValide(const QString &dossier)
{
    return dossier.size() > 1 && dossier.startsWith(u'/');
}

QString DossierTemporaire()
{
    return avecSeparateur(QDir::tempPath());
}

} // namespace ondi
