#include "imageio/Bmpfilt.h"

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
    Read() = default;
    explicit Read(const Bytes& bmp, bool Preview = false) { Run(bmp, Preview); }
    void Run(const Bytes& bmp, bool Preview = false) {
        Decode(bmp, [&](TStream* s, TProgressRec& p) {
            BMPReadStream(s, &Bitmap, int32_t(bmp.size()), Params, p, Preview);
        });
    }
};

Bytes Encode(TIEBitmap& b, TIOParamsVals& params) {
    return Encoded([&](TStream* s, TProgressRec& p) { BMPWriteStream(s, &b, params, p); });
}

// The picture netpbm's decoder makes of a file, as a PPM of maxval 255.
Pnm Netpbm(const ScratchDir& dir, const std::string& file) {
    RunCommand("bmptopnm " + file + " 2>/dev/null | pamdepth 255 2>/dev/null | ppmtoppm > " +
               dir / "ref.ppm");
    return ReadPnm(dir / "ref.ppm");
}

Pnm Magick(const ScratchDir& dir, const std::string& file) {
    RunCommand("convert " + file + " -depth 8 ppm:" + dir / "ref.ppm");
    return ReadPnm(dir / "ref.ppm");
}

} // namespace

// ImageMagick's and netpbm's BMP files of every depth and header, each read as both decoders read it.
TEST(BMPReadStream, LoadsReferenceFilesAsTheirDecodersDo) {
    ScratchDir dir("bmp-kinds");
    const std::string photo = PhotoPpm(dir), pam = PhotoPam(dir);
    RunCommand("ppmtopgm " + photo + " | pgmtopbm -threshold > " + dir / "bw.pbm");
    const struct {
        const char* what;
        std::string command; // makes dir/t.bmp
        int32_t bits, samples;
        TIOBMPVersion version;
        TIOBMPCompression compression;
        // bmptopnm refuses ImageMagick's RLE8 (its runs go past the row's end) and truncates 5 and 6-bit
        // samples where ImageMagick and we repeat their bits: -1 skips it, 1 allows a level.
        int32_t netpbmTolerance = 0;
    } cases[] = {
        {"BMP3 24-bit", "convert " + photo + " BMP3:", 8, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED},
        {"BMP2 (OS/2 header) 24-bit", "convert " + photo + " BMP2:", 8, 3, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED},
        {"BMP2 8-bit", "convert " + photo + " -colors 200 -type palette BMP2:", 8, 1, ioBMP_BMOS2V1,
         ioBMP_UNCOMPRESSED},
        {"BMP3 8-bit", "convert " + photo + " -colors 200 -type palette -compress None BMP3:", 8, 1,
         ioBMP_BM3, ioBMP_UNCOMPRESSED},
        {"BMP3 RLE8", "convert " + photo + " -colors 200 -type palette -compress RLE BMP3:", 8, 1, ioBMP_BM3,
         ioBMP_RLE, -1},
        {"BMP3 4-bit", "convert " + photo + " -colors 16 -type palette -compress None BMP3:", 4, 1, ioBMP_BM3,
         ioBMP_UNCOMPRESSED},
        {"BMP3 1-bit", "convert " + dir / "bw.pbm" + " -type bilevel BMP3:", 1, 1, ioBMP_BM3,
         ioBMP_UNCOMPRESSED},
        {"V5 RGB565", "convert " + photo + " -define bmp:subtype=RGB565 BMP:", 5, 3, ioBMP_BM,
         ioBMP_UNCOMPRESSED, 1},
        {"V5 RGB555", "convert " + photo + " -define bmp:subtype=RGB555 BMP:", 5, 3, ioBMP_BM,
         ioBMP_UNCOMPRESSED, 1},
        {"V5 32-bit with alpha", "convert " + pam + " BMP:", 8, 3, ioBMP_BM, ioBMP_UNCOMPRESSED},
        {"ppmtobmp 24-bit", "{ ppmtobmp " + photo + " 2>/dev/null; } >", 8, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED},
        {"ppmtobmp OS/2", "{ ppmtobmp -os2 " + photo + " 2>/dev/null; } >", 8, 3, ioBMP_BMOS2V1,
         ioBMP_UNCOMPRESSED},
        {"ppmtobmp 1-bit", "{ ppmtobmp -bpp 1 " + dir / "bw.pbm" + " 2>/dev/null; } >", 1, 1, ioBMP_BM3,
         ioBMP_UNCOMPRESSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunCommand(c.command + (c.command.back() == ':' ? "" : " ") + dir / "t.bmp");
        Read r(ReadBytes(dir / "t.bmp"));
        EXPECT_FALSE(r.Aborting);
        EXPECT_EQ(DifferentPixels(r.Bitmap, Magick(dir, dir / "t.bmp")), 0);
        if (c.netpbmTolerance >= 0) {
            EXPECT_EQ(DifferentPixels(r.Bitmap, Netpbm(dir, dir / "t.bmp"), c.netpbmTolerance), 0);
        }
        EXPECT_EQ(r.Params.BitsPerSample, c.bits);
        EXPECT_EQ(r.Params.SamplesPerPixel, c.samples);
        EXPECT_EQ(r.Params.BMP_Version, c.version);
        EXPECT_EQ(r.Params.BMP_Compression, c.compression);
        EXPECT_EQ(r.LastPercent, 100);
    }
}

// Black and white stay 1-bit in either palette order (white-black bits are inverted so that a set bit is
// white); any other two colours load as a colour picture, as netpbm shows them.
TEST(BMPReadStream, OneBitFilesKeepTheirPaletteColours) {
    ScratchDir dir("bmp-1bit");
    TIEBitmap two;
    TwoColours(two);
    WritePpm(two, dir / "two.ppm");
    RunCommand("{ ppmtobmp -bpp 1 " + dir / "two.ppm" + " 2>/dev/null; } > " + dir / "two.bmp");
    Read colour(ReadBytes(dir / "two.bmp"));
    EXPECT_FALSE(colour.Aborting);
    EXPECT_EQ(colour.Bitmap.GetPixelFormat(), ie24RGB);
    EXPECT_EQ(DifferentPixels(colour.Bitmap, ReadPnm(dir / "two.ppm")), 0);
    EXPECT_EQ(colour.Params.ColorMapCount, 2);

    const Bytes rows = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0}; // bottom row: 4 set then 4 clear
    const TRGB black = CreateRGB(0, 0, 0), white = CreateRGB(255, 255, 255);
    Read bw(MakeBmp(8, 2, 1, 0, {black, white}, rows)), wb(MakeBmp(8, 2, 1, 0, {white, black}, rows));
    for (Read* r : {&bw, &wb}) {
        EXPECT_FALSE(r->Aborting);
        ASSERT_EQ(r->Bitmap.GetPixelFormat(), ie1g);
    }
    for (int32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(bw.Bitmap.GetPixels(x, 1), x < 4 ? white : black) << x;
        EXPECT_EQ(wb.Bitmap.GetPixels(x, 1), x < 4 ? black : white) << x;
        EXPECT_EQ(wb.Bitmap.GetPixels(x, 0), x < 4 ? white : black) << x;
    }
}

// Rows stored top-down (a negative height) load upright; the height reported is positive.
TEST(BMPReadStream, TopDownFilesLoadUpright) {
    ScratchDir dir("bmp-topdown");
    RunCommand("convert " + PhotoPpm(dir) + " BMP3:" + dir / "t.bmp");
    const Bytes bottomUp = ReadBytes(dir / "t.bmp");
    const size_t offset = Le32(bottomUp, 10), rowLen = (83 * 3 + 3) / 4 * 4;
    Bytes topDown = bottomUp;
    PutLe32(topDown, 22, uint32_t(-61));
    for (size_t y = 0; y < 61; ++y)
        std::copy_n(&bottomUp[offset + y * rowLen], rowLen, &topDown[offset + (60 - y) * rowLen]);
    Read r(topDown);
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Params.Height, 61);
    EXPECT_EQ(DifferentPixels(r.Bitmap, ReadPnm(dir / "photo.ppm")), 0);
}

// Hand-made run-length data: runs, absolute runs (odd lengths padded), a run past the row's end, end of
// line, a delta that moves from the current pixel and the end of bitmap. Unreached pixels stay black.
TEST(BMPReadStream, RunLengthEscapesDecodeExactly) {
    std::vector<TRGB> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back(CreateRGB(uint8_t(i * 10 + 5), uint8_t(i * 15), uint8_t(250 - i * 10)));
    const struct {
        const char* what;
        int bits, compression;
        Bytes data;
        const char* rows; // top row first, one hex digit a palette index, '.' black
    } cases[] = {
        {"RLE8",
         8,
         1,
         {3, 1, 0, 3, 4, 5, 6, 0, 2, 9, 0, 0, 0, 2, 1, 1, 2, 7, 0, 1},
         ".77..\n"
         ".....\n"
         "11145"},
        {"RLE4",
         4,
         2,
         {3, 0x12, 0, 3, 0x45, 0x60, 0, 0, 0, 2, 2, 1, 2, 0x77, 0, 1},
         "..77.\n"
         ".....\n"
         "12145"},
        {"RLE8 delta on the same row", 8, 1, {2, 3, 0, 2, 2, 0, 1, 8, 0, 0, 5, 9, 0, 1}, "99999\n33..8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string rows = c.rows;
        const int32_t h = int32_t(std::count(rows.begin(), rows.end(), '\n')) + 1;
        Read r(MakeBmp(5, h, c.bits, c.compression, palette, c.data));
        EXPECT_FALSE(r.Aborting);
        ASSERT_EQ(r.Bitmap.GetHeight(), h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const char ch = rows[size_t(y * 6 + x)];
                const TRGB want = ch == '.' ? CreateRGB(0, 0, 0) : palette[size_t(ch - '0')];
                EXPECT_EQ(r.Bitmap.GetPixels(x, y), want) << x << "," << y;
            }
    }
}

// Colours used above 256 count as none: a 24-bit file then has no palette, an 8-bit one 256 entries.
// Indices past the palette read black.
TEST(BMPReadStream, PaletteCountsAndIndicesPastThePalette) {
    const std::vector<TRGB> two = {CreateRGB(10, 20, 30), CreateRGB(40, 50, 60)};
    Read paletted(MakeBmp(4, 1, 8, 0, two, {0, 1, 5, 255}, 2));
    EXPECT_FALSE(paletted.Aborting);
    EXPECT_EQ(paletted.Bitmap.GetPixels(1, 0), two[1]);
    EXPECT_EQ(paletted.Bitmap.GetPixels(2, 0), CreateRGB(0, 0, 0));
    EXPECT_EQ(paletted.Bitmap.GetPixels(3, 0), CreateRGB(0, 0, 0));

    Read truecolour(MakeBmp(1, 1, 24, 0, {}, {1, 2, 3, 0}, 300));
    EXPECT_FALSE(truecolour.Aborting);
    EXPECT_EQ(truecolour.Params.ColorMapCount, 0);
    EXPECT_EQ(truecolour.Bitmap.GetPixels(0, 0), CreateRGB(3, 2, 1));
    std::vector<TRGB> full(256, CreateRGB(1, 1, 1));
    full[7] = CreateRGB(7, 8, 9);
    Read eight(MakeBmp(1, 1, 8, 0, full, {7, 0, 0, 0}, 300));
    EXPECT_EQ(eight.Params.ColorMapCount, 256);
    EXPECT_EQ(eight.Bitmap.GetPixels(0, 0), CreateRGB(7, 8, 9));
}

// 16 bits without bit fields are 5-5-5; each sample's bits repeat, so full samples give 255, not 248.
TEST(BMPReadStream, SixteenBitsWithoutBitFieldsAreFiveFiveFive) {
    Read r(MakeBmp(3, 1, 16, 0, {}, {0xFF, 0x7F, 0x1F, 0x7C, 0x10, 0x42, 0, 0}));
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Bitmap.GetPixels(0, 0), CreateRGB(255, 255, 255));
    EXPECT_EQ(r.Bitmap.GetPixels(1, 0), CreateRGB(255, 0, 255));
    EXPECT_EQ(r.Bitmap.GetPixels(2, 0), CreateRGB(132, 132, 132)); // 16 of 31: 10000 100
    EXPECT_EQ(r.Params.BitsPerSample, 5);
}

TEST(BMPReadStream, ResolutionAndPreview) {
    Bytes b = MakeBmp(2, 3, 24, 0, {}, Bytes(24, 0x80));
    PutLe32(b, 38, 3780);
    PutLe32(b, 42, 0);
    Read r;
    Fill24(r.Bitmap, 4, 4, [](int32_t, int32_t) { return CreateRGB(1, 2, 3); });
    r.Run(b, true);
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Bitmap.GetWidth(), 4); // untouched
    EXPECT_EQ(r.Params.Width, 2);
    EXPECT_EQ(r.Params.Height, 3);
    EXPECT_EQ(r.Params.DpiX, 96);
    EXPECT_EQ(r.Params.DpiY, gSystemDPIY);
}

// Damaged and hostile files set the abort flag; what was decoded stays, the rest is black, and nothing is
// allocated from a size the data can't hold.
TEST(BMPReadStream, DamagedFilesSetTheAbortFlag) {
    ScratchDir dir("bmp-bad");
    RunCommand("convert " + PhotoPpm(dir) + " -scale 400% BMP3:" + dir / "t.bmp");
    RunCommand("convert " + PhotoPpm(dir) +
               " -scale 400% -colors 200 -type palette -compress RLE BMP3:" + dir / "rle.bmp");
    const Bytes bmp = ReadBytes(dir / "t.bmp"), rle = ReadBytes(dir / "rle.bmp");
    Bytes huge = bmp;
    PutLe32(huge, 18, 100000);
    PutLe32(huge, 22, 100000);
    Bytes overflowing = bmp; // row bytes times rows overflow 64 bits (found by fuzzing)
    PutLe32(overflowing, 18, 1970430208);
    PutLe32(overflowing, 22, 1972924928);
    Bytes palettePastEnd = MakeBmp(1, 1, 8, 0, {}, {}, 200);
    palettePastEnd.resize(80);
    Bytes noSignature = bmp;
    noSignature[0] = 'X';
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {{"cut in half", Bytes(bmp.begin(), bmp.begin() + ptrdiff_t(bmp.size() / 2))},
                 {"RLE cut in half", Bytes(rle.begin(), rle.begin() + ptrdiff_t(rle.size() / 2))},
                 {"100000 x 100000", huge},
                 {"sides whose product overflows", overflowing},
                 {"palette past the end", palettePastEnd},
                 {"no signature", noSignature},
                 {"header only", Bytes(bmp.begin(), bmp.begin() + 30)},
                 {"empty", {}},
                 {"4 bits with RLE8", MakeBmp(2, 2, 4, 1, {}, {2, 1, 0, 1})},
                 {"24 bits RLE4", MakeBmp(2, 2, 24, 2, {}, {2, 1, 0, 1})},
                 {"RLE without end", MakeBmp(2, 2, 8, 1, {}, {2, 1, 0, 0})}};
    for (const auto& c : cases) {
        Read r(c.data);
        EXPECT_TRUE(r.Aborting) << c.what;
        EXPECT_LE(int64_t(r.Bitmap.GetWidth()) * r.Bitmap.GetHeight(), 332 * 244) << c.what;
    }
    Read cut(Bytes(bmp.begin(), bmp.begin() + ptrdiff_t(bmp.size() / 2)));
    TIEBitmap whole;
    ReadPpm(dir / "photo.ppm", whole);
    EXPECT_EQ(cut.Bitmap.GetPixels(0, 243), whole.GetPixels(0, 60)); // the bottom rows were read
    EXPECT_EQ(cut.Bitmap.GetPixels(5, 10), CreateRGB(0, 0, 0));
}

// Every depth, header and compression the writer makes is read by netpbm as we read it back (by
// ImageMagick for the 64-byte OS/2 header, which bmptopnm misreads), and the 24-bit and two-colour files
// keep the picture exactly.
TEST(BMPWriteStream, NetpbmReadsOurFilesAsWeDo) {
    ScratchDir dir("bmp-write");
    TIEBitmap photo, two, mono;
    Photo(photo);
    TwoColours(two);
    OneBitPicture(mono);
    const struct {
        const char* what;
        TIEBitmap* picture;
        int32_t bits, samples;
        TIOBMPVersion version;
        TIOBMPCompression compression;
        int32_t fileBits;
        bool exact;
    } cases[] = {
        {"24-bit", &photo, 8, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED, 24, true},
        {"24-bit OS/2 1.x", &photo, 8, 3, ioBMP_BMOS2V1, ioBMP_RLE, 24, true},
        {"24-bit OS/2 2.x", &photo, 8, 3, ioBMP_BMOS2V2, ioBMP_UNCOMPRESSED, 24, true},
        {"8-bit", &photo, 8, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, 8, false},
        {"8-bit RLE", &photo, 8, 1, ioBMP_BM3, ioBMP_RLE, 8, false},
        {"8-bit OS/2 1.x, never compressed", &photo, 8, 1, ioBMP_BMOS2V1, ioBMP_RLE, 8, false},
        {"4-bit", &photo, 4, 1, ioBMP_BM, ioBMP_UNCOMPRESSED, 4, false},
        {"4-bit RLE", &photo, 4, 1, ioBMP_BM3, ioBMP_RLE, 4, false},
        {"two colours as 1 bit", &two, 1, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, 1, true},
        {"1-bit picture", &mono, 1, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIOParamsVals params;
        params.BitsPerSample = c.bits;
        params.SamplesPerPixel = c.samples;
        params.BMP_Version = c.version;
        params.BMP_Compression = c.compression;
        params.DpiX = 300;
        const Bytes file = Encode(*c.picture, params);
        WriteBytes(dir / "t.bmp", file);
        Read back(file);
        EXPECT_FALSE(back.Aborting);
        EXPECT_EQ(Le32(file, 2), file.size());
        EXPECT_EQ(back.Params.BitsPerSample, c.fileBits == 24 ? 8 : c.fileBits);
        EXPECT_EQ(back.Params.BMP_Version, c.version == ioBMP_BM ? ioBMP_BM3 : c.version);
        EXPECT_EQ(back.Params.BMP_Compression, c.version != ioBMP_BMOS2V1 && c.fileBits <= 8 && c.fileBits > 1
                                                   ? c.compression
                                                   : ioBMP_UNCOMPRESSED);
        if (c.version != ioBMP_BMOS2V1) {
            EXPECT_EQ(back.Params.DpiX, 300);
        }
        const Pnm ref = c.version == ioBMP_BMOS2V2 ? Magick(dir, dir / "t.bmp") : Netpbm(dir, dir / "t.bmp");
        EXPECT_EQ(DifferentPixels(back.Bitmap, ref), 0);
        if (c.exact) {
            EXPECT_EQ(DifferentColours(back.Bitmap, *c.picture), 0);
        }
    }
}

// A row of 300 equal pixels is coded as runs of 255 and 45; a row without repeats as one absolute run
// (RLE4: two indices a byte). The 12-byte header has 3-byte palette entries and no compression.
TEST(BMPWriteStream, RunLengthCodesAndOs2Headers) {
    TIEBitmap flat, steps;
    Fill24(flat, 300, 1, [](int32_t, int32_t) { return CreateRGB(9, 9, 9); });
    Fill24(steps, 4, 1, [](int32_t x, int32_t) { return CreateRGB(uint8_t(x * 64), 0, 0); });
    TIOParamsVals params;
    params.BitsPerSample = 8;
    params.SamplesPerPixel = 1;
    params.BMP_Compression = ioBMP_RLE;
    const Bytes a = Encode(flat, params);
    const size_t pixels = Le32(a, 10);
    const uint8_t i = a[pixels + 1];
    EXPECT_EQ(Bytes(a.begin() + ptrdiff_t(pixels), a.end()), (Bytes{255, i, 45, i, 0, 0, 0, 1}));

    params.BitsPerSample = 4;
    const Bytes b = Encode(steps, params);
    Read back(b);
    const size_t at = Le32(b, 10);
    ASSERT_EQ(b.size(), at + 8);
    EXPECT_EQ(b[at], 0);
    EXPECT_EQ(b[at + 1], 4);
    for (int32_t x = 0; x < 4; ++x) {
        const uint8_t index = uint8_t(b[at + 2 + size_t(x / 2)] >> ((x & 1) ? 0 : 4) & 15);
        EXPECT_EQ(back.Params.ColorMap[index], CreateRGB(uint8_t(x * 64), 0, 0));
    }
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0, 0, 0, 1}));

    params.BMP_Version = ioBMP_BMOS2V1;
    const Bytes os2 = Encode(steps, params);
    EXPECT_EQ(Le32(os2, 14), 12u);
    EXPECT_EQ(Le32(os2, 10), 14u + 12u + 16u * 3u);
    EXPECT_EQ(os2.size(), Le32(os2, 10) + 4);
}

TEST(BMPWriteStream, AShortWriteSetsTheAbortFlagAndLeavesTheHeaderBlank) {
    TIEBitmap photo;
    Photo(photo);
    TIOParamsVals params;
    bool aborting = false;
    const Bytes written = Encoded(
        [&](TStream* s, TProgressRec& p) {
            iotest::FailingStream cut(s, 3000);
            BMPWriteStream(&cut, &photo, params, p);
        },
        &aborting);
    EXPECT_TRUE(aborting);
    EXPECT_EQ(written.size(), 3000u);
    EXPECT_EQ(Le32(written, 2), 0u);
}
