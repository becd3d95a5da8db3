// Image core speed: the nearest-pixel stretch that fits every slide, the full-size Assign that makes
// the undo copy of every slide, each beside its yardstick measured in the same run, and the colour
// quantizer that every palette writer runs on a camera picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "imagecore/iebitmap.h"
#include "imagecore/iequantizer.h"
#include "imagecore/iestretch.h"
#include "platform/vcl/Graphics.h"

namespace {

constexpr int32_t kPhotoWidth = 6000;
constexpr int32_t kPhotoHeight = 4000;

void FillPhoto(TIEBitmap& b) {
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
        for (int32_t i = 0; i < b.GetRowLen(); ++i)
            row[i] = uint8_t(i * 7 + y);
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

// The slide stretch: a camera picture fitted to a full-HD stage.
void BM_IEBmpStretch6000x4000To1920x1080(benchmark::State& state) {
    TBitmap source, destination;
    source.SetPixelFormat(pf24bit);
    source.SetSize(kPhotoWidth, kPhotoHeight);
    for (int32_t y = 0; y < kPhotoHeight; ++y) {
        auto* row = static_cast<uint8_t*>(source.GetScanLine(y));
        for (int32_t i = 0; i < kPhotoWidth * 3; ++i)
            row[i] = uint8_t(i * 7 + y);
    }
    destination.SetPixelFormat(pf24bit);
    destination.SetSize(1920, 1080);
    for (auto _ : state) {
        _IEBmpStretch(&source, &destination);
        benchmark::DoNotOptimize(destination.GetScanLine(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IEBmpStretch6000x4000To1920x1080)->Unit(benchmark::kMillisecond);

// A camera-like picture: smooth light across the frame with sensor noise on every channel.
void FillCameraPhoto(TIEBitmap& b) {
    uint32_t seed = 12345;
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<TRGB*>(b.GetScanLine(y));
        for (int32_t x = 0; x < b.GetWidth(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int32_t noise = int32_t(seed >> 28) - 8;
            row[x] = CreateRGB(uint8_t(std::clamp(x / 30 + noise, 0, 255)),
                               uint8_t(std::clamp(y / 20 + noise, 0, 255)),
                               uint8_t(std::clamp((x + y) / 50 - noise, 0, 255)));
        }
    }
}

// The quantizer's constructor (the palette) for a 6000 x 4000 camera picture: NeuQuant for 256
// colours, median cut for 16; both first look whether the picture has few enough colours to keep.
void BM_QuantizePhoto6000x4000(benchmark::State& state) {
    TIEBitmap source;
    source.Allocate(kPhotoWidth, kPhotoHeight, ie24RGB);
    FillCameraPhoto(source);
    const int32_t colours = int32_t(state.range(0));
    for (auto _ : state) {
        TRGB map[256];
        const TIEQuantizer quantizer(&source, map, colours);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_QuantizePhoto6000x4000)->Arg(256)->Arg(16)->Unit(benchmark::kMillisecond);

// The same for a drawing of 200 colours in bands: every pixel is looked at before the palette is known.
void BM_QuantizeDrawing6000x4000(benchmark::State& state) {
    TIEBitmap source;
    source.Allocate(kPhotoWidth, kPhotoHeight, ie24RGB);
    for (int32_t y = 0; y < kPhotoHeight; ++y) {
        auto* row = static_cast<TRGB*>(source.GetScanLine(y));
        for (int32_t x = 0; x < kPhotoWidth; ++x) {
            const int32_t k = (x / 30 + y / 20) % 200;
            row[x] = CreateRGB(uint8_t(k), uint8_t(255 - k), uint8_t(k * 7));
        }
    }
    for (auto _ : state) {
        TRGB map[256];
        const TIEQuantizer quantizer(&source, map, 256);
        benchmark::DoNotOptimize(map);
    }
}
BENCHMARK(BM_QuantizeDrawing6000x4000)->Unit(benchmark::kMillisecond);

} // namespace
