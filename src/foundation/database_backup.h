// Copies of whole databases through SQLite's online backup, which copies a
// consistent state page by page (a plain file copy can catch a database in
// the middle of a commit, or miss what still sits in its journal).
#pragma once

#include <functional>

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

// Copies the open connection's database to destination the same way, about
// a megabyte per step, each step under the connection's lock: no step runs
// inside a transaction, the others wait for one step at most, and what they
// commit between steps goes into the copy too (SQLite's backup follows the
// writes of its own source connection). arreter, asked between steps and
// while the lock is awaited, ends the copy as a failure. Any thread. False
// without an open connection, when stopped or when the copy fails; a copy
// that does not succeed leaves no file.
bool CopierBaseDonneesOuverte(const QString &destination, const std::function<bool()> &arreter = {});

// True when the file opens as an SQLite database and holds a `configuration`
// table, i.e. a database of this program, checked on a separate read-only
// connection that is closed again.
bool EstBaseDonneesProgramme(const QString &chemin);

} // namespace ondi
