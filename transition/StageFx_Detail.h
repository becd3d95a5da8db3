// What the effect families of StageFx share: the frame being drawn, the small integer expressions the
// effect tables are written in, the copy and reveal primitives, and the batch that joins many pieces
// into one region. Private to the StageFx*.cpp files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Types.h"

class TBitmap;

namespace stagefx {

// One frame's inputs: the two bitmaps with their drawing surfaces and the progress extents.
struct TFrame {
    TBitmap* Display = nullptr;
    TBitmap* Image = nullptr;
    HDC DisplayDC = nullptr;
    HDC ImageDC = nullptr;
    int32_t W = 0, H = 0, X = 0, Y = 0, S = 0, P = 0;
};
TFrame MakeFrame(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress);

// The variables an effect table's expressions may name.
enum TVar : uint8_t { vW, vH, vX, vY, vS, vCx, vCy, VarCount };
struct TVars {
    int32_t v[VarCount] = {};
};
// W, H, X, Y and S of the frame; S at least 1 so that "W/S" never divides by zero; cx, cy the centre.
TVars FrameVars(const TFrame& f);

// An integer expression as the effect tables write it: + - and "/" (division truncating toward zero)
// over integer constants, the variables W H X Y S cx cy, a constant factor written before a term ("2W",
// "9(W-X)"), and the functions min(a, b), max(a, b) and roll(x, w) (the fold width of the unroll effects).
class TExpr {
  public:
    static TExpr Parse(std::string_view text);
    int32_t Eval(const TVars& vars) const;

    enum TOp : uint8_t { opConst, opVar, opAdd, opSub, opMul, opDiv, opNeg, opMin, opMax, opRoll };
    struct TCode {
        TOp Op;
        int32_t Arg;
    };
    std::vector<TCode> Code;
};

// A comma-separated list of expressions ("W-X, 0, 2W-X, H"), with commas inside brackets left alone.
std::vector<TExpr> ParseList(std::string_view text);
// The list evaluated into points or a rectangle.
std::vector<TPoint> EvalPoints(const std::vector<TExpr>& list, const TVars& vars);
TRect EvalRect(const std::vector<TExpr>& list, const TVars& vars);

// The same text with the axes exchanged (W and H, X and Y): a horizontal effect turned vertical.
std::string Transposed(std::string_view text);

// The roll (fold) width of the unroll effects for extent x of side w.
int32_t RollWidth(int32_t x, int32_t w);

// Copies Source of the new picture (or of Display's own content) stretched onto Dest of Display.
void CopyFromImage(const TFrame& f, const TRect& Dest, const TRect& Source);
void CopyFromOwn(const TFrame& f, const TRect& Dest, const TRect& Source);

// Draws the new picture onto Display through Rgn, leaves no clip region selected and releases Rgn.
void Reveal(const TFrame& f, HRGN Rgn);

// Rectangles collected for one region and joined in a single pass; empty ones add nothing. A batch
// collects into the list the thread's last batch left behind, so that the frames of an effect don't
// each write their thousands of pieces into fresh memory.
class TRectBatch {
  public:
    TRectBatch();
    ~TRectBatch();
    TRectBatch(const TRectBatch&) = delete;
    TRectBatch& operator=(const TRectBatch&) = delete;
    void Add(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
    void Add(const TRect& r) { Add(r.Left, r.Top, r.Right, r.Bottom); }
    HRGN Build() const;
    size_t Count() const { return Rects.size(); }

  private:
    std::vector<TRect> Rects;
};

// Joins a few regions (the triangles of one frame) and releases them; none gives an empty region.
HRGN UnionRegions(const std::vector<HRGN>& regions);

// The union of Count copies of Shape moved by k x (Dx, Dy) for k = 0 .. Count - 1; Shape stays the
// caller's.
HRGN RepeatRgn(HRGN Shape, int32_t Count, int32_t Dx, int32_t Dy);

} // namespace stagefx
