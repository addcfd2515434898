/*
 * Sorts a start's first argument into a kind of start, turns that kind into the text handed to an
 * instance already running, and classifies such a text on arrival. Both sides use the same
 * title-file test, so a path sent by RequetePourInstance is recognised by AnalyserRequete from its
 * extension alone. Nothing is kept between calls.
 */
#include "shell/start_request.h"

#include <QDir>
#include <QFileInfo>

namespace ondi {

bool EstFichierTitre(const QString &chemin)
{
    // The extension is what follows the last "." of the file name.
    const QString nom = chemin.mid(chemin.lastIndexOf(u'/') + 1);
    // "a.odk.bak" gives ".bak" and fails; a file named just ".odk" passes, its dot being at 0.
    const int point = nom.lastIndexOf(u'.');
    return point >= 0 && nom.mid(point).compare(QStringLiteral(".odk"), Qt::CaseInsensitive) == 0;
}

TypeDemarrage AnalyserPremierArgument(const QString &argument)
{
    const auto est = [&](const char *commutateur) {
        return argument.compare(QLatin1String(commutateur), Qt::CaseInsensitive) == 0;
    };
    if (est("/U"))
        return TypeDemarrage::Desinstallation;
    if (est("/R"))
        return TypeDemarrage::Reconstruction;
    if (est("/P"))
        return TypeDemarrage::AvecSession;
    if (est("/M"))
        return TypeDemarrage::ApresRedemarrage;
    if (est("/N"))
        return TypeDemarrage::ApresInstallation;
    if (EstFichierTitre(argument))
        return TypeDemarrage::FichierTitre;
    return TypeDemarrage::Normal;
}

std::optional<QString> RequetePourInstance(const QStringList &arguments, const QString &dossierCourant)
{
    // An empty list gives an empty string here, which counts as a normal start and sends "OK".
    const QString premier = arguments.value(0);
    switch (AnalyserPremierArgument(premier)) {
    case TypeDemarrage::AvecSession:
        return std::nullopt;
    case TypeDemarrage::FichierTitre:
        // From "/home/x", "../a.odk" becomes "/home/a.odk"; a path already absolute ignores the
        // folder.
        return QDir::cleanPath(QDir(dossierCourant).absoluteFilePath(premier));
    case TypeDemarrage::Reconstruction:
        return QString::fromLatin1(kRequeteReconstruction);
    default:
        return QStringLiteral("OK");
    }
}

TypeRequete AnalyserRequete(const QString &requete)
{
    if (EstFichierTitre(requete))
        return TypeRequete::FichierTitre;
    if (requete.compare(QStringLiteral("OK"), Qt::CaseInsensitive) == 0)
        return TypeRequete::Afficher;
    if (requete.compare(QStringLiteral("CLOSE"), Qt::CaseInsensitive) == 0)
        return TypeRequete::Fermer;
    if (requete.compare(QLatin1String(kRequeteReconstruction), Qt::CaseInsensitive) == 0)
        return TypeRequete::ReconstructionNonFaite;
    // An empty or unknown text ends here.
    return TypeRequete::Ignoree;
}

} // namespace ondi
