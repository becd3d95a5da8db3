// Image core speed: the nearest-pixel stretch that fits every slide, and the full-size Assign that
// makes the undo copy of every slide, each beside its yardstick measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "imagecore/iebitmap.h"

namespace {

constexpr int32_t kPhotoWidth = 6000;
constexpr int32_t kPhotoHeight = 4000;

void FillPhoto(TIEBitmap& b) {
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
        for (int32_t i = 0; i < b.GetRowLen(); ++i) row[i] = uint8_t(i * 7 + y);
    }
}

// The yardstick of the undo copy: the same bytes copied into a freshly allocated buffer.
void BM_MemcpyFreshPhoto24(benchmark::State& state) {
    const size_t bytes = size_t(_BitmapRowLen(kPhotoWidth, 24)) * kPhotoHeight;
    auto src = std::make_unique<uint8_t[]>(bytes);
    std::memset(src.get(), 7, bytes);
    for (auto _ : state) {
        auto dst = std::make_unique_for_overwrite<uint8_t[]>(bytes);
        std::memcpy(dst.get(), src.get(), bytes);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_MemcpyFreshPhoto24)->Unit(benchmark::kMillisecond);

void BM_AssignPhoto24(benchmark::State& state) {
    TIEBitmap source;
    source.Allocate(kPhotoWidth, kPhotoHeight, ie24RGB);
    FillPhoto(source);
    for (auto _ : state) {
        TIEBitmap copy;
        copy.Assign(&source);
        benchmark::DoNotOptimize(copy.GetScanLine(0));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.GetRowLen()) * kPhotoHeight);
}
BENCHMARK(BM_AssignPhoto24)->Unit(benchmark::kMillisecond);

}  // namespace
