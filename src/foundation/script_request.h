// What a page asks of the script viewer: a companion script to show (or a
// text of its own) and the file its save proposes.
#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace ondi {

// Each first text of the script becomes the second, pair after pair.
using TRemplacementsScript = QList<std::pair<QString, QString>>;

// A request names only the fields it sets (designated initializers).
struct TDemandeScript
{
    // The companion script's resource name, shown when Texte is empty.
    QString Ressource{};
    // Every Recherche in the script is replaced by Remplacement.
    QString Recherche{};
    QString Remplacement{};
    // Further settings the program writes into the script, after the one
    // above: a script may take more from the program than its password.
    TRemplacementsScript AutresRemplacements{};
    // The file the save dialog proposes: NomPropose, or the end of Url.
    QString NomPropose{};
    QString Url{};
    // A text shown as it is, in place of a script.
    QString Texte{};
    // Replaces "php" in the save dialog's first filter.
    QString Extension{};
};

} // namespace ondi
