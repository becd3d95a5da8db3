/*
 * Exercises the colour quantizers. TIEQuantizer picks median cut below 128 colours and NeuQuant
 * from 128 on, and builds an exact palette when a picture has no more colours than asked for; the
 * lower-level TNeuQuant and median-cut entry points are tested as well. Pictures come from the
 * helpers in the unnamed namespace through Fill24. Some tests run ImageMagick and the iecli tool
 * as outside commands in a scratch directory. A TIEQuantizer fills the caller's palette in its
 * constructor, after which GetRGBIndex maps colours to indexes into that palette. Median-cut state
 * from CreateMedianCutQuantizer is released with FreeMedianCutQuantizer once the checks are done.
 */
#include "imagecore/iequantizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "imagecore/NeurQuant.h"
#include "imagecore/Stdquant.h"
#include "platform/vcl/Graphics.h"
#include "tests/imagecore/PictureFiles.h"

using namespace testpics;

namespace {

// Red follows a sine along x, blue a cosine along y, and green is x + y wrapped to a byte, so
// neighbouring pixels differ little and a quantizer has many close colours to merge.
TRGB SmoothColour(int32_t x, int32_t y) {
    return CreateRGB(uint8_t(128 + 120 * std::sin(x / 23.0)), uint8_t(x + y),
                     uint8_t(128 + 100 * std::cos(y / 17.0)));
}

// Packs the colour as 0xRRGGBB so colours can be ordered and kept in a std::set.
uint32_t Colour(TRGB c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

// The picture mapped through the quantizer's palette.
void Map(TIEBitmap& src, TIEQuantizer& q, const TRGB* palette, TIEBitmap& out) {
    // Each pixel is replaced by the palette entry the quantizer picks for it, which gives the
    // picture as it would look with that palette and no dithering.
    Fill24(out, src.GetWidth(), src.GetHeight(),
           [&](int32_t x, int32_t y) { return palette[q.GetRGBIndex(src.GetPixels_ie24RGB(x, y))]; });
}

// Peak signal-to-noise ratio in dB over all three channels of two pictures of the same size. The
// squared differences are summed, divided by three samples per pixel, and set against 255 squared.
// Identical pictures give an mse of 0 and an infinite result.
double Psnr(TIEBitmap& a, TIEBitmap& b) {
    double se = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x) {
            const TRGB p = a.GetPixels_ie24RGB(x, y), q = b.GetPixels_ie24RGB(x, y);
            se += (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
        }
    const double mse = se / (3.0 * a.GetWidth() * a.GetHeight());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

// Folds the four bytes of v, lowest first, into h by xor and multiply, so the digest depends on
// every value and on their order.
uint64_t Fnv(uint64_t h, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    return h;
}

// Colour number i (i below 257) of a few-colour picture: all distinct, with the low bits of every
// channel in use so that rounding or merging shows.
TRGB NumberedColour(int32_t i) {
    // For i up to 256 the key stays below 2^24 (256 * 65287 + 255 = 16,713,727). Its three low
    // bytes therefore hold it whole, and different i give different colours.
    const uint32_t key = uint32_t(i) * 65287u + 255u;
    return CreateRGB(uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key));
}

// A 37 x 9 picture whose pixels cycle through colours 0 .. count - 1 (every one appears).
void FillNumbered(TIEBitmap& b, int32_t count) {
    // Colour numbers run row by row modulo count; with count 12, pixel (0, 1) gets colour 37 % 12
    // = 1.
    Fill24(b, 37, 9, [&](int32_t x, int32_t y) { return NumberedColour((y * 37 + x) % count); });
}

} // namespace

// Method 1 is expected below 128 colours and method 0 from 128 on. Either way every index must be
// below n, and the distinct palette colours the picture uses must number at most n.
TEST(TIEQuantizer, NeverProducesMoreColoursThanAskedFor) {
    TIEBitmap src;
    Fill24(src, 90, 70, SmoothColour);
    for (int32_t n : {2, 16, 127, 128, 200, 256}) {
        TRGB palette[256];
        TIEQuantizer q(&src, palette, n);
        EXPECT_EQ(q.GetMethod(), n < 128 ? 1 : 0) << n;
        std::set<uint32_t> used;
        for (int32_t y = 0; y < src.GetHeight(); ++y)
            for (int32_t x = 0; x < src.GetWidth(); ++x) {
                const int32_t i = q.GetRGBIndex(src.GetPixels_ie24RGB(x, y));
                ASSERT_TRUE(i >= 0 && i < n) << n;
                used.insert(Colour(palette[i]));
            }
        EXPECT_LE(int32_t(used.size()), n);
    }
}

// NeuQuant is integer-only: any change of the learning shows in this digest of palette and index map.
TEST(TIEQuantizer, SmoothFixtureGivesTheFrozenPaletteAndIndexMap) {
    TIEBitmap src;
    Fill24(src, 120, 90, SmoothColour);
    TRGB palette[256];
    TIEQuantizer q(&src, palette, 256);
    // The digest takes all 256 palette entries in order and then the index of every pixel row by
    // row. Any change in NeuQuant's learning or in the lookup therefore changes the expected
    // value.
    uint64_t h = 1469598103934665603ull;
    for (const TRGB& c : palette)
        h = Fnv(h, Colour(c));
    for (int32_t y = 0; y < src.GetHeight(); ++y)
        for (int32_t x = 0; x < src.GetWidth(); ++x)
            h = Fnv(h, uint32_t(q.GetRGBIndex(src.GetPixels_ie24RGB(x, y))));
    EXPECT_EQ(palette[0], CreateRGB(0x0D, 0xA5, 0x3E));
    EXPECT_EQ(h, 7913604804431702478ull);
}

// Passes while our PSNR stays above ImageMagick's minus 3 dB. Both figures are recorded as a test
// property so the report shows them.
TEST(TIEQuantizer, StaysWithinThreeDecibelsOfImageMagick) {
    ScratchDir dir("quantize-psnr");
    TIEBitmap src, ours, theirs;
    Fill24(src, 160, 120, SmoothColour);
    TRGB palette[256];
    TIEQuantizer q(&src, palette, 256);
    Map(src, q, palette, ours);
    WritePpm(src, dir / "src.ppm");
    // +dither turns dithering off, matching Map, which gives each pixel a single palette entry.
    RunCommand("convert " + dir / "src.ppm" + " +dither -colors 256 " + dir / "ref.ppm");
    ReadPpm(dir / "ref.ppm", theirs);
    const double mine = Psnr(src, ours), reference = Psnr(src, theirs);
    EXPECT_GT(mine, reference - 3) << mine << " dB against " << reference << " dB";
    RecordProperty("psnr", std::to_string(mine) + " dB, ImageMagick " + std::to_string(reference) + " dB");
}

// Pictures of 1, 100 and 600 pixels, each quantized to 1, 16 and 256 colours, must still give an
// index inside the palette.
TEST(TIEQuantizer, TinyAndOneColourPicturesAreSafe) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{10, 10}, std::pair{600, 1}}) {
        TIEBitmap src;
        Fill24(src, w, h, SmoothColour);
        for (int32_t n : {1, 16, 256}) {
            TRGB palette[256];
            TIEQuantizer q(&src, palette, n);
            const int32_t i = q.GetRGBIndex(src.GetPixels_ie24RGB(0, 0));
            EXPECT_TRUE(i >= 0 && i < n);
        }
    }
    TIEBitmap flat;
    // For a single colour, its own entry may be off by up to 6 in summed channel difference.
    Fill24(flat, 30, 20, [](int32_t, int32_t) { return CreateRGB(203, 200, 7); });
    TRGB palette[256];
    TIEQuantizer q(&flat, palette, 256);
    const TRGB mapped = palette[q.GetRGBIndex(CreateRGB(203, 200, 7))];
    EXPECT_LE(std::abs(mapped.r - 203) + std::abs(mapped.g - 200) + std::abs(mapped.b - 7), 6);
}

// At the pinned points, 1999 pixels sample every pixel, 640 x 480 gives factor 29 and a very large
// picture 30. Quality 100 gives 1 and quality 0 gives 30.
TEST(TNeuQuant, SamplingFactorFollowsSizeOrQuality) {
    EXPECT_EQ(TNeuQuant::SamplingFactorForSize(1999), 1);
    EXPECT_EQ(TNeuQuant::SamplingFactorForSize(640 * 480), 29);
    EXPECT_EQ(TNeuQuant::SamplingFactorForSize(100000000), 30);
    EXPECT_EQ(TNeuQuant::SamplingFactorForQuality(100), 1);
    EXPECT_EQ(TNeuQuant::SamplingFactorForQuality(0), 30);
}

// Each of the 200 entries, looked up again, must land on an entry of the same colour. Only colours
// are compared, so equal entries may answer with each other's index.
TEST(TNeuQuant, LookupAnswersThePaletteIndexOfTheNeuron) {
    TIEBitmap src;
    Fill24(src, 64, 64, SmoothColour);
    TRGB palette[256];
    TIEQuantizer q(&src, palette, 200);
    for (int32_t k = 0; k < 200; ++k)
        EXPECT_EQ(palette[q.GetRGBIndex(palette[k])], palette[k]) << k;
}

// 203, 200 and 7 each lose their low three bits, giving (200, 200, 0). The sentinel (1, 2, 3) left
// in entry 1 shows that only as many entries as boxes are written.
TEST(MedianCut, OneColourGivesOneEntryRoundedDownToEights) {
    TIEBitmap src;
    Fill24(src, 7, 5, [](int32_t, int32_t) { return CreateRGB(203, 200, 7); });
    TRGB palette[16];
    for (auto& p : palette)
        p = CreateRGB(1, 2, 3);
    TMedianCutState* s = CreateMedianCutQuantizer(&src, palette, 16);
    EXPECT_EQ(MedianCutColorCount(s), 1);
    EXPECT_EQ(palette[0], CreateRGB(200, 200, 0));
    EXPECT_EQ(palette[1], CreateRGB(1, 2, 3)); // entries past the boxes keep their contents
    FreeMedianCutQuantizer(s);
}

// With one entry allowed, black and (160, 0, 0) average to (80, 0, 0).
TEST(MedianCut, OneColourAskedGivesTheMeanAndEmptyCellsMapToZero) {
    TIEBitmap src;
    Fill24(src, 2, 1, [](int32_t x, int32_t) { return x ? CreateRGB(160, 0, 0) : CreateRGB(0, 0, 0); });
    TRGB palette[4];
    TMedianCutState* s = CreateMedianCutQuantizer(&src, palette, 1);
    EXPECT_EQ(palette[0], CreateRGB(80, 0, 0));
    FreeMedianCutQuantizer(s);

    // With four allowed, the two colours take two different entries. (0, 250, 250), far from both,
    // answers 0.
    s = CreateMedianCutQuantizer(&src, palette, 4);
    EXPECT_EQ(MedianCutColorCount(s), 2);
    EXPECT_EQ(MedianCutFindIndex(s, CreateRGB(0, 250, 250)), 0);
    EXPECT_NE(MedianCutFindIndex(s, CreateRGB(160, 0, 0)), MedianCutFindIndex(s, CreateRGB(0, 0, 0)));
    FreeMedianCutQuantizer(s);
}

// On the smooth picture all 64 entries are used, and every channel is a multiple of 8 no larger
// than 248.
TEST(MedianCut, PaletteValuesAreMultiplesOfEight) {
    TIEBitmap src;
    Fill24(src, 80, 60, SmoothColour);
    TRGB palette[64];
    TMedianCutState* s = CreateMedianCutQuantizer(&src, palette, 64);
    EXPECT_EQ(MedianCutColorCount(s), 64);
    for (int32_t k = 0; k < 64; ++k)
        for (uint8_t v : {palette[k].r, palette[k].g, palette[k].b}) {
            EXPECT_EQ(v % 8, 0);
            EXPECT_LE(v, 248);
        }
    FreeMedianCutQuantizer(s);
}

// Each pixel is x * 12 + y in all three channels, from 0 to 237, so the TBitmap is grey. Its
// palette becomes the full 256-step ramp, and a grey maps to the index equal to its value.
TEST(TIEQuantizer, GreyFrameworkBitmapsGetTheGreyRamp) {
    TBitmap grey;
    grey.SetPixelFormat(pf24bit);
    grey.SetSize(20, 10);
    for (int32_t y = 0; y < 10; ++y) {
        auto* row = static_cast<TRGB*>(grey.GetScanLine(y));
        for (int32_t x = 0; x < 20; ++x)
            row[x] = CreateRGB(uint8_t(x * 12 + y), uint8_t(x * 12 + y), uint8_t(x * 12 + y));
    }
    TRGB palette[256];
    TIEQuantizer q(&grey, palette, 256);
    EXPECT_TRUE(q.GetGrey());
    for (int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(palette[i], CreateRGB(uint8_t(i), uint8_t(i), uint8_t(i)));
    EXPECT_EQ(q.GetRGBIndex(CreateRGB(77, 77, 77)), 77);

    TIEBitmap same;
    Fill24(same, 20, 10, [&](int32_t x, int32_t y) { return static_cast<TRGB*>(grey.GetScanLine(y))[x]; });
    // Held as a TIEBitmap the picture is not known as grey; its 200 greys fit the palette as they are.
    TIEQuantizer held(&same, palette, 256);
    // x * 12 + y differs for every pixel because y stays below 12, which gives the 200 distinct
    // colours.
    EXPECT_FALSE(held.GetGrey());
    EXPECT_TRUE(held.GetExact());
    EXPECT_EQ(held.GetMethod(), 0);
    EXPECT_EQ(palette[held.GetRGBIndex(CreateRGB(77, 77, 77))], CreateRGB(77, 77, 77));

    // The grey ramp does not decide the method: asking for 16 colours on the grey TBitmap still
    // takes method 1.
    TIEQuantizer fewer(&grey, palette, 16);
    EXPECT_EQ(fewer.GetMethod(), 1);
}

// Widths beyond 16 bits are read whole: the mean of 70,000 pixels, half of them red.
TEST(MedianCut, WidthsBeyondSixteenBitsAreReadWhole) {
    TIEBitmap src;
    Fill24(src, 70000, 1,
           [](int32_t x, int32_t) { return x >= 35000 ? CreateRGB(160, 0, 0) : CreateRGB(0, 0, 0); });
    TRGB palette[1];
    TMedianCutState* s = CreateMedianCutQuantizer(&src, palette, 1);
    // Half of 160 is 80, and that holds only if all 70,000 columns are counted.
    EXPECT_EQ(palette[0], CreateRGB(80, 0, 0));
    FreeMedianCutQuantizer(s);
}

// Quantizes an ImageMagick gradient through iecli and counts the output's colours with identify.
// Requiring more than 4 shows the gradient was not flattened.
TEST(IecliQuantize, WritesAPictureOfAtMostNColours) {
    ScratchDir dir("iecli-quantize");
    RunCommand("convert -size 64x48 gradient:yellow-purple " + dir / "in.ppm");
    RunCommand(BinDir() + "/iecli quantize " + dir / "in.ppm" + " 16 " + dir / "out.ppm");
    const int colours = std::stoi(RunCommand("identify -format %k " + dir / "out.ppm"));
    EXPECT_LE(colours, 16);
    EXPECT_GT(colours, 4);
}

// A picture with no more colours than asked for keeps them exactly, with either method in reach
// (below 128 colours median cut, which keeps 5 bits per channel; else NeuQuant, which may merge two);
// 257 colours asked for 256 take NeuQuant as before.
TEST(TIEQuantizer, FewColourPicturesKeepTheirExactColours) {
    // Asking for fewer than 128 expects method 1, otherwise 0. 257 colours asked for 256 is the
    // one case that is not exact.
    const struct {
        int32_t Colours, Asked;
    } cases[] = {{1, 1},    {1, 256},  {2, 2},     {2, 256},   {4, 16},    {4, 256},  {17, 17},
                 {17, 127}, {17, 128}, {200, 200}, {200, 256}, {256, 256}, {257, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Colours) + " colours, " + std::to_string(c.Asked) + " asked");
        TIEBitmap src;
        FillNumbered(src, c.Colours);
        TRGB palette[256];
        // The sentinel (1, 2, 3) in every entry shows which entries the quantizer writes.
        for (auto& p : palette)
            p = CreateRGB(1, 2, 3);
        TIEQuantizer q(&src, palette, c.Asked);
        const bool exact = c.Colours <= c.Asked;
        ASSERT_EQ(q.GetExact(), exact);
        EXPECT_EQ(q.GetMethod(), c.Asked < 128 ? 1 : 0);
        // When the colours don't fit, the palette must equal what TNeuQuant gives directly, with
        // the sampling factor for 37 x 9 = 333 pixels.
        if (!exact) {
            TRGB direct[256];
            TNeuQuant neural(&src, direct, c.Asked, TNeuQuant::SamplingFactorForSize(37 * 9));
            for (int32_t i = 0; i < c.Asked; ++i)
                ASSERT_EQ(palette[i], direct[i]) << i;
            continue;
        }
        // Ascending 0xRRGGBB, then black up to the number asked for; entries beyond are not touched.
        for (int32_t i = 1; i < c.Colours; ++i)
            EXPECT_LT(Colour(palette[i - 1]), Colour(palette[i])) << i;
        for (int32_t i = c.Colours; i < c.Asked; ++i)
            EXPECT_EQ(palette[i], TRGB{}) << i;
        if (c.Asked < 256) {
            EXPECT_EQ(palette[c.Asked], CreateRGB(1, 2, 3));
        }
        // Each picture colour must come back to an entry holding exactly that colour, and that
        // entry must lie among the first Colours.
        for (int32_t i = 0; i < c.Colours; ++i) {
            const int32_t index = q.GetRGBIndex(NumberedColour(i));
            ASSERT_TRUE(index >= 0 && index < c.Colours) << i;
            EXPECT_EQ(palette[index], NumberedColour(i)) << i;
        }
    }
}

// Colours the picture lacks (a writer's background, say) go to the nearest entry by the sum of the
// channel differences, the first of equals on ties.
TEST(TIEQuantizer, ExactPaletteMapsOtherColoursToTheNearestEntry) {
    TIEBitmap src;
    const TRGB colours[] = {CreateRGB(0, 0, 0), CreateRGB(255, 0, 0), CreateRGB(0, 0, 254),
                            CreateRGB(200, 200, 200)};
    Fill24(src, 4, 3, [&](int32_t x, int32_t) { return colours[x]; });
    TRGB palette[256];
    TIEQuantizer q(&src, palette, 256);
    ASSERT_TRUE(q.GetExact());
    // (64, 0, 63) is 127 from black, 254 from red and 255 from (0, 0, 254), so it goes to black.
    // (0, 0, 127) is 127 from both black and (0, 0, 254); black sorts first and wins.
    const struct {
        TRGB Asked, Expected;
    } cases[] = {{CreateRGB(250, 10, 0), colours[1]}, {CreateRGB(1, 1, 1), colours[0]},
                 {CreateRGB(0, 10, 240), colours[2]}, {CreateRGB(255, 255, 255), colours[3]},
                 {CreateRGB(64, 0, 63), colours[0]},  {CreateRGB(0, 0, 127), colours[0]}};
    for (const auto& c : cases)
        EXPECT_EQ(palette[q.GetRGBIndex(c.Asked)], c.Expected)
            << int(c.Asked.r) << "," << int(c.Asked.g) << "," << int(c.Asked.b);
}

// Every palette writer saves a few-colour picture with its exact colours, as an independent decoder
// reads them back. TIFF colour maps are checked with both ImageMagick and libtiff, since the two scale
// 16-bit map entries down differently.
TEST(TIEQuantizer, PaletteWritersKeepTheColoursOfAFewColourPicture) {
    // Twelve numbered colours are saved by iecli in each format and turned back into PPM by an
    // outside decoder. Every pixel must match the source.
    ScratchDir dir("quantize-writers");
    TIEBitmap src;
    FillNumbered(src, 12);
    WritePpm(src, dir / "src.ppm");
    // IN and OUT are placeholders, replaced per case by the saved file and by the PPM to read
    // back.
    const std::string magick = "convert IN -strip -depth 8 OUT", libtiff = "(tifftopnm IN > OUT)";
    const struct {
        const char* File;
        const char* Settings;
        const std::string& Decoder;
    } cases[] = {{"a.gif", "--set BitsPerSample=8", magick},
                 {"b8.bmp", "--set BitsPerSample=8 --set SamplesPerPixel=1", magick},
                 {"b4.bmp", "--set BitsPerSample=4 --set SamplesPerPixel=1", magick},
                 {"c.png", "--set BitsPerSample=8 --set SamplesPerPixel=1", magick},
                 {"d.pcx", "--set BitsPerSample=8 --set SamplesPerPixel=1", magick},
                 {"e8.tif", "--set BitsPerSample=8 --set SamplesPerPixel=1", libtiff},
                 {"e8m.tif", "--set BitsPerSample=8 --set SamplesPerPixel=1", magick},
                 {"e4.tif", "--set BitsPerSample=4 --set SamplesPerPixel=1", libtiff},
                 {"e4m.tif", "--set BitsPerSample=4 --set SamplesPerPixel=1", magick},
                 {"f.tga", "--set BitsPerSample=8 --set SamplesPerPixel=1", magick}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string file = dir / c.File, back = dir / (std::string(c.File) + ".ppm");
        RunCommand(BinDir() + "/iecli save " + dir / "src.ppm" + " " + file + " " + c.Settings);
        std::string decode = c.Decoder;
        // Only the first IN and the first OUT are replaced, once each.
        decode.replace(decode.find("IN"), 2, file);
        decode.replace(decode.find("OUT"), 3, back);
        RunCommand(decode);
        TIEBitmap read;
        ReadPpm(back, read);
        ASSERT_EQ(read.GetWidth(), src.GetWidth());
        ASSERT_EQ(read.GetHeight(), src.GetHeight());
        int32_t wrong = 0;
        for (int32_t y = 0; y < src.GetHeight(); ++y)
            for (int32_t x = 0; x < src.GetWidth(); ++x)
                wrong += !(read.GetPixels_ie24RGB(x, y) == src.GetPixels_ie24RGB(x, y));
        EXPECT_EQ(wrong, 0);
    }
}
