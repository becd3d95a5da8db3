/*
 * Checks in-place pixel format conversion on TIEBitmap and the copies between TIEBitmap and
 * TIEMask. MakeRow builds a one-row memory picture from a list of samples, and ReadSample returns
 * one sample in the same encoding (bit, byte, 16-bit word or 0xRRGGBB). Most conversion cases are
 * therefore just an input list, a target format and an expected list. Further tests cover palette
 * sources, ordered dithering to one bit, round trips that must lose nothing, quantization to a
 * palette, and the loss of the alpha channel.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"

namespace {

// A one-row picture of the given format from a list of samples (bits, bytes, words or colours).
struct Sample {
    uint32_t v;
};

void MakeRow(TIEBitmap& b, TIEPixelFormat f, const std::vector<uint32_t>& samples) {
    b.SetLocation(ieMemory);
    b.Allocate(int32_t(samples.size()), 1, f);
    // Zeroing first leaves a zero picture for formats the switch skips, and 1-bit samples of 0
    // need no write.
    b.Fill(0);
    for (int32_t x = 0; x < int32_t(samples.size()); ++x) {
        uint32_t v = samples[x];
        switch (f) {
        case ie1g:
            b.SetPixels_ie1g(x, 0, v != 0);
            break;
        case ie8p:
        case ie8g:
            b.SetPixels_ie8(x, 0, uint8_t(v));
            break;
        case ie16g:
            b.SetPixels_ie16g(x, 0, uint16_t(v));
            break;
        case ie24RGB:
            // The packed colour splits from high to low: 0x123456 gives r 0x12, g 0x34, b 0x56.
            b.SetPixels_ie24RGB(x, 0, CreateRGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)));
            break;
        default:
            break;
        }
    }
}

// Reassembles a 24-bit pixel as r << 16 | g << 8 | b, the packing MakeRow reads; formats not
// listed read as 0.
uint32_t ReadSample(TIEBitmap& b, int32_t x) {
    switch (b.GetPixelFormat()) {
    case ie1g:
        return b.GetPixels_ie1g(x, 0);
    case ie8p:
    case ie8g:
        return b.GetPixels_ie8(x, 0);
    case ie16g:
        return b.GetPixels_ie16g(x, 0);
    case ie24RGB: {
        TRGB c = b.GetPixels_ie24RGB(x, 0);
        return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
    }
    default:
        return 0;
    }
}

} // namespace

TEST(TIEBitmapConvert, FollowsTheConversionTable) {
    struct Case {
        TIEPixelFormat from, to;
        std::vector<uint32_t> in, out;
    };
    // One bit goes to 0 or full scale. 8 to 16 bits puts the byte high (0x12 becomes 0x1200), 16
    // to 8 bits keeps the high byte, and conversion into the paletted format makes the value the
    // index.
    const std::vector<Case> cases = {
        {ie1g, ie8g, {0, 1}, {0, 255}},
        {ie1g, ie16g, {0, 1}, {0, 65535}},
        {ie1g, ie24RGB, {0, 1}, {0, 0xFFFFFF}},
        {ie1g, ie8p, {0, 1}, {0, 1}},
        {ie8g, ie16g, {0, 0x12, 255}, {0, 0x1200, 0xFF00}},
        {ie8g, ie24RGB, {0x12}, {0x121212}},
        {ie8g, ie8p, {0, 77, 255}, {0, 77, 255}},
        {ie16g, ie8g, {0x12FF, 0xFFFF}, {0x12, 0xFF}},
        {ie16g, ie24RGB, {0x12FF}, {0x121212}},
        {ie16g, ie8p, {0x12FF}, {0x12}},
        // grey8 = (r*21 + g*71 + b*8) div 100; grey16 = (r*256*212 + g*256*713 + b*256*75) div 1000
        {ie24RGB, ie8g, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {53, 181, 20, 255}},
        {ie24RGB, ie16g, {0xFFFFFF, 0xFF0000, 0x0000FF}, {65280, 13839, 4896}},
    };
    // Worked through the formulas above: pure red to 8 bits is 255 * 21 div 100 = 53, and to 16
    // bits 255 * 256 * 212 div 1000 = 13839. White to 16 bits is 65280 because the weights sum to
    // 1000.
    for (const Case& c : cases) {
        TIEBitmap b;
        MakeRow(b, c.from, c.in);
        b.SetPixelFormat(c.to);
        ASSERT_EQ(b.GetPixelFormat(), c.to);
        for (size_t x = 0; x < c.out.size(); ++x)
            EXPECT_EQ(ReadSample(b, int32_t(x)), c.out[x]) << int(c.from) << "->" << int(c.to) << " x=" << x;
    }
}

TEST(TIEBitmapConvert, PaletteSourcesGoThroughTheirEntries) {
    TIEBitmap b;
    MakeRow(b, ie8p, {0, 1});
    b.SetPalette(0, CreateRGB(255, 255, 255));
    b.SetPalette(1, CreateRGB(0, 0, 255));
    TIEBitmap g16, rgb, g8;
    // Each target starts from its own Assign copy, so every conversion reads the same two palette
    // entries.
    g16.Assign(&b);
    g16.SetPixelFormat(ie16g);
    // Entry 0 is white, so 16-bit grey gets 255 in its high byte, 65280.
    EXPECT_EQ(g16.GetPixels_ie16g(0, 0), 65280);
    rgb.Assign(&b);
    rgb.SetPixelFormat(ie24RGB);
    EXPECT_EQ(rgb.GetPixels_ie24RGB(1, 0), CreateRGB(0, 0, 255));
    g8.Assign(&b);
    g8.SetPixelFormat(ie8g);
    // Entry 1 is pure blue, which goes to 8-bit grey as 255 * 8 div 100 = 20.
    EXPECT_EQ(g8.GetPixels_ie8(1, 0), 20);
}

TEST(TIEBitmapConvert, GreyToOneBitDithersAgainstTheOrderedMatrix) {
    TIEBitmap b;
    b.Allocate(16, 16, ie8g);
    b.Fill(128);
    b.SetPixelFormat(ie1g);
    int set = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // The matrix is indexed by x mod 8, then y mod 8, so the 16 x 16 picture holds four
            // copies of the same 8 x 8 pattern.
            bool expected = 32 > BWORDERPATTERN[x % 8][y % 8];
            EXPECT_EQ(b.GetPixels_ie1g(x, y), expected) << x << "," << y;
            set += expected;
        }
    EXPECT_EQ(set, 128) << "half of each 8 x 8 block";
}

TEST(TIEBitmapConvert, LosslessRoundTrips) {
    struct Trip {
        TIEPixelFormat base, via;
    };
    // Each trip converts to the wider format and back, and the base format's bytes must come back
    // unchanged.
    for (Trip t :
         {Trip{ie1g, ie24RGB}, Trip{ie8g, ie16g}, Trip{ie8g, ie24RGB}, Trip{ie1g, ie8g}, Trip{ie1g, ie16g}}) {
        TIEBitmap b;
        b.SetLocation(ieMemory);
        b.Allocate(37, 9, t.base);
        for (int32_t y = 0; y < 9; ++y) {
            auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
            for (int32_t i = 0; i < b.GetRowLen(); ++i)
                row[i] = uint8_t(y * 53 + i * 11 + (i >> 2));
        }
        TIEBitmap original;
        original.Assign(&b);
        b.SetPixelFormat(t.via);
        b.SetPixelFormat(t.base);
        const int32_t bytes = t.base == ie1g ? 4 : 37; // the meaningful bytes of a row
        for (int32_t y = 0; y < 9; ++y) {
            auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
            auto* ref = static_cast<uint8_t*>(original.GetScanLine(y));
            EXPECT_EQ(std::memcmp(row, ref, size_t(bytes)), 0)
                << int(t.base) << " via " << int(t.via) << " y=" << y;
            if (t.base == ie1g) {
                EXPECT_EQ(row[4] & 0xF8, ref[4] & 0xF8) << "the five pixels of the last byte";
            }
        }
    }
}

TEST(TIEBitmapConvert, WhiteStaysWhiteWhereTheThresholdIsHighest) {
    TIEBitmap b;
    b.Allocate(8, 8, ie24RGB);
    b.Fill(0xFFFFFF);
    // White converts to set bits even at (7, 0). Grey 251, below, leaves that position and (3, 4)
    // clear while (3, 0) is set, so one level below white already dithers.
    b.SetPixelFormat(ie1g);
    EXPECT_TRUE(b.GetPixels_ie1g(7, 0));
    b.Allocate(8, 8, ie8g);
    b.Fill(251); // level 62
    b.SetPixelFormat(ie1g);
    EXPECT_FALSE(b.GetPixels_ie1g(7, 0));
    EXPECT_TRUE(b.GetPixels_ie1g(3, 0));
    EXPECT_FALSE(b.GetPixels_ie1g(3, 4));
}

// Colour to the paletted format: the library's quantizer, built on the picture with 256 colours, gives
// the palette and every pixel's index, whether the picture lives in memory or in a temporary file.
TEST(TIEBitmapConvert, ColourToPaletteGoesThroughTheQuantizer) {
    const TRGB colours[4] = {CreateRGB(200, 30, 30), CreateRGB(20, 180, 60), CreateRGB(40, 40, 220),
                             CreateRGB(250, 250, 250)};
    for (TIELocation location : {ieMemory, ieFile}) {
        TIEBitmap b;
        // A threshold of 0 pushes the 9216-byte picture (64 x 48 x 3) to a file, and 1 << 30 keeps
        // it in memory.
        b.SetMemoryThreshold(location == ieFile ? 0 : 1 << 30);
        b.Allocate(64, 48, ie24RGB);
        ASSERT_EQ(b.GetLocation(), location);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
                b.SetPixels_ie24RGB(x, y, colours[(x / 16 + y / 12) % 4]);
        TIEBitmap original;
        original.Assign(&b);
        TRGB map[256] = {};
        // A quantizer built on an unchanged copy with the same 256-colour request fills map with
        // the palette the conversion must produce, and it maps any colour to its index.
        const TIEQuantizer reference(&original, map, 256, -1, 0);

        b.SetPixelFormat(ie8p);
        ASSERT_EQ(b.GetPixelFormat(), ie8p);
        for (int32_t i = 0; i < 256; ++i)
            ASSERT_EQ(b.GetPalette(i), map[i]) << "entry " << i;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) {
                const TRGB c = original.GetPixels_ie24RGB(x, y);
                ASSERT_EQ(b.GetPixels_ie8(x, y), reference.GetRGBIndex(c)) << x << "," << y;
                const TRGB p = b.GetPixels(x, y);
                // Each pixel read through the palette stays within a summed channel error of 12
                // from its source colour.
                EXPECT_LE(std::abs(p.r - c.r) + std::abs(p.g - c.g) + std::abs(p.b - c.b), 12) << x << "," << y;
            }
    }
}

TEST(TIEBitmapConvert, AConversionDiscardsTheAlphaChannel) {
    TIEBitmap b;
    b.Allocate(2, 2, ie24RGB);
    b.GetAlphaChannel();
    // Changing the format drops the alpha channel.
    b.SetPixelFormat(ie8g);
    EXPECT_FALSE(b.GetHasAlphaChannel());
}

#include "imagecore/iemask.h"

TEST(TIEBitmapCopy, MasksCopyTheirRowsBothWays) {
    for (int32_t bits : {1, 8}) {
        TIEMask m;
        m.AllocateBits(13, 5, bits);
        // The same pixel writes go into a 1-bit and an 8-bit mask. Only the mask's own storage
        // differs, and the round trip must reproduce whatever it stored.
        m.SetPixel(12, 4, 200);
        m.SetPixel(0, 0, 7);
        TIEBitmap b;
        b.CopyFromTIEMask(&m);
        // The mask depth picks the format: 1 bit becomes ie1g, 8 bits ie8g.
        ASSERT_EQ(b.GetPixelFormat(), bits == 1 ? ie1g : ie8g);
        EXPECT_EQ(b.GetWidth(), 13);
        TIEMask back;
        b.CopyToTIEMask(&back);
        EXPECT_EQ(back.GetBitsPerPixel(), bits);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 13; ++x)
                EXPECT_EQ(back.GetPixel(x, y), m.GetPixel(x, y)) << bits << " " << x << "," << y;
    }
    TIEBitmap b;
    b.Allocate(3, 3, ie8g);
    // With no mask the picture becomes fully set: every pixel is 255 and the full flag is on.
    b.CopyFromTIEMask(nullptr);
    EXPECT_TRUE(b.GetFull());
    EXPECT_EQ(b.GetPixels_ie8(2, 2), 255);
}
