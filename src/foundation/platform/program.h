// The program's own file: where it lives, its name, and its version, which is
// set once in the build and compiled in (there is no version resource in an
// ELF file).
#pragma once

#include <QString>
#include <stdexcept>

namespace ondi {

constexpr auto kNomProduit = "Ondivelkaster";

// Raised when a file carries no version information.
class ErreurVersion final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The canonical path of the running executable.
QString CheminExecutable();
// Its folder, ending with "/".
QString DossierExecutable();
// Its file name without the last extension.
QString NomExecutable();
// The canonical path of the executable of process pid, or an empty text when
// the process does not exist or may not be inspected.
QString CheminExecutableProcessus(qint64 pid);

// The fixed version block: major, minor, release, build.
struct TInfosVersion
{
    int majeure = 0;
    int mineure = 0;
    int revision = 0;
    int construction = 0;
};

// The compiled-in version as "%d" (1 part), "%d.%d" (2), "%d.%d.%d" (3) or
// "%d.%d.%d.%d" (any other count).
QString VersionProgramme(int parties = 4);

// Only the program's own executable has a version; any other file (or one
// that does not exist) raises ErreurVersion.
TInfosVersion LireInfosVersion(const QString &fichier);
QString VersionFichier(const QString &fichier, int parties = 4);

} // namespace ondi
