// The processing component's clipboard and selection editing: pictures to the clipboard and back, the
// selection copied, cut, cleared and cropped, hostile DIBs placed by other programs, and the free
// functions on polygons and bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "imagecore/iedib.h"
#include "imagecore/iemask.h"
#include "imageview/DarurId.h"
#include "platform/qt/QtClipboard.h"
#include "platform/vcl/TestHooks.h"
#include "platform/vcl/Clipbrd.h"
#include "tests/imageview/ProcFixtures.h"
#include "tests/imageview/ViewFixtures.h"

using proctest::MakeNoise;
using proctest::MakeOneBit;
using proctest::MakeUniform;
using proctest::SameRows;
using viewtest::Hosted;
using viewtest::PixelOf;

namespace {

// Leaves only text on the clipboard, so a paste finds no picture.
void PlaceText() { platform::qt::SetClipboardContents({{"text/plain", {'h', 'i'}}}, {}); }

// Places Bytes as CF_DIB, as another program of the platform would.
void PlaceDib(const std::vector<uint8_t>& Bytes) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // GHND makes the block movable and zeroed, and its size is exactly that of Bytes, so any read
    // past the DIB's end leaves the allocation.
    HGLOBAL block = GlobalAlloc(GHND, Bytes.size());
    std::memcpy(GlobalLock(block), Bytes.data(), Bytes.size());
    GlobalUnlock(block);
    SetClipboardData(CF_DIB, block);
    CloseClipboard();
}

// What the clipboard holds, pasted into a fresh 1 x 1 picture; 1 x 1 when nothing was pasted.
void Pasted(TBitmap* Out) {
    TDarurIdProc proc(nullptr);
    // Starting at 1 x 1 lets a caller tell a refused paste, which leaves that size, from a picture
    // of any other size.
    Out->SetSize(1, 1);
    proc.SetAttachedBitmap(Out);
    proc.PasteFromClipboard();
}

// Copies a Width x Height picture of one colour to the clipboard.
void CopyUniform(int32_t Width, int32_t Height, TRGB Colour) {
    TBitmap picture;
    MakeUniform(&picture, Width, Height, Colour);
    TDarurIdProc copier(nullptr);
    copier.SetAttachedBitmap(&picture);
    copier.CopyToClipboard();
}

// A view of Width x Height noise, with its own processing component.
struct NoiseView : Hosted<TDarurId> {
    // Update makes the view take the new picture. A bitmap selection base makes Select and
    // AddSelPoint take picture coordinates.
    NoiseView(int32_t Width, int32_t Height) : Hosted(200, 200) {
        MakeNoise(View->GetFBitmap(), Width, Height);
        View->Update();
        View->SetSelectionBase(iesbBitmap);
    }
    TBitmap* Picture() { return View->GetFBitmap(); }
};

// A polygon selection through the view's points.
void SelectPolygon(TDarurIdView* View, const std::vector<TPoint>& Points) {
    for (const TPoint& p : Points)
        View->AddSelPoint(p.X, p.Y);
    View->EndSelect();
}

// Returns 64 points, one every 360 / 64 degrees starting at (cx + r, cy), each rounded to the
// nearest pixel.
std::vector<TPoint> Circle(int32_t cx, int32_t cy, int32_t r) {
    std::vector<TPoint> points;
    for (int32_t i = 0; i < 64; ++i) {
        const double a = i * 2 * M_PI / 64;
        points.push_back(
            TPoint{cx + int32_t(std::lround(r * std::cos(a))), cy + int32_t(std::lround(r * std::sin(a)))});
    }
    return points;
}

} // namespace

TEST(Clipboard, CopyThenPasteGivesTheSamePictureIn24And1Bit) {
    // Each pass copies with one component and pastes with another, so only the clipboard carries
    // the picture. A width of 13 leaves padding in both the 1-bit and the 24-bit rows.
    for (bool oneBit : {false, true}) {
        TBitmap source, result;
        if (oneBit)
            MakeOneBit(&source, 13, 7, [](int32_t x, int32_t y) { return (x * y) % 3 == 0; });
        else
            MakeNoise(&source, 13, 7);
        TDarurIdProc proc(nullptr);
        proc.SetAttachedBitmap(&source);
        proc.CopyToClipboard();
        EXPECT_EQ(proc.GetUndoCount(), 0) << "copying changes nothing";
        TDarurIdProc paster(nullptr);
        result.SetSize(1, 1);
        paster.SetAttachedBitmap(&result);
        paster.PasteFromClipboard();
        EXPECT_TRUE(SameRows(&source, &result)) << oneBit;
        // A paste, unlike a copy, records one undo step with the caption shown.
        ASSERT_EQ(paster.GetUndoCount(), 1);
        EXPECT_EQ(paster.GetUndoCaptions(0), "PastFromClipboard");
    }
}

TEST(Clipboard, NothingIsPastedFromAClipboardWithoutAPictureOrThatCantBeOpened) {
    NoiseView v(10, 10);
    TBitmap before;
    before.Assign(v.Picture());
    v.View->CopyToClipboard();
    // With the clipboard refused, and then holding only text, none of the three paste routes may
    // change the picture or leave an undo step.
    TestHooks::RefuseClipboardOpen(true);
    v.View->PasteFromClipboard();
    v.View->PointPasteFromClip(0, 0);
    v.View->SelPasteFromClipStretch();
    TestHooks::RefuseClipboardOpen(false);
    PlaceText();
    v.View->PasteFromClipboard();
    v.View->PointPasteFromClip(0, 0);
    // A selection gives the stretch paste a rectangle, so the paste is refused for want of a
    // picture and not of a selection.
    v.View->Select(1, 1, 4, 4, iespReplace);
    v.View->SelPasteFromClipStretch();
    EXPECT_EQ(v.View->GetUndoCount(), 0);
    EXPECT_TRUE(SameRows(&before, v.Picture()));
}

TEST(Clipboard, SelCopyToClipCopiesTheMasksBoxWhiteOutsideTheMaskOrTheWholePicture) {
    NoiseView v(40, 30);
    v.View->SelCopyToClip();
    TBitmap whole;
    Pasted(&whole);
    EXPECT_TRUE(SameRows(&whole, v.Picture())) << "no selection: the whole picture";

    // A triangle whose box is (5, 4) to (25, 24).
    SelectPolygon(v.View, {{5, 4}, {25, 4}, {5, 24}});
    TIEMask* mask = v.View->GetSelectionMask();
    v.View->SelCopyToClip();
    TBitmap box;
    Pasted(&box);
    // The copy's size is the mask's box with inclusive corners: x2 - x1 + 1 by y2 - y1 + 1.
    ASSERT_EQ(box.GetWidth(), mask->GetX2() - mask->GetX1() + 1);
    ASSERT_EQ(box.GetHeight(), mask->GetY2() - mask->GetY1() + 1);
    int32_t inside = 0, outside = 0;
    for (int32_t y = 0; y < box.GetHeight(); ++y)
        for (int32_t x = 0; x < box.GetWidth(); ++x) {
            const int32_t px = x + mask->GetX1(), py = y + mask->GetY1();
            if (mask->GetPixel(px, py)) {
                ++inside;
                ASSERT_EQ(PixelOf(&box, x, y), PixelOf(v.Picture(), px, py)) << x << "," << y;
            } else {
                ++outside;
                ASSERT_EQ(PixelOf(&box, x, y), 0xFFFFFFu) << x << "," << y;
            }
        }
    // The box is about 21 x 21 = 441 pixels, split roughly in half by the diagonal, so both sides
    // must have been checked well over 100 times.
    EXPECT_GT(inside, 100);
    EXPECT_GT(outside, 100);

    // A rectangle copies its pixels.
    v.View->Select(3, 2, 9, 5, iespReplace);
    v.View->SelCopyToClip();
    TBitmap rect, expected;
    Pasted(&rect);
    // Select takes the inclusive corners (3, 2) to (9, 5), while _CopyBitmapRect takes an
    // exclusive right and bottom, (10, 6). Both mean 7 x 4 pixels.
    _CopyBitmapRect(v.Picture(), &expected, 3, 2, 10, 6);
    EXPECT_TRUE(SameRows(&rect, &expected));
}

TEST(Clipboard, SelCutToClipClearsOnlyWhatReachedTheClipboard) {
    NoiseView v(20, 20);
    TBitmap before;
    before.Assign(v.Picture());
    v.View->SelCutToClip();
    EXPECT_EQ(v.View->GetUndoCount(), 0) << "no selection: nothing at all";
    EXPECT_TRUE(SameRows(&before, v.Picture()));

    v.View->SetBackGround(clRed);
    v.View->Select(2, 3, 6, 8, iespReplace);
    // With the clipboard refused, the cut still records its undo step but clears nothing, since
    // nothing reached the clipboard.
    TestHooks::RefuseClipboardOpen(true);
    v.View->SelCutToClip();
    TestHooks::RefuseClipboardOpen(false);
    EXPECT_TRUE(SameRows(&before, v.Picture())) << "the cut pixels are kept";
    ASSERT_EQ(v.View->GetUndoCount(), 1);
    EXPECT_EQ(v.View->GetUndoCaptions(0), "SelCutToClip");

    v.View->SelCutToClip();
    TBitmap cut, expected;
    Pasted(&cut);
    // The selection (2, 3) to (6, 8) is the rectangle up to (7, 9) exclusive. The cleared area
    // takes the red background, while (7, 8), just right of it, keeps its pixel.
    _CopyBitmapRect(&before, &expected, 2, 3, 7, 9);
    EXPECT_TRUE(SameRows(&cut, &expected));
    EXPECT_EQ(PixelOf(v.Picture(), 2, 3), 0xFF0000u);
    EXPECT_EQ(PixelOf(v.Picture(), 6, 8), 0xFF0000u);
    EXPECT_EQ(PixelOf(v.Picture(), 7, 8), PixelOf(&before, 7, 8));
}

TEST(Clipboard, ClearSelClearsTheMaskAndSavesItsUndoCopyWithoutOne) {
    NoiseView v(20, 20);
    TBitmap before;
    before.Assign(v.Picture());
    // Without a selection the picture stays as it was, yet an undo step is still saved.
    v.View->ClearSel();
    EXPECT_TRUE(SameRows(&before, v.Picture()));
    ASSERT_EQ(v.View->GetUndoCount(), 1);
    EXPECT_EQ(v.View->GetUndoCaptions(0), "ClearSel");
    v.View->SetBackGround(clBlue);
    SelectPolygon(v.View, {{0, 0}, {10, 0}, {0, 10}});
    v.View->ClearSel();
    // (1, 1) lies inside the triangle and takes the blue background. (9, 9) has x + y = 18, past
    // the hypotenuse, where x + y = 10.
    EXPECT_EQ(PixelOf(v.Picture(), 1, 1), 0x0000FFu);
    EXPECT_EQ(PixelOf(v.Picture(), 9, 9), PixelOf(&before, 9, 9)) << "outside the triangle";
}

TEST(Clipboard, CropSelOfACircleGivesItsSquareWhiteOutsideAndNoAlphaChannel) {
    NoiseView v(60, 50);
    // Filling the alpha channel gives the view one, so the test can see the crop drop it.
    v.View->GetAlphaChannel()->Fill(200);
    ASSERT_TRUE(v.View->GetHasAlphaChannel());
    TBitmap before;
    before.Assign(v.Picture());
    SelectPolygon(v.View, Circle(30, 25, 15));
    const TIEMask* mask = v.View->GetSelectionMask();
    // The mask's box origin, read before the crop, maps cropped pixels back to the original
    // picture: cropped (15, 15) is original (left + 15, top + 15).
    const int32_t left = mask->GetX1(), top = mask->GetY1();
    v.View->CropSel();
    TBitmap* b = v.Picture();
    EXPECT_EQ(b->GetWidth(), 30);
    EXPECT_EQ(b->GetHeight(), 30);
    EXPECT_FALSE(v.View->GetHasAlphaChannel());
    EXPECT_EQ(v.View->GetUndoCaptions(0), "CropSel");
    // The square's corners lie outside the circle, so they come out white.
    for (const TPoint corner : {TPoint{0, 0}, TPoint{29, 0}, TPoint{0, 29}, TPoint{29, 29}})
        EXPECT_EQ(PixelOf(b, corner.X, corner.Y), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(b, 15, 15), PixelOf(&before, left + 15, top + 15));
    EXPECT_EQ(PixelOf(b, 2, 15), PixelOf(&before, left + 2, top + 15)) << "on the circle's left edge";
}

// Zoom 200, scrolled: the combined view converts client coordinates once.
TEST(Clipboard, PointPasteFromClipConvertsClientCoordinatesOnce) {
    // The clipboard holds a single red pixel, so each paste marks just the pixel it lands on.
    CopyUniform(1, 1, CreateRGB(255, 0, 0));

    Hosted<TDarurId> h(100, 100);
    MakeUniform(h.View->GetFBitmap(), 200, 200, CreateRGB(0, 0, 0));
    h.View->Update();
    h.View->SetZoom(200);
    h.View->SetViewXY(60, 40);
    viewtest::Shown(h.View);
    const int32_t sx = h.View->GetSrcX(), sy = h.View->GetSrcY();
    ASSERT_GT(sx, 0);
    // Ten client pixels past the picture's on-screen origin are 10 / 2 = 5 picture pixels at zoom
    // 200, hence sx + 5 and sy + 5.
    const int32_t x = h.View->GetOffsetX() + 10, y = h.View->GetOffsetY() + 10;
    h.View->PointPasteFromClip(x, y);
    EXPECT_EQ(PixelOf(h.View->GetFBitmap(), sx + 5, sy + 5), 0xFF0000u);
    // The view records the converted picture coordinates in its undo caption.
    EXPECT_EQ(h.View->GetUndoCaptions(0),
              "PointPasteFromClip " + std::to_string(sx + 5) + "," + std::to_string(sy + 5));

    // On the component itself with a client-area selection base it converts them.
    TDarurIdProc proc(nullptr);
    proc.SetAttachedDarurId(h.View);
    h.View->SetSelectionBase(iesbClientArea);
    // Twenty more client pixels are 10 more picture pixels, so the paste lands at sx + 15. This
    // caption keeps the client coordinates as they were given.
    proc.PointPasteFromClip(x + 20, y);
    EXPECT_EQ(PixelOf(h.View->GetFBitmap(), sx + 15, sy + 5), 0xFF0000u);
    EXPECT_EQ(proc.GetUndoCaptions(0),
              "PointPasteFromClip " + std::to_string(x + 20) + "," + std::to_string(y));
    h.View->SetSelectionBase(iesbBitmap);
    // With a bitmap base, the point is used as it stands.
    proc.PointPasteFromClip(3, 4);
    EXPECT_EQ(PixelOf(h.View->GetFBitmap(), 3, 4), 0xFF0000u);
}

TEST(Clipboard, SelPasteFromClipStretchFillsTheSelectionsRectangle) {
    CopyUniform(2, 2, CreateRGB(0, 255, 0));
    NoiseView v(20, 20);
    TBitmap before;
    before.Assign(v.Picture());
    // The 2 x 2 clipboard picture is stretched over the 6 x 3 rectangle from (4, 5) to (9, 7);
    // column 10 lies just outside it.
    v.View->Select(4, 5, 9, 7, iespReplace);
    v.View->SelPasteFromClipStretch();
    EXPECT_EQ(PixelOf(v.Picture(), 4, 5), 0x00FF00u);
    EXPECT_EQ(PixelOf(v.Picture(), 9, 7), 0x00FF00u);
    EXPECT_EQ(PixelOf(v.Picture(), 10, 7), PixelOf(&before, 10, 7));
    EXPECT_EQ(v.View->GetUndoCaptions(0), "SelPasteFromClipStretch");
}

namespace {

// A 24-bit DIB of 4 x 3 with its header fields overridden.
std::vector<uint8_t> Dib(int32_t Width, int32_t Height, uint16_t Bits, uint32_t Compression,
                         uint32_t HeaderSize, uint32_t Used, size_t Length) {
    // Fills the block with 0x55 as pixel data, then writes the BITMAPINFOHEADER fields
    // little-endian at their standard offsets: size, width, height, planes, bit count,
    // compression, image size and colours used. Writes past Length are dropped, so a short block
    // carries a cut header.
    std::vector<uint8_t> d(Length, 0x55);
    auto put = [&](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes && at + i < d.size(); ++i)
            d[at + i] = uint8_t(v >> (8 * i));
    };
    put(0, HeaderSize, 4);
    put(4, uint32_t(Width), 4);
    put(8, uint32_t(Height), 4);
    put(12, 1, 2);
    put(14, Bits, 2);
    put(16, Compression, 4);
    put(20, 0, 4);
    put(32, Used, 4);
    return d;
}

} // namespace

// Every DIB is placed in a block of exactly its length; the sanitizer build shows any read past it.
TEST(Clipboard, HostileDibsAreRefusedOrReadWithinTheirBlock) {
    struct Case {
        const char* name;
        std::vector<uint8_t> dib;
        bool pasted;
    };
    // A 4 x 3 DIB of 24 bits has rows of 12 bytes, already a multiple of 4, so 40 + 36 bytes hold
    // it exactly. One of 8 bits adds a 1024-byte table of 256 colours. Each refused case breaks
    // one of these sizes or uses a coding that the paste refuses.
    const Case cases[] = {
        {"whole", Dib(4, 3, 24, 0, 40, 0, 40 + 12 * 3), true},
        {"top-down", Dib(4, -3, 24, 0, 40, 0, 40 + 12 * 3), true},
        {"header past the block", Dib(4, 3, 24, 0, 4000, 0, 40 + 12 * 3), false},
        {"header shorter than the block's header", Dib(4, 3, 24, 0, 40, 0, 20), false},
        {"colour count past the block", Dib(4, 3, 8, 0, 40, 100000, 40 + 1024 + 4 * 3), false},
        {"rows past the block", Dib(4000, 3000, 24, 0, 40, 0, 40 + 12 * 3), false},
        {"one byte short", Dib(4, 3, 24, 0, 40, 0, 40 + 12 * 3 - 1), false},
        {"RLE8", Dib(4, 3, 8, 1, 40, 0, 40 + 1024 + 16), false},
        {"unknown compression", Dib(4, 3, 24, 9, 40, 0, 40 + 12 * 3), false},
        {"bit fields without room for masks", Dib(4, 3, 32, 3, 40, 0, 44), false},
        {"zero width", Dib(0, 3, 24, 0, 40, 0, 40 + 12 * 3), false},
    };
    for (const Case& c : cases) {
        PlaceDib(c.dib);
        TBitmap out;
        out.SetSize(1, 1);
        TDarurIdProc proc(nullptr);
        proc.SetAttachedBitmap(&out);
        proc.PasteFromClipboard();
        // A paste shows as exactly one undo step, and a refused one leaves the picture at 1 x 1.
        EXPECT_EQ(proc.GetUndoCount() == 1, c.pasted) << c.name;
        if (c.pasted) {
            EXPECT_EQ(out.GetWidth(), 4) << c.name;
            EXPECT_EQ(out.GetHeight(), 3) << c.name;
        } else {
            EXPECT_EQ(out.GetWidth(), 1) << c.name;
        }
    }
}

TEST(Clipboard, ClearSelSkipsPolygonsWithoutPointsAndNeverFillsUnclipped) {
    TBitmap b;
    MakeUniform(&b, 10, 10, CreateRGB(0, 0, 0));
    const TPoint square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}, {IEPolygonSeparator, 0}};
    // A count of 0 and a lone break marker are both polygons without points, and neither may fill
    // anything.
    _ClearSel(&b, square, 0, clWhite);
    _ClearSel(&b, square + 4, 1, clWhite);
    EXPECT_EQ(PixelOf(&b, 8, 8), 0u) << "an empty polygon fills nothing";
    // The four corners plus a trailing break marker fill the square, while (8, 8), outside it, is
    // left alone.
    _ClearSel(&b, square, 5, clWhite);
    EXPECT_EQ(PixelOf(&b, 2, 2), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(&b, 8, 8), 0u) << "a list ending in a break marker";
}

TEST(Clipboard, CopyBitmapPolyKeepsTheDestinationsFreshPixelsOutsideThePolygons) {
    TBitmap source, dest;
    MakeNoise(&source, 20, 20);
    const TPoint two[] = {{2, 2},   {6, 2},   {6, 6},   {2, 6},  {IEPolygonSeparator, 0},
                          {10, 10}, {14, 10}, {14, 14}, {10, 14}};
    // Copies the box (2, 2) to (14, 14), which is 12 pixels wide, so destination (x, y) is source
    // (x + 2, y + 2). Destination (6, 1) lies between the two squares and stays white.
    _CopyBitmapPoly(&source, &dest, 2, 2, 14, 14, two, 9);
    EXPECT_EQ(dest.GetWidth(), 12);
    EXPECT_EQ(PixelOf(&dest, 1, 1), PixelOf(&source, 3, 3));
    EXPECT_EQ(PixelOf(&dest, 9, 9), PixelOf(&source, 11, 11));
    EXPECT_EQ(PixelOf(&dest, 6, 1), 0xFFFFFFu);
}

TEST(Clipboard, BitmapCompareXComparesPixelsOfTheSameFormatOnly) {
    TBitmap a, b;
    MakeOneBit(&a, 9, 3, [](int32_t x, int32_t) { return x % 2 == 0; });
    b.Assign(&a);
    EXPECT_TRUE(_BitmapCompareX(&a, &a));
    // The padding after the ninth pixel differs: the pixels don't.
    static_cast<uint8_t*>(b.GetScanLine(1))[1] ^= 0x7F;
    EXPECT_TRUE(_BitmapCompareX(&a, &b));
    static_cast<uint8_t*>(b.GetScanLine(1))[1] ^= 0x80;
    EXPECT_FALSE(_BitmapCompareX(&a, &b));
    TBitmap wide;
    MakeNoise(&wide, 9, 3);
    TBitmap eight;
    eight.Assign(&wide);
    eight.SetPixelFormat(pf8bit);
    EXPECT_FALSE(_BitmapCompareX(&eight, &wide)) << "different pixel formats";
    // A 24-bit and a 1-bit picture differ in format, as do the 9 x 4 24-bit and 9 x 3 1-bit
    // pictures below.
    EXPECT_FALSE(_BitmapCompareX(&wide, &a));
    wide.SetSize(9, 4);
    EXPECT_FALSE(_BitmapCompareX(&wide, &b));
}
