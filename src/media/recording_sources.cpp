// The two recording sources kept in the configuration table.
#include "media/recording_sources.h"

#include "foundation/configuration.h"
#include "foundation/database.h"

namespace ondi {

namespace {

// These texts are part of the stored keys: changing one, even an accent, would leave the values
// already saved unread and bring back the defaults.
const QString kCleP = QStringLiteral("Périphérique");
const QString kCleE = QStringLiteral("Entrée");
const QString kCleC = QStringLiteral("Canaux");
const QString kCleS = QStringLiteral("Echantillonnage");
const QString kCleB = QStringLiteral("Bitrate");

} // namespace

// Source 1 with "Canaux" gives "Enregistrement 1 Canaux".
QString CleSourceEnregistrement(int source, const QString &champ)
{
    return QStringLiteral("Enregistrement %1 %2").arg(source).arg(champ);
}

TSourceEnregistrement LireSourceEnregistrement(int source, const TSourceEnregistrement &defauts)
{
    TSourceEnregistrement s;
    s.Peripherique = LireConfiguration(CleSourceEnregistrement(source, kCleP), defauts.Peripherique);
    s.Entree = LireConfiguration(CleSourceEnregistrement(source, kCleE), defauts.Entree);
    s.Canaux = LireConfigurationEntier(CleSourceEnregistrement(source, kCleC), defauts.Canaux);
    s.Echantillonnage = LireConfiguration(CleSourceEnregistrement(source, kCleS), defauts.Echantillonnage);
    s.Bitrate = LireConfiguration(CleSourceEnregistrement(source, kCleB), defauts.Bitrate);
    return s;
}

void EcrireSourceEnregistrement(int source, const TSourceEnregistrement &v)
{
    Transaction transaction;
    EcrireConfiguration(CleSourceEnregistrement(source, kCleP), v.Peripherique);
    EcrireConfiguration(CleSourceEnregistrement(source, kCleE), v.Entree);
    // Anything but 1 is stored as stereo, so a 0 or a 6 becomes 2.
    EcrireConfigurationEntier(CleSourceEnregistrement(source, kCleC), v.Canaux == 1 ? 1 : 2);
    EcrireConfiguration(CleSourceEnregistrement(source, kCleS), v.Echantillonnage);
    EcrireConfiguration(CleSourceEnregistrement(source, kCleB), v.Bitrate);
    // A failed commit is reported by a false return, turned here into the same exception type
    // callers already handle.
    if (!transaction.valider())
        throw ErreurBase(QStringLiteral("the recording source could not be committed"));
}

// The pointer leads into the caller's list, so it holds only while that list lives and is not
// modified. With duplicate names the first one wins.
const TRecordPeripherique *ChercherPeripherique(const QList<TRecordPeripherique> &peripheriques, const QString &nom)
{
    for (const TRecordPeripherique &p : peripheriques) {
        if (p.Nom == nom)
            return &p;
    }
    return peripheriques.isEmpty() ? nullptr : &peripheriques.first();
}

QString ChercherEntree(const TRecordPeripherique &peripherique, const QString &nom)
{
    if (peripherique.Entrees.contains(nom))
        return nom;
    // QList::value gives an empty string here instead of asserting when there are no inputs.
    return peripherique.Entrees.value(0);
}

// Both tables are in ascending order, so back() is the highest value: 48000 and 320. The names
// stay empty, which normally makes the two lookups above fall back to the first device and input.
TSourceEnregistrement SourceParDefaut()
{
    TSourceEnregistrement s;
    s.Echantillonnage = QString::number(kEchantillonnagesEnregistrement.back());
    s.Bitrate = QString::number(kBitratesEnregistrement.back());
    return s;
}

} // namespace ondi
