/*
 * Tests nearest-neighbour stretching of image bitmaps, where each output pixel copies the source
 * pixel at column x*sw/dw and row y*sh/dh. The helper fills a one-row 8-bit grey ramp whose value
 * equals its column, so the stretched row shows which source column each output pixel took. Other
 * tests run the stretch over several pixel formats and check that 1-bit padding bits survive. They
 * also check the row repacking routine `_ConvertXBitsToYBits` between bit depths, compare against
 * ImageMagick's sample at two sizes, and stretch framework `TBitmap` objects.
 */
#include "imagecore/iestretch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iequantizer.h"
#include "platform/vcl/Graphics.h"
#include "tests/imagecore/ExternalTools.h"

using namespace imagecore_test;

namespace {

// Returns the source column picked for each destination column; the ramp stores x as a uint8_t, so
// it only tells columns apart while sw is at most 256.
std::vector<int32_t> StretchedColumns(int32_t sw, int32_t dw) {
    TIEBitmap s, d;
    s.Allocate(sw, 1, ie8g);
    for (int32_t x = 0; x < sw; ++x)
        s.SetPixels_ie8(x, 0, uint8_t(x));
    d.Allocate(dw, 1, ie8g);
    _IEBmpStretchEx(&s, &d);
    std::vector<int32_t> cols;
    for (int32_t x = 0; x < dw; ++x)
        cols.push_back(d.GetPixels_ie8(x, 0));
    return cols;
}

} // namespace

TEST(iestretch, NearestColumnsFollowTheIntegerRule) {
    // Traced: 3 to 2 gives x*3/2 = 0, 1; 2 to 4 gives x*2/4 = 0, 0, 1, 1; 4 to 3 gives x*4/3 = 0,
    // 1, 2.
    EXPECT_EQ(StretchedColumns(3, 2), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(StretchedColumns(2, 4), (std::vector<int32_t>{0, 0, 1, 1}));
    EXPECT_EQ(StretchedColumns(4, 3), (std::vector<int32_t>{0, 1, 2}));
    // A product beyond 32 bits still picks the right column.
    EXPECT_EQ(IENearestSource(99999, 100000, 70000), 142855);
}

TEST(iestretch, EveryFormatIsStretchedAndOneBitPaddingIsKept) {
    for (TIEPixelFormat f : {ie1g, ie8p, ie8g, ie16g, ie24RGB}) {
        TIEBitmap s, d;
        s.Allocate(5, 3, f);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                // v runs from 0 to 112 over the 5×3 source; 16-bit pixels repeat it in both bytes
                // (×257), and RGB uses v, v+1 and v+2 so the channels differ.
                uint32_t v = uint32_t(x * 3 + y * 50);
                if (f == ie1g)
                    s.SetPixels_ie1g(x, y, (x + y) & 1);
                else if (f == ie16g)
                    s.SetPixels_ie16g(x, y, uint16_t(v * 257));
                else if (f == ie24RGB)
                    s.SetPixels_ie24RGB(x, y, CreateRGB(uint8_t(v), uint8_t(v + 1), uint8_t(v + 2)));
                else
                    s.SetPixels_ie8(x, y, uint8_t(v));
            }
        d.Allocate(7, 6, f);
        // Width 7 leaves the eighth bit of each 1-bit row as padding; filling with -1 sets it
        // first so the check below can see whether the stretch cleared it.
        d.Fill(f == ie1g ? -1 : 0); // 1-bit: all bits set, padding included
        _IEBmpStretchEx(&s, &d);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                // The expected source is the integer rule, e.g. x = 6 gives 30/7 = 4 and y = 5
                // gives 15/6 = 2.
                int32_t sx = x * 5 / 7, sy = y * 3 / 6;
                EXPECT_EQ(d.GetPixels(x, y), s.GetPixels(sx, sy)) << int(f) << " " << x << "," << y;
            }
        if (f == ie1g) {
            // Bit 0 of byte 0 is the eighth pixel position, past the width of 7, so it must still
            // be 1.
            for (int32_t y = 0; y < 6; ++y)
                EXPECT_EQ(static_cast<uint8_t*>(d.GetScanLine(y))[0] & 1, 1);
        }
    }
}

TEST(iestretch, RowRepackingTable) {
    const TRGB pal[2] = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
    uint8_t out[32] = {};
    const uint8_t bits[1] = {0xA0}; // 1 0 1 0 ...
    // 1-bit to 24-bit for 3 pixels: the bits 1, 0, 1 of 0xA0 go through the palette as white,
    // black, white, and 9 bytes are written.
    EXPECT_EQ(_ConvertXBitsToYBits(bits, out, 1, 24, 3, pal, 1, nullptr), 9);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 9),
              (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 255, 255, 255}));

    const uint8_t px32[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // 32 to 24 bits keeps the first three bytes of each 4-byte pixel and drops the fourth.
    EXPECT_EQ(_ConvertXBitsToYBits(px32, out, 32, 24, 2, nullptr, -1, nullptr), 6);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));

    const uint8_t bytes[9] = {1, 0, 1, 1, 0, 0, 0, 1, 1};
    // 8 to 1 bit packs the highest bit first: bytes 1,0,1,1,0,0,0,1 give 0xB1, and the ninth byte
    // 1 starts a second byte 0x80, so 2 bytes are returned.
    EXPECT_EQ(_ConvertXBitsToYBits(bytes, out, 8, 1, 9, nullptr, -1, nullptr), 2);
    EXPECT_EQ(out[0], 0xB1);
    EXPECT_EQ(out[1], 0x80);

    uint8_t nib[2] = {};
    const uint8_t one[1] = {0x40};
    // The bits 0, 1, 0 of 0x40 become the nibbles 0, 1, 0. The first byte is 0x01, and the third
    // nibble fills the high half of a second byte.
    EXPECT_EQ(_ConvertXBitsToYBits(one, nib, 1, 4, 3, nullptr, -1, nullptr), 2);
    EXPECT_EQ(nib[0], 0x01);
    const uint8_t n4[2] = {0x3C, 0x70};
    // 4 to 8 bits unpacks the high nibble first: 0x3C 0x70 gives 3, 12, 7.
    EXPECT_EQ(_ConvertXBitsToYBits(n4, out, 4, 8, 3, nullptr, -1, nullptr), 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{3, 12, 7}));

    // 24 bits reduced to 8 or 4: each colour becomes the quantizer's index for it.
    TIEBitmap picture;
    picture.Allocate(4, 1, ie24RGB);
    const TRGB row24[4] = {CreateRGB(250, 0, 0), CreateRGB(0, 250, 0), CreateRGB(0, 0, 250), CreateRGB(9, 9, 9)};
    std::memcpy(picture.GetScanLine(0), row24, sizeof row24);
    TRGB map[16] = {};
    const TIEQuantizer quantizer(&picture, map, 16, -1, 0);
    EXPECT_EQ(_ConvertXBitsToYBits(reinterpret_cast<const uint8_t*>(row24), out, 24, 8, 4, nullptr, -1, &quantizer), 4);
    uint8_t packed[2] = {};
    EXPECT_EQ(_ConvertXBitsToYBits(reinterpret_cast<const uint8_t*>(row24), packed, 24, 4, 4, nullptr, -1, &quantizer),
              2);
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t index = quantizer.GetRGBIndex(row24[i]);
        EXPECT_EQ(out[i], index) << i;
        // In the 4-bit output even pixels sit in the high nibble and odd pixels in the low nibble.
        EXPECT_EQ((i & 1) ? packed[i / 2] & 0x0F : packed[i / 2] >> 4, index) << i;
        EXPECT_EQ(map[index], row24[i]) << i;  // four colours fit the palette as they are
    }

    // A 16-bit destination writes nothing and returns 0, while a 16-bit source to 8 bits still
    // returns the count of 9.
    EXPECT_EQ(_ConvertXBitsToYBits(bytes, out, 8, 16, 9, nullptr, -1, nullptr), 0);
    EXPECT_EQ(_ConvertXBitsToYBits(bytes, out, 16, 8, 9, nullptr, -1, nullptr), 9) << "unlisted source";
}

TEST(iestretch, StretchOfFrameworkBitmapsMatchesImageMagicksSample) {
    ExpectStretchMatchesImageMagicksSample({{640, 480}, {1366, 768}});
}

TEST(iestretch, OneBitFrameworkBitmapsStayOneBitAndDeviceIndependent) {
    TBitmap source, destination;
    source.SetPixelFormat(pf1bit);
    source.SetSize(16, 2);
    auto* row = static_cast<uint8_t*>(source.GetScanLine(0));
    row[0] = 0xF0;
    row[1] = 0x0F;
    destination.SetSize(8, 1);
    // The destination column x takes the source column 2x, so 11110000 00001111 yields
    // 1,1,0,0,0,0,1,1 = 0xC3, and only row 0 is sampled for a height of 1.
    _IEBmpStretch(&source, &destination);
    EXPECT_EQ(destination.GetPixelFormat(), pf1bit);
    EXPECT_EQ(destination.GetHandleType(), bmDIB);
    EXPECT_EQ(static_cast<uint8_t*>(destination.GetScanLine(0))[0], 0xC3);
}
