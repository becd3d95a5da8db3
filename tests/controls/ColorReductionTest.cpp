// Colour reduction to bitmap file images: the histogram's mask rule and palette order, the median cut of
// one colour, the tripel pattern, the grey ramp and the formats that pass through unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "controls/ColorReduction.h"
#include "platform/rtl/SysUtils.h"

namespace {

using Pixel = std::function<uint32_t(int32_t x, int32_t y)>; // 0xRRGGBB

// Builds a 24-bit bitmap from a 0xRRGGBB function. Each scan line stores its pixels as blue,
// green, red bytes, the byte order of 24-bit rows.
std::unique_ptr<TBitmap> Picture(int32_t W, int32_t H, const Pixel& At) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(W, H);
    for (int32_t y = 0; y < H; ++y) {
        auto* row = static_cast<uint8_t*>(b->GetScanLine(y));
        for (int32_t x = 0; x < W; ++x) {
            const uint32_t c = At(x, y);
            row[3 * x] = uint8_t(c), row[3 * x + 1] = uint8_t(c >> 8), row[3 * x + 2] = uint8_t(c >> 16);
        }
    }
    return b;
}

// The 8-bit result's header, palette and rows.
struct Reduced {
    BITMAPINFOHEADER header{};
    RGBQUAD palette[256]{};
    std::vector<uint8_t> bits;
    uint32_t stride = 0;
    uint8_t At(int32_t x, int32_t storedRow) const { return bits[storedRow * stride + x]; }
    uint32_t Colour(int32_t i) const {
        return uint32_t(palette[i].rgbRed) << 16 | uint32_t(palette[i].rgbGreen) << 8 | palette[i].rgbBlue;
    }
};

// Parses the returned stream as a bitmap file: a 14-byte file header, the 40-byte info header,
// then 256 four-byte palette entries from offset 54, then rows from bfOffBits. Rows are padded to
// 4 bytes, so a 55-pixel row has a stride of 56. At takes a row as it lies in the file.
Reduced Reduce(TBitmap* B, uint8_t Method) {
    std::unique_ptr<TMemoryStream> s(ConvertBitmapToDIB(B, pf8bit, Method));
    const auto* d = static_cast<const uint8_t*>(s->GetMemory());
    Reduced r;
    BITMAPFILEHEADER fh;
    std::memcpy(&fh, d, 14);
    std::memcpy(&r.header, d + 14, 40);
    EXPECT_EQ(r.header.biBitCount, 8);
    std::memcpy(r.palette, d + 54, 1024);
    r.bits.assign(d + fh.bfOffBits, d + s->GetSize());
    r.stride = uint32_t((r.header.biWidth + 3) / 4 * 4);
    return r;
}

} // namespace

TEST(ColorReduction, HistogramDropsABitOfBlueAtThe2050thColour) {
    // Colours with blue 1: a mask that drops blue's lowest bit shows as blue 0 in the palette.
    for (const auto& [colours, blue] : {std::pair{2049, 1}, std::pair{2050, 0}}) {
        const int32_t n = colours;
        // Pixel i gets red i & 0xFF, green i >> 8 and blue 1. Clamping i to n - 1 leaves exactly n
        // distinct colours among the 2560 pixels. With 2049 colours palette entry 0 keeps blue 1;
        // with 2050 blue shows as 0.
        auto b = Picture(64, 40, [n](int32_t x, int32_t y) {
            const int32_t i = std::min(y * 64 + x, n - 1);
            return uint32_t((i & 0xFF) << 16 | (i >> 8) << 8 | 1);
        });
        const Reduced r = Reduce(b.get(), mmHistogram);
        EXPECT_EQ(r.palette[0].rgbBlue, blue) << colours;
    }
}

TEST(ColorReduction, HistogramOrdersTenColoursByFrequencyWithGreyAfter) {
    // Colour k covers k + 1 pixels of a 55-pixel row, so the most frequent is colour 9.
    auto b = Picture(55, 1, [](int32_t x, int32_t) {
        int32_t k = 0;
        while ((k + 1) * (k + 2) / 2 <= x)
            ++k;
        return uint32_t(0x102030 * (k + 1));
    });
    const Reduced r = Reduce(b.get(), mmHistogram);
    // Entry i holds colour 9 - i, most frequent first, and entries 10 to 255 hold 0x808080. So
    // pixel 54 (colour 9) maps to index 0, and pixel 0 (colour 0) maps to index 9.
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(r.Colour(i), uint32_t(0x102030 * (10 - i))) << i;
    EXPECT_EQ(r.Colour(10), 0x808080u);
    EXPECT_EQ(r.Colour(255), 0x808080u);
    EXPECT_EQ(r.At(54, 0), 0);
    EXPECT_EQ(r.At(0, 0), 9);
}

TEST(ColorReduction, MedianCutOfOneColourMakesOneBox) {
    struct Case {
        uint32_t colour, entry;
    } cases[] = {{0xC86405, 0xCF6F0F}, {0x0A0C03, 0x000000}, {0x0F0F0F, 0x000000}, {0x100F10, 0x1F0F1F}};
    for (const Case& c : cases) {
        auto b = Picture(5, 3, [&](int32_t, int32_t) { return c.colour; });
        const Reduced r = Reduce(b.get(), mmMedianCut);
        EXPECT_EQ(r.Colour(0), c.entry) << std::hex << c.colour;
        EXPECT_EQ(r.header.biClrImportant, 1u);
        EXPECT_EQ(r.At(4, 2), 0);
    }
    // Three red pixels and one blue pixel give two boxes and two different indices.
    auto two = Picture(4, 1, [](int32_t x, int32_t) { return x < 3 ? 0xFF0000u : 0x0000FFu; });
    const Reduced r = Reduce(two.get(), mmMedianCut);
    EXPECT_EQ(r.header.biClrImportant, 2u);
    EXPECT_NE(r.At(0, 0), r.At(3, 0));
}

TEST(ColorReduction, TripelPatternShiftsByOneEachRowAndGreyFollowsItsWeights) {
    auto b = Picture(6, 3, [](int32_t, int32_t) { return 0xFC8040u; });
    const Reduced t = Reduce(b.get(), mmTripel);
    // Tripel reserves 64 entries per channel: red R/4 at 0..63, green G/4 + 64, blue B/4 + 128, so
    // 0xFC8040 gives 63, 96 and 144. Row y begins with channel y and cycles on from there, so each
    // row is the one above shifted by one.
    const uint8_t red = 0xFC / 4, green = 0x80 / 4 + 64, blue = 0x40 / 4 + 128;
    const uint8_t expected[3][3] = {{red, green, blue}, {green, blue, red}, {blue, red, green}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(t.At(x, y), expected[y][x % 3]) << x << "," << y;
    EXPECT_EQ(t.Colour(63), 0xFC0000u);
    EXPECT_EQ(t.Colour(64 + 63), 0x00FC00u);
    // Entry 200 lies past the three ramps, which end at 191, and is black.
    EXPECT_EQ(t.Colour(200), 0u);

    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    auto g = Picture(4, 1, [&](int32_t x, int32_t) { return colours[x]; });
    const Reduced grey = Reduce(g.get(), mmGreyscale);
    // These levels match weights of 77, 150 and 29 out of 256: 255 x 77 >> 8 = 76, 255 x 150 >> 8
    // = 149, 255 x 29 >> 8 = 28, and white sums to 255. Greyscale palette entry i is grey i.
    const uint8_t levels[4] = {76, 149, 28, 255};
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(grey.At(x, 0), levels[x]);
    EXPECT_EQ(grey.Colour(100), 0x646464u);
}

TEST(ColorReduction, CubesMapToTheirNearestLevels) {
    auto b = Picture(2, 1, [](int32_t x, int32_t) { return x ? 0x2B2480u : 0xFFFFFFu; });
    const Reduced c784 = Reduce(b.get(), mmCube784);
    // Cube784 has 7 red, 8 green and 4 blue levels, indexed r x 32 + g x 4 + b, 224 entries in
    // all; white is 6, 7, 3. For 0x2B2480, red 43 and green 36 land on level 1 and blue 128 on
    // level 2. The entries past 223 are grey.
    EXPECT_EQ(c784.At(0, 0), 6 * 32 + 7 * 4 + 3);
    EXPECT_EQ(c784.At(1, 0), 1 * 32 + 1 * 4 + 2)
        << "36 lies nearer 36 than 0; 128 ties 85 and 170 on 4 levels";
    EXPECT_EQ(c784.header.biClrImportant, 224u);
    EXPECT_EQ(c784.Colour(224), 0x808080u);
    const Reduced c666 = Reduce(b.get(), mmCube666);
    // Cube666 has 6 levels per channel, 216 entries, so white is the last one, 215.
    EXPECT_EQ(c666.At(0, 0), 215);
    EXPECT_EQ(c666.header.biClrImportant, 216u);
}

TEST(ColorReduction, OwnFormatPassesThroughAndOtherDepthsGoToThePlatform) {
    TBitmap eight;
    eight.SetPixelFormat(pf8bit);
    eight.SetSize(3, 2);
    // A bitmap that is already 8-bit comes back byte for byte as its own SaveToStream output.
    std::unique_ptr<TMemoryStream> same(ConvertBitmapToDIB(&eight, pf8bit, mmHistogram));
    TMemoryStream own;
    eight.SaveToStream(&own);
    ASSERT_EQ(same->GetSize(), own.GetSize());
    EXPECT_EQ(std::memcmp(same->GetMemory(), own.GetMemory(), size_t(own.GetSize())), 0);

    auto b = Picture(3, 1, [](int32_t x, int32_t) {
        return x == 0 ? 0x303030u : x == 1 ? 0xD0D0D0u : 0x800000u;
    });
    // Two colours give a 1-bit file. Byte 14 + 40 + 8 is the first pixel byte after the two
    // palette entries. Its top three bits are the three pixels, most significant first, so 0x40
    // reads black, white, black, with dark red 0x800000 going to black.
    std::unique_ptr<TMemoryStream> one(ConvertBitmapToColorCount(b.get(), 2));
    const auto* d = static_cast<const uint8_t*>(one->GetMemory());
    BITMAPINFOHEADER h;
    std::memcpy(&h, d + 14, 40);
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(d[14 + 40 + 8] & 0xE0, 0x40) << "black, white, black: the nearer of the two";

    TBitmap empty;
    // A TBitmap that was never sized has no handle and is refused with EInvalidGraphic.
    try {
        delete ConvertBitmapToDIB(&empty, pf8bit, mmHistogram);
        ADD_FAILURE() << "no error for a bitmap without handle";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Bitmap image is not valid");
    }
}
