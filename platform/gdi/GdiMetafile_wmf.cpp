// The WMF player: a placeable header (key, bounding box, units per inch) before the 18-byte metafile
// header, then records of a 32-bit size in 16-bit words, a 16-bit function and 16-bit parameters,
// coordinates being signed 16-bit values. Objects take the lowest free slot of a table whose size the
// header gives.
#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiMetafileInternal.h"

namespace platform::detail::metafile {

namespace {

// Compared with the first 32-bit value; a file without this placeable header is rejected.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
// Records start after both headers, at byte 40.
constexpr size_t kPlaceableSize = 22, kHeaderSize = 18;

// box holds the placeable bounds in logical units, inch the logical units per inch, objects the
// size of the object table.
struct Header {
    double box[4]; // left, top, right, bottom
    uint16_t inch = 0;
    uint16_t objects = 0;
};

// Bounds at 6 to 13 as signed 16-bit values, units per inch at 14; the metafile header at 22 must
// have type 1 or 2 and a size of 9 words, and its object count is at 32. A zero units-per-inch
// fails, which keeps PlayWmf's per-millimetre value non-zero.
bool ReadHeader(const uint8_t* data, size_t size, Header& h) {
    const Bytes b(data, size);
    if (!b.Has(0, kPlaceableSize + kHeaderSize) || b.U32(0) != kPlaceableKey) return false;
    for (int i = 0; i < 4; ++i)
        h.box[i] = b.S16(6 + 2 * i);
    h.inch = b.U16(14);
    const uint16_t type = b.U16(kPlaceableSize), words = b.U16(kPlaceableSize + 2);
    h.objects = b.U16(kPlaceableSize + 10);
    return h.inch != 0 && (type == 1 || type == 2) && words == kHeaderSize / 2;
}

// One record's parameters.
class Params {
  public:
    // Word i is at byte 2*i of the record's parameters, which start after its 6-byte size and
    // function; U32 reads two words at once.
    explicit Params(Bytes b) : b_(b) {}
    bool Has(size_t words) const { return b_.Size() >= 2 * words; }
    int16_t S(size_t i) const { return b_.S16(2 * i); }
    uint16_t U(size_t i) const { return b_.U16(2 * i); }
    uint32_t U32(size_t i) const { return b_.U32(2 * i); }
    const Bytes& bytes() const { return b_; }

  private:
    Bytes b_;
};

// Reads a region object: scans of rectangles that share a top and a bottom.
std::vector<TRect> ReadRegion(const Bytes& b) {
    std::vector<TRect> rects;
    const uint16_t scans = b.U16(10);
    size_t at = 22;
    for (uint16_t s = 0; s < scans && b.Has(at, 6); ++s) {
        const uint16_t count = b.U16(at);
        const int16_t top = b.S16(at + 2), bottom = b.S16(at + 4);
        if (!b.Has(at + 6, size_t(count) * 2 + 2)) break;
        for (uint16_t k = 0; k + 1 < count; k += 2)
            rects.push_back({b.S16(at + 6 + 2 * k), top, b.S16(at + 8 + 2 * k), bottom});
        at += 6 + size_t(count) * 2 + 2;
    }
    return rects;
}

// Turns WMF records into Player calls; as with EMF, the table, mapping and path state all live in
// the Player.
class WmfPlayer {
  public:
    WmfPlayer(Player& p) : p_(p), dc_(p.dc()) {}
    void Record(uint16_t function, const Params& a);

  private:
    // Takes the slot FreeSlot reports; a negative result drops the object.
    void Add(ObjectPtr obj) {
        const int32_t slot = p_.FreeSlot();
        if (slot >= 0) p_.Put(slot, std::move(obj));
    }
    // Create records that are too short still add a placeholder so later objects keep the slots
    // the file expects; a pen placeholder has the null style.
    static ObjectPtr Placeholder(Object::Kind kind) {
        auto o = std::make_shared<Object>();
        o->kind = kind;
        if (kind == Object::kPen) o->penStyle = PS_NULL;
        return o;
    }
    // A missing index or an object of another kind gives an empty list.
    std::vector<TRect> RegionAt(uint16_t index) const {
        const ObjectPtr o = p_.Get(index);
        return o && o->kind == Object::kRegion ? o->rects : std::vector<TRect>{};
    }
    // Words alternate x and y from firstWord; there is no length check here, so callers check
    // first.
    std::vector<PointD> Points(const Params& a, size_t firstWord, size_t count) const {
        std::vector<PointD> pts;
        for (size_t i = 0; i < count; ++i)
            pts.push_back({double(a.S(firstWord + 2 * i)), double(a.S(firstWord + 2 * i + 1))});
        return pts;
    }
    void Polygons(const Params& a);
    void Text(const Params& a);
    void ExtText(const Params& a);
    void Font(const Params& a);
    void Brush(const Params& a);
    void PatternBrush(const Params& a);
    void DibBrush(const Params& a);
    void Palette(const Params& a);
    // A DIB of the record from byte offset `at`, drawn onto (x, y, w, h) from (xs, ys, ws, hs).
    void Dib(const Params& a, size_t at, uint32_t usage, double x, double y, double w, double h, int32_t xs,
             int64_t ys, int32_t ws, int32_t hs, uint32_t rop, bool sourceFromTop);

    Player& p_;
    HDC dc_;
};

// Parameters are stored last argument first, so y comes before x: in SETWINDOWORG word 0 is y and
// word 1 is x.
void WmfPlayer::Record(uint16_t function, const Params& a) {
    State& st = p_.state();
    switch (function) {
    case 0x001E: // SAVEDC
        return p_.Save();
    case 0x0127: // RESTOREDC
        if (a.Has(1)) p_.Restore(a.S(0));
        return;
    case 0x0201: // SETBKCOLOR
        // The colour is two words read as one 32-bit value with the top byte dropped.
        if (a.Has(2)) SetBkColor(dc_, a.U32(0) & 0xFFFFFF);
        return;
    case 0x0209: // SETTEXTCOLOR
        if (a.Has(2)) SetTextColor(dc_, a.U32(0) & 0xFFFFFF);
        return;
    case 0x0102: // SETBKMODE
        if (a.Has(1) && (a.U(0) == TRANSPARENT || a.U(0) == OPAQUE)) SetBkMode(dc_, a.U(0));
        return;
    case 0x0103: // SETMAPMODE
        if (a.Has(1)) p_.SetMapMode(a.U(0));
        return;
    case 0x0104: // SETROP2
        if (a.Has(1) && a.U(0) >= R2_BLACK && a.U(0) <= R2_WHITE) SetROP2(dc_, a.U(0));
        return;
    case 0x0106: // SETPOLYFILLMODE
        if (a.Has(1) && (a.U(0) == ALTERNATE || a.U(0) == WINDING)) SetPolyFillMode(dc_, a.U(0));
        return;
    case 0x0107: // SETSTRETCHBLTMODE
        if (a.Has(1) && a.U(0) >= BLACKONWHITE && a.U(0) <= HALFTONE) SetStretchBltMode(dc_, a.U(0));
        return;
    case 0x012E: // SETTEXTALIGN
        if (a.Has(1)) SetTextAlign(dc_, a.U(0));
        return;
    case 0x020B: // SETWINDOWORG
        if (a.Has(2)) st.winOrg = {double(a.S(1)), double(a.S(0))}, p_.MappingChanged();
        return;
    case 0x020C: // SETWINDOWEXT
        if (a.Has(2) && a.S(0) != 0 && a.S(1) != 0)
            st.winExt = {double(a.S(1)), double(a.S(0))}, p_.MappingChanged();
        return;
    case 0x020D: // SETVIEWPORTORG
        if (a.Has(2)) st.vpOrg = {double(a.S(1)), double(a.S(0))}, p_.MappingChanged();
        return;
    case 0x020E: // SETVIEWPORTEXT
        if (a.Has(2) && a.S(0) != 0 && a.S(1) != 0)
            st.vpExt = {double(a.S(1)), double(a.S(0))}, p_.MappingChanged();
        return;
    case 0x020F: // OFFSETWINDOWORG
        if (a.Has(2)) st.winOrg.x += a.S(1), st.winOrg.y += a.S(0), p_.MappingChanged();
        return;
    case 0x0211: // OFFSETVIEWPORTORG
        if (a.Has(2)) st.vpOrg.x += a.S(1), st.vpOrg.y += a.S(0), p_.MappingChanged();
        return;
    case 0x0410: // SCALEWINDOWEXT
    case 0x0412: // SCALEVIEWPORTEXT
        // Words are y denominator, y numerator, x denominator, x numerator; all must be non-zero,
        // e.g. an x extent of 1000 with 3 over 2 becomes 1500.
        if (a.Has(4) && a.S(0) != 0 && a.S(2) != 0 && a.S(1) != 0 && a.S(3) != 0) {
            PointD& ext = function == 0x0410 ? st.winExt : st.vpExt;
            ext = {ext.x * a.S(3) / a.S(2), ext.y * a.S(1) / a.S(0)};
            p_.MappingChanged();
        }
        return;
    case 0x0213: // LINETO
        if (a.Has(2)) p_.LineTo({double(a.S(1)), double(a.S(0))});
        return;
    case 0x0214: // MOVETO
        if (a.Has(2)) p_.MoveTo({double(a.S(1)), double(a.S(0))});
        return;
    case 0x0415: // EXCLUDECLIPRECT
        // The four words are bottom, right, top, left, hence the reversed reads.
        if (a.Has(4)) p_.ClipRect(a.S(3), a.S(2), a.S(1), a.S(0), RGN_DIFF);
        return;
    case 0x0416: // INTERSECTCLIPRECT
        if (a.Has(4)) p_.ClipRect(a.S(3), a.S(2), a.S(1), a.S(0), RGN_AND);
        return;
    case 0x0220: // OFFSETCLIPRGN
        if (a.Has(2)) p_.OffsetClip({double(a.S(1)), double(a.S(0))});
        return;
    case 0x0817: // ARC
    case 0x081A: // PIE
    case 0x0830: // CHORD
        // Words 7 to 4 are the box's left, top, right, bottom, then the start point at 3 and 2 and
        // the end point at 1 and 0, each as x then y.
        if (a.Has(8))
            p_.Arc(function == 0x0817   ? Player::kArc
                   : function == 0x081A ? Player::kPie
                                        : Player::kChord,
                   a.S(7), a.S(6), a.S(5), a.S(4), {double(a.S(3)), double(a.S(2))},
                   {double(a.S(1)), double(a.S(0))});
        return;
    case 0x0418: // ELLIPSE
        if (a.Has(4)) p_.Ellipse(a.S(3), a.S(2), a.S(1), a.S(0));
        return;
    case 0x041B: // RECTANGLE
        if (a.Has(4)) p_.Rectangle(a.S(3), a.S(2), a.S(1), a.S(0));
        return;
    case 0x061C: // ROUNDRECT
        if (a.Has(6)) p_.RoundRect(a.S(5), a.S(4), a.S(3), a.S(2), a.S(1), a.S(0));
        return;
    case 0x061D: // PATBLT
        // Raster operation in words 0 and 1, then height, width, y and x.
        if (a.Has(6)) p_.PatBlt(a.S(5), a.S(4), a.S(3), a.S(2), a.U32(0));
        return;
    case 0x041F: // SETPIXEL
        if (a.Has(4)) p_.SetPixel({double(a.S(3)), double(a.S(2))}, a.U32(0));
        return;
    case 0x0324: // POLYGON
    case 0x0325: // POLYLINE
        // Word 0 is the count, then that many x, y pairs; the whole list must fit.
        if (a.Has(1) && a.Has(1 + 2 * size_t(a.U(0)))) {
            const std::vector<PointD> pts = Points(a, 1, a.U(0));
            if (function == 0x0324)
                p_.Polygons({pts});
            else
                p_.Polyline(pts);
        }
        return;
    case 0x0538: // POLYPOLYGON
        return Polygons(a);
    case 0x0521: // TEXTOUT
        return Text(a);
    case 0x0A32: // EXTTEXTOUT
        return ExtText(a);
    case 0x0228: // FILLREGION
        // Region index at word 0 and brush at word 1; a missing region arrives as an empty list.
        if (a.Has(2)) p_.FillRegion(RegionAt(a.U(0)), p_.Get(a.U(1)));
        return;
    case 0x0429: // FRAMEREGION
        // Words 2 and 3 give the frame's height and width.
        if (a.Has(4)) p_.FrameRegion(RegionAt(a.U(0)), p_.Get(a.U(1)), a.S(3), a.S(2));
        return;
    case 0x012A: // INVERTREGION
        if (a.Has(1)) p_.InvertRegion(RegionAt(a.U(0)));
        return;
    case 0x012B: // PAINTREGION
        if (a.Has(1)) p_.PaintRegion(RegionAt(a.U(0)));
        return;
    case 0x012C: // SELECTCLIPREGION
        if (a.Has(1)) {
            const ObjectPtr o = p_.Get(a.U(0));
            // An index naming any other kind of object leaves the clip unchanged.
            if (o && o->kind == Object::kRegion) p_.SelectClip(&o->rects, false, RGN_COPY);
        }
        return;
    case 0x012D: // SELECTOBJECT
    case 0x0234: // SELECTPALETTE
        if (a.Has(1)) p_.Select(p_.Get(a.U(0)));
        return;
    case 0x0035: // REALIZEPALETTE
        RealizePalette(dc_);
        return;
    case 0x01F0: // DELETEOBJECT
        if (a.Has(1)) p_.Delete(a.U(0));
        return;
    case 0x02FA: // CREATEPENINDIRECT
        // Style at word 0, width x at 1 with its y at 2 unread, colour in words 3 and 4.
        if (a.Has(5))
            Add(Player::MakePen(a.U(0), a.S(1), a.U32(3)));
        else
            Add(Placeholder(Object::kPen));
        return;
    case 0x02FB: // CREATEFONTINDIRECT
        return Font(a);
    case 0x02FC: // CREATEBRUSHINDIRECT
        return Brush(a);
    case 0x0142: // DIBCREATEPATTERNBRUSH
        return DibBrush(a);
    case 0x01F9: // CREATEPATTERNBRUSH
        return PatternBrush(a);
    case 0x00F7: // CREATEPALETTE
        return Palette(a);
    case 0x06FF: { // CREATEREGION
        // The placeholder serves as the region object; a malformed region gives an empty rectangle
        // list but still takes a slot.
        auto o = Placeholder(Object::kRegion);
        o->rects = ReadRegion(a.bytes());
        return Add(o);
    }
    case 0x0940:                      // DIBBITBLT
        // A record of exactly 9 words carries no bitmap: the raster operation in words 0 and 1,
        // then height, width, y and x of the destination at words 5 to 8.
        if (a.bytes().Size() == 18) { // no bitmap: a pattern fill
            if (a.Has(9)) p_.PatBlt(a.S(8), a.S(7), a.S(6), a.S(5), a.U32(0));
        } else if (a.Has(8)) {
            // With a bitmap: source y and x at words 2 and 3, height and width at 4 and 5,
            // destination y and x at 6 and 7, the DIB from byte 16; the source is as large as the
            // destination.
            Dib(a, 16, DIB_RGB_COLORS, a.S(7), a.S(6), a.S(5), a.S(4), a.S(3), a.S(2), a.S(5), a.S(4),
                a.U32(0), true);
        }
        return;
    case 0x0B41: // DIBSTRETCHBLT
        // The 11-word form carries no bitmap, its destination at words 7 to 10.
        if (a.bytes().Size() == 22) {
            if (a.Has(11)) p_.PatBlt(a.S(10), a.S(9), a.S(8), a.S(7), a.U32(0));
        } else if (a.Has(10)) {
            // Source height, width, y and x at words 2 to 5, destination height, width, y and x at
            // 6 to 9, DIB from byte 20.
            Dib(a, 20, DIB_RGB_COLORS, a.S(9), a.S(8), a.S(7), a.S(6), a.S(5), a.S(4), a.S(3), a.S(2),
                a.U32(0), true);
        }
        return;
    case 0x0F43: // STRETCHDIB
        // Usage at word 2, source height, width, y and x at 3 to 6, destination at 7 to 10, DIB
        // from byte 22; the source row is passed unchanged.
        if (a.Has(11))
            Dib(a, 22, a.U(2), a.S(10), a.S(9), a.S(8), a.S(7), a.S(6), a.S(5), a.S(4), a.S(3), a.U32(0),
                false);
        return;
    case 0x0D33: // SETDIBTODEV
        // Usage at 0, scan count at 1, first scan at 2, source y and x at 3 and 4, height and
        // width at 5 and 6, destination at 7 and 8; the source y counts from the first supplied
        // scan, e.g. y 10 with start 8 reads row 2.
        if (a.Has(9))
            Dib(a, 18, a.U(0), a.S(8), a.S(7), a.S(6), a.S(5), a.S(4), int64_t(a.S(3)) - a.U(2), a.S(6),
                a.S(5), SRCCOPY, false);
        return;
    default:
        return; // records we do not draw are skipped by their size
    }
}

// Word 0 is the polygon count, words 1 to n their point counts, then all points; the total is
// summed and checked before any point is read, e.g. counts 3 and 4 need 1 + 2 + 14 = 17 words. All
// rings fill in one call.
void WmfPlayer::Polygons(const Params& a) {
    if (!a.Has(1)) return;
    const size_t n = a.U(0);
    if (!a.Has(1 + n)) return;
    size_t total = 0;
    for (size_t i = 0; i < n; ++i)
        total += a.U(1 + i);
    if (!a.Has(1 + n + 2 * total)) return;
    std::vector<std::vector<PointD>> rings;
    size_t at = 1 + n;
    for (size_t i = 0; i < n; ++i) {
        rings.push_back(Points(a, at, a.U(1 + i)));
        at += 2 * size_t(a.U(1 + i));
    }
    p_.Polygons(rings);
}

void WmfPlayer::Text(const Params& a) {
    if (!a.Has(1)) return;
    // Word 0 is the length in bytes and the string starts at byte 2, padded to an even length,
    // followed by y and x; e.g. length 5 puts y at byte 8 and x at 10.
    const size_t len = a.U(0), after = 2 + ((len + 1) & ~size_t(1));
    if (!a.bytes().Has(after, 4)) return;
    const PointD ref{double(a.bytes().S16(after + 2)), double(a.bytes().S16(after))};
    p_.Text(ref, Cp1252ToUtf8(a.bytes().At(2), len), 0, nullptr, {});
}

void WmfPlayer::ExtText(const Params& a) {
    if (!a.Has(4)) return;
    // Words are y, x, length and options, then a four-word rectangle only when ETO_OPAQUE or
    // ETO_CLIPPED is set, so the string starts at byte 8 or 16.
    const PointD ref{double(a.S(1)), double(a.S(0))};
    const size_t len = a.U(2);
    const uint16_t options = a.U(3);
    size_t at = 8;
    double rect[4];
    const bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
    if (hasRect) {
        if (!a.Has(8)) return;
        for (int i = 0; i < 4; ++i)
            rect[i] = a.S(4 + size_t(i));
        at = 16;
    }
    const Bytes& b = a.bytes();
    if (!b.Has(at, len)) return;
    std::vector<double> dx;
    // Spacing follows the string padded to an even length, one 16-bit value per byte; when not all
    // of them fit, none are used.
    const size_t dxAt = at + ((len + 1) & ~size_t(1));
    if (b.Has(dxAt, 2 * len))
        for (size_t i = 0; i < len; ++i)
            dx.push_back(b.S16(dxAt + 2 * i));
    p_.Text(ref, Cp1252ToUtf8(b.At(at), len), options, hasRect ? rect : nullptr, dx);
}

void WmfPlayer::Font(const Params& a) {
    // A short record adds a font placeholder; otherwise height, width, escapement, orientation and
    // weight are words 0 to 4, the flag bytes start at byte 10 and the face name at 18.
    if (!a.Has(9)) return Add(Placeholder(Object::kFont));
    const Bytes& b = a.bytes();
    LOGFONT lf{};
    lf.lfHeight = a.S(0), lf.lfWidth = a.S(1), lf.lfEscapement = a.S(2), lf.lfOrientation = a.S(3);
    lf.lfWeight = a.S(4);
    size_t n = 0;
    // The face name ends at a zero byte, the record's end or 32 bytes, whichever comes first.
    while (n < 32 && b.Has(18 + n, 1) && b.U8(18 + n) != 0)
        ++n;
    ReadFontFlags(b, 10, Cp1252ToUtf8(b.At(18), n), lf);
    Add(Player::MakeFont(lf));
}

void WmfPlayer::Brush(const Params& a) {
    // Style at word 0, colour in words 1 and 2, hatch index at word 3; any other style stores a
    // null brush so the slot is still taken.
    if (!a.Has(4)) return Add(Placeholder(Object::kBrush));
    const uint16_t style = a.U(0);
    const COLORREF color = a.U32(1) & 0xFFFFFF;
    HBRUSH h = nullptr;
    if (style == BS_SOLID) h = CreateSolidBrush(color);
    if (style == BS_HATCHED) h = CreateHatchBrush(a.U(3), color);
    Add(Player::MakeBrush(h));
}

void WmfPlayer::DibBrush(const Params& a) {
    metafile::Dib dib;
    const Bytes& b = a.bytes();
    // Word 1 is the usage and the DIB runs from byte 4 to the record's end; a.Has(2) is checked
    // first so Size() - 4 cannot wrap.
    if (!a.Has(2) || !ReadDib(b.At(4), b.Size() - 4, nullptr, 0, a.U(1), dib))
        return Add(Placeholder(Object::kBrush));
    Add(Player::MakeBrush(CreateDIBPatternBrushPt(dib.Packed().data(), a.U(1))));
}

void WmfPlayer::PatternBrush(const Params& a) {
    // A device-dependent 1-bit bitmap: width, height, bytes per row, planes and bits per pixel, 18
    // reserved bytes, then the rows top-down, each padded to 2 bytes.
    const Bytes& b = a.bytes();
    const int32_t w = a.S(1), h = a.S(2), rowBytes = a.S(3);
    HBRUSH brush = nullptr;
    // Planes and bits per pixel must both be 1, and the row width must be the pixel width rounded
    // up to 16 bits, e.g. width 8 gives 2 bytes and width 17 gives 4; all rows must fit from byte
    // 32.
    if (a.Has(16) && w > 0 && h > 0 && b.U8(8) == 1 && b.U8(9) == 1 && rowBytes == (w + 15) / 16 * 2 &&
        b.Has(32, size_t(rowBytes) * size_t(h))) {
        HBITMAP bmp = CreateBitmap(w, h, 1, 1, b.At(32));
        if (bmp) brush = CreatePatternBrush(bmp);
        DeleteObject(bmp);
    }
    Add(Player::MakeBrush(brush));
}

void WmfPlayer::Palette(const Params& a) {
    auto o = Placeholder(Object::kPalette);
    // Word 1 is the entry count and the entries, 4 bytes each, start at byte 4; an empty or
    // truncated list still adds an object, without a handle.
    const size_t n = a.U(1);
    if (n > 0 && a.Has(2 + 2 * n)) {
        std::vector<uint32_t> block(1 + n); // version, count, then the entries
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300, lp->palNumEntries = uint16_t(n);
        std::memcpy(block.data() + 1, a.bytes().At(4), 4 * n);
        o->handle = CreatePalette(lp);
    }
    Add(o);
}

void WmfPlayer::Dib(const Params& a, size_t at, uint32_t usage, double x, double y, double w, double h,
                    int32_t xs, int64_t ys, int32_t ws, int32_t hs, uint32_t rop, bool sourceFromTop) {
    const Bytes& b = a.bytes();
    metafile::Dib dib;
    // Has(at, 0) keeps at within the record, so Size() - at cannot wrap.
    if (!b.Has(at, 0) || !ReadDib(b.At(at), b.Size() - at, nullptr, 0, usage, dib)) return;
    // The blits read the source as a bitmap selected into a context, rows counted from the top.
    p_.StretchDib(dib, x, y, w, h, xs, sourceFromTop ? dib.StoredRow(ys, hs) : ys, ws, hs, usage, rop);
}

} // namespace

// Width and height of the bounding box in logical units, with the units per inch from the header.
bool ReadWmfFrame(const uint8_t* data, size_t size, METAFILEFRAME* frame) {
    Header h;
    if (!ReadHeader(data, size, h)) return false;
    *frame = {false, int32_t(h.box[2] - h.box[0]), int32_t(h.box[3] - h.box[1]), h.inch};
    return true;
}

// An empty or inverted box fails. The box serves as the frame, at inch / 25.4 units per
// millimetre, e.g. 1440 units per inch gives about 56.7.
bool PlayWmf(HDC dc, const uint8_t* data, size_t size, const TRect& dest) {
    Header h;
    if (!ReadHeader(data, size, h) || h.box[2] <= h.box[0] || h.box[3] <= h.box[1]) return false;
    Player p(dc, dest, h.box, {h.inch / 25.4, h.inch / 25.4});
    p.ResizeTable(h.objects);
    // The logical units start as the placeable box's; the file's own window then maps onto the box.
    State& st = p.state();
    p.SetMapMode(MM_ANISOTROPIC);
    st.winOrg = st.vpOrg = {h.box[0], h.box[1]};
    st.winExt = st.vpExt = {h.box[2] - h.box[0], h.box[3] - h.box[1]};
    WmfPlayer player(p);
    // Each pass needs 6 bytes for size and function; the size in words is doubled in 64 bits, so a
    // large count cannot wrap.
    for (size_t at = kPlaceableSize + kHeaderSize; size - at >= 6;) {
        const Bytes b(data + at, size - at);
        const uint64_t bytes = uint64_t(b.U32(0)) * 2;
        const uint16_t function = b.U16(4);
        // Stops at a record under 6 bytes, one past the buffer, or function 0; true is returned
        // either way.
        if (bytes < 6 || bytes > size - at || function == 0) break;
        // The parameters start after the 6-byte record header and end with the record.
        player.Record(function, Params(Bytes(data + at + 6, size_t(bytes) - 6)));
        at += size_t(bytes);
    }
    return true;
}

} // namespace platform::detail::metafile
