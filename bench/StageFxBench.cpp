// Frame time of every transition effect at 1920 x 1080, as the slide stage draws it (a 24-bit picture,
// 32-bit for the pixel styles 118 to 122, into a 32-bit frame bitmap that holds the old picture), over
// progress 1 to 99 in steps of 7 (best of three draws each), median per effect, and its ratio to one
// full-frame copy of the picture into the frame measured just before it. Step 4 is the control's
// default; the ratios at Step 1 and Step 100 show the extremes of the grid effects (most squares at
// Step 1, most grid points at Step 100).
// Run: build/bin/benchmarks --benchmark_filter=StageFx
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"
#include "transition/StageFx.h"

namespace {

constexpr int32_t W = 1920, H = 1080;
constexpr int32_t Steps[] = {4, 1, 100};

std::unique_ptr<TBitmap> Picture(TPixelFormat pf, uint8_t seed) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf);
    b->SetSize(W, H);
    const int32_t bpp = pf == pf32bit ? 4 : 3;
    for (int32_t y = 0; y < H; ++y) {
        auto* row = static_cast<uint8_t*>(b->GetScanLine(y));
        for (int32_t i = 0; i < W * bpp; ++i)
            row[i] = uint8_t(i * seed + y);
    }
    return b;
}

HDC DC(TBitmap* b) { return b->GetCanvas()->GetHandle(); }

// The best time of Repeats runs of Timed, each after an untimed Before, so that a busy machine disturbs
// the figures less.
template <typename B, typename T> double BestMs(int Repeats, B Before, T Timed) {
    double best = 1e30;
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        Before();
        const auto start = std::chrono::steady_clock::now();
        Timed();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

// Each progress is drawn three times from the old picture and its best time kept.
template <typename F> double MedianMs(F frame, TBitmap* display, TBitmap* old) {
    std::vector<double> times;
    for (int32_t p = 1; p <= 99; p += 7)
        times.push_back(BestMs(
            3, [&] { BitBlt(DC(display), 0, 0, W, H, DC(old), 0, 0, SRCCOPY); }, [&] { frame(p); }));
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void BM_StageFxFrameTable(benchmark::State& state) {
    auto old = Picture(pf32bit, 3), display = Picture(pf32bit, 3);
    auto image24 = Picture(pf24bit, 5), image32 = Picture(pf32bit, 5);
    double worstRegion = 0, worstPixel = 0;
    // The yardstick is measured again just before each effect (best of nine copies), so that a change of
    // load on a shared machine during the minute this takes moves both sides of each ratio alike.
    const auto copyMs = [&] {
        return BestMs(
            9, [] {}, [&] { BitBlt(DC(display.get()), 0, 0, W, H, DC(image24.get()), 0, 0, SRCCOPY); });
    };
    for (auto _ : state) {
        std::vector<double> copies;
        std::printf("\nStageFx frame time at %dx%d, progress 1..99 by 7 (median)\n", W, H);
        std::printf("| no. | effect | ms (step 4) | ratio (step 4) | ratio (step 1) | ratio (step 100) |\n");
        std::printf("|---:|---|---:|---:|---:|---:|\n");
        for (int32_t no = 1; no <= 150; ++no) {
            const bool pixel = IsPixelEffect(no);
            TBitmap* image = pixel ? image32.get() : image24.get();
            const double copy = copyMs();
            copies.push_back(copy);
            double ratio[3], ms4 = 0;
            for (int i = 0; i < 3; ++i) {
                const double ms = MedianMs(
                    [&](int32_t p) {
                        StageEffects[no].Proc(display.get(), image, Rect(0, 0, W, H), Steps[i], p);
                    },
                    display.get(), old.get());
                if (i == 0) ms4 = ms;
                ratio[i] = ms / copy;
            }
            double& worst = pixel ? worstPixel : worstRegion;
            worst = std::max({worst, ratio[0], ratio[1], ratio[2]});
            std::printf("| %d | %s | %.3f | %.1f | %.1f | %.1f |\n", no, StageEffects[no].Name, ms4, ratio[0],
                        ratio[1], ratio[2]);
        }
        std::nth_element(copies.begin(), copies.begin() + copies.size() / 2, copies.end());
        std::printf(
            "full-frame copy (24-bit picture into the 32-bit frame), median of the yardsticks: %.3f ms\n",
            copies[copies.size() / 2]);
        std::printf(
            "worst ratio at any of the three steps: region and copy effects %.1f (target 10), pixel effects "
            "%.1f (target 40)\n",
            worstRegion, worstPixel);
    }
    state.counters["worst_region_ratio"] = worstRegion;
    state.counters["worst_pixel_ratio"] = worstPixel;
}
BENCHMARK(BM_StageFxFrameTable)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
