/*
 * Draws onto 24-bit bitmaps and reads the pixels back to check the drawing helpers: drop shadows
 * beside and below a rectangle, two-colour 3D frames, hint placement near the canvas edge, and the
 * DIB drawing emulation with its context count. The hint control test builds a form and checks,
 * through the test hooks, both its mouse forwarding and its painted surface. The shadow tests
 * compare exact grey levels, so any change in the fade shows up as different numbers here.
 */
#include "imagecore/iedraw.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/vcl/Graphics.h"

namespace {

// Keeps only the low byte of the canvas colour; the shadows are grey, and where nothing is drawn
// the tests expect 255, so one byte is enough to compare.
int32_t Grey(TBitmap& b, int32_t x, int32_t y) { return b.GetCanvas()->GetPixels(x, y) & 0xFF; }

} // namespace

TEST(iedraw, SmoothRightShadowFadesFromTheEdge) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(20, 30);
    // The shadow of the box reaching x2 = 4, y2 = 20 fills columns 0 to 4, and row 8 lies inside
    // every column, so that row shows the whole fade.
    IERightShadow(b.GetCanvas(), 0, 0, 4, 20, iestSmooth1);
    // The greys rise from the darkest column next to the edge towards white, by about 22 per cent
    // each step.
    const int32_t expected[5] = {93, 114, 139, 170, 208};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Grey(b, i, 8), expected[i]) << i;
    EXPECT_EQ(Grey(b, 0, 4), 255) << "the shadow starts w rows down";
    EXPECT_EQ(Grey(b, 0, 18), 255) << "column 0 ends before y2 - w + 3";
    // Row 17 is the last shaded row of column 0, and column 4 reaches four rows further, to row
    // 21.
    EXPECT_EQ(Grey(b, 0, 17), 93);
    EXPECT_EQ(Grey(b, 4, 21), 208) << "each column is one pixel longer";
    EXPECT_EQ(Grey(b, 4, 22), 255);
}

// The shadow below a picture is the one beside it mirrored on the diagonal, in every style.
TEST(iedraw, BottomShadowIsTheRightShadowSwappedOnTheDiagonal) {
    // Every style is compared, including iestNone, which must leave both bitmaps untouched.
    for (TIEShadowType type : {iestNone, iestSolid, iestSmooth1, iestSmooth2}) {
        TBitmap right, bottom;
        right.SetPixelFormat(pf24bit);
        bottom.SetPixelFormat(pf24bit);
        right.SetSize(12, 30);
        bottom.SetSize(30, 12);
        // Both canvases get the same brush colour, so any difference between the two shadows can
        // only come from the drawing itself.
        right.GetCanvas()->GetBrush()->SetColor(0x404040);
        bottom.GetCanvas()->GetBrush()->SetColor(0x404040);
        // The bottom call takes the same rectangle with x and y swapped, so (2, 3, 7, 24) becomes
        // (3, 2, 24, 7), in a bitmap turned from 12 x 30 to 30 x 12.
        IERightShadow(right.GetCanvas(), 2, 3, 7, 24, type);
        IEBottomShadow(bottom.GetCanvas(), 3, 2, 24, 7, type);
        int32_t shaded = 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                // Pixel (x, y) of the right shadow must equal pixel (y, x) of the bottom one.
                EXPECT_EQ(Grey(right, x, y), Grey(bottom, y, x)) << int(type) << " at " << x << "," << y;
                shaded += Grey(right, x, y) != 255;
            }
        // Any shaded pixel counts, so this check only says whether a style drew something at all.
        EXPECT_EQ(shaded > 0, type != iestNone) << int(type);
    }
}

TEST(iedraw, ThreeDFrameUsesTwoColours) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(10, 10);
    // The frame spans 1 to 8 inclusive, because the pixels at coordinate 8 are drawn in the second
    // colour.
    IEDraw3DRect(b.GetCanvas(), 1, 1, 8, 8, 0x0000FF, 0x00FF00);
    // The left and top edges take the first colour, and the bottom and right edges take the
    // second.
    EXPECT_EQ(b.GetCanvas()->GetPixels(1, 5), 0x0000FF);
    EXPECT_EQ(b.GetCanvas()->GetPixels(5, 1), 0x0000FF);
    EXPECT_EQ(b.GetCanvas()->GetPixels(5, 8), 0x00FF00);
    EXPECT_EQ(b.GetCanvas()->GetPixels(8, 5), 0x00FF00);
}

TEST(iedraw, HintNearTheRightEdgeMovesLeft) {
    TBitmap canvasBitmap, background;
    canvasBitmap.SetPixelFormat(pf24bit);
    canvasBitmap.SetSize(200, 100);
    TFont font;
    TBrush brush;
    // The hint starts past the right edge and above the top, and IEDrawHint moves it through these
    // references.
    int32_t x = 190, y = -5;
    IEDrawHint(canvasBitmap.GetCanvas(), x, y, "Hint", &font, &brush, &background, 200, 100, 0, 0);
    // The hint box is the text width plus 12, and the expected x keeps it one pixel inside the
    // 200-wide area: 200 - w - 1.
    const int32_t w = canvasBitmap.GetCanvas()->TextWidth("Hint") + 12;
    EXPECT_EQ(x, 200 - w - 1);
    EXPECT_EQ(y, 0);
    // The call sizes the background bitmap to the hint's width.
    EXPECT_EQ(background.GetWidth(), w);
}

TEST(iedraw, DrawDibOpensAContextOnlyForTwentyFourBits) {
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(4, 4);
    // A 2 x 2 picture whose palette entry 1 is pure red in RGBQUAD order (blue, green, red,
    // reserved), which reads back as TColor 0x0000FF.
    BITMAPINFO256 info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 8;
    info.bmiColors[1] = RGBQUAD{0, 0, 255, 0};
    // Each 8-bit row is padded to four bytes, so both rows hold indices 1, 1 followed by two
    // padding bytes.
    const uint8_t bits8[8] = {1, 1, 0, 0, 1, 1, 0, 0};
    const int32_t before = IEDrawDibOpenCount();
    // The 2 x 2 source is stretched over the whole 4 x 4 target, so (3, 3) comes from a red source
    // pixel.
    EXPECT_TRUE(DrawDibDrawEmu(nullptr, target.GetCanvas()->GetHandle(), 0, 0, 4, 4, &info.bmiHeader, bits8,
                               0, 0, 2, 2, 0));
    EXPECT_EQ(target.GetCanvas()->GetPixels(3, 3), 0x0000FF);
    // The 8-bit path draws without opening a DrawDib context.
    EXPECT_EQ(IEDrawDibOpenCount(), before);
    info.bmiHeader.biBitCount = 24;
    // Two rows, each of two BGR pixels (0, 255, 0) and two padding bytes, which gives pure green,
    // TColor 0x00FF00.
    const uint8_t bits24[16] = {0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    EXPECT_TRUE(DrawDibDrawEmu(nullptr, target.GetCanvas()->GetHandle(), 0, 0, 4, 4, &info.bmiHeader, bits24,
                               0, 0, 2, 2, 0));
    EXPECT_EQ(target.GetCanvas()->GetPixels(0, 0), 0x00FF00);
    EXPECT_EQ(IEDrawDibOpenCount(), before) << "the context opened for the call is closed again";
}

TEST(iedraw, DrawDibCountsTheSourceRectangleFromTheTopRow) {
    // A 1 x 3 bottom-up picture: top row red, middle green, bottom blue (rows stored bottom first).
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = 1;
    header.biHeight = 3;
    header.biPlanes = 1;
    header.biBitCount = 24;
    const uint8_t bits[12] = {255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0};
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(1, 1);
    HDRAWDIB dd = IEDrawDibOpen();
    // A source rectangle at (0, 0) with height 1 picks the picture's top row, which is stored
    // last.
    IEDrawDibDraw(dd, target.GetCanvas()->GetHandle(), 0, 0, 1, 1, &header, bits, 0, 0, 1, 1, 0);
    EXPECT_EQ(target.GetCanvas()->GetPixels(0, 0), clRed);
    // Source y = 1 picks the middle row; with 3 rows stored bottom first, that is stored row 3 - 1
    // - 1 = 1.
    IEDrawDibDraw(dd, target.GetCanvas()->GetHandle(), 0, 0, 1, 1, &header, bits, 0, 1, 1, 1, 0);
    EXPECT_EQ(target.GetCanvas()->GetPixels(0, 0), clLime);
    IEDrawDibClose(dd);
}

TEST(iedraw, ViewSettingsDefaults) {
    TIEScrollBarParams scroll;
    // A new scroll bar parameter set reports LineAmount -1 with thumb tracking on, and the wheel
    // set zooms in steps of 8.
    EXPECT_EQ(scroll.LineAmount, -1);
    EXPECT_TRUE(scroll.ThumbTracking);
    TIEMouseWheelParams wheel;
    EXPECT_EQ(wheel.WheelAction, iemwZoom);
    EXPECT_EQ(wheel.StepValue, 8);
}

#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Forms.h"

// The hint starts hidden and pale yellow, sizes itself to its text, and hands every mouse message to
// its parent at the same place: it never takes a click itself.
TEST(TIEHint, SizesToItsTextAndLetsTheMouseThrough) {
    auto* form = new TForm(Application);
    form->SetBounds(0, 0, 200, 120);
    auto* hint = new TIEHint(form);
    hint->SetParent(form);
    EXPECT_FALSE(hint->GetVisible());
    EXPECT_EQ(hint->GetColor(), 0xE0FFFF);
    EXPECT_EQ(hint->GetHintFont()->GetColor(), clBlack);

    TBitmap probe;
    probe.GetCanvas()->SetFont(hint->GetHintFont());
    // The probe canvas uses the hint's font, so its text sizes are what the hint should measure.
    const int32_t fontHeight = probe.GetCanvas()->TextHeight("");
    hint->SetText("");
    // An empty text still leaves 2 pixels of frame on each side, giving width 4 and height font
    // height + 4.
    EXPECT_EQ(hint->GetWidth(), 4);
    EXPECT_EQ(hint->GetHeight(), fontHeight + 4);
    hint->SetText("Zoom 200%");
    EXPECT_EQ(hint->GetWidth(), probe.GetCanvas()->TextWidth("Zoom 200%") + 4);
    TFont big;
    big.SetHeight(-20);
    // After a real font has been set, a nullptr font leaves the hint font's height at -20.
    hint->SetFont(&big);
    hint->SetFont(nullptr);
    EXPECT_EQ(hint->GetHintFont()->GetHeight(), -20);

    hint->SetLeft(30);
    hint->SetTop(40);
    hint->Show();
    int32_t hintClicks = 0, formX = -1, formY = -1;
    hint->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ++hintClicks; };
    hint->OnClick = [&](TObject*) { ++hintClicks; };
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t X, int32_t Y) {
        formX = X;
        formY = Y;
    };
    // The click lands at (3, 5) inside the hint placed at (30, 40), so the form receives it at
    // (33, 45) in its own coordinates, and neither hint handler runs.
    TestHooks::Click(hint, 3, 5);
    EXPECT_EQ(hintClicks, 0);
    EXPECT_EQ(formX, 33);
    EXPECT_EQ(formY, 45);

    hint->Repaint();
    int32_t w = 0, h = 0;
    // The surface words hold red in the high byte, so the hint colour TColor 0xE0FFFF appears as
    // 0xFFFFE0.
    const std::vector<uint32_t> pixels = TestHooks::ReadSurface(hint, w, h);
    ASSERT_EQ(w, hint->GetWidth());
    EXPECT_EQ(pixels[size_t(w / 2)], 0xDFDFDFu) << "the raised outer edge: the 3D light above";
    EXPECT_EQ(pixels[size_t((h - 1) * w + w / 2)], 0u) << "and the 3D dark shadow below";
    int32_t dark = 0, pale = 0;
    // Only the inner pixels are counted, which leaves out the one-pixel frame whose top and bottom
    // rows were checked above.
    for (int32_t y = 1; y < h - 1; ++y)
        for (int32_t x = 1; x < w - 1; ++x) {
            dark += pixels[size_t(y * w + x)] == 0;
            pale += pixels[size_t(y * w + x)] == 0xFFFFE0u;
        }
    EXPECT_GT(dark, 0) << "black text";
    EXPECT_GT(pale, dark) << "on the pale yellow background";
    form->Free();
}
