// Morphology: the worker against a direct window scan, the tie rule on colours, the edge cases of the
// four operations, their progress and their undo copies.
#include <gtest/gtest.h>

#include <algorithm>

#include "imageview/DarurIdProc.h"
#include "tests/imageview/ProcFixtures.h"

using namespace proctest;

namespace {

// One pass as written: the window scanned row by row, a pixel winning only when strictly better than the
// best so far, which starts at 0 (maximum) or 255 (minimum) with the pixel itself.
void ModelPass(TBitmap* b, int32_t k, bool Maximum, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Reads come from this unchanged copy while b is overwritten, so a pixel already written in
    // this pass never feeds a later pixel's window.
    TBitmap src;
    IECopyBitmap(b, &src);
    for (int32_t y = y1; y < y2; ++y)
        for (int32_t x = x1; x < x2; ++x) {
            // The start value is the extreme no grey can beat, and the winner starts as the pixel
            // itself. A window whose greys all equal that extreme therefore leaves the pixel's own
            // colour in place.
            int32_t best = Maximum ? 0 : 255, bx = x, by = y;
            for (int32_t dy = -k; dy <= k; ++dy)
                for (int32_t dx = -k; dx <= k; ++dx) {
                    // Positions past the rectangle are clamped to its nearest edge, so edge pixels
                    // count again instead of pixels outside it: at x = x1 with dx = -1, sx stays
                    // x1.
                    const int32_t sx = std::clamp(x + dx, x1, x2 - 1), sy = std::clamp(y + dy, y1, y2 - 1);
                    const int32_t g = _RGBToGray(At(&src, sx, sy));
                    // The strict test lets the first pixel met in row-by-row order win a tie, and
                    // the winner's whole colour is copied, not its grey.
                    if (Maximum ? g > best : g < best) {
                        best = g;
                        bx = sx;
                        by = sy;
                    }
                }
            static_cast<TRGB*>(b->GetScanLine(y))[x] = At(&src, bx, by);
        }
}

// Op 0 is one maximum pass and Op 1 one minimum pass. Op 2 runs minimum then maximum, and Op 3
// maximum then minimum. Each second pass reads the first pass's output.
void Model(TBitmap* b, int32_t k, int32_t Op, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const bool first = Op == 0 || Op == 3;
    ModelPass(b, k, first, x1, y1, x2, y2);
    if (Op >= 2) ModelPass(b, k, !first, x1, y1, x2, y2);
}

// Few grey levels, so that ties between different colours are common.
TRGB Coarse(int32_t x, int32_t y) {
    // Masking keeps r and g to 0, 64, 128 or 192 and b to 0 or 128.
    const TRGB n = Noise(x, y, 3);
    return CreateRGB(uint8_t(n.r & 0xC0), uint8_t(n.g & 0xC0), uint8_t(n.b & 0x80));
}

} // namespace

TEST(MorphFilter, MatchesTheWindowScanOnColours) {
    struct Case {
        int32_t k, Op, x1, y1, x2, y2;
    };
    // Besides plain rectangles, the cases cover a radius of 0, one below 0, a right and bottom
    // edge past the 40 x 30 picture, a radius larger than its rectangle, and a rectangle one row
    // high.
    const Case cases[] = {
        {1, 0, 0, 0, 40, 30},  {1, 1, 0, 0, 40, 30},     {2, 2, 0, 0, 40, 30}, {2, 3, 0, 0, 40, 30},
        {3, 0, 5, 4, 31, 22},  {1, 3, 5, 4, 1000, 1000}, {0, 0, 0, 0, 40, 30}, {-2, 1, 0, 0, 40, 30},
        {25, 1, 3, 3, 20, 11}, {1, 0, 0, 7, 40, 8},
    };
    for (const Case& c : cases) {
        TBitmap got, want;
        MakePicture(&got, 40, 30, Coarse);
        MakePicture(&want, 40, 30, Coarse);
        _MorphFilter(&got, c.k, c.Op, c.x1, c.y1, c.x2, c.y2, nullptr, nullptr);
        // The model receives the radius raised to 0 and the rectangle cut to the picture, while
        // the filter gets the raw values. A match shows the filter applies the same limits itself.
        Model(&want, std::max(c.k, 0), c.Op, c.x1, c.y1, std::min(c.x2, 40), std::min(c.y2, 30));
        EXPECT_TRUE(SameRows(&got, &want)) << "k " << c.k << " op " << c.Op << " x1 " << c.x1;
    }
}

TEST(MorphFilter, FirstPixelInScanOrderGivesTheColourOfATie) {
    // Equal grey values (21 x r + 71 x g + 8 x b) div 100: (100, 0, 0) and (0, 29, 9) both give 21.
    const TRGB early = CreateRGB(100, 0, 0), late = CreateRGB(0, 29, 9);
    ASSERT_EQ(_RGBToGray(early), _RGBToGray(late));
    TBitmap b;
    MakePicture(&b, 5, 5, [&](int32_t x, int32_t y) {
        return x == 3 && y == 1 ? early : (x == 1 && y == 2 ? late : CreateRGB(0, 0, 0));
    });
    // For (2,1) the window spans x 1..3 and y 0..2. Row 0 is all black, row 1 reaches early at
    // (3,1) with grey 21, and late at (1,2) in row 2 only ties it, so it does not replace early.
    _MorphFilter(&b, 1, 0, 0, 0, 5, 5, nullptr, nullptr);
    EXPECT_EQ(At(&b, 2, 1), early) << "row 0 of the window comes first";
    EXPECT_EQ(At(&b, 2, 2), early);
    EXPECT_EQ(At(&b, 2, 3), late) << "only the later pixel is in the window";
    EXPECT_EQ(At(&b, 0, 0), CreateRGB(0, 0, 0)) << "an all-0 window keeps the pixel's own colour";
}

TEST(MorphFilter, EdgeCasesOfTheOperations) {
    const TRGB black = CreateRGB(0, 0, 0), white = CreateRGB(255, 255, 255);
    auto dot = [](TRGB Ground, TRGB Dot) {
        return [=](int32_t x, int32_t y) { return x == 4 && y == 3 ? Dot : Ground; };
    };
    TBitmap b, original;
    MakePicture(&b, 9, 7, dot(black, white));
    IECopyBitmap(&b, &original);
    // A radius of 0 makes the window the pixel alone, so the picture comes back unchanged.
    _MorphFilter(&b, 0, 0, 0, 0, 9, 7, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&b, &original));
    // One maximum pass of radius 1 spreads the white dot over the 3 x 3 square around (4,3).
    _MorphFilter(&b, 1, 0, 0, 0, 9, 7, nullptr, nullptr);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 9; ++x)
            EXPECT_EQ(At(&b, x, y), std::abs(x - 4) <= 1 && std::abs(y - 3) <= 1 ? white : black);
    MakePicture(&b, 9, 7, dot(black, white));
    _MorphFilter(&b, 1, 2, 0, 0, 9, 7, nullptr, nullptr);
    EXPECT_EQ(At(&b, 4, 3), black) << "opening removes the speck";
    MakePicture(&b, 9, 7, dot(white, black));
    _MorphFilter(&b, 1, 3, 0, 0, 9, 7, nullptr, nullptr);
    EXPECT_EQ(At(&b, 4, 3), white) << "closing fills the hole";
    MakePicture(&b, 9, 7, dot(white, black));
    _MorphFilter(&b, 1, 4, 0, 0, 9, 7, nullptr, nullptr);
    EXPECT_EQ(At(&b, 4, 3), black) << "filter 4 does nothing";
}

TEST(MorphFilter, AHugeWindowActsAsTheWholeRectangle) {
    TBitmap huge, whole;
    MakePicture(&huge, 30, 20, Coarse);
    MakePicture(&whole, 30, 20, Coarse);
    // A radius of 30 already reaches every pixel of the 30 x 20 rectangle from any pixel, so a far
    // larger one has nothing more to take in.
    _MorphFilter(&huge, 100000, 3, 0, 0, 30, 20, nullptr, nullptr);
    _MorphFilter(&whole, 30, 3, 0, 0, 30, 20, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&huge, &whole));
}

TEST(MorphFilter, ProgressPerRowHalvesForTwoPasses) {
    TBitmap b;
    MakeNoise(&b, 6, 5);
    Recorder one, two, single;
    _MorphFilter(&b, 1, 0, 0, 0, 6, 5, one.Handler(), nullptr);
    EXPECT_EQ(one.Values, (std::vector<int32_t>{22, 44, 66, 88, 111})); // 100 / 4.5 per row
    // The expected values fit a step of 100 / (rows - 0.5) per row, divided by the number of
    // passes and truncated after summing. Five rows over two passes step 11.1, so the fifth report
    // is 55 and the tenth 111; the one-row rectangle below steps 200.
    _MorphFilter(&b, 1, 2, 0, 0, 6, 5, two.Handler(), nullptr);
    ASSERT_EQ(two.Values.size(), 10u);
    EXPECT_EQ(two.Values[4], 55);
    EXPECT_EQ(two.Values[9], 111);
    _MorphFilter(&b, 1, 1, 0, 2, 6, 3, single.Handler(), nullptr);
    EXPECT_EQ(single.Values, (std::vector<int32_t>{200}));
}

TEST(TDarurIdProc, MorphologySavesItsUndoCopyBeforeTheFormatTest) {
    TDarurIdProc proc(nullptr);
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetSize(6, 6);
    // Row 5 is filled with 7s so that any change made by the operations would show.
    std::memset(b.GetScanLine(5), 7, 6);
    proc.SetAttachedBitmap(&b);
    proc.SetUndoLimit(5);
    // The caption records the operation and its argument; on this 8-bit bitmap the entry is saved
    // although the row stays untouched.
    proc.Maximum(1);
    EXPECT_EQ(proc.GetUndoCaptions(0), "Maximum 1");
    EXPECT_EQ(static_cast<uint8_t*>(b.GetScanLine(5))[0], 7);
    proc.Minimum(3);
    proc.Opening(0);
    proc.Closing(12);
    // Index 0 is the newest entry, and each higher index is one operation older.
    EXPECT_EQ(proc.GetUndoCaptions(0), "Closing 12");
    EXPECT_EQ(proc.GetUndoCaptions(1), "Opening 0");
    EXPECT_EQ(proc.GetUndoCaptions(2), "Minimum 3");
}
