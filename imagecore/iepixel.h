// Small pixel and colour routines shared by the whole library: colour records and values, limits and
// swaps, single bits of 1-bit rows, nearest-palette search, two-colour detection, 1-bit negation,
// ordered dithering to 1 bit, 1-to-24-bit expansion and the grey-picture test.
#pragma once

#include <cstdint>
#include <memory>

#include "imagecore/iedefs.h"

class TBitmap;
class TIEBitmap;

// The 8 x 8 ordered-dither thresholds 0..63, indexed [x mod 8][y mod 8].
extern const int32_t BWORDERPATTERN[8][8];
// The ordered dither of a grey level 0..63 at (x, y): set above the threshold. Full white is set
// everywhere, also where the threshold is 63, so that white stays white through a 1-bit conversion.
inline bool IEDitherBit(uint32_t Level, int32_t x, int32_t y) {
    return Level >= 63 || Level > uint32_t(BWORDERPATTERN[x & 7][y & 7]);
}
// Entry v: the 8 pixels of 1-bit byte v as 24-bit pixels, set bits white.
extern const uint8_t (&C1TO24)[256][24];

int32_t _RGBToGray(TRGB c);
int32_t TRGB2TColor(TRGB c);
int32_t RGB2TColor(int32_t r, int32_t g, int32_t b);
// System colours are resolved to their RGB value first.
TRGB TColor2TRGB(int32_t Color);
inline bool EqualRGB(TRGB a, TRGB b) { return a == b; }

inline double dmin(double a, double b) { return b < a ? b : a; }
inline double dmax(double a, double b) { return b > a ? b : a; }
inline int32_t imin(int32_t a, int32_t b) { return b < a ? b : a; }
inline int32_t imax(int32_t a, int32_t b) { return b > a ? b : a; }
// The lower bound is tested first: ilimit(5, 10, 3) is 10.
inline int32_t ilimit(int32_t v, int32_t lo, int32_t hi) { return v <= lo ? lo : (v >= hi ? hi : v); }
inline uint8_t blimit(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : uint8_t(v)); }
void iswap(int32_t& a, int32_t& b);
void dwswap(uint32_t& a, uint32_t& b);
void bswap(uint8_t& a, uint8_t& b);
// Orders two corners so that (x1, y1) is the top-left one.
void OrdCor(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
// Ceiling and floor derived from the truncated value and the sign of the fraction.
int32_t iceil(long double x);
int32_t ifloor(long double x);

// A sample of Bits bits (1 to 32) as 8 bits: narrower samples repeat their bits, so that the largest
// value gives 255 (31 of 5 bits is 255, not 248); wider ones drop their lowest bits.
inline uint8_t IEScaleBits(uint32_t Value, int32_t Bits) {
    if (Bits >= 8) return uint8_t(Value >> (Bits - 8));
    uint32_t r = Value << (8 - Bits);
    for (int32_t filled = Bits; filled < 8; filled += Bits)
        r |= r >> Bits;
    return uint8_t(r);
}

// Non-zero when pixel x of a 1-bit row is set.
inline int32_t _GetPixelbw(const uint8_t* Row, int32_t x) { return Row[x >> 3] & iebitmask1[x & 7]; }
inline void _SetPixelbw(uint8_t* Row, int32_t x, int32_t Value) {
    if (Value)
        Row[x >> 3] |= iebitmask1[x & 7];
    else
        Row[x >> 3] &= uint8_t(~iebitmask1[x & 7]);
}
// Pixel x of a row of palette indices of 1, 4 or 8 bits, the leftmost pixel in the highest bits.
inline int32_t IEPaletteIndex(const uint8_t* Row, int32_t Bits, int32_t x) {
    if (Bits == 8) return Row[x];
    if (Bits == 4) return (x & 1) ? Row[x >> 1] & 15 : Row[x >> 1] >> 4;
    return _GetPixelbw(Row, x) ? 1 : 0;
}
// Colours Width indices of 1, 4 or 8 bits through a palette that holds every index the depth can give.
void IEIndicesToRGB(const uint8_t* Indices, int32_t Bits, int32_t Width, const TRGB* Palette, TRGB* Out);
// Width pixels of blue, green, red and a fourth byte: the colours to Out, the fourth bytes to Alpha when
// it is given.
void IEBGRAToRGB(const uint8_t* Source, int32_t Width, TRGB* Out, uint8_t* Alpha);
// The first of the closest entries by the sum of channel differences; 0 for an empty palette.
int32_t _GetSimilColor(const TRGB* Palette, int32_t Count, TRGB Color);
void _RGB2BGR(TRGB* Palette, int32_t Count);

// A new ie1g picture when the picture holds exactly two colours (OutColor1, the darker, at bit 0),
// else nil.
std::unique_ptr<TIEBitmap> _ConvertTo1bitEx(TIEBitmap* Picture, TRGB& OutColor1, TRGB& OutColor2);
void _Negative1BitEx(TIEBitmap* Picture);
// The picture a writer stores when it needs Format: Picture itself when it has that format, else a copy
// converted to it, kept in Copy.
TIEBitmap* IEConvertedForWriting(TIEBitmap* Picture, TIEPixelFormat Format, std::unique_ptr<TIEBitmap>& Copy);
// The 1-bit picture a writer stores: Picture itself when it is ie1g (colours black and white), a
// two-colour picture through _ConvertTo1bitEx (Color0, the darker, at bit 0), else a copy converted to
// ie1g (black and white). A copy is kept in Copy.
TIEBitmap* IEOneBitForWriting(TIEBitmap* Picture, std::unique_ptr<TIEBitmap>& Copy, TRGB& Color0,
                              TRGB& Color1);
// Replaces a 24-bit framework bitmap by its ordered 1-bit dither; other formats are left alone.
void _ConvertToBWOrdered(TBitmap* Picture, TProgressRec& Progress);
// Makes Destination a 24-bit copy of the 1-bit Source (set bits white).
void _Conv1to24(TBitmap* Source, TBitmap* Destination, TProgressRec& Progress);
// True for a 24-bit framework bitmap whose every pixel is grey.
bool _IsGrayScaleBitmap(TObject* Picture);
