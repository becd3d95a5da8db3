// Effects 1 to 57 and 128 to 135: each frame is one to four rectangle copies of the new picture onto the
// frame (unscaled, stretched or mirrored), and for the pushes a copy of the frame onto itself. The
// vertical effects 18 to 34 and 132 to 135 are their horizontal twins with the axes exchanged.
#include <array>
#include <string>

#include "platform/vcl/Graphics.h"
#include "transition/StageFx.h"
#include "transition/StageFx_Detail.h"

namespace {

using namespace stagefx;

// cfMirrorH and cfMirrorV copy from the new picture through MirrorCopyRect.
enum TCopyFrom : uint8_t { cfNone, cfImage, cfOwn, cfMirrorH, cfMirrorV };

// Rectangles are "left, top, right, bottom"; a source of "R" is the whole picture and "same" the
// destination rectangle again.
struct TCopyStep {
    // cfNone marks the end of a row's steps.
    TCopyFrom From;
    // The expression text for the destination rectangle.
    const char* Dest;
    const char* Source;
};
// Steps not written in a row are value-initialised, which gives them From = cfNone (0), and
// Compile and RunCopyEffect stop at the first such step.
struct TCopyRow {
    int32_t No;
    TCopyStep Steps[4];
    // Rows written without this member get 0, which is why styles 35 to 57 have no vertical twin.
    int32_t TransposedNo; // the vertical twin, 0 for none
};

// Steps run in order, so later copies draw over earlier ones. For example, row 1 at W = 200, X =
// 50 squeezes the whole picture into 150..200, while row 3 copies it unscaled at 150..350 and the
// part past the edge is clipped. In the pushes the own-copy comes first, so the old picture is
// shifted before the new columns are drawn over the space it left.
const TCopyRow CopyRows[] = {
    {1, {{cfImage, "W-X, 0, W, H", "R"}}, 18},
    {2, {{cfImage, "0, 0, X, H", "R"}}, 19},
    {3, {{cfImage, "W-X, 0, 2W-X, H", "R"}}, 20},
    {4, {{cfImage, "X-W, 0, X, H", "R"}}, 21},
    {5, {{cfImage, "0, 0, X, H", "same"}}, 22},
    {6, {{cfImage, "W-X, 0, W, H", "same"}}, 23},
    {7, {{cfImage, "0, 0, 2W-X, H", "0, 0, X, H"}}, 24},
    {8, {{cfImage, "X-W, 0, W, H", "W-X, 0, W, H"}}, 25},
    {9, {{cfImage, "X-W, 0, 2W-X, H", "(W-X)/2, 0, (W+X)/2, H"}}, 26},
    {10, {{cfImage, "(W-X)/2, 0, (W+X)/2, H", "R"}}, 27},
    {11, {{cfImage, "(W-X)/2, 0, (W+X)/2, H", "same"}}, 28},
    {12, {{cfImage, "0, 0, X/2+1, H", "same"}, {cfImage, "W-X/2-1, 0, W, H", "same"}}, 29},
    {13, {{cfImage, "0, 0, X/2+1, H", "0, 0, W/2+1, H"}, {cfImage, "W-X/2-1, 0, W, H", "W/2, 0, W, H"}}, 30},
    {14,
     {{cfMirrorH, "X, 0, X+roll(X, W), H", "X+roll(X, W), 0, X+2roll(X, W), H"},
      {cfImage, "0, 0, X, H", "same"}},
     31},
    {15,
     {{cfMirrorH, "W-X-roll(X, W), 0, W-X, H", "W-X-2roll(X, W), 0, W-X-roll(X, W), H"},
      {cfImage, "W-X, 0, W, H", "same"}},
     32},
    {16, {{cfImage, "0, 0, X, H", "same"}, {cfImage, "X, 0, W, H", "X, 0, min(X+W/S, W), H"}}, 33},
    {17, {{cfImage, "W-X, 0, W, H", "same"}, {cfImage, "0, 0, W-X, H", "max(W-X-W/S, 0), 0, W-X, H"}}, 34},

    {35, {{cfImage, "W-X, H-Y, W, H", "R"}}},
    {36, {{cfImage, "W-X, 0, W, Y", "R"}}},
    {37, {{cfImage, "0, 0, X, Y", "R"}}},
    {38, {{cfImage, "0, H-Y, X, H", "R"}}},
    {39, {{cfImage, "W-X, H-Y, 2W-X, 2H-Y", "R"}}},
    {40, {{cfImage, "W-X, Y-H, 2W-X, Y", "R"}}},
    {41, {{cfImage, "X-W, Y-H, X, Y", "R"}}},
    {42, {{cfImage, "X-W, H-Y, X, 2H-Y", "R"}}},
    {43, {{cfImage, "0, 0, X, Y", "same"}}},
    {44, {{cfImage, "0, H-Y, X, H", "same"}}},
    {45, {{cfImage, "W-X, H-Y, W, H", "same"}}},
    {46, {{cfImage, "W-X, 0, W, Y", "same"}}},
    {47, {{cfImage, "0, 0, 2W-X, 2H-Y", "0, 0, X, Y"}}},
    {48, {{cfImage, "0, Y-H, 2W-X, H", "0, H-Y, X, H"}}},
    {49, {{cfImage, "X-W, Y-H, W, H", "W-X, H-Y, W, H"}}},
    {50, {{cfImage, "X-W, 0, W, 2H-Y", "W-X, 0, W, Y"}}},
    {51, {{cfImage, "X-W, Y-H, 2W-X, 2H-Y", "(W-X)/2, (H-Y)/2, (W+X)/2, (H+Y)/2"}}},
    {52, {{cfImage, "(W-X)/2, (H-Y)/2, (W+X)/2, (H+Y)/2", "R"}}},
    {53, {{cfImage, "(W-X)/2, (H-Y)/2, (W+X)/2, (H+Y)/2", "same"}}},
    {54,
     {{cfImage, "0, 0, W, Y/2", "same"},
      {cfImage, "0, H-Y/2, W, H", "same"},
      {cfImage, "0, 0, X/2, H", "same"},
      {cfImage, "W-X/2, 0, W, H", "same"}}},
    {55,
     {{cfImage, "0, 0, X/2+1, Y/2+1", "same"},
      {cfImage, "0, H-Y/2-1, X/2+1, H", "same"},
      {cfImage, "W-X/2-1, H-Y/2-1, W, H", "same"},
      {cfImage, "W-X/2-1, 0, W, Y/2+1", "same"}}},
    {56,
     {{cfImage, "0, 0, X/2+1, Y/2+1", "0, 0, W/2+1, H/2+1"},
      {cfImage, "0, H-Y/2, X/2+1, H", "0, H/2+1, W/2+1, H"},
      {cfImage, "W-X/2, H-Y/2, W, H", "W/2+1, H/2+1, W, H"},
      {cfImage, "W-X/2, 0, W, Y/2+1", "W/2+1, 0, W, H/2+1"}}},
    {57,
     {{cfImage, "(X-W)/2, 0, X/2+1, H/2+1", "0, 0, W/2+1, H/2+1"},
      {cfImage, "W/2-1, (Y-H)/2, W, Y/2+1", "W/2-1, 0, W, H/2+1"},
      {cfImage, "W-X/2, H/2-1, (W-X)/2+W, H", "W/2+1, H/2-1, W, H"},
      {cfImage, "0, H-Y/2, W/2+1, (H-Y)/2+H", "0, H/2+1, W/2+1, H"}}},

    {128, {{cfOwn, "X, 0, W, H", "0, 0, W-X, H"}, {cfImage, "0, 0, X, H", "W-X, 0, W, H"}}, 132},
    {129, {{cfOwn, "0, 0, W-X, H", "X, 0, W, H"}, {cfImage, "W-X, 0, W, H", "0, 0, X, H"}}, 133},
    {130, {{cfOwn, "X, 0, W, H", "R"}, {cfImage, "0, 0, X, H", "W-X, 0, W, H"}}, 134},
    {131, {{cfOwn, "0, 0, W-X, H", "R"}, {cfImage, "W-X, 0, W, H", "0, 0, X, H"}}, 135},
};

// A step with its rectangles parsed once, so each frame only evaluates them.
struct TCompiledStep {
    TCopyFrom From = cfNone;
    std::vector<TExpr> Dest, Source;
};
using TCompiledEffect = std::array<TCompiledStep, 4>;

// Parsing the transposed text and then swapping entries 0/1 and 2/3 exchanges the left and top
// positions, and the right and bottom positions, putting the horizontal expressions in the
// vertical places. The list must have four entries.
std::vector<TExpr> ParseRect(const std::string& text, bool transpose) {
    if (!transpose) return ParseList(text);
    std::vector<TExpr> r = ParseList(Transposed(text));
    std::swap(r[0], r[1]);
    std::swap(r[2], r[3]);
    return r;
}

TCompiledEffect Compile(const TCopyRow& row, bool transpose) {
    TCompiledEffect e;
    for (size_t i = 0; i < 4 && row.Steps[i].From != cfNone; ++i) {
        const TCopyStep& s = row.Steps[i];
        TCompiledStep& c = e[i];
        c.From = s.From;
        // A horizontal mirror becomes a vertical one in the vertical twin, so rows 14 and 15
        // unroll from top and bottom.
        if (transpose && s.From == cfMirrorH) c.From = cfMirrorV;
        c.Dest = ParseRect(s.Dest, transpose);
        const std::string source = s.Source;
        // "same" reuses the already compiled Dest, so it is never transposed twice. "R" is
        // expanded to the whole picture before any transposition.
        c.Source = source == "same" ? c.Dest : ParseRect(source == "R" ? "0, 0, W, H" : source, transpose);
    }
    return e;
}

// The table is indexed directly by style number, so it needs 151 slots, slot 0 included. Styles
// not built from CopyRows keep all-cfNone steps and draw nothing.
const std::array<TCompiledEffect, 151>& CopyEffects() {
    // The table is built once, on the first call, by a function-local static, whose initialisation
    // C++ makes thread-safe.
    static const std::array<TCompiledEffect, 151> table = [] {
        std::array<TCompiledEffect, 151> t;
        for (const TCopyRow& row : CopyRows) {
            t[size_t(row.No)] = Compile(row, false);
            // A twin is compiled from the same row, so changing a horizontal row changes its
            // vertical twin as well.
            if (row.TransposedNo != 0) t[size_t(row.TransposedNo)] = Compile(row, true);
        }
        return t;
    }();
    return table;
}

void RunCopyEffect(int32_t No, TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step,
                   int32_t Progress) {
    const TFrame f = MakeFrame(Display, Image, R, Step, Progress);
    const TVars vars = FrameVars(f);
    for (const TCompiledStep& s : CopyEffects()[size_t(No)]) {
        if (s.From == cfNone) break;
        // The expressions are evaluated afresh with each frame's W, H, X, Y, S, Cx and Cy.
        const TRect dest = EvalRect(s.Dest, vars), source = EvalRect(s.Source, vars);
        switch (s.From) {
        case cfImage:
            CopyFromImage(f, dest, source);
            break;
        case cfOwn:
            CopyFromOwn(f, dest, source);
            break;
        // Only cfMirrorH and cfMirrorV reach this branch, because cfNone has already stopped the
        // loop.
        default:
            MirrorCopyRect(Display->GetCanvas(), dest, Image, source, s.From == cfMirrorH,
                           s.From == cfMirrorV);
        }
    }
}

} // namespace

// clang-format off
#define COPY_EFFECT(NNN)                                                                                   \
    void Effect##NNN(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) { \
        RunCopyEffect(1##NNN - 1000, Display, Image, R, Step, Progress);                                  \
    }
// Writing 1##NNN - 1000 turns the token into a decimal number. A bare 010 would be the octal
// literal 8, while 1010 - 1000 gives 10.
COPY_EFFECT(001) COPY_EFFECT(002) COPY_EFFECT(003) COPY_EFFECT(004) COPY_EFFECT(005) COPY_EFFECT(006)
COPY_EFFECT(007) COPY_EFFECT(008) COPY_EFFECT(009) COPY_EFFECT(010) COPY_EFFECT(011) COPY_EFFECT(012)
COPY_EFFECT(013) COPY_EFFECT(014) COPY_EFFECT(015) COPY_EFFECT(016) COPY_EFFECT(017) COPY_EFFECT(018)
COPY_EFFECT(019) COPY_EFFECT(020) COPY_EFFECT(021) COPY_EFFECT(022) COPY_EFFECT(023) COPY_EFFECT(024)
COPY_EFFECT(025) COPY_EFFECT(026) COPY_EFFECT(027) COPY_EFFECT(028) COPY_EFFECT(029) COPY_EFFECT(030)
COPY_EFFECT(031) COPY_EFFECT(032) COPY_EFFECT(033) COPY_EFFECT(034) COPY_EFFECT(035) COPY_EFFECT(036)
COPY_EFFECT(037) COPY_EFFECT(038) COPY_EFFECT(039) COPY_EFFECT(040) COPY_EFFECT(041) COPY_EFFECT(042)
COPY_EFFECT(043) COPY_EFFECT(044) COPY_EFFECT(045) COPY_EFFECT(046) COPY_EFFECT(047) COPY_EFFECT(048)
COPY_EFFECT(049) COPY_EFFECT(050) COPY_EFFECT(051) COPY_EFFECT(052) COPY_EFFECT(053) COPY_EFFECT(054)
COPY_EFFECT(055) COPY_EFFECT(056) COPY_EFFECT(057)
COPY_EFFECT(128) COPY_EFFECT(129) COPY_EFFECT(130) COPY_EFFECT(131) COPY_EFFECT(132) COPY_EFFECT(133)
COPY_EFFECT(134) COPY_EFFECT(135)
