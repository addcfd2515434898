// What a page asks of the script viewer: a companion script to show (or a
// text of its own) and the file its save proposes.
#pragma once

#include <QString>

namespace ondi {

// A request names only the fields it sets (designated initializers).
struct TDemandeScript
{
    // The companion script's resource name, shown when Texte is empty.
    QString Ressource{};
    // Every Recherche in the script is replaced by Remplacement.
    QString Recherche{};
    QString Remplacement{};
    // The file the save dialog proposes: NomPropose, or the end of Url.
    QString NomPropose{};
    QString Url{};
    // A text shown as it is, in place of a script.
    QString Texte{};
    // Replaces "php" in the save dialog's first filter.
    QString Extension{};
};

} // namespace ondi
