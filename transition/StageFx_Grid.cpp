// The effects built from grids and strips: the triangular and rectangular shreds (117, 142), the random
// squares (127), the blinds (136 to 141) and the bands with blinds (145 to 148). A period or step that
// would be 0 is taken as 1, so every loop moves on; a strip of zero width still draws nothing.
#include <algorithm>
#include <vector>

#include "transition/StageFx.h"
#include "transition/StageFx_Detail.h"

namespace {

using namespace stagefx;

// The grid step of 117, 127 and 142: half of S when S > 1, else S, and never 0.
int32_t HalfStep(int32_t S) { return std::max(S > 1 ? S / 2 : S, 1); }

// The same generator as the runtime's shared one, private to a frame of effect 127: seeded with W x H it
// gives the same squares at every frame, and the show's own random choices are left alone.
class TFrameRandom {
  public:
    explicit TFrameRandom(uint32_t seed) : Seed(seed) {}
    int32_t Next(int32_t N) {
        Seed = Seed * 134775813u + 1u;
        return int32_t((uint64_t(Seed) * uint32_t(N)) >> 32);
    }

  private:
    uint32_t Seed;
};

// The (s + 1) x (s + 1) copies of Piece centred on the grid points (j W2, i H2); releases Piece.
HRGN Grid(HRGN piece, int32_t s, int32_t W2, int32_t H2) {
    HRGN row = RepeatRgn(piece, s + 1, W2, 0);
    HRGN grid = RepeatRgn(row, s + 1, 0, H2);
    DeleteObject(row);
    DeleteObject(piece);
    return grid;
}

enum TAxis : uint8_t { axX, axY };

// Strips along an axis: the interval (a0, a1) of the axis becomes a rectangle across the whole picture.
void AddStrip(TRectBatch& batch, const TFrame& f, TAxis axis, int32_t a0, int32_t a1) {
    if (axis == axX)
        batch.Add(a0, 0, a1, f.H);
    else
        batch.Add(0, a0, f.W, a1);
}

// A blind of period c whose slats open by P percent from the start of the axis (or from its end).
void AddBlind(TRectBatch& batch, const TFrame& f, TAxis axis, int32_t c, bool fromEnd) {
    const int32_t length = axis == axX ? f.W : f.H, open = f.P * c / 100;
    if (!fromEnd) {
        for (int32_t a = 0; a < length; a += c)
            AddStrip(batch, f, axis, a, a + open);
        return;
    }
    for (int32_t b = length; b >= 0; b -= c)
        AddStrip(batch, f, axis, b - open, b);
}

// Bands of period c that grow about the middle of their period and fill it at P 100.
void AddBands(TRectBatch& batch, const TFrame& f, TAxis axis, int32_t c) {
    const int32_t length = axis == axX ? f.W : f.H, d = c * f.P / 200;
    for (int32_t a = c / 2 - d; a < length; a += c)
        AddStrip(batch, f, axis, a, a + 2 * d);
}

// Period is an expression ("W/S", "X"); BandPeriod, when set, adds bands across the other axis first.
struct TBlindRow {
    int32_t No;
    const char* Period;
    TAxis Axis;
    bool FromEnd;
    const char* BandPeriod;
};
const TBlindRow BlindRows[] = {
    {136, "W/S", axX, false, nullptr}, {137, "H/S", axY, false, nullptr}, {138, "X", axX, false, nullptr},
    {139, "X", axX, true, nullptr},    {140, "Y", axY, false, nullptr},   {141, "Y", axY, true, nullptr},
    {145, "X", axX, false, "H/S"},     {146, "X", axX, true, "H/S"},      {147, "Y", axY, false, "W/S"},
    {148, "Y", axY, true, "W/S"},
};

HRGN BlindRgn(int32_t No, const TFrame& f) {
    const TBlindRow& row = *std::find_if(std::begin(BlindRows), std::end(BlindRows),
                                         [No](const TBlindRow& r) { return r.No == No; });
    const TVars v = FrameVars(f);
    TRectBatch batch;
    if (row.BandPeriod)
        AddBands(batch, f, row.Axis == axX ? axY : axX, std::max(TExpr::Parse(row.BandPeriod).Eval(v), 1));
    AddBlind(batch, f, row.Axis, std::max(TExpr::Parse(row.Period).Eval(v), 1), row.FromEnd);
    return batch.Build();
}

void RunBlindEffect(int32_t No, TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step,
                    int32_t Progress) {
    const TFrame f = MakeFrame(Display, Image, R, Step, Progress);
    Reveal(f, BlindRgn(No, f));
}

} // namespace

// A grid of (s + 1) x (s + 1) right triangles with their right angles at the top left, centred on the
// grid points and growing with the progress.
void Effect117(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    const TFrame f = MakeFrame(Display, Image, R, Step, Progress);
    const int32_t s = HalfStep(f.S);
    const int32_t X2 = f.X / s, Y2 = f.Y / s, W2 = f.W / s, H2 = f.H / s;
    Reveal(f, Grid(CreateTriangleRgn(-X2, -Y2, X2, -Y2, -X2, Y2), s, W2, H2));
}

void Effect127(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    const TFrame f = MakeFrame(Display, Image, R, Step, Progress);
    TFrameRandom random(uint32_t(f.W) * uint32_t(f.H));
    const int32_t s = HalfStep(f.S);
    TRectBatch batch;
    for (int32_t x = 0; x < f.W; x += s)
        for (int32_t y = 0; y < f.H; y += s)
            if (random.Next(100) < f.P) batch.Add(x - s, y - s, x + s, y + s);
    Reveal(f, batch.Build());
}

// Rectangles centred on a grid of spacing W2 by H2, half extents X div S by Y div S.
void Effect142(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    const TFrame f = MakeFrame(Display, Image, R, Step, Progress);
    const int32_t S = std::max(f.S, 1), s = HalfStep(f.S);
    const int32_t X2 = f.X / S, Y2 = f.Y / S, W2 = f.W / s, H2 = f.H / s;
    Reveal(f, Grid(CreateRectRgn(-X2, -Y2, X2, Y2), s, W2, H2));
}

// The effect lists stay as written, several to a line.
// clang-format off
#define BLIND_EFFECT(NNN)                                                                                  \
    void Effect##NNN(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) { \
        RunBlindEffect(NNN, Display, Image, R, Step, Progress);                                           \
    }
BLIND_EFFECT(136) BLIND_EFFECT(137) BLIND_EFFECT(138) BLIND_EFFECT(139) BLIND_EFFECT(140) BLIND_EFFECT(141)
BLIND_EFFECT(145) BLIND_EFFECT(146) BLIND_EFFECT(147) BLIND_EFFECT(148)
