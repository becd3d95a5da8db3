// Pixel and colour routines: colour records, limits, 1-bit helpers, palettes and 1-bit pictures.
#include "imagecore/iepixel.h"

#include <cstdlib>
#include <utility>

#include "imagecore/iebitmap.h"

const int32_t BWORDERPATTERN[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};

namespace {

struct C1TO24Table {
    uint8_t v[256][24];
};

constexpr C1TO24Table MakeC1TO24() {
    C1TO24Table t{};
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 8; ++k)
            for (int c = 0; c < 3; ++c) t.v[v][k * 3 + c] = (v & (0x80 >> k)) ? 255 : 0;
    return t;
}

constexpr C1TO24Table kC1TO24 = MakeC1TO24();

}  // namespace

const uint8_t (&C1TO24)[256][24] = kC1TO24.v;

int32_t _RGBToGray(TRGB c) { return (c.r * 21 + c.g * 71 + c.b * 8) / 100; }

int32_t TRGB2TColor(TRGB c) { return int32_t(c.r) | (int32_t(c.g) << 8) | (int32_t(c.b) << 16); }

int32_t RGB2TColor(int32_t r, int32_t g, int32_t b) {
    return int32_t(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}

void iswap(int32_t& a, int32_t& b) { std::swap(a, b); }
void dwswap(uint32_t& a, uint32_t& b) { std::swap(a, b); }
void bswap(uint8_t& a, uint8_t& b) { std::swap(a, b); }

void OrdCor(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
}

int32_t iceil(long double x) {
    int32_t t = int32_t(x);
    return x - t > 0 ? t + 1 : t;
}

int32_t ifloor(long double x) {
    int32_t t = int32_t(x);
    return x - t < 0 ? t - 1 : t;
}

int32_t _GetSimilColor(const TRGB* Palette, int32_t Count, TRGB Color) {
    int32_t best = 0;
    int32_t bestDistance = 0x7FFFFFFF;
    for (int32_t i = 0; i < Count; ++i) {
        int32_t d = std::abs(Palette[i].r - Color.r) + std::abs(Palette[i].g - Color.g) +
                    std::abs(Palette[i].b - Color.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void _RGB2BGR(TRGB* Palette, int32_t Count) {
    for (int32_t i = 0; i < Count; ++i) std::swap(Palette[i].r, Palette[i].b);
}

void _Negative1BitEx(TIEBitmap* Picture) {
    for (int32_t y = 0; y < Picture->GetHeight(); ++y) {
        uint8_t* row = static_cast<uint8_t*>(Picture->GetScanLine(y));
        for (int32_t i = 0; i < Picture->GetRowLen() / 2 * 2; ++i) row[i] = uint8_t(~row[i]);
    }
}

// TODO: resolve system colours through the framework's ColorToRGB.
TRGB TColor2TRGB(int32_t Color) {
    uint32_t c = uint32_t(Color);
    return TRGB{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
}
