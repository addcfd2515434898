/*
 * Stores string values under registry-style paths in a single INI file through QSettings. Each
 * operation first turns root and key into a slash-separated group path, and gives up when that
 * path is empty. It then opens its own QSettings on the same file, so the file is the only state
 * the calls share. Writing and deleting end with a sync, whose status becomes the result.
 */
#include "foundation/platform/registry.h"

#include "foundation/platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace ondi {
namespace {

QString nomRacine(RacineRegistre racine)
{
    switch (racine) {
    case RacineRegistre::ClassesRoot:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case RacineRegistre::CurrentUser:
        return QStringLiteral("HKEY_CURRENT_USER");
    case RacineRegistre::LocalMachine:
        break;
    }
    // LocalMachine leaves the switch to arrive here, so a value outside the enumeration also gets
    // this root.
    return QStringLiteral("HKEY_LOCAL_MACHINE");
}

// The group path of a key, or an empty text when it has no usable name.
// Leading and trailing separators are tolerated ("\SOFTWARE\...\"); empty,
// "." and ".." parts are not.
QString groupe(RacineRegistre racine, const QString &cle)
{
    QString normale = cle;
    // QSettings separates groups with "/", so "\Software\Demo\" under CurrentUser becomes
    // "HKEY_CURRENT_USER/Software/Demo".
    normale.replace(u'\\', u'/');
    while (normale.startsWith(u'/'))
        normale.remove(0, 1);
    while (normale.endsWith(u'/'))
        normale.chop(1);
    if (normale.isEmpty())
        return {};
    const QStringList parties = normale.split(u'/');
    for (const QString &p : parties) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return {};
    }
    return nomRacine(racine) + u'/' + normale;
}

// A value name may not contain a separator; the default value is "@" as in
// registry export files.
QString nomValeur(const QString &nom, bool *valide)
{
    *valide = !nom.contains(u'/') && !nom.contains(u'\\');
    // The returned name is usable only when valide came back true.
    return nom.isEmpty() ? QStringLiteral("@") : nom;
}

QSettings magasin()
{
    return QSettings(FichierRegistre(), QSettings::IniFormat);
}

} // namespace

QString FichierRegistre()
{
    return DossierSpecial(Dossier::Configuration) + QStringLiteral("Ondivelkaster/registre.ini");
}

bool EcrireValeurRegistre(RacineRegistre racine, const QString &cle, const QString &nom, const QString &valeur)
{
    const QString g = groupe(racine, cle);
    bool valide = false;
    const QString n = nomValeur(nom, &valide);
    if (g.isEmpty() || !valide)
        return false;
    // The folder must exist before the sync below can create the file in it.
    if (!QDir().mkpath(QFileInfo(FichierRegistre()).path()))
        return false;
    QSettings s = magasin();
    if (s.status() != QSettings::NoError)
        return false;
    s.setValue(g + u'/' + n, valeur);
    // Forces the write now; otherwise the status would not yet reflect a failure to save.
    s.sync();
    return s.status() == QSettings::NoError;
}

std::optional<QString> LireValeurRegistre(RacineRegistre racine, const QString &cle, const QString &nom)
{
    const QString g = groupe(racine, cle);
    bool valide = false;
    const QString n = nomValeur(nom, &valide);
    if (g.isEmpty() || !valide)
        return std::nullopt;
    QSettings s = magasin();
    const QVariant v = s.value(g + u'/' + n);
    // No default is passed to value(), so an invalid variant means the entry is absent, while a
    // stored empty text is still returned.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool CleRegistreExiste(RacineRegistre racine, const QString &cle)
{
    const QString g = groupe(racine, cle);
    if (g.isEmpty())
        return false;
    QSettings s = magasin();
    s.beginGroup(g);
    // allKeys() also descends into sub-groups: after a write to "A\B", "A" exists too.
    return !s.allKeys().isEmpty();
}

bool SupprimerCleRegistre(RacineRegistre racine, const QString &cle)
{
    const QString g = groupe(racine, cle);
    if (g.isEmpty())
        return false;
    QSettings s = magasin();
    s.beginGroup(g);
    const bool existe = !s.allKeys().isEmpty();
    // remove() resolves its argument against the current group, so staying inside g would address
    // g within g.
    s.endGroup();
    if (!existe)
        return false;
    s.remove(g);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace ondi
