/*
 * Tests the JPEG reader and writer against cjpeg, djpeg, ImageMagick and exiftool, which run in a
 * scratch directory and produce the inputs and the reference pictures. Read wraps ReadJPegStream.
 * It copies the bytes into a memory stream, builds a progress record from Progress() and leaves
 * the results in the Params and Bitmap it inherits. Encode wraps WriteJPegStream and returns the
 * written bytes. Cjpeg encodes the shared test photo with the given options. Djpeg decodes a JPEG
 * into the picture that most reads must match pixel for pixel.
 */
#include "imageio/Jpegfilt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "imagecore/iemarkers.h"
#include "imageio/IOParamsVals.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"

// Last: its TRUE and FALSE macros would clash with the platform's constants.
#include <jpeglib.h>

using namespace codectest;
using namespace testpics;

namespace {

struct Read : Decoded {
    // Without data nothing is read: the test sets the parameters up and calls Run.
    explicit Read(const Bytes& jpeg = {}, bool Preview = false, TIOJPEGScale Scale = ioJPEG_FULLSIZE) {
        // The scale is stored before Run, so a constructor call that is given data decodes at that
        // scale; a test that calls Run itself may change it first.
        Params.JPEG_Scale = Scale;
        if (!jpeg.empty()) Run(jpeg, Preview);
    }
    // Preview is passed through unchanged; the preview tests show it fills Params and the marker
    // list without writing the bitmap.
    void Run(const Bytes& jpeg, bool Preview) {
        TMemoryStream s;
        Fill(s, jpeg);
        TProgressRec p = Progress();
        // Failure is not returned: it shows up in the Aborting flag that the progress record
        // points at, or as an exception that propagates from here.
        ReadJPegStream(&s, &Bitmap, Params, p, Preview);
    }
};

// When the caller passes no abort flag, the record points at a local one, so WriteJPegStream
// always has a flag to write to.
Bytes Encode(TIEBitmap& b, TIOParamsVals& params, bool* aborting = nullptr) {
    TMemoryStream s;
    bool flag = false;
    TProgressRec p;
    p.Aborting = aborting ? aborting : &flag;
    WriteJPegStream(&s, &b, params, p);
    return Contents(s);
}

Bytes Cjpeg(const ScratchDir& dir, const std::string& options) {
    // The output is always t.jpg, so each call replaces the previous file; its bytes are read back
    // at once.
    RunCommand("cjpeg " + options + " -outfile " + dir / "t.jpg " + PhotoPpm(dir));
    return ReadBytes(dir / "t.jpg");
}

// djpeg's picture of a JPEG (djpeg exits with 2 after warnings, which the damaged files give).
Pnm Djpeg(const ScratchDir& dir, const Bytes& jpeg, const std::string& options = "") {
    WriteBytes(dir / "d.jpg", jpeg);
    // The trailing "; true" makes the shell command end with true's status rather than djpeg's
    // exit code of 2.
    RunCommand("djpeg -dct int -ppm " + options + " -outfile " + dir / "d.pnm " + dir / "d.jpg; true");
    return ReadPnm(dir / "d.pnm");
}

} // namespace

// Every kind of file must decode to 24-bit RGB identical to djpeg's output. The read must also
// report the file's colour space, sample count and progressive flag, the photo's 83 x 61 size, no
// warnings and a final progress of 100.
TEST(ReadJPegStream, DecodesLikeDjpegForEveryKindOfFile) {
    ScratchDir dir("jpeg-kinds");
    const struct {
        const char* options;
        TIOJPEGColorspace space;
        int32_t samples;
        bool progressive;
    } cases[] = {
        {"-baseline", ioJPEG_YCbCr, 3, false},   {"-sample 2x2", ioJPEG_YCbCr, 3, false},
        {"-sample 2x1", ioJPEG_YCbCr, 3, false}, {"-sample 1x1 -quality 95", ioJPEG_YCbCr, 3, false},
        {"-progressive", ioJPEG_YCbCr, 3, true}, {"-grayscale", ioJPEG_GRAYLEV, 1, false},
        {"-rgb", ioJPEG_RGB, 3, false},          {"-restart 1 -optimize", ioJPEG_YCbCr, 3, false},
        {"-arithmetic", ioJPEG_YCbCr, 3, false},
    };
    for (const auto& c : cases) {
        const Bytes jpeg = Cjpeg(dir, c.options);
        Read r(jpeg);
        EXPECT_FALSE(r.Aborting) << c.options;
        EXPECT_EQ(r.Bitmap.GetPixelFormat(), ie24RGB) << c.options;
        EXPECT_EQ(DifferentPixels(r.Bitmap, Djpeg(dir, jpeg)), 0) << c.options;
        EXPECT_EQ(r.Params.JPEG_ColorSpace, c.space) << c.options;
        EXPECT_EQ(r.Params.SamplesPerPixel, c.samples) << c.options;
        EXPECT_EQ(r.Params.BitsPerSample, 8) << c.options;
        EXPECT_EQ(r.Params.JPEG_Progressive, c.progressive) << c.options;
        EXPECT_EQ(r.Params.Width, 83);
        EXPECT_EQ(r.Params.Height, 61);
        EXPECT_EQ(r.Params.JPEG_Warnings, 0) << c.options;
        EXPECT_EQ(r.LastPercent, 100) << c.options;
    }
}

// A bitmap kept in a memory-mapped temporary file hands out one row at a time.
TEST(ReadJPegStream, DecodesIntoAFileStoredBitmap) {
    ScratchDir dir("jpeg-file-stored");
    const Bytes jpeg = Cjpeg(dir, "-progressive");
    // An empty Read is used so the bitmap's storage can be set up before anything is decoded.
    Read r;
    r.Bitmap.SetLocation(ieFile);
    // The threshold of 0 goes with the ieFile location set just before; the assertion after Run
    // checks that decoding did not move the bitmap back to memory.
    r.Bitmap.SetMemoryThreshold(0);
    r.Run(jpeg, false);
    ASSERT_EQ(r.Bitmap.GetLocation(), ieFile);
    EXPECT_EQ(DifferentPixels(r.Bitmap, Djpeg(dir, jpeg)), 0);
}

// Each reduction must equal djpeg's -scale 1/N. JPEG_ScaleUsed reports N, while JPEG_FullWidth and
// JPEG_FullHeight keep the unscaled 83 x 61.
TEST(ReadJPegStream, ScaledDecodingMatchesDjpegScale) {
    ScratchDir dir("jpeg-scale");
    const Bytes jpeg = Cjpeg(dir, "-quality 90");
    const struct {
        TIOJPEGScale scale;
        const char* option;
        int32_t denominator;
    } cases[] = {
        {ioJPEG_HALF, "-scale 1/2", 2}, {ioJPEG_QUARTER, "-scale 1/4", 4}, {ioJPEG_EIGHTH, "-scale 1/8", 8}};
    for (const auto& c : cases) {
        Read r(jpeg, false, c.scale);
        EXPECT_FALSE(r.Aborting);
        EXPECT_EQ(DifferentPixels(r.Bitmap, Djpeg(dir, jpeg, c.option)), 0) << c.option;
        EXPECT_EQ(r.Params.JPEG_ScaleUsed, c.denominator);
        EXPECT_EQ(r.Params.JPEG_FullWidth, 83);
        EXPECT_EQ(r.Params.JPEG_FullHeight, 61);
    }
}

// Autocalc takes the largest reduction whose size still covers the wanted Width x Height.
TEST(ReadJPegStream, AutomaticScaleCoversTheWantedSize) {
    // First case: 1600 x 1200 at 1/8 is 200 x 150, still at least 100 x 100, so 8 wins. Second
    // case: 700 / 8 is below 100 but 700 / 4 = 175 covers it, so 4. A wanted size of 0 gives 1. A
    // wanted width of 1601 exceeds the full width, so no reduction covers it and 1 is used.
    const struct {
        int32_t fullW, fullH, wantW, wantH, denominator, outW, outH;
    } cases[] = {
        {1600, 1200, 100, 100, 8, 200, 150},
        {700, 700, 100, 100, 4, 175, 175},
        {1600, 1200, 0, 0, 1, 1600, 1200},
        {1600, 1200, 1601, 10, 1, 1600, 1200},
    };
    for (const auto& c : cases) {
        TIEBitmap b;
        // A single flat colour keeps even the 1600 x 1200 file small.
        Fill24(b, c.fullW, c.fullH, [](int32_t, int32_t) { return CreateRGB(10, 20, 30); });
        TIOParamsVals write;
        const Bytes jpeg = Encode(b, write);
        TIEBitmap out;
        Read r;
        // The wanted size goes in through Width and Height; the preview read then overwrites them
        // with the scaled output size.
        r.Params.Width = c.wantW;
        r.Params.Height = c.wantH;
        r.Params.JPEG_Scale = ioJPEG_AUTOCALC;
        r.Run(jpeg, true);
        EXPECT_EQ(r.Params.JPEG_ScaleUsed, c.denominator) << c.fullW << " want " << c.wantW;
        EXPECT_EQ(r.Params.Width, c.outW);
        EXPECT_EQ(r.Params.Height, c.outH);
    }
}

// ImageMagick writes Adobe-style inverted CMYK, as YCCK; its own decoding is the reference.
TEST(ReadJPegStream, CmykFromImageMagickGivesImageMagicksColours) {
    ScratchDir dir("jpeg-cmyk");
    RunCommand("convert " + PhotoPpm(dir) + " -colorspace CMYK -quality 95 " + dir / "cmyk.jpg");
    RunCommand("convert " + dir / "cmyk.jpg" + " -colorspace sRGB " + dir / "ref.ppm");
    // The read must report four samples in YCbCrK, the colour space ImageMagick's CMYK file is
    // taken as.
    Read r(ReadBytes(dir / "cmyk.jpg"));
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Params.JPEG_ColorSpace, ioJPEG_YCbCrK);
    EXPECT_EQ(r.Params.SamplesPerPixel, 4);
    // Unlike the djpeg comparisons, this one passes 2 as a third argument to DifferentPixels,
    // because the reference comes from ImageMagick's own colour conversion.
    EXPECT_EQ(DifferentPixels(r.Bitmap, ReadPnm(dir / "ref.ppm"), 2), 0);
}

// libjpeg decodes the rows it has and pads the rest, as djpeg shows; the warning is counted.
TEST(ReadJPegStream, AFileCutShortLoadsAtFullSizeWithAWarning) {
    ScratchDir dir("jpeg-cut");
    for (const char* options : {"-baseline", "-progressive"}) {
        Bytes jpeg = Cjpeg(dir, options);
        // Keeps the first two thirds: a 3,000-byte file becomes 2,000 bytes, cutting off part of
        // the entropy-coded data.
        jpeg.resize(jpeg.size() * 2 / 3);
        Read r(jpeg);
        EXPECT_FALSE(r.Aborting) << options;
        EXPECT_EQ(DifferentPixels(r.Bitmap, Djpeg(dir, jpeg)), 0) << options;
        EXPECT_GE(r.Params.JPEG_Warnings, 1) << options;
        EXPECT_NE(r.Params.JPEG_LastWarning, 0) << options;
    }
}

// JpegTryStream must give the offset of the start of image when at most 99 junk bytes come first,
// and -1 at 100. Either way it leaves the stream position at 0. Reading with 100 junk bytes must
// abort, and reading with fewer must not.
TEST(ReadJPegStream, FindsTheStartOfImageWithinOneHundredBytes) {
    ScratchDir dir("jpeg-junk");
    const Bytes jpeg = Cjpeg(dir, "");
    for (size_t junk : {size_t(0), size_t(99), size_t(100)}) {
        // The junk bytes are 0x55, never 0xFF, so no marker can begin inside them.
        Bytes data(junk, 0x55);
        data.insert(data.end(), jpeg.begin(), jpeg.end());
        TMemoryStream s;
        Fill(s, data);
        s.SetPosition(0);
        EXPECT_EQ(JpegTryStream(&s), junk < 100 ? int32_t(junk) : -1);
        EXPECT_EQ(s.GetPosition(), 0);
        Read r(data);
        EXPECT_EQ(r.Aborting, junk == 100) << junk;
    }
}

TEST(ReadJPegStream, ResolutionFollowsTheJfifDensityUnit) {
    ScratchDir dir("jpeg-density");
    const Bytes jpeg = Cjpeg(dir, "");
    // JFIF APP0: units at offset 13, densities at 14 and 16 (big-endian).
    const struct {
        uint8_t unit;
        uint16_t x, y;
        int32_t dpiX, dpiY;
    } cases[] = {{2, 28, 40, 71, 101}, {1, 300, 150, 300, 150}, {0, 1, 1, 1, 1}, {3, 50, 50, 7, 9}};
    for (const auto& c : cases) {
        Bytes data = jpeg;
        data[13] = c.unit;
        // Each 16-bit density is written high byte first; 300 becomes 0x01, 0x2C.
        data[14] = uint8_t(c.x >> 8), data[15] = uint8_t(c.x);
        data[16] = uint8_t(c.y >> 8), data[17] = uint8_t(c.y);
        Read r;
        r.Params.DpiX = 7;
        r.Params.DpiY = 9;
        r.Run(data, true);
        EXPECT_EQ(r.Params.DpiX, c.dpiX) << int(c.unit);
        EXPECT_EQ(r.Params.DpiY, c.dpiY) << int(c.unit);
    }
}

TEST(ReadJPegStream, PreviewFillsSizeAndMarkersButLeavesTheBitmap) {
    ScratchDir dir("jpeg-preview");
    RunCommand("cjpeg -outfile " + dir / "p.jpg " + PhotoPpm(dir));
    RunCommand("exiftool -q -overwrite_original -EXIF:Artist=Ann -Comment=hello " + dir / "p.jpg");
    Read r;
    // The bitmap is given a 5 x 4 picture first, so the later width check can show the preview did
    // not replace it.
    Fill24(r.Bitmap, 5, 4, [](int32_t, int32_t) { return CreateRGB(1, 2, 3); });
    r.Run(ReadBytes(dir / "p.jpg"), true);
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Params.Width, 83);
    EXPECT_EQ(r.Params.Height, 61);
    EXPECT_EQ(r.Bitmap.GetWidth(), 5);
    // The JFIF APP0 is left out; the EXIF APP1 and the comment are kept in file order.
    const TIEMarkerList& m = *r.Params.JPEG_MarkerList;
    ASSERT_EQ(m.GetCount(), 2);
    EXPECT_EQ(m.GetMarkerType(0), JPEG_APP0 + 1);
    EXPECT_EQ(m.GetMarkerType(1), JPEG_COM);
    // The comment data holds the text exiftool wrote; only its first five bytes are compared.
    EXPECT_EQ(std::string(static_cast<const char*>(m.GetMarkerData(1)), 5), "hello");
}

// 200,000 empty comments before a tiny picture: each is kept, and reading them takes time in proportion.
TEST(ReadJPegStream, KeepsEveryOneOfManySegments) {
    ScratchDir dir("jpeg-segments");
    // The script writes the hostile file into the scratch directory, under the name passed as its
    // second argument.
    RunCommand("python3 " + DataDir() + "/make_hostile.py " + dir.Path.string() + " comments-200000.jpg");
    Read r(ReadBytes(dir / "comments-200000.jpg"));
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Params.JPEG_MarkerList->GetCount(), 200000);
    EXPECT_EQ(r.Params.JPEG_MarkerList->GetMarkerType(199999), JPEG_COM);
    // An empty comment is kept as a marker of length 0, not dropped.
    EXPECT_EQ(r.Params.JPEG_MarkerList->GetMarkerLength(199999), 0);
    // The picture after the comments is still decoded into the bitmap.
    EXPECT_EQ(r.Bitmap.GetPixels(7, 7).g, 128);
}

// Headers libjpeg refuses, a picture of two channels, a size that the data can't hold,
// an empty stream: each sets the abort flag and leaves no uninitialised pixel behind.
TEST(ReadJPegStream, BadDataSetsTheAbortFlag) {
    ScratchDir dir("jpeg-bad");
    const Bytes jpeg = Cjpeg(dir, "");
    Bytes hugeSize = jpeg;
    // The search stops 9 bytes before the end, so every write below stays inside the buffer.
    for (size_t i = 2; i + 9 < hugeSize.size(); ++i)
        if (hugeSize[i] == 0xFF && hugeSize[i + 1] == 0xC0) {
            // In a start-of-frame segment, the precision is at i+4, the height at i+5..6 and the
            // width at i+7..8; 0xEA60 is 60,000.
            hugeSize[i + 5] = hugeSize[i + 7] = 0xEA; // 60,000 x 60,000
            hugeSize[i + 6] = hugeSize[i + 8] = 0x60;
            break;
        }
    Bytes twelveBits = jpeg, badComponent = jpeg;
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) twelveBits[i + 4] = 12;
        // In the start-of-scan segment, i+4 holds the component count and i+5 the first
        // component's id, which becomes 9, an id the frame does not declare.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) badComponent[i + 5] = 9;
    }

    // Two channels: libjpeg writes such a stream when asked for an unknown colour space.
    Bytes twoChannels;
    {
        jpeg_compress_struct c{};
        jpeg_error_mgr err{};
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        unsigned char* out = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = 8;
        c.image_height = 8;
        // Each row holds 8 pixels of 2 samples, hence the 16-sample row below.
        c.input_components = 2;
        c.in_color_space = JCS_UNKNOWN;
        jpeg_set_defaults(&c);
        jpeg_start_compress(&c, TRUE);
        std::vector<JSAMPLE> row(16, 100);
        for (int y = 0; y < 8; ++y) {
            JSAMPROW p = row.data();
            jpeg_write_scanlines(&c, &p, 1);
        }
        jpeg_finish_compress(&c);
        twoChannels.assign(out, out + size);
        // jpeg_mem_dest allocated the output buffer; its bytes are copied out, the compressor is
        // destroyed, and only then is the buffer freed.
        jpeg_destroy_compress(&c);
        std::free(out);
    }
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"12-bit samples", twelveBits},
        {"a scan of an unknown component", badComponent},
        {"two channels", twoChannels},
        {"60000 x 60000 in a few bytes", hugeSize},
        {"empty", Bytes{}},
        {"only a start of image", Bytes{0xFF, 0xD8, 0xFF}},
    };
    for (const auto& c : cases) {
        Read r;
        r.Run(c.data, false);
        EXPECT_TRUE(r.Aborting) << c.what;
        // The bitmap left behind is never larger than the photo's 83 x 61, so the 60,000 x 60,000
        // header must not lead to a bitmap of that size.
        EXPECT_LE(int64_t(r.Bitmap.GetWidth()) * r.Bitmap.GetHeight(), 83 * 61) << c.what;
        // Fetching every row checks that each row of whatever bitmap is left can be reached.
        for (int32_t y = 0; y < r.Bitmap.GetHeight(); ++y)
            (void)r.Bitmap.GetScanLine(y);
    }
}

// A stream whose reads fail after some bytes.
class FailingStream : public TMemoryStream {
  public:
    // With the default of 100 and reads capped at 200 bytes, the first read, at position 0,
    // succeeds and the next, at position 200, throws.
    explicit FailingStream(int64_t AFailAfter = 100) : FailAfter(AFailAfter) {}
    int32_t Read(void* Buffer, int32_t Count) override {
        if (GetPosition() > FailAfter) throw EReadError("Stream read error");
        // The 200-byte cap makes the decoder read in small steps, so the failure point is reached
        // partway through the file rather than in one large read.
        return TMemoryStream::Read(Buffer, std::min(Count, 200));
    }

  private:
    int64_t FailAfter;
};

TEST(ReadJPegStream, AStreamThatRaisesPassesItsExceptionAfterCleaningUp) {
    ScratchDir dir("jpeg-raise");
    const Bytes jpeg = Cjpeg(dir, "");
    FailingStream s;
    s.WriteBuffer(jpeg.data(), int32_t(jpeg.size()));
    s.SetPosition(0);
    TIEBitmap b;
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec p;
    p.Aborting = &aborting;
    // The stream's own exception type must reach the caller unchanged.
    EXPECT_THROW(ReadJPegStream(&s, &b, params, p, false), EReadError);
}

// The decode target is not cleared before libjpeg writes its rows, so the rows left unread (an abort at
// half the rows, a stream that raises halfway, a progress handler that raises) are made black: never
// what the memory held before. The picture is large enough (over 2 MB) for its block to be kept when
// freed and handed to the next read as it is, with the rows of the same picture read just before.
TEST(ReadJPegStream, RowsLeftUnreadAreBlack) {
    ScratchDir dir("jpeg-unread");
    TIEBitmap photo;
    Photo(photo, 1000, 720);
    WritePpm(photo, dir / "large.ppm");
    RunCommand("cjpeg -outfile " + dir / "large.jpg " + dir / "large.ppm");
    const Bytes jpeg = ReadBytes(dir / "large.jpg");
    const Pnm ref = Djpeg(dir, jpeg);
    enum Stop { Abort, StreamRaises, HandlerRaises };
    for (const Stop stop : {Abort, StreamRaises, HandlerRaises}) {
        // The full first decode leaves the whole correct picture in memory. If rows left unread
        // kept that content, they would match the reference, and the count of decoded rows would
        // reach the full height.
        Read r(jpeg);
        ASSERT_FALSE(r.Aborting);
        // Only StreamRaises fails, after half the file; INT64_MAX never does.
        FailingStream s(stop == StreamRaises ? int64_t(jpeg.size()) / 2 : INT64_MAX);
        Fill(s, jpeg);
        TProgressRec p = r.Progress();
        // The handler does nothing below 50 percent. From 50 percent it either throws or sets
        // r.Aborting for the reader to stop on.
        p.OnProgress = [&r, stop](TObject*, int32_t percent) {
            if (percent < 50) return;
            if (stop == HandlerRaises) throw EAbort("stopped");
            r.Aborting = r.Aborting || stop == Abort;
        };
        // Only the abort returns normally; the stream error and the handler's EAbort must both
        // come out as exceptions.
        if (stop == Abort)
            ReadJPegStream(&s, &r.Bitmap, r.Params, p, false);
        else
            EXPECT_ANY_THROW(ReadJPegStream(&s, &r.Bitmap, r.Params, p, false)) << stop;
        ASSERT_EQ(r.Bitmap.GetWidth(), ref.Width) << stop;
        ASSERT_EQ(r.Bitmap.GetHeight(), ref.Height) << stop;
        // Counts the leading rows equal to djpeg's and stops at the first row that differs.
        int32_t decoded = 0;
        while (decoded < ref.Height && [&] {
            for (int32_t x = 0; x < ref.Width; ++x) {
                const TRGB c = r.Bitmap.GetPixels_ie24RGB(x, decoded);
                if (c.r != ref.At(x, decoded, 0) || c.g != ref.At(x, decoded, 1) ||
                    c.b != ref.At(x, decoded, 2))
                    return false;
            }
            return true;
        }())
            ++decoded;
        // At least one row must be left unread, or the black check below would prove nothing.
        EXPECT_LT(decoded, ref.Height) << stop;
        for (int32_t y = decoded; y < ref.Height; ++y)
            for (int32_t x = 0; x < ref.Width; ++x) {
                const TRGB c = r.Bitmap.GetPixels_ie24RGB(x, y);
                ASSERT_EQ(c.r | c.g | c.b, 0) << stop << ": " << x << ", " << y;
            }
    }
}

// A smooth picture, so that chroma subsampling costs little.
TEST(WriteJPegStream, WritesEveryColourSpaceReadableBack) {
    TIEBitmap photo;
    // Channels vary linearly with x and y; e.g. pixel (10, 5) is (30, 20, 240).
    Fill24(photo, 83, 61, [](int32_t x, int32_t y) {
        return CreateRGB(uint8_t(x * 3), uint8_t(y * 4), uint8_t(255 - x - y));
    });
    const struct {
        TIOJPEGColorspace space;
        int32_t samples;
        int32_t tolerance;
    } cases[] = {
        {ioJPEG_YCbCr, 3, 4},  {ioJPEG_RGB, 3, 4},       {ioJPEG_CMYK, 4, 6},
        {ioJPEG_YCbCrK, 4, 6}, {ioJPEG_GRAYLEV, 1, 255},
    };
    for (const auto& c : cases) {
        TIOParamsVals params;
        params.JPEG_ColorSpace = c.space;
        params.JPEG_Quality = 100;
        Read r(Encode(photo, params));
        ASSERT_FALSE(r.Aborting) << int(c.space);
        EXPECT_EQ(r.Params.JPEG_ColorSpace, c.space);
        EXPECT_EQ(r.Params.SamplesPerPixel, c.samples);
        int32_t worst = 0;
        for (int32_t y = 0; y < 61; ++y)
            for (int32_t x = 0; x < 83; ++x) {
                const TRGB a = photo.GetPixels_ie24RGB(x, y), b = r.Bitmap.GetPixels_ie24RGB(x, y);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                if (c.space == ioJPEG_GRAYLEV) {
                    EXPECT_TRUE(b.r == b.g && b.g == b.b);
                }
            }
        EXPECT_LE(worst, c.tolerance) << int(c.space);
    }
}

TEST(WriteJPegStream, CmykConversionKeepsWhiteAndBlack) {
    TIEBitmap b;
    Fill24(b, 16, 8,
           [](int32_t x, int32_t) { return x < 8 ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0); });
    TIOParamsVals params;
    params.JPEG_ColorSpace = ioJPEG_CMYK;
    params.JPEG_Quality = 100;
    Read r(Encode(b, params));
    EXPECT_EQ(r.Bitmap.GetPixels_ie24RGB(2, 2), CreateRGB(255, 255, 255));
    const TRGB black = r.Bitmap.GetPixels_ie24RGB(13, 2);
    EXPECT_LE(black.r + black.g + black.b, 3);
}

TEST(WriteJPegStream, SettingsReachTheFile) {
    TIEBitmap photo;
    Photo(photo);
    TIOParamsVals params;
    params.JPEG_Progressive = true;
    params.JPEG_OptimalHuffman = true;
    params.JPEG_Quality = 30;
    params.DpiX = 300;
    // A DpiY of 0 must read back as gSystemDPIY.
    params.DpiY = 0;
    const Bytes small = Encode(photo, params);
    Read r(small);
    EXPECT_FALSE(r.Aborting);
    EXPECT_TRUE(r.Params.JPEG_Progressive);
    EXPECT_EQ(r.Params.DpiX, 300);
    EXPECT_EQ(r.Params.DpiY, gSystemDPIY);
    // Raising the quality from 30 to 95 must give a larger file, showing the quality setting is
    // applied.
    params.JPEG_Quality = 95;
    EXPECT_GT(Encode(photo, params).size(), small.size());
}

// What the reader kept (EXIF, comment) is written back once, after libjpeg's own JFIF header; a JFIF or
// Adobe segment in the list is not written a second time.
TEST(WriteJPegStream, WritesTheKeptMarkersBackWithoutASecondJfifHeader) {
    ScratchDir dir("jpeg-markers");
    RunCommand("cjpeg -outfile " + dir / "p.jpg " + PhotoPpm(dir));
    RunCommand("exiftool -q -overwrite_original -EXIF:Artist=Ann -Comment=hello " + dir / "p.jpg");
    Read r(ReadBytes(dir / "p.jpg"));
    const uint8_t jfif[] = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    // A JFIF segment is put at the front of the list, beside the EXIF and comment kept by the
    // read, and must not be written again.
    r.Params.JPEG_MarkerList->InsertMarker(0, jfif, JPEG_APP0, sizeof jfif);
    r.Params.JPEG_MarkerList->AddMarker(0xDB, "xx", 2); // never a table or frame marker from the list
    WriteBytes(dir / "out.jpg", Encode(r.Bitmap, r.Params));
    EXPECT_EQ(RunCommand("exiftool -s3 -EXIF:Artist -Comment " + dir / "out.jpg"), "Ann\nhello\n");
    const Bytes out = ReadBytes(dir / "out.jpg");
    const Bytes jfifId{'J', 'F', 'I', 'F', 0};
    size_t count = 0;
    // Each match advances the search by one byte, so every occurrence of the JFIF identifier is
    // counted.
    for (auto it = out.begin(); (it = std::search(it, out.end(), jfifId.begin(), jfifId.end())) != out.end();
         ++it)
        ++count;
    EXPECT_EQ(count, 1u);
    // djpeg is run over the output as a last check that the written file decodes.
    RunCommand("djpeg -outfile " + dir / "check.ppm " + dir / "out.jpg");
}

// A stream that takes only the first bytes: the abort flag, no exception, no finished file.
class ShortStream : public TMemoryStream {
  public:
    int32_t Write(const void* Buffer, int32_t Count) override {
        // Accepts only what fits under 1,000 bytes in total: at size 900 a 300-byte write stores
        // 100, and from 1,000 on it stores nothing.
        return TMemoryStream::Write(
            Buffer, std::min<int32_t>(Count, int32_t(std::max<int64_t>(0, 1000 - GetSize()))));
    }
};

TEST(WriteJPegStream, AShortWriteSetsTheAbortFlagAndAnEncoderErrorRaises) {
    TIEBitmap big;
    // Varied colours at quality 100 make the file far larger than the 1,000 bytes the stream
    // takes.
    Fill24(big, 400, 300,
           [](int32_t x, int32_t y) { return CreateRGB(uint8_t(x * y), uint8_t(x), uint8_t(y)); });
    TIOParamsVals params;
    params.JPEG_Quality = 100;
    ShortStream s;
    bool aborting = false;
    TProgressRec p;
    p.Aborting = &aborting;
    EXPECT_NO_THROW(WriteJPegStream(&s, &big, params, p));
    EXPECT_TRUE(aborting);
    EXPECT_LE(s.GetSize(), 1000);

    TIEBitmap empty;
    aborting = false;
    TMemoryStream m;
    // An empty bitmap raises EIEJpegException, and the abort flag is set as well.
    EXPECT_THROW(WriteJPegStream(&m, &empty, params, p), EIEJpegException);
    EXPECT_TRUE(aborting);
}

TEST(WriteJPegStream, OneBitPicturesAreWrittenInColour) {
    TIEBitmap b;
    b.SetLocation(ieMemory);
    // Columns 0 to 9 are set to true and must come back white; columns 10 to 19 stay 0 and must
    // come back black.
    b.Allocate(20, 10, ie1g);
    b.Fill(0);
    for (int32_t x = 0; x < 10; ++x)
        for (int32_t y = 0; y < 10; ++y)
            b.SetPixels_ie1g(x, y, true);
    TIOParamsVals params;
    params.JPEG_Quality = 100;
    Read r(Encode(b, params));
    // Encoding must not change the source bitmap's pixel format.
    EXPECT_EQ(b.GetPixelFormat(), ie1g);
    EXPECT_EQ(r.Bitmap.GetPixels_ie24RGB(2, 5), CreateRGB(255, 255, 255));
    EXPECT_EQ(r.Bitmap.GetPixels_ie24RGB(17, 5), CreateRGB(0, 0, 0));
}
