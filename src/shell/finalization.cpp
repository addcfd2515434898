/*
 * Holds the exit action shared by the whole process and builds the exception and the bilingual
 * message for an unwritable file.
 */
#include "shell/finalization.h"

namespace ondi {

TFinalization Finalisation;

EAdminRights::EAdminRights(const QString &chemin)
    : std::runtime_error(chemin.toStdString())
    , m_chemin(chemin)
{
}

QString TexteErreurEcriture(const QString &chemin)
{
    // With an empty path, trimmed() removes the blank lines that would otherwise open the text.
    return (chemin
            + QStringLiteral("\n\nEcriture impossible dans le fichier.\n"
                             "Vérifiez que vous disposez des droits suffisants.\n\n"
                             "Unable to write the file.\n"
                             "Check that you're running this application with sufficient rights."))
        .trimmed();
}

} // namespace ondi
