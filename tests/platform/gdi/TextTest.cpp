// Text: the rules that do not depend on the glyphs' exact pixels (which change with font versions).
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "tests/platform/gdi/GdiFixture.h"

namespace {

// The page background. Ink and Colours treat any other value as drawn.
constexpr uint32_t kWhite = 0xFFFFFF;

// lfEscapement and lfOrientation are given in tenths of a degree. Because lf starts zeroed and at
// most LF_FACESIZE - 1 characters are copied, the face name always ends in a zero.
HFONT MakeFont(const char* face, int32_t height, int32_t escapement = 0) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfEscapement = lf.lfOrientation = escapement;
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// A white 32-bit page with the font selected and a transparent background mode, so only glyph
// pixels change unless a test switches to OPAQUE.
struct Page : TestDib {
    HFONT font;
    explicit Page(const char* face = "MS Sans Serif", int32_t height = -13, int32_t escapement = 0,
                  int32_t w = 200, int32_t h = 80)
        : TestDib(w, h, 32), font(MakeFont(face, height, escapement)) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                SetRaw(x, y, kWhite);
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
    }
    // Puts a stock font back before deleting, so the font is not deleted while the context still
    // has it selected.
    ~Page() {
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    // The box of the pixels that are not white; empty when none.
    RECT Ink() const {
        // The box starts inverted, so the first non-white pixel sets all four edges. A single
        // pixel at (4, 6) gives {4, 6, 5, 7}. With no ink, Left stays at or past Right and the
        // result is an empty RECT.
        RECT r{width, height, 0, 0};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (Raw(x, y) != kWhite)
                    r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                         std::max(r.Bottom, y + 1)};
        return r.Left < r.Right ? r : RECT{};
    }
    // The set of distinct raw pixel values. Exactly two values show that glyphs are drawn without
    // blended edges.
    std::set<uint32_t> Colours() const {
        std::set<uint32_t> s;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                s.insert(Raw(x, y));
        return s;
    }
};

SIZE Extent(HDC dc, const char* text) {
    // s starts at zero, so a failed measurement yields a zero size.
    SIZE s{};
    GetTextExtentPoint32(dc, text, int32_t(std::strlen(text)), &s);
    return s;
}

} // namespace

TEST(Text, FaceNamesOfTheFormsMapToDejaVu) {
    using platform::detail::SubstituteFontFace;
    EXPECT_EQ(SubstituteFontFace("MS Sans Serif"), "DejaVu Sans");
    EXPECT_EQ(SubstituteFontFace("arial"), "DejaVu Sans");
    EXPECT_EQ(SubstituteFontFace("Courier New"), "DejaVu Sans Mono");
    EXPECT_EQ(SubstituteFontFace("Times New Roman"), "DejaVu Serif");
    // A face with no entry falls back to the sans face.
    EXPECT_EQ(SubstituteFontFace("Some Font Nobody Has"), "DejaVu Sans");
}

TEST(Text, GlyphsAreDrawnWithoutAntialiasingInsideTheirCell) {
    Page p;
    SetTextColor(p.dc, RGB(0, 0, 255));
    ASSERT_TRUE(TextOut(p.dc, 10, 20, "Hamburgefonts", 13));
    EXPECT_EQ(p.Colours(), (std::set<uint32_t>{0x0000FF, kWhite}));
    SIZE s = Extent(p.dc, "Hamburgefonts");
    RECT ink = p.Ink();
    EXPECT_GE(ink.Left, 10);
    EXPECT_GE(ink.Top, 20);
    // The right edge may overhang the measured extent by one pixel.
    EXPECT_LE(ink.Right, 10 + s.cx + 1);
    EXPECT_LE(ink.Bottom, 20 + s.cy);
    // Ink spanning more than three quarters of the extent shows the whole string was drawn, not
    // just part of it.
    EXPECT_GT(ink.Right - ink.Left, s.cx * 3 / 4);
}

TEST(Text, OpaqueModeFillsTheCellWithTheBackgroundColour) {
    Page p;
    SetBkMode(p.dc, OPAQUE);
    SetBkColor(p.dc, RGB(255, 255, 0));
    TextOut(p.dc, 5, 7, "Cell", 4);
    SIZE s = Extent(p.dc, "Cell");
    RECT ink = p.Ink();
    // In OPAQUE mode the background fills exactly the s.cx by s.cy cell from the reference point,
    // so the ink box equals the cell and its corner is yellow.
    EXPECT_EQ(ink, (RECT{5, 7, 5 + s.cx, 7 + s.cy}));
    EXPECT_EQ(p.Raw(5, 7), 0xFFFF00u);
}

TEST(Text, HeightsFollowTheFontHeightRules) {
    Page small("Arial", -10), big("Arial", -20), cell("Arial", 24);
    // Doubling the height must widen the text by more than half again.
    EXPECT_GT(Extent(big.dc, "Wide").cx, Extent(small.dc, "Wide").cx * 3 / 2);
    EXPECT_EQ(Extent(cell.dc, "x").cy, 24); // a positive height is the cell height
    Page mono("Courier New", -12);
    // A monospaced face gives narrow and wide letters the same advance, and a proportional face
    // does not.
    EXPECT_EQ(Extent(mono.dc, "iiii").cx, Extent(mono.dc, "WWWW").cx);
    EXPECT_NE(Extent(small.dc, "iiii").cx, Extent(small.dc, "WWWW").cx);
}

TEST(Text, DrawTextAlignsMeasuresAndClips) {
    Page p;
    const char* text = "Centre";
    SIZE s = Extent(p.dc, text);
    RECT calc{0, 0, 0, 0};
    // DT_CALCRECT returns the height and sets the right and bottom edges without drawing.
    EXPECT_EQ(DrawText(p.dc, text, -1, &calc, DT_CALCRECT | DT_SINGLELINE), s.cy);
    EXPECT_EQ(calc, (RECT{0, 0, s.cx, s.cy}));
    EXPECT_EQ(p.Ink(), RECT{}); // measuring draws nothing

    struct Case {
        uint32_t format;
        int32_t left; // expected left of the text cell
        int32_t top;
    };
    // The box is 160 wide and 60 tall. For example, if s.cx were 40, the centred cell would start
    // at 20 + 60 = 80.
    RECT box{20, 10, 180, 70};
    for (Case c : {Case{DT_LEFT | DT_SINGLELINE, 20, 10}, Case{DT_RIGHT | DT_SINGLELINE, 180 - s.cx, 10},
                   Case{DT_CENTER | DT_VCENTER | DT_SINGLELINE, 20 + (160 - s.cx) / 2, 10 + (60 - s.cy) / 2},
                   Case{DT_BOTTOM | DT_SINGLELINE, 20, 70 - s.cy}}) {
        // Each case uses a fresh page with an opaque grey background, so the whole cell appears in
        // Ink.
        Page q;
        SetBkMode(q.dc, OPAQUE);
        SetBkColor(q.dc, RGB(200, 200, 200));
        RECT r = box;
        DrawText(q.dc, text, -1, &r, c.format);
        EXPECT_EQ(q.Ink(), (RECT{c.left, c.top, c.left + s.cx, c.top + s.cy})) << std::hex << c.format;
    }

    Page clipped;
    RECT narrow{10, 10, 30, 40};
    // Without DT_NOCLIP, drawing stops at the rectangle's edges.
    DrawText(clipped.dc, "A line much wider than its box", -1, &narrow, DT_SINGLELINE);
    RECT ink = clipped.Ink();
    EXPECT_GE(ink.Left, 10);
    EXPECT_LE(ink.Right, 30);

    Page ellipsis;
    RECT e{10, 10, 70, 40};
    DrawText(ellipsis.dc, "A line much wider than its box", -1, &e,
             DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(ellipsis.Ink().Right, 70);
}

TEST(Text, WordBreakWrapsLinesAndPrefixesUnderline) {
    Page p;
    SIZE line = Extent(p.dc, "x");
    RECT r{0, 0, 60, 80};
    // The words cannot all fit on one 60-wide line, so the measured height covers at least two
    // lines.
    int32_t h = DrawText(p.dc, "one two three four five", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(h, 2 * line.cy);
    EXPECT_LE(r.Right, 60);
    Page a, b;
    RECT ra{0, 0, 200, 40}, rb{0, 0, 200, 40};
    DrawText(a.dc, "&File", -1, &ra, DT_SINGLELINE);
    DrawText(b.dc, "File", -1, &rb, DT_SINGLELINE);
    EXPECT_NE(a.Hash(), b.Hash()); // the F is underlined
    // The ampersand itself is not drawn and the underline stays under the F, so both strings end
    // at the same column.
    EXPECT_EQ(a.Ink().Right, b.Ink().Right);
    Page c;
    RECT rc{0, 0, 200, 40};
    DrawText(c.dc, "&File", -1, &rc, DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(c.Ink().Right, b.Ink().Right); // the ampersand is drawn
}

TEST(Text, EscapementTurnsTheLineCounterClockwise) {
    // An escapement of 900 turns the line by 90 degrees.
    Page flat("Arial", -14, 0, 120, 120), up("Arial", -14, 900, 120, 120);
    TextOut(flat.dc, 20, 100, "Rotated", 7);
    TextOut(up.dc, 20, 100, "Rotated", 7);
    RECT f = flat.Ink(), u = up.Ink();
    EXPECT_GT(f.Right - f.Left, f.Bottom - f.Top);
    EXPECT_GT(u.Bottom - u.Top, u.Right - u.Left);
    // The line starts at the reference point (20, 100) and runs upward; one extra pixel below is
    // allowed.
    EXPECT_LE(u.Bottom, 101); // the line runs upwards from the reference point
    EXPECT_LT(u.Top, 60);
}

TEST(Text, ClipRegionLimitsText) {
    Page p;
    HRGN clip = CreateRectRgn(0, 0, 30, 80);
    SelectClipRgn(p.dc, clip);
    TextOut(p.dc, 10, 10, "Clipped text", 12);
    EXPECT_LE(p.Ink().Right, 30);
    DeleteObject(clip);
}

TEST(Text, AlignmentMovesTheCellAroundTheReferencePoint) {
    Page probe;
    SIZE s = Extent(probe.dc, "Align");
    TEXTMETRIC tm{};
    GetTextMetrics(probe.dc, &tm);
    struct Case {
        uint32_t align;
        int32_t left, top; // expected cell for the reference point (100, 40)
    };
    for (Case c : {Case{TA_LEFT | TA_TOP, 100, 40}, Case{TA_RIGHT | TA_TOP, 100 - s.cx, 40},
                   Case{TA_CENTER | TA_TOP, 100 - s.cx / 2, 40}, Case{TA_LEFT | TA_BASELINE, 100, 40 - tm.tmAscent},
                   Case{TA_RIGHT | TA_BOTTOM, 100 - s.cx, 40 - s.cy}}) {
        Page p;
        SetBkMode(p.dc, OPAQUE);
        SetBkColor(p.dc, RGB(200, 200, 200));
        // A new page still has the default alignment, which SetTextAlign returns as the previous
        // value.
        EXPECT_EQ(SetTextAlign(p.dc, c.align), TA_LEFT | TA_TOP);
        TextOut(p.dc, 100, 40, "Align", 5);
        EXPECT_EQ(p.Ink(), (RECT{c.left, c.top, c.left + s.cx, c.top + s.cy})) << c.align;
    }
}

TEST(Text, UpdateCpDrawsAtTheCurrentPositionAndMovesIt) {
    Page p;
    SIZE s = Extent(p.dc, "One");
    SetTextAlign(p.dc, TA_UPDATECP);
    MoveToEx(p.dc, 10, 5, nullptr);
    SetBkMode(p.dc, OPAQUE);
    SetBkColor(p.dc, RGB(200, 200, 200));
    // With TA_UPDATECP the cell starts at the current position (10, 5), and the position then
    // moves right by the text's width.
    TextOut(p.dc, 150, 60, "One", 3); // the coordinates are not used
    POINT cp{};
    GetCurrentPositionEx(p.dc, &cp);
    EXPECT_EQ(cp, (POINT{10 + s.cx, 5}));
    EXPECT_EQ(p.Ink(), (RECT{10, 5, 10 + s.cx, 5 + s.cy}));
    // Right-aligned text ends at the current position and leaves it at its start.
    SetTextAlign(p.dc, TA_UPDATECP | TA_RIGHT);
    MoveToEx(p.dc, 190, 40, nullptr);
    TextOut(p.dc, 0, 0, "One", 3);
    GetCurrentPositionEx(p.dc, &cp);
    EXPECT_EQ(cp, (POINT{190 - s.cx, 40}));
}
