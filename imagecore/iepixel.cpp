// Pixel and colour routines: colour records, limits, 1-bit helpers, palettes and 1-bit pictures.
#include "imagecore/iepixel.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imagecore/ieutils.h"
#include "platform/vcl/Graphics.h"

// Each of 0..63 appears once, so a flat grey level L sets exactly the L cells whose threshold lies
// below it, L pixels in every 64.
const int32_t BWORDERPATTERN[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

namespace {

// Wrapping the array in a struct lets a constexpr function build and return the whole table by
// value.
struct C1TO24Table {
    uint8_t v[256][24];
};

// Pixel k of byte v takes bit 0x80 >> k, and its three bytes are all 255 or all 0. Example: 0xA0
// gives white, black, white, then five black pixels.
constexpr C1TO24Table MakeC1TO24() {
    C1TO24Table t{};
    for (int v = 0; v < 256; ++v)
        for (int k = 0; k < 8; ++k)
            for (int c = 0; c < 3; ++c)
                t.v[v][k * 3 + c] = (v & (0x80 >> k)) ? 255 : 0;
    return t;
}

constexpr C1TO24Table kC1TO24 = MakeC1TO24();

} // namespace

// Callers index the compile-time table as a plain array.
const uint8_t (&C1TO24)[256][24] = kC1TO24.v;

// The weights add up to 100, so white stays 255 and the truncated result stays within 0..255.
int32_t _RGBToGray(TRGB c) { return (c.r * 21 + c.g * 71 + c.b * 8) / 100; }

// Red lands in the lowest byte and blue in the third.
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

// Example: 2.3 truncates to 2, and its fraction 0.3 is positive, giving 3; -1.5 truncates to -1
// and stays -1.
int32_t iceil(long double x) {
    int32_t t = int32_t(x);
    return x - t > 0 ? t + 1 : t;
}

// Example: -1.5 truncates to -1, and its fraction -0.5 is negative, giving -2.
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
        // The strict comparison keeps the first entry among equal distances.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void _RGB2BGR(TRGB* Palette, int32_t Count) {
    for (int32_t i = 0; i < Count; ++i)
        std::swap(Palette[i].r, Palette[i].b);
}

void _Negative1BitEx(TIEBitmap* Picture) {
    for (int32_t y = 0; y < Picture->GetHeight(); ++y) {
        uint8_t* row = static_cast<uint8_t*>(Picture->GetScanLine(y));
        // Inverts the bytes of each row, counted as the row length rounded down to an even number.
        for (int32_t i = 0; i < Picture->GetRowLen() / 2 * 2; ++i)
            row[i] = uint8_t(~row[i]);
    }
}

namespace {

// Unlike _RGBToGray this rounds; it only decides which of the two colours is the darker.
uint8_t RoundedGrey(TRGB c) { return uint8_t(Round((c.r * 21 + c.g * 71 + c.b * 8) / 100.0L)); }

} // namespace

// Scanning stops after the row in which a third colour shows up.
std::unique_ptr<TIEBitmap> _ConvertTo1bitEx(TIEBitmap* Picture, TRGB& OutColor1, TRGB& OutColor2) {
    THash1 colours(13);
    auto result = std::make_unique<TIEBitmap>();
    const int32_t w = Picture->GetWidth(), h = Picture->GetHeight();
    result->Allocate(w, h, ie1g);
    for (int32_t y = 0; y < h && colours.GetCount() <= 2; ++y) {
        auto* row = static_cast<uint8_t*>(result->GetScanLine(y));
        for (int32_t x = 0; x < w; ++x) {
            const TRGB c = Picture->GetPixels(x, y);
            // Insert is true for a colour not seen before: the first new colour goes to OutColor1,
            // every later one to OutColor2.
            if (colours.Insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b))
                (colours.GetCount() == 1 ? OutColor1 : OutColor2) = c;
            // A pixel equal to OutColor1 gets bit 0, and any other colour gets bit 1.
            _SetPixelbw(row, x, c == OutColor1 ? 0 : 1);
        }
    }
    // One colour, or a third colour, gives no picture.
    if (colours.GetCount() != 2) return nullptr;
    // When the second colour is darker, the bits are inverted and the colours swapped, so the
    // darker colour ends at bit 0; equal greys keep their order.
    if (RoundedGrey(OutColor2) < RoundedGrey(OutColor1)) {
        _Negative1BitEx(result.get());
        std::swap(OutColor1, OutColor2);
    }
    return result;
}

void IEIndicesToRGB(const uint8_t* Indices, int32_t Bits, int32_t Width, const TRGB* Palette, TRGB* Out) {
    if (Bits == 8) {
        for (int32_t x = 0; x < Width; ++x)
            Out[x] = Palette[Indices[x]];
        return;
    }
    for (int32_t x = 0; x < Width; ++x)
        Out[x] = Palette[IEPaletteIndex(Indices, Bits, x)];
}

void IEBGRAToRGB(const uint8_t* Source, int32_t Width, TRGB* Out, uint8_t* Alpha) {
    for (int32_t x = 0; x < Width; ++x, Source += 4) {
        Out[x] = TRGB{Source[0], Source[1], Source[2]};
        if (Alpha) Alpha[x] = Source[3];
    }
}

TIEBitmap* IEConvertedForWriting(TIEBitmap* Picture, TIEPixelFormat Format,
                                 std::unique_ptr<TIEBitmap>& Copy) {
    // Copy is set only when a conversion is needed, and the caller must keep it alive while it
    // uses the returned picture.
    if (Picture->GetPixelFormat() == Format) return Picture;
    Copy = std::make_unique<TIEBitmap>();
    Copy->SetLocation(ieMemory);
    Copy->Assign(Picture);
    Copy->ConvertToPixelFormat(Format);
    return Copy.get();
}

TIEBitmap* IEOneBitForWriting(TIEBitmap* Picture, std::unique_ptr<TIEBitmap>& Copy, TRGB& Color0,
                              TRGB& Color1) {
    Color0 = CreateRGB(0, 0, 0);
    Color1 = CreateRGB(255, 255, 255);
    if (Picture->GetPixelFormat() == ie1g) return Picture;
    TRGB dark, light;
    Copy = _ConvertTo1bitEx(Picture, dark, light);
    // With any number of colours other than two, the picture is converted to ie1g, and Color0 and
    // Color1 stay black and white.
    if (!Copy) return IEConvertedForWriting(Picture, ie1g, Copy);
    Color0 = dark;
    Color1 = light;
    return Copy.get();
}

TRGB TColor2TRGB(int32_t Color) {
    COLORREF c = ColorToRGB(Color);
    // The blue value goes to the first field of the record and red to the last.
    return TRGB{GetBValue(c), GetGValue(c), GetRValue(c)};
}

void _ConvertToBWOrdered(TBitmap* Picture, TProgressRec& Progress) {
    if (Picture->GetPixelFormat() != pf24bit) return;
    const int32_t w = Picture->GetWidth(), h = Picture->GetHeight();
    Progress.PercentPerUnit = 100.0 / (h + 0.5);
    TBitmap bw;
    bw.SetPixelFormat(pf1bit);
    bw.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        auto* src = static_cast<const TRGB*>(Picture->GetScanLine(y));
        auto* dst = static_cast<uint8_t*>(bw.GetScanLine(y));
        for (int32_t x = 0; x < w; ++x)
            _SetPixelbw(dst, x, IEDitherBit(uint32_t(_RGBToGray(src[x])) / 4, x, y));
        Progress.Counter = y;
        IEProgressStep(Progress);
    }
    // The dithered bitmap replaces the picture's contents, so Picture ends up 1-bit.
    IECopyBitmap(&bw, Picture);
}

void _Conv1to24(TBitmap* Source, TBitmap* Destination, TProgressRec& Progress) {
    Destination->SetSize(1, 1);
    Destination->SetPixelFormat(pf24bit);
    const int32_t w = Source->GetWidth(), h = Source->GetHeight();
    Destination->SetSize(w, h);
    Progress.PercentPerUnit = 100.0 / (h + 0.5);
    for (int32_t y = 0; y < h; ++y) {
        auto* src = static_cast<const uint8_t*>(Source->GetScanLine(y));
        auto* dst = static_cast<uint8_t*>(Destination->GetScanLine(y));
        // Each whole source byte expands to 24 bytes. Example: width 10 copies one whole entry,
        // then 6 bytes of the entry for src[1].
        for (int32_t i = 0; i < w / 8; ++i)
            std::memcpy(dst + i * 24, C1TO24[src[i]], 24);
        if (w % 8) std::memcpy(dst + (w / 8) * 24, C1TO24[src[w / 8]], size_t(w % 8) * 3);
        Progress.Counter = y;
        IEProgressStep(Progress);
    }
}

bool _IsGrayScaleBitmap(TObject* Picture) {
    auto* bitmap = dynamic_cast<TBitmap*>(Picture);
    // Anything else returns false at once, while a 24-bit bitmap without pixels passes the loops
    // and counts as grey.
    if (!bitmap || bitmap->GetPixelFormat() != pf24bit) return false;
    for (int32_t y = 0; y < bitmap->GetHeight(); ++y) {
        auto* row = static_cast<const TRGB*>(bitmap->GetScanLine(y));
        for (int32_t x = 0; x < bitmap->GetWidth(); ++x)
            if (row[x].r != row[x].g || row[x].g != row[x].b) return false;
    }
    return true;
}
