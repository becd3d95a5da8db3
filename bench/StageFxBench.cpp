// Frame time of every transition effect at 1920 x 1080, as the slide stage draws it (a 24-bit picture,
// 32-bit for the pixel styles 118 to 122, into a 32-bit frame bitmap that holds the old picture), over
// progress 1 to 99 in steps of 7 (best of three draws each), median per effect, and its ratio to a
// memcpy of the frame's bytes (1920 x 1080 x 4) measured just before it. Step 4 is the control's
// default; the ratios at Step 1 and Step 100 show the extremes of the grid effects (most squares at
// Step 1, most grid points at Step 100). The table ends with the distribution of the ratios: the
// region and copy effects, the fade, and the four pivots (which turn every pixel) apart.
// Run: build/bin/benchmarks --benchmark_filter=StageFx
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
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
        benchmark::ClobberMemory();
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

struct TResult {
    int32_t No;
    double Ratio[3]; // at Steps 4, 1 and 100
    double Worst() const { return std::max({Ratio[0], Ratio[1], Ratio[2]}); }
};

// Sorted ratios: the value at fraction q of the way, nearest rank.
double Rank(const std::vector<double>& sorted, double q) {
    size_t k = size_t(q * double(sorted.size()) + 0.999999);
    return sorted[std::clamp<size_t>(k, 1, sorted.size()) - 1];
}

void PrintDistribution(const char* group, const std::vector<TResult>& results) {
    if (results.empty()) return;
    for (int i = 0; i < 2; ++i) {
        std::vector<double> r;
        for (const TResult& e : results)
            r.push_back(i == 0 ? e.Ratio[0] : e.Worst());
        std::sort(r.begin(), r.end());
        std::printf("| %s | %s | %zu | %.1f | %.1f | %.1f | %.1f |\n", group,
                    i == 0 ? "step 4" : "worst of steps 1, 4, 100", r.size(), r.front(), Rank(r, 0.5),
                    Rank(r, 0.9), r.back());
    }
}

void PrintSlowest(const std::vector<TResult>& results, size_t count) {
    std::vector<TResult> sorted = results;
    std::sort(sorted.begin(), sorted.end(),
              [](const TResult& a, const TResult& b) { return a.Worst() > b.Worst(); });
    std::string line = "ten slowest (region, copy and fade; worst of the three steps):";
    for (size_t i = 0; i < std::min(count, sorted.size()); ++i) {
        char item[96];
        std::snprintf(item, sizeof item, "%s %d %s %.1f", i ? "," : "", sorted[i].No,
                      StageEffects[sorted[i].No].Name, sorted[i].Worst());
        line += item;
    }
    std::printf("%s\n", line.c_str());
}

void BM_StageFxFrameTable(benchmark::State& state) {
    auto old = Picture(pf32bit, 3), display = Picture(pf32bit, 3);
    auto image24 = Picture(pf24bit, 5), image32 = Picture(pf32bit, 5);
    const size_t frameBytes = size_t(W) * H * 4;
    std::vector<uint8_t> from(frameBytes, 1), to(frameBytes, 2);
    // The yardstick is measured again just before each effect (best of nine copies), so that a change of
    // load on a shared machine during the minutes this takes moves both sides of each ratio alike.
    const auto copyMs = [&] {
        return BestMs(
            9, [] {}, [&] { std::memcpy(to.data(), from.data(), frameBytes); });
    };
    std::vector<TResult> regions, fade, pivots;
    for (auto _ : state) {
        regions.clear(), fade.clear(), pivots.clear();
        std::vector<double> copies;
        std::printf("\nStageFx frame time at %dx%d, progress 1..99 by 7 (median)\n", W, H);
        std::printf("| no. | effect | ms (step 4) | ratio (step 4) | ratio (step 1) | ratio (step 100) |\n");
        std::printf("|---:|---|---:|---:|---:|---:|\n");
        for (int32_t no = 1; no <= 150; ++no) {
            TBitmap* image = IsPixelEffect(no) ? image32.get() : image24.get();
            const double copy = copyMs();
            copies.push_back(copy);
            TResult result{no, {}};
            double ms4 = 0;
            for (int i = 0; i < 3; ++i) {
                const double ms = MedianMs(
                    [&](int32_t p) {
                        StageEffects[no].Proc(display.get(), image, Rect(0, 0, W, H), Steps[i], p);
                    },
                    display.get(), old.get());
                if (i == 0) ms4 = ms;
                result.Ratio[i] = ms / copy;
            }
            (no == 118 ? fade : IsPixelEffect(no) ? pivots : regions).push_back(result);
            std::printf("| %d | %s | %.3f | %.1f | %.1f | %.1f |\n", no, StageEffects[no].Name, ms4,
                        result.Ratio[0], result.Ratio[1], result.Ratio[2]);
        }
        std::nth_element(copies.begin(), copies.begin() + copies.size() / 2, copies.end());
        std::printf("\nmemcpy of the frame's %zu bytes, median of the yardsticks: %.3f ms\n", frameBytes,
                    copies[copies.size() / 2]);
        std::printf("| effects | ratio | count | min | median | 90th percentile | max |\n");
        std::printf("|---|---|---:|---:|---:|---:|---:|\n");
        PrintDistribution("region and copy", regions);
        PrintDistribution("fade (118)", fade);
        PrintDistribution("pivots (119-122)", pivots);
        std::vector<TResult> slowest = regions;
        slowest.insert(slowest.end(), fade.begin(), fade.end());
        PrintSlowest(slowest, 10);
    }
    const auto worst = [](const std::vector<TResult>& r) {
        double w = 0;
        for (const TResult& e : r)
            w = std::max(w, e.Worst());
        return w;
    };
    state.counters["worst_region_ratio"] = worst(regions);
    state.counters["fade_ratio"] = worst(fade);
    state.counters["worst_pivot_ratio"] = worst(pivots);
}
BENCHMARK(BM_StageFxFrameTable)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
