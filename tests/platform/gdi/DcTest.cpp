#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "tests/platform/gdi/GdiFixture.h"

TEST(DeviceContext, SaveAndRestoreBringBackObjectsColoursAndClip) {
    TestDib d(10, 10, 32);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    int32_t saved = SaveDC(d.dc);
    EXPECT_EQ(saved, 1);
    HGDIOBJ oldBrush = SelectObject(d.dc, red);
    SetTextColor(d.dc, RGB(1, 2, 3));
    SetBkMode(d.dc, TRANSPARENT);
    IntersectClipRect(d.dc, 0, 0, 2, 2);
    SetViewportOrgEx(d.dc, 5, 5, nullptr);
    EXPECT_EQ(SaveDC(d.dc), 2);
    SetTextColor(d.dc, RGB(9, 9, 9));
    EXPECT_TRUE(RestoreDC(d.dc, -1));
    EXPECT_EQ(GetTextColor(d.dc), RGB(1, 2, 3));
    EXPECT_TRUE(RestoreDC(d.dc, saved));
    EXPECT_EQ(GetCurrentObject(d.dc, OBJ_BRUSH), oldBrush);
    EXPECT_EQ(GetTextColor(d.dc), 0u);
    EXPECT_EQ(GetBkMode(d.dc), OPAQUE);
    RECT box;
    EXPECT_EQ(GetClipBox(d.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
    POINT org;
    GetViewportOrgEx(d.dc, &org);
    EXPECT_EQ(org, (POINT{0, 0}));
    EXPECT_FALSE(RestoreDC(d.dc, 1)); // already popped
    DeleteObject(red);
}

TEST(DeviceContext, ClipRectanglesIntersectAndExclude) {
    TestDib d(20, 20, 32);
    IntersectClipRect(d.dc, 2, 2, 12, 12);
    ExcludeClipRect(d.dc, 4, 4, 8, 8);
    RECT box;
    EXPECT_EQ(GetClipBox(d.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{2, 2, 12, 12}));
    EXPECT_TRUE(PtVisible(d.dc, 3, 3));
    EXPECT_FALSE(PtVisible(d.dc, 5, 5));
    EXPECT_FALSE(PtVisible(d.dc, 12, 3));
    PatBlt(d.dc, 0, 0, 20, 20, WHITENESS);
    EXPECT_EQ(d.Raw(5, 5), 0u);
    EXPECT_EQ(d.Raw(3, 3), 0xFFFFFFFFu);
    HRGN r = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetClipRgn(d.dc, r), 1);
    EXPECT_FALSE(PtInRegion(r, 5, 5));
    SelectClipRgn(d.dc, nullptr);
    EXPECT_EQ(GetClipRgn(d.dc, r), 0);
    DeleteObject(r);
}

TEST(DeviceContext, ObjectsDeletedWhileSelectedLiveUntilDeselected) {
    TestDib d(4, 4, 32);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(d.dc, blue);
    EXPECT_TRUE(DeleteObject(blue));
    RECT r{0, 0, 4, 4};
    PatBlt(d.dc, 0, 0, 4, 4, PATCOPY); // the brush is still usable
    EXPECT_EQ(d.Raw(1, 1), 0x0000FFu);
    SelectObject(d.dc, old);                                // frees it
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))); // stock objects ignore deletion
    FillRect(d.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(d.Raw(1, 1), 0xFFFFFFu);
}

TEST(DeviceContext, RegionsAndBitmapsWorkOnAnotherThread) {
    uint32_t pixel = 0;
    std::thread([&] {
        TestDib d(8, 8, 24);
        HRGN rgn = CreateEllipticRgn(0, 0, 8, 8);
        SelectClipRgn(d.dc, rgn);
        PatBlt(d.dc, 0, 0, 8, 8, WHITENESS);
        pixel = d.Raw(4, 4) + d.Raw(0, 0);
        DeleteObject(rgn);
    }).join();
    EXPECT_EQ(pixel, 0xFFFFFFu);
}

TEST(DeviceContext, CapsAndCompatibleBitmaps) {
    HDC screen = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(screen, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE, 0);
    // A fresh memory context stands for the screen; one holding a monochrome bitmap makes monochrome ones.
    HBITMAP deep = CreateCompatibleBitmap(screen, 5, 5);
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(deep, sizeof ds, &ds), int32_t(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 20);
    EXPECT_NE(ds.dsBm.bmBits, nullptr);
    TestDib oneBit(2, 2, 1);
    HBITMAP mono = CreateCompatibleBitmap(oneBit.dc, 5, 5);
    GetObject(mono, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 1);
    DeleteObject(mono);
    DeleteObject(deep);
    DeleteDC(screen);
}

TEST(DeviceContext, PalettesAreKeptButChangeNothingOnTrueColour) {
    struct {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } lp{};
    lp.head.palVersion = 0x300;
    lp.head.palNumEntries = 3;
    PALETTEENTRY* e = lp.head.palPalEntry;
    e[0] = {255, 0, 0, 0}, e[1] = {0, 255, 0, 0}, e[2] = {0, 0, 255, 0};
    HPALETTE pal = CreatePalette(&lp.head);
    ASSERT_NE(pal, nullptr);
    TestDib d(2, 2, 32);
    HPALETTE old = SelectPalette(d.dc, pal, false);
    EXPECT_NE(old, nullptr);
    EXPECT_EQ(RealizePalette(d.dc), 0u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(10, 240, 0)), 1u);
    PALETTEENTRY back[3];
    EXPECT_EQ(GetPaletteEntries(pal, 0, 3, back), 3u);
    EXPECT_EQ(back[2].peBlue, 255);
    SelectPalette(d.dc, old, false);
    DeleteObject(pal);
}

TEST(DibCalls, StretchDIBitsCountsSourceRowsFromTheBottom) {
    // A 2 x 4 bottom-up 24-bit DIB whose rows (in memory order, bottom first) hold 0, 1, 2, 3.
    uint8_t bits[4][8] = {};
    for (int r = 0; r < 4; ++r)
        bits[r][0] = bits[r][3] = uint8_t(r);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    TestDib d(2, 4, 24);
    // Source rows 1 and 2 counted from the bottom are rows 2 and 1 from the top, drawn upright.
    EXPECT_EQ(StretchDIBits(d.dc, 0, 0, 2, 2, 0, 1, 2, 2, bits, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(d.Raw(0, 0), 2u);
    EXPECT_EQ(d.Raw(0, 1), 1u);
    // The whole picture upright and enlarged twice vertically into 8 rows of a second picture.
    TestDib tall(2, 8, 24);
    StretchDIBits(tall.dc, 0, 0, 2, 8, 0, 0, 2, 4, bits, &bi, DIB_RGB_COLORS, SRCCOPY);
    std::string col;
    for (int32_t y = 0; y < 8; ++y)
        col += std::to_string(tall.Raw(0, y));
    EXPECT_EQ(col, "33221100");
    // SetDIBitsToDevice: a 1:1 copy of the lower two rows, placed at the top.
    TestDib d2(2, 4, 24);
    SetDIBitsToDevice(d2.dc, 0, 0, 2, 2, 0, 0, 0, 4, bits, &bi, DIB_RGB_COLORS);
    EXPECT_EQ(d2.Raw(0, 0), 1u);
    EXPECT_EQ(d2.Raw(0, 1), 0u);
    EXPECT_EQ(StretchDIBits(d.dc, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, &bi, DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(DibCalls, CoordinatesAtTheEdgesOfTheIntegerRangeDrawOnlyWhatTheSourceHolds) {
    // The same 2 x 4 bottom-up DIB of rows 0..3; each call's rows or columns lie near the ends of the
    // 32-bit range, where a 32-bit sum would wrap. The destination is 4 x 4, filled with 9.
    uint8_t bits[4][8] = {};
    for (int r = 0; r < 4; ++r)
        bits[r][0] = bits[r][3] = uint8_t(r);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    struct Case {
        int32_t x, y, cx, cy, xs, ys, cxs, cys;
        const char* column0; // destination column 0 afterwards, top to bottom
    };
    const Case cases[] = {
        {0, 0, 4, 4, 0, -2147483646, 2, 2, "9999"},
        {0, 0, 4, 4, 0, -2147483647, 2, -2147483647, "9999"},
        {0, 0, 4, 4, 0, 2147483647, 2, INT32_MIN, "9999"},
        {0, 0, 4, 4, INT32_MIN, 0, 2, 4, "9999"},
        {INT32_MIN, 0, INT32_MAX, 4, 0, 0, 2, 4, "9999"},
        {2147483647, 2147483647, 4, 4, 0, 0, 2, 4, "9999"},
        {0, 0, 4, 4, 0, 0, 2, 4, "3210"}, // the plain call, for comparison
    };
    for (const Case& c : cases) {
        TestDib d(4, 4, 24);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                d.SetRaw(x, y, 9);
        StretchDIBits(d.dc, c.x, c.y, c.cx, c.cy, c.xs, c.ys, c.cxs, c.cys, bits, &bi, DIB_RGB_COLORS, SRCCOPY);
        std::string col;
        for (int32_t y = 0; y < 4; ++y)
            col += std::to_string(d.Raw(0, y));
        EXPECT_EQ(col, c.column0) << c.x << " " << c.y << " " << c.xs << " " << c.ys << " " << c.cys;
    }
}

TEST(DibCalls, GetDIBitsConvertsAndDescribes) {
    TestDib d(3, 2, 32);
    d.SetRaw(0, 0, 0xFFFFFF);
    d.SetRaw(1, 1, 0x0000FF);
    BITMAPINFO256 bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_EQ(GetDIBits(d.dc, d.bmp, 0, 2, nullptr, bi.info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(bi.bmiHeader.biBitCount, 32);
    EXPECT_EQ(bi.bmiHeader.biWidth, 3);
    EXPECT_EQ(bi.bmiHeader.biSizeImage, 24u);
    bi.bmiHeader.biBitCount = 24;
    uint8_t rows[2][12] = {};
    EXPECT_EQ(GetDIBits(d.dc, d.bmp, 0, 2, rows, bi.info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows[1][0], 255); // the top row is the second in a bottom-up buffer
    EXPECT_EQ(rows[0][3], 255);
    bi.bmiHeader.biBitCount = 1;
    uint8_t mono[2][4] = {};
    EXPECT_EQ(GetDIBits(d.dc, d.bmp, 0, 2, mono, bi.info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(mono[1][0], 0x80); // white is 1 in the black and white table written back
    EXPECT_EQ(bi.bmiColors[1].rgbRed, 255);
}

TEST(Lines, ALineCutByTheSurfaceKeepsThePixelsAndDashesOfTheWholeLine) {
    // The same lines drawn onto a large surface and onto a small window of it (through the viewport
    // origin): the window shows exactly the large surface's pixels, though the lines start and end far
    // outside it.
    const TPoint lines[][2] = {{{5, 7}, {590, 250}},   {{590, 10}, {3, 290}},  {{100, 2}, {140, 297}},
                               {{300, 295}, {280, 1}}, {{10, 10}, {290, 290}}, {{599, 150}, {0, 151}}};
    const int32_t ox = 250, oy = 120;
    for (uint32_t style : {PS_SOLID, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT}) {
        for (int32_t width : {1, 3}) {
            TestDib big(600, 300, 32), small(37, 23, 32);
            std::memset(big.bits, 0xFF, size_t(big.stride) * big.height);
            std::memset(small.bits, 0xFF, size_t(small.stride) * small.height);
            SetViewportOrgEx(small.dc, -ox, -oy, nullptr);
            HPEN pen = CreatePen(int32_t(style), width, RGB(0, 0, 128));
            for (HDC dc : {big.dc, small.dc}) {
                SelectObject(dc, pen);
                SetBkColor(dc, RGB(200, 0, 0));
                for (const auto& l : lines) {
                    MoveToEx(dc, l[0].X, l[0].Y, nullptr);
                    LineTo(dc, l[1].X, l[1].Y);
                }
                SelectObject(dc, GetStockObject(BLACK_PEN));
            }
            for (int32_t y = 0; y < small.height; ++y)
                for (int32_t x = 0; x < small.width; ++x)
                    ASSERT_EQ(small.Raw(x, y), big.Raw(x + ox, y + oy))
                        << "style " << style << " width " << width << " at " << x << "," << y;
            DeleteObject(pen);
        }
    }
    // Ends two thousand million pixels away: the line still crosses the surface.
    TestDib d(16, 4, 8);
    std::memset(d.bits, 0xFF, size_t(d.stride) * d.height);
    MoveToEx(d.dc, -2000000000, 1, nullptr);
    LineTo(d.dc, 2000000000, 1);
    EXPECT_EQ(RowText(d, 1), "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(d.Raw(3, 0), 255u);
}
