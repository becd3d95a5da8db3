#include "imagecore/iepixel.h"

#include <gtest/gtest.h>

#include "imagecore/iebitmap.h"

TEST(iepixel, ColoursAndLimits) {
    EXPECT_EQ(_RGBToGray(CreateRGB(255, 255, 255)), 255);
    EXPECT_EQ(_RGBToGray(CreateRGB(255, 0, 0)), 53);
    EXPECT_EQ(_RGBToGray(CreateRGB(0, 255, 0)), 181);
    EXPECT_EQ(_RGBToGray(CreateRGB(0, 0, 255)), 20);
    EXPECT_EQ(TRGB2TColor(CreateRGB(1, 2, 3)), 0x030201);
    EXPECT_EQ(TColor2TRGB(0x030201), CreateRGB(1, 2, 3));
    EXPECT_EQ(ilimit(5, 10, 3), 10);
    EXPECT_EQ(blimit(-4), 0);
    EXPECT_EQ(blimit(300), 255);
    int32_t x1 = 5, y1 = 1, x2 = 2, y2 = 7;
    OrdCor(x1, y1, x2, y2);
    EXPECT_EQ((TRect{x1, y1, x2, y2}), (TRect{2, 1, 5, 7}));
    EXPECT_EQ(iceil(2.25L), 3);
    EXPECT_EQ(iceil(-2.25L), -2);
    EXPECT_EQ(ifloor(-2.25L), -3);
    EXPECT_EQ(ifloor(2.0L), 2);
}

TEST(iepixel, NearestPaletteEntryPrefersTheLowerIndex) {
    const TRGB pal[3] = {CreateRGB(10, 0, 0), CreateRGB(0, 0, 10), CreateRGB(0, 10, 0)};
    EXPECT_EQ(_GetSimilColor(pal, 3, CreateRGB(5, 0, 5)), 0);
    EXPECT_EQ(_GetSimilColor(pal, 3, CreateRGB(0, 9, 0)), 2);
    EXPECT_EQ(_GetSimilColor(pal, 0, CreateRGB(0, 9, 0)), 0);
}

TEST(iepixel, OneBitTableAndNegation) {
    EXPECT_EQ(C1TO24[0x80][0], 255);
    EXPECT_EQ(C1TO24[0x80][3], 0);
    EXPECT_EQ(C1TO24[0x01][21], 255);
    TIEBitmap b;
    b.Allocate(9, 2, ie1g);
    b.Fill(0);
    _Negative1BitEx(&b);
    EXPECT_TRUE(b.GetPixels_ie1g(8, 1));
}
