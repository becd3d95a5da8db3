// The filtered resize of a 6000 x 4000 picture to 1920 x 1080 (the slide show's largest fit), in
// process; bench/lanczos_vs_convert.sh compares it with ImageMagick on the same picture.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "imagecore/iebitmap.h"
#include "imagecore/ieresample.h"

namespace {

void FillSwirl(TIEBitmap& b, int32_t w, int32_t h) {
    b.SetLocation(ieMemory);
    b.Allocate(w, h, ie24RGB);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = static_cast<TRGB*>(b.GetScanLine(y));
        for (int32_t x = 0; x < w; ++x) row[x] = CreateRGB(uint8_t(x * 255 / w), uint8_t((x ^ y) & 255), uint8_t(y * 255 / h));
    }
}

void ResampleTo1080(benchmark::State& state, TResampleFilter filter) {
    TIEBitmap src, dst;
    FillSwirl(src, 6000, 4000);
    dst.SetLocation(ieMemory);
    dst.Allocate(1920, 1080, ie24RGB);
    for (auto _ : state) {
        _ResampleEx(&src, &dst, filter, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
}

}  // namespace

static void BM_Lanczos3_6000x4000_To1920x1080(benchmark::State& state) { ResampleTo1080(state, rfLanczos3); }
BENCHMARK(BM_Lanczos3_6000x4000_To1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

static void BM_FastLinear_6000x4000_To1920x1080(benchmark::State& state) { ResampleTo1080(state, rfFastLinear); }
BENCHMARK(BM_FastLinear_6000x4000_To1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);
