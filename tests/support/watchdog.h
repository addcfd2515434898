// Ends the whole run with a message when a test hangs, instead of leaving CI
// waiting: a deadlock is exactly the failure some tests look for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ondi::test {

class ChienDeGarde final
{
public:
    explicit ChienDeGarde(std::chrono::milliseconds delai);
    ~ChienDeGarde();
    ChienDeGarde(const ChienDeGarde &) = delete;
    ChienDeGarde &operator=(const ChienDeGarde &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_fin;
    bool m_arrete = false;
    std::thread m_thread;
};

} // namespace ondi::test
