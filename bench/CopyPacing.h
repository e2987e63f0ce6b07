#pragma once

#include "EventLoop.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace pindra::bench {

// The median and the longest of the times taken, in milliseconds.
inline void reportMedianAndLongest(benchmark::State& state, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    if (times.empty())
        return;
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["longest_ms"] = times.back();
}

// Untimed, so the next copy comes at another point of the poll's period.
inline void pauseBeforeCopy(benchmark::State& state, int n)
{
    state.PauseTiming();
    runEventLoopUntil([&, wait = QElapsedTimer()]() mutable {
        if (!wait.isValid())
            wait.start();
        return wait.elapsed() >= 37 * (n % 7);
    });
    state.ResumeTiming();
}

} // namespace pindra::bench
