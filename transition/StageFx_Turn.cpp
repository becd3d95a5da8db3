// The effects that blend or turn: the fade (118) and the pivots about a corner (119 to 122) on 32-bit
// rows, the clock-hand sweeps (143, 144) and the turning rectangle and star (149, 150).
#include <cmath>
#include <numbers>

#include "transition/StageFx.h"
#include "transition/StageFx_Detail.h"

namespace {

using namespace stagefx;

constexpr long double Pi = std::numbers::pi_v<long double>;

void RunPivot(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress,
              const char* pivot) {
    const TFrame f = MakeFrame(Display, Image, R, Step, Progress);
    const TPoint c = EvalPoints(ParseList(pivot), FrameVars(f))[0];
    MergeRotate(Display, Image, c.X, c.Y, (100 - Progress) * Pi / 200);
}

// The smallest integer not below the square root of v.
int32_t CeilSqrt(int64_t v) {
    int64_t r = int64_t(std::sqrt(static_cast<long double>(v)));
    while (r * r < v)
        ++r;
    while (r > 0 && (r - 1) * (r - 1) >= v)
        --r;
    return int32_t(r);
}

// A slice from twelve o'clock turning by P x 3.6 degrees, clockwise (Sense 1) or anticlockwise (-1),
// with a radius that reaches the corners.
void RunSweep(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress,
              int32_t Sense) {
    const TFrame f = MakeFrame(Display, Image, R, Step, Progress);
    const int32_t cx = f.W / 2, cy = f.H / 2;
    const int32_t radius = CeilSqrt(int64_t(cx) * cx + int64_t(cy) * cy);
    Reveal(f, CreateArcRgn(cx, cy, radius, -Pi / 2, Sense * Progress * Pi / 50 - Pi / 2, Progress));
}

// A polygon around the centre, turned by P x 3.6 degrees.
void RunRotation(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress,
                 const char* polygon) {
    const TFrame f = MakeFrame(Display, Image, R, Step, Progress);
    std::vector<TPoint> points = EvalPoints(ParseList(polygon), FrameVars(f));
    RotatePoints(points.data(), int32_t(points.size()) - 1, f.W / 2, f.H / 2, Progress * Pi / 50);
    Reveal(f, CreatePolygonRgn(points.data(), int32_t(points.size()), WINDING));
}

} // namespace

void Effect118(TBitmap* Display, TBitmap* Image, const TRect&, int32_t, int32_t Progress) {
    MergeTransparent(Display, Image, Progress);
}
void Effect119(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    RunPivot(Display, Image, R, Step, Progress, "-1, -1");
}
void Effect120(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    RunPivot(Display, Image, R, Step, Progress, "-1, H");
}
void Effect121(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    RunPivot(Display, Image, R, Step, Progress, "W, -1");
}
void Effect122(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    RunPivot(Display, Image, R, Step, Progress, "W, H");
}
void Effect143(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    RunSweep(Display, Image, R, Step, Progress, 1);
}
void Effect144(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    RunSweep(Display, Image, R, Step, Progress, -1);
}
void Effect149(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    RunRotation(Display, Image, R, Step, Progress,
                "cx-X/2, cy-Y/2, cx+X/2, cy-Y/2, cx+X/2, cy+Y/2, cx-X/2, cy+Y/2");
}
void Effect150(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    RunRotation(Display, Image, R, Step, Progress,
                "cx-2X, cy, cx-X/2, cy-Y/2, cx, cy-2Y, cx+X/2, cy-Y/2, cx+2X, cy, cx+X/2, cy+Y/2, cx, cy+2Y, "
                "cx-X/2, cy+Y/2");
}
