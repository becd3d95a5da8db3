// The view transition engine: runs and ticks on a clock the test turns by hand, the view's paint lock,
// and every effect's frames against a pixel model of the effect table.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "imageview/ietransitions.h"
#include "platform/vcl/Forms.h"
#include "tests/imageview/ViewFixtures.h"

using viewtest::Hosted;
using viewtest::MakePicture;
using viewtest::PixelOf;
using viewtest::Ramp;
using viewtest::Rgb;

namespace {

// Every pixel differs from the source's pixel at the same place (255 - x never equals x mod 256).
TRGB Other(int32_t x, int32_t y) { return CreateRGB(uint8_t(255 - x), uint8_t(128 + y), uint8_t(x * 7 + y)); }

constexpr uint32_t kRed = 0xFF0000;

// An engine of a hosted view (background clBtnFace, a system colour) on a clock the test sets, with the
// source and the target painted in.
struct Rig {
    Hosted<> h;
    TIETransitionEffects fx;
    DWORD now = 0;
    Rig(int32_t Width, int32_t Height) : h(Width, Height), fx(h.View) {
        fx.TickSource = [this] { return now; };
        fx.SetSizes(Width, Height);
        MakePicture(fx.GetSourceBitmap(), Width, Height, Ramp);
        MakePicture(fx.GetTargetBitmap(), Width, Height, Other);
    }
    void Start(TIETransitionType Effect, DWORD At = 0, bool Update = false) {
        fx.FTransition = Effect;
        now = At;
        fx.Run(Update);
    }
    void Tick(DWORD At) {
        now = At;
        fx.TimerEvent(nullptr);
    }
    int32_t Locks() const { return h.View->GetLockPaintCount(); }
    TBitmap* Surface() const { return h.View->GetSurface(); }
};

// Columns of the top row of Shown that hold the target.
int32_t TargetColumns(TBitmap* Shown, int32_t Width) {
    int32_t n = 0;
    for (int32_t x = 0; x < Width; ++x)
        n += PixelOf(Shown, x, 0) == Rgb(Other(x, 0));
    return n;
}

// What one pixel of the frame holds after step 0 and then step s, from the effect table.
struct Model {
    int32_t W, H;
    uint32_t background;

    static int32_t Cut(int32_t s, int32_t n) { return s * n >> 10; }
    static int32_t Rounded(int32_t s, int32_t n) { return int32_t(Round(double(s) * n / 1024)); }
    static uint32_t Blend(uint32_t a, uint32_t b, int32_t s) {
        uint32_t v = 0;
        for (int32_t shift : {0, 8, 16})
            v |= ((((a >> shift) & 255) * uint32_t(1024 - s) + ((b >> shift) & 255) * uint32_t(s)) >> 10)
                 << shift;
        return v;
    }
    uint32_t S(int32_t x, int32_t y) const { return Rgb(Ramp(x, y)); }
    uint32_t T(int32_t x, int32_t y) const { return Rgb(Other(x, y)); }
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < W && y < H; }
    // The centred rectangle of Center1 at step s: left, top, width, height.
    std::array<int32_t, 4> Centre(int32_t s) const {
        return {W / 2 - Cut(s, W / 2), H / 2 - Cut(s, H / 2), Cut(s, W), Cut(s, H)};
    }
    static bool In(const std::array<int32_t, 4>& r, int32_t x, int32_t y) {
        return x >= r[0] && y >= r[1] && x < r[0] + r[2] && y < r[1] + r[3];
    }
    // The whole of picture P stretched into r, nearest pixel.
    template <typename P>
    uint32_t Stretched(P p, const std::array<int32_t, 4>& r, int32_t x, int32_t y) const {
        return (this->*p)((x - r[0]) * W / r[2], (y - r[1]) * H / r[3]);
    }
    // The target drawn with its top-left corner at (ox, oy) over the source.
    uint32_t Placed(int32_t ox, int32_t oy, int32_t x, int32_t y) const {
        return Inside(x - ox, y - oy) ? T(x - ox, y - oy) : S(x, y);
    }

    uint32_t At(int32_t e, int32_t s, int32_t x, int32_t y) const {
        const int32_t r = 1024 - s;
        switch (e) {
        case iettCrossDissolve:
            return Blend(S(x, y), T(x, y), s);
        case iettFadeOut:
            return Blend(S(x, y), background, s);
        case iettFadeIn:
            return Blend(background, T(x, y), s);
        case iettFadeOutIn:
            return s < 512 ? At(iettFadeOut, 2 * s, x, y) : At(iettFadeIn, 2 * s - 1024, x, y);
        case iettLeftRight1:
            return x < Cut(s, W) ? T(x, y) : S(x, y);
        case iettLeftRight2:
            return x == Cut(s, W) ? kRed : At(iettLeftRight1, s, x, y);
        case iettRightLeft1: {
            const int32_t left = Rounded(r, W);
            return x >= left && x < left + Rounded(s, W) ? T(x, y) : S(x, y);
        }
        case iettRightLeft2:
            return x == Rounded(r, W) ? kRed : At(iettRightLeft1, s, x, y);
        case iettUpDown1:
            return y < Rounded(s, H) ? T(x, y) : S(x, y);
        case iettUpDown2:
            return y == Rounded(s, H) ? kRed : At(iettUpDown1, s, x, y);
        case iettDownUp1: {
            const int32_t top = Rounded(r, H);
            return y >= top && y < top + Rounded(s, H) ? T(x, y) : S(x, y);
        }
        case iettDownUp2:
            return y == Rounded(r, H) ? kRed : At(iettDownUp1, s, x, y);
        case iettFromUpLeft:
            return Placed(-Cut(r, W), -Cut(r, H), x, y);
        case iettFromUpRight:
            return Placed(Cut(r, W), -Cut(r, H), x, y);
        case iettFromBottomLeft:
            return Placed(-Cut(r, W), Cut(r, H), x, y);
        case iettFromBottomRight:
            return Placed(Cut(r, W), Cut(r, H), x, y);
        case iettMoveLeftRight1: {
            const int32_t c = Cut(s, W);
            return x < c ? T(W - c + x, y) : S(x - c, y);
        }
        case iettMoveLeftRight2:
            return x < Cut(s, W) ? T(x, y) : S(x - Cut(s, W), y);
        case iettMoveRightLeft1: {
            const int32_t c = Cut(r, W);
            return x < c ? S(W - c + x, y) : T(x - c, y);
        }
        case iettMoveRightLeft2:
            return x < Cut(r, W) ? S(x, y) : T(x - Cut(r, W), y);
        case iettMoveUpDown1: {
            const int32_t n = Cut(s, H);
            return y < n ? T(x, H - n + y) : S(x, y - n);
        }
        case iettMoveUpDown2:
            return y < Cut(s, H) ? T(x, y) : S(x, y - Cut(s, H));
        case iettMoveDownUp1: {
            const int32_t n = Cut(r, H);
            return y < n ? S(x, H - n + y) : T(x, y - n);
        }
        case iettMoveDownUp2: {
            const int32_t n = Cut(r, H);
            return y < n ? S(x, H - n + y) : T(x, y);
        }
        case iettCenter1:
            return In(Centre(s), x, y) ? T(x, y) : S(x, y);
        case iettCenter2:
            return In(Centre(r), x, y) ? S(x, y) : T(x, y);
        case iettCenterZoom1:
            return In(Centre(s), x, y) ? Stretched(&Model::T, Centre(s), x, y) : S(x, y);
        case iettCenterZoom2:
            return In(Centre(r), x, y) ? Stretched(&Model::S, Centre(r), x, y) : T(x, y);
        default:
            return 0;
        }
    }
};

} // namespace

TEST(TIETransitionEffects, RunWithoutAnEffectOrOnASinglePixelLocksNothing) {
    Rig none(20, 10);
    none.Start(iettNone);
    EXPECT_FALSE(none.fx.GetRunning());
    EXPECT_EQ(none.Locks(), 0);
    for (int32_t size : {1, 0}) {
        Rig tiny(20, 10);
        tiny.fx.SetSizes(size, size);
        tiny.Start(iettCrossDissolve);
        EXPECT_FALSE(tiny.fx.GetRunning()) << size;
        EXPECT_EQ(tiny.Locks(), 0) << size;
    }
    Rig line(20, 10);
    line.fx.SetSizes(1, 10);
    line.Start(iettCrossDissolve);
    EXPECT_TRUE(line.fx.GetRunning()) << "one column of ten pixels is a picture";
    EXPECT_EQ(line.Locks(), 1);
}

// The step comes from the clock: each tick draws the step the tick before computed, and the tick that
// finds the duration passed draws its frame, then stops.
TEST(TIETransitionEffects, EachTickDrawsTheStepTheTickBeforeComputed) {
    Rig r(1024, 2); // MoveLeftRight2 shows the target in the first s columns
    r.Start(iettMoveLeftRight2);
    EXPECT_EQ(r.Locks(), 1);
    const struct {
        DWORD at;
        int32_t drawn, next;
    } ticks[] = {{300, 0, 307}, {600, 307, 614}, {601, 614, 615}, {1000, 615, 1024}};
    for (const auto& t : ticks) {
        ASSERT_TRUE(r.fx.GetRunning()) << t.at;
        r.Tick(t.at);
        EXPECT_EQ(TargetColumns(r.Surface(), 1024), t.drawn) << "the tick at " << t.at;
        EXPECT_EQ(r.fx.GetStep(), t.next) << t.at;
    }
    EXPECT_FALSE(r.fx.GetRunning());
    EXPECT_EQ(r.Locks(), 0);
    EXPECT_EQ(r.fx.GetFrameBitmap()->GetWidth(), 1) << "an idle engine holds no pictures";
    EXPECT_EQ(r.fx.GetSourceBitmap()->GetHeight(), 1);
}

TEST(TIETransitionEffects, TheStepStaysWithinTheRunWhateverTheClockDoes) {
    Rig late(16, 8);
    late.Start(iettCrossDissolve);
    late.Tick(50000);
    EXPECT_FALSE(late.fx.GetRunning());
    EXPECT_EQ(late.fx.GetStep(), 1024) << "a tick long after the duration";

    Rig wrap(16, 8);
    wrap.Start(iettCrossDissolve, 0xFFFFFF00u);
    wrap.Tick(0xF0);
    EXPECT_TRUE(wrap.fx.GetRunning()) << "496 ms have passed across the wrap of the tick count";
    EXPECT_EQ(wrap.fx.GetStep(), 507);
    wrap.Tick(0x2E8);
    EXPECT_FALSE(wrap.fx.GetRunning());

    // A duration below 1 ms is taken as 1 ms: no division by zero, no stop before the first millisecond.
    for (int32_t duration : {0, -5}) {
        Rig r(16, 8);
        r.fx.FDuration = duration;
        r.Start(iettCrossDissolve, 40);
        r.Tick(40);
        EXPECT_TRUE(r.fx.GetRunning()) << duration;
        EXPECT_EQ(r.fx.GetStep(), 0) << duration;
        r.Tick(41);
        EXPECT_FALSE(r.fx.GetRunning()) << duration;
        EXPECT_EQ(r.fx.GetStep(), 1024) << duration;
    }
}

TEST(TIETransitionEffects, TheViewRepaintsOnceAtTheEndOnlyWhenAsked) {
    for (bool update : {true, false}) {
        Rig r(24, 16);
        MakePicture(r.h.View->GetFBitmap(), 24, 16, Other);
        r.h.View->Update();
        viewtest::Shown(r.h.View);
        int32_t paints = 0;
        r.h.View->OnPaint = [&](TObject*) { ++paints; };
        r.Start(iettCrossDissolve, 0, update);
        r.Tick(10);
        r.Tick(1000);
        Application->ProcessMessages();
        EXPECT_EQ(paints, update ? 1 : 0) << update;
        // Without the repaint the last frame stays: the step the tick at 10 ms computed.
        const uint32_t last = Model::Blend(Rgb(Ramp(5, 5)), Rgb(Other(5, 5)), 10);
        EXPECT_EQ(PixelOf(r.Surface(), 5, 5), update ? Rgb(Other(5, 5)) : last) << update;
    }
}

TEST(TIETransitionEffects, ARunDuringARunRestartsWithOneLock) {
    Rig r(32, 8);
    r.h.View->LockPaint();
    r.Start(iettMoveLeftRight2);
    r.Tick(500);
    r.Tick(600);
    r.Start(iettMoveLeftRight2, 700);
    EXPECT_EQ(r.Locks(), 2);
    EXPECT_EQ(r.fx.GetStep(), 0);
    r.Tick(800);
    EXPECT_EQ(r.fx.GetStep(), 102) << "100 ms since the new start";
    r.fx.Stop();
    EXPECT_EQ(r.Locks(), 1);
}

// The display control's own engine: a resize or Blank stops it and gives back exactly its lock.
TEST(TIETransitionEffects, ResizingOrBlankingTheViewStopsTheRun) {
    const std::function<void(TDarurIdView*)> interruptions[] = {
        [](TDarurIdView* v) { v->SetBounds(0, 0, 50, 30); },
        [](TDarurIdView* v) { v->Blank(); },
    };
    for (const auto& interrupt : interruptions)
        for (int32_t before : {0, 1}) {
            Hosted<> h(40, 30);
            MakePicture(h.View->GetFBitmap(), 40, 30, Ramp);
            h.View->Update();
            for (int32_t i = 0; i < before; ++i)
                h.View->LockPaint();
            h.View->PrepareTransition();
            MakePicture(h.View->GetFBitmap(), 40, 30, Other);
            h.View->RunTransition(iettCrossDissolve, 1000);
            ASSERT_TRUE(h.View->GetTransitionRunning());
            EXPECT_EQ(h.View->GetLockPaintCount(), before + 1);
            interrupt(h.View);
            EXPECT_FALSE(h.View->GetTransitionRunning());
            EXPECT_EQ(h.View->GetLockPaintCount(), before);
        }
}

// The first tick draws step 0: the source, but for FadeIn the plain background (clBtnFace resolved),
// and the red line of LeftRight2 and UpDown2 on its first column or row.
TEST(TIETransitionEffects, EveryEffectsFirstFrameShowsTheSource) {
    const int32_t w = 21, h = 13;
    const uint32_t face = Rgb(TColor(clBtnFace));
    for (int32_t e = iettCrossDissolve; e <= iettCenterZoom2; ++e) {
        Rig r(w, h);
        r.Start(TIETransitionType(e));
        r.Tick(0);
        int32_t wrong = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                uint32_t want = Rgb(Ramp(x, y));
                if (e == iettFadeIn) want = face;
                if ((e == iettLeftRight2 && x == 0) || (e == iettUpDown2 && y == 0)) want = kRed;
                wrong += PixelOf(r.Surface(), x, y) != want;
            }
        EXPECT_EQ(wrong, 0) << "effect " << e;
    }
}

// Odd sizes make the cut and the rounded geometry differ (at step 300 on 37 columns: 10 against 11) and
// put a tie on the width at step 512 (18.5 rounds to 18); padded rows test the moves of whole rows.
TEST(TIETransitionEffects, EveryEffectDrawsItsStepAfterStepZero) {
    const int32_t w = 37, h = 23;
    Rig probe(1, 1);
    const Model model{w, h, Rgb(probe.h.View->GetBackground())};
    for (int32_t e = iettCrossDissolve; e <= iettCenterZoom2; ++e) {
        if (e == iettRandomPoints || e == iettRandomBoxes) continue;
        for (int32_t s : {1, 300, 511, 512, 700, 1023, 1024}) {
            Rig r(w, h);
            r.Start(TIETransitionType(e));
            r.fx.DrawStep(0);
            r.fx.DrawStep(s);
            int32_t wrong = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    wrong += PixelOf(r.fx.GetFrameBitmap(), x, y) != model.At(e, s, x, y);
            EXPECT_EQ(wrong, 0) << "effect " << e << " at step " << s;
        }
    }
}

// The picks grow with the square of the step and are counted across the ticks of one run; they come
// from the runtime's generator, rows from the top and, for boxes, x before y.
TEST(TIETransitionEffects, RandomEffectsPlaceTheirPicksInOrder) {
    Rig points(100, 3);
    points.Start(iettRandomPoints);
    points.fx.DrawStep(0);
    EXPECT_EQ(points.fx.GetPlaced(), 0);
    SetRandSeed(77);
    points.fx.DrawStep(400);
    const int32_t first = points.fx.GetPlaced();
    EXPECT_EQ(first, 87) << "100 x 400 x (400 / 180) / 1024 = 86.8";
    TBitmap want;
    MakePicture(&want, 100, 3, Ramp);
    SetRandSeed(77);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t i = 0; i < first; ++i) {
            const int32_t x = Random(100);
            static_cast<TRGB*>(want.GetScanLine(y))[x] = Other(x, y);
        }
    int32_t wrong = 0;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 100; ++x)
            wrong += PixelOf(points.fx.GetFrameBitmap(), x, y) != PixelOf(&want, x, y);
    EXPECT_EQ(wrong, 0);
    points.fx.DrawStep(1024);
    EXPECT_EQ(points.fx.GetPlaced(), 569) << "per row, all picks of the run together";

    // A picture wider than high, so that y drawn before x would put the boxes elsewhere.
    Rig boxes(72, 40);
    boxes.Start(iettRandomBoxes);
    boxes.fx.DrawStep(0);
    SetRandSeed(5);
    boxes.fx.DrawStep(300);
    const int32_t placed = boxes.fx.GetPlaced();
    EXPECT_EQ(placed, 22) << "(72 x 40 / 64) x 300 x (300 / 180) / 1024 = 21.97";
    MakePicture(&want, 72, 40, Ramp);
    SetRandSeed(5);
    for (int32_t i = 0; i < placed; ++i) {
        const int32_t x = Random(72) & ~7;
        const int32_t y = Random(40) & ~7;
        for (int32_t j = 0; j < 64; ++j)
            static_cast<TRGB*>(want.GetScanLine(y + j / 8))[x + j % 8] = Other(x + j % 8, y + j / 8);
    }
    wrong = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 72; ++x)
            wrong += PixelOf(boxes.fx.GetFrameBitmap(), x, y) != PixelOf(&want, x, y);
    EXPECT_EQ(wrong, 0);

    Rig square(64, 64);
    square.Start(iettRandomBoxes);
    square.fx.DrawStep(0);
    square.fx.DrawStep(512);
    square.fx.DrawStep(1024);
    EXPECT_EQ(square.fx.GetPlaced(), 364);
}
