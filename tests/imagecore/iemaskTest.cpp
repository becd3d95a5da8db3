#include "imagecore/iemask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TPoint> Square(int32_t x, int32_t y, int32_t size) {
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

int32_t CountSet(const TIEMask& m) {
    int32_t n = 0;
    for (int32_t y = 0; y < m.GetHeight(); ++y)
        for (int32_t x = 0; x < m.GetWidth(); ++x) n += m.IsPointInside(x, y);
    return n;
}

}  // namespace

TEST(TIEMask, PixelsAndTheBoundingBox) {
    TIEMask m;
    EXPECT_TRUE(m.IsEmpty());
    m.AllocateBits(10, 10, 1);
    m.SetPixel(0, 0, 0);
    EXPECT_TRUE(m.IsEmpty());
    m.SetPixel(3, 4, 1);
    EXPECT_EQ(m.GetPixel(3, 4), 16);
    EXPECT_EQ((TRect{m.GetX1(), m.GetY1(), m.GetX2(), m.GetY2()}), (TRect{3, 4, 3, 4}));
    EXPECT_EQ(m.GetPixel(-1, 4), 0);
    m.SetPixel(30, 4, 1);  // outside: ignored
    EXPECT_EQ(m.GetX2(), 3);
    EXPECT_EQ(m.GetScanLine(9), m.GetBits()) << "rows are stored bottom-up";
}

TEST(TIEMask, RowLengthsAndTheFullFlag) {
    TIEMask m;
    m.AllocateBits(10, 5, 1);
    EXPECT_EQ(m.GetRowLen(), 4);
    m.AllocateBits(10, 5, 8);
    EXPECT_EQ(m.GetRowLen(), 10);
    EXPECT_FALSE(m.GetFull());
    m.Fill(255);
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
    std::vector<TPoint> tri = {{0, 0}, {10, 0}, {0, 10}};
    m.DrawPolygon(1, tri.data(), 3);
    EXPECT_EQ((TRect{m.GetX1(), m.GetY1(), m.GetX2(), m.GetY2()}), (TRect{0, 0, 9, 9}));
    for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(m.IsPointInside(x, 0), x <= 9) << x;
    for (int32_t y = 0; y < 12; ++y) EXPECT_EQ(m.IsPointInside(0, y), y <= 9) << y;
    EXPECT_EQ(CountSet(m), 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2 + 1);
}

TEST(TIEMask, SeparatedPolygonsAreFilledApart) {
    TIEMask m;
    m.AllocateBits(30, 10, 8);
    std::vector<TPoint> pts = Square(1, 1, 4);
    pts.push_back({TIEMask::PolygonSeparator, 0});
    for (TPoint p : Square(20, 2, 5)) pts.push_back(p);
    m.DrawPolygon(200, pts.data(), int32_t(pts.size()));
    EXPECT_EQ(CountSet(m), 16 + 25);
    EXPECT_EQ(m.GetPixel(10, 3), 0) << "the squares are not joined";
    EXPECT_EQ(m.GetPixel(22, 4), 200);
    EXPECT_EQ((TRect{m.GetX1(), m.GetY1(), m.GetX2(), m.GetY2()}), (TRect{1, 1, 24, 6}));
}

TEST(TIEMask, LinesOutsideTheMaskAreSkippedAndEmptyPolygonsKeepTheBox) {
    TIEMask m;
    m.AllocateBits(8, 8, 1);
    EXPECT_EQ(m.DrawHorizontalLine(1, 0, 7, -1), 0);
    EXPECT_EQ(m.DrawHorizontalLine(1, 0, 7, 8), 0);
    EXPECT_EQ(CountSet(m), 0) << "rows beyond the mask are not drawn on its edge rows";
    EXPECT_EQ(m.DrawHorizontalLine(1, -5, 50, 2), 8);
    m.SetPixel(2, 2, 1);
    std::vector<TPoint> below = Square(0, 20, 4);
    m.DrawPolygon(1, below.data(), 4);
    EXPECT_FALSE(m.IsEmpty());
    EXPECT_EQ(m.GetX1(), 2);
}

TEST(TIEMask, TranslateLimitsOrCutsTheMove) {
    TIEMask m;
    m.AllocateBits(20, 4, 1);
    for (int32_t x = 2; x <= 6; ++x) m.SetPixel(x, 1, 1);
    int32_t dx = -5, dy = 0;
    TIEMask copy;
    copy.Assign(&m);
    copy.TranslateBitmap(dx, dy, false);
    EXPECT_EQ(dx, -2);
    EXPECT_EQ(copy.GetX1(), 0);
    EXPECT_EQ(CountSet(copy), 5);

    dx = -5;
    m.TranslateBitmap(dx, dy, true);
    EXPECT_EQ(dx, -5);
    EXPECT_EQ(CountSet(m), 2) << "the three leftmost columns are dropped";
    EXPECT_TRUE(m.IsPointInside(0, 1));
    EXPECT_TRUE(m.IsPointInside(1, 1));
}

TEST(TIEMask, NegativeOfAFullMaskIsEmpty) {
    TIEMask m;
    m.AllocateBits(11, 3, 1);
    for (int32_t y = 0; y < 3; ++y) m.DrawHorizontalLine(1, 0, 10, y);
    m.SetPixel(0, 0, 1);
    m.Negative();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(CountSet(m), 0);
    m.SetPixel(4, 1, 1);
    m.Negative();
    EXPECT_EQ(CountSet(m), 32);
    EXPECT_EQ((TRect{m.GetX1(), m.GetY1(), m.GetX2(), m.GetY2()}), (TRect{0, 0, 10, 2}));
}
