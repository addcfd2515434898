// Version texts of up to four numbers ("5.0.1.7"): the database's version,
// the program's, the one announced online.
#pragma once

#include <QString>

namespace ondi {

struct TVersion
{
    QString Texte;
    int Majeure = 0;
    int Mineure = 0;
    int Revision = 0;
    int Construction = 0;
};

// Reads version.Texte (1 to 4 dot-separated decimal numbers, those absent
// being 0) into its numbers. False, numbers then unspecified, for an empty
// text, an empty or non-numeric part, or more than four parts.
bool AnalyserVersion(TVersion &version);

// True when the first three numbers of version are greater than those of
// reference (compared in order, the first difference deciding; the fourth
// is never compared). An empty reference is the program's own version; a
// reference that does not read as a version gives false.
bool VersionPlusRecente(const TVersion &version, const QString &reference = QString());
// The same from a text; false when it does not read as a version.
bool VersionPlusRecente(const QString &version, const QString &reference = QString());

} // namespace ondi
