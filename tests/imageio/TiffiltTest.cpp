// The TIFF reader on files built byte by byte: the tag functions in both byte orders, the IFD walk and
// its guards, sizes that the data can't back, the layouts of the row decoding, alpha, the old-style
// JPEG path, resolution, orientation and the EXIF values of a page.
#include <gtest/gtest.h>

#include "imageio/Jpegfilt.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/TiffFiles.h"

using namespace codectest;
using namespace tifftest;

namespace {

// Shorthand for a pixel's colour.
TRGB At(TIEBitmap& b, int32_t x, int32_t y) { return b.GetPixels(x, y); }

// Returns w*h bytes, where byte i is i*7 truncated to 8 bits.
Bytes Grey8(uint32_t w, uint32_t h) {
    Bytes d;
    for (uint32_t i = 0; i < w * h; ++i)
        d.push_back(uint8_t(i * 7));
    return d;
}

} // namespace

// Runs every check in both byte orders, so each getter must read values in the file's order.
TEST(TiffTags, ValuesReadInTheFilesByteOrder) {
    for (bool intel : {true, false}) {
        SCOPED_TRACE(intel ? "II" : "MM");
        TinyPage p = Page(3, 2, 8, 1, 1, Grey8(3, 2), 1, intel);
        // Three NULs after the 18 characters make the description's count 21. "abc" plus its NUL
        // is 4 bytes, so it fits in the entry itself. Tag 305 holds only a NUL.
        p.Text(269, "abc").Text(270, "a long description", 3).Text(305, "", 1);
        // Add writes one byte for UNDEFINED, so tag 41728 checks that a value is read at its own
        // size.
        p.Add(297, SHORT, {2, 5}).Add(41728, UNDEFINED, {3}).Short(530, {1, 2, 3});
        p.Rational(282, 11811, 100).Add(318, RATIONAL, {3, 4}).Raw(36864, UNDEFINED, 4, {'0', '2', '3', '0'});
        TMemoryStream s;
        Fill(s, Build({p}));
        TIETifTagsReader r(&s, 0);
        EXPECT_EQ(r.GetImageCount(), 1);
        EXPECT_EQ(r.GetInteger(256), 3);
        EXPECT_EQ(r.GetInteger(41728), 3); // a BYTE-sized value by its own size
        EXPECT_EQ(r.GetIntegerIndexed(297, 1), 5);
        EXPECT_EQ(r.GetIntegerIndexed(530, 2), 3);
        // Index 3 of a three-value tag lies past its count and reads 0.
        EXPECT_EQ(r.GetIntegerIndexed(530, 3), 0);
        std::vector<int32_t> values;
        EXPECT_EQ(r.GetIntegerArray(530, values), 3);
        EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3}));
        EXPECT_EQ(r.GetString(269), "abc"); // four bytes with the NUL: held in the entry
        EXPECT_EQ(r.GetString(270), "a long description");
        EXPECT_EQ(r.GetString(305), "");
        EXPECT_EQ(r.GetMiniString(36864), "0230");
        // 11811/100 = 118.11. Add writes tag 318's values as rationals over 1, so index 1 is 4 and
        // index 2, past the count, is 0.
        EXPECT_DOUBLE_EQ(r.GetRational(282), 118.11);
        EXPECT_DOUBLE_EQ(r.GetRationalIndexed(318, 1), 4);
        EXPECT_EQ(r.GetRationalIndexed(318, 2), 0);
        EXPECT_EQ(r.GetRawData(269), (std::vector<uint8_t>{'a', 'b', 'c', 0}));
        EXPECT_EQ(r.TagLength(270), 21);
        EXPECT_TRUE(r.TagExists(262));
        EXPECT_FALSE(r.TagExists(263));
        // A missing tag reads as 0.
        EXPECT_EQ(r.GetInteger(263), 0);
    }
}

TEST(TiffTags, TheReaderFindsThePageOfItsIndex) {
    const Bytes file = Build({Page(3, 2, 8, 1, 1, Grey8(3, 2)), Page(4, 2, 8, 1, 1, Grey8(4, 2)),
                              Page(5, 2, 8, 1, 1, Grey8(5, 2))});
    TMemoryStream s;
    Fill(s, file);
    // A reader given index 2 sees the third page, 5 wide.
    TIETifTagsReader third(&s, 2);
    EXPECT_TRUE(third.TagExists(256));
    EXPECT_EQ(third.GetInteger(256), 5);
    // The stream is set back to its start for the second reader. At index 3 the count is still 3
    // but no tags are found.
    s.SetPosition(0);
    TIETifTagsReader none(&s, 3);
    EXPECT_EQ(none.GetImageCount(), 3);
    EXPECT_FALSE(none.TagExists(256));
}

TEST(TiffRead, PagesByIndexAndChainsThatLoop) {
    const TinyPage a = Page(3, 2, 8, 1, 1, Grey8(3, 2)), b = Page(4, 2, 8, 1, 1, Grey8(4, 2)),
                   c = Page(5, 2, 8, 1, 1, Grey8(5, 2));
    const struct {
        std::vector<int32_t> next;
        int32_t pages;
    } chains[] = {{{1, 2, -1}, 3}, {{0, 2, -1}, 1}, {{1, 2, 0}, 3}, {{1, 1, -1}, 2}};
    for (const auto& chain : chains) {
        const Bytes file = Build({a, b, c}, chain.next);
        // The last reachable index reads, the one after it aborts, and in both cases Pages reports
        // the count the walk found.
        Read last(file, chain.pages - 1);
        EXPECT_FALSE(last.Aborting);
        EXPECT_EQ(last.Pages, chain.pages);
        EXPECT_EQ(last.Params.TIFF_ImageCount, chain.pages);
        Read beyond(file, chain.pages);
        EXPECT_TRUE(beyond.Aborting);
        EXPECT_EQ(beyond.Pages, chain.pages);
    }
    Read third(Build({a, b, c}), 2);
    EXPECT_EQ(third.Bitmap.GetWidth(), 5);
    // "IM" matches neither byte-order mark.
    Read notTiff(Bytes{'I', 'M', 42, 0, 8, 0, 0, 0});
    EXPECT_TRUE(notTiff.Aborting);
}

// A first directory that can't be read is a failure, not an empty picture; a directory cut short keeps
// the tags the stream holds.
TEST(TiffRead, AFirstDirectoryThatCantBeReadFails) {
    std::vector<size_t> ifdAt;
    const Bytes whole = Build({Page(3, 2, 8, 1, 1, Grey8(3, 2))}, {}, &ifdAt);
    auto cut = [&](size_t n) { return Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n)); };
    const struct {
        const char* what;
        Bytes file;
        int32_t pages;
    } cases[] = {
        {"first IFD offset 0", Bytes{'I', 'I', 42, 0, 0, 0, 0, 0}, 0},
        {"first IFD past the end", Bytes{'I', 'I', 42, 0, 0, 0, 1, 0}, 0},
        {"entry count cut off", cut(ifdAt[0] + 1), 0},
        {"entries cut off", cut(ifdAt[0] + 2 + 12 * 3 + 5), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool preview : {false, true}) {
            Read r(c.file, 0, preview);
            EXPECT_TRUE(r.Aborting);
            EXPECT_EQ(r.Pages, c.pages);
            EXPECT_EQ(r.Bitmap.GetWidth(), 0);
        }
    }
    Read cutShort(cut(ifdAt[0] + 2 + 12 * 3 + 5));
    EXPECT_EQ(cutShort.Params.Width, 3);
}

TEST(TiffRead, DeclaredSizesAreHeldToTheData) {
    const struct {
        const char* what;
        TinyPage page;
    } cases[] = {
        {"huge uncompressed", Page(100000, 100000, 8, 1, 1, Bytes(16))},
        {"huge LZW", Page(60000, 60000, 8, 3, 2, Bytes(64, 0x80), 5)},
        {"strip shorter than its rows", Page(10, 10, 8, 1, 1, Bytes(95))},
        {"strip past the stream", Page(3, 2, 8, 1, 1, Grey8(3, 2)).Long(273, {1000000}).Long(279, {6})},
        {"unequal bits per sample", Page(2, 2, 8, 3, 2, Bytes(12)).Short(258, {8, 8, 16})},
        {"no strips",
         [] {
             // Strips are cleared after Page has added one, so Build writes neither StripOffsets
             // nor StripByteCounts.
             TinyPage p = Page(2, 2, 8, 1, 1, {});
             p.Strips.clear();
             return p;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Read r(Build({c.page}));
        EXPECT_TRUE(r.Aborting);
        EXPECT_LE(int64_t(r.Bitmap.GetWidth()) * r.Bitmap.GetHeight(), 100);
    }
    // Strings and colour maps longer than the file are cut to it; more strips than rows are ignored.
    TinyPage p = Page(2, 1, 8, 1, 3, Bytes{0, 255});
    // The description claims 1,000,000 bytes but 5 follow. An 8-bit colour map needs 768 entries,
    // but only 2 are given. A second strip is added although each strip covers the one row.
    p.Raw(270, ASCII, 1000000, Bytes{'a', 'b', 'c', 'd', 'e'}).Add(320, SHORT, {0xFF00, 0x1200});
    p.Strips.push_back(Bytes(2));
    Read r(Build({p}));
    EXPECT_FALSE(r.Aborting);
    EXPECT_EQ(r.Params.TIFF_ImageDescription.substr(0, 5), "abcde");
    // Index 0's red is entry 0 (0xFF00, high byte 255), and its green entry lies past the given
    // values, so it reads 0. Index 255 finds nothing, so it is black.
    EXPECT_EQ(At(r.Bitmap, 0, 0), CreateRGB(255, 0, 0));
    EXPECT_EQ(At(r.Bitmap, 1, 0), CreateRGB(0, 0, 0));
}

TEST(TiffRead, SmallLayoutsGiveTheirColours) {
    const struct {
        const char* what;
        TinyPage page;
        std::vector<TRGB> pixels; // the first row
    } cases[] = {
        {"4-bit grey keeps white white", Page(2, 1, 4, 1, 1, {0xF0}), {TRGB{255, 255, 255}, TRGB{0, 0, 0}}},
        {"4-bit white-is-zero", Page(2, 1, 4, 1, 0, {0xF0}), {TRGB{0, 0, 0}, TRGB{255, 255, 255}}},
        {"15-bit colour",
         Page(2, 1, 16, 1, 2, {0x00, 0x7C, 0x1F, 0x00}),
         {CreateRGB(248, 0, 0), CreateRGB(0, 0, 248)}},
        {"CMYK",
         Page(2, 1, 8, 4, 5, {0, 255, 0, 0, 0, 0, 0, 255}),
         {CreateRGB(255, 0, 255), CreateRGB(0, 0, 0)}},
        {"CIELab white and black",
         Page(2, 1, 8, 3, 8, {255, 0, 0, 0, 0, 0}),
         {CreateRGB(255, 255, 255), CreateRGB(0, 0, 0)}},
        {"16-bit grey by its high byte",
         Page(2, 1, 16, 1, 1, {0x34, 0x12, 0xFF, 0xFF}),
         {TRGB{0x12, 0x12, 0x12}, TRGB{255, 255, 255}}},
        {"12-bit grey of that one program",
         Page(2, 1, 16, 1, 1, {0xFF, 0x0F, 0, 0}).Text(305, "Look@Molli v1.1"),
         {TRGB{255, 255, 255}, TRGB{0, 0, 0}}},
        {"1-bit palette",
         Page(3, 1, 1, 1, 3, {0x40}).Add(320, SHORT, {0, 0xFFFF, 0, 0x8000, 0, 0}),
         {CreateRGB(0, 0, 0), CreateRGB(255, 128, 0), CreateRGB(0, 0, 0)}},
        {"2-bit palette, 5 pixels in 2 bytes",
         Page(5, 1, 2, 1, 3, {0x1B, 0x40}).Add(320, SHORT, {0, 0x100, 0x200, 0x300, 0, 0, 0, 0, 0, 0, 0, 0}),
         {CreateRGB(0, 0, 0), CreateRGB(1, 0, 0), CreateRGB(2, 0, 0), CreateRGB(3, 0, 0),
          CreateRGB(1, 0, 0)}},
        {"one sample in separate planes",
         Page(2, 1, 8, 1, 1, {10, 20}).Short(284, {2}),
         {TRGB{10, 10, 10}, TRGB{20, 20, 20}}},
    };
    // Each case checks only its first row. In it, 0x7C00 is red 31 and 0x001F is blue 31, each
    // times 8 = 248. CMYK 0,255,0,0 is magenta. 16-bit grey 0x1234 shows as 0x12.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the Software string given, 0x0FFF is taken as a full 12-bit white. The 2-bit
        // palette's 0x1B holds indexes 0,1,2,3, and the red entries 0x100 to 0x300 read by their
        // high bytes 1 to 3.
        Read r(Build({c.page}));
        ASSERT_FALSE(r.Aborting);
        for (size_t x = 0; x < c.pixels.size(); ++x)
            EXPECT_EQ(At(r.Bitmap, int32_t(x), 0), c.pixels[x]) << x;
    }
    // A red in TIFF's CIELab encoding (L* 53.2, a* 80, b* 67) reads as red.
    Read lab(Build({Page(1, 1, 8, 3, 8, {136, 80, 67})}));
    // Code 136 is L* 136*100/255 ≈ 53.3, and 80 and 67 are the signed a* and b*, so the colour
    // reads as near-pure red.
    const TRGB red = At(lab.Bitmap, 0, 0);
    EXPECT_GE(red.r, 250);
    EXPECT_LE(red.g, 8);
    EXPECT_LE(red.b, 8);
}

TEST(TiffRead, BilevelPages) {
    // WhiteIsZero data with every bit 0 are white; BlackIsZero 1 bits are white.
    Read white(Build({Page(12, 1, 1, 1, 0, {0x00, 0x00})}));
    EXPECT_EQ(white.Bitmap.GetPixelFormat(), ie1g);
    EXPECT_TRUE(white.Bitmap.GetPixels_ie1g(11, 0));
    // BlackIsZero 0x0F: the first four bits are 0 and black, and bit 4 is 1 and white.
    Read black(Build({Page(12, 1, 1, 1, 1, {0x0F, 0xFF})}));
    EXPECT_FALSE(black.Bitmap.GetPixels_ie1g(0, 0));
    EXPECT_TRUE(black.Bitmap.GetPixels_ie1g(4, 0));
    // A 1-bit tiled page 100 pixels wide with 64-pixel tiles puts the second tile at byte 8 of each row.
    TinyPage tiled = Page(100, 2, 1, 1, 1, {});
    // A 100-pixel row with 64-pixel tiles needs two tiles across. Each tile row is 8 bytes, so a
    // two-row tile is 16 bytes, and Build points TileOffsets at the two strips.
    tiled.Long(322, {64}).Long(323, {2});
    Bytes right(16, 0x00);
    right[0] = 0x80;
    tiled.Strips = {Bytes(16, 0x00), right};
    Read t(Build({tiled}));
    ASSERT_FALSE(t.Aborting);
    // Only the right tile's first bit is set, which lands at x 64 and not on either neighbour.
    EXPECT_TRUE(t.Bitmap.GetPixels_ie1g(64, 0));
    EXPECT_FALSE(t.Bitmap.GetPixels_ie1g(63, 0));
    EXPECT_FALSE(t.Bitmap.GetPixels_ie1g(65, 0));
}

TEST(TiffRead, AlphaOfRgbaAndPalettePages) {
    // Four RGB samples carry alpha even without ExtraSamples; the no-alpha flag keeps the mask out.
    const Bytes rgba = Build({Page(2, 1, 8, 4, 2, {10, 20, 30, 0, 40, 50, 60, 200})});
    Read r(rgba);
    ASSERT_NE(r.Mask, nullptr);
    // The fourth sample becomes the mask: 0 for the first pixel, 200 for the second.
    EXPECT_EQ(r.Mask->GetPixel(0, 0), 0);
    EXPECT_EQ(r.Mask->GetPixel(1, 0), 200);
    EXPECT_FALSE(r.Mask->GetFull());
    EXPECT_EQ(At(r.Bitmap, 1, 0), CreateRGB(40, 50, 60));
    // The ignoreAlpha argument leaves Mask null but keeps the colours.
    Read none(rgba, 0, false, true);
    EXPECT_EQ(none.Mask, nullptr);
    EXPECT_EQ(At(none.Bitmap, 1, 0), CreateRGB(40, 50, 60));
    // Palette and alpha: the second sample is the alpha, 0 transparent.
    Read pal(
        Build({Page(2, 1, 8, 2, 3, {1, 0, 0, 255}).Add(320, SHORT, std::vector<uint32_t>(768, 0xFFFF))}));
    ASSERT_NE(pal.Mask, nullptr);
    EXPECT_EQ(pal.Mask->GetPixel(0, 0), 0);
    EXPECT_EQ(pal.Mask->GetPixel(1, 0), 255);
    // 16-bit alpha by its high byte, in both byte orders.
    for (bool intel : {true, false}) {
        // Each sample is 16 bits and read by its high byte: 0x0100 gives 1, and alpha 0x1234 gives
        // 0x12, whichever byte order stores them.
        const Bytes v = intel ? Bytes{0, 1, 0, 2, 0, 3, 0x34, 0x12} : Bytes{1, 0, 2, 0, 3, 0, 0x12, 0x34};
        Read wide(Build({Page(1, 1, 16, 4, 2, v, 1, intel)}));
        ASSERT_NE(wide.Mask, nullptr);
        EXPECT_EQ(wide.Mask->GetPixel(0, 0), 0x12);
        EXPECT_EQ(At(wide.Bitmap, 0, 0), CreateRGB(1, 2, 3));
    }
}

TEST(TiffRead, PredictorIsUndoneOrThePageRefused) {
    // LZW with Predictor 2: 8-bit grey whose differences are all 1 counts up; 4-bit samples can't be undone.
    auto lzw = [](const Bytes& raw) {
        TMemoryStream out;
        void* handle = nullptr;
        Bytes copy = raw;
        TIFFLZWCompress(copy.data(), int32_t(copy.size()), &out, handle);
        TIFFLZWCompress(nullptr, 0, &out, handle);
        return Contents(out);
    };
    // Predictor 2 adds each difference to the pixel before it: 5,1,1,1 becomes 5,6,7,8.
    Read grey(Build({Page(4, 1, 8, 1, 1, lzw({5, 1, 1, 1}), 5).Short(317, {2})}));
    ASSERT_FALSE(grey.Aborting);
    EXPECT_EQ(At(grey.Bitmap, 3, 0), (TRGB{8, 8, 8}));
    // Pages aborted: 4-bit samples with Predictor 2, Predictor 3, and LZW with no decoder set.
    Read nibbles(Build({Page(4, 1, 4, 1, 1, lzw({0x51, 0x11}), 5).Short(317, {2})}));
    EXPECT_TRUE(nibbles.Aborting);
    Read floating(Build({Page(4, 1, 8, 1, 1, lzw({5, 1, 1, 1}), 5).Short(317, {3})}));
    EXPECT_TRUE(floating.Aborting);
    Read noHook(Build({Page(4, 1, 8, 1, 1, lzw({5, 1, 1, 1}), 5)}), 0, false, false,
                [](TIOParamsVals& p) { p.TIFF_LZWDecompFunc = nullptr; });
    EXPECT_TRUE(noHook.Aborting);
}

TEST(TiffRead, OldStyleJpegGoesThroughTheJpegCodec) {
    TIEBitmap photo;
    Photo(photo, 40, 30);
    TMemoryStream jpeg;
    TIOParamsVals jp;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    WriteJPegStream(&jpeg, &photo, jp, progress);
    const Bytes data = Contents(jpeg);
    auto page = [&](bool interchange, int32_t proc) {
        // Compression 6 and photometric 6. Build places the only strip right after the 8-byte
        // header, so JPEGInterchangeFormat 8 points at the JPEG data.
        TinyPage p = Page(40, 30, 8, 3, 6, data, 6);
        if (interchange) p.Long(513, {8}).Long(514, {uint32_t(data.size())});
        if (proc >= 0) p.Short(512, {uint32_t(proc)});
        return Build({p});
    };
    Decoded direct;
    jpeg.SetPosition(0);
    TProgressRec dp = direct.Progress();
    ReadJPegStream(&jpeg, &direct.Bitmap, direct.Params, dp, false);
    // JPEGProc absent, 0 or 1 decodes the same as reading the JPEG directly; 14 is refused, and so
    // is a page without the interchange tags.
    for (int32_t proc : {-1, 0, 1}) {
        Read r(page(true, proc));
        ASSERT_FALSE(r.Aborting) << proc;
        EXPECT_EQ(testpics::DifferentSamples(r.Bitmap, direct.Bitmap), 0);
    }
    EXPECT_TRUE(Read(page(true, 14)).Aborting);
    EXPECT_TRUE(Read(page(false, -1)).Aborting);
}

TEST(TiffRead, ResolutionOrientationAndPreview) {
    // Unit 3 is centimetres: 118.11 * 2.54 = 299.99, truncated to 299. With no YResolution, DpiY
    // keeps the system value.
    Read cm(Build({Page(4, 3, 8, 1, 1, Grey8(4, 3)).Short(296, {3}).Rational(282, 11811, 100)}));
    EXPECT_EQ(cm.Params.DpiX, 299);
    EXPECT_EQ(cm.Params.DpiY, gSystemDPIY);
    // Orientation 6 turns the page clockwise, alpha with it; without TIFF_ApplyOrientation it stays.
    const Bytes turned = Build({Page(4, 3, 8, 4, 2, Bytes(48, 7)).Short(274, {6})});
    Read applied(turned);
    EXPECT_EQ(applied.Bitmap.GetWidth(), 3);
    EXPECT_EQ(applied.Bitmap.GetHeight(), 4);
    ASSERT_NE(applied.Mask, nullptr);
    EXPECT_EQ(applied.Mask->GetWidth(), 3);
    EXPECT_EQ(applied.Mask->GetPixel(2, 3), 7);
    Read stored(turned, 0, false, false, [](TIOParamsVals& p) { p.TIFF_ApplyOrientation = false; });
    EXPECT_EQ(stored.Bitmap.GetWidth(), 4);
    // The preview fills the parameters and decodes nothing.
    Read preview(turned, 0, true);
    EXPECT_EQ(preview.Params.Width, 4);
    EXPECT_EQ(preview.Params.TIFF_Orientation, 6);
    EXPECT_EQ(preview.Bitmap.GetWidth(), 0);
}

TEST(TiffRead, ExifValuesOfThePageAndItsExifIfd) {
    TinyPage page = Page(2, 1, 8, 1, 1, {1, 2});
    // Tag 34665 already holds a 4-byte placeholder, so setting its real value below changes no
    // offsets, and the first build's position of the EXIF IFD stays valid.
    page.Text(271, "Maker").Text(272, "Model 7").Long(34665, {0});
    TinyPage exif;
    // 1/200 gives an exposure of 0.005 and 28/10 gives an f-number of 2.8; ISO index 1 is 200.
    exif.Rational(33434, 1, 200).Rational(33437, 28, 10).Short(34855, {100, 200}).Short(37385, {16});
    exif.Raw(36864, UNDEFINED, 4, {'0', '2', '2', '1'}).Text(37520, "42");
    // The user comment is an 8-byte code followed by the text.
    exif.Raw(37510, UNDEFINED, 13, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'e', 'l', 'l', 'o'});
    // The EXIF IFD is built as a second page left out of the chain; the tag then points at it.
    std::vector<size_t> ifds;
    Build({page, exif}, {-1, -1}, &ifds);
    page.Long(34665, {uint32_t(ifds[1])});
    const Bytes tiff = Build({page, exif}, {-1, -1});
    // The TIFF lies after 10 other bytes of the stream; its offsets count from its own start.
    Bytes embedded(10, 0xEE);
    embedded.insert(embedded.end(), tiff.begin(), tiff.end());
    TMemoryStream s;
    Fill(s, embedded);
    s.SetPosition(10);
    Decoded d;
    TProgressRec progress = d.Progress();
    TIEMask* mask = nullptr;
    int32_t pages = 0;
    d.Params.TIFF_ImageIndex = 0;
    TIFFReadStream(&d.Bitmap, &s, pages, &d.Params, progress, false, mask, true, false);
    ASSERT_FALSE(d.Aborting);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(d.Params.EXIF_Make, "Maker");
    EXPECT_EQ(d.Params.EXIF_Model, "Model 7");
    EXPECT_DOUBLE_EQ(d.Params.EXIF_ExposureTime, 0.005);
    EXPECT_DOUBLE_EQ(d.Params.EXIF_FNumber, 2.8);
    EXPECT_EQ(d.Params.GetEXIF_ISOSpeedRatings(1), 200);
    EXPECT_EQ(d.Params.EXIF_Flash, 16);
    EXPECT_EQ(d.Params.EXIF_ExifVersion, "0221");
    EXPECT_EQ(d.Params.EXIF_SubsecTime, "42");
    EXPECT_EQ(d.Params.EXIF_UserCommentCode, std::string("ASCII\0\0\0", 8));
    EXPECT_EQ(d.Params.EXIF_UserComment, "hello");
    // The pixels still decode from the embedded file: the second pixel is 2.
    EXPECT_EQ(At(d.Bitmap, 1, 0), (TRGB{2, 2, 2}));
}
