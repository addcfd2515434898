// The database a benchmark program fills: a file of its own in a temporary
// folder, opened as the program's connection before the fixture that
// derives from this fills it, and open while the fixture lives.
#pragma once

#include "foundation/database.h"

#include <QTemporaryDir>

#include <stdexcept>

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

} // namespace ondi::bench
