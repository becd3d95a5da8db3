// One frame of the views' transition engine at 1920 x 1080: CrossDissolve (a blend of two pictures) and
// MoveLeftRight1 (runs of pixels from two pictures), each drawn after step 0 as a run draws it, against a
// memcpy of the frame's bytes timed in turn in the same run ("x_memcpy").
// Run: build/bin/benchmarks --benchmark_filter=ViewTransition
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/Yardstick.h"
#include "imageview/DarurIdView.h"
#include "imageview/ietransitions.h"

namespace {

constexpr int32_t kW = 1920, kH = 1080;

void Fill(TBitmap* b, uint8_t seed) {
    for (int32_t y = 0; y < kH; ++y) {
        auto* row = static_cast<uint8_t*>(b->GetScanLine(y));
        for (int32_t i = 0; i < kW * 3; ++i)
            row[i] = uint8_t(i * seed + y);
    }
}

void RunFrame(benchmark::State& state, TIETransitionType Effect, int32_t Step) {
    std::unique_ptr<TDarurIdView, void (*)(TDarurIdView*)> view(new TDarurIdView(nullptr),
                                                                [](TDarurIdView* v) { v->Free(); });
    TIETransitionEffects fx(view.get());
    fx.SetSizes(kW, kH);
    Fill(fx.GetSourceBitmap(), 3);
    Fill(fx.GetTargetBitmap(), 5);
    fx.FTransition = Effect;
    fx.TickSource = [] { return DWORD(0); };
    fx.Run(false);
    fx.DrawStep(0);
    const size_t bytes = ((size_t(kW) * 3 + 3) & ~size_t(3)) * kH;
    bench::RunAgainstMemcpy(state, bytes, [&] { fx.DrawStep(Step); });
    fx.Stop();
}

void BM_ViewTransitionCrossDissolve1920x1080(benchmark::State& state) {
    RunFrame(state, iettCrossDissolve, 300);
}
BENCHMARK(BM_ViewTransitionCrossDissolve1920x1080)->Unit(benchmark::kMillisecond);

void BM_ViewTransitionMoveLeftRight1_1920x1080(benchmark::State& state) {
    RunFrame(state, iettMoveLeftRight1, 300);
}
BENCHMARK(BM_ViewTransitionMoveLeftRight1_1920x1080)->Unit(benchmark::kMillisecond);

} // namespace
