// Shen-Castan edges and the Hough skew detection: the square's outline, the result's white column and
// row, hysteresis and thinning, sizes the filter leaves open, the skew of ruled pages and its refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "imageview/DarurIdProc.h"
#include "tests/imageview/ProcFixtures.h"

using namespace proctest;

namespace {

const TRGB kBlack = CreateRGB(0, 0, 0), kWhite = CreateRGB(255, 255, 255);

void Square(TBitmap* b) {
    MakePicture(b, 120, 120, [](int32_t x, int32_t y) {
        return x >= 30 && x < 90 && y >= 30 && y < 90 ? kBlack : kWhite;
    });
}

int32_t BlackCount(TBitmap* b) {
    int32_t n = 0;
    for (int32_t y = 0; y < b->GetHeight(); ++y)
        for (int32_t x = 0; x < b->GetWidth(); ++x)
            n += !BitAt(b, x, y);
    return n;
}

TBitmap* Edges(TBitmap* b, double Ratio, double Smoothing, int32_t Window, int32_t Thin, bool Hysteresis) {
    TProgressRec none;
    _IEEdgeDetect_ShenCastan(b, b, Ratio, Smoothing, Window, Thin, Hysteresis, none);
    return b;
}

// Lines of a ruled page at SlopeDegrees, drawn one pixel thick. Their staircases can tie the angle one
// step below with the slope itself, and the first row of a tie wins: within one step.
void RuledPage(TBitmap* b, int32_t Width, int32_t Height, double SlopeDegrees) {
    const double t = std::tan(SlopeDegrees * 3.14159265358979 / 180);
    MakeOneBit(b, Width, Height, [&](int32_t x, int32_t y) {
        for (int32_t line = 40; line < Height - 20; line += 60)
            if (x >= 20 && x < Width - 20 && int32_t(std::floor(line + (x - 20) * t + 0.5)) == y)
                return false;
        return true;
    });
}

} // namespace

TEST(ShenCastan, OutlinesASquareWithItsOutermostRing) {
    TBitmap b;
    Square(&b);
    Edges(&b, 0.99, 0.9, 7, 0, true);
    ASSERT_EQ(b.GetPixelFormat(), pf1bit);
    ASSERT_EQ(b.GetWidth(), 120);
    for (int32_t y = 0; y < 120; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const bool inside = x >= 30 && x < 90 && y >= 30 && y < 90;
            const bool ring = inside && (x == 30 || x == 89 || y == 30 || y == 89);
            ASSERT_EQ(BitAt(&b, x, y), !ring) << x << "," << y;
        }
    // Without hysteresis the square's gradients are all above the one threshold: the same ring.
    TBitmap plain;
    Square(&plain);
    EXPECT_EQ(BlackCount(Edges(&plain, 0.99, 0.9, 7, 0, false)), 236);
    // Thinning by 2 keeps every other pixel of the one path around the ring, and its last.
    TBitmap thin;
    Square(&thin);
    Edges(&thin, 0.99, 0.9, 7, 2, true);
    EXPECT_EQ(BlackCount(&thin), 119);
    EXPECT_FALSE(BitAt(&thin, 30, 30));
    EXPECT_TRUE(BitAt(&thin, 31, 30) != BitAt(&thin, 32, 30));
}

TEST(ShenCastan, KeepsColumnZeroAndTheLastRowWhite) {
    // Dark left column and bottom row: edges would lie there if they were written.
    TBitmap b;
    MakePicture(&b, 40, 30, [](int32_t x, int32_t y) { return x < 1 || y > 27 ? kBlack : Noise(x, y); });
    Edges(&b, 0.5, 0.5, 5, 0, true);
    ASSERT_EQ(b.GetPixelFormat(), pf1bit);
    EXPECT_GT(BlackCount(&b), 0);
    for (int32_t y = 0; y < 30; ++y)
        EXPECT_TRUE(BitAt(&b, 0, y)) << y;
    for (int32_t x = 0; x < 40; ++x)
        EXPECT_TRUE(BitAt(&b, x, 29)) << x;
}

TEST(ShenCastan, SizesAndSettingsTheFilterLeavesOpen) {
    struct Case {
        int32_t W, H, Window;
        double Smoothing;
        bool Changes;
    };
    const Case cases[] = {{1, 1, 7, 0.9, true},   {10, 10, 7, 0.9, true},  {26, 300, 7, 0.9, true},
                          {40, 40, 0, 0.9, true}, {40, 40, 99, 0.9, true}, {40, 40, 7, 0, false},
                          {40, 40, 7, 1, false},  {40, 40, 7, 1.5, false}};
    for (const Case& c : cases) {
        TBitmap b;
        MakeNoise(&b, c.W, c.H);
        Edges(&b, 0.9, c.Smoothing, c.Window, 0, true);
        EXPECT_EQ(b.GetPixelFormat() == pf1bit, c.Changes) << c.W << "x" << c.H << " " << c.Window;
        EXPECT_EQ(b.GetWidth(), c.W);
        EXPECT_EQ(b.GetHeight(), c.H);
    }
    // A picture narrower than the border repeats: a 10-pixel tile gives the edges of a 40-pixel one.
    TBitmap small, large;
    MakePicture(&small, 10, 10, [](int32_t x, int32_t y) { return x < 5 && y < 4 ? kBlack : kWhite; });
    MakePicture(&large, 40, 40,
                [](int32_t x, int32_t y) { return x % 10 < 5 && y % 10 < 4 ? kBlack : kWhite; });
    Edges(&small, 0.99, 0.9, 7, 0, true);
    Edges(&large, 0.99, 0.9, 7, 0, true);
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 1; x < 10; ++x)
            EXPECT_EQ(BitAt(&small, x, y), BitAt(&large, x + 10, y + 10)) << x << "," << y;
}

TEST(TDarurIdProc, EdgeDetectionOnlyTouchesTrueColourPictures) {
    TDarurIdProc proc(nullptr);
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetSize(30, 30);
    proc.SetAttachedBitmap(&b);
    proc.EdgeDetect_ShenCastan(0.99, 0.9, 7, 0, true);
    EXPECT_FALSE(proc.GetCanUndo());
    EXPECT_EQ(b.GetPixelFormat(), pf8bit);
    Square(&b);
    proc.EdgeDetect_ShenCastan(0.99, 1.5, 7, 0, true);
    EXPECT_FALSE(proc.GetCanUndo()) << "a smoothing the filter cannot use";
    Recorder rec;
    proc.OnProgress = rec.Handler();
    proc.EdgeDetect_ShenCastan(0.99, 0.9, 7, 0, true);
    EXPECT_EQ(proc.GetUndoCaptions(0), "EdgeDetect");
    EXPECT_EQ(b.GetPixelFormat(), pf1bit);
    EXPECT_EQ(BlackCount(&b), 236);
    EXPECT_EQ(rec.Values, (std::vector<int32_t>{16, 33, 50, 66, 83, 100}));
}

TEST(Hough, FindsTheSkewOfRuledPages) {
    struct Case {
        double Slope;
        int32_t Range;
        double Precision, Want;
    };
    const Case cases[] = {{3, 40, 0.1, 3}, {3, 10, 1, 3}, {-2, 20, 0.2, -2}, {0, 10, 1, 0}};
    for (const Case& c : cases) {
        TBitmap b;
        RuledPage(&b, 400, 300, c.Slope);
        TProgressRec none;
        EXPECT_NEAR(_iehough(&b, none, c.Range, c.Precision), c.Want, c.Precision + 1e-9)
            << c.Slope << " " << c.Precision;
    }
    // The precision keeps one decimal: 0.25 works in fifths of a degree, as 0.2 does.
    TBitmap b;
    RuledPage(&b, 400, 300, 1.5);
    TProgressRec none;
    const double fifths = _iehough(&b, none, 20, 0.2);
    EXPECT_NEAR(fifths, 1.5, 0.11);
    EXPECT_EQ(_iehough(&b, none, 20, 0.25), fifths);
    EXPECT_NEAR(_iehough(&b, none, 20, 0.1), 1.5, 0.11);
}

TEST(Hough, RefusalsAndEmptyAccumulatorsGiveZero) {
    TBitmap page, white, corners, colour;
    RuledPage(&page, 200, 150, 3);
    MakeOneBit(&white, 50, 40, [](int32_t, int32_t) { return true; });
    // Every pixel black: the corners' separately rounded terms fall one cell outside the accumulator at
    // some angles, and those votes are dropped.
    MakeOneBit(&corners, 4, 4, [](int32_t, int32_t) { return false; });
    MakeNoise(&colour, 20, 20);
    TProgressRec none;
    struct Case {
        TBitmap* Bitmap;
        int32_t Range;
        double Precision;
    };
    const Case zero[] = {{&page, 40, 0.05}, {&page, 40, 1.5},  {&page, -1, 0.1},  {&page, 181, 0.1},
                         {&page, 0, 0.1},   {&white, 40, 0.1}, {&colour, 40, 0.1}};
    for (const Case& c : zero)
        EXPECT_EQ(_iehough(c.Bitmap, none, c.Range, c.Precision), 0) << c.Range << " " << c.Precision;
    EXPECT_TRUE(std::isfinite(_iehough(&corners, none, 180, 0.1)));
    Recorder rec;
    none.OnProgress = rec.Handler();
    _iehough(&page, none, 10, 1);
    ASSERT_EQ(rec.Values.size(), 150u);
    EXPECT_EQ(rec.Values.back(), 99);
}

TEST(TDarurIdProc, SkewDetectionReadsEveryPathWithoutChangingThePicture) {
    TDarurIdProc proc(nullptr);
    EXPECT_EQ(proc.SkewDetection(0, 40, 0.1, false), 0);
    TBitmap page, original;
    RuledPage(&page, 400, 300, 3);
    IECopyBitmap(&page, &original);
    proc.SetAttachedBitmap(&page);
    EXPECT_NEAR(proc.SkewDetection(0, 40, 0.1, false), 3, 0.11);
    EXPECT_NEAR(proc.SkewDetection(400, 40, 0.1, true), 3, 0.21);
    EXPECT_NEAR(proc.SkewDetection(200, 40, 0.1, false), 3, 0.21);
    EXPECT_NEAR(proc.SkewDetection(200, 40, 0.1, true), 3, 0.31);
    EXPECT_TRUE(SameRows(&page, &original));
    EXPECT_FALSE(proc.GetCanUndo());
    // Colour and 8-bit pictures go through the edge detector, at their width or resampled.
    TBitmap colour;
    MakePicture(&colour, 400, 300,
                [&](int32_t x, int32_t y) { return BitAt(&original, x, y) ? kWhite : kBlack; });
    proc.SetAttachedBitmap(&colour);
    EXPECT_NEAR(proc.SkewDetection(0, 40, 0.1, false), 3, 0.21);
    EXPECT_NEAR(proc.SkewDetection(200, 40, 0.1, false), 3, 0.31);
    colour.SetPixelFormat(pf8bit);
    EXPECT_NEAR(proc.SkewDetection(0, 40, 0.1, false), 3, 0.21);
}
