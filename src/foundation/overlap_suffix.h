// The crossfading mark at the end of a music file's name: "~" followed by the
// seconds before the file's end at which the next one may start. Titles taken
// from file names carry it too, so the title filters and the file analyses
// cut it off; the crossfading page reads and rewrites it.
#pragma once

#include <QString>

#include <optional>

namespace ondi {

enum TModeOverlap : int {
    kOverlapNom = 0,      // the name proper
    kOverlapValeur = 1,   // the mark's value
    kOverlapRemplacer = 2 // the name proper with a new mark
};

// texte read as a number >= 0 in the default locale's format (its decimal
// separator, no group separators, blanks around allowed); nothing for any
// other text, a negative number or an infinite one.
std::optional<double> LireNombrePositif(const QString &texte);

// texte with "." replaced by the default locale's decimal separator when that
// reads as a number >= 0; else with "," replaced when that does; else empty.
// The digits are kept as written, not re-formatted.
QString NormaliserNombre(const QString &texte);

// kOverlapNom: the text before the last "~" (all of it without one).
// kOverlapValeur: the text after the last "~" through NormaliserNombre; empty
// without "~" or when that is no number >= 0.
// kOverlapRemplacer: the name proper followed by "~" and valeur through
// NormaliserNombre, or the name proper alone when valeur is no number >= 0.
// Any other mode gives the text unchanged.
QString SuffixeOverlap(const QString &texte, const QString &valeur, int mode);

} // namespace ondi
