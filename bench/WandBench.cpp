// The magic wand's connected region (_MakeMagicWandPointsEx) of a 6000 x 4000 picture whose seed region
// covers half of it, timed in process. The picture comes from bench/wand_vs_convert.sh (BENCH_WAND_P),
// which times ImageMagick's flood fill on the same file in the same run and prints the ratio; without
// the variable the benchmark reports an error. Each run fills a fresh mask, as the view's selection does.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "imagecore/iemask.h"
#include "imageview/DarurId.h"

namespace {

void BM_WandRegion(benchmark::State& state) {
    const char* path = std::getenv("BENCH_WAND_P");
    if (!path) {
        state.SkipWithError("BENCH_WAND_P names no file");
        return;
    }
    TDarurId view(nullptr);
    view.LoadFromFile(path);
    if (view.GetAborting()) {
        state.SkipWithError("the picture did not load");
        return;
    }
    TBitmap* picture = view.GetFBitmap();
    for (auto _ : state) {
        TIEMask mask;
        mask.AllocateBits(picture->GetWidth(), picture->GetHeight(), 1);
        _MakeMagicWandPointsEx(picture, 0, 0, false, 0, &mask);
        benchmark::DoNotOptimize(mask.GetX2());
    }
}
BENCHMARK(BM_WandRegion)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
