/*
 * Checks the YUV conversion and the frame copiers: YUV2RGB on studio-range black, white and a red,
 * then each layout's copier writing into a zero-filled 24-bit frame. Expected pixels come from
 * YUV2RGB itself through Rgb, so the layout tests check which luma and chroma bytes each pixel
 * takes, not the colour arithmetic. The last test runs iecli's yuv command on a small raw frame,
 * then asks it for a frame larger than the file holds.
 */
#include "imagecore/ieyuv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "tests/imagecore/PictureFiles.h"

using namespace testpics;

namespace {

TRGB Rgb(int32_t y, int32_t u, int32_t v) {
    TRGB p;
    YUV2RGB(y, u, v, p);
    return p;
}

// Zero-filled, so a pixel the copier skips reads as black rather than leftover memory.
void Frame(TIEBitmap& b, int32_t w, int32_t h) {
    b.SetLocation(ieMemory);
    b.Allocate(w, h, ie24RGB);
    b.Fill(0);
}

}  // namespace

TEST(YUV2RGB, StudioRangeBlackWhiteAndRed) {
    EXPECT_EQ(Rgb(16, 128, 128), CreateRGB(0, 0, 0));
    EXPECT_EQ(Rgb(235, 128, 128), CreateRGB(255, 255, 255));
    EXPECT_EQ(Rgb(81, 90, 240), CreateRGB(254, 0, 0));
}

// One table of layouts: each frame holds two distinct lumas and one chroma pair per group, so a
// misplaced byte shows in the pixels.
TEST(_CopyYUVToBitmap, PackedLayoutsPlaceLumaAndChroma) {
    // The rows give the byte orders: UYVY is U Y V Y, YUY2 is Y U Y V and YVYU is Y V Y U. Y211
    // repeats each luma over two pixels, and IYU1 packs U Y Y V Y Y for four pixels.
    const struct {
        const char* code;
        std::vector<uint8_t> data;  // one row
        int32_t width;
        std::vector<int32_t> luma;  // per pixel
        int32_t u, v;
    } cases[] = {
        {"UYVY", {128, 200, 128, 60}, 2, {200, 60}, 128, 128},
        {"YUY2", {200, 100, 60, 150}, 2, {200, 60}, 100, 150},
        {"YVYU", {200, 150, 60, 100}, 2, {200, 60}, 100, 150},
        {"Y211", {200, 100, 60, 150}, 4, {200, 200, 60, 60}, 100, 150},
        {"IYU1", {100, 20, 40, 150, 60, 80}, 4, {20, 40, 60, 80}, 100, 150},
        {"IYU2", {100, 20, 150, 110, 40, 140}, 2, {20, 40}, 100, 150},
    };
    for (const auto& c : cases) {
        TIEBitmap b;
        Frame(b, c.width, 1);
        ASSERT_TRUE(IECopyYUVToBitmap(c.code, c.data.data(), &b, true));
        for (int32_t x = 0; x < c.width; ++x) {
            // IYU2 carries U, Y and V for each pixel, so bytes 110, 40, 140 give pixel 1 its own
            // chroma instead of the shared pair.
            const int32_t u = c.code == std::string("IYU2") && x == 1 ? 110 : c.u;
            const int32_t v = c.code == std::string("IYU2") && x == 1 ? 140 : c.v;
            EXPECT_EQ(b.GetPixels_ie24RGB(x, 0), Rgb(c.luma[size_t(x)], u, v)) << c.code << " pixel " << x;
        }
    }
}

TEST(_CopyY41PToBitmap, TwoChromaPairsPerEightPixels) {
    const uint8_t data[12] = {90, 10, 160, 20, 100, 30, 150, 40, 50, 60, 70, 80};
    TIEBitmap b;
    Frame(b, 8, 1);
    // The twelve bytes read as U0 Y0 V0 Y1 U4 Y2 V4 Y3 followed by Y4 to Y7. Pixels 0 to 3 take
    // (90, 160) and pixels 4 to 7 take (100, 150).
    _CopyY41PToBitmap(data, &b, true);
    const int32_t luma[8] = {10, 20, 30, 40, 50, 60, 70, 80};
    for (int32_t x = 0; x < 8; ++x)
        EXPECT_EQ(b.GetPixels_ie24RGB(x, 0), Rgb(luma[x], x < 4 ? 90 : 100, x < 4 ? 160 : 150)) << x;
}

TEST(_CopyCLJRToBitmap, WidensFiveAndSixBitSamples) {
    // V = 63, U = 0, lumas 31, 0, 16, 1.
    const uint32_t word = 63u | 0u << 6 | 31u << 12 | 0u << 17 | 16u << 22 | 1u << 27;
    const uint8_t data[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    TIEBitmap b;
    Frame(b, 4, 1);
    _CopyCLJRToBitmap(data, &b, true);
    // The expected values match widening by repeating the top bits: 5-bit 16 gives 128 + 4 = 132,
    // 31 gives 255, and 6-bit 63 gives 255.
    EXPECT_EQ(b.GetPixels_ie24RGB(0, 0), Rgb(255, 0, 255));
    EXPECT_EQ(b.GetPixels_ie24RGB(1, 0), Rgb(0, 0, 255));
    EXPECT_EQ(b.GetPixels_ie24RGB(2, 0), Rgb(132, 0, 255));
}

TEST(_CopyI420ToBitmap, RowPairsShareAChromaRowAndBottomUpReverses) {
    // 2x4: Y plane, then U (1x2) and V (1x2).
    std::vector<uint8_t> data = {50, 60, 70, 80, 90, 100, 110, 120, 100, 130, 150, 170};
    for (bool topDown : {true, false}) {
        TIEBitmap b;
        Frame(b, 2, 4);
        // Pixel (1, y) takes luma 60 + 20y. Rows 0 and 1 use the first U and V, rows 2 and 3 the
        // second. Bottom-up puts source row y at bitmap row 3 - y.
        _CopyI420ToBitmap(data.data(), &b, topDown);
        for (int32_t y = 0; y < 4; ++y) {
            const int32_t row = topDown ? y : 3 - y;
            EXPECT_EQ(b.GetPixels_ie24RGB(1, row), Rgb(60 + 20 * y, y < 2 ? 100 : 130, y < 2 ? 150 : 170)) << y;
        }
    }
    TIEBitmap b;
    Frame(b, 2, 4);
    // YV12 reads V before U from the same bytes, so pixel 0 gets U 150 and V 100.
    _CopyYV12ToBitmap(data.data(), &b, true);
    EXPECT_EQ(b.GetPixels_ie24RGB(0, 0), Rgb(50, 150, 100));
}

TEST(_CopyYVU9ToBitmap, OneChromaSamplePerFourByFour) {
    std::vector<uint8_t> data(16 + 2, 0);
    for (int32_t i = 0; i < 16; ++i) data[size_t(i)] = uint8_t(16 + i * 10);
    data[16] = 140;  // V
    data[17] = 120;  // U
    TIEBitmap b;
    Frame(b, 4, 4);
    _CopyYVU9ToBitmap(data.data(), &b, true);
    // Pixel (3,3) is the sixteenth luma, 16 + 15 x 10, and shares the one chroma pair stored after
    // the plane.
    EXPECT_EQ(b.GetPixels_ie24RGB(3, 3), Rgb(16 + 150, 120, 140));
}

TEST(IecliYuv, ConvertsARawFrameAndRefusesAShortOne) {
    ScratchDir dir("yuv");
    {
        std::ofstream f(dir / "frame.raw", std::ios::binary);
        const char frame[] = {char(128), char(200), char(128), char(60), char(128), char(16), char(128), char(235)};
        f.write(frame, sizeof frame);
    }
    const std::string iecli = BinDir() + "/iecli";
    // Row 1 of the 2 x 2 UYVY frame is U 128, Y 16, V 128, Y 235: studio black, then white.
    RunCommand(iecli + " yuv UYVY 2 2 " + dir / "frame.raw" + " " + dir / "out.ppm");
    TIEBitmap b;
    ReadPpm(dir / "out.ppm", b);
    EXPECT_EQ(b.GetPixels_ie24RGB(0, 1), CreateRGB(0, 0, 0));
    EXPECT_EQ(b.GetPixels_ie24RGB(1, 1), CreateRGB(255, 255, 255));
    // A 4 x 2 UYVY frame needs 16 bytes but the file holds 8, and RunCommand is expected to throw
    // for the failed run.
    EXPECT_THROW(RunCommand(iecli + " yuv UYVY 4 2 " + dir / "frame.raw" + " " + dir / "out.ppm"), std::runtime_error);
}
