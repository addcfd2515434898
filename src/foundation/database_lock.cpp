#include "foundation/database_lock.h"

#include "foundation/database.h"

namespace ondi {
namespace detail {

void VerrouConnexion::lock()
{
    m_mutex.lock();
    if (m_profondeur++ == 0)
        m_proprietaire.store(std::this_thread::get_id());
}

void VerrouConnexion::unlock()
{
    if (--m_profondeur == 0)
        m_proprietaire.store(std::thread::id());
    m_mutex.unlock();
}

bool VerrouConnexion::tenuParCeThread() const
{
    return m_proprietaire.load() == std::this_thread::get_id();
}

VerrouConnexion &Verrou()
{
    static VerrouConnexion verrou;
    return verrou;
}

} // namespace detail

bool BaseVerrouilleeParCeThread()
{
    return detail::Verrou().tenuParCeThread();
}

} // namespace ondi
