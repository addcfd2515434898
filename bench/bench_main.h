// The one main of the Google Benchmark programs: it makes the application
// object the program needs (chosen when the program is built, see
// bench/CMakeLists.txt), runs the preparations its benchmarks share, then the
// benchmarks the command line picks.
#pragma once

#include <functional>

namespace ondi::bench {

// Something every benchmark of the program reads, made once the application
// object exists and before the first benchmark runs, so that no timing pays
// for it (a large database). Declared as a global of the benchmark file.
struct Preparation
{
    explicit Preparation(std::function<void()> preparer);
};

} // namespace ondi::bench
