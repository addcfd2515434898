/*
 * A helper thread sleeps on a condition variable until the destructor sets a flag; if the delay
 * passes first, it prints the running test's name and aborts the process.
 */
#include "support/watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace ondi::test {

ChienDeGarde::ChienDeGarde(std::chrono::milliseconds delai)
    : m_thread([this, delai] {
        std::unique_lock verrou(m_mutex);
        if (!m_fin.wait_for(verrou, delai, [this] { return m_arrete; })) {
            const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::fprintf(stderr, "\n*** %s.%s still running after %lld ms: deadlock? ***\n",
                         test ? test->test_suite_name() : "?", test ? test->name() : "?",
                         static_cast<long long>(delai.count()));
            std::fflush(stderr);
            std::abort();
        }
    })
{
}

ChienDeGarde::~ChienDeGarde()
{
    {
        // Set under the mutex, so the thread cannot miss the change between checking the flag and
        // sleeping.
        std::lock_guard verrou(m_mutex);
        m_arrete = true;
    }
    m_fin.notify_all();
    m_thread.join();
}

} // namespace ondi::test
