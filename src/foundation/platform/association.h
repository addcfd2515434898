// File-type associations through the desktop's own mechanisms: a
// shared-mime-info package declaring application/x-ondivelkaster-<ext> for
// "*.<ext>", a handler entry ondivelkaster-<ext>.desktop in the user's
// applications folder, and the user's default for that type in mimeapps.list.
// The extension may be given with or without its leading "."; letters,
// digits, "_", "+" and "-" only.
#pragma once

#include <QString>

namespace ondi {

// The MIME type, handler entry name and files used for an extension (empty
// texts for an unusable extension).
QString TypeMimeExtension(const QString &extension);
QString EntreeAssociation(const QString &extension);        // "ondivelkaster-<ext>.desktop"
QString FichierPaquetMime(const QString &extension);        // <data>/mime/packages/...
QString FichierEntreeAssociation(const QString &extension); // <data>/applications/...
QString FichierMimeApps();                                  // <config>/mimeapps.list

// Declares the type, writes the handler entry running Programme on the file
// and makes it the default; each step only when the previous one succeeded.
// Description defaults to "Fichier <ext>". The icon index has no meaning here.
bool AssocierExtension(const QString &extension, const QString &programme, const QString &description = {},
                       int indexIcone = 0);

// -1 when no default is set for the type or its entry cannot be read, 1 when
// the default entry runs this very executable, 0 when it runs another program.
int EtatAssociationExtension(const QString &extension);
bool ExtensionAssociee(const QString &extension);

// Removes our package and entry, and the default when it names our entry.
// False when one of them could not be removed.
bool DissocierExtension(const QString &extension);

} // namespace ondi
