// What the drawing layer's units share: the objects behind the handles, the context state, pixel
// rows in every format and the clip walk. Nothing outside platform/gdi includes this header.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Region.h"
#include "platform/rtl/ZeroedBlock.h"

namespace platform::detail {

// A reference to a handle's object that keeps it alive while a context holds it.
template <typename T> class Ref {
  public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {
        if (p_) p_->refs.fetch_add(1);
    }
    Ref(const Ref& o) : Ref(o.p_) {}
    Ref& operator=(const Ref& o) {
        Ref tmp(o);
        std::swap(p_, tmp.p_);
        return *this;
    }
    ~Ref() { Release(p_); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

// Drops one reference; the object is freed with its last one.
void Release(GdiObject* obj);

struct BitmapImpl : GdiBitmap {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 32;
    int32_t stride = 0; // bytes per row, a multiple of 4
    bool topDown = false;
    bool dib = true; // false for "compatible" and CreateBitmap bitmaps
    uint8_t* bits = nullptr;
    TZeroedBlock storage;               // empty when bits belong to a caller (StretchDIBits)
    std::vector<RGBQUAD> colors;        // 1 << bpp entries for bpp <= 8
    uint32_t masks[3] = {0, 0, 0};      // red, green, blue masks of 16-bit pixels

    uint8_t* Row(int32_t y) const { return bits + size_t(topDown ? y : height - 1 - y) * size_t(stride); }
    bool Indexed() const { return bpp <= 8; }
    TRect Bounds() const { return {0, 0, width, height}; }
};

// Creates a zeroed bitmap (or one whose rows the caller fills at once); null when the size is impossible
// or memory is short.
BitmapImpl* NewBitmap(int32_t width, int32_t height, int32_t bpp, const RGBQUAD* colors, int32_t colorCount,
                      bool zeroed = true);
// Wraps rows that belong to the caller, described by a DIB header.
std::unique_ptr<BitmapImpl> WrapBits(const BITMAPINFO* info, const void* bits, uint32_t usage);
int32_t StrideOf(int32_t width, int32_t bpp);
void DefaultColors(int32_t bpp, std::vector<RGBQUAD>& colors);
void DefaultMasks(int32_t bpp, uint32_t masks[3]);

// Pixel values: "raw" is the value stored in the bitmap (an index for indexed formats), "rgb" is
// 0x00RRGGBB (the byte order of a 32-bit BGRX pixel in memory).
uint32_t RawToRgb(const BitmapImpl& b, uint32_t raw);
uint32_t RgbToRaw(const BitmapImpl& b, uint32_t rgb); // nearest colour of the table for indexed formats
inline uint32_t ColorRefToRgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF RgbToColorRef(uint32_t rgb) { return ColorRefToRgb(rgb); }

// Row access in raw values: n pixels from column x0 of row y (top-down y).
void ReadRaw(const BitmapImpl& b, int32_t y, int32_t x0, int32_t n, uint32_t* out);
void ReadRawMapped(const BitmapImpl& b, int32_t y, const int32_t* cols, int32_t n, uint32_t* out);
void WriteRaw(BitmapImpl& b, int32_t y, int32_t x0, int32_t n, const uint32_t* in);
uint32_t GetRaw(const BitmapImpl& b, int32_t x, int32_t y);
void PutRaw(BitmapImpl& b, int32_t x, int32_t y, uint32_t raw);

// Copies width x rows pixels keeping the picture: colours are matched through the colour tables.
void ConvertPixels(const BitmapImpl& src, int32_t sy, BitmapImpl& dst, int32_t dy, int32_t width,
                   int32_t rows);

struct PenImpl : GdiPen {
    uint32_t style = PS_SOLID; // the line style alone (PS_STYLE_MASK)
    int32_t width = 1;
    COLORREF color = 0;
    // Geometric pens with other caps or joins than round ones outline their lines as polygons.
    uint32_t endCap = PS_ENDCAP_ROUND;
    uint32_t join = PS_JOIN_ROUND;
};

struct BrushImpl : GdiBrush {
    uint32_t style = BS_SOLID;
    COLORREF color = 0;
    int32_t hatch = 0;
    std::unique_ptr<BitmapImpl> pattern; // BS_PATTERN: a private copy of the pattern bitmap
};

struct FontImpl : GdiFont {
    LOGFONT lf{};
};

struct RegionImpl : GdiRegion {
    Region rgn;
};

struct PaletteImpl : GdiPalette {
    std::vector<PALETTEENTRY> entries;
};

struct DCState {
    Ref<BitmapImpl> bitmap;
    Ref<PenImpl> pen;
    Ref<BrushImpl> brush;
    Ref<FontImpl> font;
    Ref<PaletteImpl> palette;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int32_t bkMode = OPAQUE;
    int32_t rop2 = R2_COPYPEN;
    int32_t stretchMode = BLACKONWHITE;
    int32_t fillMode = ALTERNATE;
    uint32_t textAlign = TA_LEFT | TA_TOP;
    bool hasClip = false;
    Region clip; // device coordinates
    TPoint viewport;
    TPoint brushOrg;
    TPoint pos; // current position, logical
};

} // namespace platform::detail

struct platform::detail::GdiDC {
    DCState s;
    std::vector<DCState> saved;
    bool printer = false; // caps answers GetDeviceCaps
    DeviceCaps caps;
};

namespace platform::detail {

inline BitmapImpl* Bmp(HDC dc) { return dc->s.bitmap.get(); }

// The rectangles of dc's visible area (clip region within the bitmap) that meet r (device coordinates).
template <typename F> void ForEachClipRect(const GdiDC* dc, const TRect& r, F&& f) {
    const BitmapImpl* b = dc->s.bitmap.get();
    TRect area = IntersectRects(r, b->Bounds());
    if (area.Left >= area.Right || area.Top >= area.Bottom) return;
    if (!dc->s.hasClip) {
        f(area);
        return;
    }
    dc->s.clip.ForEachRectIn(area, f);
}

// One axis of a copy: destination [d0, d0 + dn) reads source index map(d) or nothing.
// The ranges are kept in 64 bits: a start near one end of the 32-bit range plus an extent near the other
// (as a metafile record may give) must neither wrap nor overflow.
struct Axis {
    int64_t d0 = 0, dn = 0; // normalised destination range, device coordinates
    int64_t s0 = 0, sn = 0; // normalised source range
    bool mirror = false;
    Axis(int64_t d, int64_t dext, int64_t s, int64_t sext) {
        d0 = dext < 0 ? d + dext : d, dn = dext < 0 ? -dext : dext;
        s0 = sext < 0 ? s + sext : s, sn = sext < 0 ? -sext : sext;
        mirror = (dext < 0) != (sext < 0);
    }
    // Nearest pixel: the k-th destination pixel (counted from the origin side) reads source pixel
    // k * sn div dn (k and sn are below 2^32, so the product fits).
    int64_t Map(int32_t dcoord) const {
        int64_t k = dcoord - d0;
        if (mirror) k = dn - 1 - k;
        return s0 + k * sn / dn;
    }
};

// The 64-bit rectangle [x0, x0 + w) x [y0, y0 + h) cut to bounds; empty when they don't meet.
inline TRect ClipRect64(int64_t x0, int64_t y0, int64_t w, int64_t h, const TRect& bounds) {
    auto cut = [](int64_t v, int32_t lo, int32_t hi) { return int32_t(std::clamp<int64_t>(v, lo, hi)); };
    return {cut(x0, bounds.Left, bounds.Right), cut(y0, bounds.Top, bounds.Bottom),
            cut(x0 + w, bounds.Left, bounds.Right), cut(y0 + h, bounds.Top, bounds.Bottom)};
}

// Device-coordinate helpers.
inline TPoint ToDevice(const GdiDC* dc, int32_t x, int32_t y) {
    return {x + dc->s.viewport.X, y + dc->s.viewport.Y};
}

// Pixel values of a brush in a destination format, tiled from the brush origin.
struct Pattern {
    int32_t w = 1, h = 1;
    std::vector<uint32_t> raw;
    std::vector<uint8_t> isBackground; // hatch background pixels (left alone in transparent mode)
    TPoint org;
    // n values of row y starting at column x0.
    void Row(int32_t y, int32_t x0, int32_t n, uint32_t* out) const;
};
// dst: the destination bitmap; colours of monochrome patterns and hatches come from dc.
Pattern MakePattern(const GdiDC* dc, const BrushImpl* brush, const BitmapImpl& dst);
Pattern SolidPattern(const BitmapImpl& dst, COLORREF color);

// Applies a ternary raster operation to n pixels: d = f(p, s, d) bit by bit.
void ApplyRop3(uint8_t code, const uint32_t* p, const uint32_t* s, uint32_t* d, int32_t n);
inline bool RopUsesSource(uint8_t code) { return ((code >> 2) ^ code) & 0x33; }
inline bool RopUsesPattern(uint8_t code) { return ((code >> 4) ^ code) & 0x0F; }
inline bool RopUsesDest(uint8_t code) { return ((code >> 1) ^ code) & 0x55; }
// The ternary code that does what a binary (pen) operation does.
uint8_t Rop2ToRop3(int32_t rop2);

// Fills the visible parts of device rectangle r with a pattern under a ternary code (no source).
void FillDeviceRect(GdiDC* dc, const TRect& r, const Pattern& pat, uint8_t rop3, bool skipBackground = false);
// Fills the visible parts of a region (device coordinates).
void FillDeviceRegion(GdiDC* dc, const Region& rgn, const Pattern& pat, uint8_t rop3,
                      bool skipBackground = false);

// A pen or brush colour drawn through ROP2.
uint8_t CurrentRop3(const GdiDC* dc);

} // namespace platform::detail
