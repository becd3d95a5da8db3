// The GIF picture class and the colour reduction timed in process on the files of bench/gif_vs_peers.sh,
// which times the peer tools on the same files in the same run and prints the ratios: decoding the first
// frame of BENCH_GIF_FRAME (read from the file, FrameBitmap), writing the 8-bit BMP of BENCH_GIF_BMP8 as
// a GIF (WriteGIF into memory) and the median cut of the 24-bit BMP of BENCH_GIF_PHOTO. Without the
// variable a benchmark reports an error.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "controls/ColorReduction.h"
#include "controls/FcGIF.h"

namespace {

// The bitmap of the BMP file the variable names; null (with the error reported) without one.
std::unique_ptr<TBitmap> BenchBitmap(benchmark::State& state, const char* Variable) {
    const char* path = std::getenv(Variable);
    if (!path) {
        state.SkipWithError((std::string(Variable) + " names no file").c_str());
        return nullptr;
    }
    auto b = std::make_unique<TBitmap>();
    TFileStream s(path, fmOpenRead);
    b->LoadFromStream(&s);
    return b;
}

void BM_GifFrameBitmap(benchmark::State& state) {
    const char* path = std::getenv("BENCH_GIF_FRAME");
    if (!path) return state.SkipWithError("BENCH_GIF_FRAME names no file");
    for (auto _ : state) {
        TGIFImage image;
        TFileStream s(path, fmOpenRead);
        image.ParseStream(s.GetSize(), &s, false);
        benchmark::DoNotOptimize(image.GetFrame(0)->FrameBitmap()->GetScanLine(0));
    }
}
BENCHMARK(BM_GifFrameBitmap)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same decode once in a fresh process, into memory fresh from the system, as the first picture a
// program decodes gets (later decodes of the same size reuse the pixels a freed one gave back).
void BM_GifFrameBitmapFirst(benchmark::State& state) { BM_GifFrameBitmap(state); }
BENCHMARK(BM_GifFrameBitmapFirst)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GifWrite8Bit(benchmark::State& state) {
    std::unique_ptr<TBitmap> b = BenchBitmap(state, "BENCH_GIF_BMP8");
    if (!b) return;
    for (auto _ : state) {
        TGIFImage image;
        image.AppendFrame(b.get());
        TMemoryStream out;
        image.SaveToStream(&out);
        benchmark::DoNotOptimize(out.GetMemory());
    }
}
BENCHMARK(BM_GifWrite8Bit)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MedianCut(benchmark::State& state) {
    std::unique_ptr<TBitmap> b = BenchBitmap(state, "BENCH_GIF_PHOTO");
    if (!b) return;
    for (auto _ : state)
        std::unique_ptr<TMemoryStream>(ConvertBitmapToDIB(b.get(), pf8bit, mmMedianCut));
}
BENCHMARK(BM_MedianCut)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
