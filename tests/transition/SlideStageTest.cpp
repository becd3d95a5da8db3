// The transition control on real (hidden) forms of the offscreen platform: frame counts, direction,
// threaded and synchronous runs, stopping, manual mode, placement of the picture and the background,
// style names, and the failure paths.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "tests/platform/vcl/TestUtil.h"
#include "tests/transition/StageFixtures.h"
#include "transition/SlideStage.h"

using stagetest::Solid;
using vcltest::PumpUntil;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00, kYellow = 0xFFFF00;

class TProbeStage : public TSlideStage {
  public:
    using TSlideStage::TSlideStage;
    TAnimateThread* Worker() const { return FThread; }
    std::atomic<int> paints{0};
    // The progress of the frame last drawn into the frame bitmap (set by a frame handler), and the
    // progress of the frame each paint showed.
    std::atomic<int> drawn{-1};
    std::vector<int> shown;
    bool slowPaint = false;

  protected:
    void Paint() override {
        // A slow GUI thread: the worker gets every chance to run ahead of a paint that has begun.
        if (slowPaint)
            for (int i = 0; i < 200; ++i)
                std::this_thread::yield();
        TSlideStage::Paint();
        shown.push_back(drawn);
        ++paints;
    }
};

// Left half of the top in red, right half in green, bottom left blue, bottom right yellow.
std::unique_ptr<TBitmap> Quadrants(int32_t w, int32_t h) {
    auto b = Solid(w, h, clRed);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(clLime);
    c->FillRect(Rect(w / 2, 0, w, h / 2));
    c->GetBrush()->SetColor(clBlue);
    c->FillRect(Rect(0, h / 2, w / 2, h));
    c->GetBrush()->SetColor(clYellow);
    c->FillRect(Rect(w / 2, h / 2, w, h));
    return b;
}

// Threads of this process, to see that a run leaves none behind.
int ThreadCount() {
    std::error_code ignored;
    const std::filesystem::directory_iterator tasks("/proc/self/task", ignored);
    return int(std::distance(tasks, std::filesystem::directory_iterator()));
}

// A hidden form holding one stage, with a record of what the stage raises. Frame events of a threaded
// run come from the worker; the GUI thread reads them once the run has ended (the worker is joined).
struct StageHost {
    TForm* form = new TForm(Application);
    TProbeStage* stage;
    std::vector<std::string> events;
    std::vector<int> progress;
    std::atomic<int> frames{0};

    explicit StageHost(bool threaded = false) {
        form->SetBounds(0, 0, 300, 300);
        stage = new TProbeStage(form);
        stage->SetParent(form);
        stage->SetThreaded(threaded);
        stage->SetDelay(0);
        stage->SetColor(clBlue);
        stage->OnStart = [this](TObject*, TBitmap*, TBitmap*) { events.push_back("start"); };
        stage->OnAfterNewFrame = [this](TObject*, TBitmap*, TBitmap*) { ++frames; };
        stage->OnProgress = [this](TObject*) { progress.push_back(stage->GetProgress()); };
        stage->OnComplete = [this](TObject*) { events.push_back("complete"); };
        stage->OnStop = [this](TObject*) { events.push_back("stop"); };
    }
    ~StageHost() { form->Free(); }
    StageHost(const StageHost&) = delete;
    StageHost& operator=(const StageHost&) = delete;

    void SetPicture(TBitmap* b) { stage->GetPicture()->SetBitmap(b); }
    // Runs to the end (a threaded run ends on the GUI thread, through the worker's message).
    bool Run() {
        stage->Execute();
        return PumpUntil([&] { return !stage->GetBusy(); });
    }
    // Shows a picture in one frame and forgets the record.
    void Show(TBitmap* b) {
        const uint16_t step = stage->GetStep();
        stage->SetStep(100);
        SetPicture(b);
        Run();
        stage->SetStep(step);
        events.clear();
        progress.clear();
        frames = 0;
    }
    // Starts a threaded run of 100 slow frames and returns once two of them have been drawn.
    bool StartSlowRun(uint16_t delay) {
        slowPicture = Solid(40, 30, clRed);
        SetPicture(slowPicture.get());
        stage->SetStep(1);
        stage->SetDelay(delay);
        stage->Execute();
        return PumpUntil([&] { return frames >= 2; });
    }
    std::unique_ptr<TBitmap> slowPicture;
    // Shows a red picture, then makes a green one the next picture.
    void RedThenGreen() {
        red = Solid(40, 30, clRed);
        green = Solid(40, 30, clLime);
        Show(red.get());
        SetPicture(green.get());
    }
    std::unique_ptr<TBitmap> red, green;
    uint32_t Pixel(int32_t x, int32_t y) {
        int32_t w = 0, h = 0;
        const auto px = TestHooks::ReadSurface(stage, w, h);
        return px.at(size_t(y) * size_t(w) + size_t(x));
    }
};

struct PixelCheck {
    int32_t x, y;
    uint32_t rgb;
};

void ExpectPixels(StageHost& h, std::initializer_list<PixelCheck> checks) {
    for (const auto& c : checks)
        EXPECT_EQ(h.Pixel(c.x, c.y), c.rgb) << c.x << "," << c.y;
}

std::vector<int> Steps(int from, int step, int to) {
    std::vector<int> v;
    for (int p = from; p < to; p += step)
        v.push_back(p);
    v.push_back(to);
    return v;
}

} // namespace

TEST(TSlideStage, ConstructorSetsTheDefaults) {
    StageHost h;
    TSlideStage* s = new TSlideStage(h.form);
    EXPECT_EQ(s->GetStyle(), 51);
    EXPECT_EQ(s->GetStep(), 4);
    EXPECT_EQ(s->GetDelay(), 40);
    EXPECT_EQ(s->GetBgMode(), bmTiled);
    EXPECT_TRUE(s->GetAutoSize());
    EXPECT_TRUE(s->GetOverDraw());
    EXPECT_TRUE(s->GetThreaded());
    EXPECT_EQ(s->GetThreadPriority(), tpNormal);
    EXPECT_FALSE(s->GetManual() || s->GetReverse() || s->GetCenter() || s->GetStretch() ||
                 s->GetStretchFine());
    EXPECT_EQ(s->GetBoundsRect(), Rect(0, 0, 100, 100));
    EXPECT_EQ(s->GetColor(), clWindow);
    EXPECT_TRUE(s->GetControlStyle().contains(csOpaque));
    EXPECT_TRUE(s->GetEmpty());
    EXPECT_FALSE(s->GetBusy());
}

TEST(TSlideStage, StepsGiveTheFrameCountsInBothModes) {
    struct Case {
        int step;
        std::vector<int> progress;
    } cases[] = {
        {4, Steps(4, 4, 100)}, {6, Steps(6, 6, 100)}, {0, Steps(1, 1, 100)}, {100, {100}}, {101, {100}},
    };
    ASSERT_EQ(cases[0].progress.size(), 25u);
    ASSERT_EQ(cases[1].progress.size(), 17u);
    for (bool threaded : {false, true}) {
        for (const auto& c : cases) {
            StageHost h(threaded);
            auto pic = Solid(40, 30, clRed);
            h.SetPicture(pic.get());
            h.stage->SetStep(c.step);
            ASSERT_TRUE(h.Run());
            EXPECT_EQ(h.progress, c.progress) << "step " << c.step << " threaded " << threaded;
            EXPECT_EQ(h.frames, int(c.progress.size()));
            EXPECT_EQ(h.events, (std::vector<std::string>{"start", "complete", "stop"}));
            EXPECT_EQ(h.Pixel(20, 15), kRed);
        }
    }
}

// A reverse run starts at 100 without a frame and ends at 0 on the picture it started from. Reverse is
// read at every frame: the splash's progress handler turns its run round at 100.
TEST(TSlideStage, ReverseRunsEndOnTheOldPicture) {
    struct Case {
        bool reverse;
        int step;
        std::vector<int> progress;
    } cases[] = {{true, 25, {75, 50, 25, 0}}, {false, 50, {50, 100, 50, 0}}};
    for (const auto& c : cases) {
        StageHost h;
        h.RedThenGreen();
        h.stage->SetReverse(c.reverse);
        h.stage->SetStep(c.step);
        int startProgress = -1;
        h.stage->OnStart = [&](TObject*, TBitmap*, TBitmap*) { startProgress = h.stage->GetProgress(); };
        h.stage->OnProgress = [&](TObject*) {
            h.progress.push_back(h.stage->GetProgress());
            if (h.stage->GetProgress() == 100) h.stage->SetReverse(true);
        };
        ASSERT_TRUE(h.Run());
        EXPECT_EQ(startProgress, c.reverse ? 100 : 0);
        EXPECT_EQ(h.progress, c.progress);
        EXPECT_EQ(h.events, (std::vector<std::string>{"complete", "stop"}));
        EXPECT_EQ(h.Pixel(20, 15), kRed);
    }
}

TEST(TSlideStage, ThreadedStopRaisesOnStopOnceAndLeavesNoThread) {
    StageHost h(true);
    const int threadsBefore = ThreadCount();
    ASSERT_TRUE(h.StartSlowRun(20));
    ASSERT_NE(h.stage->Worker(), nullptr);
    h.stage->Stop();
    EXPECT_FALSE(h.stage->GetBusy());
    EXPECT_EQ(h.stage->Worker(), nullptr);
    EXPECT_LE(ThreadCount(), threadsBefore);
    EXPECT_EQ(h.events, (std::vector<std::string>{"start", "stop"}));
    const int framesAtStop = h.frames;
    EXPECT_LT(h.stage->GetProgress(), 100);
    // Nothing of the stopped run comes later; a second Stop does nothing.
    PumpUntil([] { return false; }, 5);
    h.stage->Stop();
    EXPECT_EQ(h.frames, framesAtStop);
    EXPECT_EQ(h.events.size(), 2u);
}

// No frame is drawn before the previous one has been painted, so every frame is seen once, also when
// the paint that shows it was scheduled by the invalidation rather than asked for by the worker.
TEST(TSlideStage, EveryThreadedFrameReachesTheScreenBeforeTheNextIsDrawn) {
    StageHost h(true);
    auto pic = Solid(40, 30, clRed);
    h.SetPicture(pic.get());
    h.stage->SetStep(10);
    h.stage->slowPaint = true;
    h.stage->OnAfterNewFrame = [&](TObject*, TBitmap*, TBitmap*) { h.stage->drawn = h.stage->GetProgress(); };
    for (int run = 0; run < 20; ++run) {
        h.stage->shown.clear();
        h.progress.clear();
        ASSERT_TRUE(h.Run());
        std::vector<int> seen;
        for (int p : h.stage->shown)
            if (p >= 0 && (seen.empty() || seen.back() != p)) seen.push_back(p);
        ASSERT_EQ(seen, Steps(10, 10, 100)) << "run " << run;
    }
}

// Hidden and zero-size stages have nothing to show, yet a threaded run must not wait for a paint
// that never comes.
TEST(TSlideStage, HiddenOrZeroSizeStagesStillFinishThreadedRuns) {
    for (bool zeroSize : {false, true}) {
        StageHost h(true);
        auto pic = Solid(40, 30, clRed);
        h.stage->SetAutoSize(false);
        if (zeroSize)
            h.stage->SetBounds(0, 0, 0, 0);
        else
            h.stage->SetVisible(false);
        h.SetPicture(pic.get());
        h.stage->SetStep(20);
        ASSERT_TRUE(h.Run()) << zeroSize;
        EXPECT_EQ(h.frames, 5);
        EXPECT_EQ(h.events, (std::vector<std::string>{"start", "complete", "stop"}));
    }
}

TEST(TSlideStage, ManualProgressDrawsOneFramePerChangeAndResumesWhenSwitchedOff) {
    StageHost h(true);
    h.RedThenGreen();
    h.stage->SetManual(true);
    h.stage->Execute();
    EXPECT_TRUE(h.stage->GetBusy());
    EXPECT_EQ(h.events, std::vector<std::string>{"start"});
    EXPECT_EQ(h.frames, 0);
    h.stage->SetProgress(50);
    EXPECT_EQ(h.frames, 1);
    h.stage->SetProgress(50);
    EXPECT_EQ(h.frames, 1);
    h.stage->Clear(); // ignored during a run
    h.stage->SetProgress(150);
    EXPECT_EQ(h.stage->GetProgress(), 100);
    EXPECT_EQ(h.Pixel(20, 15), kGreen);
    h.stage->SetProgress(96);
    h.stage->SetManual(false);
    ASSERT_TRUE(PumpUntil([&] { return !h.stage->GetBusy(); }));
    EXPECT_EQ(h.progress, (std::vector<int>{50, 100, 96, 100}));
    EXPECT_EQ(h.events, (std::vector<std::string>{"start", "complete", "stop"}));
}

TEST(TSlideStage, ManualSwitchedOnDuringAThreadedRunWaitsForTheWorkerAndKeepsTheRun) {
    StageHost h(true);
    ASSERT_TRUE(h.StartSlowRun(10));
    h.stage->SetManual(true);
    EXPECT_EQ(h.stage->Worker(), nullptr);
    EXPECT_TRUE(h.stage->GetBusy());
    const int frames = h.frames;
    PumpUntil([] { return false; }, 5);
    EXPECT_EQ(h.frames, frames);
    EXPECT_EQ(h.events, std::vector<std::string>{"start"});
    h.stage->SetDelay(0);
    h.stage->SetManual(false);
    ASSERT_TRUE(PumpUntil([&] { return !h.stage->GetBusy(); }));
    EXPECT_EQ(h.progress.back(), 100);
    EXPECT_EQ(h.events, (std::vector<std::string>{"start", "complete", "stop"}));
}

// The options preview starts its next run from OnComplete; the previous run's OnStop comes after the
// handler returns, which for a synchronous run is after the whole next run.
TEST(TSlideStage, OnCompleteMayStartTheNextRun) {
    for (bool threaded : {false, true}) {
        StageHost h(threaded);
        auto a = Solid(40, 30, clRed), b = Solid(40, 30, clLime);
        h.SetPicture(a.get());
        h.stage->SetStep(50);
        int runs = 1;
        h.stage->OnComplete = [&](TObject*) {
            h.events.push_back("complete");
            if (runs++ == 1) {
                h.SetPicture(b.get());
                h.stage->Execute();
            }
        };
        h.stage->Execute();
        ASSERT_TRUE(PumpUntil([&] { return h.events.size() >= 6 && !h.stage->GetBusy(); }));
        const std::vector<std::string> expected =
            threaded ? std::vector<std::string>{"start", "complete", "start", "stop", "complete", "stop"}
                     : std::vector<std::string>{"start", "complete", "start", "complete", "stop", "stop"};
        EXPECT_EQ(h.events, expected) << threaded;
        EXPECT_EQ(h.Pixel(20, 15), kGreen);
    }
}

TEST(TSlideStage, StopFromAHandlerEndsASynchronousRunOnce) {
    struct Case {
        const char* where;
        int expectFrames;
    } cases[] = {{"start", 0}, {"progress", 2}};
    for (const auto& c : cases) {
        StageHost h;
        auto pic = Solid(40, 30, clRed);
        h.SetPicture(pic.get());
        const std::string where = c.where;
        h.stage->OnStart = [&](TObject*, TBitmap*, TBitmap*) {
            h.events.push_back("start");
            if (where == "start") h.stage->Stop();
        };
        h.stage->OnProgress = [&](TObject*) {
            if (where == "progress" && h.frames == 2) h.stage->Stop();
        };
        h.stage->Execute();
        EXPECT_FALSE(h.stage->GetBusy()) << where;
        EXPECT_EQ(h.frames, c.expectFrames) << where;
        EXPECT_EQ(h.events, (std::vector<std::string>{"start", "stop"})) << where;
    }
}

// Between frames the synchronous loop serves the queue: the show timer ticks and keys arrive while
// the run goes on. The frame period is long; the handlers cut it short once both have been seen.
TEST(TSlideStage, SynchronousRunServesATimerTickAndAKeyBetweenFrames) {
    StageHost h;
    auto pic = Solid(40, 30, clRed);
    h.SetPicture(pic.get());
    h.stage->SetStep(50);
    h.stage->SetDelay(60000);
    bool tickWhileBusy = false, keyWhileBusy = false;
    uint16_t keySeen = 0;
    auto maybeGoOn = [&] {
        if (tickWhileBusy && keyWhileBusy) h.stage->SetDelay(0);
    };
    TTimer timer(nullptr);
    timer.SetInterval(1);
    timer.OnTimer = [&](TObject*) {
        tickWhileBusy = tickWhileBusy || h.stage->GetBusy();
        maybeGoOn();
    };
    h.form->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        keySeen = key;
        keyWhileBusy = h.stage->GetBusy();
        maybeGoOn();
    };
    h.stage->OnStart = [&](TObject*, TBitmap*, TBitmap*) {
        PostMessage(h.form->GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
    };
    h.stage->Execute();
    timer.SetEnabled(false);
    EXPECT_TRUE(tickWhileBusy);
    EXPECT_TRUE(keyWhileBusy);
    EXPECT_EQ(keySeen, VK_RIGHT);
    EXPECT_EQ(h.progress, (std::vector<int>{50, 100}));
    EXPECT_EQ(h.events, (std::vector<std::string>{"complete", "stop"}));
}

TEST(TSlideStage, StretchFineFitsTheAspectCenterCropsAndTilesFillTheBackground) {
    StageHost h;
    h.stage->SetAutoSize(false);
    h.stage->SetBounds(0, 0, 200, 200);
    // 400 x 300 fitted into 200 x 200: (0, 25, 200, 175), blue background above and below.
    auto wide = Solid(400, 300, clRed);
    h.stage->SetStretch(true);
    h.stage->SetStretchFine(true);
    h.Show(wide.get());
    ExpectPixels(h, {{100, 24, kBlue}, {100, 25, kRed}, {0, 100, kRed}, {199, 174, kRed}, {100, 175, kBlue}});
    // A centred picture larger than the client area starts at negative coordinates.
    h.stage->SetStretch(false);
    h.stage->SetCenter(true);
    auto big = Quadrants(400, 400);
    h.Show(big.get());
    ExpectPixels(h, {{0, 0, kRed}, {99, 99, kRed}, {100, 99, kGreen}, {99, 100, kBlue}, {100, 100, kYellow}});
    // With no frame, only the background shows: 64 x 64 tiles from the top left corner of 100 x 100.
    h.stage->SetBounds(0, 0, 100, 100);
    h.stage->Clear();
    auto tile = Solid(64, 64, clLime);
    tile->GetCanvas()->SetPixels(0, 0, clYellow);
    h.stage->GetBgPicture()->SetBitmap(tile.get());
    ExpectPixels(h, {{0, 0, kYellow},
                     {64, 0, kYellow},
                     {0, 64, kYellow},
                     {64, 64, kYellow},
                     {1, 1, kGreen},
                     {99, 99, kGreen}});
    // Centred: one picture at (18, 18); stretched: over the whole area.
    h.stage->SetBgMode(bmCentered);
    ExpectPixels(h, {{18, 18, kYellow}, {17, 17, kBlue}, {81, 81, kGreen}, {82, 82, kBlue}});
    h.stage->SetBgMode(bmStretched);
    ExpectPixels(h, {{0, 0, kYellow}, {99, 99, kGreen}});
    h.stage->SetBgMode(bmNone);
    EXPECT_EQ(h.Pixel(0, 0), kBlue);
}

TEST(AspectFitRect, KeepsTheShapeAndCentres) {
    struct Case {
        TRect source, target, expected;
    } cases[] = {
        {Rect(0, 0, 400, 300), Rect(0, 0, 200, 200), Rect(0, 25, 200, 175)},
        {Rect(0, 0, 300, 400), Rect(0, 0, 200, 200), Rect(25, 0, 175, 200)},
        {Rect(0, 0, 100, 100), Rect(0, 0, 200, 100), Rect(50, 0, 150, 100)}, // enlarges too
        {Rect(-5, -5, 35, 25), Rect(10, 10, 50, 40), Rect(10, 10, 50, 40)},
        {Rect(0, 0, 3, 2), Rect(0, 0, 10, 10), Rect(0, 1, 10, 8)}, // 6.67 rounds to 7, offset 3 div 2
        {Rect(0, 0, 0, 0), Rect(0, 0, 10, 10), Rect(5, 5, 5, 5)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AspectFitRect(c.source, c.target), c.expected);
}

TEST(TSlideStage, StyleNamesAndRangesOfTheProperties) {
    StageHost h;
    TSlideStage* s = h.stage;
    s->SetStyle(33);
    EXPECT_EQ(s->GetStyleName(), "Expand from bottom");
    s->SetStyleName("expand from bottom");
    EXPECT_EQ(s->GetStyle(), 18);
    s->SetStyleName("CUSTOM");
    EXPECT_EQ(s->GetStyle(), 0);
    EXPECT_EQ(s->GetStyleName(), "Custom");
    s->SetStyleName("Push and sqeeze up");
    EXPECT_EQ(s->GetStyle(), 135);
    s->SetStyleName("no such effect");
    EXPECT_EQ(s->GetStyle(), 135);
    s->SetStyle(151);
    EXPECT_EQ(s->GetStyle(), 135);
    s->SetStyle(150);
    EXPECT_EQ(s->GetStyleName(), "Rotational star");
    for (auto [in, out] : {std::pair{0, 1}, {1, 1}, {100, 100}, {101, 100}, {65535, 100}}) {
        s->SetStep(in);
        EXPECT_EQ(s->GetStep(), out) << in;
    }
    // Manual while idle puts Progress where a run starts.
    s->SetReverse(true);
    s->SetManual(true);
    EXPECT_EQ(s->GetProgress(), 100);
}

// Before the first paint, and with OverDraw off, a run starts from the background; otherwise from
// what is shown. The snapshot is taken without smoothing.
TEST(TSlideStage, TheOldScreenComesFromTheBackgroundOrFromWhatIsShown) {
    StageHost h;
    auto a = Solid(40, 30, clRed), b = Solid(40, 30, clLime);
    uint32_t oldPixel = 0;
    int mode = -1;
    auto record = [&](TObject*, TBitmap*, TBitmap* old) {
        oldPixel = uint32_t(old->GetCanvas()->GetPixels(20, 15));
        mode = GetStretchBltMode(old->GetCanvas()->GetHandle());
    };
    h.stage->OnStart = record;
    h.SetPicture(a.get());
    h.stage->SetStep(100);
    h.Run();
    EXPECT_EQ(oldPixel, uint32_t(clBlue)) << "nothing painted yet";
    EXPECT_EQ(mode, COLORONCOLOR);
    h.SetPicture(b.get());
    h.Run();
    EXPECT_EQ(oldPixel, uint32_t(clRed));
    h.stage->SetOverDraw(false);
    h.SetPicture(a.get());
    h.Run();
    EXPECT_EQ(oldPixel, uint32_t(clBlue));
}

TEST(TSlideStage, FramesAreDeviceBitmapsExceptForThePixelStylesAndSwitchingConverts) {
    StageHost h;
    h.RedThenGreen();
    h.stage->SetStep(25);
    std::vector<std::pair<TPixelFormat, TPixelFormat>> formats;
    h.stage->OnBeforeNewFrame = [&](TObject*, TBitmap* pic, TBitmap* frame) {
        formats.push_back({pic->GetPixelFormat(), frame->GetPixelFormat()});
    };
    // Into the blend during the run: the picture and the frame become 32-bit before its first frame.
    h.stage->OnProgress = [&](TObject*) {
        if (h.stage->GetProgress() == 25) h.stage->SetStyle(118);
    };
    ASSERT_TRUE(h.Run());
    ASSERT_EQ(formats.size(), 4u);
    EXPECT_EQ(formats[0], std::make_pair(pf24bit, pfDevice));
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(formats[i], std::make_pair(pf32bit, pf32bit)) << i;
    EXPECT_EQ(h.Pixel(20, 15), kGreen);
    // A run that starts with a pixel style has both 32-bit from the start.
    formats.clear();
    h.stage->OnProgress = nullptr;
    h.SetPicture(h.red.get());
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(formats[0], std::make_pair(pf32bit, pf32bit));
    EXPECT_EQ(h.Pixel(20, 15), kRed);
}

TEST(TSlideStage, AGraphicThatIsNoBitmapIsDrawnOntoOne) {
    StageHost h;
    auto image = Solid(20, 20, clLime);
    image->GetCanvas()->SetPixels(0, 19, clFuchsia); // the icon's transparent colour
    TIcon icon;
    icon.SetImage(image.get());
    h.stage->GetPicture()->SetGraphic(&icon);
    EXPECT_EQ(h.stage->GetBoundsRect(), Rect(0, 0, 20, 20)); // AutoSize follows the picture
    uint32_t inside = 0, corner = 0;
    h.stage->OnStart = [&](TObject*, TBitmap* pic, TBitmap*) {
        inside = uint32_t(pic->GetCanvas()->GetPixels(5, 5));
        corner = uint32_t(pic->GetCanvas()->GetPixels(0, 19));
    };
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(inside, uint32_t(clLime));
    EXPECT_EQ(corner, uint32_t(clWhite));
    EXPECT_EQ(h.Pixel(5, 5), kGreen);
}

TEST(TSlideStage, ExecuteDoesNothingWithoutAPictureOrWhileBusy) {
    StageHost h(true);
    h.stage->Execute();
    auto empty = std::make_unique<TBitmap>();
    h.SetPicture(empty.get());
    h.stage->Execute();
    EXPECT_FALSE(h.stage->GetBusy());
    EXPECT_TRUE(h.events.empty());
    auto pic = Solid(40, 30, clRed);
    h.SetPicture(pic.get());
    h.stage->SetManual(true);
    h.stage->Execute();
    h.stage->Execute();
    EXPECT_EQ(h.events, std::vector<std::string>{"start"});
    h.stage->Stop();
    EXPECT_EQ(h.events, (std::vector<std::string>{"start", "stop"}));
}

TEST(TSlideStage, FailuresInsideExecutePassOnWithoutEventsAndWorkerFailuresEndTheRun) {
    for (const char* where : {"start", "progress"}) {
        StageHost h;
        auto pic = Solid(40, 30, clRed);
        h.SetPicture(pic.get());
        h.stage->OnStart = [&](TObject*, TBitmap*, TBitmap*) {
            if (std::string(where) == "start") throw EInvalidOperation("no start");
        };
        h.stage->OnProgress = [&](TObject*) {
            if (h.frames == 2) throw EInvalidOperation("no progress");
        };
        EXPECT_THROW(h.stage->Execute(), EInvalidOperation) << where;
        EXPECT_FALSE(h.stage->GetBusy());
        EXPECT_TRUE(h.events.empty()) << where;
        // The control is usable again.
        h.stage->OnStart = nullptr;
        h.stage->OnProgress = nullptr;
        ASSERT_TRUE(h.Run());
        EXPECT_EQ(h.events, (std::vector<std::string>{"complete", "stop"}));
    }
    // On the worker the failure ends the run as a finished one.
    StageHost h(true);
    auto pic = Solid(40, 30, clRed);
    h.SetPicture(pic.get());
    h.stage->OnAfterNewFrame = [&](TObject*, TBitmap*, TBitmap*) {
        if (++h.frames == 3) throw EInvalidOperation("frame");
    };
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(h.frames, 3);
    EXPECT_EQ(h.events, (std::vector<std::string>{"start", "complete", "stop"}));
    EXPECT_EQ(h.stage->Worker(), nullptr);
}

TEST(TSlideStage, FreeingTheFormDuringAThreadedRunEndsItSilently) {
    auto* h = new StageHost(true);
    const int threadsBefore = ThreadCount();
    ASSERT_TRUE(h->StartSlowRun(5));
    std::vector<std::string> events;
    h->stage->OnStop = [&](TObject*) { events.push_back("stop"); };
    h->stage->OnComplete = [&](TObject*) { events.push_back("complete"); };
    delete h;
    EXPECT_TRUE(events.empty());
    EXPECT_LE(ThreadCount(), threadsBefore);
}

TEST(TSlideStage, StyleZeroLetsTheOwnerDrawAndClearLeavesTheBackground) {
    StageHost h;
    h.RedThenGreen();
    h.stage->SetStyle(0);
    h.stage->SetStep(50);
    std::vector<int> drawn;
    h.stage->OnCustomDraw = [&](TObject*, TBitmap* pic, TBitmap* screen) {
        drawn.push_back(h.stage->GetProgress());
        screen->GetCanvas()->GetBrush()->SetColor(clYellow);
        screen->GetCanvas()->FillRect(Rect(0, 0, 10, 10));
    };
    int midPixel = 0;
    h.stage->OnAfterNewFrame = [&](TObject*, TBitmap*, TBitmap* screen) {
        if (h.stage->GetProgress() == 50) midPixel = screen->GetCanvas()->GetPixels(5, 5);
    };
    ASSERT_TRUE(h.Run());
    EXPECT_EQ(drawn, std::vector<int>{50}); // not at 0 or 100: the control draws those
    EXPECT_EQ(midPixel, clYellow);
    EXPECT_EQ(h.Pixel(5, 5), kGreen);
    h.stage->Clear();
    EXPECT_EQ(h.Pixel(5, 5), kBlue);
}

TEST(TSlideStage, AutoSizeFollowsThePictureExceptAlongAlignedSides) {
    struct Case {
        TAlign align;
        TRect expected;
    } cases[] = {
        {alNone, Rect(0, 0, 40, 30)},
        {alTop, Rect(0, 0, 300, 30)},
        {alLeft, Rect(0, 0, 40, 300)},
        {alClient, Rect(0, 0, 300, 300)},
    };
    for (const auto& c : cases) {
        StageHost h;
        h.form->SetBounds(0, 0, 300, 300);
        h.stage->SetAlign(c.align);
        int changes = 0;
        h.stage->OnChange = [&](TObject*) { ++changes; };
        auto pic = Solid(40, 30, clRed);
        h.SetPicture(pic.get());
        EXPECT_EQ(h.stage->GetBoundsRect(), c.expected) << int(c.align);
        EXPECT_EQ(changes, 1);
    }
}

TEST(TSlideStage, MouseEnterAndLeaveFollowTheFrameworksHandling) {
    StageHost h;
    std::vector<bool> inside;
    h.stage->OnMouseEnter = [&](TObject*) { inside.push_back(h.stage->GetMouseInControl()); };
    h.stage->OnMouseLeave = [&](TObject*) { inside.push_back(h.stage->GetMouseInControl()); };
    h.stage->Perform(CM_MOUSEENTER, 0, 0);
    h.stage->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(inside, (std::vector<bool>{true, false}));
}
