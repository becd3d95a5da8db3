#include "imageio/Pcxfilter.h"

#include <gtest/gtest.h>

#include <string>

#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace codectest;
using namespace testpics;

namespace {

struct Read : Decoded {
    explicit Read(const Bytes& pcx) {
        Decode(pcx, [&](TStream* s, TProgressRec& p) {
            ReadPcxStream(s, &Bitmap, Params, int32_t(pcx.size()), p, false);
        });
    }
};

Bytes Encode(TIEBitmap& b, TIOParamsVals& params) {
    return Encoded([&](TStream* s, TProgressRec& p) { WritePcxStream(s, &b, params, p); });
}

Pnm Netpbm(const ScratchDir& dir, const std::string& file) {
    RunCommand("pcxtoppm " + file + " 2>/dev/null | ppmtoppm > " + dir / "ref.ppm");
    return ReadPnm(dir / "ref.ppm");
}

// A picture of Count colours drawn in a pattern that leaves runs and single pixels.
void Colours(TIEBitmap& b, int32_t w, int32_t h, int32_t Count) {
    Fill24(b, w, h, [=](int32_t x, int32_t y) {
        const int32_t i = (x * 3 + y * 5 + x * y / 7) % Count;
        return CreateRGB(uint8_t(i * 255 / std::max(Count - 1, 1)), uint8_t(255 - i * 16), uint8_t(i * 77));
    });
}

// A header of the given layout around Data (a 16-entry palette of Palette's first colours).
Bytes MakePcx(int32_t w, int32_t h, int bits, int planes, int bytesPerLine, int encoding, const Bytes& data,
              const std::vector<TRGB>& palette = {}) {
    Bytes b(128, 0);
    b[0] = 10, b[1] = 5, b[2] = uint8_t(encoding), b[3] = uint8_t(bits);
    b[8] = uint8_t(w - 1), b[9] = uint8_t((w - 1) >> 8), b[10] = uint8_t(h - 1),
    b[11] = uint8_t((h - 1) >> 8);
    b[65] = uint8_t(planes), b[66] = uint8_t(bytesPerLine), b[67] = uint8_t(bytesPerLine >> 8);
    for (size_t i = 0; i < palette.size() && i < 16; ++i)
        b[16 + i * 3] = palette[i].r, b[17 + i * 3] = palette[i].g, b[18 + i * 3] = palette[i].b;
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

} // namespace

// ppmtopcx's files of every layout it makes (1 to 4 planes of one bit, packed 4 bits, 8 bits, 24 bits)
// and ImageMagick's, read as pcxtoppm reads them (and as ImageMagick, which shows 1-bit files inverted).
TEST(ReadPcxStream, LoadsNetpbmAndImageMagickFiles) {
    ScratchDir dir("pcx-kinds");
    const std::string photo = PhotoPpm(dir);
    const int32_t counts[] = {2, 4, 8, 16, 200};
    for (int32_t n : counts) {
        TIEBitmap b;
        Colours(b, 37, 11, n);
        WritePpm(b, dir / ("c" + std::to_string(n) + ".ppm"));
    }
    RunCommand("ppmtopgm " + photo + " | pgmtopbm -threshold | ppmtoppm > " + dir / "bw.ppm");
    const struct {
        const char* what;
        std::string command; // makes dir/t.pcx
        int32_t bits, samples;
        bool magick;
    } cases[] = {
        {"1 bit black and white", "{ ppmtopcx " + dir / "bw.ppm" + " 2>/dev/null; } >", 1, 1, false},
        {"1 bit, two colours", "{ ppmtopcx " + dir / "c2.ppm" + " 2>/dev/null; } >", 1, 1, false},
        {"2 planes of 1 bit", "{ ppmtopcx " + dir / "c4.ppm" + " 2>/dev/null; } >", 4, 1, true},
        {"3 planes of 1 bit", "{ ppmtopcx " + dir / "c8.ppm" + " 2>/dev/null; } >", 4, 1, true},
        {"4 planes of 1 bit", "{ ppmtopcx " + dir / "c16.ppm" + " 2>/dev/null; } >", 4, 1, true},
        {"packed 4 bits", "{ ppmtopcx -packed " + dir / "c16.ppm" + " 2>/dev/null; } >", 4, 1, true},
        {"8 bits", "{ ppmtopcx " + dir / "c200.ppm" + " 2>/dev/null; } >", 8, 1, true},
        {"24 bits", "{ ppmtopcx " + photo + " 2>/dev/null; } >", 8, 3, true},
        {"ImageMagick 8 bits", "convert " + dir / "c200.ppm" + " -type palette PCX:", 8, 1, true},
        {"ImageMagick 24 bits", "convert " + photo + " PCX:", 8, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunCommand(c.command + (c.command.back() == ':' ? "" : " ") + dir / "t.pcx");
        Read r(ReadBytes(dir / "t.pcx"));
        EXPECT_FALSE(r.Aborting);
        EXPECT_EQ(DifferentPixels(r.Bitmap, Netpbm(dir, dir / "t.pcx")), 0);
        if (c.magick) {
            RunCommand("convert " + dir / "t.pcx" + " -depth 8 ppm:" + dir / "im.ppm");
            EXPECT_EQ(DifferentPixels(r.Bitmap, ReadPnm(dir / "im.ppm")), 0);
        }
        EXPECT_EQ(r.Params.BitsPerSample, c.bits);
        EXPECT_EQ(r.Params.SamplesPerPixel, c.samples);
        EXPECT_EQ(r.LastPercent, 100);
    }
}

// Black and white stay 1-bit (an all-zero palette counts as black and white); other colours, as in
// either order of black and white, come from the palette.
TEST(ReadPcxStream, OneBitPalettes) {
    const Bytes rows = {0xF0, 0, 0x0F, 0};
    const TRGB black = CreateRGB(0, 0, 0), white = CreateRGB(255, 255, 255), red = CreateRGB(200, 0, 0);
    const struct {
        const char* what;
        std::vector<TRGB> palette;
        TIEPixelFormat format;
        TRGB set, clear;
    } cases[] = {{"black, white", {black, white}, ie1g, white, black},
                 {"no palette", {}, ie1g, white, black},
                 {"white, black", {white, black}, ie24RGB, black, white},
                 {"red, white", {red, white}, ie24RGB, white, red}};
    for (const auto& c : cases) {
        Read r(MakePcx(8, 2, 1, 1, 2, 0, rows, c.palette));
        EXPECT_FALSE(r.Aborting) << c.what;
        EXPECT_EQ(r.Bitmap.GetPixelFormat(), c.format) << c.what;
        EXPECT_EQ(r.Bitmap.GetPixels(0, 0), c.set) << c.what;
        EXPECT_EQ(r.Bitmap.GetPixels(7, 0), c.clear) << c.what;
        EXPECT_EQ(r.Bitmap.GetPixels(7, 1), c.set) << c.what;
    }
}

// A run may go on into the next plane line; a 3-pixel 4-bit line of 2 bytes leaves its last nibble
// undrawn; a horizontal resolution without a vertical one gives both the screen's.
TEST(ReadPcxStream, RunsCrossLinesAndShortRows) {
    std::vector<TRGB> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back(CreateRGB(uint8_t(i * 16), uint8_t(i), uint8_t(255 - i * 16)));
    // 4 pixels a line of 4 bytes: a literal, then a run of 6 that ends two bytes into the next line.
    Bytes runs = MakePcx(4, 2, 8, 1, 4, 1, {1, 0xC6, 2, 3, 4}, {});
    runs[12] = 44, runs[13] = 1; // 300 dpi across, none down
    runs.resize(runs.size() + 769 - 5 + 5, 0);
    for (int i = 0; i < 256; ++i)
        runs[runs.size() - 768 + size_t(i) * 3] = uint8_t(i * 10);
    Read r(runs);
    EXPECT_FALSE(r.Aborting);
    const uint8_t expected[2][4] = {{1, 2, 2, 2}, {2, 2, 2, 3}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(r.Bitmap.GetPixels(x, y), CreateRGB(uint8_t(expected[y][x] * 10), 0, 0))
                << x << "," << y;
    EXPECT_EQ(r.Params.DpiX, gSystemDPIX);
    EXPECT_EQ(r.Params.DpiY, gSystemDPIY);

    Read nibbles(MakePcx(3, 1, 4, 1, 2, 0, {0x12, 0x3F}, palette));
    EXPECT_FALSE(nibbles.Aborting);
    ASSERT_EQ(nibbles.Bitmap.GetWidth(), 3);
    EXPECT_EQ(nibbles.Bitmap.GetPixels(2, 0), palette[3]);
    EXPECT_EQ(nibbles.Params.ColorMapCount, 16);
}

// Bad headers, layouts we don't decode, data cut short and sizes the data can't hold set the abort flag.
TEST(ReadPcxStream, BadFilesSetTheAbortFlag) {
    ScratchDir dir("pcx-bad");
    RunCommand("{ ppmtopcx " + PhotoPpm(dir) + " 2>/dev/null; } > " + dir / "t.pcx");
    const Bytes pcx = ReadBytes(dir / "t.pcx");
    auto with = [&](size_t at, uint8_t v) {
        Bytes b = pcx;
        b[at] = v;
        return b;
    };
    Bytes huge = pcx;
    huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {{"manufacturer 11", with(0, 11)},
                 {"9 bits", with(3, 9)},
                 {"encoding 2", with(2, 2)},
                 {"cut in half", Bytes(pcx.begin(), pcx.begin() + ptrdiff_t(pcx.size() / 2))},
                 {"header only", Bytes(pcx.begin(), pcx.begin() + 128)},
                 {"raw, header only (found by fuzzing)", MakePcx(2, 2, 8, 3, 2, 0, {})},
                 {"65536 x 65536", huge},
                 {"8 bits without room for the palette", MakePcx(2, 2, 8, 1, 2, 0, Bytes(100, 1))},
                 {"2 bits in one plane", MakePcx(2, 2, 2, 1, 2, 0, Bytes(4, 1))},
                 {"4 planes of 8 bits", MakePcx(2, 2, 8, 4, 2, 0, Bytes(16, 1))},
                 {"empty", {}}};
    for (const auto& c : cases) {
        Read r(c.data);
        EXPECT_TRUE(r.Aborting) << c.what;
        EXPECT_LE(int64_t(r.Bitmap.GetWidth()) * r.Bitmap.GetHeight(), 83 * 61) << c.what;
    }
    Read cut(Bytes(pcx.begin(), pcx.begin() + ptrdiff_t(pcx.size() / 2)));
    TIEBitmap photo;
    Photo(photo);
    EXPECT_EQ(cut.Bitmap.GetPixels(4, 0), photo.GetPixels(4, 0));
    EXPECT_EQ(cut.Bitmap.GetPixels(4, 60), CreateRGB(0, 0, 0));
}

// Every depth, coded and raw, and odd widths (101 pixels) are read by pcxtoppm (coded files; it knows no
// raw ones) or ImageMagick (raw files; it shows 1-bit files inverted) as we read them back; lines are
// padded to the header's even bytes per line.
TEST(WritePcxStream, PcxtoppmReadsOurFilesAsWeDo) {
    ScratchDir dir("pcx-write");
    TIEBitmap photo, two, mono, wide;
    Photo(photo);
    TwoColours(two);
    OneBitPicture(mono);
    Colours(wide, 101, 7, 200);
    const struct {
        const char* what;
        TIEBitmap* picture;
        int32_t bits, samples;
        int32_t fileBits, planes, bytesPerLine;
        bool exact;
    } cases[] = {
        {"24 bits", &photo, 8, 3, 8, 3, 84, true},
        {"8 bits", &photo, 8, 1, 8, 1, 84, false},
        {"8 bits, 101 wide", &wide, 8, 1, 8, 1, 102, false},
        {"24 bits, 101 wide", &wide, 8, 3, 8, 3, 102, true},
        {"4 bits", &photo, 4, 1, 4, 1, 42, false},
        {"two colours as 1 bit", &two, 1, 1, 1, 1, 4, true},
        {"1-bit picture", &mono, 1, 1, 1, 1, 6, true},
        {"15 bits become 24", &photo, 5, 3, 8, 3, 84, true},
    };
    for (const auto& c : cases)
        for (TIOPCXCompression compression : {ioPCX_RLE, ioPCX_UNCOMPRESSED}) {
            SCOPED_TRACE(std::string(c.what) + (compression == ioPCX_RLE ? ", coded" : ", raw"));
            TIOParamsVals params;
            params.BitsPerSample = c.bits;
            params.SamplesPerPixel = c.samples;
            params.PCX_Compression = compression;
            params.DpiX = params.DpiY = 150;
            const Bytes file = Encode(*c.picture, params);
            ASSERT_GT(file.size(), 128u);
            EXPECT_EQ(file[2], compression == ioPCX_RLE ? 1 : 0);
            EXPECT_EQ(file[3], c.fileBits);
            EXPECT_EQ(file[65], c.planes);
            EXPECT_EQ(file[66] | file[67] << 8, c.bytesPerLine);
            if (compression == ioPCX_UNCOMPRESSED) {
                EXPECT_EQ(file.size(), 128u + size_t(c.bytesPerLine * c.planes * c.picture->GetHeight()) +
                                           (c.fileBits == 8 && c.planes == 1 ? 769 : 0));
            }
            WriteBytes(dir / "t.pcx", file);
            Read back(file);
            EXPECT_FALSE(back.Aborting);
            EXPECT_EQ(back.Params.DpiY, 150);
            if (compression == ioPCX_RLE) {
                EXPECT_EQ(DifferentPixels(back.Bitmap, Netpbm(dir, dir / "t.pcx")), 0);
            } else if (c.fileBits > 1) {
                RunCommand("convert " + dir / "t.pcx" + " -depth 8 ppm:" + dir / "im.ppm");
                EXPECT_EQ(DifferentPixels(back.Bitmap, ReadPnm(dir / "im.ppm")), 0);
            }
            if (c.exact) {
                EXPECT_EQ(DifferentColours(back.Bitmap, *c.picture), 0);
            }
        }
}

// Coded lines: a lone byte of 192 or more is a count of one and the byte; a line of odd length ends with
// its padding 0; the 256-colour palette follows a byte 12.
TEST(WritePcxStream, RunLengthCodesAndThePalette) {
    TIEBitmap red;
    Fill24(red, 3, 1, [](int32_t x, int32_t) { return CreateRGB(x ? 200 : 7, x ? 0 : 200, 0); });
    TIOParamsVals params;
    const Bytes rgb = Encode(red, params);
    EXPECT_EQ(Bytes(rgb.begin() + 128, rgb.end()), (Bytes{7, 0xC2, 200, 0, 0xC1, 200, 0xC3, 0, 0xC4, 0}));
    TIEBitmap one;
    Fill24(one, 1, 1, [](int32_t, int32_t) { return CreateRGB(10, 20, 30); });
    params.SamplesPerPixel = 1;
    const Bytes eight = Encode(one, params);
    ASSERT_EQ(eight.size(), 128u + 2 + 769);
    // The one colour is palette entry 0, so the pixel and the zero pad byte make one run of two.
    EXPECT_EQ(Bytes(eight.begin() + 128, eight.begin() + 130), (Bytes{0xC2, 0}));
    EXPECT_EQ(eight[130], 12);
    EXPECT_EQ(Bytes(eight.begin() + 131, eight.begin() + 134), (Bytes{10, 20, 30}));
}

TEST(WritePcxStream, AShortWriteSetsTheAbortFlagAndOmitsThePalette) {
    TIEBitmap photo;
    Photo(photo);
    TIOParamsVals params;
    params.SamplesPerPixel = 1;
    bool aborting = false;
    const Bytes written = Encoded(
        [&](TStream* s, TProgressRec& p) {
            iotest::FailingStream cut(s, 2000);
            WritePcxStream(&cut, &photo, params, p);
        },
        &aborting);
    EXPECT_TRUE(aborting);
    EXPECT_EQ(written.size(), 2000u);
}

// The file functions: ReadPcx opens the file; WritePcx replaces a file only once the picture is written.
TEST(WritePcx, WritesBesideTheTargetAndReplacesIt) {
    ScratchDir dir("pcx-file");
    TIEBitmap photo;
    Photo(photo);
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec p;
    p.Aborting = &aborting;
    WriteBytes(dir / "t.pcx", {1, 2, 3});
    WritePcx(dir / "t.pcx", &photo, params, p);
    EXPECT_FALSE(aborting);
    Decoded r;
    TProgressRec rp = r.Progress();
    ReadPcx(dir / "t.pcx", &r.Bitmap, r.Params, rp);
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(DifferentColours(r.Bitmap, photo), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path), {}), 1);
    EXPECT_THROW(ReadPcx(dir / "missing.pcx", &r.Bitmap, r.Params, rp), EFOpenError);
}
