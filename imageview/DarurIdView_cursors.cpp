// The display control's 18 cursors, drawn here as 32 x 32 pictures: black strokes with a white
// outline around them so that they show on any picture, registered with the screen once.
#include <array>
#include <cstdlib>
#include <vector>

#include "imageview/DarurIdView.h"
#include "platform/vcl/Forms.h"

namespace {

class CursorCanvas {
  public:
    void Dot(int32_t x, int32_t y) {
        if (x >= 0 && y >= 0 && x < 32 && y < 32) ink[y * 32 + x] = true;
    }
    // Integer line walk with the error term err = dx + dy (dy is kept negative). Both end points
    // are inked. Example: from (0,0) to (3,1) it inks (0,0), (1,0), (2,1) and (3,1).
    void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        const int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int32_t err = dx + dy;;) {
            Dot(x0, y0);
            if (x0 == x1 && y0 == y1) return;
            const int32_t e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    void Circle(int32_t cx, int32_t cy, int32_t r) {
        // Midpoint circle: walks one octant from (0, r) until x passes y. Swapping (a, b) and the
        // four sign pairs mirror each point into all eight octants.
        for (int32_t x = 0, y = r, d = 1 - r; x <= y; ++x) {
            for (auto [a, b] : {std::pair{x, y}, std::pair{y, x}}) {
                Dot(cx + a, cy + b), Dot(cx - a, cy + b), Dot(cx + a, cy - b), Dot(cx - a, cy - b);
            }
            // While d < 0 y stays put. Otherwise y is decremented first, and the new y is used in
            // the step 2 * (x - y) + 5.
            d += d < 0 ? 2 * x + 3 : 2 * (x - --y) + 5;
        }
    }
    // Both corners are inclusive, and Dot clips anything outside 32 x 32.
    void Fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x)
                Dot(x, y);
    }
    // A line with arrow heads at both ends, heads 4 pixels long.
    void DoubleArrow(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        Line(x0, y0, x1, y1);
        // Each head gets the sign (-1, 0 or 1) of the direction from its tip toward the other end,
        // so its strokes point back along the shaft.
        Head(x0, y0, x1 > x0 ? 1 : x1 < x0 ? -1 : 0, y1 > y0 ? 1 : y1 < y0 ? -1 : 0);
        Head(x1, y1, x0 > x1 ? 1 : x0 < x1 ? -1 : 0, y0 > y1 ? 1 : y0 < y1 ? -1 : 0);
    }
    // Black ink, a white pixel wherever ink is a neighbour, transparent elsewhere.
    std::vector<uint32_t> Argb() const {
        std::vector<uint32_t> out(32 * 32, 0);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                // 0xFF000000 is opaque black in ARGB, 0xFFFFFFFF is opaque white, and the 0 left
                // in place stays transparent.
                if (ink[y * 32 + x]) {
                    out[y * 32 + x] = 0xFF000000;
                    continue;
                }
                // A pixel becomes white outline if any of its eight neighbours is inked. This
                // gives a one-pixel white border around every stroke.
                for (int32_t b = y - 1; b <= y + 1; ++b)
                    for (int32_t a = x - 1; a <= x + 1; ++a)
                        if (a >= 0 && b >= 0 && a < 32 && b < 32 && ink[b * 32 + a])
                            out[y * 32 + x] = 0xFFFFFFFF;
            }
        return out;
    }

  private:
    // The head's two strokes run back along the shaft direction (dx, dy) from the tip.
    void Head(int32_t x, int32_t y, int32_t dx, int32_t dy) {
        // Straight shaft: two 45-degree strokes 4 pixels long. For a tip at (16,5) with direction
        // (0,1) they end at (20,9) and (12,9). Diagonal shaft: one horizontal and one vertical
        // stroke of 5 pixels, so a tip at (8,8) with direction (1,1) gets strokes to (13,8) and
        // (8,13).
        if (dx == 0 || dy == 0) {
            Line(x, y, x + 4 * dx + 4 * dy, y + 4 * dy + 4 * dx);
            Line(x, y, x + 4 * dx - 4 * dy, y + 4 * dy - 4 * dx);
        } else {
            Line(x, y, x + 5 * dx, y);
            Line(x, y, x, y + 5 * dy);
        }
    }
    // Starts all false, so a fresh canvas has no ink.
    std::array<bool, 32 * 32> ink{};
};

void Magnifier(CursorCanvas& c, bool Plus) {
    // A lens of radius 8 around (12,12), which is also the hot spot of both zoom cursors. Two
    // parallel lines form the handle, a horizontal bar is the minus, and Plus adds the vertical
    // bar.
    c.Circle(12, 12, 8);
    c.Line(18, 18, 27, 27);
    c.Line(19, 18, 28, 27);
    c.Line(8, 12, 16, 12);
    if (Plus) c.Line(12, 8, 12, 16);
}

// A cross of two lines with a gap of Gap pixels around the centre (16, 16).
void CrossHair(CursorCanvas& c, int32_t Gap) {
    c.Line(16, 4, 16, 16 - Gap);
    c.Line(16, 16 + Gap, 16, 28);
    c.Line(4, 16, 16 - Gap, 16);
    c.Line(16 + Gap, 16, 28, 16);
}

void Sign(CursorCanvas& c, bool Plus) {
    // A small minus at the lower right. Plus adds a vertical bar through its middle to make a
    // plus.
    c.Line(22, 26, 28, 26);
    if (Plus) c.Line(25, 23, 25, 29);
}

struct CursorShape {
    // The cursor number Screen stores the cursor under. HotX and HotY are the hot spot in the 32 x
    // 32 grid. Draw is a captureless lambda converted to a plain function pointer.
    TCursor Number;
    int32_t HotX, HotY;
    void (*Draw)(CursorCanvas&);
};

// The order of entries does not matter: each one is registered under its own Number.
const CursorShape kShapes[] = {
    {crIEZoomOut, 12, 12, [](CursorCanvas& c) { Magnifier(c, false); }},
    {crIEZoomIn, 12, 12, [](CursorCanvas& c) { Magnifier(c, true); }},
    {crIECross, 16, 16, [](CursorCanvas& c) { CrossHair(c, 0); }},
    {crIEEraser, 8, 24,
     [](CursorCanvas& c) {
         // Eight parallel diagonals, each shifted one pixel up and right, form the eraser's band.
         for (int32_t i = 0; i < 8; ++i)
             c.Line(8 + i, 24 - i, 18 + i, 14 - i);
     }},
    {crIEHand, 16, 16,
     [](CursorCanvas& c) {
         // The palm block, then four fingers three pixels apart. Fingers 0 and 3 (f % 3 == 0)
         // start two pixels lower, so they come out shorter. The last line is the thumb.
         c.Fill(10, 14, 22, 24);
         for (int32_t f = 0; f < 4; ++f)
             c.Fill(10 + 3 * f, 6 + (f % 3 ? 0 : 2), 11 + 3 * f, 14);
         c.Line(22, 18, 27, 13);
     }},
    {crIEPen, 4, 27,
     [](CursorCanvas& c) {
         // The two parallel lines are the pen's body, and its tip at (4,27) is the hot spot. The
         // short crossing line caps the far end.
         c.Line(4, 27, 24, 7);
         c.Line(6, 27, 26, 7);
         c.Line(24, 5, 28, 9);
     }},
    {crIECross1, 16, 16, [](CursorCanvas& c) { CrossHair(c, 2); }},
    {crIECross3, 16, 16, [](CursorCanvas& c) { CrossHair(c, 4); }},
    {crIEMoveDiag2, 16, 16, [](CursorCanvas& c) { c.DoubleArrow(8, 8, 24, 24); }},
    {crIEMoveY, 16, 16, [](CursorCanvas& c) { c.DoubleArrow(16, 5, 16, 27); }},
    {crIEMoveDiag1, 16, 16, [](CursorCanvas& c) { c.DoubleArrow(24, 8, 8, 24); }},
    {crIEMoveX, 16, 16, [](CursorCanvas& c) { c.DoubleArrow(5, 16, 27, 16); }},
    {crIEMove, 16, 16,
     [](CursorCanvas& c) {
         c.DoubleArrow(16, 4, 16, 28);
         c.DoubleArrow(4, 16, 28, 16);
     }},
    {crIECross3Plus, 16, 16,
     [](CursorCanvas& c) {
         CrossHair(c, 4);
         Sign(c, true);
     }},
    {crIECross3Minus, 16, 16,
     [](CursorCanvas& c) {
         CrossHair(c, 4);
         Sign(c, false);
     }},
    {crIECross2, 16, 16,
     [](CursorCanvas& c) {
         CrossHair(c, 3);
         c.Dot(16, 16);
     }},
    {crIECross2Plus, 16, 16,
     [](CursorCanvas& c) {
         CrossHair(c, 3);
         c.Dot(16, 16);
         Sign(c, true);
     }},
    {crIECross2Minus, 16, 16,
     [](CursorCanvas& c) {
         CrossHair(c, 3);
         c.Dot(16, 16);
         Sign(c, false);
     }},
};

} // namespace

void IERegisterViewCursors() {
    // The static flag makes every call after the first return at once, so each cursor is built and
    // handed to Screen only once.
    static bool registered = false;
    if (registered) return;
    registered = true;
    for (const CursorShape& s : kShapes) {
        CursorCanvas c;
        s.Draw(c);
        const std::vector<uint32_t> argb = c.Argb();
        // Each canvas is drawn, turned into ARGB pixels and made into a 32 x 32 cursor with its
        // hot spot, and Screen stores it under the entry's number.
        Screen->SetCursors(s.Number, CreateCursorFromPixels(32, 32, argb.data(), s.HotX, s.HotY));
    }
}
