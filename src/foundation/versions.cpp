/*
 * Turns dotted version texts into numbers and compares them as numbers, so that 5.10.0 is newer
 * than 5.9.3.
 */
#include "foundation/versions.h"

#include "foundation/platform/program.h"

#include <QStringList>

#include <tuple>

namespace ondi {

bool AnalyserVersion(TVersion &version)
{
    const QStringList parties = version.Texte.split(u'.');
    if (parties.size() > 4)
        return false;
    int nombres[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < parties.size(); ++i) {
        const QString &partie = parties[i];
        // Nine digits at most keep toInt() within an int (999999999 fits). An empty text splits
        // into one empty part and is refused here.
        if (partie.isEmpty() || partie.size() > 9)
            return false;
        for (const QChar c : partie) {
            if (c < u'0' || c > u'9')
                return false;
        }
        nombres[i] = partie.toInt();
    }
    version.Majeure = nombres[0];
    version.Mineure = nombres[1];
    version.Revision = nombres[2];
    version.Construction = nombres[3];
    return true;
}

// Only the reference is parsed here: version's numbers must already be filled in, as the text
// overload below does.
bool VersionPlusRecente(const TVersion &version, const QString &reference)
{
    TVersion ref;
    ref.Texte = reference.isEmpty() ? VersionProgramme(4) : reference;
    if (!AnalyserVersion(ref))
        return false;
    return std::tie(version.Majeure, version.Mineure, version.Revision)
        > std::tie(ref.Majeure, ref.Mineure, ref.Revision);
}

bool VersionPlusRecente(const QString &version, const QString &reference)
{
    TVersion v;
    v.Texte = version;
    return AnalyserVersion(v) && VersionPlusRecente(v, reference);
}

} // namespace ondi
