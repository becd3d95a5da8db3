// The magic wand's connected region (_MakeMagicWandPointsEx) of a 6000 x 4000 picture whose seed region
// covers half of it, timed in process. The picture comes from bench/wand_vs_convert.sh (BENCH_WAND_P),
// which times ImageMagick's flood fill on the same file in the same run and prints the ratio; without
// the variable the benchmark reports an error. Each run fills a fresh mask, as the view's selection does.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchView.h"
#include "imagecore/iemask.h"

namespace {

void BM_WandRegion(benchmark::State& state) {
    const std::unique_ptr<TDarurId> loaded = bench::LoadView(state, "BENCH_WAND_P");
    if (!loaded) return;
    TDarurId& view = *loaded;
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
