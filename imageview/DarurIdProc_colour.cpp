// The colour models of the library (HSL on reals, the integer HSV of the colour box and the dialogs)
// and the variation of hue, saturation and lightness or value over a picture or its selection.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"
#include "platform/rtl/System.h"

using namespace imageview::proc;

namespace {

// Both slopes are computed and one value chosen, without branches: neighbouring pixels' hues fall on
// either side of the limits as often as not.
inline double HueValue(double m1, double m2, double h) {
    h = h < 0 ? h + 1 : (h > 1 ? h - 1 : h);
    const double rising = m1 + (m2 - m1) * 6 * h, falling = m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return 6 * h < 1 ? rising : (2 * h < 1 ? m2 : (3 * h < 2 ? falling : m1));
}

// Rounded to the nearest level rather than truncated: truncation turned a no-op variation into a
// darkening by one level of most colours.
inline uint8_t ToByte(double v) { return uint8_t(std::clamp<int64_t>(Round(v * 255), 0, 255)); }

// byte / 255, the same quotients as the division.
const std::array<double, 256> kByteToUnit = [] {
    std::array<double, 256> t{};
    for (int32_t v = 0; v < 256; ++v)
        t[size_t(v)] = v / 255.0;
    return t;
}();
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

// Per sector of 60 degrees, which of value, p, q and t become red, green and blue.
enum THsvLevel : uint8_t { hlValue, hlP, hlQ, hlT };
constexpr uint8_t kSectors[6][3] = {{hlValue, hlT, hlP}, {hlQ, hlValue, hlP}, {hlP, hlValue, hlT},
                                    {hlP, hlQ, hlValue}, {hlT, hlP, hlValue}, {hlValue, hlP, hlQ}};

int32_t Bounded(int64_t v) { return int32_t(std::clamp<int64_t>(v, -1, 1000)); }

// Saturation and lightness depend only on a pixel's largest and smallest channel.
inline void SatLum(double mx, double mn, double& Sat, double& Lum) {
    Lum = (mx + mn) / 2;
    if (mx == mn)
        Sat = 0;
    else
        Sat = Lum < 0.5 ? (mx - mn) / (mx + mn) : (mx - mn) / (2 - mx - mn);
}

// The hue, 0 for a grey pixel.
inline double HueOf(double r, double g, double b, double mx, double mn) {
    if (mx == mn) return 0;
    const double d = mx - mn;
    double hue;
    if (r == mx)
        hue = (g - b) / d;
    else if (g == mx)
        hue = (b - r) / d + 2;
    else
        hue = (r - g) / d + 4;
    hue /= 6;
    return hue < 0 ? hue + 1 : hue;
}

// What the conversion back takes from saturation and lightness (clamped to 0..1): a grey level when the
// saturation is 0, else the two limits between which the hue function moves.
struct TLevels {
    double m1 = 0, m2 = 0;
    bool Grey = false;
    uint8_t GreyLevel = 0;
};

inline TLevels LevelsOf(double Sat, double Lum) {
    Sat = std::clamp(Sat, 0.0, 1.0);
    Lum = std::clamp(Lum, 0.0, 1.0);
    TLevels l;
    if (Sat == 0) {
        l.Grey = true;
        l.GreyLevel = ToByte(Lum);
        return l;
    }
    l.m2 = Lum <= 0.5 ? Lum * (1 + Sat) : Lum + Sat - Lum * Sat;
    l.m1 = 2 * Lum - l.m2;
    return l;
}

inline void FromLevels(TRGB& Pixel, double Hue, const TLevels& l) {
    if (l.Grey) {
        Pixel.r = Pixel.g = Pixel.b = l.GreyLevel;
        return;
    }
    Hue = std::clamp(Hue, 0.0, 1.0);
    Pixel.r = ToByte(HueValue(l.m1, l.m2, Hue + 1.0 / 3));
    Pixel.g = ToByte(HueValue(l.m1, l.m2, Hue));
    Pixel.b = ToByte(HueValue(l.m1, l.m2, Hue - 1.0 / 3));
}

} // namespace

void RGB2HSL(TRGB Pixel, double& Hue, double& Sat, double& Lum) {
    const double r = kByteToUnit[Pixel.r], g = kByteToUnit[Pixel.g], b = kByteToUnit[Pixel.b];
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    SatLum(mx, mn, Sat, Lum);
    Hue = HueOf(r, g, b, mx, mn);
}

void HSL2RGB(TRGB& Pixel, double Hue, double Sat, double Lum) { FromLevels(Pixel, Hue, LevelsOf(Sat, Lum)); }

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
    const int32_t levels[4] = {Val, p, q, t};
    const uint8_t* sector = kSectors[Hue / 60];
    Pixel = CreateRGB(k99ToByte[size_t(levels[sector[0]])], k99ToByte[size_t(levels[sector[1]])],
                      k99ToByte[size_t(levels[sector[2]])]);
}

// Hue changes wrap around the colour circle; saturation and lightness clamp in the conversion back.
void _HSLvar(TBitmap* Bitmap, int32_t Hue, int32_t Sat, int32_t Lum, int32_t x1, int32_t y1, int32_t x2,
             int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender) {
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    // Whole turns change nothing: only the change's fraction of a turn is added, and a hue pushed past 1
    // comes round from 0.
    const double dh = Hue % 360 / 360.0 + (Hue % 360 < 0 ? 1 : 0), ds = Sat / 100.0, dl = Lum / 100.0;
    // The changed saturation and lightness depend only on the largest and the smallest channel: they are
    // worked out once per pair, so that a pixel costs only its hue and the conversion back.
    std::vector<TLevels> levels(256 * 256);
    for (int32_t mx = 0; mx < 256; ++mx)
        for (int32_t mn = 0; mn <= mx; ++mn) {
            double s, l;
            SatLum(kByteToUnit[size_t(mx)], kByteToUnit[size_t(mn)], s, l);
            levels[size_t(mx * 256 + mn)] = LevelsOf(s + ds, l + dl);
        }
    ForEachPixel(Bitmap, x1, y1, x2, y2, progress, [&](TRGB& px) {
        const uint8_t mx = std::max({px.r, px.g, px.b}), mn = std::min({px.r, px.g, px.b});
        double h =
            HueOf(kByteToUnit[px.r], kByteToUnit[px.g], kByteToUnit[px.b], kByteToUnit[mx], kByteToUnit[mn]);
        h += dh;
        if (h >= 1) h -= 1;
        FromLevels(px, h, levels[size_t(mx * 256 + mn)]);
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
