// The tiled virtual bitmap: its layout by depth, the tile walk, single pixels through the one-tile
// cache, block copies in and out across tile seams, functions over every pixel, and scaled drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "imagecore/iebitmap.h"
#include "imagecore/iemmf.h"
#include "imagecore/ievirtualbitmap.h"
#include "platform/vcl/Graphics.h"
#include "tests/imagecore/BitmapFixtures.h"
#include "tests/imagecore/ExternalTools.h"

namespace {

// A pattern that differs from pixel to pixel, as the depth's raw value (a bit, a byte or a colour).
uint32_t Pattern(uint32_t depth, int32_t x, int32_t y) {
    // Each depth's value is what Fill stores and what RawOf reads back. At 8 bits, x=2, y=1 gives
    // 6 + 5 = 11. At 1 bit, x=0, y=0 gives 0 % 5 == 0, a set bit.
    switch (depth) {
    case 1:
        return ((x * 7) ^ (y * 3)) % 5 == 0;
    case 8:
        return uint32_t(x * 3 + y * 5) & 0xFF;
    default:
        // The low byte is x+y, the middle y*7 and the top x*11, each cut to a byte, so a pixel
        // moved along either axis changes value.
        return (uint32_t(x * 11) & 0xFF) << 16 | (uint32_t(y * 7) & 0xFF) << 8 | (uint32_t(x + y) & 0xFF);
    }
}

// Every depth other than 1 and 8 maps to 24-bit RGB, as Pattern's default case does.
TIEPixelFormat FormatOf(uint32_t depth) { return depth == 1 ? ie1g : depth == 8 ? ie8g : ie24RGB; }

// Allocates a memory bitmap in the depth's format and writes Pattern into every pixel. At 24 bits
// the pattern's low byte goes into the first TRGB field, which RawOf reads back as the lowest
// byte.
void Fill(TIEBitmap& b, uint32_t depth, int32_t w, int32_t h) {
    b.SetLocation(ieMemory);
    b.Allocate(w, h, FormatOf(depth));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = Pattern(depth, x, y);
            if (depth == 1)
                b.SetPixels_ie1g(x, y, v != 0);
            else if (depth == 8)
                b.SetPixels_ie8(x, y, uint8_t(v));
            else
                b.SetPixels_ie24RGB(x, y, TRGB{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)});
        }
}

// The raw value of a framework bitmap's pixel at its depth.
uint32_t RawOf(TBitmap* b, int32_t x, int32_t y) {
    const auto* row = static_cast<const uint8_t*>(b->GetScanLine(y));
    switch (b->GetPixelFormat()) {
    case pf1bit:
        // Bits run from the high end of each byte, so x=9 is bit 6 of byte 1.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case pf8bit:
        return row[x];
    default:
        // Three bytes per pixel with the value's lowest byte first, the order Fill gives the TRGB
        // fields.
        return uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x];
    }
}

// The tiles in the temporary file (as when memory is short) for the lifetime of the object.
class TilesInFile {
  public:
    // The override lasts until the destructor's call with -1, so only code run while the object
    // lives sees it.
    TilesInFile() { IESetFreeMemoryOverride(1); }
    ~TilesInFile() { IESetFreeMemoryOverride(-1); }
};

// A virtual bitmap holding the pattern over W x H at the depth.
void FillVirtual(TIEVirtualBitmap& v, uint32_t depth, int32_t w, int32_t h) {
    TIEBitmap source;
    Fill(source, depth, w, h);
    // ASSERT inside a void helper returns only from the helper; the calling test goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(v.AllocateBits(uint32_t(w), uint32_t(h), depth));
    v.CopyFromIEBitmap(&source, 0, 0, uint32_t(w), uint32_t(h));
}

} // namespace

TEST(TIEVirtualBitmap, TilesAndFileFollowTheDepth) {
    struct Case {
        uint32_t w, h, depth;
        uint32_t tileW, tileH, across, down, rowLen;
        uint64_t fileSize;
    };
    // The file size is rowLen x tileH x across x down even where the image ends inside a tile. For
    // the 1-bit case a 1024-pixel tile row packs into 128 bytes, giving 128 x 512 x 2 x 2 =
    // 262144.
    const Case cases[] = {
        {2000, 600, 1, 1024, 512, 2, 2, 128, 262144},
        {300, 257, 8, 256, 256, 2, 2, 256, 262144},
        {2000, 1500, 24, 512, 512, 4, 3, 1536, 1536ull * 512 * 12},
        {512, 512, 24, 512, 512, 1, 1, 1536, 786432},
    };
    for (const Case& c : cases) {
        TIEVirtualBitmap v;
        ASSERT_TRUE(v.AllocateBits(c.w, c.h, c.depth)) << c.depth;
        EXPECT_EQ(v.GetTileWidth(), c.tileW);
        EXPECT_EQ(v.GetTileHeight(), c.tileH);
        EXPECT_EQ(v.GetTilesAcross(), c.across);
        EXPECT_EQ(v.GetTilesDown(), c.down);
        EXPECT_EQ(v.GetTileRowLen(), c.rowLen);
        EXPECT_EQ(v.GetFileSize(), c.fileSize);
    }
}

TEST(TIEVirtualBitmap, TheTileWalkVisitsEveryTileTheRectangleTouchesOnce) {
    TIEVirtualBitmap v;
    ASSERT_TRUE(v.AllocateBits(2000, 1500, 24));
    struct Case {
        uint32_t x, y, w, h;
        size_t slices, bands;
    };
    // With 512-pixel tiles, x 500..1199 spans tile columns 0 to 2 and y 300..699 spans bands 0 and
    // 1, giving 3 x 2 = 6 slices. The 513 rows from 512 reach row 1024, the first row of band 2.
    const Case cases[] = {
        {700, 300, 1, 1, 1, 1},       // one pixel
        {0, 512, 10, 513, 2, 2},      // TileHeight + 1 rows from a band's top
        {500, 300, 700, 400, 6, 2},   // across two seams each way, starting inside a band
        {0, 0, 2000, 1500, 12, 3},    // the whole image
        {1990, 1490, 100, 100, 1, 1}, // cut to the image
    };
    for (const Case& c : cases) {
        size_t slices = 0, pixels = 0;
        std::set<uint32_t> bands;
        v.WalkTiles(c.x, c.y, c.w, c.h, [&](const TIETileSlice& s) {
            ++slices;
            bands.insert(s.TileY);
            pixels += size_t(s.Width) * s.Height;
            // A slice's image coordinates are its tile's origin plus its offset inside the tile.
            EXPECT_EQ(s.X, s.TileX * 512 + s.OffsetX);
            EXPECT_EQ(s.Y, s.TileY * 512 + s.OffsetY);
        });
        EXPECT_EQ(slices, c.slices) << c.x << "," << c.y;
        EXPECT_EQ(bands.size(), c.bands) << c.x << "," << c.y;
        // The slices' areas add up to the rectangle cut to the image; in the last case that is 10
        // x 10.
        EXPECT_EQ(pixels, size_t(std::min(c.w, 2000 - c.x)) * std::min(c.h, 1500 - c.y));
    }
}

TEST(TIEVirtualBitmap, TheSettersMakeAnImageOnlyOnceAllThreeAreSet) {
    TIEVirtualBitmap v;
    v.SetWidth(100);
    // Width alone, and then width with height, leave no tiles.
    EXPECT_EQ(v.GetTilesAcross(), 0u);
    v.SetHeight(50);
    EXPECT_EQ(v.GetTilesAcross(), 0u);
    uint8_t value = 7;
    v.GetPixel(3, 3, &value);
    EXPECT_EQ(value, 7); // no image: nothing read
    v.SetBitCount(8);
    // Only the third setter allocates: 100 pixels make one tile across.
    EXPECT_EQ(v.GetTilesAcross(), 1u);
    v.GetPixel(3, 3, &value);
    EXPECT_EQ(value, 0); // a new image is zero
}

TEST(TIEVirtualBitmap, OnlyOneEightAndTwentyFourBitImagesHandOutBitmaps) {
    TIEVirtualBitmap v;
    // A 16-bit image allocates, but GetBitmap gives null for it.
    ASSERT_TRUE(v.AllocateBits(40, 30, 16));
    EXPECT_EQ(v.GetBitmap(0, 0, 10, 10), nullptr);
}

TEST(TIEVirtualBitmap, PixelsInOneTileMapItOnce) {
    TilesInFile file;
    TIEVirtualBitmap v;
    ASSERT_TRUE(v.AllocateBits(1000, 600, 24));
    const TRGB red{0, 0, 255};
    // Counting from a baseline isolates the mappings done by the calls below.
    const uint64_t before = v.GetViewsMapped();
    // Pixels (10,20) to (109,119) all lie in the first 512-pixel tile, so the 100 writes and the
    // read share one mapping.
    for (uint32_t i = 0; i < 100; ++i)
        v.SetPixel(10 + i, 20 + i, &red);
    TRGB c;
    v.GetPixel(50, 60, &c);
    EXPECT_EQ(v.GetViewsMapped() - before, 1u);
    EXPECT_EQ(c, red);
    // x = 600 lies past the 512 seam, so one more view is mapped.
    v.GetPixel(600, 60, &c); // the next tile
    EXPECT_EQ(v.GetViewsMapped() - before, 2u);
}

TEST(TIEVirtualBitmap, TilesStayInMemoryUnlessMemoryIsShort) {
    TIEVirtualBitmap v;
    ASSERT_TRUE(v.AllocateBits(2000, 1500, 24));
    EXPECT_FALSE(v.GetInFile());
    TilesInFile file;
    // Reallocating while the override is active moves the tiles into the file.
    ASSERT_TRUE(v.AllocateBits(2000, 1500, 24));
    EXPECT_TRUE(v.GetInFile());
    v.FreeBits();
    // Freeing clears the flag even though the override is still in force.
    EXPECT_FALSE(v.GetInFile());
}

TEST(TIEVirtualBitmap, BlockCopiesKeepEveryPixelAcrossTileSeamsAtEveryDepth) {
    struct Rect4 {
        uint32_t x, y, w, h;
    };
    // The third rectangle, x 1023..1025 and y 511..513, touches four tiles at every depth, since
    // 1024 and 512 are seams for 1024-, 512- and 256-pixel tiles. x 37 starts five bits into a
    // byte at 1 bit.
    const Rect4 rects[] = {{0, 0, 2000, 1100}, {500, 300, 700, 400}, {1023, 511, 3, 3}, {37, 600, 1100, 300}};
    for (bool inFile : {false, true})
        for (uint32_t depth : {1u, 8u, 24u}) {
            // Only the in-file runs hold the override, and it ends with this iteration.
            std::unique_ptr<TilesInFile> file(inFile ? new TilesInFile : nullptr);
            TIEVirtualBitmap v;
            FillVirtual(v, depth, 2000, 1100);
            ASSERT_EQ(v.GetInFile(), inFile);
            for (const Rect4& r : rects) {
                TBitmap* b = v.GetBitmap(r.x, r.y, r.w, r.h);
                ASSERT_NE(b, nullptr);
                int64_t wrong = 0;
                for (uint32_t y = 0; y < r.h; ++y)
                    for (uint32_t x = 0; x < r.w; ++x)
                        wrong += RawOf(b, int32_t(x), int32_t(y)) !=
                                 Pattern(depth, int32_t(r.x + x), int32_t(r.y + y));
                EXPECT_EQ(wrong, 0) << depth << " bits at " << r.x << "," << r.y
                                    << (inFile ? " in the file" : "");
                v.ReleaseBitmap(b);
            }
        }
}

TEST(TIEVirtualBitmap, PixelsSetAndBitmapsChangedAreSeenByEveryOtherAccess) {
    for (uint32_t depth : {1u, 8u, 24u}) {
        TIEVirtualBitmap v;
        ASSERT_TRUE(v.AllocateBits(1100, 700, depth));
        const TRGB white{255, 255, 255};
        // All three bytes are 255, so the value is non-zero whichever depth reads it.
        v.SetPixel(1030, 520, &white);
        TBitmap* b = v.GetBitmap(1000, 500, 60, 40);
        // Pixel (30,20) of the bitmap taken at (1000,500) is image pixel (1030,520). Its right
        // neighbour was never set, and a new image is zero.
        EXPECT_NE(RawOf(b, 30, 20), 0u) << depth;
        EXPECT_EQ(RawOf(b, 31, 20), 0u) << depth;
        // A change made on a handed-out bitmap reaches the tiles when it is released.
        b->GetCanvas()->SetPixels(0, 0, clWhite);
        v.ReleaseBitmap(b);
        TRGB c{};
        // c starts zeroed, so a non-zero blue shows the released change was read back.
        v.GetPixel(1000, 500, &c);
        EXPECT_NE(c.b, 0) << depth;
        // A picture filled from a bitmap starting inside a band lands where it belongs.
        TIEBitmap patch;
        Fill(patch, depth, 300, 200);
        // Rows 400..599 cross the 512 seam. At 8 bits the 256-pixel band starts at 256, so at
        // every depth the copy starts inside a band.
        v.CopyFromIEBitmap(&patch, 700, 400, 300, 200);
        b = v.GetBitmap(700, 400, 300, 200);
        int64_t wrong = 0;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 300; ++x)
                wrong += RawOf(b, x, y) != Pattern(depth, x, y);
        EXPECT_EQ(wrong, 0) << depth;
        v.ReleaseBitmap(b);
        v.ReleaseBitmap(b); // a bitmap it no longer knows: nothing
    }
}

TEST(TIEVirtualBitmap, FunctionsSeeEveryPixelWithItsCoordinates) {
    TIEVirtualBitmap v;
    FillVirtual(v, 1, 1500, 700);
    // A function that leaves the byte alone changes no bit; one that inverts flips each.
    static int64_t visits;
    visits = 0;
    v.ApplyFunction(
        0, 0, 1500, 700, [](uint32_t, uint32_t, void*, void*) { ++visits; }, nullptr);
    // Every pixel once: 1500 x 700 = 1,050,000 visits.
    EXPECT_EQ(visits, 1500 * 700);
    v.ApplyFunction(
        100, 500, 1000, 100,
        [](uint32_t, uint32_t, void* p, void*) {
            auto* bit = static_cast<uint8_t*>(p);
            *bit = *bit ? 0 : 1;
        },
        nullptr);
    TBitmap* b = v.GetBitmap(0, 0, 1500, 700);
    int64_t wrong = 0;
    for (int32_t y = 0; y < 700; ++y)
        for (int32_t x = 0; x < 1500; ++x) {
            // The inverted rectangle is x 100..1099, y 500..599.
            const bool inside = x >= 100 && x < 1100 && y >= 500 && y < 600;
            wrong += RawOf(b, x, y) != (Pattern(1, x, y) ^ uint32_t(inside));
        }
    EXPECT_EQ(wrong, 0);
    v.ReleaseBitmap(b);

    TIEVirtualBitmap c;
    // 700 x 600 at 24 bits crosses the 512 seams both ways, so the coordinates passed for later
    // tiles are checked too.
    FillVirtual(c, 24, 700, 600);
    c.ApplyFunction(
        0, 0, 700, 600,
        [](uint32_t x, uint32_t y, void* p, void*) {
            auto* rgb = static_cast<TRGB*>(p);
            // r is overwritten with a flag: 1 where the coordinates passed don't match the pixel's
            // contents, 0 where they do.
            if (Pattern(24, int32_t(x), int32_t(y)) !=
                (uint32_t(rgb->r) << 16 | uint32_t(rgb->g) << 8 | rgb->b))
                rgb->r = 1; // a pixel met at the wrong coordinates
            else
                rgb->r = 0;
        },
        nullptr);
    TRGB p;
    int64_t misplaced = 0;
    // Every seventh pixel each way is sampled. The flags sum to zero only if each sampled pixel
    // was met at its own place.
    for (uint32_t y = 0; y < 600; y += 7)
        for (uint32_t x = 0; x < 700; x += 7) {
            c.GetPixel(x, y, &p);
            misplaced += p.r;
        }
    EXPECT_EQ(misplaced, 0);
}

// At whole-number scales the slices meet exactly: the drawing is the plain nearest-pixel stretch of the
// whole picture, which every slice drawn one pixel too wide would shift.
TEST(TIEVirtualBitmap, RenderingAtWholeScalesIsThePlainStretch) {
    for (uint32_t depth : {1u, 8u, 24u}) {
        TIEVirtualBitmap v;
        FillVirtual(v, depth, 1100, 700);
        for (int32_t scale : {1, 2, 3}) {
            TBitmap out;
            out.SetPixelFormat(pf24bit);
            // Exact multiples of the picture's size keep the scale a whole number.
            out.SetSize(1100 * scale, 700 * scale);
            v.RenderTo(out.GetCanvas(), nullptr, 0, 0, out.GetWidth(), out.GetHeight(), 0, 0, 1100, 700,
                       false);
            int64_t wrong = 0;
            // Every fifth row and every third column is checked.
            for (int32_t y = 0; y < out.GetHeight(); y += 5)
                for (int32_t x = 0; x < out.GetWidth(); x += 3) {
                    // Output pixel (x, y) should be source pixel (x / scale, y / scale); for
                    // example (7, 4) at 3x comes from (2, 1).
                    const uint32_t raw = Pattern(depth, x / scale, y / scale);
                    // A set bit draws white and a grey level draws in all three channels (11
                    // becomes 0x0B0B0B). 24-bit values come out unchanged.
                    const uint32_t want = depth == 1   ? (raw ? 0xFFFFFFu : 0)
                                          : depth == 8 ? raw * 0x010101u
                                                       : raw;
                    wrong += bitmaptest::PixelOf(&out, x, y) != want;
                }
            EXPECT_EQ(wrong, 0) << depth << " bits at " << scale << "x";
        }
    }
}

TEST(TIEVirtualBitmap, AFilteredShrinkOfOneBitPicturesAveragesTheBits) {
    TIEVirtualBitmap v;
    ASSERT_TRUE(v.AllocateBits(2048, 1024, 1));
    const uint8_t set = 1;
    for (uint32_t y = 0; y < 1024; ++y)
        for (uint32_t x = (y & 1); x < 2048; x += 2)
            v.SetPixel(x, y, &set);
    for (bool filtered : {false, true}) {
        TBitmap out;
        out.SetPixelFormat(pf24bit);
        out.SetSize(512, 256);
        // 2048 x 1024 into 512 x 256 shrinks by 4 each way, so each output pixel covers a 4 x 4
        // box.
        v.RenderTo(out.GetCanvas(), nullptr, 0, 0, 512, 256, 0, 0, 2048, 1024, filtered);
        std::set<uint32_t> colours;
        for (int32_t y = 0; y < 256; y += 3)
            for (int32_t x = 0; x < 512; x += 3)
                colours.insert(bitmaptest::PixelOf(&out, x, y));
        if (filtered) {
            // A chequerboard is half set in every box.
            for (uint32_t c : colours)
                EXPECT_NEAR(int32_t(c & 0xFF), 128, 16) << std::hex << c;
        } else {
            // Without filtering the shrink takes single bits, so pure black or pure white must
            // appear.
            EXPECT_TRUE(colours.count(0) || colours.count(0xFFFFFF));
        }
    }
}

// iecli vbitmap and vbitmap-render against ImageMagick's crop and point sample, on a noise picture of
// Size as PPM, its grey levels as PGM and its halftone as PBM, each with the depth iecli copies it at.
namespace {

std::vector<std::pair<std::string, std::string>> NoisePictures(const std::string& Size) {
    using namespace imagecore_test;
    const std::string ppm = TempPath("n.ppm"), pgm = TempPath("n.pgm"), pbm = TempPath("n.pbm");
    // Random noise on grey, written at 8 bits per channel.
    EXPECT_EQ(Shell("convert -size " + Size + " xc:gray +noise Random -depth 8 " + ppm), 0);
    EXPECT_EQ(Shell("convert " + ppm + " -colorspace gray -depth 8 " + pgm), 0);
    // Cutting the grey picture at half its range gives the 1-bit halftone.
    EXPECT_EQ(Shell("convert " + pgm + " -threshold 50% " + pbm), 0);
    // Each path is paired with the depth to pass to iecli.
    return {{ppm, "24"}, {pgm, "8"}, {pbm, "1"}};
}

} // namespace

TEST(IecliVBitmap, RectanglesAcrossTileSeamsAreImageMagicksCrops) {
    using namespace imagecore_test;
    const char* rects[] = {"500 300 700 400", "1023 511 200 30", "37 600 1200 150"};
    for (const auto& [in, bits] : NoisePictures("1300x800"))
        for (const char* r : rects) {
            int x, y, w, h;
            // The rectangle string goes to iecli as it is, and is parsed here to build
            // ImageMagick's WxH+X+Y geometry.
            std::sscanf(r, "%d %d %d %d", &x, &y, &w, &h);
            const std::string ours = TempPath("ours.pnm"), ref = TempPath("ref.pnm");
            ASSERT_EQ(Shell(Iecli() + " vbitmap " + in + " " + bits + " " + r + " " + ours), 0);
            // +repage drops the crop's page offset, so the reference file starts at the crop.
            ASSERT_EQ(Shell("convert " + in + " -crop " + std::to_string(w) + "x" + std::to_string(h) + "+" +
                            std::to_string(x) + "+" + std::to_string(y) + " +repage " + ref),
                      0);
            EXPECT_TRUE(SamePixels(ours, ref)) << bits << " bits, " << r;
        }
}

TEST(IecliVBitmap, RenderingAtOneAndTwoTimesIsThePictureAndItsPointSample) {
    using namespace imagecore_test;
    for (const auto& [in, bits] : NoisePictures("1100x560")) {
        const std::string once = TempPath("once.ppm"), twice = TempPath("twice.ppm"),
                          ref = TempPath("ref.pnm");
        ASSERT_EQ(Shell(Iecli() + " vbitmap-render " + in + " " + bits + " 1100 560 " + once), 0);
        // At the picture's own size the render must reproduce the input exactly.
        EXPECT_TRUE(SamePixels(once, in)) << bits;
        ASSERT_EQ(Shell(Iecli() + " vbitmap-render " + in + " " + bits + " 2200 1120 " + twice), 0);
        // The reference is ImageMagick's point sample at twice the size.
        ASSERT_EQ(Shell("convert " + in + " -define sample:offset=0.001 -sample 200% " + ref), 0);
        EXPECT_TRUE(SamePixels(twice, ref)) << bits;
    }
}
