/*
 * Builds a caption from the product name, version and trimmed station name; a blank name is
 * handled before the other modes, so no caption ends in a bare dash.
 */
#include "shell/window_title.h"

namespace ondi {

QString TitreFenetre(int mode, const QString &nomRadio, const QString &version)
{
    const QString base = QLatin1String(kNomProduit) + u' ' + version;
    const QString nom = nomRadio.trimmed();
    if (mode == -1 || nom.isEmpty())
        return base;
    if (mode == 0)
        return base + QStringLiteral(" - ") + nom;
    return QStringLiteral("ODK - ") + nom;
}

} // namespace ondi
