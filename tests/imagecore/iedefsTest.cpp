/*
 * Checks the free helpers of the image definitions: padded row lengths, colour counts against bits
 * per pixel, set bits in channel masks, progress stepping and aborting, packed pixel records, and
 * the mapping between framework pixel formats and bit counts.
 */
#include "imagecore/iedefs.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/vcl/Graphics.h"

TEST(iedefs, RowLengthsArePaddedToWholeWords) {
    struct Case {
        int32_t width, bits, rowLen;
    };
    // 33 one-bit pixels need 5 bytes, padded to 8. 3 x 16 bits are 6 bytes, padded to 8. A zero
    // width gives 0.
    for (const Case& c : {Case{1, 1, 4}, Case{33, 1, 8}, Case{3, 24, 12}, Case{0, 24, 0}, Case{5, 8, 8},
                          Case{3, 16, 8}, Case{32, 1, 4}}) {
        EXPECT_EQ(_BitmapRowLen(c.width, c.bits), c.rowLen) << c.width << "x" << c.bits;
    }
}

TEST(iedefs, ColourCountsAndBitsPerPixel) {
    struct Case {
        int32_t colours, bits;
    };
    // The result is the fewest bits that hold the count: 17 colours need 5, 1 colour needs 0, and
    // 0 colours give -1.
    for (const Case& c :
         {Case{0, -1}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{16, 4}, Case{17, 5}, Case{256, 8}})
        EXPECT_EQ(_NColToBitsPixel(c.colours), c.bits) << c.colours;
    // Each result is 2 to the power of the product of the two arguments: 2^24, 2^1 and 2^0.
    EXPECT_EQ(_GetNumCol(8, 3), 16777216);
    EXPECT_EQ(_GetNumCol(1, 1), 2);
    EXPECT_EQ(_GetNumCol(8, 0), 1);
}

TEST(iedefs, ChannelMaskBitCounts) {
    struct Case {
        uint32_t mask;
        int32_t bits;
    };
    // Counts set bits wherever they lie: 0x07E0 has six, and 0xFFFFFFFF has all 32.
    for (const Case& c : {Case{0xF800, 5}, Case{0x07E0, 6}, Case{0x001F, 5}, Case{0, 0}, Case{0x80000000u, 1},
                          Case{0xFFFFFFFFu, 32}, Case{0xFF000000u, 8}})
        EXPECT_EQ(_GetBitCount(c.mask), c.bits) << std::hex << c.mask;
}

TEST(iedefs, ProgressStepsReportTruncatedPercentAndHonourAnEmptyHandler) {
    std::vector<int32_t> reports;
    TProgressRec rec;
    rec.OnProgress = [&](TObject*, int32_t per) { reports.push_back(per); };
    rec.PercentPerUnit = 100.0 / 3;
    for (int i = 0; i < 3; ++i)
        IEProgressStep(rec);
    // Each step reports the truncated running percentage: 33.33 gives 33 and 66.67 gives 66.
    EXPECT_EQ(reports, (std::vector<int32_t>{33, 66, 100}));

    bool abort = false;
    TProgressRec silent;
    silent.Aborting = &abort;
    // With no handler the step still advances the counter, and IESetAborting writes through the
    // Aborting pointer.
    IEProgressStep(silent);
    EXPECT_EQ(silent.Counter, 1);
    EXPECT_FALSE(IEAborting(silent));
    IESetAborting(silent);
    EXPECT_TRUE(abort);
}

TEST(iedefs, PixelRecordsArePackedAndFormatsKnowTheirBits) {
    // Four TRGB records take 12 bytes, three each, with no padding.
    EXPECT_EQ(sizeof(TRGB[4]), 12u);
    EXPECT_EQ(IEPixelFormatBitCount[ie1g], 1);
    EXPECT_EQ(IEPixelFormatBitCount[ie16g], 16);
    EXPECT_EQ(IEPixelFormatBitCount[ie24RGB], 24);
}

TEST(iedefs, FrameworkPixelFormatsAndTheirBits) {
    EXPECT_EQ(_Pixelformat2BitCount(pf15bit), 15);
    // Formats without a fixed depth give 0 bits, and a bit count with no matching format gives
    // pfCustom.
    EXPECT_EQ(_Pixelformat2BitCount(pfDevice), 0);
    EXPECT_EQ(_Pixelformat2BitCount(pfCustom), 0);
    EXPECT_EQ(_PixelFormat2RowLen(3, pf24bit), 12);
    EXPECT_EQ(_PixelFormat2RowLen(33, pf1bit), 8);
    EXPECT_EQ(_Bitcount2Pixelformat(32), pf32bit);
    EXPECT_EQ(_Bitcount2Pixelformat(12), pfCustom);
    EXPECT_EQ(_Bitcount2Pixelformat(0), pfCustom);
}
