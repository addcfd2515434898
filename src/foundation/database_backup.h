// Copies of whole databases through SQLite's online backup, which copies a
// consistent state page by page (a plain file copy can catch a database in
// the middle of a commit, or miss what still sits in its journal).
#pragma once

#include <QString>

namespace ondi {

// Copies the database file source to destination, replacing it. The copy is
// made beside the destination under a temporary name and then renamed over
// it, so the destination is either the old file or the whole copy; the
// destination's journal files are removed with it (a stale journal would be
// replayed into the new file). Nothing must have the destination open.
// False when the source is not a readable database or the copy fails; raison,
// when given, then says why (the file concerned and the system's words).
bool CopierBaseDonnees(const QString &source, const QString &destination, QString *raison = nullptr);

// Copies the open connection's database to destination the same way, under
// the connection's lock (the workers wait; nothing is half-written into the
// copy). False without an open connection or when the copy fails.
bool CopierBaseDonneesOuverte(const QString &destination);

// True when the file opens as an SQLite database and holds a `configuration`
// table, i.e. a database of this program, checked on a separate read-only
// connection that is closed again.
bool EstBaseDonneesProgramme(const QString &chemin);

} // namespace ondi
