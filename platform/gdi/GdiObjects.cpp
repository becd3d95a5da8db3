// The objects behind handles: creation, reference counts, stock objects, queries, palettes, the fixed
// system colour table and the device capabilities of the screen.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/gdi/GdiInternal.h"

namespace platform::detail {

// Drops one reference and deletes the object when this call takes the count from 1 to 0, since
// fetch_sub returns the value before the decrement; a null pointer is ignored.
void Release(GdiObject* obj) {
    if (obj && obj->refs.fetch_sub(1) == 1) delete obj;
}

namespace {

// Screen metrics that GetDeviceCaps reports for any context that is not a printer, until
// SetScreenCaps replaces them.
struct ScreenCaps {
    int32_t width = 1920, height = 1080, bpp = 32, dpi = 96;
};
// A function-local static, so there is one instance for the process, built on first call.
ScreenCaps& Screen() {
    static ScreenCaps caps;
    return caps;
}

// Gives a stock object a reference count of 2^30 so that ordinary Release calls never bring it to
// zero; DeleteObject also returns early on the stock flag, so stock objects live for the whole
// process.
template <typename T> T* MakeStock(T* obj) {
    obj->stock = true;
    obj->refs = 1 << 30;
    return obj;
}

// The style keeps only its low four bits, a width of zero or below becomes 1, and the colour keeps
// only its low 24 bits, so any bits above blue are dropped.
PenImpl* NewPen(uint32_t style, int32_t width, COLORREF color) {
    auto* p = new PenImpl;
    p->objectType = OBJ_PEN;
    p->style = style & 0xF;
    p->width = std::max(width, 1);
    p->color = color & 0xFFFFFF;
    return p;
}

// The colour is masked to 24 bits like a pen's; the style and hatch are stored exactly as given,
// and callers clamp or choose them.
BrushImpl* NewBrush(uint32_t style, COLORREF color, int32_t hatch) {
    auto* b = new BrushImpl;
    b->objectType = OBJ_BRUSH;
    b->style = style;
    b->color = color & 0xFFFFFF;
    b->hatch = hatch;
    return b;
}

// Forces a terminator into the last face-name slot, so a caller that fills every character still
// yields a terminated name.
FontImpl* NewFont(const LOGFONT& lf) {
    auto* f = new FontImpl;
    f->objectType = OBJ_FONT;
    f->lf = lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return f;
}

// lf starts zeroed and strncpy copies at most LF_FACESIZE - 1 characters, so the face name always
// ends in a zero.
LOGFONT DefaultLogFont(const char* face, int32_t height) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// Eighteen slots indexed by the stock-object constants; an index that the constructor does not
// fill stays null, and GetStockObject returns that null.
struct StockTable {
    GdiObject* objects[18] = {};
    StockTable() {
        objects[WHITE_BRUSH] = MakeStock(NewBrush(BS_SOLID, RGB(255, 255, 255), 0));
        objects[LTGRAY_BRUSH] = MakeStock(NewBrush(BS_SOLID, RGB(192, 192, 192), 0));
        objects[GRAY_BRUSH] = MakeStock(NewBrush(BS_SOLID, RGB(128, 128, 128), 0));
        objects[DKGRAY_BRUSH] = MakeStock(NewBrush(BS_SOLID, RGB(64, 64, 64), 0));
        objects[BLACK_BRUSH] = MakeStock(NewBrush(BS_SOLID, 0, 0));
        objects[NULL_BRUSH] = MakeStock(NewBrush(BS_NULL, 0, 0));
        objects[WHITE_PEN] = MakeStock(NewPen(PS_SOLID, 1, RGB(255, 255, 255)));
        objects[BLACK_PEN] = MakeStock(NewPen(PS_SOLID, 1, 0));
        objects[NULL_PEN] = MakeStock(NewPen(PS_NULL, 1, 0));
        // Only two font objects exist: each one fills several slots, so GetStockObject returns the
        // same handle for all indices that share it.
        GdiObject* sans = MakeStock(NewFont(DefaultLogFont("MS Sans Serif", -11)));
        GdiObject* mono = MakeStock(NewFont(DefaultLogFont("Courier New", -13)));
        objects[OEM_FIXED_FONT] = objects[ANSI_FIXED_FONT] = objects[SYSTEM_FIXED_FONT] = mono;
        objects[ANSI_VAR_FONT] = objects[SYSTEM_FONT] = objects[DEVICE_DEFAULT_FONT] = sans;
        objects[DEFAULT_GUI_FONT] = sans;
        // The default palette copies the 4-bit default colour table, with each flags byte set to
        // 0.
        auto* pal = new PaletteImpl;
        pal->objectType = OBJ_PAL;
        std::vector<RGBQUAD> vga;
        DefaultColors(4, vga);
        for (const RGBQUAD& q : vga)
            pal->entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
        objects[DEFAULT_PALETTE] = MakeStock(pal);
    }
};

// Built once on first use as a function-local static and never freed.
const StockTable& Stock() {
    static const StockTable table;
    return table;
}

// The classic standard scheme: fixed, so that pixels do not depend on the desktop's theme.
constexpr COLORREF kSysColors[SYS_COLOR_COUNT] = {
    RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(180, 180, 180), RGB(0, 0, 255),     RGB(16, 132, 208),  RGB(181, 181, 181), RGB(0, 0, 128),
    RGB(192, 192, 192)};

} // namespace

// Replaces all four fields together; later GetDeviceCaps calls on non-printer contexts see the new
// values.
void SetScreenCaps(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t dpi) {
    Screen() = {width, height, bitsPerPixel, dpi};
}

} // namespace platform::detail

using namespace platform::detail;

// Any index outside 0..17, or an index with no stock object, yields null.
HGDIOBJ GetStockObject(int32_t index) {
    if (index < 0 || index >= 18) return nullptr;
    return Stock().objects[index];
}

// A stock object reports success and stays unchanged. The deleted flag is exchanged atomically, so
// only the first delete of a handle drops the creator's reference and any later delete returns
// false. The object itself lives on while other references are held.
bool DeleteObject(HGDIOBJ obj) {
    if (!obj) return false;
    if (obj->stock) return true;
    if (obj->deleted.exchange(true)) return false;
    Release(obj);
    return true;
}

uint32_t GetObjectType(HGDIOBJ obj) { return obj ? obj->objectType : 0; }

// With out null, this returns the full size of the structure for the object's type. Otherwise it
// copies min(structure size, size) bytes and returns that count. An unknown type returns 0.
int32_t GetObject(HGDIOBJ obj, int32_t size, void* out) {
    if (!obj) return 0;
    auto fill = [&](const void* src, int32_t n) {
        if (!out) return n;
        n = std::min(n, size);
        std::memcpy(out, src, size_t(n));
        return n;
    };
    switch (obj->objectType) {
    case OBJ_BITMAP: {
        auto* b = static_cast<BitmapImpl*>(obj);
        DIBSECTION ds{};
        ds.dsBm = {0, b->width, b->height, b->stride, 1, uint16_t(b->bpp), b->bits};
        // A top-down bitmap reports a negative height, and a 16-bit one reports BI_BITFIELDS so
        // that the three masks copied next apply.
        ds.dsBmih = {sizeof(BITMAPINFOHEADER),
                     b->width,
                     b->topDown ? -b->height : b->height,
                     1,
                     uint16_t(b->bpp),
                     b->bpp == 16 ? BI_BITFIELDS : BI_RGB,
                     uint32_t(b->stride) * uint32_t(b->height),
                     3780,
                     3780,
                     0,
                     0};
        std::copy(b->masks, b->masks + 3, ds.dsBitfields);
        // A buffer of at least sizeof(DIBSECTION) gets the full section; a smaller one gets only
        // the leading BITMAP.
        return fill(&ds, size >= int32_t(sizeof(DIBSECTION)) ? sizeof(DIBSECTION) : sizeof(BITMAP));
    }
    case OBJ_PEN: {
        auto* p = static_cast<PenImpl*>(obj);
        LOGPEN lp{p->style, {p->width, 0}, p->color};
        return fill(&lp, sizeof lp);
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<BrushImpl*>(obj);
        LOGBRUSH lb{b->style, b->color, uintptr_t(b->hatch)};
        return fill(&lb, sizeof lb);
    }
    case OBJ_FONT:
        return fill(&static_cast<FontImpl*>(obj)->lf, sizeof(LOGFONT));
    // A palette reports only its entry count, as a 16-bit value.
    case OBJ_PAL: {
        uint16_t n = uint16_t(static_cast<PaletteImpl*>(obj)->entries.size());
        return fill(&n, sizeof n);
    }
    default:
        return 0;
    }
}

HPEN CreatePen(int32_t style, int32_t width, COLORREF color) { return NewPen(uint32_t(style), width, color); }
HPEN CreatePenIndirect(const LOGPEN* lp) {
    return lp ? NewPen(lp->lopnStyle, lp->lopnWidth.X, lp->lopnColor) : nullptr;
}
HBRUSH CreateSolidBrush(COLORREF color) { return NewBrush(BS_SOLID, color, 0); }
// An out-of-range hatch index is clamped to the nearest end of HS_HORIZONTAL..HS_DIAGCROSS rather
// than rejected.
HBRUSH CreateHatchBrush(int32_t hatch, COLORREF color) {
    return NewBrush(BS_HATCHED, color, std::clamp(hatch, int32_t(HS_HORIZONTAL), int32_t(HS_DIAGCROSS)));
}

// The brush owns a converted copy of the bitmap, so later changes to the source bitmap, or its
// deletion, do not reach the brush. An empty or null source yields null.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto* src = static_cast<BitmapImpl*>(bitmap);
    if (!src || src->width == 0 || src->height == 0) return nullptr;
    std::unique_ptr<BitmapImpl> copy(
        NewBitmap(src->width, src->height, src->bpp, src->colors.data(), int32_t(src->colors.size())));
    if (!copy) return nullptr;
    std::copy(src->masks, src->masks + 3, copy->masks);
    ConvertPixels(*src, 0, *copy, 0, src->width, src->height);
    copy->dib = src->dib;
    BrushImpl* b = NewBrush(BS_PATTERN, 0, 0);
    b->pattern = std::move(copy);
    return b;
}

// A cosmetic pen is always 1 wide. A geometric pen takes the given width capped at INT32_MAX,
// which NewPen then raises to at least 1. A BS_NULL brush turns the pen into PS_NULL with colour
// 0. End cap and join are kept only for geometric pens.
HPEN ExtCreatePen(uint32_t style, uint32_t width, const LOGBRUSH* brush, uint32_t, const uint32_t*) {
    if (!brush) return nullptr;
    const bool geometric = (style & PS_GEOMETRIC) != 0;
    PenImpl* p = NewPen(style & PS_STYLE_MASK, geometric ? int32_t(std::min<uint32_t>(width, INT32_MAX)) : 1,
                        brush->lbStyle == BS_NULL ? 0 : brush->lbColor);
    if (brush->lbStyle == BS_NULL) p->style = PS_NULL;
    if (geometric) {
        p->endCap = style & PS_ENDCAP_MASK;
        p->join = style & PS_JOIN_MASK;
    }
    return p;
}

// A packed DIB is the header, then an optional table, then the pixels. For example, a 4-bit DIB
// with biClrUsed 0 and DIB_RGB_COLORS has 16 * 4 = 64 table bytes, so its pixels start at biSize +
// 64. For 8 bits or fewer, the colour-table size replaces the 12 mask bytes.
HBRUSH CreateDIBPatternBrushPt(const void* packedDib, uint32_t usage) {
    const auto* info = static_cast<const BITMAPINFO*>(packedDib);
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    size_t table = h.biCompression == BI_BITFIELDS ? 12 : 0;
    if (h.biBitCount <= 8) {
        const uint32_t entries = h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount;
        table = size_t(entries) * (usage == DIB_PAL_COLORS ? 2 : 4);
    }
    const auto* bits = reinterpret_cast<const uint8_t*>(info) + h.biSize + table;
    std::unique_ptr<BitmapImpl> src = WrapBits(info, bits, usage);
    if (!src || src->width == 0 || src->height == 0) return nullptr;
    // Kept as true colour, so that a 1-bit pattern shows its own colours, not the text and background
    // colours a monochrome pattern bitmap takes.
    std::unique_ptr<BitmapImpl> copy(NewBitmap(src->width, src->height, 32, nullptr, 0));
    if (!copy) return nullptr;
    ConvertPixels(*src, 0, *copy, 0, src->width, src->height);
    BrushImpl* b = NewBrush(BS_DIBPATTERNPT, 0, 0);
    b->pattern = std::move(copy);
    return b;
}

// BS_PATTERN reads lbHatch as a bitmap handle; any style not listed here yields null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
    if (!lb) return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL:
        return NewBrush(BS_NULL, 0, 0);
    case BS_HATCHED:
        return CreateHatchBrush(int32_t(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default:
        return nullptr;
    }
}

HFONT CreateFontIndirect(const LOGFONT* lf) { return lf ? NewFont(*lf) : nullptr; }

// Copies palNumEntries entries from the caller, so the caller's structure may be freed afterwards.
HPALETTE CreatePalette(const LOGPALETTE* lp) {
    if (!lp) return nullptr;
    auto* p = new PaletteImpl;
    p->objectType = OBJ_PAL;
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return p;
}

// With entries null, this returns the palette size. Otherwise it copies until count is reached or
// the palette ends; for example, a 16-entry palette with start 14 and count 5 copies 2.
uint32_t GetPaletteEntries(HPALETTE pal, uint32_t start, uint32_t count, PALETTEENTRY* entries) {
    auto* p = static_cast<PaletteImpl*>(pal);
    if (!p) return 0;
    if (!entries) return uint32_t(p->entries.size());
    uint32_t n = 0;
    for (; n < count && start + n < p->entries.size(); ++n)
        entries[n] = p->entries[start + n];
    return n;
}

// A stock palette is never changed; writes stop at the end of the palette, as GetPaletteEntries
// reads do.
uint32_t SetPaletteEntries(HPALETTE pal, uint32_t start, uint32_t count, const PALETTEENTRY* entries) {
    auto* p = static_cast<PaletteImpl*>(pal);
    if (!p || !entries || p->stock) return 0;
    uint32_t n = 0;
    for (; n < count && start + n < p->entries.size(); ++n)
        p->entries[start + n] = entries[n];
    return n;
}

// Picks the entry with the smallest squared RGB distance; the strict < keeps the lowest index on a
// tie. An empty palette gives CLR_INVALID.
uint32_t GetNearestPaletteIndex(HPALETTE pal, COLORREF c) {
    auto* p = static_cast<PaletteImpl*>(pal);
    if (!p || p->entries.empty()) return CLR_INVALID;
    uint32_t best = 0;
    int32_t bestDist = INT32_MAX;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        int32_t dr = p->entries[i].peRed - GetRValue(c), dg = p->entries[i].peGreen - GetGValue(c),
                db = p->entries[i].peBlue - GetBValue(c);
        int32_t d = dr * dr + dg * dg + db * db;
        if (d < bestDist) bestDist = d, best = uint32_t(i);
    }
    return best;
}

// An index outside the table gives 0, which is black.
COLORREF GetSysColor(int32_t index) { return index >= 0 && index < SYS_COLOR_COUNT ? kSysColors[index] : 0; }

// call_once builds one stock brush per system colour the first time any caller asks, even from
// several threads. The brushes are never freed, and DeleteObject leaves them alone.
HBRUSH GetSysColorBrush(int32_t index) {
    static std::once_flag once;
    static HBRUSH brushes[SYS_COLOR_COUNT];
    std::call_once(once, [] {
        for (int32_t i = 0; i < SYS_COLOR_COUNT; ++i)
            brushes[i] = MakeStock(NewBrush(BS_SOLID, kSysColors[i], 0));
    });
    return index >= 0 && index < SYS_COLOR_COUNT ? brushes[index] : nullptr;
}

// A non-null caps pointer turns the context into a printer with a copy of those values; a null
// pointer turns it back into a screen context.
void platform::detail::SetDeviceCaps(HDC dc, const DeviceCaps* caps) {
    if (!dc) return;
    dc->printer = caps != nullptr;
    dc->caps = caps ? *caps : DeviceCaps{};
}

// The screen, or a printer's page of 24-bit pixels that covers the whole paper.
int32_t GetDeviceCaps(HDC dc, int32_t index) {
    // The physical size is pixels * 25.4 / dpi, done in 64 bits. For example, 1920 pixels at 96
    // dpi gives 1920 * 254 / 960 = 508 mm. A dpi of 0 or below gives 0 rather than dividing.
    const ScreenCaps& s = Screen();
    const bool printer = dc && dc->printer;
    const DeviceCaps d = printer ? dc->caps : DeviceCaps{s.dpi, s.dpi, s.width, s.height};
    switch (index) {
    case TECHNOLOGY:
        return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
        return d.dpiX > 0 ? int32_t(int64_t(d.width) * 254 / (int64_t(d.dpiX) * 10)) : 0;
    case VERTSIZE:
        return d.dpiY > 0 ? int32_t(int64_t(d.height) * 254 / (int64_t(d.dpiY) * 10)) : 0;
    case HORZRES:
        return d.width;
    case VERTRES:
        return d.height;
    // Only a printer reports a physical page size; the screen returns 0.
    case PHYSICALWIDTH:
        return printer ? d.width : 0;
    case PHYSICALHEIGHT:
        return printer ? d.height : 0;
    case BITSPIXEL:
        return printer ? 24 : s.bpp;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
        return d.dpiX;
    case LOGPIXELSY:
        return d.dpiY;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

namespace {

// Monochrome when dc holds a monochrome bitmap its user selected; a fresh memory context stands for
// the screen, so that its compatible bitmaps have the screen's depth.
BitmapImpl* NewCompatibleBitmap(HDC dc, int32_t width, int32_t height, bool zeroed) {
    bool mono = dc && Bmp(dc)->bpp == 1 && !Bmp(dc)->stock;
    BitmapImpl* b = NewBitmap(width, height, mono ? 1 : 32, nullptr, 0, zeroed);
    // Marking the result as not a DIB makes it a device bitmap. The zeroed flag is the only
    // difference between the two public creators below.
    if (b) b->dib = false;
    return b;
}

} // namespace

HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height) {
    return NewCompatibleBitmap(dc, width, height, true);
}

HBITMAP platform::detail::CreateUnclearedCompatibleBitmap(HDC dc, int32_t width, int32_t height) {
    return NewCompatibleBitmap(dc, width, height, false);
}

HBITMAP CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitsPerPixel,
                     const void* bits) {
    // Rounds the depth up to 1, 4, 8, 16 or 32 bits, except that exactly 24 stays 24. For example,
    // 2 becomes 4 and 20 becomes 32.
    int32_t bpp = bitsPerPixel <= 1    ? 1
                  : bitsPerPixel <= 4  ? 4
                  : bitsPerPixel <= 8  ? 8
                  : bitsPerPixel <= 16 ? 16
                                       : 32;
    if (bitsPerPixel == 24) bpp = 24;
    BitmapImpl* b = NewBitmap(width, height, bpp, nullptr, 0);
    if (!b) return nullptr;
    b->dib = false;
    if (bits) {
        // Device bitmaps take rows top-down, each padded to 2 bytes.
        int32_t srcStride = int32_t(((int64_t(width) * bpp + 15) / 16) * 2);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(b->Row(y), static_cast<const uint8_t*>(bits) + size_t(y) * srcStride,
                        size_t(srcStride));
    }
    return b;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, uint32_t usage, void** bits, HANDLE section,
                         uint32_t offset) {
    // *bits is cleared first, so every failure path leaves the caller's pointer null.
    if (bits) *bits = nullptr;
    if (!info) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // A negative width is rejected. INT32_MIN is rejected because its negation would overflow. A
    // negative height means the rows are top-down.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth < 0 || h.biHeight == INT32_MIN) return nullptr;
    int32_t height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    BitmapImpl* b = NewBitmap(h.biWidth, height, h.biBitCount, nullptr, 0);
    if (!b) return nullptr;
    b->topDown = h.biHeight < 0;
    // Reuse the wrapping code to read the colour table and masks.
    std::unique_ptr<BitmapImpl> probe = WrapBits(info, b->bits, usage);
    if (!probe) {
        delete b;
        return nullptr;
    }
    b->colors = probe->colors;
    std::copy(probe->masks, probe->masks + 3, b->masks);
    if (bits) *bits = b->bits;
    return b;
}

// Reads the table of the bitmap selected into dc, stopping at count or at the end of the table,
// whichever comes first.
uint32_t GetDIBColorTable(HDC dc, uint32_t start, uint32_t count, RGBQUAD* colors) {
    if (!dc) return 0;
    BitmapImpl* b = Bmp(dc);
    uint32_t n = 0;
    for (; n < count && start + n < b->colors.size(); ++n)
        colors[n] = b->colors[start + n];
    return n;
}

// A stock bitmap's table is never changed.
uint32_t SetDIBColorTable(HDC dc, uint32_t start, uint32_t count, const RGBQUAD* colors) {
    if (!dc) return 0;
    BitmapImpl* b = Bmp(dc);
    if (b->stock) return 0;
    uint32_t n = 0;
    for (; n < count && start + n < b->colors.size(); ++n)
        b->colors[start + n] = colors[n];
    return n;
}

// Has two modes. With bits null, it fills the header, and a biBitCount of 0 asks for the bitmap's
// own format. With bits set, it converts rows into the caller's bottom-up buffer. The colour table
// is the default one for the requested depth, replaced by the bitmap's own table when the depths
// match.
int32_t GetDIBits(HDC dc, HBITMAP bitmap, uint32_t start, uint32_t lines, void* bits, BITMAPINFO* info,
                  uint32_t usage) {
    auto* b = static_cast<BitmapImpl*>(bitmap);
    if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        if (h.biBitCount == 0) {
            h.biBitCount = uint16_t(b->bpp);
            h.biCompression = b->bpp == 16 ? BI_BITFIELDS : BI_RGB;
        }
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biSizeImage = uint32_t(StrideOf(b->width, h.biBitCount)) * uint32_t(b->height);
        if (h.biBitCount <= 8) {
            std::vector<RGBQUAD> colors;
            DefaultColors(h.biBitCount, colors);
            if (h.biBitCount == b->bpp) colors = b->colors;
            std::memcpy(info->bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));
        } else if (h.biCompression == BI_BITFIELDS) {
            std::memcpy(info->bmiColors, b->masks, 12);
        }
        return int32_t(b->height);
    }
    // A width mismatch, a top-down request, or a start at or past the last row gives 0.
    if (h.biWidth != b->width || h.biHeight < 0 || start >= uint32_t(b->height)) return 0;
    if (h.biBitCount <= 8) {
        std::vector<RGBQUAD> colors;
        DefaultColors(h.biBitCount, colors);
        if (h.biBitCount == b->bpp) colors = b->colors;
        // biClrUsed is cleared so the header describes the full default-size table written just
        // below it.
        h.biClrUsed = 0;
        std::memcpy(info->bmiColors, colors.data(), colors.size() * sizeof(RGBQUAD));
    }
    std::unique_ptr<BitmapImpl> out = WrapBits(info, bits, DIB_RGB_COLORS);
    if (!out) return 0;
    int32_t n = int32_t(std::min<uint32_t>(lines, uint32_t(b->height) - start));
    out->height = n;
    // Row `start` counted from the bottom is top-down row height - 1 - start.
    int32_t srcTop = b->height - int32_t(start) - n;
    ConvertPixels(*b, srcTop, *out, 0, b->width, n);
    return n;
}
