// Golden pixel hashes: a fixed drawing sequence (no text, whose pixels depend on font versions) run on
// every pixel format. Any change of a pixel rule changes a hash; when a change is intended, look at
// the pictures (GOLDEN_DUMP=dir writes them as PPM) and record the new values.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/platform/gdi/GdiFixture.h"

namespace {

// Draws the same sequence through the DC alone, so the resulting pixels depend only on d's depth
// and palette. Every pen, brush and region it creates is deleted before it returns.
void DrawScene(TestDib& d) {
    HDC dc = d.dc;
    RECT all{0, 0, d.width, d.height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));

    // Shapes with solid, hatched and pattern brushes and pens of several widths.
    HPEN navy = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
    HPEN thick = CreatePen(PS_SOLID, 4, RGB(200, 0, 0));
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
    // Builds an 8 x 8 monochrome checker of 2 x 2 squares: (x/2 + y/2) & 1 is 0 at (0,0) and 1 at
    // (2,0). This makes the pattern brush a 1-bit one.
    TestDib tile(8, 8, 1);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            tile.SetRaw(x, y, ((x / 2 + y / 2) & 1));
    HBRUSH pattern = CreatePatternBrush(tile.bmp);
    SelectObject(dc, navy);
    SelectObject(dc, yellow);
    Rectangle(dc, 4, 4, 40, 30);
    Ellipse(dc, 44, 4, 90, 34);
    RoundRect(dc, 94, 4, 140, 34, 16, 12);
    SelectObject(dc, hatch);
    // With a TRANSPARENT background the gaps between the hatch lines keep the grey beneath. The
    // OPAQUE white set next fills those gaps for the Pie, which still uses the hatch brush.
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, 144, 4, 180, 34);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 255));
    Pie(dc, 4, 40, 44, 80, 44, 40, 4, 60);
    SelectObject(dc, pattern);
    SetTextColor(dc, RGB(0, 0, 255));
    Chord(dc, 48, 40, 88, 80, 88, 60, 48, 40);
    // Arc only outlines, so the 4-pixel red pen is the only thing it draws.
    SelectObject(dc, thick);
    Arc(dc, 92, 40, 132, 80, 132, 60, 92, 60);
    SelectObject(dc, yellow);
    // WINDING fills the star's inner pentagon as well, which ALTERNATE would leave unfilled.
    SetPolyFillMode(dc, WINDING);
    const POINT star[5] = {{160, 40}, {172, 78}, {140, 54}, {180, 54}, {148, 78}};
    Polygon(dc, star, 5);

    // Lines of every style, and the binary raster operations.
    int32_t y = 86;
    // Draws one line per pen style, each 4 pixels below the last and falling 7 pixels over its
    // length. Each pen is deselected before it is deleted.
    for (int32_t style : {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
        HPEN p = CreatePen(style, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, p);
        MoveToEx(dc, 4, y, nullptr);
        LineTo(dc, 120, y + 7);
        SelectObject(dc, old);
        DeleteObject(p);
        y += 4;
    }
    SelectObject(dc, navy);
    // Draws one vertical navy line per binary raster operation, 3 pixels apart at x = 124 +
    // 3*rop2. The copy mode is restored afterwards so the later shapes draw normally.
    for (int32_t rop2 = R2_BLACK; rop2 <= R2_WHITE; ++rop2) {
        SetROP2(dc, rop2);
        MoveToEx(dc, 124 + rop2 * 3, 86, nullptr);
        LineTo(dc, 124 + rop2 * 3, 110);
    }
    SetROP2(dc, R2_COPYPEN);

    // Block copies from a picture of the same format: raster operations, stretches, mirrors, clips.
    TestDib pic(24, 16, d.bpp);
    RECT pr{0, 0, 24, 16};
    FillRect(pic.dc, &pr, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(pic.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(pic.dc, 2, 2, 14, 14);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT block{14, 0, 24, 8};
    FillRect(pic.dc, &block, red);
    SelectObject(dc, hatch);
    // These are eight raster operations. The ones that use a pattern combine the hatch brush
    // selected just before. The copies are placed 26 pixels apart in one row.
    const uint32_t rops[] = {SRCCOPY,    SRCINVERT, SRCAND,    SRCPAINT,
                             NOTSRCCOPY, MERGECOPY, PATINVERT, 0x00E20746};
    for (int32_t i = 0; i < 8; ++i)
        BitBlt(dc, 4 + i * 26, 116, 24, 16, pic.dc, 0, 0, rops[i]);
    // Runs one doubling stretch and one shrink to 17 x 11. The negative width mirrors the copy
    // leftwards from x = 101, and the negative height flips it upwards from y = 168.
    StretchBlt(dc, 4, 136, 48, 32, pic.dc, 0, 0, 24, 16, SRCCOPY);
    StretchBlt(dc, 56, 136, 17, 11, pic.dc, 0, 0, 24, 16, SRCCOPY);
    StretchBlt(dc, 101, 136, -24, 16, pic.dc, 0, 0, 24, 16, SRCCOPY);
    StretchBlt(dc, 104, 168, 24, -16, pic.dc, 0, 0, 24, 16, SRCCOPY);
    // The rounded region limits the next stretch. Clearing it afterwards keeps it from clipping
    // everything drawn later.
    HRGN round = CreateRoundRectRgn(132, 136, 180, 168, 20, 20);
    SelectClipRgn(dc, round);
    StretchBlt(dc, 132, 136, 48, 32, pic.dc, 0, 0, 24, 16, SRCCOPY);
    SelectClipRgn(dc, nullptr);
    // The source (140..170, 84..104) and the destination (150..180, 90..110) overlap, so the copy
    // reads pixels it also writes.
    BitBlt(dc, 150, 90, 30, 20, dc, 140, 84, SRCCOPY); // overlapping copy within the picture

    // Edges, frames, pixels.
    RECT edge{4, 172, 60, 196};
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    RECT sunk{64, 172, 100, 196};
    DrawEdge(dc, &sunk, EDGE_SUNKEN, BF_RECT);
    RECT focus{104, 172, 150, 196};
    DrawFocusRect(dc, &focus);
    RECT frame{154, 172, 180, 196};
    FrameRect(dc, &frame, red);
    RECT inv{160, 178, 174, 190};
    InvertRect(dc, &inv);
    // Sets 20 single pixels 3 apart from x = 4 to 61. The colour runs from RGB(0,255,128) to
    // RGB(228,27,128).
    for (int32_t i = 0; i < 20; ++i)
        SetPixel(dc, 4 + i * 3, 198, RGB(i * 12, 255 - i * 12, 128));
    // XORs the still-selected hatch brush into a 40 x 2 strip.
    PatBlt(dc, 70, 198, 40, 2, PATINVERT);

    // Stock objects replace the created pen and brush in the DC, so none of the objects deleted
    // below is still selected.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : {HGDIOBJ(navy), HGDIOBJ(thick), HGDIOBJ(yellow), HGDIOBJ(hatch), HGDIOBJ(pattern),
                      HGDIOBJ(red), HGDIOBJ(round)})
        DeleteObject(o);
}

// Does nothing unless GOLDEN_DUMP is set, or if the file cannot be opened. Pixels are read with
// GetPixel, so indexed formats are written as their palette colours, one top-down P6 row after
// another.
void Dump(const TestDib& d, const std::string& name) {
    const char* dir = std::getenv("GOLDEN_DUMP");
    if (!dir) return;
    HDC dc = d.dc;
    FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", d.width, d.height);
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            uint8_t rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
            std::fwrite(rgb, 1, 3, f);
        }
    std::fclose(f);
}

} // namespace

// Each depth draws the scene on a 184 x 202 DIB and compares its hash with the recorded value. The
// failure message prints the actual hash in hex so it can be recorded.
TEST(GoldenPixels, FixedDrawingSequencePerPixelFormat) {
    struct Case {
        int32_t bpp;
        uint64_t hash;
    };
    const Case cases[] = {
        {1, 0xd8554546065ee4e0ull},  {4, 0x7920227e1cf908f4ull},  {8, 0xe28248829cb2c97bull},
        {16, 0x2f78ff1dfda1dd25ull}, {24, 0xc82d093a88b4ab87ull}, {32, 0xb44622ac752b2117ull},
    };
    for (const Case& c : cases) {
        // Indexed formats get the 16 standard colours (4 bits) or a colour cube (8 bits).
        std::vector<RGBQUAD> colors;
        if (c.bpp == 4 || c.bpp == 8) {
            for (int32_t i = 0; i < (1 << c.bpp); ++i) {
                // With 2 levels per channel the cube repeats after 8 entries, so entries 8 and 9
                // are replaced by greys 192 and 128. With 6 levels, 216 distinct colours use steps
                // of 51; for example, entry 7 is red 51, green 51 and blue 0. RGBQUAD stores blue
                // first.
                int32_t levels = c.bpp == 4 ? 2 : 6;
                int32_t r = i % levels, g = (i / levels) % levels, b = (i / levels / levels) % levels;
                int32_t step = 255 / (levels - 1);
                colors.push_back({uint8_t(b * step), uint8_t(g * step), uint8_t(r * step), 0});
            }
            if (c.bpp == 4) colors[8] = {192, 192, 192, 0}, colors[9] = {128, 128, 128, 0};
        }
        // 202 rows hold the lowest drawing, the PatBlt strip over rows 198 and 199.
        TestDib d(184, 202, c.bpp, colors);
        DrawScene(d);
        Dump(d, "golden" + std::to_string(c.bpp));
        EXPECT_EQ(d.Hash(), c.hash) << "bpp " << c.bpp << ": 0x" << std::hex << d.Hash();
    }
}
