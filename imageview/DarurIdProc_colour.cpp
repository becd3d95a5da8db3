// The colour models of the library (HSL on reals, the integer HSV of the colour box and the dialogs)
// and the variation of hue, saturation and lightness or value over a picture or its selection.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"
#include "platform/rtl/System.h"

using namespace imageview::proc;

namespace {

double HueValue(double m1, double m2, double h) {
    if (h < 0)
        h += 1;
    else if (h > 1)
        h -= 1;
    if (6 * h < 1) return m1 + (m2 - m1) * 6 * h;
    if (2 * h < 1) return m2;
    if (3 * h < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

// Rounded to the nearest level rather than truncated: truncation turned a no-op variation into a
// darkening by one level of most colours.
uint8_t ToByte(double v) { return uint8_t(std::clamp<int64_t>(Round(v * 255), 0, 255)); }

// byte / 255 x 99 and level / 99 x 255, each rounded (halves to even).
const std::array<int32_t, 256> kByteTo99 = [] {
    std::array<int32_t, 256> t{};
    for (int32_t v = 0; v < 256; ++v)
        t[size_t(v)] = int32_t(Round(v / 255.0 * 99));
    return t;
}();
const std::array<uint8_t, 100> k99ToByte = [] {
    std::array<uint8_t, 100> t{};
    for (int32_t v = 0; v < 100; ++v)
        t[size_t(v)] = uint8_t(Round(v / 99.0 * 255));
    return t;
}();

int32_t Bounded(int64_t v) { return int32_t(std::clamp<int64_t>(v, -1, 1000)); }

} // namespace

void RGB2HSL(TRGB Pixel, double& Hue, double& Sat, double& Lum) {
    const double r = Pixel.r / 255.0, g = Pixel.g / 255.0, b = Pixel.b / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Lum = (mx + mn) / 2;
    if (mx == mn) {
        Sat = 0;
        Hue = 0;
        return;
    }
    const double d = mx - mn;
    Sat = Lum < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (r == mx)
        Hue = (g - b) / d;
    else if (g == mx)
        Hue = (b - r) / d + 2;
    else
        Hue = (r - g) / d + 4;
    Hue /= 6;
    if (Hue < 0) Hue += 1;
}

void HSL2RGB(TRGB& Pixel, double Hue, double Sat, double Lum) {
    Hue = std::clamp(Hue, 0.0, 1.0);
    Sat = std::clamp(Sat, 0.0, 1.0);
    Lum = std::clamp(Lum, 0.0, 1.0);
    if (Sat == 0) {
        Pixel.r = Pixel.g = Pixel.b = ToByte(Lum);
        return;
    }
    const double m2 = Lum <= 0.5 ? Lum * (1 + Sat) : Lum + Sat - Lum * Sat;
    const double m1 = 2 * Lum - m2;
    Pixel.r = ToByte(HueValue(m1, m2, Hue + 1.0 / 3));
    Pixel.g = ToByte(HueValue(m1, m2, Hue));
    Pixel.b = ToByte(HueValue(m1, m2, Hue - 1.0 / 3));
}

void RGB2HSV(TRGB Pixel, int32_t& Hue, int32_t& Sat, int32_t& Val) {
    const int32_t r = kByteTo99[Pixel.r], g = kByteTo99[Pixel.g], b = kByteTo99[Pixel.b];
    const int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Val = mx;
    Sat = mx == 0 ? 0 : (mx - mn) * 99 / mx;
    if (Sat == 0) {
        Hue = 0;
        return;
    }
    const int32_t d = mx - mn;
    if (r == mx)
        Hue = (g - b) * 60 / d;
    else if (g == mx)
        Hue = (b - r) * 60 / d + 120;
    else
        Hue = (r - g) * 60 / d + 240;
    if (Hue < 0) Hue += 360;
}

void HSV2RGB(TRGB& Pixel, int32_t Hue, int32_t Sat, int32_t Val) {
    Hue = std::clamp(Hue, 0, 359);
    Sat = std::clamp(Sat, 0, 99);
    Val = std::clamp(Val, 0, 99);
    if (Sat == 0) {
        Pixel.r = Pixel.g = Pixel.b = k99ToByte[size_t(Val)];
        return;
    }
    const int32_t f = Hue % 60;
    const int32_t p = Val - Sat * Val / 99;
    const int32_t q = Val - Sat * Val * f / 5940;
    const int32_t t = Val - Sat * Val * (60 - f) / 5940;
    int32_t r, g, b;
    switch (Hue / 60) {
    case 0:
        r = Val, g = t, b = p;
        break;
    case 1:
        r = q, g = Val, b = p;
        break;
    case 2:
        r = p, g = Val, b = t;
        break;
    case 3:
        r = p, g = q, b = Val;
        break;
    case 4:
        r = t, g = p, b = Val;
        break;
    default:
        r = Val, g = p, b = q;
        break;
    }
    Pixel = CreateRGB(k99ToByte[size_t(r)], k99ToByte[size_t(g)], k99ToByte[size_t(b)]);
}

// Hue changes wrap around the colour circle; saturation and lightness clamp in the conversion back.
void _HSLvar(TBitmap* Bitmap, int32_t Hue, int32_t Sat, int32_t Lum, int32_t x1, int32_t y1, int32_t x2,
             int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender) {
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    const double dh = Hue / 360.0, ds = Sat / 100.0, dl = Lum / 100.0;
    ForEachPixel(Bitmap, x1, y1, x2, y2, progress, [&](TRGB& px) {
        double h, s, l;
        RGB2HSL(px, h, s, l);
        h += dh;
        h -= std::floor(h);
        HSL2RGB(px, h, s + ds, l + dl);
    });
}

void _HSVvar(TBitmap* Bitmap, int32_t Hue, int32_t Sat, int32_t Val, int32_t x1, int32_t y1, int32_t x2,
             int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender) {
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    const int32_t dh = Hue % 360;
    ForEachPixel(Bitmap, x1, y1, x2, y2, progress, [&](TRGB& px) {
        int32_t h, s, v;
        RGB2HSV(px, h, s, v);
        HSV2RGB(px, ((h + dh) % 360 + 360) % 360, Bounded(int64_t(s) + Sat), Bounded(int64_t(v) + Val));
    });
}

void TDarurIdProc::HSLvar(int32_t Hue, int32_t Sat, int32_t Lum) {
    ApplyToSelection("HSLvar " + std::to_string(Hue) + "," + std::to_string(Sat) + "," + std::to_string(Lum),
                     Only24Bit,
                     [&](TBitmap* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _HSLvar(b, Hue, Sat, Lum, x1, y1, x2, y2, p.OnProgress, p.Sender);
                     });
}

void TDarurIdProc::HSVvar(int32_t Hue, int32_t Sat, int32_t Val) {
    ApplyToSelection("HSVvar " + std::to_string(Hue) + "," + std::to_string(Sat) + "," + std::to_string(Val),
                     Only24Bit,
                     [&](TBitmap* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _HSVvar(b, Hue, Sat, Val, x1, y1, x2, y2, p.OnProgress, p.Sender);
                     });
}
