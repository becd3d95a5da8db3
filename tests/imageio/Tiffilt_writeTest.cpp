// The TIFF writer at the codec level: the class, samples and compression chosen from the parameters and
// the tags written for them, inserting pages, short writes, and round trips through our own reader.
#include <gtest/gtest.h>

#include "imagecore/iepixel.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/ComponentFixtures.h"
#include "tests/imageio/TiffFiles.h"

using namespace codectest;
using namespace tifftest;

namespace {

// Writes one picture into a fresh memory stream at construction. The fields keep what a test
// checks afterwards: the bytes, the parameters as the writer left them, the abort flag the writer
// raises through the progress record, and the page count TIFFWriteStream returned.
struct Written {
    TMemoryStream Stream;
    TIOParamsVals Params;
    bool Aborting = false;
    int32_t Pages = 0;

    // Writes Picture with the parameters Setup chooses (the LZW encoder set unless Setup clears it).
    Written(TIEBitmap& picture, const std::function<void(TIOParamsVals&)>& setup = {}) {
        // Set before Setup runs so that a case can clear it again, as the "no LZW encoder" case
        // does to see the writer fall back to no compression.
        Params.TIFF_LZWCompFunc = TIFFLZWCompress;
        if (setup) setup(Params);
        TProgressRec p;
        p.Aborting = &Aborting;
        // False writes a new file rather than inserting a page into the one already in the stream
        // (see InsertingPages); a successful write returns 1.
        Pages = TIFFWriteStream(&Stream, false, &picture, Params, p);
    }
    Bytes File() { return Contents(Stream); }
};

// The tag values of page Index of a file.
int32_t Tag(const Bytes& file, int32_t tag, int32_t index = 0, int32_t element = -1) {
    // Copies the bytes into a stream of its own, so each call reads from byte 0. An absent tag
    // gives -1, which the cases use as "not written"; Element picks one value of a tag that has
    // several, as BitsPerSample has one per sample.
    TMemoryStream s;
    Fill(s, file);
    TIETifTagsReader page(&s, index);
    if (!page.TagExists(tag)) return -1;
    return element < 0 ? page.GetInteger(tag) : page.GetIntegerIndexed(tag, element);
}

// The largest difference of a channel between two pictures of the same size.
int32_t MaxDifference(TIEBitmap& a, TIEBitmap& b) {
    // Pictures of different sizes give 256, more than any channel can differ by, so every
    // tolerance check fails on them.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return 256;
    int32_t most = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x) {
            const TRGB p = a.GetPixels(x, y), q = b.GetPixels(x, y);
            most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return most;
}

// Sets r, g and b to x * 12 + y, so the default 20 x 10 picture runs from 0 at (0, 0) to 237 at
// (19, 9) without wrapping.
void Grey(TIEBitmap& b, int32_t w = 20, int32_t h = 10) {
    testpics::Fill24(b, w, h, [](int32_t x, int32_t y) {
        const uint8_t v = uint8_t(x * 12 + y);
        return CreateRGB(v, v, v);
    });
}

// Makes stripes three pixels wide that shift one step per row: a pixel is set unless x / 3 + y is
// a multiple of 4, so (0, 0) is clear and (3, 0) is set. The default width of 37 leaves padding
// bits at the end of each row.
void Bilevel(TIEBitmap& b, int32_t w = 37, int32_t h = 9) {
    b.SetLocation(ieMemory);
    b.Allocate(w, h, ie1g);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b.SetPixels_ie1g(x, y, (x / 3 + y) % 4 != 0);
}

} // namespace

TEST(TiffWrite, ClassSamplesAndCompressionFromTheParameters) {
    TIEBitmap photo, grey, bilevel;
    Photo(photo, 40, 30);
    Grey(grey);
    Bilevel(bilevel);
    // The expected values are TIFF tag contents. Compression is 1 for none, 3 for CCITT G3, 5 for
    // LZW and 32773 for PackBits. PhotometricInterpretation is 0 WhiteIsZero, 1 BlackIsZero, 2
    // RGB, 3 palette, 5 separated and 8 CIELab. Then come SamplesPerPixel, the last BitsPerSample
    // and the Predictor, where -1 means the tag is absent.
    const struct {
        const char* what;
        TIEBitmap& picture;
        std::function<void(TIOParamsVals&)> setup;
        int32_t compression, photometric, samples, bits, predictor;
    } cases[] = {
        {"RGB with LZW has the predictor", photo, [](TIOParamsVals& p) { p.TIFF_Compression = ioTIFF_LZW; },
         5, 2, 3, 8, 2},
        {"RGB with PackBits has none", photo, [](TIOParamsVals& p) { p.TIFF_Compression = ioTIFF_PACKBITS; },
         32773, 2, 3, 8, -1},
        {"no LZW encoder: uncompressed", photo,
         [](TIOParamsVals& p) {
             p.TIFF_Compression = ioTIFF_LZW;
             p.TIFF_LZWCompFunc = nullptr;
         },
         1, 2, 3, 8, -1},
        {"4-bit: a palette, uncompressed even when CCITT is asked", photo,
         [](TIOParamsVals& p) {
             p.SamplesPerPixel = 1;
             p.BitsPerSample = 4;
             p.TIFF_Compression = ioTIFF_G4FAX;
         },
         1, 3, 1, 4, -1},
        {"a grey picture of 8 bits: BlackIsZero", grey,
         [](TIOParamsVals& p) {
             p.SamplesPerPixel = 1;
             p.BitsPerSample = 8;
         },
         1, 1, 1, 8, -1},
        {"G4 on a 24-bit picture: uncompressed RGB", photo,
         [](TIOParamsVals& p) { p.TIFF_Compression = ioTIFF_G4FAX; }, 1, 2, 3, 8, -1},
        {"G3 on a 1-bit picture: WhiteIsZero", bilevel,
         [](TIOParamsVals& p) {
             p.SamplesPerPixel = p.BitsPerSample = 1;
             p.TIFF_Compression = ioTIFF_G3FAX1D;
         },
         3, 0, 1, 1, -1},
        {"a 1-bit picture asked for CMYK: BlackIsZero", bilevel,
         [](TIOParamsVals& p) {
             p.SamplesPerPixel = p.BitsPerSample = 1;
             p.TIFF_PhotometInterpret = ioTIFF_CMYK;
         },
         1, 1, 1, 1, -1},
        {"CMYK", photo, [](TIOParamsVals& p) { p.TIFF_PhotometInterpret = ioTIFF_CMYK; }, 1, 5, 4, 8, -1},
        {"CIELAB", photo, [](TIOParamsVals& p) { p.TIFF_PhotometInterpret = ioTIFF_CIELAB; }, 1, 8, 3, 8, -1},
        {"16 bits asked: 8", photo, [](TIOParamsVals& p) { p.BitsPerSample = 16; }, 1, 2, 3, 8, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Written w(c.picture, c.setup);
        ASSERT_FALSE(w.Aborting);
        EXPECT_EQ(w.Pages, 1);
        const Bytes f = w.File();
        // Every file starts with the little-endian byte-order mark and 42.
        EXPECT_EQ(Bytes(f.begin(), f.begin() + 4), (Bytes{'I', 'I', 42, 0}));
        EXPECT_EQ(Tag(f, 259), c.compression);
        EXPECT_EQ(Tag(f, 262), c.photometric);
        EXPECT_EQ(Tag(f, 277), c.samples);
        // Reads the bits of the last sample, c.samples - 1: element 2 for RGB and element 0 for a
        // single sample.
        EXPECT_EQ(Tag(f, 258, 0, c.samples - 1), c.bits);
        EXPECT_EQ(Tag(f, 317), c.predictor);
        // Our reader gives the picture back: exactly, CMYK within 1, CIELab of 8 bits within 24 (near a
        // channel's 0 the sRGB curve is steep); a palette of 16 colours can't.
        Read r(f);
        ASSERT_FALSE(r.Aborting);
        const int32_t tolerance = c.photometric == 8 ? 24 : c.photometric == 5 ? 1 : 0;
        // The bilevel picture is compared bit by bit in BilevelBitsAndTags, and a 4-bit palette
        // can't hold the photo's colours, so both skip this pixel check.
        if (&c.picture != &bilevel && c.photometric != 3) {
            EXPECT_LE(MaxDifference(r.Bitmap, c.picture), tolerance);
        }
    }
}

TEST(TiffWrite, BilevelBitsAndTags) {
    TIEBitmap b;
    Bilevel(b);
    // CCITT: white coded as 0 (the picture inverted); uncompressed: BlackIsZero, the bits as they are.
    for (auto compression : {ioTIFF_UNCOMPRESSED, ioTIFF_CCITT1D, ioTIFF_G3FAX1D, ioTIFF_G3FAX2D,
                             ioTIFF_G4FAX, ioTIFF_LZW, ioTIFF_PACKBITS}) {
        SCOPED_TRACE(int(compression));
        Written w(b, [&](TIOParamsVals& p) {
            p.SamplesPerPixel = p.BitsPerSample = 1;
            p.TIFF_Compression = compression;
        });
        Read r(w.File());
        ASSERT_FALSE(r.Aborting);
        ASSERT_EQ(r.Bitmap.GetPixelFormat(), ie1g);
        int32_t differ = 0;
        for (int32_t y = 0; y < b.GetHeight(); ++y)
            for (int32_t x = 0; x < b.GetWidth(); ++x)
                differ += r.Bitmap.GetPixels_ie1g(x, y) != b.GetPixels_ie1g(x, y);
        EXPECT_EQ(differ, 0);
        // Tag 292 is T4Options, where 1 marks two-dimensional G3 coding and 0 one-dimensional
        // coding. The other compressions write no such tag, so Tag returns -1.
        EXPECT_EQ(Tag(w.File(), 292), compression == ioTIFF_G3FAX2D   ? 1
                                      : compression == ioTIFF_G3FAX1D ? 0
                                                                      : -1);
    }
    // The caller's picture is not inverted.
    EXPECT_TRUE(b.GetPixels_ie1g(3, 0));
}

TEST(TiffWrite, TextsPagesAndResolution) {
    TIEBitmap photo;
    Photo(photo, 8, 4);
    Written w(photo, [](TIOParamsVals& p) {
        p.TIFF_DocumentName = "abc";
        p.TIFF_ImageDescription = "a description";
        p.TIFF_PageNumber = 2;
        p.TIFF_PageCount = 5;
        p.DpiX = 300;
        p.DpiY = 150;
    });
    const Bytes f = w.File();
    TMemoryStream s;
    Fill(s, f);
    // Reads the first page's tags directly: 269 is DocumentName, 270 ImageDescription, 297
    // PageNumber (the page, then the count), and 282 and 283 the X and Y resolution.
    TIETifTagsReader r(&s, 0);
    // Three characters and the NUL fit in the entry.
    EXPECT_EQ(r.TagLength(269), 4);
    EXPECT_EQ(r.GetMiniString(269), std::string("abc\0", 4));
    EXPECT_EQ(r.GetString(270), "a description");
    EXPECT_EQ(r.GetIntegerIndexed(297, 0), 2);
    EXPECT_EQ(r.GetIntegerIndexed(297, 1), 5);
    EXPECT_EQ(r.GetRational(282), 300);
    EXPECT_EQ(r.GetRational(283), 150);
    EXPECT_FALSE(r.TagExists(285)); // an empty PageName adds nothing
    // Our own reader must also bring the description and the horizontal resolution back into its
    // parameters.
    Read back(f);
    EXPECT_EQ(back.Params.TIFF_ImageDescription, "a description");
    EXPECT_EQ(back.Params.DpiX, 300);
}

TEST(TiffWrite, InsertingPages) {
    TIEBitmap a, b, c;
    Photo(a, 5, 4);
    Photo(b, 6, 4);
    Photo(c, 7, 4);
    Written first(a);
    // The one-page file holding picture a (width 5) becomes the target of both insertions.
    TMemoryStream& file = first.Stream;
    bool aborting = false;
    TProgressRec p;
    p.Aborting = &aborting;
    TIOParamsVals params;
    params.TIFF_ImageIndex = 5; // past the last page: appended
    // Each insertion is rewound to byte 0 first, because the writer takes the stream's position as
    // the file's start, as the last test shows.
    file.SetPosition(0);
    EXPECT_EQ(TIFFWriteStream(&file, true, &b, params, p), 2);
    params.TIFF_ImageIndex = 0;
    file.SetPosition(0);
    // Index 0 puts c first, so the pages read c, a, b, with widths 7, 5 and 6.
    EXPECT_EQ(TIFFWriteStream(&file, true, &c, params, p), 3);
    ASSERT_FALSE(aborting);
    const Bytes f = Contents(file);
    EXPECT_EQ(Tag(f, 256, 0), 7);
    EXPECT_EQ(Tag(f, 256, 1), 5);
    EXPECT_EQ(Tag(f, 256, 2), 6);
    // A big-endian file takes no page.
    TMemoryStream motorola;
    Fill(motorola, Build({Page(2, 1, 8, 1, 1, {1, 2}, 1, false)}));
    const Bytes before = Contents(motorola);
    // aborting is still false at this point, so the true that follows comes from this refused call
    // alone.
    EXPECT_EQ(TIFFWriteStream(&motorola, true, &b, params, p), 0);
    EXPECT_TRUE(aborting);
    EXPECT_EQ(Contents(motorola), before);
}

TEST(TiffWrite, AShortWriteLeavesThePageWithoutItsIfd) {
    TIEBitmap photo;
    Photo(photo, 40, 30);
    TMemoryStream target;
    // The writes pass through the failing stream to target and are cut short: a 40 x 30 picture
    // alone has 3600 bytes of RGB samples, more than the 1000 given here.
    iotest::FailingStream failing(&target, 1000);
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec p;
    p.Aborting = &aborting;
    EXPECT_EQ(TIFFWriteStream(&failing, false, &photo, params, p), 0);
    EXPECT_TRUE(aborting);
    const Bytes f = Contents(target);
    EXPECT_EQ(Bytes(f.begin(), f.begin() + 8), Bytes(8, 0)); // the placeholder header stays
    // The LZW encoder's stream error is caught the same way.
    TMemoryStream target2;
    iotest::FailingStream raising(&target2, 1000, true);
    // Reset so that the second check sees only the LZW path's abort.
    aborting = false;
    // LZW sends the pixels through the encoder, whose own stream error (the true argument to the
    // failing stream) must end in the same 0 pages and the same abort.
    params.TIFF_Compression = ioTIFF_LZW;
    params.TIFF_LZWCompFunc = TIFFLZWCompress;
    EXPECT_EQ(TIFFWriteStream(&raising, false, &photo, params, p), 0);
    EXPECT_TRUE(aborting);
}

TEST(TiffWrite, APageInsideALargerStreamCountsOffsetsFromItsStart) {
    // As after a stream header: the TIFF starts at byte 12 and reads back with offsets relative to it.
    TIEBitmap photo;
    Photo(photo, 12, 7);
    TMemoryStream s;
    // Twelve bytes come before the TIFF, as a container's header would, so the writer starts at
    // the stream's current position, byte 12.
    s.WriteBuffer("stream head.", 12);
    TIOParamsVals params;
    params.TIFF_ImageDescription = "inside";
    bool aborting = false;
    TProgressRec p;
    p.Aborting = &aborting;
    EXPECT_EQ(TIFFWriteStream(&s, false, &photo, params, p), 1);
    // The reader starts at the TIFF's first byte, so its offsets work only if the writer counted
    // them from there and not from the stream's start.
    s.SetPosition(12);
    Decoded d;
    TProgressRec progress = d.Progress();
    TIEMask* mask = nullptr;
    int32_t pages = 0;
    TIFFReadStream(&d.Bitmap, &s, pages, &d.Params, progress, false, mask, true, false);
    ASSERT_FALSE(d.Aborting);
    EXPECT_EQ(d.Params.TIFF_ImageDescription, "inside");
    EXPECT_EQ(MaxDifference(d.Bitmap, photo), 0);
}
