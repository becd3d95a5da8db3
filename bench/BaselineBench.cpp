// The yardstick the other benchmarks are measured against: a memcpy of a full 1920 x 1080 frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

static void BM_MemcpyFullHdFrame24(benchmark::State& state) {
    const size_t bytes = size_t{1920 * 3} * 1080;
    std::vector<unsigned char> src(bytes, 7), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyFullHdFrame24);
