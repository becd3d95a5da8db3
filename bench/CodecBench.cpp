// Loading a camera-sized JPEG and a large PNG through the codecs, timed in process. The file comes from
// bench/codecs_vs_peers.sh (BENCH_JPEG, BENCH_PNG), which times djpeg and pngtopnm on the same file in
// the same run and prints the ratios; without the variable the benchmark reports an error and skips.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "imagecore/iebitmap.h"
#include "imagecore/iemask.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Jpegfilt.h"
#include "imageio/pngfilt.h"
#include "platform/rtl/Classes.h"

namespace {

template <typename Read> void LoadFile(benchmark::State& state, const char* Variable, Read&& ReadStream) {
    const char* path = std::getenv(Variable);
    if (!path) {
        state.SkipWithError((std::string(Variable) + " names no file").c_str());
        return;
    }
    for (auto _ : state) {
        TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
        TIEBitmap bitmap;
        bitmap.SetLocation(ieMemory);
        TIOParamsVals params;
        bool aborting = false;
        TProgressRec progress;
        progress.Aborting = &aborting;
        ReadStream(stream, bitmap, params, progress);
        if (aborting) state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(bitmap.GetScanLine(0));
    }
}

void BM_ReadJpegFile(benchmark::State& state) {
    LoadFile(state, "BENCH_JPEG", [](TStream& s, TIEBitmap& b, TIOParamsVals& p, TProgressRec& r) {
        ReadJPegStream(&s, &b, p, r, false);
    });
}
BENCHMARK(BM_ReadJpegFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadPngFile(benchmark::State& state) {
    LoadFile(state, "BENCH_PNG", [](TStream& s, TIEBitmap& b, TIOParamsVals& p, TProgressRec& r) {
        TIEMask* mask = nullptr;
        ReadPNGStream(&s, &b, p, r, false, mask, false);
        delete mask;
    });
}
BENCHMARK(BM_ReadPngFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
