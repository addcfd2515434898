/*
 * Reads and writes the overlap mark kept in a music file's name. The scan extracts each mark
 * through SuffixeOverlap; a value typed or taken from the playing position becomes text through
 * EnFormatSysteme, and RenommerOverlap puts it into a new name built by CheminAvecOverlap. Nothing
 * is kept between calls, and failures come back as empty results or false.
 */
#include "media/overlap.h"

#include "foundation/overlap_suffix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ondi {

namespace {

const QStringList &ExtensionsPage()
{
    static const QStringList extensions = {QStringLiteral("mp3"), QStringLiteral("mp2"), QStringLiteral("mp1"),
                                           QStringLiteral("ogg"), QStringLiteral("wav"), QStringLiteral("aiff")};
    return extensions;
}

// Writes the fewest digits that read back as the same number, without group separators, which
// would otherwise end up in file names.
QString EnFormatSysteme(double valeur)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(valeur, 'g', QLocale::FloatingPointShortest);
}

// rename() that fails with EEXIST instead of replacing a file already there.
bool RenommerSansRemplacer(const QString &de, const QString &vers)
{
    const QByteArray source = QFile::encodeName(de);
    const QByteArray cible = QFile::encodeName(vers);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, cible.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two codes mean that the flag or the call is not supported; any other error, a taken
    // name included, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails on a taken name too.
    if (::link(source.constData(), cible.constData()) != 0)
        return false;
    // If the old name cannot be removed, the new link goes, so that the file does not keep two
    // names.
    if (::unlink(source.constData()) != 0) {
        ::unlink(cible.constData());
        return false;
    }
    return true;
}

} // namespace

TClesConfiguration ClesConfigurationOverlap(TReglagesOverlap &r)
{
    TClesConfiguration cles;
    cles.push_back(CleTexte(QStringLiteral("Overlap"), r.Dossier));
    cles.push_back(CleTexte(QStringLiteral("Périphérique lecture"), r.Peripherique));
    return cles;
}

QList<TFichierOverlap> ScannerDossierOverlap(const QString &dossier, bool avecWMA)
{
    QList<TFichierOverlap> fichiers;
    if (dossier.isEmpty() || !QFileInfo(dossier).isDir())
        return fichiers;
    const QFileInfoList entrees = QDir(dossier).entryInfoList(QDir::Files | QDir::Hidden | QDir::System
                                                              | QDir::NoDotAndDotDot);
    for (const QFileInfo &entree : entrees) {
        const QString extension = entree.suffix().toLower();
        if (!ExtensionsPage().contains(extension) && !(avecWMA && extension == u"wma"))
            continue;
        // QDir::System also lists broken links, which exists() turns down.
        if (!entree.exists() || entree.size() == 0)
            continue;
        // The complete base name runs to the last dot, so a mark with a decimal point stays whole.
        // A value that does not read as a number is shown as found.
        QString valeur = SuffixeOverlap(entree.completeBaseName(), QString(), kOverlapValeur);
        if (const auto nombre = LireNombrePositif(valeur))
            valeur = EnFormatSysteme(*nombre);
        fichiers.append({QDir::cleanPath(entree.absoluteFilePath()), valeur});
    }
    std::sort(fichiers.begin(), fichiers.end(), [](const TFichierOverlap &a, const TFichierOverlap &b) {
        return QString::compare(a.Chemin, b.Chemin, Qt::CaseInsensitive) < 0;
    });
    return fichiers;
}

QString FormaterMinutesSecondes(int secondes)
{
    // Minutes run on past the hour: 3725 gives "62:05".
    return QStringLiteral("%1:%2").arg(secondes / 60).arg(secondes % 60, 2, 10, QChar(u'0'));
}

QString ValeurSaisieOverlap(const QString &saisie)
{
    const QString texte = saisie.trimmed();
    const auto nombre = LireNombrePositif(NormaliserNombre(texte));
    // The length is that of the trimmed text before normalising: "12.345" has six characters and
    // is refused.
    if (!nombre || texte.size() >= 6)
        return {};
    return EnFormatSysteme(*nombre);
}

QString ValeurRestanteOverlap(double longueurSecondes, double positionSecondes)
{
    const double reste = std::max(longueurSecondes - positionSecondes, 0.0);
    // Truncated, not rounded: the mark never promises more than is left.
    return EnFormatSysteme(std::trunc(reste * 10.0 + 1e-9) / 10.0);
}

int MaximumBarreOverlap(double longueurSecondes)
{
    // Halves go to the even number: 10.0 gives 10, 11.0 gives 12, and 10.2 gives 11.
    return int(std::nearbyint(longueurSecondes + 0.5));
}

double DebutLectureOverlap(double longueurSecondes, double secondes)
{
    return std::max(longueurSecondes - secondes, 0.0);
}

QString CheminAvecOverlap(const QString &chemin, const QString &valeur)
{
    const QFileInfo info(chemin);
    QString nom = SuffixeOverlap(info.completeBaseName(), valeur, kOverlapRemplacer);
    if (!info.suffix().isEmpty())
        nom += u'.' + info.suffix();
    return info.dir().filePath(nom);
}

TRenommageOverlap RenommerOverlap(const QString &chemin, const QString &valeur)
{
    if (!QFileInfo(chemin).isFile())
        return {false, chemin};
    const QString nouveau = CheminAvecOverlap(chemin, valeur);
    // Without this test a file that already bears the mark would fail, its own name being taken.
    if (QString::compare(nouveau, chemin, Qt::CaseInsensitive) == 0)
        return {true, chemin};
    if (!RenommerSansRemplacer(chemin, nouveau))
        return {false, chemin};
    return {true, nouveau};
}

} // namespace ondi
