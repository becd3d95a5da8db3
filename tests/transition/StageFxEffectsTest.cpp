// Frames of single effects checked pixel by pixel against what the effect's rule says they show.
#include <gtest/gtest.h>

#include <numbers>

#include "FxFixtures.h"
#include "platform/rtl/System.h"

using namespace fxtest;

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

// Every pixel of the frame equals expect(x, y) (a pixel value as PixelAt gives it).
template <typename F> void ExpectFrame(const TFxFrame& f, F expect, const char* what) {
    for (int32_t y = 0; y < f.H; ++y)
        for (int32_t x = 0; x < f.W; ++x)
            ASSERT_EQ(f.At(x, y), expect(x, y)) << what << " at (" << x << ", " << y << ")";
}

uint32_t NewAt(const TFxFrame& f, int32_t x, int32_t y) { return PixelAt(f.Image.get(), x, y); }
uint32_t OldAt(const TFxFrame& f, int32_t x, int32_t y) { return PixelAt(f.Old.get(), x, y); }

// The frame when the new picture is drawn through Rgn alone.
std::vector<uint8_t> RevealedThrough(TFxFrame& f, HRGN rgn) {
    f.Reset();
    SelectClipRgn(DC(f.Display.get()), rgn);
    BitBlt(DC(f.Display.get()), 0, 0, f.W, f.H, DC(f.Image.get()), 0, 0, SRCCOPY);
    SelectClipRgn(DC(f.Display.get()), nullptr);
    DeleteObject(rgn);
    return RawBytes(f.Display.get());
}

std::unique_ptr<TBitmap> TransposedCopy(TBitmap* b) {
    const int32_t bpp = BytesPerPixel(b);
    auto t = std::make_unique<TBitmap>();
    t->SetPixelFormat(b->GetPixelFormat());
    t->SetSize(b->GetHeight(), b->GetWidth());
    for (int32_t y = 0; y < t->GetHeight(); ++y) {
        auto* row = static_cast<uint8_t*>(t->GetScanLine(y));
        for (int32_t x = 0; x < t->GetWidth(); ++x)
            std::copy_n(static_cast<const uint8_t*>(b->GetScanLine(x)) + y * bpp, bpp, row + x * bpp);
    }
    return t;
}

} // namespace

TEST(RectangleEffects, SlideInFromRightShowsTheNewLeftHalfOnTheRightAtHalfway) {
    TFxFrame f(400, 300);
    f.Run(3, 4, 50);
    ExpectFrame(
        f, [&](int32_t x, int32_t y) { return x < 200 ? OldAt(f, x, y) : NewAt(f, x - 200, y); }, "3");
}

TEST(RectangleEffects, PushRightMovesTheOldPictureAlong) {
    TFxFrame f(400, 300);
    f.Run(128, 4, 50);
    ExpectFrame(
        f, [&](int32_t x, int32_t y) { return x < 200 ? NewAt(f, x + 200, y) : OldAt(f, x - 200, y); },
        "128");
    f.Run(129, 4, 50);
    ExpectFrame(
        f, [&](int32_t x, int32_t y) { return x < 200 ? OldAt(f, x + 200, y) : NewAt(f, x - 200, y); },
        "129");
}

TEST(RectangleEffects, ExpandInFromRightAtProgressOneStretchesFourColumns) {
    TFxFrame f(400, 300);
    f.Run(7, 4, 1);
    for (int32_t y : {0, 150, 299}) {
        EXPECT_EQ(f.At(0, y), NewAt(f, 0, y));
        EXPECT_EQ(f.At(399, y), NewAt(f, 2, y)); // 400 of the 796 columns that 4 columns are stretched over
        for (int32_t x = 0; x < 400; ++x) {
            const uint32_t p = f.At(x, y);
            ASSERT_TRUE(p == NewAt(f, 0, y) || p == NewAt(f, 1, y) || p == NewAt(f, 2, y)) << x;
        }
    }
}

TEST(RectangleEffects, BuildUpSmearsAStepWideStripOverTheRest) {
    TFxFrame f(640, 480);
    f.Run(16, 4, 50); // X 320, S 28: columns 320 to 341 stretched over 320 to 640
    for (int32_t y : {0, 479}) {
        for (int32_t x = 0; x < 320; ++x)
            ASSERT_EQ(f.At(x, y), NewAt(f, x, y)) << x;
        EXPECT_EQ(f.At(320, y), NewAt(f, 320, y));
        EXPECT_EQ(f.At(639, y), NewAt(f, 341, y));
        for (int32_t x = 320; x < 640; ++x) {
            const int32_t from = NewColumnOf(f.At(x, y));
            ASSERT_TRUE(from >= 320 && from <= 341 && f.At(x, y) == NewAt(f, from, y)) << x;
        }
    }
}

TEST(RectangleEffects, UnrollShowsTheMirroredFoldBesideTheRevealedPart) {
    TFxFrame f(400, 300);
    f.Run(14, 4, 50); // X 200, fold 40 wide from columns 240 to 280, mirrored
    for (int32_t x = 0; x < 200; ++x)
        ASSERT_EQ(f.At(x, 10), NewAt(f, x, 10)) << x;
    const int32_t nearEdge = NewColumnOf(f.At(201, 10)), farEdge = NewColumnOf(f.At(238, 10));
    EXPECT_GT(nearEdge, farEdge); // the fold runs backwards
    EXPECT_GE(nearEdge, 270);
    EXPECT_LE(farEdge, 250);
    EXPECT_GE(farEdge, 240);
    EXPECT_TRUE(f.IsOld(300, 10));
}

// Effects 18 to 34 are 1 to 17 with the axes exchanged, and 132 to 135 are 128 to 131.
TEST(RectangleEffects, VerticalEffectsAreTheHorizontalOnesTurned) {
    for (int32_t p : {1, 37, 63, 99}) {
        for (int32_t n = 1; n <= 21; ++n) {
            const int32_t horizontal = n <= 17 ? n : 128 + n - 18,
                          vertical = n <= 17 ? n + 17 : horizontal + 4;
            TFxFrame f(60, 40);
            f.Run(horizontal, 4, p);
            TFxFrame t(40, 60);
            t.Old = TransposedCopy(f.Old.get());
            t.Image = TransposedCopy(f.Image.get());
            t.Run(vertical, 4, p);
            ASSERT_EQ(RawBytes(TransposedCopy(f.Display.get()).get()), RawBytes(t.Display.get()))
                << horizontal << " and " << vertical << " at " << p;
        }
    }
}

TEST(RevealEffects, BarsFromRightFillTheEvenRowsFirst) {
    TFxFrame f(400, 300);
    f.Run(60, 4, 25); // X 100: even rows from x 200
    ExpectFrame(
        f,
        [&](int32_t x, int32_t y) { return (y / 5) % 2 == 0 && x >= 200 ? NewAt(f, x, y) : OldAt(f, x, y); },
        "60 at 25");
    f.Run(60, 4, 75); // even rows complete, odd rows from x 200 (A = 600: 2W - A)
    ExpectFrame(
        f,
        [&](int32_t x, int32_t y) { return (y / 5) % 2 == 0 || x >= 200 ? NewAt(f, x, y) : OldAt(f, x, y); },
        "60 at 75");
    f.Run(64, 4, 50); // even rows from the right, odd ones from the left, half the width each
    ExpectFrame(
        f,
        [&](int32_t x, int32_t y) {
            const bool even = (y / 5) % 2 == 0;
            return (even && x >= 200) || (!even && x < 200) ? NewAt(f, x, y) : OldAt(f, x, y);
        },
        "64 at 50");
}

TEST(RevealEffects, CrissCrossFromOppositeSidesShowsOnlyWhereTheBarsMeet) {
    TFxFrame f(400, 300);
    f.Run(99, 4, 1); // X 4, Y 3: bars 8 and 6 pixels long meet only in the corners
    int32_t shown = 0;
    for (int32_t y = 0; y < f.H; ++y)
        for (int32_t x = 0; x < f.W; ++x) {
            if (!f.IsNew(x, y)) continue;
            ++shown;
            ASSERT_TRUE((x < 8 || x >= 392) && (y < 6 || y >= 294)) << x << ", " << y;
        }
    EXPECT_GT(shown, 0);
}

TEST(RevealEffects, CurvesAndTrianglesRevealThroughTheirShapes) {
    TFxFrame f(400, 300);
    f.Run(84, 4, 50);
    std::vector<uint8_t> frame = RawBytes(f.Display.get());
    EXPECT_EQ(frame, RevealedThrough(f, CreateRoundRectRgn(0, 0, 400, 300, 360, 270)));
    f.Run(83, 4, 30); // X 120, Y 90; a 600 x 600 corner ellipse
    frame = RawBytes(f.Display.get());
    EXPECT_EQ(frame, RevealedThrough(f, CreateRoundRectRgn(160, 120, 1200, 900, 600, 600)));
    f.Run(82, 4, 30); // an 800 x 600 corner ellipse, unlike 83
    frame = RawBytes(f.Display.get());
    EXPECT_EQ(frame, RevealedThrough(f, CreateRoundRectRgn(-800, 120, 240, 900, 800, 600)));
    f.Run(110, 4, 50);
    frame = RawBytes(f.Display.get());
    const TPoint tri[3] = {{0, 0}, {400, 0}, {0, 300}};
    EXPECT_EQ(frame, RevealedThrough(f, CreatePolygonRgn(tri, 3, WINDING)));
    f.Run(85, 4, 50); // outside the shrinking rounded rectangle
    frame = RawBytes(f.Display.get());
    HRGN outside = CreateRectRgn(0, 0, 400, 300), inner = CreateRoundRectRgn(0, 0, 400, 300, 360, 270);
    CombineRgn(outside, outside, inner, RGN_XOR);
    DeleteObject(inner);
    EXPECT_EQ(frame, RevealedThrough(f, outside));
}

TEST(RevealEffects, ShredsChangeFromRunToRun) {
    TFxFrame f(200, 100);
    f.Run(65, 4, 40);
    const std::vector<bool> first = f.NewMask();
    f.Run(65, 4, 40);
    EXPECT_NE(f.NewMask(), first);
}

// The grid of 117 is built from one triangle's rectangles moved to every grid point; it must equal the
// union of the triangles drawn one by one.
TEST(RevealEffects, TriangularShredIsTheUnionOfItsTriangles) {
    for (int32_t p : {20, 61, 99}) {
        TFxFrame f(97, 61);
        f.Run(117, 4, p);
        const std::vector<uint8_t> frame = RawBytes(f.Display.get());
        int32_t W, H, X, Y, S;
        CalcProgressExtent(Rect(0, 0, 97, 61), 4, p, W, H, X, Y, S);
        const int32_t s = S / 2, X2 = X / s, Y2 = Y / s, W2 = W / s, H2 = H / s;
        HRGN all = CreateRectRgn(0, 0, 0, 0);
        for (int32_t i = 0; i <= s; ++i)
            for (int32_t j = 0; j <= s; ++j) {
                HRGN t = CreateTriangleRgn(j * W2 - X2, i * H2 - Y2, j * W2 + X2, i * H2 - Y2, j * W2 - X2,
                                           i * H2 + Y2);
                CombineRgn(all, all, t, RGN_OR);
                DeleteObject(t);
            }
        EXPECT_EQ(frame, RevealedThrough(f, all)) << p;
    }
}

TEST(PixelEffects, FadeBlendsAQuarterOfTheNewPicture) {
    TFxFrame f(30, 20, 118);
    const std::vector<uint8_t> oldBytes = RawBytes(f.Old.get()), newBytes = RawBytes(f.Image.get());
    f.Run(118, 4, 25);
    const std::vector<uint8_t> frame = RawBytes(f.Display.get());
    for (size_t i = 0; i < frame.size(); ++i)
        ASSERT_EQ(frame[i], i % 4 == 3 ? oldBytes[i] : (75 * oldBytes[i] + 25 * newBytes[i]) / 100) << i;
}

TEST(PixelEffects, FadeBlendsEveryPairOfBytesAtEveryPercentAndKeepsTheFourthByte) {
    // Pixel (x, y) of the frame holds x, y and x ^ y, of the new picture y, x and 255 - x: every pair
    // of old and new byte values meets in each colour byte. Odd widths leave a short row end.
    for (int32_t w : {256, 255}) {
        auto old = Pattern(w, 256, pf32bit, 1), image = Pattern(w, 256, pf32bit, 2);
        for (int32_t y = 0; y < 256; ++y) {
            auto* o = static_cast<uint8_t*>(old->GetScanLine(y));
            auto* n = static_cast<uint8_t*>(image->GetScanLine(y));
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t ob[4] = {uint8_t(x), uint8_t(y), uint8_t(x ^ y), 0x41};
                const uint8_t nb[4] = {uint8_t(y), uint8_t(x), uint8_t(255 - x), 0x42};
                std::copy_n(ob, 4, o + 4 * x), std::copy_n(nb, 4, n + 4 * x);
            }
        }
        const std::vector<uint8_t> oldBytes = RawBytes(old.get()), newBytes = RawBytes(image.get());
        auto frame = Pattern(w, 256, pf32bit, 1);
        for (int32_t p = 0; p <= 100; ++p) {
            BitBlt(DC(frame.get()), 0, 0, w, 256, DC(old.get()), 0, 0, SRCCOPY);
            MergeTransparent(frame.get(), image.get(), p);
            const std::vector<uint8_t> got = RawBytes(frame.get());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i],
                          i % 4 == 3 ? oldBytes[i] : ((100 - p) * oldBytes[i] + p * newBytes[i]) / 100)
                    << "width " << w << ", " << p << " %, byte " << i;
        }
    }
}

TEST(PixelEffects, PivotsTurnAboutAPointOneOutsideTheCorner) {
    const struct {
        int32_t No;
        bool AtBottom, AtRight;
    } cases[] = {{119, false, false}, {120, true, false}, {121, false, true}, {122, true, true}};
    for (const auto& c : cases) {
        TFxFrame f(50, 40, c.No);
        f.Run(c.No, 4, 30);
        const std::vector<uint8_t> frame = RawBytes(f.Display.get());
        const long double angle = 70 * Pi / 200;
        const int32_t cx = c.AtRight ? 50 : -1, cy = c.AtBottom ? 40 : -1;
        f.Reset();
        MergeRotate(f.Display.get(), f.Image.get(), cx, cy, angle);
        EXPECT_EQ(frame, RawBytes(f.Display.get())) << c.No;
        f.Reset();
        MergeRotate(f.Display.get(), f.Image.get(), c.AtRight ? 49 : 0, c.AtBottom ? 39 : 0, angle);
        EXPECT_NE(frame, RawBytes(f.Display.get())) << c.No;
    }
}

TEST(BlindEffects, RegularBlindOpensEachTwentyTwoPixelSlatByTheProgress) {
    TFxFrame f(640, 480);
    f.Run(136, 4, 50); // S 28, period 22, slats (22k, 0, 22k + 11, 480)
    ExpectFrame(
        f, [&](int32_t x, int32_t y) { return x % 22 < 11 ? NewAt(f, x, y) : OldAt(f, x, y); }, "136");
}

// A period that comes out 0 is taken as 1; its slats are 0 wide and draw nothing, in finite time.
TEST(BlindEffects, ZeroPeriodsDrawNothingInsteadOfLoopingForever) {
    TFxFrame portrait(30, 400);
    portrait.Run(136, 90, 50); // S 400 exceeds the width: W div S is 0
    ExpectFrame(
        portrait, [&](int32_t x, int32_t y) { return OldAt(portrait, x, y); }, "136 portrait");
    TFxFrame landscape(400, 30);
    landscape.Run(137, 90, 50);
    ExpectFrame(
        landscape, [&](int32_t x, int32_t y) { return OldAt(landscape, x, y); }, "137 landscape");
    TFxFrame tiny(1, 1);
    tiny.Run(138, 4, 1); // X 0
    EXPECT_TRUE(tiny.IsOld(0, 0));
}

// With S 0 (the longer side times Step below 45) the effects that divide by S or step by it take 1.
TEST(BlindEffects, ZeroStepStillDrawsEveryFrame) {
    for (int32_t no : {16, 17, 33, 34, 117, 127, 136, 137, 142, 145, 146, 147, 148}) {
        TFxFrame f(40, 30);
        const std::vector<uint8_t> image = RawBytes(f.Image.get());
        for (int32_t p : {1, 50, 99})
            f.Run(no, 1, p);
        EXPECT_EQ(RawBytes(f.Image.get()), image) << no;
    }
    TFxFrame f(40, 30);
    f.Run(16, 1, 50); // W div 1 reaches the edge: the strip is the new picture itself
    ExpectFrame(
        f, [&](int32_t x, int32_t y) { return NewAt(f, x, y); }, "16 with S 0");
}

TEST(SquareEffects, RandomSquaresAreTheSameInEveryRunAndLeaveTheSharedGeneratorAlone) {
    TFxFrame f(120, 90);
    f.Run(127, 4, 40);
    const std::vector<uint8_t> first = RawBytes(f.Display.get());
    const std::vector<bool> at40 = f.NewMask();
    for (int32_t other : {65, 123, 100, 1})
        f.Run(other, 4, 40);
    SetRandSeed(555);
    f.Run(127, 4, 40);
    EXPECT_EQ(GetRandSeed(), 555u);
    EXPECT_EQ(RawBytes(f.Display.get()), first);
    // A square once shown stays shown as the progress grows.
    f.Run(127, 4, 70);
    const std::vector<bool> at70 = f.NewMask();
    for (size_t i = 0; i < at40.size(); ++i)
        ASSERT_TRUE(!at40[i] || at70[i]) << i;
}

TEST(SquareEffects, SquaresFollowAGeneratorSeededWithTheArea) {
    TFxFrame f(120, 90);
    f.Run(127, 4, 40); // S 5, squares of side 4 on a 2-pixel grid
    const std::vector<uint8_t> frame = RawBytes(f.Display.get());
    TModelRandom model{120u * 90u};
    std::vector<TRect> squares;
    for (int32_t x = 0; x < 120; x += 2)
        for (int32_t y = 0; y < 90; y += 2)
            if (model(100) < 40) squares.push_back({x - 2, y - 2, x + 2, y + 2});
    EXPECT_EQ(frame, RevealedThrough(f, RegionOf(squares)));
}

TEST(SweepEffects, ClockwiseSweepAtAQuarterCoversTwelveToNearlyThree) {
    TFxFrame f(400, 300);
    f.Run(143, 4, 25);
    EXPECT_TRUE(f.IsNew(300, 100));
    EXPECT_TRUE(f.IsNew(205, 10));
    EXPECT_TRUE(f.IsOld(190, 100)); // left of twelve o'clock
    EXPECT_TRUE(f.IsOld(440, 145)); // below the last edge, one step short of three o'clock
    EXPECT_TRUE(f.IsOld(300, 200));
    // Exactly the 25-edge slice from twelve o'clock, with a radius of 250 that reaches the corners.
    const std::vector<uint8_t> frame = RawBytes(f.Display.get());
    EXPECT_EQ(frame, RevealedThrough(f, CreateArcRgn(200, 150, 250, -Pi / 2, 0, 25)));
    f.Run(144, 4, 25);
    EXPECT_TRUE(f.IsNew(100, 100));
    EXPECT_TRUE(f.IsOld(300, 100));
}

TEST(SweepEffects, RectangleTurnedByHalfATurnLooksUnturned) {
    TFxFrame f(400, 300);
    f.Run(149, 4, 50);
    const std::vector<uint8_t> frame = RawBytes(f.Display.get());
    EXPECT_EQ(frame, RevealedThrough(f, CreateRectRgn(100, 75, 300, 225)));
}
