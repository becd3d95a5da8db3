/*
 * Checks StretchBlt and BitBlt between TestDib bitmaps by filling sources with values that record
 * each pixel's own coordinates. Each destination pixel then shows which source pixel it read, and
 * a fill value marks the pixels a copy must leave alone. The tests cover nearest-pixel mapping
 * when enlarging, reducing and mirroring, every stretch mode, copies within one bitmap checked
 * against the same copy from an untouched duplicate, clip regions, the viewport origin, and
 * conversion between 24 and 32 bits. One test runs ImageMagick's convert through std::system on a
 * PPM written to a TempDir and reads its output back with PpmFile.
 */
#include <gtest/gtest.h>

#include "tests/platform/gdi/GdiFixture.h"
#include "tests/platform/gdi/PpmFile.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

// FillIndexed values in these tests stay far below this value, so a pixel that still holds it was
// never written.
constexpr uint32_t kUntouched = 0xEEEEEE;

// A 32-bit source whose pixel (x, y) holds 100 * y + x, and a destination filled with kUntouched.
void FillIndexed(TestDib& d) {
    // The value 100 * y + x stays unique while the width is at most 100; for example pixel (3, 2)
    // holds 203. Some tests also apply this to 24-bit bitmaps, where the small values fit.
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x)
            d.SetRaw(x, y, uint32_t(100 * y + x));
}

void FillWith(TestDib& d, uint32_t v) {
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x)
            d.SetRaw(x, y, v);
}

// Gathers the raw values of row y from left to right, so a whole row can be compared in one
// EXPECT_EQ.
std::vector<uint32_t> RowOf(const TestDib& d, int32_t y) {
    std::vector<uint32_t> r;
    for (int32_t x = 0; x < d.width; ++x)
        r.push_back(d.Raw(x, y));
    return r;
}

} // namespace

TEST(StretchBlt, MirroredCopyCoversColumnsMinusOneToTenClippedToTheBitmap) {
    // Source (10, 0, 20, 5) mirrored onto (0, 0, 10, 5): origin (11, 0), extent (-12, 5).
    TestDib src(20, 5, 32), dst(12, 5, 32);
    FillIndexed(src);
    FillWith(dst, kUntouched);
    // A negative destination extent runs from the origin toward smaller x, so origin 11 and extent
    // -12 cover [-1, 11) in reverse order.
    ASSERT_TRUE(StretchBlt(dst.dc, 11, 0, -12, 5, src.dc, 10, 0, 10, 5, SRCCOPY));
    // Destination column c is pixel 10 - c of the mirrored run [-1, 11), which reads source column
    // 10 + (10 - c) * 10 div 12; column 11 lies outside the run.
    std::vector<uint32_t> expected = {18, 17, 16, 15, 15, 14, 13, 12, 11, 10, 10, kUntouched};
    // Worked example: column 0 reads 10 + 10 * 10 div 12 = 18, and column 3 reads 10 + 7 * 10 div
    // 12 = 15.
    for (int32_t y = 0; y < 5; ++y) {
        std::vector<uint32_t> want = expected;
        // The loop stops one short of the end, so the trailing kUntouched entry does not get 100 *
        // y added.
        for (size_t i = 0; i + 1 < want.size(); ++i)
            want[i] += uint32_t(100 * y);
        EXPECT_EQ(RowOf(dst, y), want) << "row " << y;
    }
}

TEST(StretchBlt, NearestPixelRuleForEnlargingReducingAndMirroring) {
    struct Case {
        int32_t dx, dcx, sx, scx;
        std::vector<uint32_t> row; // destination row 0 afterwards, over 8 columns
    };
    const uint32_t u = kUntouched;
    // Worked example for enlarging: column 3 reads 3 * 3 div 7 = 1 and column 5 reads 15 div 7 =
    // 2. For the run off the right edge, columns 0 to 5 map to source 6, 6, 7, 7, 8, 8, and column
    // 8 lies outside the 8-wide bitmap, so columns 4 and 5 stay untouched.
    const Case cases[] = {
        {0, 7, 0, 3, {0, 0, 0, 1, 1, 2, 2, u}},   // enlarge: k * 3 div 7
        {0, 3, 0, 7, {0, 2, 4, u, u, u, u, u}},   // reduce: k * 7 div 3
        {0, 8, 2, 4, {2, 2, 3, 3, 4, 4, 5, 5}},   // exact doubling
        {4, -4, 0, 4, {3, 2, 1, 0, u, u, u, u}},  // negative destination extent mirrors
        {0, 4, 4, -4, {3, 2, 1, 0, u, u, u, u}},  // negative source extent mirrors
        {4, -4, 4, -4, {0, 1, 2, 3, u, u, u, u}}, // both negative: not mirrored
        {0, 4, -2, 4, {u, u, 0, 1, u, u, u, u}},  // source columns outside the bitmap draw nothing
        {0, 6, 6, 3, {6, 6, 7, 7, u, u, u, u}},   // source runs off the right edge
        {0, 0, 0, 4, {u, u, u, u, u, u, u, u}},   // zero destination extent
        {0, 4, 0, 0, {u, u, u, u, u, u, u, u}},   // zero source extent
    };
    for (const Case& c : cases) {
        // Fresh bitmaps for each case keep one case's writes out of the next.
        TestDib src(8, 1, 32), dst(8, 1, 32);
        FillIndexed(src);
        FillWith(dst, u);
        // The result is not asserted, because the zero-extent cases may report failure; only the
        // pixels are checked.
        StretchBlt(dst.dc, c.dx, 0, c.dcx, 1, src.dc, c.sx, 0, c.scx, 1, SRCCOPY);
        EXPECT_EQ(RowOf(dst, 0), c.row) << "dest " << c.dx << "," << c.dcx << " src " << c.sx << "," << c.scx;
    }
}

TEST(StretchBlt, EveryStretchModeUsesTheSameRule) {
    // For 7 x 3 onto 3 x 2, columns map to k * 7 div 3 = 0, 2, 4 and rows to k * 3 div 2 = 0, 1.
    // HALFTONE must therefore pick single pixels rather than blend them.
    for (int32_t mode : {BLACKONWHITE, WHITEONBLACK, COLORONCOLOR, HALFTONE}) {
        TestDib src(7, 3, 24), dst(3, 2, 24);
        FillIndexed(src);
        SetStretchBltMode(dst.dc, mode);
        StretchBlt(dst.dc, 0, 0, 3, 2, src.dc, 0, 0, 7, 3, SRCCOPY);
        EXPECT_EQ(RowOf(dst, 0), (std::vector<uint32_t>{0, 2, 4})) << mode;
        EXPECT_EQ(RowOf(dst, 1), (std::vector<uint32_t>{100, 102, 104})) << mode;
    }
}

TEST(StretchBlt, VerticalMirrorAndRowMapping) {
    TestDib src(1, 4, 32), dst(1, 8, 32);
    FillIndexed(src);
    // Origin 8 with extent -8 covers rows [0, 8) upside down. Row y reads source row (7 - y) * 4
    // div 8, so row 0 reads row 3 (300) and row 2 reads row 2 (200).
    StretchBlt(dst.dc, 0, 8, 1, -8, src.dc, 0, 0, 1, 4, SRCCOPY);
    std::vector<uint32_t> col;
    for (int32_t y = 0; y < 8; ++y)
        col.push_back(dst.Raw(0, y));
    EXPECT_EQ(col, (std::vector<uint32_t>{300, 300, 200, 200, 100, 100, 0, 0}));
}

TEST(BitBlt, OverlappingCopiesWithinOneBitmapReadTheUnchangedSource) {
    struct Case {
        int32_t x, y, xs, ys;
    };
    // Each case shifts an 8 x 3 block by one or two pixels right, left, down, up or diagonally
    // within the same bitmap.
    for (const Case& c :
         {Case{2, 0, 0, 0}, Case{0, 0, 2, 0}, Case{0, 1, 0, 0}, Case{0, 0, 0, 1}, Case{1, 1, 0, 0}}) {
        for (int32_t bpp : {1, 8, 24, 32}) {
            TestDib d(10, 4, bpp), ref(10, 4, bpp);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 10; ++x)
                    d.SetRaw(x, y, uint32_t((x * 7 + y * 3) % (bpp == 1 ? 2 : 200)));
            // ref keeps the picture from before the copy, so it serves as the unchanged source.
            std::memcpy(ref.bits, d.bits, size_t(d.stride) * 4);
            BitBlt(d.dc, c.x, c.y, 8, 3, d.dc, c.xs, c.ys, SRCCOPY);
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 10; ++x) {
                    bool inside = x >= c.x && x < c.x + 8 && y >= c.y && y < c.y + 3;
                    // For case {2, 0, 0, 0}, pixel (5, 1) must show the original (3, 1), not a
                    // value the same copy has already overwritten.
                    uint32_t want = inside ? ref.Raw(x - c.x + c.xs, y - c.y + c.ys) : ref.Raw(x, y);
                    ASSERT_EQ(d.Raw(x, y), want) << "bpp " << bpp << " at " << x << "," << y << " case "
                                                 << c.x << "," << c.y << "<-" << c.xs << "," << c.ys;
                }
        }
    }
}

TEST(StretchBlt, CopiesAlongTheRowsOfOneBitmapEqualTheSameCopyFromADuplicate) {
    // Pushes and squeezes within one picture, unclipped and through clip bands of narrow and of wide
    // pieces: each shows what the same copy shows when it reads an untouched duplicate.
    constexpr int32_t W = 160, H = 7;
    struct Case {
        int32_t x, cx, xs, cxs;
    };
    // The cases are shifts right and left at one to one, a 160-to-151 reduction, a 97-to-160
    // enlargement read from column 5, and a mirrored copy from origin 156.
    const Case cases[] = {
        {7, 150, 0, 150}, {0, 150, 7, 150}, {9, 151, 0, 160}, {0, 160, 5, 97}, {156, -150, 0, 150}};
    // The clip sets are none, three 5-wide bands, and two wide pieces split at column 75/76.
    const std::vector<std::vector<RECT>> clips = {
        {}, {{3, 1, 8, 5}, {20, 1, 25, 5}, {90, 1, 95, 5}}, {{0, 2, 75, 6}, {76, 2, 160, 6}}};
    for (int32_t bpp : {8, 24, 32})
        for (const Case& c : cases)
            for (const std::vector<RECT>& clip : clips) {
                TestDib d(W, H, bpp), dup(W, H, bpp), ref(W, H, bpp);
                for (int32_t y = 0; y < H; ++y)
                    for (int32_t x = 0; x < W; ++x)
                        for (TestDib* t : {&d, &dup, &ref})
                            t->SetRaw(x, y, uint32_t((x * 37 + y * 11) % 251 * 0x010101u) ^ 0x5A00u);
                // Both destinations get the same clip. The region can be deleted once it is
                // selected, because SelectClipRgn keeps its own copy.
                if (!clip.empty()) {
                    HRGN rgn = CreateRgnFromRects(clip);
                    SelectClipRgn(d.dc, rgn);
                    SelectClipRgn(ref.dc, rgn);
                    DeleteObject(rgn);
                }
                // d reads from itself while it writes. ref reads dup, which starts with the same
                // pixels and is never written.
                StretchBlt(d.dc, c.x, 0, c.cx, H, d.dc, c.xs, 0, c.cxs, H, SRCCOPY);
                StretchBlt(ref.dc, c.x, 0, c.cx, H, dup.dc, c.xs, 0, c.cxs, H, SRCCOPY);
                for (int32_t y = 0; y < H; ++y)
                    ASSERT_EQ(RowText(d, y), RowText(ref, y))
                        << "bpp " << bpp << ", " << c.x << " " << c.cx << " <- " << c.xs << " " << c.cxs
                        << ", " << clip.size() << " pieces, row " << y;
            }
}

TEST(BitBlt, CopiesHonourTheClipRegionAndAnEmptyClipDrawsNothing) {
    TestDib src(6, 6, 32), dst(6, 6, 32);
    FillIndexed(src);
    FillWith(dst, kUntouched);
    // A rectangle of zero size gives an empty region, so BitBlt, StretchBlt and PatBlt must all
    // leave every pixel unchanged.
    HRGN empty = CreateRectRgn(3, 3, 3, 3);
    SelectClipRgn(dst.dc, empty);
    BitBlt(dst.dc, 0, 0, 6, 6, src.dc, 0, 0, SRCCOPY);
    StretchBlt(dst.dc, 0, 0, 6, 6, src.dc, 0, 0, 3, 3, SRCCOPY);
    PatBlt(dst.dc, 0, 0, 6, 6, BLACKNESS);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            ASSERT_EQ(dst.Raw(x, y), kUntouched);

    HRGN two = CreateRectRgn(0, 0, 2, 2);
    HRGN other = CreateRectRgn(4, 4, 6, 6);
    // The union of the two 2 x 2 corners tests a clip made of separate pieces.
    CombineRgn(two, two, other, RGN_OR);
    SelectClipRgn(dst.dc, two);
    BitBlt(dst.dc, 0, 0, 6, 6, src.dc, 0, 0, SRCCOPY);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            bool in = (x < 2 && y < 2) || (x >= 4 && y >= 4);
            ASSERT_EQ(dst.Raw(x, y), in ? uint32_t(100 * y + x) : kUntouched) << x << "," << y;
        }
    // A null region removes the clip, so the full copy now also writes (3, 3) with source value
    // 303.
    SelectClipRgn(dst.dc, nullptr);
    BitBlt(dst.dc, 0, 0, 6, 6, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.Raw(3, 3), 303u);
    DeleteObject(empty);
    DeleteObject(two);
    DeleteObject(other);
}

TEST(BitBlt, ViewportOriginMovesTheDestinationButNotTheClip) {
    TestDib src(4, 4, 32), dst(8, 8, 32);
    FillIndexed(src);
    FillWith(dst, kUntouched);
    HRGN clip = CreateRectRgn(0, 0, 5, 8);
    SelectClipRgn(dst.dc, clip);
    // Logical (0, 0) now lands on device (3, 2), so source (1, 3) = 301 appears at device (4, 5).
    SetViewportOrgEx(dst.dc, 3, 2, nullptr);
    BitBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.Raw(3, 2), 0u);
    EXPECT_EQ(dst.Raw(4, 5), 301u);
    // The copy covers device columns 3 to 6, but the clip stops at device column 5.
    EXPECT_EQ(dst.Raw(5, 2), kUntouched); // clipped: the clip region is in device coordinates
    DeleteObject(clip);
}

TEST(StretchBlt, MatchesImageMagickSampleWithTheSmallOffset) {
    // ImageMagick's point sampling with offset 0.001 picks source pixel floor(k * sw / dw + tiny),
    // the same column and row as our rule, for enlarging, reducing and exact halving.
    TempDir dir;
    std::string in = dir / "stretch_in.ppm", out = dir / "stretch_out.ppm";
    const int32_t sw = 26, sh = 14;
    TestDib src(sw, sh, 24);
    for (int32_t y = 0; y < sh; ++y)
        for (int32_t x = 0; x < sw; ++x)
            src.SetRaw(x, y, uint32_t((x * 19) | ((y * 31) << 8) | ((x * y) << 16)));
    {
        // Writes a binary P6 PPM: a header, then three bytes per pixel, top row first, with red
        // taken from bits 16 to 23.
        FILE* f = std::fopen(in.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n%d %d\n255\n", sw, sh);
        for (int32_t y = 0; y < sh; ++y)
            for (int32_t x = 0; x < sw; ++x) {
                uint32_t v = src.Raw(x, y);
                uint8_t rgb[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
    }
    // The sizes give enlarging, reducing, exact halving (26 x 14 to 13 x 7), and a copy that
    // halves the width while stretching the height.
    for (auto [dw, dh] : {std::pair{61, 33}, std::pair{5, 3}, std::pair{13, 7}, std::pair{13, 40}}) {
        // The trailing "!" makes ImageMagick use the exact size and ignore the aspect ratio.
        std::string cmd = "convert " + in + " -define sample:offset=0.001 -sample " + std::to_string(dw) +
                          "x" + std::to_string(dh) + "! " + out;
        // A nonzero exit status, including the one from a missing convert, fails the test.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        TestDib dst(dw, dh, 24);
        StretchBlt(dst.dc, 0, 0, dw, dh, src.dc, 0, 0, sw, sh, SRCCOPY);
        PpmFile sampled;
        ASSERT_TRUE(sampled.Read(out)) << out;
        ASSERT_EQ(sampled.width, dw);
        ASSERT_EQ(sampled.height, dh);
        for (int32_t y = 0; y < dh; ++y)
            for (int32_t x = 0; x < dw; ++x) {
                const uint8_t* rgb = sampled.At(x, y);
                uint32_t v = dst.Raw(x, y);
                // Reassembles the PPM bytes into 0xRRGGBB to compare with the raw 24-bit pixel.
                ASSERT_EQ((uint32_t(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2], v)
                    << dw << "x" << dh << " at " << x << "," << y;
            }
    }
}

TEST(BitBlt, FullWidthCopiesOfRowRunsLandOnTheRightRows) {
    for (int32_t bpp : {8, 24, 32}) {
        TestDib src(5, 7, bpp), dst(5, 4, bpp);
        for (int32_t y = 0; y < 7; ++y)
            for (int32_t x = 0; x < 5; ++x)
                src.SetRaw(x, y, uint32_t(10 * y + x));
        // Copies source rows 2 to 5 into destination rows 0 to 3.
        BitBlt(dst.dc, 0, 0, 5, 4, src.dc, 0, 2, SRCCOPY);
        for (int32_t y = 0; y < 4; ++y)
            EXPECT_EQ(RowText(dst, y), RowText(src, y + 2)) << bpp << " row " << y;
        // Only source rows 5 and 6 exist for this copy, so only destination rows 1 and 2 are
        // written.
        BitBlt(dst.dc, 0, 1, 5, 4, src.dc, 0, 5, SRCCOPY); // runs off the source's bottom
        EXPECT_EQ(RowText(dst, 1), RowText(src, 5));
        EXPECT_EQ(RowText(dst, 2), RowText(src, 6));
        // Row 3 still holds source row 5 from the first copy.
        EXPECT_EQ(RowText(dst, 3), RowText(src, 5)); // left as it was
    }
}

TEST(StretchBlt, CopiesBetween24And32BitsMatchTheSameCopyFromTheDestinationsFormat) {
    // A copy between 24 and 32 bits shows the source's colours with a zero fourth byte: exactly the
    // copy, under the same mapping and clip, from a source of the destination's own format holding
    // those pixels. Widths leave rows with padding and runs shorter and longer than a block of pixels.
    struct Case {
        int32_t x, y, cx, cy, xs, ys, cxs, cys;
        bool clip;
    };
    const Case cases[] = {
        {0, 0, 37, 9, 0, 0, 37, 9, false},   // whole picture
        {3, 1, 30, 7, 5, 2, 30, 7, false},   // offset, one to one
        {1, 1, 6, 3, 30, 0, 6, 3, false},    // short run at the source's right edge
        {0, 0, 37, 9, 0, 0, 12, 4, false},   // enlarged
        {0, 0, 11, 5, 0, 0, 37, 9, false},   // reduced
        {36, 0, -37, 9, 0, 0, 37, 9, false}, // mirrored across
        {0, 8, 37, -9, 0, 0, 37, 9, false},  // mirrored up
        {-4, -2, 45, 12, 0, 0, 37, 9, true}, // beyond every edge, through a clip region
    };
    for (int32_t srcBpp : {24, 32}) {
        // Swaps the formats: a 24-bit source goes to a 32-bit destination, and a 32-bit source
        // goes to 24 bits.
        const int32_t dstBpp = 56 - srcBpp;
        TestDib src(37, 9, srcBpp), same(37, 9, dstBpp);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 37; ++x) {
                // The XOR gives 32-bit source pixels a nonzero fourth byte, while same holds only
                // the low 24 bits. Equal results therefore show that the fourth byte is dropped.
                const uint32_t v = uint32_t(x * 0x1F3A7 + y * 0x35C91) ^ 0xA5000000u;
                src.SetRaw(x, y, srcBpp == 32 ? v : v & 0xFFFFFF);
                same.SetRaw(x, y, v & 0xFFFFFF);
            }
        for (const Case& c : cases) {
            TestDib got(37, 9, dstBpp), want(37, 9, dstBpp);
            // Both destinations start from the same fill, so pixels outside the copy or the clip
            // compare equal.
            FillWith(got, 0xC0FFEE), FillWith(want, 0xC0FFEE);
            HRGN clip = CreateRectRgn(0, 0, 9, 4);
            HRGN more = CreateRectRgn(20, 2, 37, 8);
            CombineRgn(clip, clip, more, RGN_OR);
            // The region is built for every case but selected only when c.clip is set, and then
            // into both destinations.
            for (TestDib* d : {&got, &want})
                if (c.clip) SelectClipRgn(d->dc, clip);
            StretchBlt(got.dc, c.x, c.y, c.cx, c.cy, src.dc, c.xs, c.ys, c.cxs, c.cys, SRCCOPY);
            StretchBlt(want.dc, c.x, c.y, c.cx, c.cy, same.dc, c.xs, c.ys, c.cxs, c.cys, SRCCOPY);
            for (int32_t y = 0; y < 9; ++y)
                ASSERT_EQ(RowText(got, y), RowText(want, y))
                    << srcBpp << " -> " << dstBpp << ", case " << c.x << "," << c.y << " " << c.cx << "x"
                    << c.cy << ", row " << y;
            DeleteObject(clip);
            DeleteObject(more);
        }
    }
}
