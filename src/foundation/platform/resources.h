// Data compiled into the executable. A resource of a given type and name is
// the Qt resource ":/<type>/<name>".
#pragma once

#include <QString>
#include <stdexcept>

namespace ondi {

class ErreurRessource final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes the resource to the file, deleting an existing file first. A missing
// resource or a file that cannot be written raises ErreurRessource; no partly
// written file is left behind.
void ExtraireRessource(const QString &nomRessource, const QString &typeRessource, const QString &fichier);

} // namespace ondi
