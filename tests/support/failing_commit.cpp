#include "support/failing_commit.h"

#include "foundation/database.h"

#include <sqlite3.h>

namespace ondi::test {

CommitsEnEchec::CommitsEnEchec(int nombre)
    : m_handle(ConnexionBDD() ? ConnexionBDD()->handle : nullptr)
    , m_restants(nombre)
{
    if (m_handle)
        sqlite3_commit_hook(m_handle, &CommitsEnEchec::refuser, this);
}

CommitsEnEchec::~CommitsEnEchec()
{
    // The connection may have been closed by the code under test.
    if (m_handle && ConnexionBDD() && ConnexionBDD()->handle == m_handle)
        sqlite3_commit_hook(m_handle, nullptr, nullptr);
}

int CommitsEnEchec::refuser(void *objet)
{
    auto *moi = static_cast<CommitsEnEchec *>(objet);
    if (moi->m_restants <= 0)
        return 0;
    --moi->m_restants;
    return 1; // non-zero: the COMMIT becomes a ROLLBACK
}

} // namespace ondi::test
