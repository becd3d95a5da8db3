// The reveal effects whose region follows from a few numbers per effect: rounded rectangles (58, 59,
// 69, 70, 80 to 85), bars (60 to 64, 71 to 75, 86 to 99), shreds (65 to 68, 76 to 79, 100 to 109),
// triangles (110 to 116) and speckled fronts (123 to 126). Each frame draws the new picture through
// the region built from its table row.
#include <array>
#include <functional>
#include <string>

#include "transition/StageFx.h"
#include "transition/StageFx_Detail.h"

namespace {

using namespace stagefx;

// RoundRect(x1, y1, x2, y2, ew, eh); Outside reveals the picture outside it (symmetric difference with R).
struct TCurveRow {
    // Effect number; it is also the index into the builder array of 151 entries.
    int32_t No;
    // Six expressions read as three points: the two corners and the ellipse width and height.
    const char* Args;
    bool Outside;
};
// Example row 84 with W=200, H=100, X=50, Y=25: the rectangle runs from (50, 25) to (150, 75) with
// ellipse size 9*50/5 = 90 by 9*25/5 = 45, so it grows from the centre.
const TCurveRow CurveRows[] = {
    {58, "-2W, -5, 2X, H+5, 2W, 2W", false},
    {59, "W-2X, -5, 3W, H+5, 2W, 2W", false},
    {69, "-5, -2H, W+5, 2Y, 2H, 2H", false},
    {70, "-5, H-2Y, W+5, 3H, 2H, 2H", false},
    {80, "-2W, -2H, 2X, 2Y, 2W, 2H", false},
    {81, "W-2X, -2H, 3W, 2Y, 2W, 2H", false},
    {82, "-2W, H-2Y, 2X, 3H, 2W, 2H", false},
    {83, "W-2X, H-2Y, 3W, 3H, 2H, 2H", false},
    {84, "W/2-X, H/2-Y, W/2+X, H/2+Y, 9X/5, 9Y/5", false},
    {85, "X-W/2, Y-H/2, 3W/2-X, 3H/2-Y, 9(W-X)/5, 9(H-Y)/5", true},
};

// CreateBarsRgn(AX * X, BY * Y, W, H, S or 0, Row, Col); a second pair of kinds (Row2, Col2) is built
// with the same extents and intersected with the first.
struct TBarsRow {
    int32_t No;
    // A = AX * X and B = BY * Y; a multiplier of 0 gives that direction extent 0.
    int8_t AX, BY, Row, Col;
    // When set, f.S is passed on, and AddBars jumps A to the full side once A + S exceeds W.
    bool Snap;
    // Both 0 means no second region; only row 99 sets them, intersecting kinds (1, 1) with (2, 2).
    int8_t Row2 = 0, Col2 = 0;
};
const TBarsRow BarsRows[] = {
    {60, 2, 0, 1, 0, true},  {61, 2, 0, 2, 0, true},  {62, 2, 0, 4, 0, true},  {63, 2, 0, 5, 0, true},
    {64, 1, 0, 3, 0, false}, {71, 0, 2, 0, 1, true},  {72, 0, 2, 0, 2, true},  {73, 0, 2, 0, 4, true},
    {74, 0, 2, 0, 5, true},  {75, 0, 1, 0, 3, false}, {86, 2, 2, 1, 1, true},  {87, 2, 2, 1, 2, true},
    {88, 2, 2, 2, 1, true},  {89, 2, 2, 2, 2, true},  {90, 2, 2, 4, 4, true},  {91, 2, 2, 4, 5, true},
    {92, 2, 2, 5, 4, true},  {93, 2, 2, 5, 5, true},  {94, 1, 1, 1, 3, true},  {95, 1, 1, 2, 3, true},
    {96, 1, 1, 3, 1, true},  {97, 1, 1, 3, 2, true},  {98, 1, 1, 3, 3, false}, {99, 2, 2, 1, 1, true, 2, 2},
};

// CreateShredRgn / CreateSpeckleRgn with A = X when Row is set and B = Y when Col is set (else 0).
struct TKindsRow {
    int32_t No;
    // Kind 0 makes AddShreds and AddSpeckles add nothing for that direction.
    int8_t Row, Col;
};
const TKindsRow ShredRows[] = {
    {65, 1, 0},  {66, 2, 0},  {67, 3, 0},  {68, 4, 0},  {76, 0, 1},  {77, 0, 2},
    {78, 0, 3},  {79, 0, 4},  {100, 1, 1}, {101, 1, 2}, {102, 2, 1}, {103, 2, 2},
    {104, 1, 3}, {105, 2, 3}, {106, 3, 1}, {107, 3, 2}, {108, 3, 3}, {109, 4, 4},
};
const TKindsRow SpeckleRows[] = {{123, 1, 0}, {124, 2, 0}, {125, 0, 1}, {126, 0, 2}};

// Up to four triangles "x1, y1, x2, y2, x3, y3", joined.
struct TTrianglesRow {
    int32_t No;
    // Unused slots are null from aggregate initialisation, and MakeBuilders skips them.
    const char* Triangles[4];
};
// Example row 110 with X=30, Y=20: a triangle with vertices (0,0), (60,0) and (0,40) growing from
// the top-left corner.
const TTrianglesRow TrianglesRows[] = {
    {110, {"0, 0, 2X, 0, 0, 2Y"}},
    {111, {"W, 0, W-2X, 0, W, 2Y"}},
    {112, {"0, H, 2X, H, 0, H-2Y"}},
    {113, {"W, H, W-2X, H, W, H-2Y"}},
    {114, {"0, H, 0, 0, X, H", "W, H, W, 0, W-X, 0"}},
    {115, {"W, 0, 0, 0, W, Y", "W, H, 0, H, 0, H-Y"}},
    {116,
     {"W/2, H/2, 0, H, 0, H-Y", "0, 0, X, 0, W/2, H/2", "W-X, H, W/2, H/2, W, H", "W/2, H/2, W, 0, W, Y"}},
};

using TBuild = std::function<HRGN(const TFrame& f, const TVars& v)>;

HRGN RoundRectRgn(const std::vector<TExpr>& args, bool outside, const TFrame& f, const TVars& v) {
    const std::vector<TPoint> p = EvalPoints(args, v);
    HRGN rgn = CreateRoundRectRgn(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y);
    // Outside: the rectangle (0, 0, W, H) is XORed with the rounded rectangle into `all`, and rgn
    // is released, so the caller owns just one region either way.
    if (!outside) return rgn;
    HRGN all = CreateRectRgn(0, 0, f.W, f.H);
    CombineRgn(all, all, rgn, RGN_XOR);
    DeleteObject(rgn);
    return all;
}

HRGN BarsRgn(const TBarsRow& row, const TFrame& f) {
    // Example: AX = 2, X = 60 gives A = 120; both passes use the same A, B and S so the two bar
    // sets line up before RGN_AND.
    const int32_t A = row.AX * f.X, B = row.BY * f.Y, S = row.Snap ? f.S : 0;
    HRGN rgn = CreateBarsRgn(A, B, f.W, f.H, S, row.Row, row.Col);
    if (row.Row2 == 0 && row.Col2 == 0) return rgn;
    HRGN second = CreateBarsRgn(A, B, f.W, f.H, S, row.Row2, row.Col2);
    CombineRgn(rgn, rgn, second, RGN_AND);
    DeleteObject(second);
    return rgn;
}

HRGN TrianglesRgn(const std::vector<std::vector<TExpr>>& triangles, const TVars& v) {
    std::vector<HRGN> pieces;
    for (const auto& t : triangles) {
        const std::vector<TPoint> p = EvalPoints(t, v);
        pieces.push_back(CreateTriangleRgn(p[0].X, p[0].Y, p[1].X, p[1].Y, p[2].X, p[2].Y));
    }
    // UnionRegions releases every triangle and returns the one joined region.
    return UnionRegions(pieces);
}

// Indexed by effect number. Expressions are parsed here once and captured by value, so frames only
// evaluate them. Bars, shreds and speckles capture their row and ignore the variables. Numbers
// missing from every table stay empty std::function objects, and calling one throws
// std::bad_function_call.
std::array<TBuild, 151> MakeBuilders() {
    std::array<TBuild, 151> t;
    for (const TCurveRow& row : CurveRows)
        t[size_t(row.No)] = [args = ParseList(row.Args), outside = row.Outside](const TFrame& f,
                                                                                const TVars& v) {
            return RoundRectRgn(args, outside, f, v);
        };
    for (const TBarsRow& row : BarsRows)
        t[size_t(row.No)] = [row](const TFrame& f, const TVars&) { return BarsRgn(row, f); };
    for (const TKindsRow& row : ShredRows)
        t[size_t(row.No)] = [row](const TFrame& f, const TVars&) {
            return CreateShredRgn(row.Row ? f.X : 0, row.Col ? f.Y : 0, f.W, f.H, row.Row, row.Col);
        };
    for (const TKindsRow& row : SpeckleRows)
        t[size_t(row.No)] = [row](const TFrame& f, const TVars&) {
            return CreateSpeckleRgn(f.X, f.Y, f.W, f.H, row.Row, row.Col);
        };
    for (const TTrianglesRow& row : TrianglesRows) {
        std::vector<std::vector<TExpr>> triangles;
        for (const char* text : row.Triangles)
            if (text) triangles.push_back(ParseList(text));
        t[size_t(row.No)] = [triangles](const TFrame&, const TVars& v) { return TrianglesRgn(triangles, v); };
    }
    return t;
}

void RunRevealEffect(int32_t No, TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step,
                     int32_t Progress) {
    // Built on the first call; C++ makes this initialisation thread-safe, and if a parse throws
    // here, the next call tries again.
    static const std::array<TBuild, 151> builders = MakeBuilders();
    const TFrame f = MakeFrame(Display, Image, R, Step, Progress);
    // Reveal takes ownership of the built region and releases it.
    Reveal(f, builders[size_t(No)](f, FrameVars(f)));
}

} // namespace

// clang-format off
#define REVEAL_EFFECT(NNN)                                                                                 \
    void Effect##NNN(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) { \
        RunRevealEffect(1##NNN - 1000, Display, Image, R, Step, Progress);                                \
    }
// 1##NNN - 1000 turns "058" into 1058 - 1000 = 58. Pasting the number directly would make 058 an
// octal literal and 098 invalid.
REVEAL_EFFECT(058) REVEAL_EFFECT(059) REVEAL_EFFECT(060) REVEAL_EFFECT(061) REVEAL_EFFECT(062)
REVEAL_EFFECT(063) REVEAL_EFFECT(064) REVEAL_EFFECT(065) REVEAL_EFFECT(066) REVEAL_EFFECT(067)
REVEAL_EFFECT(068) REVEAL_EFFECT(069) REVEAL_EFFECT(070) REVEAL_EFFECT(071) REVEAL_EFFECT(072)
REVEAL_EFFECT(073) REVEAL_EFFECT(074) REVEAL_EFFECT(075) REVEAL_EFFECT(076) REVEAL_EFFECT(077)
REVEAL_EFFECT(078) REVEAL_EFFECT(079) REVEAL_EFFECT(080) REVEAL_EFFECT(081) REVEAL_EFFECT(082)
REVEAL_EFFECT(083) REVEAL_EFFECT(084) REVEAL_EFFECT(085) REVEAL_EFFECT(086) REVEAL_EFFECT(087)
REVEAL_EFFECT(088) REVEAL_EFFECT(089) REVEAL_EFFECT(090) REVEAL_EFFECT(091) REVEAL_EFFECT(092)
REVEAL_EFFECT(093) REVEAL_EFFECT(094) REVEAL_EFFECT(095) REVEAL_EFFECT(096) REVEAL_EFFECT(097)
REVEAL_EFFECT(098) REVEAL_EFFECT(099) REVEAL_EFFECT(100) REVEAL_EFFECT(101) REVEAL_EFFECT(102)
REVEAL_EFFECT(103) REVEAL_EFFECT(104) REVEAL_EFFECT(105) REVEAL_EFFECT(106) REVEAL_EFFECT(107)
REVEAL_EFFECT(108) REVEAL_EFFECT(109) REVEAL_EFFECT(110) REVEAL_EFFECT(111) REVEAL_EFFECT(112)
REVEAL_EFFECT(113) REVEAL_EFFECT(114) REVEAL_EFFECT(115) REVEAL_EFFECT(116) REVEAL_EFFECT(123)
REVEAL_EFFECT(124) REVEAL_EFFECT(125) REVEAL_EFFECT(126)
