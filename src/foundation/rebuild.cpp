/*
 * Compacts the database on a worker and passes the outcome to a callback through Synchroniser. The
 * restart is a separate call that closes the database before launching the program again.
 */
#include "foundation/rebuild.h"

#include "foundation/database.h"
#include "foundation/restart.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcBase)

namespace ondi {

EmplacementThread<TThreadRegeneration> ThreadRegeneration;

TThreadRegeneration::TThreadRegeneration(std::function<void(bool)> termine)
    : m_termine(std::move(termine))
{
}

void TThreadRegeneration::Executer()
{
    bool reussi = ConnexionBDD() != nullptr;
    if (reussi) {
        try {
            // Qualified, since the plain name would find this class's own Executer().
            ondi::Executer(QStringLiteral("VACUUM;"));
        } catch (const std::exception &e) {
            qCWarning(lcBase).noquote() << "the compaction failed:" << e.what();
            reussi = false;
        }
    }
    // Reached after a failure too, so whoever waits is told.
    if (m_termine)
        Synchroniser([this, reussi] { m_termine(reussi); });
}

void RedemarrerApresRegeneration()
{
    FermerBaseDonnees();
    RedemarrerProgramme(QStringLiteral("/M"));
}

} // namespace ondi
