// The effect table, the shared drawing routines and the region builders of StageFx.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "FxFixtures.h"
#include "platform/rtl/System.h"
#include "transition/StageFx_Detail.h"

using namespace fxtest;

namespace {
// Angles throughout these tests are in radians, so Pi / 2 is a quarter turn and Pi / 4 an eighth.
constexpr long double Pi = std::numbers::pi_v<long double>;
}

// Names are compared character for character, so the listed spellings must stay exactly as they
// are. The table is indexed here by the effect number itself, 1 to 150, and the pairs 18 and 33,
// and 25 and 34, carry the same name.
TEST(StageEffects, NamesAreLookedUpByNumberWithTheirOwnSpelling) {
    const struct {
        int32_t No;
        const char* Name;
    } cases[] = {{1, "Expand from right"},
                 {18, "Expand from bottom"},
                 {25, "Expand in from top"},
                 {33, "Expand from bottom"},
                 {34, "Expand in from top"},
                 {76, "Unven shred from bottom"},
                 {118, "Fade"},
                 {134, "Push and sqeeze down"},
                 {145, "Rectangles apear from left and disapear to right"},
                 {150, "Rotational star"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(StageEffects[c.No].Name), c.Name) << c.No;
}

// The set sizes count distinct values: 150 distinct procedures, and 148 distinct names because of
// the two repeated names of the test above. Entries 18 and 33 share a name yet must keep separate
// procedures, and slot 18 must point at Effect018.
TEST(StageEffects, EveryEntryHasItsOwnProcedureAndOnlyTwoNamesRepeat) {
    std::set<TEffectProc> procs;
    std::set<std::string> names;
    for (const TEffect& e : StageEffects) {
        ASSERT_NE(e.Proc, nullptr);
        procs.insert(e.Proc);
        names.insert(e.Name);
    }
    EXPECT_EQ(procs.size(), 150u);
    EXPECT_EQ(names.size(), 148u);
    EXPECT_EQ(StageEffects[18].Proc, &Effect018);
    EXPECT_NE(StageEffects[18].Proc, StageEffects[33].Proc);
}

// The longer side takes the progress share and the shorter one is scaled from that rounded value.
// For 640 x 480 at progress 4, X = 25.6 rounds to 26, then Y = 26 * 480 / 640 = 19.5 rounds to 20.
// For 300 x 400 at 50 the roles swap, giving Y = 200 and X = 150. For 1 x 1 at 50, 0.5 rounds to
// 1. S depends on the longer side and Step, with its values fixed by these cases.
TEST(CalcProgressExtent, TakesBothExtentsFromTheLongerSide) {
    const struct {
        int32_t W, H, Step, P, X, Y, S;
    } cases[] = {
        {400, 300, 4, 50, 200, 150, 18}, {300, 400, 4, 50, 150, 200, 18},
        {640, 480, 4, 4, 26, 20, 28}, // Y = 19.5 rounds away from zero
        {40, 30, 1, 50, 20, 15, 0},   // 40 x 1 is below 45: no step share
        {1, 1, 100, 50, 1, 1, 1},
    };
    for (const auto& c : cases) {
        int32_t W, H, X, Y, S;
        CalcProgressExtent(Rect(0, 0, c.W, c.H), c.Step, c.P, W, H, X, Y, S);
        // Comparing all five outputs as one vector shows every value of a failing case at once.
        EXPECT_EQ((std::vector<int32_t>{W, H, X, Y, S}), (std::vector<int32_t>{c.W, c.H, c.X, c.Y, c.S}))
            << c.W << "x" << c.H << " step " << c.Step << " progress " << c.P;
    }
}

// Each byte becomes (old * (100 - percent) + new * percent) / 100 in integer arithmetic, except
// every fourth byte, which keeps its value from before. For example, old 200 and new 100 at 25
// give (15000 + 2500) / 100 = 175.
TEST(MergeTransparent, BlendsTheColourBytesAndNeverTouchesTheFourth) {
    auto src = Pattern(7, 5, pf32bit, 2);
    for (int32_t percent : {0, 25, 100}) {
        // The destination is rebuilt for each percentage so every blend starts from the same old
        // picture.
        auto dest = Pattern(7, 5, pf32bit, 1);
        const std::vector<uint8_t> before = RawBytes(dest.get()), s = RawBytes(src.get());
        MergeTransparent(dest.get(), src.get(), percent);
        const std::vector<uint8_t> after = RawBytes(dest.get());
        for (size_t i = 0; i < after.size(); ++i) {
            const int expected =
                i % 4 == 3 ? before[i] : (before[i] * (100 - percent) + s[i] * percent) / 100;
            ASSERT_EQ(after[i], expected) << "percent " << percent << " byte " << i;
        }
    }
}

// A percentage of 250 behaves as 100, leaving the source's pixels, and -40 behaves as 0, leaving
// the destination as it was; only row 2 is checked.
TEST(MergeTransparent, PercentagesBeyondTheScaleAreHeldToIt) {
    auto src = Pattern(5, 3, pf32bit, 2);
    auto over = Pattern(5, 3, pf32bit, 1), under = Pattern(5, 3, pf32bit, 1);
    MergeTransparent(over.get(), src.get(), 250);
    MergeTransparent(under.get(), src.get(), -40);
    for (int32_t x = 0; x < 5; ++x) {
        EXPECT_EQ(PixelAt(over.get(), x, 2), PixelAt(src.get(), x, 2));
        // A fresh Pattern with the destination's arguments serves as the unchanged picture, which
        // relies on Pattern giving equal pixels for equal arguments.
        EXPECT_EQ(PixelAt(under.get(), x, 2), PixelAt(Pattern(5, 3, pf32bit, 1).get(), x, 2));
    }
}

// A 24-bit source leaves the 32-bit destination unchanged. A smaller 32-bit source is blended only
// where it overlaps: at 100, pixel (2, 1) inside the 3 x 2 source is copied, while (3, 1) just
// outside keeps its old value.
TEST(MergeTransparent, LeavesPicturesOfOtherDepthsAndSizesInBounds) {
    auto dest = Pattern(6, 4, pf32bit, 1);
    auto small = Pattern(3, 2, pf32bit, 2);
    auto rgb = Pattern(6, 4, pf24bit, 2);
    const std::vector<uint8_t> before = RawBytes(dest.get());
    MergeTransparent(dest.get(), rgb.get(), 50);
    EXPECT_EQ(RawBytes(dest.get()), before);
    MergeTransparent(dest.get(), small.get(), 100);
    EXPECT_EQ(PixelAt(dest.get(), 2, 1), PixelAt(small.get(), 2, 1));
    EXPECT_EQ(PixelAt(dest.get(), 3, 1), PixelAt(Pattern(6, 4, pf32bit, 1).get(), 3, 1));
}

// The pivot (-1, -1) lies just outside the top left corner, so a quarter turn swings the whole
// source off the picture and leaves the destination's bytes as they were. Angle 0 reproduces the
// source byte for byte.
TEST(MergeRotate, AngleZeroCopiesTheSourceAndAQuarterTurnMissesIt) {
    auto src = Pattern(9, 6, pf32bit, 2);
    auto dest = Pattern(9, 6, pf32bit, 1);
    const std::vector<uint8_t> old = RawBytes(dest.get());
    MergeRotate(dest.get(), src.get(), -1, -1, Pi / 2);
    EXPECT_EQ(RawBytes(dest.get()), old);
    MergeRotate(dest.get(), src.get(), -1, -1, 0);
    EXPECT_EQ(RawBytes(dest.get()), RawBytes(src.get()));
}

// Offsets beyond the signed 16-bit range would wrap around onto pixels near the pivot; they count as
// outside the picture instead.
TEST(MergeRotate, OffsetsBeyondSixteenBitsFallOutsideThePicture) {
    // At 65600 pixels wide, a 16-bit offset would wrap: x = 65541 is 65536 + 5 and would alias to
    // offset 5 beside the pivot. The checks expect it, like 32768 and the last column, to keep the
    // old picture, while 100 and 32767 are copied.
    const int32_t w = 65600;
    auto src = Pattern(w, 1, pf32bit, 2);
    auto dest = Pattern(w, 1, pf32bit, 1);
    MergeRotate(dest.get(), src.get(), 0, 0, 0);
    EXPECT_EQ(PixelAt(dest.get(), 100, 0), PixelAt(src.get(), 100, 0));
    EXPECT_EQ(PixelAt(dest.get(), 32767, 0), PixelAt(src.get(), 32767, 0));
    // A fresh Pattern(w, 1, pf32bit, 1) stands for the destination as it was before the call.
    auto old = Pattern(w, 1, pf32bit, 1);
    for (int32_t x : {32768, 65536 + 5, w - 1})
        EXPECT_EQ(PixelAt(dest.get(), x, 0), PixelAt(old.get(), x, 0)) << x;
}

TEST(MirrorCopyRect, MirrorsWithEdgesMovedOutwardByOnePixel) {
    auto image = Pattern(20, 5, pf24bit, 2);
    auto viaRoutine = Pattern(20, 5, pf32bit, 1);
    auto viaCopy = Pattern(20, 5, pf32bit, 1);
    // The routine mirrors horizontally into columns 0 to 10. The reference StretchBlt starts at 11
    // with width -12, so it mirrors across columns -1 to 10, one pixel past each edge of the
    // target, and the two results must match byte for byte.
    MirrorCopyRect(viaRoutine->GetCanvas(), Rect(0, 0, 10, 5), image.get(), Rect(10, 0, 20, 5), true, false);
    StretchBlt(DC(viaCopy.get()), 11, 0, -12, 5, DC(image.get()), 10, 0, 10, 5, SRCCOPY);
    EXPECT_EQ(RawBytes(viaRoutine.get()), RawBytes(viaCopy.get()));
    // Mirrored: the source's right columns land at the left.
    const int32_t left = NewColumnOf(PixelAt(viaRoutine.get(), 0, 2)),
                  right = NewColumnOf(PixelAt(viaRoutine.get(), 9, 2));
    // Column 0 must come from the source's right end (column 18 or beyond) and column 9 from its
    // left end (10 to 12); the spread allows for the one-pixel widening.
    EXPECT_GE(left, 18);
    EXPECT_LE(right, 12);
    EXPECT_GE(right, 10);
}

TEST(MirrorCopyRect, CutsTheSourceToTheBitmap) {
    auto image = Pattern(20, 6, pf24bit, 2);
    auto viaRoutine = Pattern(20, 6, pf32bit, 1);
    auto viaCopy = Pattern(20, 6, pf32bit, 1);
    // The source rectangle (15, -3)-(30, 4) is cut to the 20 x 6 bitmap, leaving columns 15 to 20
    // and rows 0 to 4. Only the mirrored axis widens: the reference draws rows 0 to 6 upwards from
    // 6 for target rows 1 to 5, while the columns stay 2 to 8.
    MirrorCopyRect(viaRoutine->GetCanvas(), Rect(2, 1, 8, 5), image.get(), Rect(15, -3, 30, 4), false, true);
    StretchBlt(DC(viaCopy.get()), 2, 6, 6, -6, DC(image.get()), 15, 0, 5, 4, SRCCOPY);
    EXPECT_EQ(RawBytes(viaRoutine.get()), RawBytes(viaCopy.get()));
}

TEST(RotatePoints, TurnsAboutTheCentreAndRoundsToTheNearestPixel) {
    TPoint p[3] = {{10, 0}, {0, 0}, {3, 2}};
    // The second argument acts as the last index rather than a count: 2 turns all three points of
    // p, and 1 turns both points of q. The turn takes (x, y) to (x cos a - y sin a, x sin a + y
    // cos a), so (3, 2) goes to (-2, 3) at a quarter turn.
    RotatePoints(p, 2, 0, 0, Pi / 2);
    EXPECT_EQ(p[0], Point(0, 10));
    EXPECT_EQ(p[1], Point(0, 0));
    EXPECT_EQ(p[2], Point(-2, 3));
    // 45 degrees: (1, 0) goes to (0.71, 0.71) and (5, 5) to (0, 7.07).
    TPoint q[2] = {{1, 0}, {5, 5}};
    RotatePoints(q, 1, 0, 0, Pi / 4);
    EXPECT_EQ(q[0], Point(1, 1));
    EXPECT_EQ(q[1], Point(0, 7));
}

TEST(EffectExpressions, FollowTheTablesArithmetic) {
    using stagefx::TExpr;
    // A number written before a variable or bracket is a product, as in 2W or 9(W-X). Division is
    // in integers, truncating toward zero: (X-W)/2 is -299 / 2 = -149, 9(W-X)/5 is 2691 / 5 = 538,
    // W/S is 400 / 18 = 22, and X+2roll(X, W) is 101 + 2 * 40 = 181.
    stagefx::TVars v;
    v.v[stagefx::vW] = 400;
    v.v[stagefx::vH] = 300;
    v.v[stagefx::vX] = 101;
    v.v[stagefx::vY] = 76;
    v.v[stagefx::vS] = 18;
    const struct {
        const char* Text;
        int32_t Value;
    } cases[] = {{"2W-X", 699},
                 {"-2W", -800},
                 {"(X-W)/2", -149},
                 {"9(W-X)/5", 538},
                 {"3W/2-X", 499},
                 {"W-X/2-1", 349},
                 {"W/S", 22},
                 {"min(X+W/S, W)", 123},
                 {"max(W-X-W/S, 0)", 277},
                 {"X+2roll(X, W)", 181},
                 {"H/2+Y", 226}};
    for (const auto& c : cases)
        EXPECT_EQ(TExpr::Parse(c.Text).Eval(v), c.Value) << c.Text;
    // Transposed swaps W with H and X with Y in the text; an unknown name such as Q makes Parse
    // throw std::logic_error.
    EXPECT_EQ(stagefx::Transposed("W-X, 0, 2W-X, H"), "H-Y, 0, 2H-Y, W");
    EXPECT_THROW(TExpr::Parse("W+Q"), std::logic_error);
}

// With W = 400 the fold width rises by half of X (79 gives 39), holds at a tenth of W, 40, from X
// = 80 to 320, then falls by half of the distance left (321 gives 39, 399 gives 0).
TEST(EffectExpressions, FoldWidthGrowsStaysATenthAndShrinks) {
    const struct {
        int32_t X, D;
    } cases[] = {{0, 0}, {1, 0}, {79, 39}, {80, 40}, {200, 40}, {320, 40}, {321, 39}, {399, 0}, {400, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(stagefx::RollWidth(c.X, 400), c.D) << c.X;
}

namespace {
// The part of a region inside a W x H picture (the bars run one band past the edge).
HRGN Inside(HRGN rgn, int32_t W, int32_t H) {
    // The region is clipped in place and the same handle returned, so the region passed in is
    // changed too.
    HRGN picture = CreateRectRgn(0, 0, W, H);
    CombineRgn(rgn, rgn, picture, RGN_AND);
    DeleteObject(picture);
    return rgn;
}
} // namespace

// In these cases bars are five pixels thick. On a 100 x 20 picture, extent 50 brings the even bars
// (rows 0 to 5 and 10 to 15) in from the right to x = 50. Extent 150 has them complete and the odd
// bars 50 pixels in, so the extent runs to twice the width. The column call at 8 on 10 x 20 fills
// columns 0 to 5 from y = 12 down.
TEST(CreateBarsRgn, EvenBarsSlideInFirstThenTheOddOnes) {
    EXPECT_TRUE(SameRegion(Inside(CreateBarsRgn(50, 0, 100, 20, 0, 1, 0), 100, 20),
                           RegionOf({{50, 0, 100, 5}, {50, 10, 100, 15}})));
    EXPECT_TRUE(
        SameRegion(Inside(CreateBarsRgn(150, 0, 100, 20, 0, 1, 0), 100, 20),
                   RegionOf({{0, 0, 100, 5}, {0, 10, 100, 15}, {50, 5, 100, 10}, {50, 15, 100, 20}})));
    // Kind 2 from the left, second phase; kind 3 even rows from the right and odd from the left.
    EXPECT_TRUE(SameRegion(Inside(CreateBarsRgn(130, 0, 100, 10, 0, 2, 0), 100, 10),
                           RegionOf({{0, 0, 100, 5}, {0, 5, 30, 10}})));
    EXPECT_TRUE(SameRegion(Inside(CreateBarsRgn(40, 0, 100, 10, 0, 3, 0), 100, 10),
                           RegionOf({{60, 0, 100, 5}, {0, 5, 40, 10}})));
    // Columns: kind 1 from the bottom.
    EXPECT_TRUE(SameRegion(Inside(CreateBarsRgn(0, 8, 10, 20, 0, 0, 1), 10, 20), RegionOf({{0, 12, 5, 20}})));
}

// At extent 90 the even bars are 10 pixels short of full width. A step of 20 covers that gap and
// snaps them to full width; a step of 5 does not, leaving them starting at x = 10.
TEST(CreateBarsRgn, SnapsTheEvenBarsToFullWidthWithinAStepOfTheEdge) {
    EXPECT_TRUE(SameRegion(Inside(CreateBarsRgn(90, 0, 100, 20, 20, 1, 0), 100, 20),
                           RegionOf({{0, 0, 100, 5}, {0, 10, 100, 15}})));
    EXPECT_TRUE(SameRegion(Inside(CreateBarsRgn(90, 0, 100, 20, 5, 1, 0), 100, 20),
                           RegionOf({{10, 0, 100, 5}, {10, 10, 100, 15}})));
}

namespace {
// The row strips of CreateShredRgn as written, from the model generator.
std::vector<TRect> ModelShredRows(int32_t A, int32_t W, int32_t H, int32_t kind, TModelRandom& rnd) {
    std::vector<TRect> r;
    // The jitter range is W / 7 while the extent is short of W, and 0 once it reaches W.
    const int32_t J = A < W ? W / 7 : 0;
    for (int32_t i = 0; i < H; i += 5) {
        // Each strip is extended by H % 5 so that the strips reach the bottom whatever H is: H =
        // 23 gives strips starting at 0, 5, ..., 20 with bottoms 8, 13, ..., 28.
        const int32_t b = i + 5 + H % 5;
        // Four values are drawn for every strip, even when the kind uses only two, so the
        // generator stays in step with CreateShredRgn.
        const int32_t r1 = rnd(J), r2 = rnd(J), r3 = rnd(J), r4 = rnd(J);
        if (kind == 1) r.push_back({W - A + r1 - r2, i, W, b});
        if (kind == 2) r.push_back({0, i, A + r1 - r2, b});
        if (kind == 3) {
            // Kind 3 opens from the centre outward, each half taking half of the jittered extent;
            // kind 4 below closes from both edges inward.
            r.push_back({(W - A + r1 - r2) / 2, i, W / 2, b});
            r.push_back({W / 2, i, (W + A + r3 - r4) / 2, b});
        }
        if (kind == 4) {
            r.push_back({W - (A + r1 - r2) / 2, i, W, b});
            r.push_back({0, i, (A + r3 - r4) / 2, b});
        }
    }
    return r;
}
} // namespace

TEST(CreateShredRgn, DrawsFourJittersPerStripInOrder) {
    for (int32_t kind = 1; kind <= 4; ++kind) {
        // Seeding the global generator and the model alike, then comparing seeds afterwards,
        // checks that CreateShredRgn draws exactly as many values as the model, not just that the
        // shapes agree.
        SetRandSeed(12345u + uint32_t(kind));
        TModelRandom model{GetRandSeed()};
        HRGN rgn = CreateShredRgn(60, 0, 140, 23, kind, 0);
        EXPECT_TRUE(SameRegion(rgn, RegionOf(ModelShredRows(60, 140, 23, kind, model)))) << kind;
        EXPECT_EQ(GetRandSeed(), model.Seed) << kind;
    }
    // Columns are the rows turned: kind 1 comes up from the bottom.
    SetRandSeed(99);
    TModelRandom model{99};
    std::vector<TRect> turned;
    for (const TRect& r : ModelShredRows(12, 30, 40, 1, model))
        turned.push_back({r.Top, r.Left, r.Bottom, r.Right});
    EXPECT_TRUE(SameRegion(CreateShredRgn(0, 12, 40, 30, 0, 1), RegionOf(turned)));
}

TEST(CreateShredRgn, CompleteExtentHasNoJitterButStillAdvancesTheGenerator) {
    SetRandSeed(7);
    // With the extent equal to the width the jitter range is 0, yet 20 rows give four strips of
    // four draws each, so the model makes 16 draws of 0 to reach the generator's state.
    TModelRandom model{7};
    for (int i = 0; i < 4 * 4; ++i)
        model(0);
    EXPECT_TRUE(SameRegion(CreateShredRgn(50, 0, 50, 20, 1, 0), RegionOf({{0, 0, 50, 20}})));
    EXPECT_EQ(GetRandSeed(), model.Seed);
}

TEST(CreateSpeckleRgn, FringeCellsFollowTheDrawsFromTheFarthestIn) {
    const int32_t A = 50, W = 400, H = 30;
    SetRandSeed(4242);
    TModelRandom model{4242};
    HRGN rgn = CreateSpeckleRgn(A, 0, W, H, 1, 0);
    // For W = 400: band is 40, cell size c is max(2, 2) = 2, N is 20 fringe cells, and T is (120 /
    // 2) / 4 = 15. Rows advance by c / 2 = 1 and are c tall, so they overlap.
    const int32_t band = W / 10, c = std::max(band / 20, 2), N = band / c, T = ((3 * band) / c) / 4;
    std::vector<TRect> pieces;
    for (int32_t y = 0; y < H; y += c / 2) {
        pieces.push_back({W - A, y, W, y + c});
        // Cells are visited from the farthest, k = 20, inward. A cell is kept when its draw is at
        // most 1 for k up to T, and only when its draw is 0 beyond T.
        for (int32_t k = N; k >= 1; --k)
            if (model(k) <= (T >= k ? 1 : 0)) pieces.push_back({W - A - k * c, y, W - A - k * c + c, y + c});
    }
    EXPECT_TRUE(SameRegion(rgn, RegionOf(pieces)));
    EXPECT_EQ(GetRandSeed(), model.Seed);
}

TEST(CreateSpeckleRgn, CompleteFrontHasNoFringeAndCoversThePicture) {
    const uint32_t seed = GetRandSeed();
    // The column front at 30 equals the picture's height, so no fringe value is drawn and the seed
    // stays put. Subtracting the region from the picture then leaves nothing.
    HRGN rgn = CreateSpeckleRgn(0, 30, 40, 30, 0, 2);
    EXPECT_EQ(GetRandSeed(), seed);
    HRGN picture = CreateRectRgn(0, 0, 40, 30);
    EXPECT_EQ(CombineRgn(picture, picture, rgn, RGN_DIFF), NULLREGION);
    DeleteObject(picture);
    DeleteObject(rgn);
}

TEST(CreateArcRgn, SliceEndsOneStepShortOfItsEndAngle) {
    // With one step the slice has only the centre and one arc point, so its region is empty; a
    // step count of 0, further down, is empty too.
    HRGN degenerate = CreateArcRgn(50, 50, 71, -Pi / 2, -Pi / 2 + Pi / 50, 1);
    RECT box;
    EXPECT_EQ(GetRgnBox(degenerate, &box), NULLREGION);
    DeleteObject(degenerate);
    // The quarter of effect 143 at progress 25 on 400 x 300: 26 points, the last at 86.4 degrees.
    std::vector<TPoint> points{{200, 150}};
    // The angle starts at -90 degrees and advances by a quarter turn over 25, which is 3.6
    // degrees. The first point is (200, -100), straight above the centre. The last, 3.6 degrees
    // short of 0, is (200 + 249.5, 150 - 15.7), rounded to (450, 134).
    long double a = -Pi / 2;
    for (int32_t i = 0; i < 25; ++i, a += (Pi / 2) / 25) {
        points.push_back({200 + int32_t(Round(250 * std::cos(a))), 150 + int32_t(Round(250 * std::sin(a)))});
    }
    ASSERT_EQ(points.size(), 26u);
    EXPECT_EQ(points[1], Point(200, -100));
    EXPECT_EQ(points[25], Point(450, 134));
    EXPECT_TRUE(SameRegion(CreateArcRgn(200, 150, 250, -Pi / 2, 0, 25),
                           CreatePolygonRgn(points.data(), 26, WINDING)));
    HRGN none = CreateArcRgn(200, 150, 250, 0, 1, 0);
    EXPECT_EQ(GetRgnBox(none, &box), NULLREGION);
    DeleteObject(none);
}

TEST(CreateTriangleRgn, IsThePolygonOfTheThreePoints) {
    const TPoint p[3] = {{0, 0}, {40, 0}, {0, 30}};
    EXPECT_TRUE(SameRegion(CreateTriangleRgn(0, 0, 40, 0, 0, 30), CreatePolygonRgn(p, 3, WINDING)));
}

TEST(RepeatRgn, EqualsJoiningEveryCopyOneByOne) {
    const TPoint p[3] = {{0, 0}, {7, 0}, {0, 5}};
    HRGN shape = CreatePolygonRgn(p, 3, WINDING);
    for (int32_t count = 0; count <= 9; ++count) {
        // Copy k, offset by (4k, 3k), is joined one at a time as the reference. Count 0 gives an
        // empty region, which RepeatRgn must match as well.
        HRGN naive = CreateRectRgn(0, 0, 0, 0);
        for (int32_t k = 0; k < count; ++k) {
            HRGN copy = CreateRectRgn(0, 0, 0, 0);
            CombineRgn(copy, shape, nullptr, RGN_COPY);
            OffsetRgn(copy, 4 * k, 3 * k);
            CombineRgn(naive, naive, copy, RGN_OR);
            DeleteObject(copy);
        }
        EXPECT_TRUE(SameRegion(stagefx::RepeatRgn(shape, count, 4, 3), naive)) << count;
    }
    DeleteObject(shape);
}
