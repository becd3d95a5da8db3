/*
 * Pins the small pixel helpers to exact values: grey weights per channel, byte order between TRGB
 * and TColor, clamping, corner ordering and integer rounding. It then checks palette search, the
 * 1-bit expansion table, 1-bit negation and the two-colour to 1-bit conversion. Each test builds
 * its own bitmaps, so the tests share no state.
 */
#include "imagecore/iepixel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "imagecore/iebitmap.h"

TEST(iepixel, ColoursAndLimits) {
    EXPECT_EQ(_RGBToGray(CreateRGB(255, 255, 255)), 255);
    // Pure red, green and blue give 53, 181 and 20, so green weighs most, and white still reaches
    // 255.
    EXPECT_EQ(_RGBToGray(CreateRGB(255, 0, 0)), 53);
    EXPECT_EQ(_RGBToGray(CreateRGB(0, 255, 0)), 181);
    EXPECT_EQ(_RGBToGray(CreateRGB(0, 0, 255)), 20);
    // Red lands in the lowest byte of the TColor: (1, 2, 3) packs to 0x030201 and unpacks back to
    // the same TRGB.
    EXPECT_EQ(TRGB2TColor(CreateRGB(1, 2, 3)), 0x030201);
    EXPECT_EQ(TColor2TRGB(0x030201), CreateRGB(1, 2, 3));
    // The answer 10 is the second argument, even though it is larger than the third.
    EXPECT_EQ(ilimit(5, 10, 3), 10);
    EXPECT_EQ(blimit(-4), 0);
    EXPECT_EQ(blimit(300), 255);
    int32_t x1 = 5, y1 = 1, x2 = 2, y2 = 7;
    // Only the x pair is out of order here, so only x1 and x2 swap: (5, 1)-(2, 7) becomes (2,
    // 1)-(5, 7).
    OrdCor(x1, y1, x2, y2);
    EXPECT_EQ((TRect{x1, y1, x2, y2}), (TRect{2, 1, 5, 7}));
    // iceil and ifloor round towards plus and minus infinity, not towards zero: -2.25 gives -2 and
    // -3 respectively.
    EXPECT_EQ(iceil(2.25L), 3);
    EXPECT_EQ(iceil(-2.25L), -2);
    EXPECT_EQ(ifloor(-2.25L), -3);
    EXPECT_EQ(ifloor(2.0L), 2);
}

// (5, 0, 5) is equally far from entry 0 and entry 1, 5 off in red and 5 in blue either way, and
// the tie goes to 0. A count of 0 still answers 0.
TEST(iepixel, NearestPaletteEntryPrefersTheLowerIndex) {
    const TRGB pal[3] = {CreateRGB(10, 0, 0), CreateRGB(0, 0, 10), CreateRGB(0, 10, 0)};
    EXPECT_EQ(_GetSimilColor(pal, 3, CreateRGB(5, 0, 5)), 0);
    EXPECT_EQ(_GetSimilColor(pal, 3, CreateRGB(0, 9, 0)), 2);
    EXPECT_EQ(_GetSimilColor(pal, 0, CreateRGB(0, 9, 0)), 0);
}

TEST(iepixel, OneBitTableAndNegation) {
    // The values fit each source bit, most significant first, spreading over three bytes: bit 7 of
    // 0x80 sets byte 0 but not byte 3, and bit 0 of 0x01 sets byte 21.
    EXPECT_EQ(C1TO24[0x80][0], 255);
    EXPECT_EQ(C1TO24[0x80][3], 0);
    EXPECT_EQ(C1TO24[0x01][21], 255);
    TIEBitmap b;
    // A width of 9 leaves one pixel in the second byte of each row; checking (8, 1) shows that
    // negation reaches that partial byte on the last row.
    b.Allocate(9, 2, ie1g);
    b.Fill(0);
    _Negative1BitEx(&b);
    EXPECT_TRUE(b.GetPixels_ie1g(8, 1));
}

// Two-colour pictures become 1-bit with the darker colour at bit 0, whichever colour came first;
// one colour, or a third anywhere, gives nothing.
TEST(iepixel, TwoColourPicturesConvertToOneBitWithTheDarkerColourAtZero) {
    const TRGB black = CreateRGB(0, 0, 0), white = CreateRGB(255, 255, 255), red = CreateRGB(200, 0, 0);
    // Row 0 holds the listed colours. Row 1 repeats them column by column for lists of two or
    // fewer, and otherwise takes the first colour throughout, so every picture has as many colours
    // as its list.
    const auto picture = [](std::initializer_list<TRGB> pixels) {
        auto b = std::make_unique<TIEBitmap>();
        b->Allocate(int32_t(pixels.size()), 2, ie24RGB);
        int32_t x = 0;
        for (TRGB c : pixels) {
            b->SetPixels_ie24RGB(x, 0, c);
            b->SetPixels_ie24RGB(x++, 1, pixels.size() > 2 ? *pixels.begin() : c);
        }
        return b;
    };
    for (bool whiteFirst : {true, false}) {
        // Both pictures hold only white and black. The expected bit is 1 exactly where the source
        // is white, so black is bit 0 whichever colour came first.
        auto source = whiteFirst ? picture({white, black, white, white}) : picture({black, white, white, black});
        TRGB c1{}, c2{};
        auto bw = _ConvertTo1bitEx(source.get(), c1, c2);
        ASSERT_TRUE(bw) << whiteFirst;
        EXPECT_EQ(bw->GetPixelFormat(), ie1g);
        EXPECT_EQ(c1, black);
        EXPECT_EQ(c2, white);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(bw->GetPixels_ie1g(x, y), source->GetPixels(x, y) == white) << x << "," << y;
    }
    TRGB c1{}, c2{};
    EXPECT_FALSE(_ConvertTo1bitEx(picture({red, red}).get(), c1, c2));
    EXPECT_FALSE(_ConvertTo1bitEx(picture({red, white, black}).get(), c1, c2));
    auto grey = picture({CreateRGB(10, 10, 10), red, red});
    ASSERT_TRUE(_ConvertTo1bitEx(grey.get(), c1, c2));
    EXPECT_EQ(c1, CreateRGB(10, 10, 10)) << "the darker colour came first: nothing is inverted";
}
