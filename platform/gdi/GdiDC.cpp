// Device contexts: the selected objects, colours and modes, the saved-state stack, the viewport origin
// and the clip region.
#include "platform/gdi/GdiInternal.h"

namespace platform::detail {

namespace {

// Built once, on the first call, and the same pointer is returned to every caller; each new DC
// selects this 1x1 one-bit bitmap until a real bitmap is selected into it.
BitmapImpl* DefaultBitmap() {
    static BitmapImpl* b = [] {
        BitmapImpl* bmp = NewBitmap(1, 1, 1, nullptr, 0);
        bmp->dib = false;
        bmp->stock = true;
        bmp->refs = 1 << 30;
        return bmp;
    }();
    return b;
}

// An empty region gives NULLREGION, exactly one rectangle gives SIMPLEREGION, and anything more
// gives COMPLEXREGION; an L shape stored as two rectangles reports COMPLEXREGION.
int32_t RegionKind(const Region& r) {
    return r.Empty() ? NULLREGION : r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// With no clip selected, the bounds of the selected bitmap stand in for the clip, so the combining
// modes start from the whole surface. The const_cast is only there because Bmp takes a non-const
// DC.
Region CurrentClip(const GdiDC* dc) {
    return dc->s.hasClip ? dc->s.clip : Region(Bmp(const_cast<GdiDC*>(dc))->Bounds());
}

// The old raw pointer is read before the slot is reassigned, and that is what the caller gets
// back. There is no type check here: the caller must pass an object whose objectType matches T.
template <typename T> T* Swap(Ref<T>& slot, GdiObject* obj) {
    T* old = slot.get();
    slot = Ref<T>(static_cast<T*>(obj));
    return old;
}

// Stores the new clip, marks it as set, and reports the kind of region that resulted.
int32_t SetClip(GdiDC* dc, Region r) {
    dc->s.clip = std::move(r);
    dc->s.hasClip = true;
    return RegionKind(dc->s.clip);
}

// Shifts a logical rectangle by the viewport origin: with origin (10,20), the rectangle (0,0,5,5)
// becomes (10,20,15,25).
TRect DeviceRect(const GdiDC* dc, int32_t l, int32_t t, int32_t r, int32_t b) {
    return {l + dc->s.viewport.X, t + dc->s.viewport.Y, r + dc->s.viewport.X, b + dc->s.viewport.Y};
}

} // namespace

HBITMAP SelectedBitmap(HDC dc) { return dc ? dc->s.bitmap.get() : nullptr; }

} // namespace platform::detail

using namespace platform::detail;

// The argument is ignored. The new DC is heap-allocated and is freed only by DeleteDC; it starts
// with the shared default bitmap and the stock pen, brush, font and palette.
HDC CreateCompatibleDC(HDC) {
    auto* dc = new GdiDC;
    dc->s.bitmap = Ref<BitmapImpl>(DefaultBitmap());
    dc->s.pen = Ref<PenImpl>(static_cast<PenImpl*>(GetStockObject(BLACK_PEN)));
    dc->s.brush = Ref<BrushImpl>(static_cast<BrushImpl*>(GetStockObject(WHITE_BRUSH)));
    dc->s.font = Ref<FontImpl>(static_cast<FontImpl*>(GetStockObject(SYSTEM_FONT)));
    dc->s.palette = Ref<PaletteImpl>(static_cast<PaletteImpl*>(GetStockObject(DEFAULT_PALETTE)));
    return dc;
}

// Deleting a null pointer does nothing, so a null DC simply reports false.
bool DeleteDC(HDC dc) {
    delete dc;
    return dc != nullptr;
}

// Bitmaps, pens, brushes and fonts return the object they replace. A region is not stored as an
// object: it becomes the clip, and the region kind from SelectClipRgn comes back packed into the
// pointer value. Palettes fall to the default case and must go through SelectPalette.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
    if (!dc || !obj) return nullptr;
    switch (obj->objectType) {
    case OBJ_BITMAP:
        return Swap(dc->s.bitmap, obj);
    case OBJ_PEN:
        return Swap(dc->s.pen, obj);
    case OBJ_BRUSH:
        return Swap(dc->s.brush, obj);
    case OBJ_FONT:
        return Swap(dc->s.font, obj);
    case OBJ_REGION:
        return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(dc, static_cast<HRGN>(obj))));
    default:
        return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC dc, uint32_t kind) {
    if (!dc) return nullptr;
    switch (kind) {
    case OBJ_BITMAP:
        return dc->s.bitmap.get();
    case OBJ_PEN:
        return dc->s.pen.get();
    case OBJ_BRUSH:
        return dc->s.brush.get();
    case OBJ_FONT:
        return dc->s.font.get();
    case OBJ_PAL:
        return dc->s.palette.get();
    default:
        return nullptr;
    }
}

// Pushes a full copy of the current state and returns the new depth, so the first save returns 1;
// that number is what RestoreDC accepts.
int32_t SaveDC(HDC dc) {
    if (!dc) return 0;
    dc->saved.push_back(dc->s);
    return int32_t(dc->saved.size());
}

// A positive level is a 1-based depth and a negative one counts back from the top. After three
// saves, -1 picks index 2 and 2 picks index 1. The chosen entry and every save above it are
// dropped, so restoring a level also discards the later saves.
bool RestoreDC(HDC dc, int32_t saved) {
    if (!dc || saved == 0) return false;
    int32_t index = saved > 0 ? saved - 1 : int32_t(dc->saved.size()) + saved;
    if (index < 0 || index >= int32_t(dc->saved.size())) return false;
    dc->s = dc->saved[size_t(index)];
    dc->saved.resize(size_t(index));
    return true;
}

// The old origin is written out before the new one is stored.
bool SetViewportOrgEx(HDC dc, int32_t x, int32_t y, POINT* old) {
    if (!dc) return false;
    if (old) *old = dc->s.viewport;
    dc->s.viewport = {x, y};
    return true;
}

bool GetViewportOrgEx(HDC dc, POINT* org) {
    if (!dc || !org) return false;
    *org = dc->s.viewport;
    return true;
}

// Delegates to SetViewportOrgEx so that old receives the origin from before the offset; origin
// (3,4) offset by (1,-1) becomes (4,3).
bool OffsetViewportOrgEx(HDC dc, int32_t dx, int32_t dy, POINT* old) {
    if (!dc) return false;
    return SetViewportOrgEx(dc, dc->s.viewport.X + dx, dc->s.viewport.Y + dy, old);
}

bool SetBrushOrgEx(HDC dc, int32_t x, int32_t y, POINT* old) {
    if (!dc) return false;
    if (old) *old = dc->s.brushOrg;
    dc->s.brushOrg = {x, y};
    return true;
}

// Each expansion defines a setter that returns the previous value and a getter; both return fail
// for a null DC, which is CLR_INVALID for the colours and 0 for the modes.
#define DC_PROPERTY(Type, Name, field, fail)                                                                 \
    Type Set##Name(HDC dc, Type v) {                                                                         \
        if (!dc) return fail;                                                                                \
        Type old = dc->s.field;                                                                              \
        dc->s.field = v;                                                                                     \
        return old;                                                                                          \
    }                                                                                                        \
    Type Get##Name(HDC dc) { return dc ? dc->s.field : fail; }

DC_PROPERTY(COLORREF, TextColor, textColor, CLR_INVALID)
DC_PROPERTY(COLORREF, BkColor, bkColor, CLR_INVALID)
DC_PROPERTY(int32_t, BkMode, bkMode, 0)
DC_PROPERTY(int32_t, ROP2, rop2, 0)
DC_PROPERTY(int32_t, StretchBltMode, stretchMode, 0)
DC_PROPERTY(int32_t, PolyFillMode, fillMode, 0)
#undef DC_PROPERTY

HPALETTE SelectPalette(HDC dc, HPALETTE pal, bool) {
    // The third argument is ignored; the previous palette is returned.
    if (!dc || !pal) return nullptr;
    return Swap(dc->s.palette, pal);
}

// True-colour surfaces have no hardware palette to realise.
uint32_t RealizePalette(HDC dc) { return 0; }

// Rounds the colour through the selected bitmap's pixel format. On a 5-5-5 surface a red channel
// of 200 packs to 25 and widens back to 206; on an indexed surface the result is the nearest table
// entry.
COLORREF GetNearestColor(HDC dc, COLORREF c) {
    if (!dc) return CLR_INVALID;
    const BitmapImpl& b = *Bmp(dc);
    return RgbToColorRef(RawToRgb(b, RgbToRaw(b, ColorRefToRgb(c))));
}

// A null region is accepted only with RGN_COPY, where it removes the clip. Region coordinates are
// used as device units with no viewport shift, unlike IntersectClipRect and ExcludeClipRect. With
// no clip set, RGN_AND with r yields r cut to the bitmap bounds.
int32_t ExtSelectClipRgn(HDC dc, HRGN rgn, int32_t mode) {
    if (!dc) return ERROR;
    if (!rgn) {
        if (mode != RGN_COPY) return ERROR;
        dc->s.hasClip = false;
        dc->s.clip.Clear();
        return SIMPLEREGION;
    }
    const Region& r = static_cast<RegionImpl*>(rgn)->rgn;
    switch (mode) {
    case RGN_COPY:
        // Copied into the block the clip already has: a clip region selected and deselected for every
        // frame of an effect then takes no fresh memory after the first.
        dc->s.clip = r;
        dc->s.hasClip = true;
        return RegionKind(dc->s.clip);
    case RGN_AND:
        return SetClip(dc, Region::Combine(CurrentClip(dc), r, Region::And));
    case RGN_OR:
        return SetClip(dc, Region::Combine(CurrentClip(dc), r, Region::Or));
    case RGN_XOR:
        return SetClip(dc, Region::Combine(CurrentClip(dc), r, Region::Xor));
    case RGN_DIFF:
        return SetClip(dc, Region::Combine(CurrentClip(dc), r, Region::Diff));
    default:
        return ERROR;
    }
}

int32_t SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

// The rectangle is logical and is moved into device space by the viewport first; with no clip set,
// the result is the rectangle cut to the bitmap.
int32_t IntersectClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return ERROR;
    Region r(DeviceRect(dc, left, top, right, bottom));
    return SetClip(dc, Region::Combine(CurrentClip(dc), r, Region::And));
}

// Diff removes the rectangle from the current clip, or from the whole bitmap when no clip is set.
int32_t ExcludeClipRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return ERROR;
    Region r(DeviceRect(dc, left, top, right, bottom));
    return SetClip(dc, Region::Combine(CurrentClip(dc), r, Region::Diff));
}

// With no clip there is nothing to move and SIMPLEREGION is reported. The offsets are device units
// and are not adjusted by the viewport.
int32_t OffsetClipRgn(HDC dc, int32_t dx, int32_t dy) {
    if (!dc) return ERROR;
    if (!dc->s.hasClip) return SIMPLEREGION;
    dc->s.clip.Offset(dx, dy);
    return RegionKind(dc->s.clip);
}

// The clip is first cut to the bitmap bounds, and the box is then returned in logical coordinates.
// With viewport (10,10) and a device clip of (10,10,50,50), the result is (0,0,40,40). An empty
// result is written as an all-zero rectangle.
int32_t GetClipBox(HDC dc, RECT* r) {
    if (!dc || !r) return ERROR;
    Region visible = CurrentClip(dc).Intersect(Bmp(dc)->Bounds());
    TRect box = visible.Box();
    *r = {box.Left - dc->s.viewport.X, box.Top - dc->s.viewport.Y, box.Right - dc->s.viewport.X,
          box.Bottom - dc->s.viewport.Y};
    if (visible.Empty()) *r = {};
    return RegionKind(visible);
}

// Returns -1 for bad arguments and 0 when no clip is set, in which case rgn is left untouched;
// otherwise it copies the clip and returns 1.
int32_t GetClipRgn(HDC dc, HRGN rgn) {
    if (!dc || !rgn) return -1;
    if (!dc->s.hasClip) return 0;
    static_cast<RegionImpl*>(rgn)->rgn = dc->s.clip;
    return 1;
}

// The point is mapped with ToDevice. Points outside the bitmap are never visible; with no clip
// set, every point inside it is.
bool PtVisible(HDC dc, int32_t x, int32_t y) {
    if (!dc) return false;
    TPoint p = ToDevice(dc, x, y);
    if (p.X < 0 || p.Y < 0 || p.X >= Bmp(dc)->width || p.Y >= Bmp(dc)->height) return false;
    return !dc->s.hasClip || dc->s.clip.Contains(p.X, p.Y);
}
