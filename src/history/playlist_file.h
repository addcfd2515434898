// The export and import of the titles, artists and history through a
// separate SQLite file (kMaintenanceExport and kMaintenanceImport of
// ExecuterMaintenance), and the small steps every maintenance operation
// shares: the SQL texts, the stop and the progress.
#pragma once

#include "history/playlist_maintenance.h"

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcMaintenancePlaylist)

namespace ondi::maintenance {

inline QString sql(const char *texte)
{
    return QString::fromUtf8(texte);
}

inline bool arrete(const TMaintenance &m)
{
    return m.Arret.load();
}

inline void progresser(TMaintenance &m)
{
    ++m.Avancement;
    if (m.Progression)
        m.Progression();
}

// Both leave m.Erreur set when the file cannot be written or read; the
// import also stops on the operator's answer or on a file it refuses.
void exporter(TMaintenance &m);
void importer(TMaintenance &m);

} // namespace ondi::maintenance
