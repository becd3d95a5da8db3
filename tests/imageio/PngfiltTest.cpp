/*
 * Tests the PNG reader and writer against ImageMagick's convert, netpbm's pnmtopng and pngcheck,
 * with each external tool run through the shell in a scratch directory. Read feeds a byte buffer
 * to ReadPNGStream through a memory stream and keeps the decoded bitmap, parameters, abort flag,
 * last progress percentage and the mask the reader hands back. Encode runs WritePNGStream into a
 * memory stream and returns its bytes. Reference has ImageMagick decode a file to a 16-bit PAM,
 * which is the yardstick for pixels and alpha. Reading tests cover many colour types and depths,
 * resolution, preview, flattening and damaged input; writing tests check the chunk layout with
 * pngcheck and read each file back.
 */
#include "imageio/pngfilt.h"
#include "imageio/Pngfiltw.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "imageio/IOParamsVals.h"
#include "platform/rtl/SysUtils.h"
#include "tests/imageio/CodecFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

// Adds a mask to the Decoded fixture; Run can be called on a default-constructed Read so the
// bitmap can be set up before decoding.
struct Read : Decoded {
    std::unique_ptr<TIEMask> Mask;

    Read() = default;
    explicit Read(const Bytes& png) { Run(png); }
    void Run(const Bytes& png, bool Preview = false, bool Flatten = false) {
        TMemoryStream s;
        Fill(s, png);
        TProgressRec p = Progress();
        // The reader receives the raw pointer and may replace it, so ownership is handed over for
        // the call and taken back afterwards; the tests expect a mask after an ordinary read and
        // none after a flattened one.
        TIEMask* mask = Mask.release();
        ReadPNGStream(&s, &Bitmap, Params, p, Preview, mask, Flatten);
        Mask.reset(mask);
    }
};

// When no abort flag is supplied, a local one is used so WritePNGStream always has a flag to set,
// but its value is then lost.
Bytes Encode(TIEBitmap& b, TIOParamsVals& params, TIEMask* mask = nullptr, bool* aborting = nullptr) {
    TMemoryStream s;
    bool flag = false;
    TProgressRec p;
    p.Aborting = aborting ? aborting : &flag;
    WritePNGStream(&s, &b, params, p, mask);
    return Contents(s);
}

// ImageMagick's own reading of a file, as a 16-bit PAM with the file's alpha when it has some (and
// without the file's comment, which would go into the PAM's header).
Pnm Reference(const ScratchDir& dir, const std::string& png) {
    // The comment is dropped because it would end up in the PAM header, and 16-bit depth keeps the
    // full precision of 16-bit files.
    RunCommand("convert " + png + " +set comment -depth 16 " + dir / "ref.pam");
    return ReadPnm(dir / "ref.pam");
}

} // namespace

// 16-bit samples are compared by their high byte, which is what the reader keeps.
TEST(ReadPNGStream, LoadsImageMagicksFilesWithItsPixelsAndAlpha) {
    ScratchDir dir("png-kinds");
    // The PhotoPam(dir, true) picture is copied under its own name so it can be passed to convert
    // like the other inputs.
    const std::string rgb = PhotoPpm(dir), rgba = PhotoPam(dir), cut = dir / "cut.pam";
    RunCommand("cp " + PhotoPam(dir, true) + " " + cut);
    const struct {
        const char* what;
        std::string command; // makes dir/t.png
        int32_t bits, samples;
        bool interlaced, oneBit, alpha;
    } cases[] = {
        {"RGB", "convert " + rgb + " -depth 8", 8, 3, false, false, false},
        {"RGB with text chunks, one compressed",
         "convert " + rgb + " -depth 8 -set comment " + std::string(5000, 'x') + " -set label short", 8, 3,
         false, false, false},
        {"interlaced RGB", "convert " + rgb + " -depth 8 -interlace PNG", 8, 3, true, false, false},
        {"16-bit RGB", "convert " + rgb + " -evaluate multiply 1.003 -depth 16 PNG48:", 16, 3, false, false,
         false},
        {"RGBA", "convert " + rgba + " -depth 8 PNG32:", 8, 4, false, false, true},
        {"interlaced RGBA", "convert " + rgba + " -depth 8 -interlace PNG PNG32:", 8, 4, true, false, true},
        {"grey with alpha", "convert " + rgba + " -colorspace Gray -depth 8 -define png:color-type=4", 8, 2,
         false, false, true},
        {"16-bit interlaced grey with alpha",
         "convert " + rgba + " -colorspace Gray -depth 16 -interlace PNG -define png:color-type=4", 16, 2,
         true, false, true},
        {"RGB with a transparent colour",
         "convert " + rgb + " -depth 8 -transparent 'rgb(0,0,255)' PNG24:", 8, 3, false, false, true},
        {"palette with transparency", "convert " + cut + " -depth 8 PNG8:", 8, 1, false, false, true},
        {"4-bit grey", "convert " + rgb + " -colorspace Gray -depth 4", 4, 1, false, false, false},
        {"1-bit grey", "convert " + rgb + " -threshold 50% -type bilevel", 1, 1, false, true, false},
    };
    for (const auto& c : cases) {
        // Commands that end in an output prefix such as "PNG32:" take the path with no space in
        // between, giving "PNG32:<dir>/t.png"; the others get a space.
        RunCommand(c.command + (c.command.back() == ':' ? "" : " ") + dir / "t.png");
        Read r(ReadBytes(dir / "t.png"));
        const Pnm ref = Reference(dir, dir / "t.png");
        EXPECT_FALSE(r.Aborting) << c.what;
        // Only 1-bit grey comes in as ie1g; every other layout, 16-bit and palette ones included,
        // is expanded to 24-bit RGB.
        EXPECT_EQ(r.Bitmap.GetPixelFormat(), c.oneBit ? ie1g : ie24RGB) << c.what;
        EXPECT_EQ(DifferentPixels(r.Bitmap, ref), 0) << c.what;
        ASSERT_TRUE(r.Mask) << c.what;
        EXPECT_EQ(DifferentAlpha(*r.Mask, ref), 0) << c.what;
        // A mask is made even for files without alpha, and in that case it is fully opaque.
        EXPECT_EQ(r.Mask->GetFull(), !c.alpha) << c.what;
        EXPECT_EQ(r.Params.BitsPerSample, c.bits) << c.what;
        EXPECT_EQ(r.Params.SamplesPerPixel, c.samples) << c.what;
        EXPECT_EQ(r.Params.PNG_Interlaced, c.interlaced) << c.what;
        EXPECT_EQ(r.LastPercent, 100) << c.what;
    }
}

// A bitmap kept in a memory-mapped temporary file hands out one row at a time; interlaced rows with
// alpha go back and forth between it and the mask.
TEST(ReadPNGStream, DecodesIntoAFileStoredBitmap) {
    ScratchDir dir("png-file-stored");
    RunCommand("convert " + PhotoPam(dir) + " -depth 8 -interlace PNG PNG32:" + dir / "t.png");
    Read r;
    // Putting the bitmap in a file with a memory threshold of 0 forces file storage; the assertion
    // confirms the reader kept it there rather than falling back to memory.
    r.Bitmap.SetLocation(ieFile);
    r.Bitmap.SetMemoryThreshold(0);
    r.Run(ReadBytes(dir / "t.png"));
    ASSERT_EQ(r.Bitmap.GetLocation(), ieFile);
    const Pnm ref = Reference(dir, dir / "t.png");
    EXPECT_EQ(DifferentPixels(r.Bitmap, ref), 0);
    EXPECT_EQ(DifferentAlpha(*r.Mask, ref), 0);
}

// A two-colour picture that netpbm stores as a 1-bit palette comes in colour, not as its indices.
TEST(ReadPNGStream, OneBitPaletteFilesLoadWithTheirColours) {
    ScratchDir dir("png-1bit-palette");
    TIEBitmap b;
    Fill24(b, 21, 9,
           [](int32_t x, int32_t y) { return x > y ? CreateRGB(200, 30, 40) : CreateRGB(10, 90, 250); });
    WritePpm(b, dir / "two.ppm");
    RunCommand("pnmtopng " + dir / "two.ppm > " + dir / "t.png");
    // pngcheck confirms that pnmtopng really chose a 1-bit palette, since that is the case the
    // test is meant to exercise.
    ASSERT_NE(RunCommand("pngcheck " + dir / "t.png").find("1-bit palette"), std::string::npos);
    Read r(ReadBytes(dir / "t.png"));
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(DifferentPixels(r.Bitmap, ReadPnm(dir / "two.ppm")), 0);
    EXPECT_EQ(r.Params.BitsPerSample, 1);
    ASSERT_EQ(r.Params.ColorMapCount, 2);
}

TEST(ReadPNGStream, ResolutionComesFromPhysOrTheScreen) {
    ScratchDir dir("png-res");
    RunCommand("convert " + PhotoPpm(dir) + " -depth 8 -strip " + dir / "none.png");
    RunCommand("convert " + PhotoPpm(dir) + " -depth 8 -units PixelsPerCentimeter -density 37.8 " +
               dir / "cm.png");
    Read none(ReadBytes(dir / "none.png")), cm(ReadBytes(dir / "cm.png"));
    EXPECT_EQ(none.Params.DpiX, gSystemDPIX);
    EXPECT_EQ(none.Params.DpiY, gSystemDPIY);
    // 37.8 pixels per centimetre is 3,780 per metre, and 3,780 × 0.0254 gives 96.012, which is
    // expected to round to 96.
    EXPECT_EQ(cm.Params.DpiX, 96); // 3,780 pixels per metre
    EXPECT_EQ(cm.Params.DpiY, 96);
}

TEST(ReadPNGStream, PreviewFillsTheParametersButLeavesTheBitmap) {
    ScratchDir dir("png-preview");
    RunCommand("convert " + PhotoPam(dir, true) + " -depth 8 -interlace PNG PNG8:" + dir / "t.png");
    Read r;
    // The bitmap is filled to 3 × 2 beforehand so the test can tell that a preview read leaves it
    // untouched.
    Fill24(r.Bitmap, 3, 2, [](int32_t, int32_t) { return CreateRGB(1, 2, 3); });
    r.Run(ReadBytes(dir / "t.png"), true);
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Bitmap.GetWidth(), 3);
    // 83 × 61 is the size of the test photo.
    EXPECT_EQ(r.Params.Width, 83);
    EXPECT_EQ(r.Params.Height, 61);
    EXPECT_EQ(r.Params.BitsPerSample, 8);
    EXPECT_EQ(r.Params.SamplesPerPixel, 1);
    EXPECT_TRUE(r.Params.PNG_Interlaced);
    EXPECT_GT(r.Params.ColorMapCount, 2);
}

// With Flatten the transparency is composed over the background: the file's bKGD when it has one (and
// PNG_Background takes its colour), else PNG_Background; no mask is made.
TEST(ReadPNGStream, FlattenComposesOverTheBackground) {
    ScratchDir dir("png-flatten");
    const std::string rgba = PhotoPam(dir, true);
    // The two plain files have no bKGD chunk, so the reader has to fall back to PNG_Background;
    // bkgd.png carries rgb(0,128,255).
    RunCommand("convert " + rgba + " -depth 8 -define png:exclude-chunk=bKGD PNG32:" + dir / "plain.png");
    RunCommand("convert " + rgba + " -depth 8 -background 'rgb(0,128,255)' PNG32:" + dir / "bkgd.png");
    RunCommand("convert " + rgba + " -depth 16 -define png:exclude-chunk=bKGD PNG64:" + dir / "plain16.png");
    for (const char* file : {"plain.png", "plain16.png"}) {
        Read plain;
        plain.Params.PNG_Background = CreateRGB(250, 5, 7);
        // The arguments mean: not a preview, flatten on.
        plain.Run(ReadBytes(dir / file), false, true);
        EXPECT_FALSE(plain.Aborting);
        EXPECT_FALSE(plain.Mask);
        EXPECT_EQ(plain.Bitmap.GetPixels(0, 0), CreateRGB(250, 5, 7)) << file; // a transparent corner
    }
    Read bkgd;
    bkgd.Run(ReadBytes(dir / "bkgd.png"), false, true);
    EXPECT_EQ(bkgd.Params.PNG_Background, CreateRGB(0, 128, 255));
    EXPECT_EQ(bkgd.Bitmap.GetPixels(0, 0), CreateRGB(0, 128, 255));
    // Pixel (12, 0) is taken to be opaque, so composing over the background must leave it as the
    // photo's colour.
    const TRGB opaque = bkgd.Bitmap.GetPixels(12, 0);
    TIEBitmap photo;
    Photo(photo);
    EXPECT_EQ(opaque, photo.GetPixels(12, 0));
}

// A damaged file keeps the rows read before the damage and leaves the others black (the picture is
// stored uncompressed and large enough for the cut to fall well after the first rows).
TEST(ReadPNGStream, BadDataSetsTheAbortFlag) {
    ScratchDir dir("png-bad");
    // The 83 × 61 photo scaled by 300% becomes 249 × 183. With compression level 0 the pixel data
    // is stored raw, so cutting the file in half leaves many complete rows.
    RunCommand("convert " + PhotoPpm(dir) + " -scale 300% -depth 8 -define png:compression-level=0 " +
               dir / "t.png");
    const Bytes png = ReadBytes(dir / "t.png");
    Bytes cut(png.begin(), png.begin() + ptrdiff_t(png.size() / 2));
    Bytes badCrc = png;
    // Flipping a byte in the middle of the file lands in image data, so that chunk's CRC no longer
    // matches.
    badCrc[png.size() / 2] ^= 0x55;
    // Width is at bytes 16–19 and height at 20–23 (8 signature, 4 length and 4 type bytes come
    // first); 0x000186A0 is 100,000, stored big-endian.
    Bytes huge = png; // IHDR of 100,000 x 100,000 with its CRC made right
    huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
    huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xA0;
    {
        uint32_t crc = 0xFFFFFFFF;
        // This is the standard CRC-32 over the chunk type and the 13 IHDR data bytes (bytes 12 to
        // 28). Subtracting the low bit from 0 yields all ones when that bit is set, so the
        // polynomial is XORed in without a branch.
        for (size_t i = 12; i < 29; ++i) {
            crc ^= huge[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
        crc ^= 0xFFFFFFFF;
        // The CRC is stored big-endian right after the data, at bytes 29–32.
        for (int k = 0; k < 4; ++k)
            huge[29 + size_t(k)] = uint8_t(crc >> (24 - 8 * k));
    }
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {{"cut in half", cut},
                 {"a damaged byte", badCrc},
                 {"100000 x 100000", huge},
                 {"empty", {}},
                 {"not a PNG", Bytes(100, 'x')}};
    for (const auto& c : cases) {
        Read r(c.data);
        EXPECT_TRUE(r.Aborting) << c.what;
        // No case may allocate more than the real picture, so the 100,000 × 100,000 header has to
        // be refused before a bitmap of that size is made.
        EXPECT_LE(int64_t(r.Bitmap.GetWidth()) * r.Bitmap.GetHeight(), 249 * 183) << c.what;
    }
    Read r(cut);
    const Pnm ref = Reference(dir, dir / "t.png");
    // The truncated file still gives a bitmap of full height: rows 0 and 50 match ImageMagick's
    // reading, and the last row, 182, stays black.
    ASSERT_EQ(r.Bitmap.GetHeight(), 183);
    for (int32_t y : {0, 50})
        EXPECT_EQ(r.Bitmap.GetPixels(40, y), CreateRGB(ref.At(40, y, 0), ref.At(40, y, 1), ref.At(40, y, 2)));
    EXPECT_EQ(r.Bitmap.GetPixels(40, 182), CreateRGB(0, 0, 0));
}

TEST(IsPNGStream, AnswersAndLeavesThePositionAlone) {
    ScratchDir dir("png-sig");
    RunCommand("convert -size 4x4 xc:red " + dir / "t.png");
    // Only the real PNG is longer than 20 bytes, so data.size() > 20 is the expected answer. The
    // 3-byte case starts like a signature but is too short.
    for (const Bytes& data : {ReadBytes(dir / "t.png"), Bytes(20, 'x'), Bytes(3, 0x89)}) {
        Bytes shifted(5 + data.size(), 0);
        std::copy(data.begin(), data.end(), shifted.begin() + 5);
        TMemoryStream s;
        Fill(s, shifted);
        // The data sits 5 bytes into the stream, so the check has to read from the current
        // position and then return to it.
        s.SetPosition(5);
        EXPECT_EQ(IsPNGStream(&s), data.size() > 20);
        EXPECT_EQ(s.GetPosition(), 5);
    }
}

TEST(WritePNGStream, AnInterlacedSaveAt300DpiPassesPngcheck) {
    ScratchDir dir("png-save");
    TIEBitmap photo;
    Photo(photo);
    TIOParamsVals params;
    params.PNG_Interlaced = true;
    params.DpiX = 300;
    params.DpiY = 300;
    WriteBytes(dir / "o.png", Encode(photo, params));
    const std::string check = RunCommand("pngcheck -v " + dir / "o.png");
    // 300 dpi is 300 / 0.0254 ≈ 11,811.02 pixels per metre, which pngcheck reports as 11811.
    EXPECT_NE(check.find("11811x11811 pixels/meter"), std::string::npos) << check;
    EXPECT_NE(check.find("interlaced"), std::string::npos) << check;
    EXPECT_EQ(DifferentPixels(photo, Reference(dir, dir / "o.png")), 0);
}

// Every layout the parameters ask for, checked by pngcheck and read back by ImageMagick.
TEST(WritePNGStream, WritesTheLayoutTheParametersAskFor) {
    ScratchDir dir("png-layouts");
    TIEBitmap photo;
    Photo(photo);
    TIEMask graded, binary;
    // Columns below 40 are opaque in both masks. At 40 and beyond, the graded mask runs from 80 to
    // 164 (x × 2) while the binary one is fully transparent.
    FillMask(graded, 83, 61, [](int32_t x, int32_t) { return x < 40 ? 255 : x * 2; });
    FillMask(binary, 83, 61, [](int32_t x, int32_t) { return x < 40 ? 255 : 0; });
    const struct {
        const char* what;
        int32_t bits, samples;
        TIEMask* mask;
        TIOPNGFilter filter;
        int32_t compression;
        const char* layout;
    } cases[] = {
        {"RGB", 8, 3, nullptr, ioPNG_FILTER_NONE, 5, "24-bit RGB"},
        {"RGB with alpha", 8, 3, &graded, ioPNG_FILTER_PAETH, 9, "32-bit RGB+alpha"},
        {"palette", 8, 1, nullptr, ioPNG_FILTER_SUB, 0, "8-bit palette"},
        {"palette with transparency", 8, 1, &binary, ioPNG_FILTER_NONE, 42, "8-bit palette"},
        // The photo's colours share no alpha per palette entry: only an alpha channel keeps them.
        {"palette with graded alpha", 8, 1, &graded, ioPNG_FILTER_NONE, 6, "32-bit RGB+alpha"},
        {"1 bit", 1, 1, nullptr, ioPNG_FILTER_NONE, -3, "1-bit grayscale"},
        {"1 bit with three samples", 1, 3, nullptr, ioPNG_FILTER_NONE, 5, "1-bit grayscale"},
    };
    for (const auto& c : cases) {
        TIOParamsVals params;
        params.BitsPerSample = c.bits;
        params.SamplesPerPixel = c.samples;
        params.PNG_Filter = c.filter;
        params.PNG_Compression = c.compression;
        params.PNG_Background = CreateRGB(1, 2, 3);
        WriteBytes(dir / "o.png", Encode(photo, params, c.mask));
        const std::string check = RunCommand("pngcheck -v " + dir / "o.png");
        EXPECT_NE(check.find(c.layout), std::string::npos) << c.what << check;
        const Pnm ref = Reference(dir, dir / "o.png");
        // Exact pixels are expected only where nothing is quantized: 24-bit RGB, and a palette
        // request that turns into RGBA because of graded alpha.
        if (c.bits == 8 && (c.samples == 3 || c.mask == &graded)) {
            EXPECT_EQ(DifferentPixels(photo, ref), 0) << c.what;
        }
        if (c.mask) {
            // Columns 0 and 39 are opaque and 40 and 82 are not; the PAM's last channel holds the
            // alpha.
            for (int32_t x : {0, 39, 40, 82})
                EXPECT_EQ(ref.At(x, 5, ref.Channels - 1), c.mask->GetPixel(x, 5)) << c.what << " x " << x;
        }
        if (c.samples == 1 && c.bits == 8 && c.mask != &graded) {
            EXPECT_NE(check.find("256 palette entries"), std::string::npos) << check;
        }
    }
}

// Alpha between 0 and 255 is kept: in the palette's transparency table when each colour has one alpha,
// else in an alpha channel. Colours under alpha 0 are the transparent entry's.
TEST(WritePNGStream, GradedAlphaSurvivesAPaletteSave) {
    const TRGB red = CreateRGB(220, 20, 10), blue = CreateRGB(0, 40, 230), green = CreateRGB(30, 200, 60);
    TIEBitmap b;
    Fill24(b, 30, 20, [&](int32_t x, int32_t y) { return y < 5 ? red : y < 10 ? blue : green; });
    const struct {
        const char* what;
        std::function<int32_t(int32_t, int32_t)> alpha;
        const char* layout;
    } cases[] = {
        {"one alpha a colour",
         [](int32_t x, int32_t y) { return y < 5    ? 255
                                           : y < 10 ? 204
                                           : x < 20 ? 128
                                                    : 0; }, "8-bit palette"},
        {"a colour with two alphas", [](int32_t x, int32_t y) { return y < 5    ? 255
                                                                       : x < 15 ? 204
                                                                                : 128; },
         "32-bit RGB+alpha"},
    };
    ScratchDir dir("png-graded");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIEMask mask;
        FillMask(mask, 30, 20, c.alpha);
        TIOParamsVals params;
        params.SamplesPerPixel = 1;
        const Bytes png = Encode(b, params, &mask);
        WriteBytes(dir / "o.png", png);
        EXPECT_NE(RunCommand("pngcheck -v " + dir / "o.png").find(c.layout), std::string::npos);
        Read r(png);
        ASSERT_FALSE(r.Aborting);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                ASSERT_EQ(r.Mask->GetPixel(x, y), mask.GetPixel(x, y)) << x << "," << y;
                // Under alpha 0 the colour is the transparent entry's, so only visible pixels are
                // compared.
                if (mask.GetPixel(x, y) != 0) ASSERT_EQ(r.Bitmap.GetPixels(x, y), b.GetPixels(x, y));
            }
    }
}

// Palette writing: entry 0 holds the background colour, and the quantized picture stays close on average.
TEST(WritePNGStream, PaletteEntryZeroIsTheBackground) {
    TIEBitmap photo;
    // The gradient has 1,200 distinct colours, more than a palette holds, so the writer has to
    // quantize.
    Fill24(photo, 40, 30,
           [](int32_t x, int32_t y) { return CreateRGB(uint8_t(x * 6), uint8_t(y * 8), 100); });
    TIOParamsVals params;
    params.SamplesPerPixel = 1;
    params.PNG_Background = CreateRGB(9, 8, 7);
    Read r(Encode(photo, params));
    ASSERT_FALSE(r.Aborting);
    ASSERT_EQ(r.Params.ColorMapCount, 256);
    EXPECT_EQ(r.Params.ColorMap[0], CreateRGB(9, 8, 7));
    int64_t error = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const TRGB a = photo.GetPixels(x, y), b = r.Bitmap.GetPixels(x, y);
            error += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    // This bounds the mean absolute error per channel, averaged over 40 × 30 × 3 samples, at 4
    // levels.
    EXPECT_LE(error / (40 * 30 * 3), 4);
}

// A two-colour picture becomes 1 bit without quantizing: the darker colour black, the other white.
TEST(WritePNGStream, OneBitTakesTheTwoColoursOfThePicture) {
    TIEBitmap b;
    // The test expects the dark blue (0,0,90) to become black and the red (200,0,0) white.
    Fill24(b, 20, 10, [](int32_t x, int32_t) { return x < 5 ? CreateRGB(200, 0, 0) : CreateRGB(0, 0, 90); });
    TIOParamsVals params;
    params.BitsPerSample = 1;
    params.SamplesPerPixel = 1;
    Read r(Encode(b, params));
    ASSERT_EQ(r.Bitmap.GetPixelFormat(), ie1g);
    EXPECT_EQ(r.Bitmap.GetPixels(1, 1), CreateRGB(255, 255, 255));
    EXPECT_EQ(r.Bitmap.GetPixels(9, 1), CreateRGB(0, 0, 0));
}

TEST(WritePNGStream, MaskAndPixelsComeBackThroughTheReader) {
    TIEBitmap photo;
    Photo(photo);
    TIEMask mask;
    // (x × 7 + y) & 255 spreads alpha over the whole 0–255 range, so any loss of graded alpha
    // would show.
    FillMask(mask, 83, 61, [](int32_t x, int32_t y) { return (x * 7 + y) & 255; });
    for (bool interlaced : {false, true}) {
        TIOParamsVals params;
        params.PNG_Interlaced = interlaced;
        Read r(Encode(photo, params, &mask));
        ASSERT_FALSE(r.Aborting);
        EXPECT_EQ(DifferentSamples(r.Bitmap, photo), 0);
        for (int32_t y = 0; y < 61; ++y)
            for (int32_t x = 0; x < 83; ++x)
                ASSERT_EQ(r.Mask->GetPixel(x, y), mask.GetPixel(x, y));
    }
}

class ShortStream : public TMemoryStream {
  public:
    int32_t Write(const void* Buffer, int32_t Count) override {
        // Writes are accepted until the stream holds 300 bytes and then shrink to zero bytes; for
        // example, at size 290 a 50-byte write stores 10 bytes and returns 10.
        return TMemoryStream::Write(Buffer,
                                    std::min<int32_t>(Count, int32_t(std::max<int64_t>(0, 300 - GetSize()))));
    }
};

class RaisingStream : public TMemoryStream {
  public:
    // Every write throws instead of returning a short count.
    int32_t Write(const void*, int32_t) override { throw EWriteError("Stream write error"); }
};

TEST(WritePNGStream, AShortWriteSetsTheAbortFlagAndAStreamErrorPasses) {
    TIEBitmap photo;
    Photo(photo);
    TIOParamsVals params;
    // Level 0 keeps the output well past 300 bytes, so the short write is certain to happen.
    params.PNG_Compression = 0;
    bool aborting = false;
    TProgressRec p;
    p.Aborting = &aborting;
    ShortStream s;
    // A short write is reported through the abort flag, not as an exception.
    EXPECT_NO_THROW(WritePNGStream(&s, &photo, params, p, nullptr));
    EXPECT_TRUE(aborting);
    RaisingStream r;
    // An exception raised by the stream is not caught by the writer; it reaches the caller.
    EXPECT_THROW(WritePNGStream(&r, &photo, params, p, nullptr), EWriteError);
    TIEBitmap empty;
    TMemoryStream m;
    // A bitmap with no pixels is refused with EInvalidGraphic.
    EXPECT_THROW(WritePNGStream(&m, &empty, params, p, nullptr), EInvalidGraphic);
}
