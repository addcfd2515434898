/*
 * Globals of type Preparation queue their callbacks during static initialisation; main then
 * creates the Qt application, runs the queue in order and starts the benchmarks.
 * ONDI_BENCH_APPLICATION selects the application class at compile time.
 */
#include "bench_main.h"

#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#if ONDI_BENCH_APPLICATION == 2
#include <QApplication>
using Application = QApplication;
#elif ONDI_BENCH_APPLICATION == 1
#include <QGuiApplication>
using Application = QGuiApplication;
#else
#include <QCoreApplication>
using Application = QCoreApplication;
#endif

namespace ondi::bench {

namespace {

std::vector<std::function<void()>> &preparations()
{
    // Local to the function so that the list is constructed on first use, even when a global in
    // another source file registers before this file's own globals are initialised.
    static std::vector<std::function<void()>> liste;
    return liste;
}

} // namespace

Preparation::Preparation(std::function<void()> preparer)
{
    preparations().push_back(std::move(preparer));
}

} // namespace ondi::bench

int main(int argc, char **argv)
{
#if ONDI_BENCH_APPLICATION > 0
    // Pages, pictures and report texts are drawn on a screen of their own:
    // no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (const auto &preparer : ondi::bench::preparations())
        preparer();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
