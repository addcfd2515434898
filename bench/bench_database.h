// The database a benchmark program fills: a file of its own in a temporary
// folder, opened as the program's connection before the fixture that
// derives from this fills it, and open while the fixture lives.
#pragma once

#include "foundation/database.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace ondi::bench {

class BaseBanc
{
protected:
    BaseBanc()
    {
        if (!m_dossier.isValid())
            throw std::runtime_error("no temporary folder");
        DefinirCheminBDD(m_dossier.filePath(QStringLiteral("bench.db")));
        if (!OuvrirBaseDonnees())
            throw std::runtime_error("cannot open the database");
    }

    // The database's folder, where the fixture may put its other files.
    QTemporaryDir m_dossier;
};

// One statement of a bare baseline through the C API; SQLite's message as
// the exception's.
inline void ExecuterNu(sqlite3 *handle, const char *sql)
{
    char *erreur = nullptr;
    if (sqlite3_exec(handle, sql, nullptr, nullptr, &erreur) != SQLITE_OK) {
        const std::string message = erreur ? erreur : "sqlite3_exec failed";
        sqlite3_free(erreur);
        throw std::runtime_error(message);
    }
}

} // namespace ondi::bench
