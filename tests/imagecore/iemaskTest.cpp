/*
 * Tests the selection mask, a 1-bit or 8-bit bitmap with rows stored bottom-up and a bounding box
 * that follows the pixels set. Polygons are filled row by row, and the tests pin down which edge
 * rows and columns count, how separated parts are handled and what happens with coordinates near
 * the 32-bit limits. Translation, negation, blending a source bitmap through the mask, and
 * inverting and outlining on a canvas are checked by reading pixels back.
 */
#include "imagecore/iemask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lists the four corners clockwise from (x, y); when filled, the square covers size x size pixels,
// because its far edges are left out.
std::vector<TPoint> Square(int32_t x, int32_t y, int32_t size) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

// Counts the points the mask reports inside, over every pixel.
int32_t CountSet(const TIEMask& m) {
    int32_t n = 0;
    for (int32_t y = 0; y < m.GetHeight(); ++y)
        for (int32_t x = 0; x < m.GetWidth(); ++x)
            n += m.IsPointInside(x, y);
    return n;
}

} // namespace

TEST(TIEMask, PixelsAndTheBoundingBox) {
    TIEMask m;
    EXPECT_TRUE(m.IsEmpty());
    m.AllocateBits(10, 10, 1);
    // Writing 0 to a fresh mask keeps it empty.
    m.SetPixel(0, 0, 0);
    EXPECT_TRUE(m.IsEmpty());
    m.SetPixel(3, 4, 1);
    EXPECT_EQ(m.GetPixel(3, 4), 16);
    // The box holds inclusive corners, here those of the single set pixel.
    EXPECT_EQ((TRect{m.GetX1(), m.GetY1(), m.GetX2(), m.GetY2()}), (TRect{3, 4, 3, 4}));
    EXPECT_EQ(m.GetPixel(-1, 4), 0);
    m.SetPixel(30, 4, 1); // outside: ignored
    EXPECT_EQ(m.GetX2(), 3);
    // The scanline of the last row is the start of the bits buffer.
    EXPECT_EQ(m.GetScanLine(9), m.GetBits()) << "rows are stored bottom-up";
}

TEST(TIEMask, RowLengthsAndTheFullFlag) {
    TIEMask m;
    m.AllocateBits(10, 5, 1);
    // A 1-bit row of 10 pixels needs 2 bytes, rounded up to 4.
    EXPECT_EQ(m.GetRowLen(), 4);
    m.AllocateBits(10, 5, 8);
    // An 8-bit row is 10 bytes and is not rounded up to a multiple of 4.
    EXPECT_EQ(m.GetRowLen(), 10);
    EXPECT_FALSE(m.GetFull());
    m.Fill(255);
    // Full holds only while every pixel is 255, and a single 254 clears it.
    EXPECT_TRUE(m.GetFull());
    m.SetPixel(1, 1, 254);
    EXPECT_FALSE(m.GetFull());
    m.Fill(0);
    EXPECT_FALSE(m.GetFull());
    EXPECT_EQ(m.GetPixel(1, 1), 0);
}

TEST(TIEMask, TriangleCoversRowsAboveItsLowestVertex) {
    TIEMask m;
    m.AllocateBits(20, 20, 1);
    // The right angle sits at (0, 0), and the vertices at 10 fall outside the filled area.
    std::vector<TPoint> tri = {{0, 0}, {10, 0}, {0, 10}};
    m.DrawPolygon(1, tri.data(), 3);
    EXPECT_EQ((TRect{m.GetX1(), m.GetY1(), m.GetX2(), m.GetY2()}), (TRect{0, 0, 9, 9}));
    for (int32_t x = 0; x < 12; ++x)
        EXPECT_EQ(m.IsPointInside(x, 0), x <= 9) << x;
    for (int32_t y = 0; y < 12; ++y)
        EXPECT_EQ(m.IsPointInside(0, y), y <= 9) << y;
    // Row y covers columns 0 to 9 - y, so rows 0 to 9 give 10 + 9 + ... + 1 = 55 pixels.
    EXPECT_EQ(CountSet(m), 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1);
}

TEST(TIEMask, SeparatedPolygonsAreFilledApart) {
    TIEMask m;
    m.AllocateBits(30, 10, 8);
    std::vector<TPoint> pts = Square(1, 1, 4);
    // A point whose x is PolygonSeparator ends the first polygon, so the next square starts a new
    // one.
    pts.push_back({TIEMask::PolygonSeparator, 0});
    for (TPoint p : Square(20, 2, 5))
        pts.push_back(p);
    m.DrawPolygon(200, pts.data(), int32_t(pts.size()));
    // A 4 x 4 square from (1, 1) and a 5 x 5 square from (20, 2) make 41 pixels in all.
    EXPECT_EQ(CountSet(m), 16 + 25);
    EXPECT_EQ(m.GetPixel(10, 3), 0) << "the squares are not joined";
    EXPECT_EQ(m.GetPixel(22, 4), 200);
    // The box spans both squares, columns 1 to 24 and rows 1 to 6.
    EXPECT_EQ((TRect{m.GetX1(), m.GetY1(), m.GetX2(), m.GetY2()}), (TRect{1, 1, 24, 6}));
}

TEST(TIEMask, LinesOutsideTheMaskAreSkippedAndEmptyPolygonsKeepTheBox) {
    TIEMask m;
    m.AllocateBits(8, 8, 1);
    // Rows -1 and 8 lie outside the 8-row mask, so the call returns a drawn count of 0.
    EXPECT_EQ(m.DrawHorizontalLine(1, 0, 7, -1), 0);
    EXPECT_EQ(m.DrawHorizontalLine(1, 0, 7, 8), 0);
    EXPECT_EQ(CountSet(m), 0) << "rows beyond the mask are not drawn on its edge rows";
    // The line from -5 to 50 is clipped to the 8 columns of row 2.
    EXPECT_EQ(m.DrawHorizontalLine(1, -5, 50, 2), 8);
    m.SetPixel(2, 2, 1);
    std::vector<TPoint> below = Square(0, 20, 4);
    // A square wholly below the mask sets nothing and leaves the box as it was.
    m.DrawPolygon(1, below.data(), 4);
    EXPECT_FALSE(m.IsEmpty());
    EXPECT_EQ(m.GetX1(), 2);
}

// Vertices far outside the mask (the whole 32-bit range) neither overflow nor walk the rows outside:
// a huge rectangle fills exactly the mask, a slanted edge from far above still crosses it where it
// should, and a polygon far below draws nothing.
TEST(TIEMask, PolygonsReachingFarBeyondTheMaskStayExact) {
    TIEMask m;
    m.AllocateBits(20, 10, 8);
    // Each coordinate is ±2,000,000,000, so the differences between vertices reach 4,000,000,000,
    // beyond the int32 range.
    const std::vector<TPoint> huge = {{-2000000000, -2000000000},
                                      {2000000000, -2000000000},
                                      {2000000000, 2000000000},
                                      {-2000000000, 2000000000}};
    m.DrawPolygon(9, huge.data(), 4);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(m.GetPixel(x, y), 9) << x << "," << y;

    // The triangle (0, -1000000000), (2000000000, 1000000000), (0, 1000000000): its slanted edge
    // runs one column per row, so row y is covered from column 0 up to y + 1000000000 - 1.
    TIEMask t;
    t.AllocateBits(20, 10, 8);
    const std::vector<TPoint> slant = {{0, -1000000000}, {2000000000, 1000000000}, {0, 1000000000}};
    t.DrawPolygon(5, slant.data(), 3);
    // At row 0 the edge lies at column 1,000,000,000 - 1, far to the right of the mask, so column
    // 19 is filled.
    EXPECT_EQ(t.GetPixel(19, 0), 5);
    TIEMask narrow;
    narrow.AllocateBits(20, 10, 8);
    // The edge from (0, -1,000,000,000) to (12, 10) reaches x = 12 only at row 10; in rows 0 to 9
    // it lies just short of 12, so the 12 columns 0 to 11 are covered.
    const std::vector<TPoint> steep = {{0, -1000000000}, {12, 10}, {0, 10}};
    narrow.DrawPolygon(5, steep.data(), 3);
    for (int32_t y = 0; y < 10; ++y) {
        int32_t covered = 0;
        for (int32_t x = 0; x < 20; ++x)
            covered += narrow.GetPixel(x, y) != 0;
        EXPECT_EQ(covered, 12) << "row " << y << ": the edge is still at x = 12 here";
    }

    const std::vector<TPoint> below = {{0, 1000000000}, {10, 2000000000}, {0, 2000000000}};
    TIEMask e;
    e.AllocateBits(20, 10, 1);
    // All vertices lie below row 9, so nothing is filled.
    e.DrawPolygon(1, below.data(), 3);
    EXPECT_TRUE(e.IsEmpty());
}

TEST(TIEMask, TranslateLimitsOrCutsTheMove) {
    TIEMask m;
    m.AllocateBits(20, 4, 1);
    // Sets five pixels, columns 2 to 6 of row 1.
    for (int32_t x = 2; x <= 6; ++x)
        m.SetPixel(x, 1, 1);
    int32_t dx = -5, dy = 0;
    TIEMask copy;
    copy.Assign(&m);
    // Without cutting, the move is reduced until every set pixel stays inside: -5 becomes -2, and
    // the leftmost pixel lands on column 0.
    copy.TranslateBitmap(dx, dy, false);
    EXPECT_EQ(dx, -2);
    EXPECT_EQ(copy.GetX1(), 0);
    EXPECT_EQ(CountSet(copy), 5);

    dx = -5;
    // With cutting, the full -5 is kept: columns 2, 3 and 4 move to -3, -2 and -1 and are dropped,
    // while 5 and 6 land on 0 and 1.
    m.TranslateBitmap(dx, dy, true);
    EXPECT_EQ(dx, -5);
    EXPECT_EQ(CountSet(m), 2) << "the three leftmost columns are dropped";
    EXPECT_TRUE(m.IsPointInside(0, 1));
    EXPECT_TRUE(m.IsPointInside(1, 1));
}

TEST(TIEMask, NegativeOfAFullMaskIsEmpty) {
    TIEMask m;
    m.AllocateBits(11, 3, 1);
    for (int32_t y = 0; y < 3; ++y)
        m.DrawHorizontalLine(1, 0, 10, y);
    // Setting a pixel that is already set changes nothing, and the mask stays full.
    m.SetPixel(0, 0, 1);
    m.Negative();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(CountSet(m), 0);
    m.SetPixel(4, 1, 1);
    // Only (4, 1) was set, so 33 - 1 = 32 pixels are set after negating, and the box covers the
    // whole mask.
    m.Negative();
    EXPECT_EQ(CountSet(m), 32);
    EXPECT_EQ((TRect{m.GetX1(), m.GetY1(), m.GetX2(), m.GetY2()}), (TRect{0, 0, 10, 2}));
}

#include "imagecore/iepixel.h"
#include "platform/vcl/Graphics.h"

TEST(TIEMask, CopyBitmapThroughOneAndEightBitMasks) {
    TBitmap dest, source;
    for (TBitmap* b : {&dest, &source}) {
        b->SetPixelFormat(pf24bit);
        b->SetSize(4, 4);
    }
    dest.GetCanvas()->GetBrush()->SetColor(RGB2TColor(20, 10, 20));
    dest.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    source.GetCanvas()->GetBrush()->SetColor(RGB2TColor(10, 20, 10));
    source.GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    TIEMask m;
    // In an 8-bit mask each value weighs the source against the destination.
    m.AllocateBits(4, 4, 8);
    m.SetPixel(1, 1, 255);
    m.SetPixel(2, 1, 0);
    m.SetPixel(2, 2, 128);
    m.CopyBitmap(&dest, &source, false, false);
    // Green is 10 + floor(10 * 255 / 256) = 19, and red and blue are 20 + floor(-10 * 255 / 256) =
    // 20 - 10 = 10.
    EXPECT_EQ(dest.GetCanvas()->GetPixels(1, 1), RGB2TColor(10, 19, 10)) << "d + floor((s - d) * m / 256)";
    EXPECT_EQ(dest.GetCanvas()->GetPixels(2, 1), RGB2TColor(20, 10, 20)) << "value 0 leaves the destination";
    // The value 128 lands halfway: 20 + floor(-10 * 128 / 256) = 15 and 10 + 5 = 15.
    EXPECT_EQ(dest.GetCanvas()->GetPixels(2, 2), RGB2TColor(15, 15, 15));

    TIEMask sel;
    sel.AllocateBits(4, 4, 1);
    sel.SetPixel(3, 3, 1);
    sel.SetPixel(2, 3, 1);
    TBitmap small;
    small.SetPixelFormat(pf24bit);
    small.SetSize(2, 1);
    // The 2 x 1 destination matches the selection's box from (2, 3) to (3, 3), and its second
    // pixel takes the source colour.
    sel.CopyBitmap(&small, &source, true, false);
    EXPECT_EQ(small.GetCanvas()->GetPixels(1, 0), RGB2TColor(10, 20, 10));
}

TEST(TIEMask, InvertCanvasTwiceRestoresIt) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(8, 8);
    b.GetCanvas()->GetBrush()->SetColor(RGB2TColor(10, 20, 30));
    b.GetCanvas()->FillRect(Rect(0, 0, 8, 8));
    TIEMask m;
    m.AllocateBits(8, 8, 1);
    m.SetPixel(2, 1, 1);
    m.InvertCanvas(b.GetCanvas(), 0, 0, 8, 8, 0, 0, 8, 8);
    // Each channel of the marked pixel becomes 255 minus itself, so 10, 20, 30 give 245, 235, 225.
    EXPECT_EQ(b.GetCanvas()->GetPixels(2, 1), RGB2TColor(245, 235, 225));
    // The unmarked neighbour stays as it was.
    EXPECT_EQ(b.GetCanvas()->GetPixels(3, 1), RGB2TColor(10, 20, 30));
    m.InvertCanvas(b.GetCanvas(), 0, 0, 8, 8, 0, 0, 8, 8);
    EXPECT_EQ(b.GetCanvas()->GetPixels(2, 1), RGB2TColor(10, 20, 30));
}

TEST(TIEMask, OutlineDrawsTheBorderOfASelection) {
    TBitmap b;
    b.SetPixelFormat(pf24bit);
    b.SetSize(20, 20);
    b.GetCanvas()->GetBrush()->SetColor(0);
    b.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
    TIEMask m;
    m.AllocateBits(20, 20, 1);
    std::vector<TPoint> sq = Square(4, 4, 8);
    // The filled square covers columns and rows 4 to 11.
    m.DrawPolygon(1, sq.data(), 4);
    m.DrawOutline(b.GetCanvas(), 0, 0, 20, 20, 0, 0, 20, 20, 0, 0xFFFFFF, 0x0000FF);
    int32_t drawn = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            drawn += b.GetCanvas()->GetPixels(x, y) != 0;
    // An 8 x 8 block has 4 x 8 - 4 = 28 border pixels.
    EXPECT_EQ(drawn, 28) << "the 8 x 8 square's border";
    EXPECT_NE(b.GetCanvas()->GetPixels(4, 4), 0);
    EXPECT_EQ(b.GetCanvas()->GetPixels(6, 6), 0) << "inside stays";
    EXPECT_EQ(b.GetCanvas()->GetPixels(4, 4), 0x0000FF) << "(4 + 4 + 0) mod 8 < 4 takes Color2";
    EXPECT_EQ(b.GetCanvas()->GetPixels(4, 5), 0x0000FF);
    // (4 + 8) mod 8 = 4 is not below 4, so this pixel takes the first colour, white.
    EXPECT_EQ(b.GetCanvas()->GetPixels(4, 8), 0xFFFFFF);
}
