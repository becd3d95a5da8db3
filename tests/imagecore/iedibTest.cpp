/*
 * Tests for copying bit runs, loading packed DIB blocks into a TIEBitmap, writing bitmaps back out
 * as DIBs, and copying through the framework bitmap layer. A bit-by-bit reference checks _CopyBits
 * at every alignment. DibBuilder assembles a 40-byte header, then a palette or masks, then rows,
 * so each depth, row order and refusal case can be handed to _CopyDIB2BitmapEx. ImageMagick round
 * trips check that DIBs and BMPs are exchanged correctly in both directions. The last tests cover
 * framework bitmap copies, DIB sections and polygon copies.
 */
#include "imagecore/iedib.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The reference: one bit at a time.
void SlowCopyBits(uint8_t* d, const uint8_t* s, int dp, int sp, int n) {
    // Bits are numbered from the high bit down: bit k lives in byte k/8 under mask 0x80>>(k%8).
    // Each destination bit is set or cleared on its own, so every bit outside the run keeps its
    // old value.
    for (int i = 0; i < n; ++i) {
        int sb = sp + i, db = dp + i;
        bool bit = s[sb / 8] & (0x80 >> (sb % 8));
        if (bit)
            d[db / 8] |= uint8_t(0x80 >> (db % 8));
        else
            d[db / 8] &= uint8_t(~(0x80 >> (db % 8)));
    }
}

} // namespace

TEST(iedib, CopyBitsChangesOnlyTheRun) {
    uint8_t dest[2] = {0, 0};
    const uint8_t src[2] = {0xFF, 0xFF};
    // The arguments are dest, src, destination bit, source bit, bit count and source byte count.
    // The five set bits land at destination bits 6..10. Bits 6 and 7 of byte 0 give 0x03, and bits
    // 0..2 of byte 1 give 0xE0.
    _CopyBits(dest, src, 6, 3, 5, 2);
    EXPECT_EQ(dest[0], 0x03);
    EXPECT_EQ(dest[1], 0xE0);
}

TEST(iedib, CopyBitsMatchesABitByBitCopyAtEveryAlignment) {
    std::vector<uint8_t> src(12);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 73 + 19);
    // Sixteen offsets cover every in-byte alignment on both sides. The widest case, 15+60=75 bits,
    // still fits in the 96 bits of 12 bytes.
    for (int sp = 0; sp < 16; ++sp)
        for (int dp = 0; dp < 16; ++dp)
            for (int n : {1, 5, 8, 9, 17, 40, 60}) {
                // Both buffers start as 0xA5 rather than zero, so clearing bits outside the run
                // would be caught.
                std::vector<uint8_t> fast(12, 0xA5), slow(12, 0xA5);
                _CopyBits(fast.data(), src.data(), dp, sp, n, 12);
                SlowCopyBits(slow.data(), src.data(), dp, sp, n);
                ASSERT_EQ(fast, slow) << "sp=" << sp << " dp=" << dp << " n=" << n;
            }
}

TEST(iedib, CopyBitsReadsNothingBeyondTheSourceRow) {
    const uint8_t src[1] = {0xFF};
    uint8_t dest[3] = {0, 0, 0};
    // Six source bits from 2..7 go to destination bits 3..8. That sets bits 3..7 of byte 0 (0x1F)
    // and bit 0 of byte 1 (0x80). The run ends exactly at the end of the single source byte.
    _CopyBits(dest, src, 3, 2, 6, 1); // bits 2..7 of the only source byte
    EXPECT_EQ(dest[0], 0x1F);
    EXPECT_EQ(dest[1], 0x80);
}

#include <cstdlib>
#include <fstream>
#include <string>

#include "imagecore/iebitmap.h"
#include "imagecore/ieyuv.h"
#include "tests/imagecore/ExternalTools.h"

using namespace imagecore_test;

namespace {

// A packed DIB built field by field: header, palette (or masks), rows.
struct DibBuilder {
    // Multi-byte fields are appended little-endian, low byte first.
    std::vector<uint8_t> bytes;
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void u16(uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    // Writes the 40-byte header in order: size, width, height, one plane, bit count, compression,
    // three zero dwords, colours used, and a final zero. A palette, masks or rows are appended
    // after it.
    DibBuilder(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0, uint32_t used = 0) {
        u32(40);
        u32(uint32_t(w));
        u32(uint32_t(h));
        u16(1);
        u16(bits);
        u32(compression);
        for (int i = 0; i < 3; ++i)
            u32(0);
        u32(used);
        u32(0);
    }
    // Palette entries are stored blue, green, red, then a zero byte.
    void rgbq(uint8_t r, uint8_t g, uint8_t b) { bytes.insert(bytes.end(), {b, g, r, 0}); }
    void raw(std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); }
};

// The tests expect the loader to return the bit count on success and 0 on refusal.
int32_t Load(const DibBuilder& d, TIEBitmap& b) {
    return _CopyDIB2BitmapEx(d.bytes.data(), d.bytes.size(), &b);
}

// A BMP file: the 14-byte file header in front of a packed DIB whose rows start at OffBits.
void WrapAsBmp(const std::string& dibPath, const std::string& bmpPath, uint32_t OffBits) {
    std::ifstream in(dibPath, std::ios::binary);
    std::vector<uint8_t> body{std::istreambuf_iterator<char>(in), {}};
    std::vector<uint8_t> file = {'B', 'M'};
    // The file header holds the total file size (14 plus the DIB), a zero reserved dword, and the
    // offset of the rows. That offset is 54 (14+40) without a palette and 62 with two palette
    // entries.
    for (uint32_t v : {uint32_t(14 + body.size()), 0u, OffBits})
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t(v >> (8 * i)));
    file.insert(file.end(), body.begin(), body.end());
    std::ofstream(bmpPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

} // namespace

TEST(iedib, SmallFixturesOfEveryDepthLoad) {
    TIEBitmap b;
    {
        // Five 4-bit pixels fill 3 bytes, and the row is padded to 4.
        DibBuilder d(5, 1, 4);
        for (int i = 0; i < 16; ++i)
            d.rgbq(uint8_t(i * 16), uint8_t(i), 0);
        d.raw({0x12, 0x34, 0x5F, 0, 0, 0, 0, 0}); // 3 bytes of pixels, padded to 4
        // Eight bytes were appended and four are dropped, so the block holds exactly one padded
        // row.
        d.bytes.resize(d.bytes.size() - 4);
        EXPECT_EQ(Load(d, b), 4);
        // The nibbles 1,2,3,4,5 read from 0x12 0x34 0x5F give red 16..80. The trailing F is
        // padding and is not read.
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(b.GetPixels(x, 0).r, (x + 1) * 16) << x;
    }
    {
        // With colours used set to 2, only two palette entries precede the rows.
        DibBuilder d(2, 2, 8, 0, 2);
        d.rgbq(1, 2, 3);
        d.rgbq(4, 5, 6);
        // Each row is 2 index bytes padded to 4. The first stored row {1,0} becomes y=1 and the
        // second {0,1} becomes y=0.
        d.raw({1, 0, 0, 0, 0, 1, 0, 0}); // bottom row first
        EXPECT_EQ(Load(d, b), 8);
        EXPECT_EQ(b.GetPixels(0, 1), CreateRGB(4, 5, 6));
        EXPECT_EQ(b.GetPixels(1, 0), CreateRGB(4, 5, 6));
        EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(1, 2, 3));
    }
    {
        DibBuilder d(2, 1, 16);
        // Uncompressed 16-bit is read as 5-5-5. 0x7FFF has 31 in each channel, and 31<<3 gives
        // 248. 0x7C00 has only red set.
        d.raw({0xFF, 0x7F, 0x00, 0x7C});
        EXPECT_EQ(Load(d, b), 16);
        EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(248, 248, 248));
        EXPECT_EQ(b.GetPixels(1, 0), CreateRGB(248, 0, 0));
    }
    {
        // Compression 3 makes the loader take the three 5-6-5 masks that follow the header. 0xFFFF
        // then reads as 248, 252, 248.
        DibBuilder d(1, 1, 16, 3);
        d.u32(0xF800);
        d.u32(0x07E0);
        d.u32(0x001F);
        d.raw({0xFF, 0xFF, 0, 0});
        EXPECT_EQ(Load(d, b), 16);
        EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(248, 252, 248));
    }
    {
        DibBuilder d(2, 1, 32);
        // The fourth byte of each 32-bit pixel (99) is ignored, and bytes 4,5,6 read as blue,
        // green, red.
        d.raw({1, 2, 3, 99, 4, 5, 6, 99});
        EXPECT_EQ(Load(d, b), 32);
        EXPECT_EQ(b.GetPixels(1, 0), CreateRGB(6, 5, 4));
    }
    {
        DibBuilder d(3, -2, 24); // top-down
        // Rows are 9 bytes padded to 12. The negative height makes the first stored row y=0, so
        // (2,1) is the second row's third pixel.
        d.raw({1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0, 9, 9, 9, 8, 8, 8, 7, 7, 7, 0, 0, 0});
        EXPECT_EQ(Load(d, b), 24);
        EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(1, 1, 1));
        EXPECT_EQ(b.GetPixels(2, 1), CreateRGB(7, 7, 7));
    }
}

TEST(iedib, OneBitDibsKeepWhiteAsOne) {
    for (bool whiteFirst : {false, true}) {
        DibBuilder d(3, 1, 1);
        if (whiteFirst) {
            d.rgbq(255, 255, 255);
            d.rgbq(0, 0, 0);
        } else {
            d.rgbq(0, 0, 0);
            d.rgbq(255, 255, 255);
        }
        // Only pixel 1 has index 1. When the palette lists white first, the loader must invert the
        // bits so that white still reads as true.
        d.raw({0x40, 0, 0, 0}); // pixel 1 has index 1
        TIEBitmap b;
        EXPECT_EQ(Load(d, b), 1);
        EXPECT_EQ(b.GetPixelFormat(), ie1g);
        EXPECT_EQ(b.GetPixels_ie1g(1, 0), !whiteFirst) << whiteFirst;
        EXPECT_EQ(b.GetPixels_ie1g(0, 0), whiteFirst) << whiteFirst;
    }
}

TEST(iedib, UntrustedBlocksAreRefusedWithoutTouchingTheBitmap) {
    TIEBitmap b;
    // The 4x4 allocation is the marker: every refused block must leave the width at 4.
    b.Allocate(4, 4, ie8g);
    auto refused = [&](const std::vector<uint8_t>& bytes, const char* why) {
        EXPECT_EQ(_CopyDIB2BitmapEx(bytes.data(), bytes.size(), &b), 0) << why;
        EXPECT_EQ(b.GetWidth(), 4) << why;
    };
    DibBuilder ok(2, 2, 24);
    ok.raw({1, 2, 3, 4, 5, 6, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0});
    // Two rows of 8 bytes need 16 bytes, and one fewer is there.
    std::vector<uint8_t> shortRows(ok.bytes.begin(), ok.bytes.end() - 1);
    refused(shortRows, "rows beyond the block");
    refused(std::vector<uint8_t>(ok.bytes.begin(), ok.bytes.begin() + 39), "truncated header");
    // Run-length compression is refused even with a full palette and rows present.
    DibBuilder rle(2, 2, 8, 1);
    for (int i = 0; i < 256; ++i)
        rle.rgbq(0, 0, 0);
    rle.raw({0, 0, 0, 0, 0, 0, 0, 0});
    refused(rle.bytes, "run-length compression");
    // The claimed width times height times 3 far exceeds the bytes in the block.
    DibBuilder huge(0x7FFFFFFF, 0x7FFFFFFF, 24);
    refused(huge.bytes, "a claimed size far beyond the block");
    DibBuilder used(1, 1, 8, 0, 0xFFFFFFF0u);
    refused(used.bytes, "a palette beyond the block");
    DibBuilder odd(1, 1, 7);
    odd.raw({0, 0, 0, 0});
    refused(odd.bytes, "an unknown depth");
    DibBuilder fourcc(2, 2, 16, 0x32595559);
    // This header is parsed as if its rows were in the block, but the block ends right after it.
    refused(fourcc.bytes, "a video frame without its rows");
    DibBuilder unknown(2, 2, 16, 0x34325657);
    unknown.raw({1, 2, 3, 4, 5, 6, 7, 8});
    refused(unknown.bytes, "a four-character code no converter reads");
    // After every refusal, the same bitmap still loads a good block.
    EXPECT_EQ(_CopyDIB2BitmapEx(ok.bytes.data(), ok.bytes.size(), &b), 24);
}

// Video frames named by a YUV code load through that layout's converter, from the rows after the
// header or from rows handed over apart; the code and the sign of the height say which row is the top.
TEST(iedib, VideoFramesLoadThroughTheirYuvConverters) {
    // Two pixels share four bytes, so each 2-pixel row is 4 bytes and the frame holds 2 rows.
    const std::vector<uint8_t> frame = {16, 128, 235, 128, 81, 90, 81, 240}; // YUY2: Y0 U Y1 V per pair
    const struct {
        uint32_t code;
        int32_t height;
        bool topDown;
    } cases[] = {
        {0x32595559, 2, true}, // "YUY2": the first row is the top for a positive height
        {0x32595559, -2, false},
    };
    for (const auto& c : cases) {
        DibBuilder dib(2, c.height, 16, c.code);
        dib.bytes.insert(dib.bytes.end(), frame.begin(), frame.end());
        TIEBitmap b;
        EXPECT_EQ(Load(dib, b), 16);
        ASSERT_EQ(b.GetPixelFormat(), ie24RGB);
        TIEBitmap expected;
        expected.Allocate(2, 2, ie24RGB);
        // The expected image comes straight from the YUY2 converter with the case's orientation,
        // so the loader must route through it with the same row order.
        _CopyYUY2ToBitmap(frame.data(), &expected, c.topDown);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                EXPECT_EQ(b.GetPixels(x, y), expected.GetPixels(x, y)) << c.height << " " << x << "," << y;
    }

    // "cyuv" is UYVY whose first row is the top only for a negative height; rows handed over apart.
    const std::vector<uint8_t> uyvy = {128, 16, 128, 16, 128, 235, 128, 235};
    DibBuilder header(2, 2, 16, 0x76757963);
    TIEBitmap b;
    // Only the header is in the first block; the rows come as a separate pointer and size.
    EXPECT_EQ(_CopyDIB2BitmapEx(header.bytes.data(), header.bytes.size(), &b, uyvy.data(), uyvy.size()), 16);
    // The first row has luma 16 (black) and the second luma 235 (white). With a positive height
    // the first row lands at the bottom, so the top is white.
    EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(255, 255, 255)) << "the frame's first row at the bottom";
    EXPECT_EQ(b.GetPixels(1, 1), CreateRGB(0, 0, 0));
    // One byte short of the 8 bytes a 2x2 frame needs is refused.
    EXPECT_EQ(_CopyDIB2BitmapEx(header.bytes.data(), header.bytes.size(), &b, uyvy.data(), uyvy.size() - 1),
              0);
}

TEST(iedib, DibOfARectangleHoldsTheLowerRowFirst) {
    TIEBitmap b;
    b.Allocate(4, 2, ie24RGB);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            b.SetPixels_ie24RGB(x, y, CreateRGB(uint8_t(x), uint8_t(y), 0));
    // The rectangle from (1,0) to (3,2), right and bottom excluded, gives 2x2. Each 6-byte row is
    // padded to 8.
    std::vector<uint8_t> dib = _CopyBitmaptoDIBEx(&b, 1, 0, 3, 2);
    ASSERT_EQ(dib.size(), 44u + 8 * 2);
    EXPECT_EQ(dib[4], 2);
    EXPECT_EQ(dib[8], 2);
    EXPECT_EQ(dib[14], 24);
    // Rows start at byte 40 and are stored bottom-up. The first pixel's green byte therefore holds
    // y=1.
    EXPECT_EQ(dib[40 + 1], 1) << "first stored row is source row 1";
    EXPECT_EQ(dib[40 + 2], 1) << "red of column 1";

    TIEBitmap one;
    one.Allocate(20, 1, ie1g);
    one.Fill(0);
    one.SetPixels_ie1g(13, 0, true);
    // Zero right and bottom bounds take the rectangle to the bitmap's edges, giving a 7-pixel row
    // padded to 4 bytes.
    dib = _CopyBitmaptoDIBEx(&one, 13, 0, 0, 0);
    ASSERT_EQ(dib.size(), 52u + 4);
    // The second palette entry (byte 44) is white, and the row at byte 48 starts with source bit
    // 13 in its high bit.
    EXPECT_EQ(dib[48], 0x80) << "source bit 13 is the first pixel";
    EXPECT_EQ(dib[44], 0xFF);
}

TEST(iedib, DibIntoAReusedBlockEqualsAFreshOne) {
    TIEBitmap colour, one;
    colour.Allocate(5, 3, ie24RGB);
    colour.Fill(0x070809);
    one.Allocate(11, 2, ie1g);
    one.Fill(0);
    one.SetPixels_ie1g(10, 1, true);
    for (TIEBitmap* b : {&colour, &one}) {
        const std::vector<uint8_t> fresh = _CopyBitmaptoDIBEx(b, 1, 0, 0, 0);
        // The target vectors are empty, exactly the right size, or 100 bytes too long, all filled
        // with 0xAB. The writer must leave neither stale bytes nor extra length behind.
        for (size_t stale : {size_t(0), fresh.size(), fresh.size() + 100}) {
            std::vector<uint8_t> reused(stale, 0xAB);
            _CopyBitmaptoDIBEx(b, 1, 0, 0, 0, reused);
            EXPECT_EQ(reused, fresh) << b->GetBitCount() << " bits over " << stale << " stale bytes";
        }
    }
}

TEST(iedib, PackedDibsAgreeWithImageMagick) {
    const std::string in = TempPath("in.ppm"), dib = TempPath("a.dib"), bmp = TempPath("a.bmp"),
                      back = TempPath("back.ppm");
    // The width of 61 makes 24-bit rows 183 bytes, so the padding to 184 is exercised.
    ASSERT_EQ(Shell("convert -size 61x37 plasma:fractal -seed 7 -depth 8 " + in), 0);
    ASSERT_EQ(Shell(Iecli() + " todib " + in + " " + dib), 0);
    WrapAsBmp(dib, bmp, 54);
    ASSERT_EQ(Shell("convert " + bmp + " " + back), 0);
    EXPECT_TRUE(SamePixels(back, in)) << "ImageMagick reads our DIB";

    // 1 bit: a black-and-white picture survives the dither unchanged and reads back in ImageMagick.
    const std::string bw = TempPath("bw.pgm"), dib1 = TempPath("bw.dib"), bmp1 = TempPath("bw.bmp"),
                      back1 = TempPath("bw_back.pgm");
    // Thresholding leaves only black and white, so the 1-bit conversion has nothing to dither
    // away.
    ASSERT_EQ(Shell("convert -size 45x21 pattern:checkerboard -threshold 50% -depth 8 " + bw), 0);
    ASSERT_EQ(Shell(Iecli() + " todib " + bw + " " + dib1 + " 1"), 0);
    WrapAsBmp(dib1, bmp1, 62);
    ASSERT_EQ(Shell("convert " + bmp1 + " -depth 8 " + back1), 0);
    EXPECT_TRUE(SamePixels(back1, bw)) << "a 1-bit DIB";

    const std::string bmp3 = TempPath("b.bmp"), fromIm = TempPath("b.ppm");
    ASSERT_EQ(Shell("convert " + in + " -type TrueColor BMP3:" + bmp3), 0);
    ASSERT_EQ(Shell(Iecli() + " fromdib " + bmp3 + " " + fromIm + " >/dev/null"), 0);
    EXPECT_TRUE(SamePixels(fromIm, in)) << "we read ImageMagick's BMP3";

    for (int bits : {4, 8}) {
        const std::string pal = TempPath("p.bmp"), ref = TempPath("ref.ppm"), out = TempPath("out.ppm");
        // The palette files are compared with ImageMagick's own decode rather than the input,
        // since quantising changed the colours.
        ASSERT_EQ(Shell("convert " + in + " -colors " + std::to_string(1 << bits) +
                        " -compress none -type Palette BMP3:" + pal + " && convert " + pal + " -depth 8 " +
                        ref),
                  0);
        ASSERT_EQ(Shell(Iecli() + " fromdib " + pal + " " + out + " >/dev/null"), 0);
        EXPECT_TRUE(SamePixels(out, ref)) << bits << "-bit palette";
    }
}

#include "platform/vcl/Graphics.h"

namespace {

TBitmap* Filled(int32_t w, int32_t h, int32_t colour) {
    // The caller owns the returned bitmap; the tests wrap it in a unique_ptr.
    auto* b = new TBitmap;
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    b->GetCanvas()->GetBrush()->SetColor(colour);
    b->GetCanvas()->FillRect(Rect(0, 0, w, h));
    return b;
}

} // namespace

TEST(iedib, FrameworkCopiesOfWholesAndRectangles) {
    std::unique_ptr<TBitmap> src(Filled(5, 4, 0x123456));
    src->GetCanvas()->SetPixels(4, 3, 0x0000FF);
    TBitmap copy;
    IECopyBitmap(src.get(), &copy);
    EXPECT_EQ(copy.GetPixelFormat(), pf24bit);
    EXPECT_EQ(copy.GetCanvas()->GetPixels(4, 3), 0x0000FF);
    TBitmap empty, fromEmpty;
    empty.SetPixelFormat(pf1bit);
    IECopyBitmap(&empty, &fromEmpty);
    // A source with no pixels still yields a 1-pixel-wide copy that keeps the 1-bit format.
    EXPECT_EQ(fromEmpty.GetWidth(), 1);
    EXPECT_EQ(fromEmpty.GetPixelFormat(), pf1bit);

    TBitmap rect;
    // Zero right and bottom bounds mean to the edge, so the copy is the 2x2 from (3,2). Its (1,1)
    // is the source's red corner at (4,3).
    _CopyBitmapRect(src.get(), &rect, 3, 2, 0, 0);
    EXPECT_EQ(rect.GetWidth(), 2);
    EXPECT_EQ(rect.GetHeight(), 2);
    EXPECT_EQ(rect.GetCanvas()->GetPixels(1, 1), 0x0000FF);
    _CopyBitmapRect(src.get(), &rect, 0, 0, 50, 0);
    EXPECT_EQ(rect.GetWidth(), 5) << "a right edge beyond the width stops at the width";
}

TEST(iedib, DibSectionsLoadEveryDepthThroughTheDrawingLayer) {
    DibBuilder d(2, 1, 8, 0, 2);
    d.rgbq(0, 0, 0);
    d.rgbq(200, 100, 50);
    d.raw({1, 0, 0, 0});
    TIEDibbitmap dib;
    // The result is the source bit count (8), while the DIB section is built at 24 bits. Index 1
    // gives (200,100,50).
    EXPECT_EQ(_IECopyDIB2Bitmap2Ex(d.bytes.data(), d.bytes.size(), &dib), 8);
    EXPECT_EQ(dib.GetBitCount(), 24);
    EXPECT_EQ(static_cast<TRGB*>(dib.GetScanLine(0))[0], CreateRGB(200, 100, 50));
    DibBuilder broken(2, 1, 8, 0, 2);
    // A header and palette with no rows is refused.
    EXPECT_EQ(_IECopyDIB2Bitmap2Ex(broken.bytes.data(), broken.bytes.size(), &dib), 0);
}

// The longer headers (here 124 bytes) carry the bit-field masks inside, right after the first 40
// bytes; both loaders read them there, and the drawing layer is handed a header that says the same.
// A header too short to hold its masks, in a block that ends with it, is refused.
TEST(iedib, LongHeadersKeepTheirMasksInsideAndShortBlocksAreRefused) {
    DibBuilder d(2, 1, 16, 3);
    // The header size is patched to 124. The masks written next sit at bytes 40..51, and the block
    // is zero-filled up to 124 before the rows.
    d.bytes[0] = 124;
    for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu})
        d.u32(mask);
    d.bytes.resize(124, 0);
    d.raw({0x00, 0xF8, 0x1F, 0x00}); // red, then blue, as 5-6-5 pixels
    TIEBitmap b;
    EXPECT_EQ(Load(d, b), 16);
    EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(248, 0, 0));
    EXPECT_EQ(b.GetPixels(1, 0), CreateRGB(0, 0, 248));
    TIEDibbitmap dib;
    EXPECT_EQ(_IECopyDIB2Bitmap2Ex(d.bytes.data(), d.bytes.size(), &dib), 16);
    // The drawing layer widens 5-bit channels in its own way; the channels must land where the masks say.
    const TRGB red = static_cast<TRGB*>(dib.GetScanLine(0))[0],
               blue = static_cast<TRGB*>(dib.GetScanLine(0))[1];
    // Only the high bits are checked, so any way of filling the low bits passes.
    EXPECT_TRUE(red.r >= 248 && red.g == 0 && red.b == 0)
        << int(red.r) << " " << int(red.g) << " " << int(red.b);
    EXPECT_TRUE(blue.b >= 248 && blue.g == 0 && blue.r == 0)
        << int(blue.r) << " " << int(blue.g) << " " << int(blue.b);

    DibBuilder shortHeader(1, 1, 16, 3);
    // A 44-byte header has room for one mask, not three, and the block ends right after it.
    shortHeader.bytes[0] = 44;
    shortHeader.u32(0);
    EXPECT_EQ(Load(shortHeader, b), 0);
    EXPECT_EQ(_IECopyDIB2Bitmap2Ex(shortHeader.bytes.data(), shortHeader.bytes.size(), &dib), 0);
}

TEST(iedib, PolygonCopiesClipEachShapeApartWithOneBox) {
    std::unique_ptr<TBitmap> src(Filled(20, 10, 0x0000FF));
    std::unique_ptr<TBitmap> dst(Filled(4, 4, 0));
    // A square and a triangle sharing one bounding box (0, 0)-(12, 6).
    const std::vector<TPoint> pts = {{0, 0}, {4, 0},  {4, 4}, {0, 4}, {IEPolygonSeparator, 0},
                                     {8, 0}, {12, 6}, {8, 6}};
    // The separator entry splits the list into a square and a triangle. The destination becomes
    // 14x8, which is the box (0,0)-(12,6) placed at offset (1,1).
    _CopyPolygonToPoint(src.get(), pts.data(), int32_t(pts.size()), dst.get(), TPoint{1, 1});
    EXPECT_EQ(dst->GetWidth(), 14);
    EXPECT_EQ(dst->GetHeight(), 8);
    // Each destination point maps to source point minus (1,1). (9,5) lies inside the triangle,
    // while (9,1) lies left of its edge x=8+(2/3)y, so it is outside.
    EXPECT_EQ(dst->GetCanvas()->GetPixels(2, 2), 0x0000FF) << "inside the square";
    EXPECT_EQ(dst->GetCanvas()->GetPixels(7, 2), 0) << "between the shapes";
    EXPECT_EQ(dst->GetCanvas()->GetPixels(10, 6), 0x0000FF) << "inside the triangle";
    EXPECT_EQ(dst->GetCanvas()->GetPixels(10, 2), 0) << "beside the triangle";

    std::unique_ptr<TBitmap> back(Filled(2, 2, 0));
    // Passing only 4 points copies the square alone, so the destination is sized to 4 wide.
    _CopyPointToPolygon(src.get(), pts.data(), 4, back.get(), TPoint{0, 0});
    EXPECT_EQ(back->GetWidth(), 4);
    EXPECT_EQ(back->GetCanvas()->GetPixels(1, 1), 0x0000FF);
}
