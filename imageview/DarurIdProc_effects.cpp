// Three effects that move or light the pixels of a 24-bit picture: a lens that magnifies an elliptical
// area as a refracting dome would, concentric waves around the centre, and bump mapping, which lights
// the picture's grey levels as a height field; and the unit's mathematical functions.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "imagecore/iedib.h"
#include "imagecore/iepixel.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"
#include "platform/rtl/System.h"

using namespace imageview::proc;

long double ArcTan2(long double y, long double x) { return std::atan2(y, x); }
long double ArcSin(long double x) { return ArcTan2(x, std::sqrt(1 - x * x)); }
long double ArcCos(long double x) { return ArcTan2(std::sqrt(1 - x * x), x); }
long double Tan(long double x) { return std::tan(x); }
long double Log10(long double x) { return std::log2(x) * std::log10(2.0L); }

namespace {

constexpr long double kHalfPi = std::numbers::pi_v<long double> / 2;

// Truncation toward zero of a position that may lie far outside any picture (a steep refraction, a
// large amplitude): it is bounded first, so that the conversion stays defined.
int32_t TruncBounded(long double v) { return int32_t(Trunc(std::clamp<long double>(v, -1e9L, 1e9L))); }

// The position on one axis that the dome of height z refracts to u.
long double Refracted(long double u, long double z, long double Refraction) {
    const long double alpha = ArcCos(u / std::sqrt(u * u + z * z));
    const long double beta = ArcSin(std::sin(kHalfPi - alpha) / Refraction);
    return u - z * Tan(kHalfPi - alpha - beta);
}

// The light's brightness by its distance from the centre of the 256 x 256 table: 255 at the centre,
// fading to 0 at the distance 128.
const std::array<std::array<uint8_t, 256>, 256>& LightTable() {
    static const auto table = [] {
        std::array<std::array<uint8_t, 256>, 256> t{};
        for (int32_t i = 0; i < 256; ++i)
            for (int32_t k = 0; k < 256; ++k) {
                const double di = (i - 128) / 128.0, dk = (k - 128) / 128.0;
                const double v = std::max(1 - std::sqrt(di * di + dk * dk), 0.0);
                t[size_t(i)][size_t(k)] = uint8_t(std::min<int64_t>(Trunc(v * 256), 255));
            }
        return t;
    }();
    return table;
}

} // namespace

void _lens(TBitmap* Bitmap, int32_t x, int32_t y, int32_t Width, int32_t Height, double Refraction,
           TProgressRec& Progress) {
    if (!Is24(Bitmap)) return;
    const int32_t W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
    auto bound = [](int64_t v, int32_t n) { return int32_t(std::clamp<int64_t>(v, 0, n - 1)); };
    const int32_t x1 = bound(int64_t(x) - Width / 2, W), x2 = bound(int64_t(x) + Width / 2, W);
    const int32_t y1 = bound(int64_t(y) - Height / 2, H), y2 = bound(int64_t(y) + Height / 2, H);
    const int32_t w = x2 - x1, h = y2 - y1;
    // An area without width or height has no ellipse (its half axes would divide by zero).
    if (w < 1 || h < 1) return;
    const long double refraction = Refraction >= 1 ? Refraction : 1;
    const long double a = w / 2.0L, b = h / 2.0L, m = std::min(a, b);
    std::vector<TRGB> work(size_t(w) * size_t(h));
    Progress.Counter = 0;
    Progress.PercentPerUnit = 100.0 / w;
    for (int32_t i = 0; i < w; ++i) {
        const long double u = i - a + 0.5L;
        for (int32_t j = 0; j < h; ++j) {
            const long double v = -(j - b) - 0.5L;
            int32_t sx = x1 + i, sy = y1 + j;
            if (b * b - b * b * u * u / (a * a) > v * v) {
                const long double z = std::sqrt((1 - u * u / (a * a) - v * v / (b * b)) * m * m);
                const long double pu = Refracted(u, z, refraction), pv = Refracted(v, z, refraction);
                sx = bound(int64_t(x1) + TruncBounded(pu + a), W);
                sy = bound(int64_t(y1) + TruncBounded(-pv + b), H);
            }
            work[size_t(j) * size_t(w) + size_t(i)] = Row24(Bitmap, sy)[sx];
        }
        IEProgressStep(Progress);
    }
    for (int32_t j = 0; j < h; ++j)
        std::copy_n(work.data() + size_t(j) * size_t(w), w, Row24(Bitmap, y1 + j) + x1);
}

// Rows are numbered from the bottom row up (the bitmap's memory order), so the waves' phase and the
// bilinear block's "next row" count that way.
void _wave(TBitmap* Bitmap, int32_t Amplitude, int32_t WaveLength, int32_t Phase, bool Reflective,
           TProgressRec& Progress) {
    if (!Is24(Bitmap) || Amplitude == 0 || WaveLength == 0) return;
    const int32_t W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
    // The bilinear block needs two columns and two rows.
    if (W < 2 || H < 2) return;
    const double phase = Phase * std::numbers::pi / 180, wavelength = WaveLength * 2.0;
    TBitmap source;
    IECopyBitmap(Bitmap, &source);
    auto sourceRow = [&](int32_t row) { return Row24(&source, H - 1 - row); };
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0, hw = W / 2.0, hh = H / 2.0;
    const double sx = hw < hh ? hh / hw : 1, sy = hw > hh ? hw / hh : 1;
    for (int32_t y = 0; y < H; ++y) {
        TRGB* out = Row24(Bitmap, H - 1 - y);
        for (int32_t x = 0; x < W; ++x) {
            const double dx = (x - cx) * sx, dy = (y - cy) * sy;
            const double wave =
                std::sin(std::sqrt(dx * dx + dy * dy) / wavelength * 2 * std::numbers::pi + phase);
            double px, py;
            if (Reflective) {
                const double s = std::fabs(wave) * Amplitude;
                px = cx + s * dx / sx;
                py = cy + s * dy / sy;
            } else {
                const double s = wave * Amplitude;
                px = cx + (s + dx) / sx;
                py = cy + (s + dy) / sy;
            }
            const int32_t tx = TruncBounded(px), ty = TruncBounded(py);
            double fx = px - tx, fy = py - ty;
            if (fx < 0) fx += 1;
            if (fy < 0) fy += 1;
            const int32_t ix = std::clamp(tx, 0, W - 2), iy = std::clamp(ty, 0, H - 2);
            const uint8_t* p0 = reinterpret_cast<const uint8_t*>(sourceRow(iy) + ix);
            const uint8_t* p1 = reinterpret_cast<const uint8_t*>(sourceRow(iy + 1) + ix);
            auto* o = reinterpret_cast<uint8_t*>(out + x);
            for (int32_t c = 0; c < 3; ++c)
                o[c] = uint8_t(Trunc((1 - fy) * ((1 - fx) * p0[c] + fx * p0[c + 3]) +
                                     fy * ((1 - fx) * p1[c] + fx * p1[c + 3])));
        }
        ReportRow(Progress, y, H);
    }
}

void _BumpMapping(TBitmap* Bitmap, int32_t LeftX, int32_t TopY, int32_t Width, int32_t Height, int32_t Mixing,
                  TRGB Color, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& Progress) {
    if (!Is24(Bitmap) || Width == 0 || Height == 0 || !ClipRect(Bitmap, x1, y1, x2, y2)) return;
    const auto& light = LightTable();
    // The height field of the rectangle: each pixel's grey level.
    const int32_t rw = x2 - x1;
    std::vector<uint8_t> field(size_t(rw) * size_t(y2 - y1));
    for (int32_t y = y1; y < y2; ++y) {
        const TRGB* row = Row24(Bitmap, y);
        for (int32_t x = x1; x < x2; ++x)
            field[size_t(y - y1) * size_t(rw) + size_t(x - x1)] = uint8_t(_RGBToGray(row[x]));
    }
    auto height = [&](int32_t x, int32_t y) {
        return int32_t(field[size_t(y - y1) * size_t(rw) + size_t(x - x1)]);
    };
    const double a = Mixing / 100.0, q = (100 - Mixing) / 100.0;
    const double tint[3] = {Color.b / 255.0, Color.g / 255.0, Color.r / 255.0};
    StartRows(Progress, y1, y2);
    for (int32_t y = y1; y < y2; ++y) {
        auto* row = reinterpret_cast<uint8_t*>(Row24(Bitmap, y));
        // Both gradients stop at the rectangle's edges: the field holds nothing outside it.
        const int32_t up = std::max(y - 1, y1), down = std::min(y + 1, y2 - 1);
        const int32_t lightRow = 128 - TruncBounded(double(y - TopY) / Height * 128);
        for (int32_t x = x1; x < x2; ++x) {
            const int32_t gx = height(std::min(x + 1, x2 - 1), y) - height(std::max(x - 1, x1), y);
            const int32_t gy = height(x, down) - height(x, up);
            const int32_t i = std::clamp(gx + 128 - TruncBounded(double(x - LeftX) / Width * 128), 0, 255);
            const int32_t k = std::clamp(gy + lightRow, 0, 255);
            const double l = light[size_t(i)][size_t(k)] * q;
            uint8_t* px = row + int64_t(x) * 3;
            for (int32_t c = 0; c < 3; ++c)
                px[c] = uint8_t(std::clamp<int64_t>(Round(px[c] * a + l * tint[c]), 0, 255));
        }
        IEProgressStep(Progress);
    }
}

void TDarurIdProc::Lens(int32_t x, int32_t y, int32_t Width, int32_t Height, double Refraction) {
    ApplyToSelection("Lens", Only24Bit, [&](TBitmap* b, int32_t, int32_t, int32_t, int32_t, TProgressRec& p) {
        _lens(b, x, y, Width, Height, Refraction, p);
    });
}

void TDarurIdProc::Wave(int32_t Amplitude, int32_t WaveLength, int32_t Phase, bool Reflective) {
    ApplyToSelection("Wave", Only24Bit, [&](TBitmap* b, int32_t, int32_t, int32_t, int32_t, TProgressRec& p) {
        _wave(b, Amplitude, WaveLength, Phase, Reflective, p);
    });
}

void TDarurIdProc::BumpMapping(int32_t LeftX, int32_t TopY, int32_t Width, int32_t Height, int32_t Mixing,
                               TRGB Color) {
    ApplyToSelection("BumpMapping", Only24Bit,
                     [&](TBitmap* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _BumpMapping(b, LeftX, TopY, Width, Height, Mixing, Color, x1, y1, x2, y2, p);
                     });
}
