// The EMF player: an EMR_HEADER (bounds, the frame in 0.01 mm, the reference device's size in pixels
// and millimetres, the object table's size) and records of a 32-bit type and a 32-bit size. Objects
// are created at the index the record names; indexes with the high bit set name stock objects. EMF+
// records ride inside comments and are skipped with them, so the plain records of dual files draw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/GdiMetafileInternal.h"

namespace platform::detail::metafile {

namespace {

// Compared with the 32-bit value at byte 40 of the header record; any other value makes ReadHeader
// fail.
constexpr uint32_t kSignature = 0x464D4520; // " EMF"
// High bit of a record's object index: when set, the low 31 bits go to Player::Stock instead of
// the object table, e.g. 0x80000005 asks for stock object 5.
constexpr uint32_t kStockBit = 0x80000000;

// Values ReadHeader takes from the header record; frame holds left, top, right, bottom, size is
// the header's byte length and so where the first drawing record starts, and handles sizes the
// object table.
struct Header {
    int64_t frame[4]; // 0.01 mm
    PointD device, mm;
    uint32_t size = 0;
    uint16_t handles = 0;
};

// Accepts only a buffer of at least 88 bytes whose first record is type 1 with the signature at
// byte 40, and whose declared header size lies between 88 and the buffer size, so PlayEmf can
// start its record loop at h.size without passing the end.
bool ReadHeader(const uint8_t* data, size_t size, Header& h) {
    const Bytes b(data, size);
    if (!b.Has(0, 88) || b.U32(0) != 1 || b.U32(40) != kSignature) return false;
    h.size = b.U32(4);
    if (h.size < 88 || h.size > size) return false;
    for (int i = 0; i < 4; ++i)
        h.frame[i] = b.S32(24 + 4 * size_t(i));
    h.handles = b.U16(48);
    h.device = {double(b.S32(72)), double(b.S32(76))};
    h.mm = {double(b.S32(80)), double(b.S32(84))};
    // The extension's size in micrometres is the finer measure when it is there.
    if (h.size >= 108 && b.S32(100) > 0 && b.S32(104) > 0) h.mm = {b.S32(100) / 1000.0, b.S32(104) / 1000.0};
    // Requiring all four sizes to be positive keeps the pixels-per-millimetre ratio that PlayEmf
    // derives from them positive and finite.
    return h.device.x > 0 && h.device.y > 0 && h.mm.x > 0 && h.mm.y > 0;
}

// Turns EMF records into calls on a Player; it holds nothing beyond the Player reference and its
// context, so the object table, mapping and path all live in the Player.
class EmfPlayer {
  public:
    EmfPlayer(Player& p) : p_(p), dc_(p.dc()) {}
    void Record(uint32_t type, const Bytes& r);

  private:
    // Stock indexes are masked and looked up by number; any other index is read from the Player's
    // table.
    ObjectPtr Handle(uint32_t ih) const {
        return ih & kStockBit ? Player::Stock(int32_t(ih & ~kStockBit)) : p_.Get(ih);
    }
    // Index 0 and stock indexes are never written, so a create record that names one of them
    // builds an object that is then dropped.
    void Put(uint32_t ih, ObjectPtr obj) {
        if (ih != 0 && !(ih & kStockBit)) p_.Put(ih, std::move(obj));
    }
    // count points of 8 (32-bit) or 4 (16-bit) bytes from byte `at`; false when they leave the record.
    static bool Points(const Bytes& r, size_t at, uint64_t count, bool small, std::vector<PointD>& pts) {
        const size_t each = small ? 4 : 8;
        // Comparing count with Size()/each first keeps the later count*each product from
        // overflowing, e.g. 0x40000000 32-bit points fail there for any record shorter than 8 GiB.
        // Points are appended to pts, which is not cleared.
        if (count > r.Size() / each || !r.Has(at, size_t(count) * each)) return false;
        for (size_t i = 0; i < count; ++i) {
            const size_t p = at + i * each;
            pts.push_back(small ? PointD{double(r.S16(p)), double(r.S16(p + 2))}
                                : PointD{double(r.S32(p)), double(r.S32(p + 4))});
        }
        return true;
    }
    void Poly(uint32_t type, const Bytes& r, bool small);
    void PolyPoly(uint32_t type, const Bytes& r, bool small);
    void Text(uint32_t type, const Bytes& r);
    void Font(const Bytes& r);
    void Pen(const Bytes& r);
    void PatternBrush(uint32_t type, const Bytes& r);
    void Palette(const Bytes& r);
    void Blt(uint32_t type, const Bytes& r);
    static bool DibAt(const Bytes& r, size_t offsets, uint32_t usage, Dib& dib);
    static std::vector<TRect> Region(const Bytes& r, size_t at, uint32_t cb);
    // Six consecutive 32-bit floats, passed to Matrix in the order they are stored.
    static Matrix Xform(const Bytes& r, size_t at) {
        return {r.F32(at), r.F32(at + 4), r.F32(at + 8), r.F32(at + 12), r.F32(at + 16), r.F32(at + 20)};
    }

    Player& p_;
    HDC dc_;
};

// Offsets are from the start of the record, so parameters begin at byte 8 after the type and size;
// each case checks that the record is long enough for what it reads and otherwise does nothing.
void EmfPlayer::Record(uint32_t type, const Bytes& r) {
    State& st = p_.state();
    auto has = [&](size_t n) { return r.Size() >= n; };
    auto point = [&](size_t at) { return PointD{double(r.S32(at)), double(r.S32(at + 4))}; };
    // Reads the rectangle at bytes 8 to 23 as left, top, right, bottom and calls f only when all
    // of it is there.
    auto rect = [&](auto f) {
        if (has(24)) f(double(r.S32(8)), double(r.S32(12)), double(r.S32(16)), double(r.S32(20)));
    };
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: // POLYBEZIER, POLYGON, POLYLINE, POLYBEZIERTO, POLYLINETO
        return Poly(type, r, false);
    case 85:
    case 86:
    case 87:
    case 88:
    case 89: // their 16-bit forms
        // Subtracting 83 maps each 16-bit type onto its 32-bit twin, e.g. 87 becomes 4 (POLYLINE),
        // so Poly needs a single switch.
        return Poly(type - 83, r, true);
    case 7:
    case 8: // POLYPOLYLINE, POLYPOLYGON
        return PolyPoly(type, r, false);
    case 90:
    case 91:
        // 90 and 91 become 7 and 8 the same way.
        return PolyPoly(type - 83, r, true);
    case 9:
    case 11: // SETWINDOWEXTEX, SETVIEWPORTEXTEX
        // A zero extent in either direction is refused and the previous extent kept.
        if (has(16) && r.S32(8) != 0 && r.S32(12) != 0) {
            (type == 9 ? st.winExt : st.vpExt) = point(8);
            p_.MappingChanged();
        }
        return;
    case 10:
    case 12: // SETWINDOWORGEX, SETVIEWPORTORGEX
        // The comma puts MappingChanged under the same size check as the assignment.
        if (has(16)) (type == 10 ? st.winOrg : st.vpOrg) = point(8), p_.MappingChanged();
        return;
    case 31:
    case 32: // SCALEVIEWPORTEXTEX, SCALEWINDOWEXTEX
        // All four values must be non-zero: the values at 12 and 20 are divided by, and a zero at
        // 8 or 16 would collapse the extent.
        if (has(24) && r.S32(12) != 0 && r.S32(20) != 0 && r.S32(8) != 0 && r.S32(16) != 0) {
            PointD& ext = type == 32 ? st.winExt : st.vpExt;
            // x uses the pair at 8 and 12, y the pair at 16 and 20; e.g. an x extent of 1000 with
            // 3 and 2 becomes 1500. The product is taken in double before the division.
            ext = {ext.x * r.S32(8) / r.S32(12), ext.y * r.S32(16) / r.S32(20)};
            p_.MappingChanged();
        }
        return;
    case 13: // SETBRUSHORGEX
        if (has(16)) p_.SetBrushOrg(point(8));
        return;
    case 15: // SETPIXELV
        if (has(20)) p_.SetPixel(point(8), r.U32(16));
        return;
    case 17: // SETMAPMODE
        if (has(12)) p_.SetMapMode(r.S32(8));
        return;
    case 18: // SETBKMODE
        // Modes other than the two accepted leave the context unchanged; the next three records
        // filter their values the same way.
        if (has(12) && (r.U32(8) == TRANSPARENT || r.U32(8) == OPAQUE)) SetBkMode(dc_, r.S32(8));
        return;
    case 19: // SETPOLYFILLMODE
        if (has(12) && (r.U32(8) == ALTERNATE || r.U32(8) == WINDING)) SetPolyFillMode(dc_, r.S32(8));
        return;
    case 20: // SETROP2
        if (has(12) && r.U32(8) >= R2_BLACK && r.U32(8) <= R2_WHITE) SetROP2(dc_, r.S32(8));
        return;
    case 21: // SETSTRETCHBLTMODE
        if (has(12) && r.U32(8) >= BLACKONWHITE && r.U32(8) <= HALFTONE) SetStretchBltMode(dc_, r.S32(8));
        return;
    case 22: // SETTEXTALIGN
        if (has(12)) SetTextAlign(dc_, r.U32(8));
        return;
    case 24: // SETTEXTCOLOR
        // Only the low 24 bits are kept, so the stored colour's top byte never reaches the
        // context.
        if (has(12)) SetTextColor(dc_, r.U32(8) & 0xFFFFFF);
        return;
    case 25: // SETBKCOLOR
        if (has(12)) SetBkColor(dc_, r.U32(8) & 0xFFFFFF);
        return;
    case 26: // OFFSETCLIPRGN
        if (has(16)) p_.OffsetClip(point(8));
        return;
    case 27: // MOVETOEX
        if (has(16)) p_.MoveTo(point(8));
        return;
    case 54: // LINETO
        if (has(16)) p_.LineTo(point(8));
        return;
    case 29: // EXCLUDECLIPRECT
        return rect([&](double l, double t, double rr, double b) { p_.ClipRect(l, t, rr, b, RGN_DIFF); });
    case 30: // INTERSECTCLIPRECT
        return rect([&](double l, double t, double rr, double b) { p_.ClipRect(l, t, rr, b, RGN_AND); });
    case 33: // SAVEDC
        return p_.Save();
    case 34: // RESTOREDC
        // The signed value is passed as recorded, so a negative relative index reaches Restore
        // unchanged.
        if (has(12)) p_.Restore(r.S32(8));
        return;
    case 35: // SETWORLDTRANSFORM
        if (has(32)) st.world = Xform(r, 8), p_.MappingChanged();
        return;
    case 36: // MODIFYWORLDTRANSFORM
        if (has(36)) {
            const Matrix x = Xform(r, 8);
            // Mode 1 resets to identity and ignores x; mode 2 puts x on the left of Then and mode
            // 3 on the right; mode 4 replaces the transform; any other mode returns before
            // MappingChanged.
            switch (r.U32(32)) {
            case 1:
                st.world = Matrix{};
                break;
            case 2:
                st.world = x.Then(st.world);
                break;
            case 3:
                st.world = st.world.Then(x);
                break;
            case 4:
                st.world = x;
                break;
            default:
                return;
            }
            p_.MappingChanged();
        }
        return;
    case 37: // SELECTOBJECT
    case 48: // SELECTPALETTE
        // Stock and table indexes resolve alike through Handle; palette selection shares this
        // path.
        if (has(12)) p_.Select(Handle(r.U32(8)));
        return;
    case 40: // DELETEOBJECT
        // Stock objects are not in the table, so deleting one is skipped.
        if (has(12) && !(r.U32(8) & kStockBit)) p_.Delete(r.U32(8));
        return;
    case 38: // CREATEPEN
        // Style at 12, the x of the width at 16 and the colour at 24; the width's y at 20 is not
        // read.
        if (has(28)) Put(r.U32(8), Player::MakePen(r.U32(12), r.S32(16), r.U32(24)));
        return;
    case 95: // EXTCREATEPEN
        return Pen(r);
    case 39: // CREATEBRUSHINDIRECT
        if (has(24)) {
            const uint32_t style = r.U32(12);
            const COLORREF color = r.U32(16) & 0xFFFFFF;
            // Any style but solid or hatched gives a null handle, which is still stored so the
            // record's index holds an object. The hatch index is at 20.
            HBRUSH h = style == BS_SOLID     ? CreateSolidBrush(color)
                       : style == BS_HATCHED ? CreateHatchBrush(int32_t(r.U32(20)), color)
                                             : nullptr;
            Put(r.U32(8), Player::MakeBrush(h));
        }
        return;
    case 93:
    case 94: // CREATEMONOBRUSH, CREATEDIBPATTERNBRUSHPT
        return PatternBrush(type, r);
    case 82: // EXTCREATEFONTINDIRECTW
        return Font(r);
    case 49: // CREATEPALETTE
        return Palette(r);
    case 52: // REALIZEPALETTE
        // The record has no parameters, so no size check is needed.
        RealizePalette(dc_);
        return;
    case 41: // ANGLEARC
        // Centre at 8, radius at 16, then the start and sweep angles as floats.
        if (has(28)) p_.AngleArc(point(8), r.U32(16), r.F32(20), r.F32(24));
        return;
    case 42: // ELLIPSE
        return rect([&](double l, double t, double rr, double b) { p_.Ellipse(l, t, rr, b); });
    case 43: // RECTANGLE
        return rect([&](double l, double t, double rr, double b) { p_.Rectangle(l, t, rr, b); });
    case 44: // ROUNDRECT
        if (has(32)) p_.RoundRect(r.S32(8), r.S32(12), r.S32(16), r.S32(20), r.S32(24), r.S32(28));
        return;
    case 45:
    case 46:
    case 47:
    case 55: // ARC, CHORD, PIE, ARCTO
        if (has(40)) {
            const Player::ArcKind kind = type == 45   ? Player::kArc
                                         : type == 46 ? Player::kChord
                                         : type == 47 ? Player::kPie
                                                      : Player::kArcTo;
            // Bounding box at 8 to 23, then the start and end points at 24 and 32.
            p_.Arc(kind, r.S32(8), r.S32(12), r.S32(16), r.S32(20), point(24), point(32));
        }
        return;
    case 57: // SETARCDIRECTION
        // Only 2 selects clockwise; 1 and any other value select the other direction.
        if (has(12)) st.clockwise = r.U32(8) == 2;
        return;
    case 59: // BEGINPATH
        return p_.BeginPath();
    case 60: // ENDPATH
        return p_.EndPath();
    case 61: // CLOSEFIGURE
        return p_.CloseFigure();
    case 62: // FILLPATH
        // The two flags are stroke then fill: fill only here, both for the next record, stroke
        // only for the one after.
        return p_.FillPath(false, true);
    case 63: // STROKEANDFILLPATH
        return p_.FillPath(true, true);
    case 64: // STROKEPATH
        return p_.FillPath(true, false);
    case 67: // SELECTCLIPPATH
        // Modes outside RGN_AND to RGN_COPY are ignored.
        if (has(12) && r.U32(8) >= RGN_AND && r.U32(8) <= RGN_COPY) p_.SelectClipPath(r.S32(8));
        return;
    case 68: // ABORTPATH
        return p_.AbortPath();
    case 71: // FILLRGN
        // Region byte count at 24, brush index at 28, region data from 32; a malformed region
        // arrives as an empty list.
        if (has(32)) p_.FillRegion(Region(r, 32, r.U32(24)), Handle(r.U32(28)));
        return;
    case 72: // FRAMERGN
        // Same layout as FILLRGN with the frame's width and height at 32 and 36, so the region
        // starts at 40.
        if (has(40)) p_.FrameRegion(Region(r, 40, r.U32(24)), Handle(r.U32(28)), r.S32(32), r.S32(36));
        return;
    case 73: // INVERTRGN
        if (has(28)) p_.InvertRegion(Region(r, 28, r.U32(24)));
        return;
    case 74: // PAINTRGN
        if (has(28)) p_.PaintRegion(Region(r, 28, r.U32(24)));
        return;
    case 75: // EXTSELECTCLIPRGN
        if (has(16)) {
            const int32_t mode = r.S32(12);
            if (mode < RGN_AND || mode > RGN_COPY) return;
            // A zero region size with a valid mode passes no rectangle list at all rather than an
            // empty one.
            if (r.U32(8) == 0) return p_.SelectClip(nullptr, true, mode);
            const std::vector<TRect> rects = Region(r, 16, r.U32(8));
            p_.SelectClip(&rects, true, mode);
        }
        return;
    case 76:
    case 77:
    case 80:
    case 81:
    case 114: // BITBLT, STRETCHBLT, SETDIBITSTODEVICE, STRETCHDIBITS, ALPHABLEND
        return Blt(type, r);
    case 83:
    case 84: // EXTTEXTOUTA, EXTTEXTOUTW
        return Text(type, r);
    default:
        return; // comments (and the EMF+ records in them) and records we do not draw
    }
}

// The count sits at 24 after the bounds and the points start at 28; a count that overruns the
// record drops the whole record. Type 5 and the default case, reached by type 6, pass true as the
// second argument.
void EmfPlayer::Poly(uint32_t type, const Bytes& r, bool small) {
    std::vector<PointD> pts;
    if (!r.Has(24, 4) || !Points(r, 28, r.U32(24), small, pts)) return;
    switch (type) {
    case 2:
        return p_.PolyBezier(pts, false);
    case 3:
        return p_.Polygons({pts});
    case 4:
        return p_.Polyline(pts);
    case 5:
        return p_.PolyBezier(pts, true);
    default:
        return p_.Polyline(pts, true);
    }
}

void EmfPlayer::PolyPoly(uint32_t type, const Bytes& r, bool small) {
    if (!r.Has(24, 8)) return;
    const uint64_t polys = r.U32(24), total = r.U32(28);
    // Same overflow-safe test as Points, here for the 4-byte per-polygon counts that follow at 32.
    if (polys > r.Size() / 4 || !r.Has(32, size_t(polys) * 4)) return;
    std::vector<PointD> pts;
    if (!Points(r, 32 + size_t(polys) * 4, total, small, pts)) return;
    std::vector<std::vector<PointD>> rings;
    size_t at = 0;
    for (size_t i = 0; i < polys; ++i) {
        const size_t n = r.U32(32 + 4 * i);
        // at never exceeds pts.size(), so the subtraction cannot wrap; a count larger than the
        // points left drops the whole record, e.g. counts 3 and 4 with a total of 6 fail on the
        // second ring and nothing is drawn. Points beyond the counts' sum are ignored.
        if (n > pts.size() - at) return;
        rings.emplace_back(pts.begin() + long(at), pts.begin() + long(at + n));
        at += n;
    }
    // Type 8 fills all rings in one call; otherwise each ring is drawn as its own polyline.
    if (type == 8) return p_.Polygons(rings);
    for (const std::vector<PointD>& ring : rings)
        p_.Polyline(ring);
}

// Reads a region block of cb bytes at at: a 32-byte header with the rectangle count at its byte 8,
// then 16-byte rectangles as left, top, right, bottom. Any inconsistency returns an empty list.
std::vector<TRect> EmfPlayer::Region(const Bytes& r, size_t at, uint32_t cb) {
    std::vector<TRect> rects;
    // Checking cb < 32 here keeps the (cb - 32) below from wrapping.
    if (!r.Has(at, cb) || cb < 32) return rects;
    const uint64_t count = r.U32(at + 8);
    // The count must fit the declared bytes, e.g. cb 64 allows at most 2 rectangles.
    if (count > (cb - 32) / 16) return rects;
    for (size_t i = 0; i < count; ++i) {
        const size_t p = at + 32 + 16 * i;
        rects.push_back({r.S32(p), r.S32(p + 4), r.S32(p + 8), r.S32(p + 12)});
    }
    return rects;
}

// offsets: where the record's offBmi, cbBmi, offBits and cbBits follow each other.
bool EmfPlayer::DibAt(const Bytes& r, size_t offsets, uint32_t usage, Dib& dib) {
    const uint32_t offBmi = r.U32(offsets), cbBmi = r.U32(offsets + 4);
    const uint32_t offBits = r.U32(offsets + 8), cbBits = r.U32(offsets + 12);
    // Both ranges must lie inside the record and the header must be non-empty; a zero bits size is
    // passed on to ReadDib.
    if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits) || cbBmi == 0) return false;
    return ReadDib(r.At(offBmi), cbBmi, r.At(offBits), cbBits, usage, dib);
}

void EmfPlayer::Blt(uint32_t type, const Bytes& r) {
    const auto s = [&](size_t at) { return r.S32(at); };
    Dib dib;
    switch (type) {
    case 76:   // BITBLT
    case 77: { // STRETCHBLT
        // BITBLT needs 100 bytes; STRETCHBLT's extra source width and height at 100 and 104 need
        // 108.
        if (r.Size() < (type == 76 ? 100u : 108u)) return;
        const int32_t cx = s(32), cy = s(36);
        const uint32_t rop = r.U32(40), usage = r.U32(80);
        // A zero header size at 88 means the record carries no bitmap, so only the raster
        // operation over the destination box at 24 to 36 is applied.
        if (r.U32(88) == 0) return p_.PatBlt(s(24), s(28), cx, cy, rop);
        if (!DibAt(r, 84, usage, dib)) return;
        // BITBLT copies a source the same size as its destination.
        const int32_t ws = type == 76 ? cx : s(100), hs = type == 76 ? cy : s(104);
        // The source x at 44 is used as is, while the source y at 48 passes through dib.StoredRow
        // with the source height.
        return p_.StretchDib(dib, s(24), s(28), cx, cy, s(44), dib.StoredRow(s(48), hs), ws, hs, usage, rop);
    }
    case 80: // SETDIBITSTODEVICE: the bits start at scan line iStartScan
        // Usage at 64 and the first supplied scan line at 68; destination and source share the
        // size at 40 and 44.
        if (r.Size() < 76 || !DibAt(r, 48, r.U32(64), dib)) return;
        // The source y is taken relative to the first supplied scan line, e.g. y 10 with
        // iStartScan 8 reads row 2; the 64-bit arithmetic keeps a negative result instead of
        // wrapping.
        return p_.StretchDib(dib, s(24), s(28), s(40), s(44), s(32), int64_t(s(36)) - r.U32(68), s(40), s(44),
                             r.U32(64), SRCCOPY);
    case 81: // STRETCHDIBITS
        if (r.Size() < 80 || !DibAt(r, 48, r.U32(64), dib)) return;
        // Source box at 32 to 44, destination size at 72 and 76, usage at 64 and raster operation
        // at 68.
        return p_.StretchDib(dib, s(24), s(28), s(72), s(76), s(32), s(36), s(40), s(44), r.U32(64),
                             r.U32(68));
    default: { // ALPHABLEND
        if (r.Size() < 108 || !DibAt(r, 84, r.U32(80), dib)) return;
        // The four blend bytes at 40 to 43 fill the structure's fields in order.
        const BLENDFUNCTION blend{r.U8(40), r.U8(41), r.U8(42), r.U8(43)};
        // Destination box at 24 to 36, source origin at 44 and 48, source size at 100 and 104.
        return p_.AlphaDib(dib, s(24), s(28), s(32), s(36), s(44), s(48), s(100), s(104), blend);
    }
    }
}

// The text block starts at 36: reference point, character count at 44, string offset at 48,
// options at 52, rectangle at 56 and spacing offset at 72, all offsets counted from the record's
// start.
void EmfPlayer::Text(uint32_t type, const Bytes& r) {
    if (r.Size() < 76) return;
    const PointD ref{double(r.S32(36)), double(r.S32(40))};
    const uint64_t chars = r.U32(44);
    const uint32_t offString = r.U32(48), options = r.U32(52), offDx = r.U32(72);
    const size_t unit = type == 84 ? 2 : 1;
    // chars is compared with the record size before it is multiplied, keeping the product in
    // range.
    if (chars > r.Size() || !r.Has(offString, size_t(chars) * unit)) return;
    const std::string text = type == 84 ? Utf16ToUtf8(r.At(offString), size_t(chars))
                                        : Cp1252ToUtf8(r.At(offString), size_t(chars));
    // Spacing per character; with ETO_PDY each character has an x and a y advance.
    const size_t step = options & 0x2000 ? 8 : 4;
    std::vector<double> dx;
    // Spacing is used only when its offset is non-zero and a value for every character fits; only
    // the first value of each step, the x advance, is read.
    if (offDx != 0 && r.Has(offDx, size_t(chars) * step))
        for (size_t i = 0; i < chars; ++i)
            dx.push_back(r.S32(offDx + i * step));
    // Characters outside the first plane take two units of the string but one spacing value: such text
    // is drawn with the font's own spacing.
    for (size_t i = 0; type == 84 && i < chars && !dx.empty(); ++i)
        if (r.U16(offString + 2 * i) >= 0xD800 && r.U16(offString + 2 * i) < 0xDC00) dx.clear();
    const double box[4] = {double(r.S32(56)), double(r.S32(60)), double(r.S32(64)), double(r.S32(68))};
    // The rectangle is passed only when ETO_OPAQUE or ETO_CLIPPED asks for it.
    p_.Text(ref, text, options, options & (ETO_OPAQUE | ETO_CLIPPED) ? box : nullptr, dx);
}

// The font description fills bytes 12 to 103: height, width, escapement, orientation and weight as
// 32-bit values, flag bytes from 32, and a face name of up to 32 UTF-16 units from 40.
void EmfPlayer::Font(const Bytes& r) {
    if (r.Size() < 12 + 92) return;
    LOGFONT lf{};
    lf.lfHeight = r.S32(12), lf.lfWidth = r.S32(16), lf.lfEscapement = r.S32(20),
    lf.lfOrientation = r.S32(24);
    lf.lfWeight = r.S32(28);
    size_t n = 0;
    // Stops at the first zero unit, or after 32 units when none is found.
    while (n < 32 && r.U16(40 + 2 * n) != 0)
        ++n;
    ReadFontFlags(r, 32, Utf16ToUtf8(r.At(40), n), lf);
    Put(r.U32(8), Player::MakeFont(lf));
}

// The pen description starts at 28: style, width at 32, brush style at 36 and colour at 40.
void EmfPlayer::Pen(const Bytes& r) {
    if (r.Size() < 52) return;
    const uint32_t style = r.U32(28), brushStyle = r.U32(36);
    const bool geometric = (style & PS_GEOMETRIC) != 0;
    // A null brush style makes a null pen whatever the style; the geometric bit is removed from
    // the style, and whether it was clear goes in as the last argument.
    Put(r.U32(8), Player::MakePen(brushStyle == BS_NULL ? PS_NULL : style & ~PS_GEOMETRIC, r.U32(32),
                                  r.U32(40), !geometric));
}

// Usage at 12, the bitmap offsets from 16. Type 94 packs the bitmap whole; type 93 accepts only a
// 1-bit bitmap, and any other bit count stores a null brush under the index.
void EmfPlayer::PatternBrush(uint32_t type, const Bytes& r) {
    Dib dib;
    if (r.Size() < 32 || !DibAt(r, 16, r.U32(12), dib)) return;
    HBRUSH brush = nullptr;
    if (type == 94) {
        brush = CreateDIBPatternBrushPt(dib.Packed().data(), r.U32(12));
    } else if (dib.Info()->bmiHeader.biBitCount == 1) {
        // A monochrome pattern: its two colours are the context's text and background colours.
        BITMAPINFO256 bi{};
        bi.bmiHeader = dib.Info()->bmiHeader;
        // The header is copied with its size forced to the plain header's and two colours
        // declared; colour 0 stays black from the zero initialisation and colour 1 is set to
        // white.
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER), bi.bmiHeader.biClrUsed = 2;
        bi.bmiColors[1] = {255, 255, 255, 0};
        void* bits = nullptr;
        HBITMAP bmp = CreateDIBSection(nullptr, bi.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
        // The rows are copied only when the section and its bits exist; a failed section leaves
        // brush null.
        if (bmp && bits) std::memcpy(bits, dib.bits, dib.rowsBytes);
        if (bmp) brush = CreatePatternBrush(bmp);
        DeleteObject(bmp);
    }
    Put(r.U32(8), Player::MakeBrush(brush));
}

// The entry count is at 14 and the entries, 4 bytes each, start at 16; an empty or truncated
// palette still stores an object, without a handle.
void EmfPlayer::Palette(const Bytes& r) {
    if (r.Size() < 16) return;
    const size_t n = r.U16(14);
    auto o = std::make_shared<Object>();
    o->kind = Object::kPalette;
    if (n > 0 && r.Has(16, 4 * n)) {
        // One leading 32-bit element holds the version and count, with the entries after it.
        std::vector<uint32_t> block(1 + n);
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        lp->palVersion = 0x300, lp->palNumEntries = uint16_t(n);
        std::memcpy(block.data() + 1, r.At(16), 4 * n);
        o->handle = CreatePalette(lp);
    }
    Put(r.U32(8), o);
}

} // namespace

// Width and height of the frame in 0.01 mm, clamped to the 32-bit range; 2540 is the number of
// those units per inch. The first field is true here and false in the WMF reader.
bool ReadEmfFrame(const uint8_t* data, size_t size, METAFILEFRAME* frame) {
    Header h;
    if (!ReadHeader(data, size, h)) return false;
    const auto side = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    *frame = {true, side(h.frame[2] - h.frame[0]), side(h.frame[3] - h.frame[1]), 2540};
    return true;
}

// An empty or inverted frame fails before anything is drawn.
bool PlayEmf(HDC dc, const uint8_t* data, size_t size, const TRect& dest) {
    Header h;
    if (!ReadHeader(data, size, h) || h.frame[2] <= h.frame[0] || h.frame[3] <= h.frame[1]) return false;
    // The frame in the reference device's pixels, which the records' device units are.
    const PointD perMm{h.device.x / h.mm.x, h.device.y / h.mm.y};
    const double frame[4] = {h.frame[0] * perMm.x / 100, h.frame[1] * perMm.y / 100,
                             h.frame[2] * perMm.x / 100, h.frame[3] * perMm.y / 100};
    Player p(dc, dest, frame, perMm);
    // The table gets at least one slot even when the header declares none.
    p.ResizeTable(std::max<size_t>(h.handles, 1));
    EmfPlayer player(p);
    // Each pass needs 8 bytes for type and size; a record is accepted only when it fits, so at
    // never passes size and size - at cannot wrap.
    for (size_t at = h.size; size - at >= 8;) {
        const Bytes b(data + at, size - at);
        const uint32_t type = b.U32(0), bytes = b.U32(4);
        // Playback stops at a record shorter than its own type and size, one running past the
        // buffer, or the end record; what was drawn stays and true is still returned.
        if (bytes < 8 || bytes > size - at || type == 14) break; // EMR_EOF
        // Each record sees only its own bytes, so its length checks cannot read into the next
        // record.
        player.Record(type, Bytes(data + at, bytes));
        at += bytes;
    }
    return true;
}

} // namespace platform::detail::metafile
