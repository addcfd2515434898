// Handing a document, folder or web address to the desktop.
#pragma once

#include <QString>
#include <QUrl>

namespace ondi {

// What OuvrirFichier would hand to the desktop for this text, or an invalid
// URL when it refuses: only an existing folder, an existing regular file that
// the desktop would not run (no execute bit, not a ".desktop" entry), or an
// http/https address with a host.
QUrl OuvertureAutorisee(const QString &fichier);

// Opens the folder, document or web address with the user's preferred
// application. The parameters, working folder and show command have no
// meaning for the desktop and are ignored. A refused or failed opening is
// logged and gives false.
bool OuvrirFichier(const QString &fichier, const QString &parametres = {}, const QString &dossier = {},
                   int affichage = 1);

} // namespace ondi
