// iecli gdi-demo: draws a fixed scene through the software drawing layer (block copies with several
// raster operations, stretched and mirrored copies, region clips, shapes, lines and text) so that a
// person can look at what the layer draws.
#include <cmath>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Graphics.h"
#include "tools/iecli/FrameworkBitmap.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/Ppm.h"

namespace {

// Builds an 840 x 470, 24-bit scene from drawings made through the software drawing layer and
// writes it as a PPM file for a person to inspect. RunGdiDemo first paints a 96 x 64 source
// picture, then calls the drawing helpers in a fixed order on the scene's one canvas. The helpers
// that copy pixels use the source picture's canvas handle as the source device context. Pen, brush
// and font settings live on that shared canvas, so each helper starts with what the previous one
// left, and Caption always leaves the brush clear.
int RunGdiDemo(const iecli::Args& args);
const iecli::Command kGdiDemo{"gdi-demo", "OUT.ppm", "draws the drawing layer's test scene into OUT (PPM)",
                              RunGdiDemo};
const iecli::Register reg{kGdiDemo};

// A 96 x 64 picture: colour ramps with a dark diagonal and a white disc.
void PaintSource(TBitmap& pic) {
    // Three bytes per pixel, which the index arithmetic 3 * x below relies on.
    pic.SetPixelFormat(pf24bit);
    pic.SetSize(96, 64);
    for (int32_t y = 0; y < 64; ++y) {
        auto* row = static_cast<uint8_t*>(pic.GetScanLine(y));
        for (int32_t x = 0; x < 96; ++x) {
            // No byte wraps: y * 4 reaches 252 at y = 63, x * 255 / 95 runs from 0 to 255, and 255
            // - x * 2 falls to 65 at x = 95.
            row[3 * x] = uint8_t(y * 4);
            row[3 * x + 1] = uint8_t(x * 255 / 95);
            row[3 * x + 2] = uint8_t(255 - x * 2);
        }
    }
    TCanvas* c = pic.GetCanvas();
    c->GetPen()->SetColor(clBlack);
    c->GetPen()->SetWidth(3);
    c->MoveTo(0, 0);
    c->LineTo(96, 64);
    c->GetBrush()->SetColor(clWhite);
    // With the pen cleared, the disc is filled white with no outline; its 28 x 28 box, 58..86 by
    // 6..34, puts it in the upper right.
    c->GetPen()->SetStyle(psClear);
    c->Ellipse(58, 6, 86, 34);
}

void Caption(TCanvas* c, int32_t x, int32_t y, const std::string& text) {
    // The text gets no background box, and the brush stays clear for whatever is drawn next.
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetColor(clBlack);
    c->TextOut(x, y, text);
}

void DrawRops(TCanvas* c, TBitmap& pic) {
    // Eight pairs of code and caption; the loop below counts to 8, so the two must match.
    const std::pair<uint32_t, const char*> rops[] = {
        {SRCCOPY, "SRCCOPY"},   {SRCINVERT, "SRCINVERT"}, {SRCAND, "SRCAND"},       {SRCPAINT, "SRCPAINT"},
        {NOTSRCCOPY, "NOTSRC"}, {MERGECOPY, "MERGECOPY"}, {PATINVERT, "PATINVERT"}, {0x00B8074A, "0xB8"}};
    // The pattern for the operations that combine a pattern with source or destination; it is
    // created once and selected for each tile.
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 160));
    HDC dc = c->GetHandle();
    for (int32_t i = 0; i < 8; ++i) {
        // Tiles are 100 pixels apart and 96 wide, so i = 7 puts the last one at 708..804, inside
        // the 840-wide scene.
        int32_t x = 8 + i * 100, y = 8;
        // Each caption leaves the brush clear: the destination is filled with a solid brush again.
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(TColor(RGB(255, 220, 120)));
        c->FillRect(Rect(x, y, x + 96, y + 64));
        // The hatch is selected straight into the scene's DC rather than through the canvas, and
        // the previous brush goes back before Caption uses the canvas again.
        HGDIOBJ old = SelectObject(dc, hatch);
        // GDI draws the gaps of a hatched brush in this background colour when the background mode
        // is opaque.
        SetBkColor(dc, RGB(230, 230, 255));
        BitBlt(dc, x, y, 96, 64, pic.GetCanvas()->GetHandle(), 0, 0, rops[i].first);
        SelectObject(dc, old);
        Caption(c, x, y + 66, rops[i].second);
    }
    c->Refresh();
    // The hatch is deleted only after every tile has put the previous brush back, so it is never
    // deleted while selected.
    DeleteObject(hatch);
}

void DrawStretches(TCanvas* c, TBitmap& pic) {
    HDC dc = c->GetHandle(), src = pic.GetCanvas()->GetHandle();
    // Stretching 96 x 64 to 192 x 128 doubles the picture; the 48 x 32 copy below halves it.
    StretchBlt(dc, 8, 100, 192, 128, src, 0, 0, 96, 64, SRCCOPY);
    Caption(c, 8, 230, "2x");
    StretchBlt(dc, 208, 100, 48, 32, src, 0, 0, 96, 64, SRCCOPY);
    Caption(c, 208, 134, "0.5x");
    // A negative destination width counted from x = 304 mirrors the copy left to right over
    // 208..304.
    StretchBlt(dc, 208 + 96, 150, -96, 64, src, 0, 0, 96, 64, SRCCOPY);
    Caption(c, 208, 216, "mirror");
    // A negative height counted from y = 164 turns the copy upside down over rows 100..164.
    StretchBlt(dc, 312, 100 + 64, 96, -64, src, 0, 0, 96, 64, SRCCOPY);
    Caption(c, 312, 166, "flip");
}

// The picture revealed through a region selected as the clip.
void Reveal(TCanvas* c, TBitmap& pic, HRGN rgn, int32_t x, int32_t y, const char* name) {
    HDC dc = c->GetHandle();
    // Only pixels inside the region are written by the stretch below.
    SelectClipRgn(dc, rgn);
    // 96 x 64 grows to 128 x 96, a scale of 4/3 across and 3/2 down.
    StretchBlt(dc, x, y, 128, 96, pic.GetCanvas()->GetHandle(), 0, 0, 96, 64, SRCCOPY);
    // The clip is removed before the caption so the region doesn't cut the text.
    SelectClipRgn(dc, nullptr);
    // Reveal deletes the region it is given, so a caller must not use that handle afterwards.
    DeleteObject(rgn);
    Caption(c, x, y + 98, name);
}

void DrawRegions(TCanvas* c, TBitmap& pic) {
    // The round rectangle has exactly the destination's bounds, 128 x 96 from (420, 100).
    Reveal(c, pic, CreateRoundRectRgn(420, 100, 548, 196, 40, 40), 420, 100, "round rect");
    const int32_t cx = 620, cy = 148;
    POINT star[5];
    for (int32_t i = 0; i < 5; ++i) {
        // Each step turns 144 degrees, so joining the points in order draws a pentagram; i = 0, at
        // -90 degrees, is the top point (620, 98).
        double a = -M_PI / 2 + i * 4 * M_PI / 5;
        // The centre (620, 148) is the middle of the 128 x 96 destination at (556, 100).
        star[i] = {cx + int32_t(Round(50 * std::cos(a))), cy + int32_t(Round(50 * std::sin(a)))};
    }
    // WINDING also fills the star's central pentagon, while the ALTERNATE region made next leaves
    // it empty; the two captions compare them.
    Reveal(c, pic, CreatePolygonRgn(star, 5, WINDING), 556, 100, "star, winding");
    HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
    // Moving by 136 puts the centre at (756, 148), the middle of the destination at (692, 100).
    OffsetRgn(alternate, 136, 0);
    Reveal(c, pic, alternate, 692, 100, "star, alternate");
    std::vector<RECT> squares;
    // Rows are 8 pixels tall and odd rows start 8 pixels in, so the 8 x 8 squares alternate like a
    // checkerboard.
    for (int32_t y = 0; y < 96; y += 8)
        for (int32_t x = (y / 8) % 2 * 8; x < 128; x += 16)
            squares.push_back(Bounds(8 + x, 250 + y, 8, 8));
    Reveal(c, pic, CreateRgnFromRects(squares), 8, 250, "128 squares");
    // The ellipse's bounds again equal the destination, 150..278 by 250..346.
    Reveal(c, pic, CreateEllipticRgn(150, 250, 278, 346), 150, 250, "ellipse");
}

void DrawShapes(TCanvas* c) {
    TPen* pen = c->GetPen();
    TBrush* brush = c->GetBrush();
    pen->SetColor(clNavy);
    pen->SetWidth(1);
    brush->SetColor(clYellow);
    c->Rectangle(300, 250, 360, 300);
    // A green cross hatch instead of a solid fill.
    brush->SetStyle(bsCross);
    brush->SetColor(clGreen);
    c->Rectangle(370, 250, 430, 300);
    brush->SetStyle(bsSolid);
    brush->SetColor(clAqua);
    c->Ellipse(440, 250, 520, 300);
    brush->SetColor(clFuchsia);
    c->RoundRect(530, 250, 610, 300, 24, 24);
    brush->SetColor(clLime);
    // The pie is cut by the radials through (680, 250) and (620, 280) and follows the DC's arc
    // direction.
    c->Pie(620, 250, 680, 310, 680, 250, 620, 280);
    brush->SetColor(TColor(RGB(255, 160, 0)));
    c->Chord(690, 250, 750, 310, 750, 280, 690, 250);
    pen->SetWidth(3);
    pen->SetColor(clRed);
    c->Arc(760, 250, 820, 310, 820, 280, 760, 280);
    const std::pair<TPenStyle, int32_t> styles[] = {{psSolid, 1},   {psDash, 1},       {psDot, 1},
                                                    {psDashDot, 1}, {psDashDotDot, 1}, {psSolid, 5}};
    // The canvas draws the gaps of styled pens in its brush colour unless the brush is clear.
    brush->SetStyle(bsClear);
    int32_t y = 330;
    for (auto [style, width] : styles) {
        pen->SetStyle(style);
        pen->SetWidth(width);
        pen->SetColor(clBlack);
        c->MoveTo(300, y);
        c->LineTo(520, y + 6);
        y += 10;
    }
    // The loop left its last style and width in place, and the zigzag needs a solid pen.
    pen->SetStyle(psSolid);
    pen->SetWidth(2);
    pen->SetColor(clPurple);
    const TPoint zig[] = {{540, 330}, {570, 380}, {600, 330}, {630, 380}, {660, 330}};
    c->Polyline(zig, 5);
    // The style loop left the brush clear, so without this the triangle would be drawn unfilled.
    brush->SetStyle(bsSolid);
    brush->SetColor(clTeal);
    pen->SetWidth(1);
    const TPoint tri[] = {{680, 385}, {740, 325}, {800, 385}};
    c->Polygon(tri, 3);
}

void DrawTexts(TCanvas* c) {
    HDC dc = c->GetHandle();
    RECT edge = Rect(8, 390, 200, 440);
    // BF_MIDDLE fills the inside as well, while the sunken edge below draws only its border.
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    RECT sunk = Rect(208, 390, 400, 440);
    DrawEdge(dc, &sunk, EDGE_SUNKEN, BF_RECT);
    TFont* f = c->GetFont();
    f->SetName("MS Sans Serif");
    f->SetSize(8);
    f->SetColor(clBlack);
    c->GetBrush()->SetStyle(bsClear);
    RECT r = Rect(8, 390, 200, 440);
    // With no DT_NOPREFIX, DrawText treats & as a prefix that underlines the next character, here
    // C.
    DrawText(dc, "&Centred in a raised edge", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The rectangle is inset within the sunken edge so the wrapped lines stay clear of its border.
    r = Rect(214, 394, 394, 436);
    DrawText(dc, "Word-broken text in a sunken edge, long enough to wrap", -1, &r, DT_WORDBREAK);
    RECT focus = Rect(410, 392, 560, 438);
    // A dotted rectangle, drawn with XOR, around the ellipsis text.
    DrawFocusRect(dc, &focus);
    r = Rect(414, 404, 556, 426);
    DrawText(dc, "An ellipsis ends a line too long", -1, &r, DT_END_ELLIPSIS | DT_SINGLELINE);
    f->SetName("Arial");
    f->SetSize(14);
    f->SetStyle({fsBold});
    f->SetColor(clMaroon);
    c->TextOut(580, 395, "Arial bold 14");
    f->SetStyle({fsItalic, fsUnderline});
    f->SetName("Times New Roman");
    f->SetColor(clNavy);
    c->TextOut(580, 420, "Times italic");
    f->SetName("Courier New");
    f->SetStyle({});
    f->SetSize(10);
    f->SetColor(clBlack);
    // A solid yellow brush gives this text a filled background, unlike the clear brush before and
    // after it.
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clYellow);
    c->TextOut(580, 445, "Courier on yellow");
    c->GetBrush()->SetStyle(bsClear);
    // Orientation is in tenths of a degree, so 900 is 90 degrees; the text starts near the bottom
    // right and runs upward.
    f->SetOrientation(900);
    f->SetName("Arial");
    c->TextOut(820, 460, "rotated 90");
    f->SetOrientation(0);
}

int RunGdiDemo(const iecli::Args& args) {
    if (args.size() != 1) return iecli::Usage(kGdiDemo);
    TBitmap scene;
    scene.SetPixelFormat(pf24bit);
    scene.GetCanvas()->GetBrush()->SetColor(clBtnFace);
    // 840 x 470 holds every drawing: the tile row ends at 804 and the rotated text starts at (820,
    // 460).
    scene.SetSize(840, 470);
    TBitmap pic;
    PaintSource(pic);
    TCanvas* c = scene.GetCanvas();
    DrawRops(c, pic);
    DrawStretches(c, pic);
    DrawRegions(c, pic);
    DrawShapes(c);
    DrawTexts(c);
    iecli::WritePnm(args[0], iecli::TBitmapToRaw(scene));
    return 0;
}

} // namespace
