// The yardstick of the benchmarks that measure against a copy of the same bytes: each iteration times
// the operation and then a memcpy of Bytes, and "x_memcpy" is the fastest of the one over the fastest of
// the other, which is the least disturbed by other work on a shared machine.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

template <typename Op> void RunAgainstMemcpy(benchmark::State& state, size_t Bytes, Op op) {
    std::vector<uint8_t> a(Bytes, 1), b(Bytes, 2);
    double bestOp = 1e9, bestCopy = 1e9;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        op();
        benchmark::ClobberMemory();
        bestOp = std::min(bestOp, Seconds(t0));
        state.PauseTiming();
        auto t1 = std::chrono::steady_clock::now();
        std::memcpy(b.data(), a.data(), Bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        bestCopy = std::min(bestCopy, Seconds(t1));
        state.ResumeTiming();
    }
    state.counters["x_memcpy"] = bestOp / bestCopy;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes));
}

} // namespace bench
