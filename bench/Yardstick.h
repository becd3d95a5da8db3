// The yardsticks of the benchmarks that measure against another way of doing the same work: each
// iteration times the operation and then the yardstick, and the counter is the fastest of the one over the
// fastest of the other, which is the least disturbed by other work on a shared machine. RunAgainstMemcpy
// takes a memcpy of the same bytes as its yardstick ("x_memcpy").
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Best {
    double Op, Yardstick; // seconds
};

// Op in the timed part of each iteration, Yardstick in the paused part; the ratio goes to Counter.
template <typename Op, typename Yard>
Best RunAgainst(benchmark::State& state, const std::string& Counter, Op op, Yard yardstick) {
    double bestOp = 1e9, bestYard = 1e9;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        op();
        benchmark::ClobberMemory();
        bestOp = std::min(bestOp, Seconds(t0));
        state.PauseTiming();
        auto t1 = std::chrono::steady_clock::now();
        yardstick();
        benchmark::ClobberMemory();
        bestYard = std::min(bestYard, Seconds(t1));
        state.ResumeTiming();
    }
    state.counters[Counter] = bestOp / bestYard;
    return {bestOp, bestYard};
}

template <typename Op> void RunAgainstMemcpy(benchmark::State& state, size_t Bytes, Op op) {
    std::vector<uint8_t> a(Bytes, 1), b(Bytes, 2);
    RunAgainst(state, "x_memcpy", op, [&] {
        std::memcpy(b.data(), a.data(), Bytes);
        benchmark::DoNotOptimize(b.data());
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Bytes));
}

} // namespace bench
