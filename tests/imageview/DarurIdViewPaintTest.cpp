// What the display control paints: the source and destination rectangles, the nearest-pixel and
// filtered renderers, backgrounds, the grid, alpha blending and the delayed zoom filter.
#include <gtest/gtest.h>

#include "imagecore/iemask.h"
#include "tests/imageview/ViewFixtures.h"

using viewtest::Hosted;
using viewtest::MakePicture;
using viewtest::PixelOf;
using viewtest::Ramp;
using viewtest::Rgb;
using viewtest::Shown;

TEST(ViewPainting, EnlargingMakesBlocksAndAddsThePartlyShownColumn) {
    Hosted<> h(40, 20);
    TDarurIdView* v = h.View;
    MakePicture(v->GetFBitmap(), 10, 4, Ramp);
    v->SetZoom(250);
    TBitmap* s = Shown(v);
    // 10 picture pixels at 250 percent take 25 screen columns.
    EXPECT_EQ(v->GetZoomedWidth(), 25);
    EXPECT_EQ(v->GetSrcWidth(), 10);
    EXPECT_EQ(v->GetDstWidth(), 25);
    // Pixel k of the picture covers columns 2.5 k up to 2.5 (k + 1).
    EXPECT_EQ(PixelOf(s, 0, 0), Rgb(Ramp(0, 0)));
    EXPECT_EQ(PixelOf(s, 2, 0), Rgb(Ramp(0, 0)));
    EXPECT_EQ(PixelOf(s, 3, 0), Rgb(Ramp(1, 0)));
    // (24, 9) falls in picture pixel (9, 3), since 24 / 2.5 = 9.6 and 9 / 2.5 = 3.6.
    EXPECT_EQ(PixelOf(s, 24, 9), Rgb(Ramp(9, 3)));
    // Column 25 is past the 25 painted columns, so the background shows.
    EXPECT_EQ(PixelOf(s, 25, 0), Rgb(clBtnFace));
}

TEST(ViewPainting, ScrolledViewShowsTheRightPart) {
    Hosted<> h(30, 20);
    TDarurIdView* v = h.View;
    MakePicture(v->GetFBitmap(), 100, 80, Ramp);
    v->Update();
    v->SetViewXY(40, 25);
    TBitmap* s = Shown(v);
    // At zoom 100, screen (x, y) shows picture pixel (x + 40, y + 25), so (29, 19) shows (69, 44).
    EXPECT_EQ(PixelOf(s, 0, 0), Rgb(Ramp(40, 25)));
    EXPECT_EQ(PixelOf(s, 29, 19), Rgb(Ramp(69, 44)));
}

TEST(ViewPainting, AOnePixelPictureShowsOnlyTheBackground) {
    Hosted<> h(20, 20);
    MakePicture(h.View->GetFBitmap(), 1, 1, [](int32_t, int32_t) { return CreateRGB(255, 0, 0); });
    h.View->SetBackGround(clBlue);
    TBitmap* s = Shown(h.View);
    // PixelOf reads 0xRRGGBB, so clBlue appears as 0x0000FF at both corners.
    EXPECT_EQ(PixelOf(s, 0, 0), 0x0000FFu);
    EXPECT_EQ(PixelOf(s, 19, 19), 0x0000FFu);
}

TEST(ViewPainting, ChessboardStartsWithTheComplementOfTheResolvedColour) {
    struct Case {
        TColor background;
        uint32_t first, second;
    } cases[] = {{clWhite, 0x000000, 0xFFFFFF}, {clBtnFace, Rgb(clBtnFace) ^ 0xFFFFFF, Rgb(clBtnFace)}};
    for (const Case& c : cases) {
        Hosted<> h(64, 40);
        h.View->SetBackGround(c.background);
        h.View->SetBackgroundStyle(iebsChessboard);
        MakePicture(h.View->GetFBitmap(), 2, 2, Ramp);
        h.View->Update();
        TBitmap* s = Shown(h.View);
        // Squares are 16 pixels wide and tall: x 20 lies in the second square, x 40 in the third,
        // and y 16 starts the second row.
        EXPECT_EQ(PixelOf(s, 20, 0), c.second) << std::hex << c.second;
        EXPECT_EQ(PixelOf(s, 40, 0), c.first);
        EXPECT_EQ(PixelOf(s, 20, 16), c.first) << "the next row starts with the other colour";
        // The 2 x 2 picture sits at the top left, over the chessboard.
        EXPECT_EQ(PixelOf(s, 0, 0), Rgb(Ramp(0, 0)));
    }
}

TEST(ViewPainting, GridAppearsFromFourHundredPercent) {
    for (double zoom : {399.0, 400.0}) {
        Hosted<> h(40, 40);
        MakePicture(h.View->GetFBitmap(), 20, 20, [](int32_t, int32_t) { return CreateRGB(0, 0, 0); });
        h.View->SetDisplayGrid(true);
        h.View->SetZoom(zoom);
        h.View->SetViewXY(0, 0);
        TBitmap* s = Shown(h.View);
        // The grid inverts the pixels on every boundary of picture pixels: black becomes white.
        const bool lines = PixelOf(s, 4, 1) == 0xFFFFFF && PixelOf(s, 1, 8) == 0xFFFFFF;
        EXPECT_EQ(lines, zoom >= 400) << zoom;
        EXPECT_EQ(PixelOf(s, 2, 2), 0x000000u);
    }
}

TEST(ViewPainting, AlphaBlendsOverTheBackgroundOnlyWhenNotOpaque) {
    Hosted<> h(20, 10);
    TDarurIdView* v = h.View;
    v->SetBackGround(clWhite);
    v->SetBackgroundStyle(iebsChessboard); // blending must show through onto it
    MakePicture(v->GetFBitmap(), 20, 10, [](int32_t, int32_t) { return CreateRGB(200, 100, 0); });
    v->SetEnableAlphaChannel(true);
    v->GetAlphaChannel()->Fill(255);
    TBitmap* s = Shown(v);
    EXPECT_EQ(PixelOf(s, 0, 0), 0xC86400u) << "a fully opaque channel draws the picture as it is";
    v->GetAlphaChannel()->Fill(128);
    v->Update();
    s = Shown(v);
    // d + floor((s - d) * 128 / 256) over black (the first chessboard square) and over white.
    EXPECT_EQ(PixelOf(s, 0, 0), 0x643200u);
    // Over white (255): 255 + floor(-55 / 2) is 227 (0xE3), 255 + floor(-155 / 2) is 177 (0xB1),
    // and 255 + floor(-255 / 2) is 127 (0x7F); x 16 is the second, white square.
    EXPECT_EQ(PixelOf(s, 16, 0), 0xE3B17Fu);
    v->SetSelectedAreaAlpha(0);
    s = Shown(v);
    EXPECT_EQ(PixelOf(s, 16, 0), 0xFFFFFFu) << "a transparent picture shows only the background";
}

TEST(ViewPainting, OneBitPicturesArePaintedBlackAndWhite) {
    Hosted<> h(16, 8);
    TBitmap* b = h.View->GetFBitmap();
    b->SetPixelFormat(pf1bit);
    b->SetSize(16, 8);
    for (int32_t y = 0; y < 8; ++y)
        static_cast<uint8_t*>(b->GetScanLine(y))[0] = 0xF0;
    h.View->Update();
    TBitmap* s = Shown(h.View);
    // Bit 1 paints white and bit 0 black.
    EXPECT_EQ(PixelOf(s, 0, 3), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(s, 4, 3), 0x000000u);
}

TEST(ViewPainting, ZoomFilterIsDelayedWhileTheViewMoves) {
    Hosted<> h(40, 40);
    TDarurIdView* v = h.View;
    // Vertical stripes one pixel wide: shrunk to the nearest pixel they stay pure, filtered they grey.
    MakePicture(v->GetFBitmap(), 200, 200,
                [](int32_t x, int32_t) { return x % 2 ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0); });
    // At 50 percent the nearest-pixel renderer keeps every other column, all of one colour, while
    // the triangle filter averages black and white into grey.
    v->SetZoom(50);
    v->SetZoomFilter(rfTriangle);
    Shown(v);
    auto grey = [&] {
        const uint32_t p = PixelOf(v->GetFrameBuffer(), 10, 10);
        return p != 0 && p != 0xFFFFFF;
    };
    EXPECT_TRUE(grey()) << "at rest the filter is used";
    // A move sets the delayed-filter count, so the paint that follows skips the filter.
    v->SetViewX(20);
    EXPECT_EQ(v->GetDelayedFilterCount(), 1) << "set to 2 by the move, counted down by its paint";
    EXPECT_FALSE(grey()) << "moving: stretched without the filter";
    Shown(v); // the next outline pass counts down to 0 and updates
    Shown(v);
    EXPECT_TRUE(grey());
    v->SetDelayZoomFilter(false);
    // With the delay off, a move is painted with the filter at once.
    v->SetViewX(40);
    EXPECT_TRUE(grey()) << "without delay every frame is filtered";
}

TEST(ViewPainting, CroppedStyleFramesThePictureAndFittingLeavesItsMargin) {
    Hosted<> h(100, 100);
    h.View->SetBackgroundStyle(iebsCropped);
    h.View->SetCenter(true);
    MakePicture(h.View->GetFBitmap(), 50, 50, Ramp);
    h.View->Fit();
    // Fit leaves gEdgeX on each side: the 50-pixel picture spans 100 - 2 gEdgeX pixels, hence that
    // width divided by 0.5, as a percentage.
    EXPECT_DOUBLE_EQ(h.View->GetZoom(), (100 - 2 * gEdgeX) / 0.5);
    TBitmap* s = Shown(h.View);
    ASSERT_EQ(h.View->GetOffsetX(), gEdgeX);
    EXPECT_EQ(PixelOf(s, gEdgeX, gEdgeY), Rgb(Ramp(0, 0)));
    // The sunken edge fills the margin: shadow on the top left, light on the bottom right.
    EXPECT_EQ(PixelOf(s, 0, 50), Rgb(clBtnShadow));
    EXPECT_EQ(PixelOf(s, 99, 50), Rgb(clBtnHighlight));
}

TEST(ViewAlpha, AskingForTheChannelMakesAnOpaqueOne) {
    TDarurIdView v(nullptr);
    MakePicture(v.GetFBitmap(), 6, 4, Ramp);
    // The call does nothing before a channel exists, and does not create one.
    v.SetAlphaRangePixelsColor(0, 255, CreateRGB(9, 9, 9));
    EXPECT_EQ(PixelOf(v.GetFBitmap(), 1, 1), Rgb(Ramp(1, 1))) << "no channel, nothing coloured";
    EXPECT_FALSE(v.GetHasAlphaChannel());
    // Asking for the channel creates it fully opaque, at 255.
    TIEMask* a = v.GetAlphaChannel();
    EXPECT_TRUE(v.GetHasAlphaChannel());
    EXPECT_EQ(a->GetPixel(5, 3), 255);
    a->SetPixel(1, 1, 10);
    v.SetAlphaRangePixelsColor(0, 20, CreateRGB(9, 9, 9));
    // Only pixel (1, 1), with alpha 10 in the range 0 to 20, is recoloured; (2, 1) keeps alpha 255
    // and its colour.
    EXPECT_EQ(PixelOf(v.GetFBitmap(), 1, 1), 0x090909u);
    EXPECT_EQ(PixelOf(v.GetFBitmap(), 2, 1), Rgb(Ramp(2, 1)));
    TBitmap target;
    MakePicture(&target, 10, 10, [](int32_t, int32_t) { return CreateRGB(0, 0, 0); });
    MakePicture(v.GetFBitmap(), 6, 4, [](int32_t, int32_t) { return CreateRGB(200, 100, 50); });
    a->Fill(255);
    a->SetPixel(0, 0, 0);
    // The picture is drawn with its top left at target (2, 3).
    v.CopyToBitmapWithAlpha(&target, 2, 3);
    EXPECT_EQ(PixelOf(&target, 2, 3), 0x000000u) << "transparent: the target shows";
    // floor(200 x 255 / 256) is 199 (0xC7), floor(100 x 255 / 256) is 99 (0x63), and floor(50 x
    // 255 / 256) is 49 (0x31).
    EXPECT_EQ(PixelOf(&target, 3, 3), 0xC76331u) << "opaque: floor(s * 255 / 256) over black";
    // Target column 8 is picture column 6, one past the 6-pixel width.
    EXPECT_EQ(PixelOf(&target, 8, 3), 0x000000u) << "beyond the picture";
}

TEST(ViewAlpha, TransitionsNeedAClientArea) {
    // The client area has a height of 0, so the transition never starts.
    Hosted<> h(30, 0);
    MakePicture(h.View->GetFBitmap(), 6, 4, Ramp);
    h.View->PrepareTransition();
    h.View->RunTransition(iettCrossDissolve, 100);
    EXPECT_FALSE(h.View->GetTransitionRunning());
}
