// The combined view on the slide show's road: Resample of a 6000 x 4000 picture to 1920 x 1080 with
// rfNone, its undo copy included, and the managers' fitted preview painting a 24 MP picture into
// 640 x 480 per frame. Each reports a ratio to a copy of the same bytes measured in the same run;
// bench/stretch_vs_convert.sh sets both against ImageMagick's sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "imagecore/iedib.h"
#include "imageview/DarurId.h"
#include "platform/vcl/Forms.h"

namespace {

void FillPhoto(TBitmap* b, int32_t w, int32_t h) {
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = static_cast<TRGB*>(b->GetScanLine(y));
        for (int32_t x = 0; x < w; ++x)
            row[x] = CreateRGB(uint8_t(x * 255 / w), uint8_t((x ^ y) & 255), uint8_t(y * 255 / h));
    }
}

// Best time of a memcpy of Bytes: into a block never touched before (Fresh, page faults included, as an
// undo copy goes) or into one already written once.
double BestCopySeconds(size_t Bytes, bool Fresh) {
    std::vector<uint8_t> from(Bytes, 7);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<uint8_t[]> to(new uint8_t[Bytes]);
        if (!Fresh) std::memset(to.get(), 0, Bytes);
        const auto t0 = std::chrono::steady_clock::now();
        std::memcpy(to.get(), from.data(), Bytes);
        benchmark::DoNotOptimize(to.get());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void BM_DarurIdResample6000x4000To1920x1080(benchmark::State& state) {
    TDarurId view(nullptr);
    TBitmap photo;
    FillPhoto(&photo, 6000, 4000);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IECopyBitmap(&photo, view.GetFBitmap());
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        view.Resample(1920, 1080, rfNone);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The undo copy moves the whole picture once: a fresh 72 MB copy is the yardstick.
    state.counters["x_copy"] =
        total / double(state.iterations()) / BestCopySeconds(size_t(6000) * 4000 * 3, true);
}
BENCHMARK(BM_DarurIdResample6000x4000To1920x1080)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PreviewPaint24MPFitted640x480(benchmark::State& state) {
    TForm* form = new TForm(nullptr);
    auto* view = new TDarurId(form);
    view->SetParent(form);
    view->SetBounds(0, 0, 640, 480);
    view->SetCenter(true);
    FillPhoto(view->GetFBitmap(), 6000, 4000);
    view->Fit();
    view->HandleNeeded();
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // A new frame: the geometry pass marks the frame stale, the window's paint renders and shows it.
        view->Update();
        view->TWinControl::Update();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The yardstick: copying one 32-bit client area.
    state.counters["x_copy"] =
        total / double(state.iterations()) / BestCopySeconds(size_t(640) * 480 * 4, false);
    form->Free();
}
BENCHMARK(BM_PreviewPaint24MPFitted640x480)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
