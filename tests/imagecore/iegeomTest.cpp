// Mirrors, quarter turns and rotation by any angle of the bitmap workers, on library and framework
// bitmaps.
#include <gtest/gtest.h>

#include "imagecore/iebitmap.h"
#include "imagecore/iegeom.h"
#include "tests/imagecore/BitmapFixtures.h"

using bitmaptest::MakePicture;
using bitmaptest::PixelOf;
using bitmaptest::Ramp;
using bitmaptest::Rgb;

TEST(Flip, LibraryBitmapsOfOtherFormatsAreLeftAlone) {
    TIEBitmap grey;
    grey.Allocate(3, 1, ie8g);
    // Row 0 of the 8-bit grey bitmap; the flip below must leave 1, 2, 3 in place.
    auto* p = static_cast<uint8_t*>(grey.GetScanLine(0));
    p[0] = 1, p[1] = 2, p[2] = 3;
    _FlipEx(&grey, fdHorizontal);
    EXPECT_EQ(p[0], 1);
    // File-stored rows are mirrored through copies, each row address used at once.
    TIEBitmap stored;
    stored.SetLocation(ieFile);
    // A threshold of 0 together with the file location keeps the rows in a file, even for this
    // small picture.
    stored.SetMemoryThreshold(0);
    stored.Allocate(40, 30, ie24RGB);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            stored.SetPixels_ie24RGB(x, y, Ramp(x, y));
    _FlipEx(&stored, fdVertical);
    // After a vertical flip, row 0 holds what row 29 held, and the reverse.
    EXPECT_EQ(stored.GetPixels_ie24RGB(7, 0), Ramp(7, 29));
    EXPECT_EQ(stored.GetPixels_ie24RGB(7, 29), Ramp(7, 0));
}

TEST(QuarterTurns, TurnBothWaysAndSwapTheSize) {
    TBitmap src, ccw, back;
    MakePicture(&src, 3, 2, Ramp);
    // A 3 x 2 picture turned a quarter counter-clockwise becomes 2 x 3.
    _Rot90(&src, &ccw);
    ASSERT_EQ(ccw.GetWidth(), 2);
    ASSERT_EQ(ccw.GetHeight(), 3);
    EXPECT_EQ(PixelOf(&ccw, 0, 0), Rgb(Ramp(2, 0))) << "the top row becomes the left column, bottom to top";
    EXPECT_EQ(PixelOf(&ccw, 0, 2), Rgb(Ramp(0, 0)));
    // _Rot90o turns the other way, so applying it after _Rot90 must give back every pixel of the
    // source.
    _Rot90o(&ccw, &back);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(PixelOf(&back, x, y), Rgb(Ramp(x, y)));
}

TEST(Rotate, AnyAngleGrowsThePictureTurningCounterClockwise) {
    // A black picture with one white pixel right of the centre.
    TIEBitmap b;
    b.Allocate(100, 50, ie24RGB);
    b.Fill(0);
    b.SetPixels_ie24RGB(90, 25, CreateRGB(255, 255, 255));
    const TRGB bg = CreateRGB(0, 0, 255);
    // Turns by 30 degrees without smoothing and fills the uncovered corners with blue.
    _RotateEx(&b, 30, false, bg);
    // W1 = [50 tan 15 + 101] = 114, off1 = [14 sin 30] = 7, H2 = [114 sin 30 + 51] - 14 = 94,
    // off2 = [(108 - 50 - 7) tan 15] = 14, W3 = [94 tan 15 + 115 - 28] = 112.
    EXPECT_EQ(b.GetWidth(), 112);
    EXPECT_EQ(b.GetHeight(), 94);
    // Both corners of the grown picture lie outside the turned image, so they show the background.
    EXPECT_EQ(b.GetPixels_ie24RGB(0, 0), bg);
    EXPECT_EQ(b.GetPixels_ie24RGB(111, 93), bg);
    // Records the last white pixel found; rounding can move the single white source pixel, hence
    // the tolerance of 2 below.
    int32_t mx = -1, my = -1;
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x)
            if (b.GetPixels_ie24RGB(x, y) == CreateRGB(255, 255, 255)) mx = x, my = y;
    // 40 pixels right of the centre, turned 30 degrees up: about (56 + 35, 47 - 20).
    EXPECT_NEAR(mx, 91, 2);
    EXPECT_NEAR(my, 27, 2);
}

TEST(Rotate, AntialiasBlendsTheEdges) {
    TIEBitmap plain, smooth;
    for (TIEBitmap* b : {&plain, &smooth}) {
        b->Allocate(40, 40, ie24RGB);
        b->Fill(0xFFFFFF);
    }
    // A black background at 20 degrees; without antialiasing, every pixel keeps a red value of
    // exactly 0 or 255.
    _RotateEx(&plain, 20, false, CreateRGB(0, 0, 0));
    _RotateEx(&smooth, 20, true, CreateRGB(0, 0, 0));
    auto greys = [](TIEBitmap& b) {
        int32_t n = 0;
        for (int32_t y = 0; y < b.GetHeight(); ++y)
            for (int32_t x = 0; x < b.GetWidth(); ++x) {
                const TRGB c = b.GetPixels_ie24RGB(x, y);
                // Only the red channel is checked, and a value strictly between 0 and 255 marks a
                // blended pixel.
                n += c.r != 0 && c.r != 255;
            }
        return n;
    };
    EXPECT_EQ(greys(plain), 0);
    // More than 40 blended pixels means the edges of the turned square were mixed with the
    // background.
    EXPECT_GT(greys(smooth), 40);
}

TEST(Rotate, OneBitPicturesHaveTheirOwnRoad) {
    TIEBitmap b;
    // A 1-bit picture, 10 x 6, with only its top right pixel set.
    b.Allocate(10, 6, ie1g);
    b.Fill(0);
    b.SetPixels_ie1g(9, 0, true);
    _RotateEx(&b, 90, false, CreateRGB(0, 0, 0));
    ASSERT_EQ(b.GetWidth(), 6);
    ASSERT_EQ(b.GetHeight(), 10);
    EXPECT_TRUE(b.GetPixels_ie1g(0, 0)) << "counter-clockwise: the top right corner goes to the top left";
    // Turning by 180 sends (0, 0) of the 6 x 10 picture to the opposite corner, (5, 9).
    _RotateEx(&b, 180, false, CreateRGB(0, 0, 0));
    EXPECT_TRUE(b.GetPixels_ie1g(5, 9));
    _RotateEx(&b, 360, false, CreateRGB(0, 0, 0));
    EXPECT_EQ(b.GetWidth(), 6) << "the general mapping, not normalised";
}
