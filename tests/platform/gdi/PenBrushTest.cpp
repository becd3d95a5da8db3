// Geometric pens with end caps and joins, DIB pattern brushes, poly-polygons and the constant-alpha
// AlphaBlend: the drawing calls the metafile player needs beyond the forms'.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/gdi/GdiFixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0;

struct Sheet : WhiteDib {
    Sheet(int32_t w = 40, int32_t h = 40) : WhiteDib(w, h) {}
};

HPEN Geometric(uint32_t caps, uint32_t width) {
    const LOGBRUSH lb{BS_SOLID, RGB(0, 0, 0), 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | caps, width, &lb, 0, nullptr);
}

void Line(HDC dc, HPEN pen, std::vector<POINT> pts) {
    HGDIOBJ old = SelectObject(dc, pen);
    Polyline(dc, pts.data(), int32_t(pts.size()));
    SelectObject(dc, old);
    DeleteObject(pen);
}

} // namespace

TEST(GeometricPen, EndCapsEndAtTheEndPointOrHalfTheWidthBeyondIt) {
    // A horizontal 6-pixel line from x 10 to x 30: rows 17 to 22, and columns 10 to 29 with flat caps.
    struct Case {
        uint32_t cap;
        int32_t first, last; // leftmost and rightmost black columns on the line's row
    };
    // Round caps (with round joins) are the discs every wide pen stamps along its line.
    for (Case c :
         {Case{PS_ENDCAP_FLAT, 10, 29}, Case{PS_ENDCAP_SQUARE, 7, 32}, Case{PS_ENDCAP_ROUND, 8, 32}}) {
        Sheet s;
        Line(s.dc, Geometric(c.cap, 6), {{10, 20}, {30, 20}});
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < s.width; ++x)
            if (s.Raw(x, 20) == kBlack) last = x, first = first < 0 ? x : first;
        EXPECT_EQ(first, c.first) << c.cap;
        EXPECT_EQ(last, c.last) << c.cap;
        // Six rows thick in the middle of the line.
        int32_t rows = 0;
        for (int32_t y = 0; y < s.height; ++y)
            rows += s.Raw(20, y) == kBlack;
        EXPECT_EQ(rows, 6) << c.cap;
    }
    // Round caps are round: the corner of the square cap stays white.
    Sheet round, square;
    Line(round.dc, Geometric(PS_ENDCAP_ROUND, 6), {{10, 20}, {30, 20}});
    Line(square.dc, Geometric(PS_ENDCAP_SQUARE, 6), {{10, 20}, {30, 20}});
    EXPECT_EQ(square.Raw(7, 17), kBlack);
    EXPECT_EQ(round.Raw(7, 17), kWhite);
}

TEST(GeometricPen, JoinsFillTheOuterCornerAsTheirStyleSays) {
    // A right angle at (20, 20) of a 10-pixel pen: the mitre fills the outer corner square, the bevel
    // cuts it diagonally, the round join in between.
    auto corner = [](uint32_t join) {
        Sheet s;
        Line(s.dc, Geometric(PS_ENDCAP_FLAT | join, 10), {{5, 20}, {20, 20}, {20, 35}});
        return s.Count(kBlack);
    };
    const int32_t mitre = corner(PS_JOIN_MITER), round = corner(PS_JOIN_ROUND), bevel = corner(PS_JOIN_BEVEL);
    EXPECT_GT(mitre, round);
    EXPECT_GT(round, bevel);
    Sheet s;
    Line(s.dc, Geometric(PS_ENDCAP_FLAT | PS_JOIN_MITER, 10), {{5, 20}, {20, 20}, {20, 35}});
    EXPECT_EQ(s.Raw(24, 16), kBlack); // the outer corner of the mitre
    Sheet b;
    Line(b.dc, Geometric(PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 10), {{5, 20}, {20, 20}, {20, 35}});
    EXPECT_EQ(b.Raw(24, 16), kWhite);
}

TEST(GeometricPen, AOneTimeWideGeometricPenIsACosmeticOne) {
    Sheet a, b;
    Line(a.dc, Geometric(PS_ENDCAP_FLAT, 1), {{3, 3}, {30, 17}});
    Line(b.dc, CreatePen(PS_SOLID, 1, 0), {{3, 3}, {30, 17}});
    EXPECT_EQ(a.Hash(), b.Hash());
    LOGPEN lp{};
    HPEN pen = Geometric(PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 7);
    GetObject(pen, sizeof lp, &lp);
    EXPECT_EQ(lp.lopnWidth.X, 7);
    EXPECT_EQ(lp.lopnStyle, PS_SOLID);
    DeleteObject(pen);
}

TEST(DIBPatternBrush, TilesItsOwnColoursFromTheBrushOrigin) {
    // A 2 x 2 1-bit DIB whose table is red and green: a monochrome pattern bitmap would take the text
    // and background colours instead.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
        uint32_t rows[2];
    } dib{};
    dib.h = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 1, BI_RGB, 8, 0, 0, 2, 0};
    dib.colors[0] = {0, 0, 255, 0};         // red
    dib.colors[1] = {0, 255, 0, 0};         // green
    dib.rows[0] = 0x40, dib.rows[1] = 0x80; // bottom row 0 1, top row 1 0
    HBRUSH brush = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
    ASSERT_NE(brush, nullptr);
    LOGBRUSH lb{};
    GetObject(brush, sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, BS_DIBPATTERNPT);
    Sheet s(6, 4);
    SetTextColor(s.dc, RGB(0, 0, 255));
    RECT r{0, 0, 6, 4};
    FillRect(s.dc, &r, brush);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(s.Raw(x, y), ((x + y) % 2 == 0) ? 0x00FF00u : 0xFF0000u) << x << "," << y;
    DeleteObject(brush);
}

TEST(PolyPolygon, FillsItsRingsTogetherByTheFillMode) {
    // Two nested squares: alternate leaves a hole, winding (same direction) fills it.
    const POINT pts[] = {{2, 2}, {30, 2}, {30, 30}, {2, 30}, {10, 10}, {22, 10}, {22, 22}, {10, 22}};
    const int32_t counts[] = {4, 4};
    for (int32_t mode : {ALTERNATE, WINDING}) {
        Sheet s;
        SelectObject(s.dc, GetStockObject(NULL_PEN));
        SelectObject(s.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(s.dc, mode);
        ASSERT_TRUE(PolyPolygon(s.dc, pts, counts, 2));
        EXPECT_EQ(s.Raw(5, 5), kBlack);
        EXPECT_EQ(s.Raw(16, 16), mode == ALTERNATE ? kWhite : kBlack);
        EXPECT_EQ(s.Count(kBlack), mode == ALTERNATE ? 28 * 28 - 12 * 12 : 28 * 28);
    }
}

TEST(AlphaBlend, MixesAConstantAlphaAndRefusesWhatItDoesNotDraw) {
    Sheet dst(8, 4), src(4, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            src.SetRaw(x, y, 0x0000FF); // blue over white
    const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(AlphaBlend(dst.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2, half));
    // (255 x 127 + 128 / 2) / 255 per channel: 255 * 127 / 255 = 127 for red and green, blue stays 255.
    EXPECT_EQ(dst.Raw(0, 0), 0x7F7FFFu);
    EXPECT_EQ(dst.Raw(7, 3), 0x7F7FFFu);
    const BLENDFUNCTION opaque{AC_SRC_OVER, 0, 255, 0}, none{AC_SRC_OVER, 0, 0, 0};
    Sheet a(4, 2), b(4, 2);
    AlphaBlend(a.dc, 0, 0, 4, 2, src.dc, 0, 0, 4, 2, opaque);
    AlphaBlend(b.dc, 0, 0, 4, 2, src.dc, 0, 0, 4, 2, none);
    EXPECT_EQ(a.Raw(2, 1), 0x0000FFu);
    EXPECT_EQ(b.Raw(2, 1), kWhite);
    // Clipped like any drawing.
    Sheet c(8, 4);
    IntersectClipRect(c.dc, 0, 0, 4, 4);
    AlphaBlend(c.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2, opaque);
    EXPECT_EQ(c.Raw(3, 0), 0x0000FFu);
    EXPECT_EQ(c.Raw(4, 0), kWhite);
    const BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2, perPixel));
    EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 8, 4, src.dc, 2, 0, 4, 2, opaque)); // the source leaves src
    EXPECT_FALSE(AlphaBlend(dst.dc, 8, 0, -8, 4, src.dc, 0, 0, 4, 2, opaque));
}
