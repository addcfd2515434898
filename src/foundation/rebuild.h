// The rebuild start: the database file is compacted ("VACUUM;") by a worker
// while the rebuild window waits, then the program starts again with "/M".
#pragma once

#include "foundation/workers.h"

#include <functional>

namespace ondi {

class TThreadRegeneration final : public TThreadTravail
{
    Q_OBJECT

public:
    // termine runs on the main thread once the compaction is over, with
    // whether it succeeded.
    explicit TThreadRegeneration(std::function<void(bool)> termine);

protected:
    void Executer() override;

private:
    std::function<void(bool)> m_termine;
};

extern EmplacementThread<TThreadRegeneration> ThreadRegeneration;

// Closes the database and starts the program again with "/M".
void RedemarrerApresRegeneration();

} // namespace ondi
