// Processing operations on a 6000 x 4000 picture, timed in process: a convolution preset, a hue change,
// a gamma curve on all channels, the count of distinct colours and the comparison with a second picture;
// then the Fourier image of a 1024 x 1024 picture, a maximum of a grey picture and the skew of a page.
// The pictures come from bench/proc_vs_convert.sh (BENCH_PROC_P, BENCH_PROC_Q, BENCH_PROC_FFT,
// BENCH_PROC_GREY, BENCH_PROC_PAGE), which times ImageMagick
// on the same files in the same run and prints the ratios; without the variables the benchmarks report
// an error. The operations run on a combined view without undo copies, as the peer keeps none.
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/BenchView.h"
#include "imageview/iefft.h"

namespace {

void RunOn(benchmark::State& state, const char* Variable, const std::function<void(TDarurId&)>& Operation) {
    auto view = bench::LoadView(state, Variable);
    if (!view) return;
    for (auto _ : state)
        Operation(*view);
}

void RunOnP(benchmark::State& state, const std::function<void(TDarurId&)>& Operation) {
    RunOn(state, "BENCH_PROC_P", Operation);
}

void BM_ProcHighPass2(benchmark::State& state) {
    RunOnP(state, [](TDarurId& v) { v.ApplyFilterPreset(fpHighPass2); });
}
BENCHMARK(BM_ProcHighPass2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProcHSLvar(benchmark::State& state) {
    RunOnP(state, [](TDarurId& v) { v.HSLvar(20, 0, 0); });
}
BENCHMARK(BM_ProcHSLvar)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProcGammaCorrect(benchmark::State& state) {
    RunOnP(state, [](TDarurId& v) { v.GetDarurIdProc()->GammaCorrect(2.0, {iecRed, iecGreen, iecBlue}); });
}
BENCHMARK(BM_ProcGammaCorrect)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProcCalcImageNumColors(benchmark::State& state) {
    RunOnP(state, [](TDarurId& v) { benchmark::DoNotOptimize(v.CalcImageNumColors()); });
}
BENCHMARK(BM_ProcCalcImageNumColors)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ProcComputeImageEquality(benchmark::State& state) {
    auto other = bench::LoadView(state, "BENCH_PROC_Q");
    if (!other) return;
    RunOnP(state, [&](TDarurId& v) {
        double m[10];
        benchmark::DoNotOptimize(v.GetDarurIdProc()->ComputeImageEquality(
            other->GetFBitmap(), m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9]));
    });
}
BENCHMARK(BM_ProcComputeImageEquality)->Unit(benchmark::kMillisecond)->Iterations(3);

// The Fourier image of a 1024 x 1024 picture (BENCH_PROC_FFT), the three colour planes.
void BM_ProcFTCreateImage(benchmark::State& state) {
    RunOn(state, "BENCH_PROC_FFT", [](TDarurId& v) {
        std::unique_ptr<TIEFtImage> ft(v.FTCreateImage(ieitRGB, -1, -1));
        benchmark::DoNotOptimize(ft.get());
    });
}
BENCHMARK(BM_ProcFTCreateImage)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 7 x 7 maximum of a 6000 x 4000 grey picture (BENCH_PROC_GREY).
void BM_ProcMaximum3(benchmark::State& state) {
    RunOn(state, "BENCH_PROC_GREY", [](TDarurId& v) { v.GetDarurIdProc()->Maximum(3); });
}
BENCHMARK(BM_ProcMaximum3)->Unit(benchmark::kMillisecond)->Iterations(3);

// The skew of an A4 page at 300 dpi, 1-bit (BENCH_PROC_PAGE).
void BM_ProcSkewDetection(benchmark::State& state) {
    RunOn(state, "BENCH_PROC_PAGE",
          [](TDarurId& v) { benchmark::DoNotOptimize(v.GetDarurIdProc()->SkewDetection(0, 40, 0.1, false)); });
}
BENCHMARK(BM_ProcSkewDetection)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
