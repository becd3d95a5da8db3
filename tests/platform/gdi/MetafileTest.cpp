// The metafile player against the model: files written by metafiles.py are played into DIBs and compared
// with the same drawing made through the drawing calls directly, or with where the mapping says their
// shapes land. Pixels against independent readers are compared in the imageio tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/platform/gdi/GdiFixture.h"
#include "tests/platform/rtl/TempDir.h"
#include "tests/TestPaths.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// The fixtures, written once per process.
const TempDir& Fixtures() {
    static TempDir dir;
    static const bool made = [] {
        const std::string cmd = "python3 " + test_paths::SourceDir() +
                                "/tests/platform/gdi/metafiles.py " + dir.Path();
        return std::system(cmd.c_str()) == 0;
    }();
    EXPECT_TRUE(made);
    return dir;
}

std::string File(const std::string& name) {
    std::ifstream in(Fixtures() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Sheet : WhiteDib {
    Sheet(int32_t w, int32_t h) : WhiteDib(w, h) {}
    bool Play(const std::string& name, RECT r) {
        const std::string data = File(name);
        return PlayMetafile(dc, data.data(), data.size(), &r);
    }
    bool Play(const std::string& name) { return Play(name, {0, 0, width, height}); }
    // The box of the pixels of colour v; empty when none.
    RECT Box(uint32_t v) const {
        RECT r{width, height, 0, 0};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (Raw(x, y) == v)
                    r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                         std::max(r.Bottom, y + 1)};
        return r.Left < r.Right ? r : RECT{};
    }
};

} // namespace

TEST(Metafile, FramesOfPlaceableAndEnhancedFiles) {
    struct Case {
        const char* file;
        bool valid, enhanced;
        int32_t width, height, perInch;
    } cases[] = {
        {"rect.wmf", true, false, 200, 100, 96},
        {"box1000x500.wmf", true, false, 1000, 500, 96},
        {"boxnegative.wmf", true, false, -10, -10, 96},
        {"size.emf", true, true, 5291, 2645, 2540},
        {"frame2pow31.emf", true, true, INT32_MAX, INT32_MAX, 2540}, // the sides held at the largest
        {"plain.wmf", false},                                        // no placeable header: no size
        {"inch0.wmf", false},
        {"notmeta.wmf", false},
    };
    for (const Case& c : cases) {
        const std::string data = File(c.file);
        METAFILEFRAME f{};
        ASSERT_EQ(GetMetafileFrame(data.data(), data.size(), &f), c.valid) << c.file;
        if (!c.valid) continue;
        EXPECT_EQ(f.enhanced, c.enhanced) << c.file;
        EXPECT_EQ(f.width, c.width) << c.file;
        EXPECT_EQ(f.height, c.height) << c.file;
        EXPECT_EQ(f.unitsPerInch, c.perInch) << c.file;
    }
}

TEST(Metafile, TheFrameMapsOntoTheDestinationRectangleAndNothingLeavesIt) {
    // rect.wmf: a red rectangle (50, 25)-(150, 75) in a 200 x 100 frame.
    Sheet same(200, 100), twice(400, 200), offset(220, 130);
    ASSERT_TRUE(same.Play("rect.wmf"));
    EXPECT_EQ(same.Box(kRed), (RECT{50, 25, 150, 75}));
    EXPECT_EQ(same.Count(kRed), 100 * 50);
    ASSERT_TRUE(twice.Play("rect.wmf"));
    EXPECT_EQ(twice.Box(kRed), (RECT{100, 50, 300, 150}));
    SetViewportOrgEx(offset.dc, 5, 10, nullptr);
    ASSERT_TRUE(offset.Play("rect.wmf", {5, 10, 205, 110}));
    EXPECT_EQ(offset.Box(kRed), (RECT{60, 45, 160, 95}));
    // box1000x500.wmf fills its whole frame with the white brush and a black outline; played into a
    // smaller rectangle it stays inside it.
    Sheet inside(100, 100);
    ASSERT_TRUE(inside.Play("box1000x500.wmf", {10, 10, 60, 40}));
    EXPECT_EQ(inside.Box(kBlack), (RECT{10, 10, 60, 40}));
}

TEST(Metafile, PlaybackLeavesTheContextAsItWas) {
    Sheet s(200, 100);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    SelectObject(s.dc, pen);
    SelectObject(s.dc, brush);
    SetTextColor(s.dc, RGB(7, 8, 9));
    SetBkMode(s.dc, TRANSPARENT);
    IntersectClipRect(s.dc, 0, 0, 100, 100);
    ASSERT_TRUE(s.Play("clip.wmf"));
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(s.dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetTextColor(s.dc), RGB(7, 8, 9));
    EXPECT_EQ(GetBkMode(s.dc), TRANSPARENT);
    RECT clip{};
    GetClipBox(s.dc, &clip);
    EXPECT_EQ(clip, (RECT{0, 0, 100, 100}));
    // The caller's clip held during playback: the file's blue rectangle at x 100 is cut away.
    EXPECT_EQ(s.Count(kBlue), 0);
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Metafile, ShapesFollowTheDrawingCallsRules) {
    // arcs.wmf against the same calls made directly: an ellipse, a pie, a chord and an arc with a
    // black one-pixel pen and a red brush.
    Sheet played(100, 100), direct(100, 100);
    ASSERT_TRUE(played.Play("arcs.wmf"));
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(direct.dc, pen);
    SelectObject(direct.dc, brush);
    Ellipse(direct.dc, 10, 10, 50, 40);
    Pie(direct.dc, 55, 55, 95, 95, 90, 60, 90, 60);
    Chord(direct.dc, 10, 50, 50, 90, 90, 10, 60, 10);
    Arc(direct.dc, 5, 55, 45, 95, 40, 80, 10, 80);
    SelectObject(direct.dc, GetStockObject(BLACK_PEN));
    SelectObject(direct.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);
    EXPECT_EQ(played.Hash(), direct.Hash());
    EXPECT_GT(played.Count(kRed), 1000);
}

TEST(Metafile, MapModesAndWorldTransformsLandWhereTheModelSays) {
    // MM_LOMETRIC at 96 units per inch: x 12.7 to 25.4 mm and y 6.4 to 12.7 mm down are pixels
    // 48 to 96 and 24.2 to 48.
    Sheet lometric(200, 100);
    ASSERT_TRUE(lometric.Play("lometric.wmf"));
    EXPECT_EQ(lometric.Box(kRed), (RECT{48, 24, 96, 48}));
    EXPECT_EQ(lometric.Count(kRed), 48 * 24);
    // A quarter turn: (10, 20)-(40, 60) goes to x 140 to 180 and y 10 to 40 of the 200 x 100 frame.
    Sheet rotated(200, 100);
    ASSERT_TRUE(rotated.Play("rotated.emf"));
    EXPECT_EQ(rotated.Box(kBlue), (RECT{140, 10, 180, 40}));
    EXPECT_EQ(rotated.Count(kBlue), 40 * 30);
    // The plain records of a dual file are drawn, its EMF+ comment skipped.
    Sheet dual(200, 100);
    ASSERT_TRUE(dual.Play("dual.emf"));
    EXPECT_EQ(dual.Box(kGreen), (RECT{0, 0, 100, 100}));
}

TEST(Metafile, ClippingRop2AndRelativeRestores) {
    Sheet s(200, 100);
    ASSERT_TRUE(s.Play("clip.wmf"));
    // Red inside the intersected square, except the excluded hole.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            const bool red =
                x >= 20 && x < 60 && y >= 20 && y < 60 && !(x >= 30 && x < 40 && y >= 30 && y < 40);
            ASSERT_EQ(s.Raw(x, y), red ? kRed : kWhite) << x << "," << y;
        }
    // RestoreDC(-2) dropped both clips: the blue square is whole; the XOR pen turned white to black.
    EXPECT_EQ(s.Box(kBlue), (RECT{100, 0, 120, 20}));
    EXPECT_EQ(s.Box(kBlack), (RECT{150, 0, 170, 20}));
    EXPECT_EQ(s.Count(kBlack), 400);
}

TEST(Metafile, HatchedAndPatternBrushes) {
    Sheet s(64, 32);
    ASSERT_TRUE(s.Play("brushes.wmf"));
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x)
            ASSERT_EQ(s.Raw(x, y), x % 8 == 4 ? kRed : kWhite) << x << "," << y; // vertical hatch
        for (int32_t x = 32; x < 64; ++x)
            ASSERT_EQ(s.Raw(x, y), (x + y) % 2 == 0 ? kRed : kBlue) << x << "," << y; // 2 x 2 DIB
    }
}

TEST(Metafile, StretchDibOfOneEightAndTwentyFourBits) {
    Sheet s(60, 20);
    ASSERT_TRUE(s.Play("dibs.wmf"));
    // Each 2 x 2 DIB becomes 10 x 10 blocks; the colours of its top and bottom rows.
    const uint32_t expected[3][2][2] = {{{kRed, kBlack}, {kBlack, kRed}},
                                        {{kGreen, kBlue}, {kBlue, kGreen}},
                                        {{kRed, kGreen}, {kBlue, kWhite}}};
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t col = 0; col < 2; ++col) {
                const RECT block{20 * d + 10 * col, 10 * row, 20 * d + 10 * col + 10, 10 * row + 10};
                for (int32_t y = block.Top; y < block.Bottom; ++y)
                    for (int32_t x = block.Left; x < block.Right; ++x)
                        ASSERT_EQ(s.Raw(x, y), expected[d][row][col]) << d << " " << x << "," << y;
            }
}

TEST(Metafile, StretchDIBitsOfAnEnhancedFile) {
    Sheet wmf(60, 20), emf(60, 20);
    ASSERT_TRUE(wmf.Play("dibs.wmf"));
    ASSERT_TRUE(emf.Play("dibs.emf"));
    EXPECT_EQ(emf.Hash(), wmf.Hash());
}

TEST(Metafile, PathsFillTheirBezierFiguresAndClip) {
    Sheet s(200, 100);
    ASSERT_TRUE(s.Play("paths.emf"));
    // The hump from (10, 50) over control points at y 10 peaks at y 20.
    EXPECT_EQ(s.Raw(50, 25), kBlue);
    EXPECT_EQ(s.Raw(50, 15), kWhite);
    EXPECT_EQ(s.Raw(12, 45), kBlue);
    EXPECT_EQ(s.Raw(50, 55), kWhite);
    // The red fill only inside the clip path.
    EXPECT_EQ(s.Box(kRed), (RECT{100, 0, 140, 40}));
}

TEST(Metafile, ClockwiseArcsRunTheOtherWayRound) {
    // Clockwise from the ray to the right to the ray upwards: the bottom and the left of the circle
    // (20, 20)-(180, 180), not the quarter between the two rays.
    for (const char* name : {"clockwise-arcto.emf", "clockwise-patharc.emf"}) {
        Sheet s(200, 200);
        ASSERT_TRUE(s.Play(name)) << name;
        const RECT bottom = s.Box(kBlack);
        EXPECT_GE(bottom.Bottom, 178) << name;
        EXPECT_LE(bottom.Left, 22) << name;
        for (int32_t y = 25; y < 95; ++y)
            for (int32_t x = 105; x < 175; ++x) ASSERT_EQ(s.Raw(x, y), kWhite) << name << " at " << x << "," << y;
        EXPECT_GT(s.Count(kBlack), 300) << name;
    }
}

TEST(Metafile, OpaqueTextFillsItsRectangleWithTheBackgroundColour) {
    Sheet s(100, 60);
    ASSERT_TRUE(s.Play("opaque.wmf"));
    constexpr uint32_t kYellow = 0xFFFF00;
    EXPECT_EQ(s.Raw(11, 11), kYellow);
    EXPECT_EQ(s.Raw(88, 48), kYellow);
    EXPECT_EQ(s.Raw(95, 5), kWhite);
    EXPECT_GT(s.Count(kYellow), 80 * 40 * 3 / 4);
    EXPECT_GT(s.Count(kBlack), 20); // the glyphs over it
}

TEST(Metafile, TextLandsInsideItsBox) {
    Sheet s(200, 100);
    ASSERT_TRUE(s.Play("text.wmf"));
    // "Hello" from (20, 30) down and right; "Right" ends at x 180 with its baseline on y 80.
    int32_t leftInk = 0, rightInk = 0, stray = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            if (s.Raw(x, y) == kWhite) continue;
            if (x >= 20 && x < 100 && y >= 30 && y < 56)
                ++leftInk;
            else if (x >= 110 && x < 181 && y >= 60 && y < 86)
                ++rightInk;
            else
                ++stray;
        }
    EXPECT_GT(leftInk, 40);
    EXPECT_GT(rightInk, 40);
    EXPECT_EQ(stray, 0);
}

TEST(Metafile, RecordsAtTheEndsOfTheIntegerRangesAreSkippedAndTheRestPlays) {
    // Each file holds records whose coordinates, sizes, source rows, scan counts, extents and scales
    // lie at the ends of the 32-bit (EMF) or 16-bit (WMF) range, between SaveDC and RestoreDC, and then
    // the red rectangle of rect.wmf. Those records draw in other colours or not at all, without
    // overflowing (the sanitizer build stops at the first report); the rectangle after them is whole.
    for (const char* name :
         {"big-setdibits.emf", "big-bitblt.emf", "big-stretchblt.emf", "big-stretchdibits.emf",
          "big-alphablend.emf", "big-shapes.emf", "big-viewport.emf", "big-window.emf", "big-turned.emf",
          "big-world.emf", "big-setdibtodev.wmf", "big-dibblits.wmf", "big-shapes.wmf", "big-viewport.wmf",
          "big-window.wmf", "big-offsets.wmf"}) {
        Sheet s(200, 100);
        ASSERT_TRUE(s.Play(name)) << name;
        EXPECT_EQ(s.Box(kRed), (RECT{50, 25, 150, 75})) << name;
        EXPECT_EQ(s.Count(kRed), 100 * 50) << name;
    }
    // A frame from -2^31 to 2^31 - 1 maps onto the sheet, which its rectangle of the same corners fills.
    Sheet s(200, 100);
    ASSERT_TRUE(s.Play("frame2pow31.emf"));
    EXPECT_EQ(s.Count(kRed), 200 * 100);
}

TEST(Metafile, HostileFilesDrawWhatCameBeforeTheFault) {
    // Each holds the red rectangle of rect.wmf (or its EMF twin) before the broken part.
    for (const char* name :
         {"size0.wmf", "size1.wmf", "sizepastend.wmf", "countpastrecord.wmf", "dibclaims.wmf",
          "index65535.wmf", "savedc100000.wmf", "records2pow31.emf", "emfsize4.emf", "emfcount.emf",
          "dibrows2pow31.emf"}) {
        Sheet s(200, 100);
        ASSERT_TRUE(s.Play(name)) << name;
        EXPECT_EQ(s.Box(kRed), (RECT{50, 25, 150, 75})) << name;
    }
    // Frames without area and data that is no metafile draw nothing.
    for (const char* name : {"box0x0.wmf", "boxnegative.wmf", "plain.wmf", "inch0.wmf", "notmeta.wmf"}) {
        Sheet s(20, 20);
        EXPECT_FALSE(s.Play(name)) << name;
        EXPECT_EQ(s.Count(kWhite), 400) << name;
    }
    const std::string data = File("rect.wmf");
    // Inputs the fuzz targets found (kept in data/): an ellipse millions of pixels across.
    for (const char* name : {"huge-ellipse.emf"}) {
        std::ifstream in(test_paths::DataDir() + "/" + name, std::ios::binary);
        const std::string found((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(found.empty()) << name;
        Sheet s(40, 30);
        const RECT all{0, 0, 40, 30};
        PlayMetafile(s.dc, found.data(), found.size(), &all);
    }
    // Every truncation of a file plays what fits, or nothing.
    for (size_t cut = 0; cut < data.size(); cut += 7) {
        Sheet s(20, 20);
        const RECT all{0, 0, 20, 20};
        PlayMetafile(s.dc, data.data(), cut, &all);
    }
}
