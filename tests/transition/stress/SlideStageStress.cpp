// Many threaded runs of the transition control, stopped at random frames from the GUI thread, for
// ThreadSanitizer (scripts/tsan transition_stage_stress). Every run must end with OnStop once, OnComplete
// only when it was not stopped, and no worker left; the time the GUI thread spends getting the worker
// to end (from Stop to OnStop) is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "platform/vcl/Forms.h"
#include "tests/platform/vcl/TestUtil.h"
#include "transition/SlideStage.h"

namespace {

class TStressStage : public TSlideStage {
  public:
    using TSlideStage::TSlideStage;
    // Exposes the protected FThread so the test can check that no worker remains after each run.
    TAnimateThread* Worker() const { return FThread; }
};

// A 64 x 48 24-bit picture with a white ellipse drawn on it; the red and lime ones alternate
// between runs.
std::unique_ptr<TBitmap> Picture(TColor color) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->GetCanvas()->GetBrush()->SetColor(color);
    b->SetSize(64, 48);
    b->GetCanvas()->GetBrush()->SetColor(clWhite);
    b->GetCanvas()->Ellipse(8, 8, 40, 40);
    return b;
}

using Clock = std::chrono::steady_clock;

} // namespace

TEST(TSlideStageStress, ThreadedRunsStoppedAtRandomFramesEndCleanly) {
    constexpr int kRuns = 500;
    TForm* form = new TForm(Application);
    auto* stage = new TStressStage(form);
    stage->SetParent(form);
    stage->SetDelay(1);
    const auto red = Picture(clRed), green = Picture(clLime);
    // A fixed seed makes the styles, steps, directions and stop points the same on every execution
    // of the test.
    std::mt19937 random(20240601);
    // The counters frames and progressEvents are atomic; completes and stops are plain ints, read
    // only after a run has ended.
    std::atomic<int> frames{0}, progressEvents{0};
    int completes = 0, stops = 0;
    Clock::time_point stopCalled, stopRaised;
    stage->OnAfterNewFrame = [&](TObject*, TBitmap*, TBitmap*) { ++frames; };
    stage->OnProgress = [&](TObject*) { ++progressEvents; };
    stage->OnComplete = [&](TObject*) { ++completes; };
    stage->OnStop = [&](TObject*) {
        stopRaised = Clock::now();
        ++stops;
    };
    std::vector<double> waitsMs;
    int stopped = 0;
    for (int run = 0; run < kRuns; ++run) {
        frames = 0;
        completes = stops = 0;
        stage->GetPicture()->SetBitmap(run % 2 ? red.get() : green.get());
        stage->SetStyle(int32_t(random() % 150) + 1);
        stage->SetStep(int32_t(random() % 25) + 1);
        stage->SetReverse(random() % 4 == 0);
        // The frame count is 100 / Step rounded up, for example 34 for Step 3.
        const int frameCount = (100 + stage->GetStep() - 1) / stage->GetStep();
        // Some runs are left to finish; the others stop after a random number of frames.
        const int stopAt = int(random() % uint32_t(frameCount + 3));
        const bool switchToBlend = random() % 8 == 0;
        stage->Execute();
        ASSERT_TRUE(stage->GetBusy()) << run;
        bool didStop = false;
        const bool ended = vcltest::PumpUntil(
            [&] {
                if (!stage->GetBusy()) return true;
                // Switching the style to 118 after the first frame changes the effect while the
                // worker runs.
                if (switchToBlend && frames >= 1) stage->SetStyle(118);
                if (frames >= stopAt) {
                    stopCalled = Clock::now();
                    didStop = true;
                    stage->Stop();
                    return true;
                }
                return false;
            },
            2000);
        ASSERT_TRUE(ended) << "run " << run << " did not end";
        ASSERT_FALSE(stage->GetBusy()) << run;
        ASSERT_EQ(stage->Worker(), nullptr) << run;
        ASSERT_EQ(stops, 1) << run;
        // A Stop that comes after OnComplete has fired still yields a single OnStop, so such a run
        // counts as completed; only runs stopped before completing contribute timings.
        if (didStop && completes == 0) {
            ++stopped;
            waitsMs.push_back(std::chrono::duration<double, std::milli>(stopRaised - stopCalled).count());
        } else {
            ASSERT_EQ(completes, 1) << run;
        }
    }
    form->Free();
    ASSERT_FALSE(waitsMs.empty());
    std::sort(waitsMs.begin(), waitsMs.end());
    // Picks the value at fraction q of the sorted waits, clamped to the last index.
    auto at = [&](double q) {
        return waitsMs[std::min(waitsMs.size() - 1, size_t(q * double(waitsMs.size())))];
    };
    std::printf("%d runs, %d stopped during the run, %d progress events; Stop until OnStop (ms): min %.3f, "
                "median %.3f, 95%% %.3f, max %.3f\n",
                kRuns, stopped, progressEvents.load(), waitsMs.front(), at(0.5), at(0.95), waitsMs.back());
}
