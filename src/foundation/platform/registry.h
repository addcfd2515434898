// A small machine-wide key/value store standing in for the registry: keys are
// paths of names separated by "\", each holding string values. It lives in
// one INI file under the user's configuration folder. Names are compared
// exactly (case counts).
#pragma once

#include <QString>
#include <optional>

namespace ondi {

enum class RacineRegistre { ClassesRoot, CurrentUser, LocalMachine };

// Where the store is kept: <config>/Ondivelkaster/registre.ini.
QString FichierRegistre();

// Writes one string value, creating the key; an empty name is the key's
// default value. False when the key or name is unusable or the store cannot
// be written.
bool EcrireValeurRegistre(RacineRegistre racine, const QString &cle, const QString &nom, const QString &valeur);

// The value, or nothing when the key or value does not exist.
std::optional<QString> LireValeurRegistre(RacineRegistre racine, const QString &cle, const QString &nom);

// Whether the key holds any value or sub-key.
bool CleRegistreExiste(RacineRegistre racine, const QString &cle);

// Deletes the key with everything under it. False when it did not exist or
// the store cannot be written.
bool SupprimerCleRegistre(RacineRegistre racine, const QString &cle);

} // namespace ondi
