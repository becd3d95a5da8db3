// The metafile player's common part: the mapping from a file's logical coordinates to the destination,
// the object table and saved states, paths, clipping, and the drawing calls that hand the device
// context destination coordinates. The record formats are read in GdiMetafile_wmf.cpp and
// GdiMetafile_emf.cpp; all state lives in one Player per call, so playback may run on any thread.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/GdiMetafileInternal.h"
#include "platform/rtl/System.h"

namespace platform::detail::metafile {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Geometry farther than this beyond the visible area is cut before it reaches the device context, so
// that a shape millions of pixels across costs no more than one across the picture.
constexpr int32_t kGuardMargin = 4096;

// v rounded into [lo, hi]; NaN gives lo. Every double that becomes an integer goes through here, since
// a file's transforms can make any value.
int32_t Bounded(double v, int32_t lo, int32_t hi) {
    // The negated comparison is also false for NaN, so NaN and −infinity both land on lo;
    // +infinity is caught by the next test.
    if (!(v >= lo)) return lo;
    if (v > hi) return hi;
    return int32_t(Round(v));
}

// Lets StretchDib reject 64-bit source coordinates that have no 32-bit form, instead of clamping
// them to a different rectangle.
bool Fits32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Saturates rather than wraps: for example, INT32_MAX + 10 gives INT32_MAX.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// p moved by a context's viewport origin (the region calls and the brush origin take device
// coordinates), kept inside the 32-bit range whatever origin the caller set.
TPoint Shifted(TPoint p, TPoint vp) { return {Clamp32(int64_t(p.X) + vp.X), Clamp32(int64_t(p.Y) + vp.Y)}; }

// Sutherland-Hodgman: the part of a closed ring inside r (the same pixels inside r).
std::vector<PointD> ClipRing(const std::vector<PointD>& ring, const TRect& r) {
    // out starts as the ring. Each clipEdge call swaps it into in and rebuilds out against one
    // edge, so the four calls below cut by the left, right, top and bottom edges in turn.
    std::vector<PointD> out = ring, in;
    auto clipEdge = [&](auto inside, auto cross) {
        in.swap(out);
        out.clear();
        // For each edge a→b, wrapping to the first point: inside→inside keeps a, inside→outside
        // keeps a plus the crossing, outside→inside keeps only the crossing, and outside→outside
        // keeps nothing. An empty ring never enters the loop, so the modulo never divides by zero.
        for (size_t i = 0; i < in.size(); ++i) {
            const PointD a = in[i], b = in[(i + 1) % in.size()];
            if (inside(a)) {
                out.push_back(a);
                if (!inside(b)) out.push_back(cross(a, b));
            } else if (inside(b)) {
                out.push_back(cross(a, b));
            }
        }
    };
    // Only called when a and b lie on opposite sides of x, so b.x − a.x is not zero. The same
    // holds for atY with y.
    auto atX = [](PointD a, PointD b, double x) {
        return PointD{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
    auto atY = [](PointD a, PointD b, double y) {
        return PointD{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
    const double l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
    clipEdge([&](PointD p) { return p.x >= l; }, [&](PointD a, PointD c) { return atX(a, c, l); });
    clipEdge([&](PointD p) { return p.x <= rt; }, [&](PointD a, PointD c) { return atX(a, c, rt); });
    clipEdge([&](PointD p) { return p.y >= t; }, [&](PointD a, PointD c) { return atY(a, c, t); });
    clipEdge([&](PointD p) { return p.y <= b; }, [&](PointD a, PointD c) { return atY(a, c, b); });
    return out;
}

TRect BoxOf(const std::vector<PointD>& pts) {
    // With no points, the sentinels survive and ToInt turns them into an inverted box (Left =
    // 2^28, Right = −2^28).
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (const PointD& p : pts)
        l = std::min(l, p.x), t = std::min(t, p.y), r = std::max(r, p.x), b = std::max(b, p.y);
    // ToInt saturates at ±2^28, so a box far off the picture keeps its side but never overflows.
    const TPoint a = Player::ToInt({l, t}), c = Player::ToInt({r, b});
    return {a.X, a.Y, c.X, c.Y};
}

// Edges may touch: a box equal to area counts as inside.
bool Inside(const TRect& box, const TRect& area) {
    return box.Left >= area.Left && box.Top >= area.Top && box.Right <= area.Right &&
           box.Bottom <= area.Bottom;
}

// Flattens a cubic Bezier curve (destination coordinates) into out, without its first point.
void FlattenBezier(PointD p0, PointD p1, PointD p2, PointD p3, std::vector<PointD>& out) {
    // The control polygon is at least as long as the curve, so len bounds the curve's length in
    // destination pixels.
    const double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                       std::hypot(p3.x - p2.x, p3.y - p2.y);
    // The curve uses 2·√len segments, from 1 to 256. For example, len = 100 gives 20 segments, and
    // len = 0 gives 1.
    const int32_t steps = Bounded(std::sqrt(len) * 2, 1, 256);
    for (int32_t i = 1; i <= steps; ++i) {
        const double t = double(i) / steps, u = 1 - t;
        // These are the Bernstein weights. At i = steps, t = 1 lands exactly on p3, so the next
        // curve starts where this one ends.
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
}

TPoint ViewportOf(HDC dc) {
    POINT vp{};
    GetViewportOrgEx(dc, &vp);
    return vp;
}

} // namespace

// Reinterprets the 32 bits read by U32 as a float through memcpy. NaN and infinities become 0, so
// a file cannot put non-finite values into the transforms.
float Bytes::F32(size_t at) const {
    const uint32_t v = U32(at);
    float f;
    std::memcpy(&f, &v, 4);
    return std::isfinite(f) ? f : 0.0f;
}

// Gives the product of this matrix and b for row vectors (x' = x·m11 + y·m21 + dx), so a point is
// mapped by this matrix first and by b second.
Matrix Matrix::Then(const Matrix& b) const {
    return {m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22,      m21 * b.m11 + m22 * b.m21,
            m21 * b.m12 + m22 * b.m22, dx * b.m11 + dy * b.m21 + b.dx, dx * b.m12 + dy * b.m22 + b.dy};
}

// The threshold is relative to the matrix's size. With m11 = m22 = 1000 and m12 = 1e-7, the limit
// is about 2e-6, so that rounding-level shear still counts as axis-aligned.
bool Matrix::Turns() const {
    const double scale = std::abs(m11) + std::abs(m22) + std::abs(m12) + std::abs(m21);
    return std::abs(m12) > 1e-9 * scale || std::abs(m21) > 1e-9 * scale;
}

bool Matrix::Invertible() const { return std::abs(m11 * m22 - m12 * m21) > 1e-12; }

// Stock objects have owned cleared (see Stock), so their shared handles are never deleted here.
Object::~Object() {
    if (owned && handle) DeleteObject(handle);
}

bool ReadDib(const uint8_t* bmi, size_t bmiSize, const uint8_t* bits, size_t bitsSize, uint32_t usage,
             Dib& dib) {
    const Bytes h(bmi, bmiSize);
    const uint32_t headerSize = h.U32(0);
    // The header size must lie between 40 and 1024 bytes and fit inside bmi.
    if (!h.Has(0, 40) || headerSize < 40 || headerSize > 1024 || headerSize > bmiSize) return false;
    const int32_t width = h.S32(4), height = h.S32(8);
    const uint16_t bpp = h.U16(14);
    const uint32_t compression = h.U32(16), used = h.U32(32);
    // A negative height marks top-down rows. INT32_MIN is refused because it has no positive
    // counterpart.
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    const bool fields = compression == BI_BITFIELDS && (bpp == 16 || bpp == 32);
    if (compression != BI_RGB && !fields) return false;
    // Indexed formats get a table of biClrUsed entries; 0 or more than 1 << bpp means the full
    // table. At 4 bpp, used = 0 gives 16 entries and used = 5 gives 5.
    const uint64_t entries = bpp <= 8 ? (used == 0 || used > (1u << bpp) ? 1u << bpp : used) : 0;
    // With BI_BITFIELDS, a plain 40-byte header is followed by three 32-bit masks. Larger headers
    // carry the masks inside them.
    const uint64_t masks = fields && headerSize == 40 ? 12 : 0;
    // What we keep of the table, and what it takes in the file (above 8 bits an optional table of
    // colours for palette devices may precede the rows).
    const uint64_t kept = bpp <= 8 ? entries * (usage == DIB_PAL_COLORS ? 2 : 4) : masks;
    // Above 8 bits, the optional used·4 bytes of colours are skipped in the file but not kept.
    const uint64_t inFile = bpp <= 8 ? kept : masks + uint64_t(used) * 4;
    // headerSize ≤ bmiSize was checked above, so this subtraction cannot wrap.
    if (inFile > bmiSize - headerSize) return false;
    // Rows are padded to 32 bits. For example, width 3 at 24 bpp is 72 bits, which becomes 3 words
    // or 12 bytes.
    const uint64_t stride = (uint64_t(width) * bpp + 31) / 32 * 4;
    const uint64_t need = stride * uint64_t(height < 0 ? -int64_t(height) : height);
    // With no separate bits, the rows follow the header and table in the same buffer (a packed
    // DIB).
    if (!bits) {
        bits = bmi + headerSize + inFile;
        bitsSize = bmiSize - headerSize - size_t(inFile);
    }
    // The rows must be present in full and stay within 2 GiB, which keeps the size_t casts below
    // exact.
    if (need > bitsSize || need > (uint64_t(1) << 31)) return false;
    dib.headerBytes = size_t(headerSize + kept);
    // Room for a full table of RGB entries and masks past the header, whatever was read.
    dib.header.assign((dib.headerBytes + 1024 + 12) / 4 + 1, 0);
    std::memcpy(dib.header.data(), bmi, dib.headerBytes);
    // biClrUsed is rewritten to the count actually kept: for example 5, or 16 for a full 4-bit
    // table, and 0 above 8 bits.
    reinterpret_cast<BITMAPINFOHEADER*>(dib.header.data())->biClrUsed = uint32_t(entries);
    dib.bits = bits;
    dib.rowsBytes = size_t(need);
    dib.width = width, dib.height = height < 0 ? -height : height;
    return true;
}

// Lays out the header and rows back to back in one zero-padded buffer, with at least 1 KiB of
// slack past the rows.
std::vector<uint32_t> Dib::Packed() const {
    std::vector<uint32_t> out((headerBytes + rowsBytes + 3) / 4 + 1024 / 4 + 4, 0);
    std::memcpy(out.data(), header.data(), headerBytes);
    std::memcpy(reinterpret_cast<uint8_t*>(out.data()) + headerBytes, bits, rowsBytes);
    return out;
}

// Reads eight consecutive bytes in LOGFONT order. The face name is cut to LF_FACESIZE − 1
// characters.
void ReadFontFlags(const Bytes& b, size_t at, const std::string& face, LOGFONT& lf) {
    lf.lfItalic = b.U8(at), lf.lfUnderline = b.U8(at + 1), lf.lfStrikeOut = b.U8(at + 2);
    lf.lfCharSet = b.U8(at + 3), lf.lfOutPrecision = b.U8(at + 4), lf.lfClipPrecision = b.U8(at + 5);
    lf.lfQuality = b.U8(at + 6), lf.lfPitchAndFamily = b.U8(at + 7);
    const std::string name = face.substr(0, LF_FACESIZE - 1);
    std::copy(name.begin(), name.end(), lf.lfFaceName);
}

std::string Cp1252ToUtf8(const uint8_t* text, size_t count) {
    // 0x80 to 0x9F; the five unassigned codes keep their C1 control characters.
    static const uint16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        // Bytes below 0x80 and from 0xA0 up are their own code points; only 0x80–0x9F go through
        // the table. Every result is below 0x10000, so at most three UTF-8 bytes are needed.
        const uint32_t c = text[i] >= 0x80 && text[i] < 0xA0 ? high[text[i] - 0x80] : text[i];
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two-byte form. For example, 0xE9 becomes 0xC0|0x03 = 0xC3 and 0x80|0x29 = 0xA9.
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)),
                out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const uint8_t* text, size_t units) {
    std::string out;
    for (size_t i = 0; i < units; ++i) {
        // The input is little-endian UTF-16.
        uint32_t c = text[2 * i] | (text[2 * i + 1] << 8);
        // The next unit is read only when it exists (i + 1 < units), and it is consumed only if it
        // is a low surrogate. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            const uint32_t low = text[2 * i + 2] | (text[2 * i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), ++i;
        }
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD; // a lone surrogate
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)),
                out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// --- the player ----------------------------------------------------------------------------------------

Player::Player(HDC dc, const TRect& dest, const double frame[4], PointD devicePerMm)
    : dc_(dc), dest_(dest), devPerMm_(devicePerMm) {
    std::copy(frame, frame + 4, frame_);
    // Destination pixels per unit of the frame; the sides in doubles, which hold any rectangle's.
    destPerFrame_ = {(double(dest.Right) - dest.Left) / (frame[2] - frame[0]),
                     (double(dest.Bottom) - dest.Top) / (frame[3] - frame[1])};
    // The saved level lets the destructor undo everything at once, including any SaveDC calls made
    // through Save.
    savedLevel_ = ::SaveDC(dc);
    ::IntersectClipRect(dc, dest.Left, dest.Top, dest.Right, dest.Bottom);
    // base_ is the caller's clip cut to dest. Every later clip change is ANDed with it, and an
    // empty clip selection returns to it.
    base_ = CreateRectRgn(0, 0, 0, 0);
    GetClipRgn(dc, base_);
    RECT box{};
    GetClipBox(dc, &box);
    // The guard is the visible box grown by kGuardMargin on each side, saturated at the 32-bit
    // limits.
    guard_ = {Clamp32(int64_t(box.Left) - kGuardMargin), Clamp32(int64_t(box.Top) - kGuardMargin),
              Clamp32(int64_t(box.Right) + kGuardMargin), Clamp32(int64_t(box.Bottom) + kGuardMargin)};
    // A metafile starts from the defaults of a fresh context, whatever the caller had selected.
    st_.pen = Stock(BLACK_PEN), st_.brush = Stock(WHITE_BRUSH), st_.font = Stock(SYSTEM_FONT);
    ::SelectObject(dc, GetStockObject(SYSTEM_FONT));
    ::SetBkColor(dc, RGB(255, 255, 255));
    ::SetTextColor(dc, 0);
    ::SetBkMode(dc, OPAQUE);
    ::SetROP2(dc, R2_COPYPEN);
    ::SetPolyFillMode(dc, ALTERNATE);
    ::SetStretchBltMode(dc, BLACKONWHITE);
    ::SetTextAlign(dc, TA_LEFT | TA_TOP);
    // The brush origin is set at dest's top-left in device coordinates, so pattern brushes line up
    // with the picture rather than with the context.
    const TPoint org = Shifted({dest.Left, dest.Top}, ViewportOf(dc));
    ::SetBrushOrgEx(dc, org.X, org.Y, nullptr);
}

// RestoreDC runs first, putting back the caller's objects, so the realized pen is no longer
// selected when it is deleted.
Player::~Player() {
    ::RestoreDC(dc_, savedLevel_);
    if (penHandle_) DeleteObject(penHandle_);
    DeleteObject(base_);
}

// Returns the lowest empty slot, or −1 when every slot is taken.
int32_t Player::FreeSlot() const {
    for (size_t i = 0; i < objects_.size(); ++i)
        if (!objects_[i]) return int32_t(i);
    return -1;
}

void Player::Put(int64_t index, ObjectPtr obj) {
    // Indices come from the file; any outside the table are ignored.
    if (index >= 0 && index < int64_t(objects_.size())) objects_[size_t(index)] = std::move(obj);
}

ObjectPtr Player::Get(int64_t index) const {
    return index >= 0 && index < int64_t(objects_.size()) ? objects_[size_t(index)] : nullptr;
}

void Player::Delete(int64_t index) { Put(index, nullptr); }

// Pens and brushes are only recorded here, and their device objects are made lazily by RealizePen
// and RealizeBrush before drawing. Fonts are made in each Text call. Palettes and regions take
// effect at once.
void Player::Select(const ObjectPtr& obj) {
    if (!obj) return;
    switch (obj->kind) {
    case Object::kPen:
        st_.pen = obj, realizedPen_ = nullptr;
        break;
    case Object::kBrush:
        st_.brush = obj, realizedBrush_ = nullptr;
        break;
    case Object::kFont:
        st_.font = obj;
        break;
    case Object::kPalette:
        ::SelectPalette(dc_, static_cast<HPALETTE>(obj->handle), false);
        break;
    case Object::kRegion:
        SelectClip(&obj->rects, false, RGN_COPY);
        break;
    }
}

ObjectPtr Player::MakePen(uint32_t style, double width, COLORREF color, bool cosmetic) {
    auto p = std::make_shared<Object>();
    p->kind = Object::kPen;
    p->penStyle = style;
    p->penWidth = std::abs(width);
    // Only the RGB bytes of the colour are kept.
    p->color = color & 0xFFFFFF;
    p->cosmetic = cosmetic;
    return p;
}

ObjectPtr Player::MakeBrush(HBRUSH brush) {
    auto b = std::make_shared<Object>();
    b->kind = Object::kBrush;
    b->handle = brush;
    return b;
}

ObjectPtr Player::MakeFont(const LOGFONT& lf) {
    auto f = std::make_shared<Object>();
    f->kind = Object::kFont;
    f->font = lf;
    f->font.lfFaceName[LF_FACESIZE - 1] = 0;
    return f;
}

// Pens are built as Objects, with width 0 meaning one pixel. DC_PEN acts as the black pen and
// DC_BRUSH as the white brush.
ObjectPtr Player::Stock(int32_t index) {
    switch (index) {
    case WHITE_PEN:
        return MakePen(PS_SOLID, 0, RGB(255, 255, 255));
    case BLACK_PEN:
    case 19: // DC_PEN
        return MakePen(PS_SOLID, 0, 0);
    case NULL_PEN:
        return MakePen(PS_NULL, 0, 0);
    case 18: // DC_BRUSH
        index = WHITE_BRUSH;
        break;
    default:
        break;
    }
    HGDIOBJ stock = GetStockObject(index);
    if (!stock) return nullptr;
    // A stock font is copied into a LOGFONT so that Text can scale it like any other font.
    if (stock->objectType == OBJ_FONT) {
        LOGFONT lf{};
        GetObject(stock, sizeof lf, &lf);
        return MakeFont(lf);
    }
    auto o = std::make_shared<Object>();
    // Every other non-font stock object is kept as a brush unless it is a palette. The handle is
    // shared, hence owned = false.
    o->kind = stock->objectType == OBJ_PAL ? Object::kPalette : Object::kBrush;
    o->handle = stock;
    o->owned = false;
    return o;
}

void Player::Save() {
    // Saves beyond kMaxSaveDepth are counted but not stored, so that matching relative restores
    // can use them up first.
    if (int32_t(saved_.size()) >= kMaxSaveDepth) {
        ++ignoredSaves_;
        return;
    }
    saved_.push_back(st_);
    ::SaveDC(dc_);
}

void Player::Restore(int32_t level) {
    const int64_t depth = int64_t(saved_.size());
    int64_t keep = 0; // saves left after the restore
    if (level < 0) {
        // Relative restores first cancel ignored saves. For example, with depth 3, two ignored
        // saves and level −3, n becomes 1, keep = 2, and saved_[2] is restored.
        int64_t n = -int64_t(level);
        const int64_t ignored = std::min<int64_t>(n, ignoredSaves_);
        ignoredSaves_ -= int32_t(ignored), n -= ignored;
        if (n == 0) return;
        keep = depth - n;
    } else if (level > 0) {
        // An absolute level counts from 1: level 1 keeps 0 saves and returns to the first saved
        // state.
        keep = int64_t(level) - 1;
        ignoredSaves_ = 0;
    } else {
        return;
    }
    // A restore outside the saved range leaves the state as it is.
    if (keep < 0 || keep >= depth) return;
    st_ = saved_[size_t(keep)];
    saved_.resize(size_t(keep));
    ::RestoreDC(dc_, savedLevel_ + 1 + int32_t(keep));
    // The mapping may have changed, and the restored context may hold other pen and brush handles,
    // so both caches are dropped.
    dirty_ = true;
    realizedPen_ = realizedBrush_ = nullptr;
}

// --- mapping -----------------------------------------------------------------------------------------------

bool Player::SetMapMode(int32_t mode) {
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return false;
    st_.mapMode = mode;
    dirty_ = true;
    return true;
}

// The result is cached until dirty_ is set. The chain is world transform, then page (window to
// viewport), then the frame-to-dest map.
const Matrix& Player::Total() {
    if (!dirty_) return total_;
    double sx = 1, sy = 1;
    // Millimetres per logical unit of the fixed modes.
    static const double mm[] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
    switch (st_.mapMode) {
    case MM_LOMETRIC:
    case MM_HIMETRIC:
    case MM_LOENGLISH:
    case MM_HIENGLISH:
    case MM_TWIPS:
        // These modes have y growing upward, hence the negative sy. With 4 device pixels per mm,
        // MM_LOMETRIC gives sx = 0.4 and sy = −0.4.
        sx = mm[st_.mapMode] * devPerMm_.x, sy = -mm[st_.mapMode] * devPerMm_.y;
        break;
    case MM_ISOTROPIC: {
        sx = st_.vpExt.x / st_.winExt.x, sy = st_.vpExt.y / st_.winExt.y;
        const double m = std::min(std::abs(sx), std::abs(sy));
        // Both axes take the smaller magnitude and keep their own signs. For example, vpExt (200,
        // 100) over winExt (100, 100) gives 2 and 1, and both become 1.
        sx = std::copysign(m, sx), sy = std::copysign(m, sy);
        break;
    }
    case MM_ANISOTROPIC:
        sx = st_.vpExt.x / st_.winExt.x, sy = st_.vpExt.y / st_.winExt.y;
        break;
    default:
        break;
    }
    // Maps the window origin onto the viewport origin.
    const Matrix page{sx, 0, 0, sy, st_.vpOrg.x - st_.winOrg.x * sx, st_.vpOrg.y - st_.winOrg.y * sy};
    const double kx = destPerFrame_.x, ky = destPerFrame_.y;
    // Maps the frame's top-left onto dest's top-left. For example, a frame 1000 wide onto a dest
    // 500 wide gives k = 0.5.
    const Matrix onto{kx, 0, 0, ky, dest_.Left - frame_[0] * kx, dest_.Top - frame_[1] * ky};
    total_ = st_.world.Then(page).Then(onto);
    dirty_ = false;
    return total_;
}

TPoint Player::ToInt(PointD p) {
    // Far enough for any picture, near enough that differences and sums of two stay integers.
    const int32_t limit = 1 << 28;
    // Both coordinates lie within ±2^28, so the sum or difference of two of them stays within
    // ±2^29.
    return {Bounded(p.x, -limit, limit), Bounded(p.y, -limit, limit)};
}

double Player::ScaleX() {
    // The length of the mapped x unit vector. Radii, widths and fonts are sized with it, and it
    // stays correct under rotation.
    const PointD v = Total().ApplyLinear({1, 0});
    return std::hypot(v.x, v.y);
}

double Player::ScaleY() {
    const PointD v = Total().ApplyLinear({0, 1});
    return std::hypot(v.x, v.y);
}

TRect Player::MapRect(double l, double t, double r, double b) {
    // All four corners are mapped, so a turned rectangle yields its bounding box.
    return BoxOf(MapAll({{l, t}, {r, t}, {r, b}, {l, b}}));
}

std::vector<PointD> Player::MapAll(const std::vector<PointD>& logical) {
    const Matrix& m = Total();
    std::vector<PointD> out;
    out.reserve(logical.size());
    for (const PointD& p : logical)
        out.push_back(m.Apply(p));
    return out;
}

bool Player::Far(const TRect& box) const { return !Inside(box, guard_); }

std::vector<PointD> Player::CutToGuard(const std::vector<PointD>& ring) const {
    // Clipping costs time, so only rings reaching past the guard are cut.
    return Far(BoxOf(ring)) ? ClipRing(ring, guard_) : ring;
}

// --- realizing the pen and brush
// ----------------------------------------------------------------------------

double Player::PenPixels() {
    const Object& p = *st_.pen;
    // Cosmetic pens and zero-width pens are always one pixel.
    if (p.cosmetic || p.penWidth == 0) return 1;
    const Matrix& m = Total();
    // The logical width is scaled by √|det|, the mean linear scale. For example, width 10 under a
    // 0.5 scale on both axes gives 5.
    const double w = p.penWidth * std::sqrt(std::abs(m.m11 * m.m22 - m.m12 * m.m21));
    // A pen far wider than the picture looks no different from one as wide as it.
    const int64_t cap = std::min<int64_t>(1000, 2 * LongerSide() + 2);
    // The upper bound is never below 1.
    return Bounded(w, 1, int32_t(std::max<int64_t>(cap, 1)));
}

void Player::RealizePen() {
    const int32_t w = int32_t(PenPixels());
    // The width depends on the mapping, so a mapping change can force a new pen even when the
    // Object is unchanged.
    if (realizedPen_ == st_.pen.get() && realizedWidth_ == w) return;
    const Object& p = *st_.pen;
    const uint32_t style = p.penStyle & PS_STYLE_MASK;
    HPEN h;
    // PS_NULL and style values past PS_INSIDEFRAME both draw nothing.
    if (style == PS_NULL || style > PS_INSIDEFRAME) {
        h = CreatePen(PS_NULL, 1, 0);
    } else if (w > 1) {
        const LOGBRUSH lb{BS_SOLID, p.color, 0};
        // Widths above 1 need a geometric pen to keep the file's style, end cap and join.
        h = ExtCreatePen(PS_GEOMETRIC | (p.penStyle & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)),
                         uint32_t(w), &lb, 0, nullptr);
    } else {
        // A one-pixel PS_INSIDEFRAME pen is drawn as solid.
        h = CreatePen(int32_t(style == PS_INSIDEFRAME ? PS_SOLID : style), 1, p.color);
    }
    ::SelectObject(dc_, h);
    if (penHandle_) DeleteObject(penHandle_);
    penHandle_ = h;
    realizedPen_ = st_.pen.get(), realizedWidth_ = w;
}

void Player::RealizeBrush() {
    if (realizedBrush_ == st_.brush.get()) return;
    // A brush Object without a handle paints nothing, through NULL_BRUSH.
    HGDIOBJ h = st_.brush->handle ? st_.brush->handle : GetStockObject(NULL_BRUSH);
    ::SelectObject(dc_, h);
    realizedBrush_ = st_.brush.get();
}

// --- drawing in destination coordinates
// ---------------------------------------------------------------------

void Player::DrawDestPolyline(const std::vector<PointD>& dest, bool closed) {
    // Fewer than two points draw nothing.
    if (dest.size() < 2) return;
    RealizePen();
    std::vector<TPoint> pts;
    pts.reserve(dest.size() + 1);
    for (const PointD& p : dest)
        pts.push_back(ToInt(p));
    // A closed figure repeats its first point to draw the last side.
    if (closed) pts.push_back(pts.front());
    ::Polyline(dc_, pts.data(), int32_t(pts.size()));
}

void Player::DrawDestPolygons(const std::vector<std::vector<PointD>>& rings) {
    RealizePen();
    RealizeBrush();
    std::vector<TPoint> pts;
    std::vector<int32_t> counts;
    for (const std::vector<PointD>& ring : rings) {
        if (ring.size() < 2) continue;
        const std::vector<PointD> kept = CutToGuard(ring);
        // Rings with fewer than two points, before or after cutting, are skipped.
        if (kept.size() < 2) continue;
        for (const PointD& p : kept)
            pts.push_back(ToInt(p));
        counts.push_back(int32_t(kept.size()));
    }
    // Several rings go through one PolyPolygon call, so the fill mode decides holes across the
    // rings.
    if (counts.size() == 1)
        ::Polygon(dc_, pts.data(), counts[0]);
    else if (!counts.empty())
        ::PolyPolygon(dc_, pts.data(), counts.data(), int32_t(counts.size()));
}

void Player::AddToPath(const std::vector<PointD>& dest, bool closed, bool continueFigure) {
    // After an overflow the path stays empty and ignores additions until the next BeginPath or
    // AbortPath.
    if (path_.overflow || dest.empty()) return;
    if (path_.points + dest.size() > kMaxPathPoints) {
        path_.overflow = true;
        path_.figures.clear(), path_.closed.clear();
        return;
    }
    path_.points += dest.size();
    // Continuing an open last figure drops a repeated start point. For example, a figure ending at
    // (5,5) given (5,5),(9,9) gains only (9,9). The point budget still counts both points.
    if (continueFigure && !path_.figures.empty() && !path_.closed.back()) {
        std::vector<PointD>& fig = path_.figures.back();
        size_t from =
            !fig.empty() && fig.back().x == dest.front().x && fig.back().y == dest.front().y ? 1 : 0;
        fig.insert(fig.end(), dest.begin() + long(from), dest.end());
    } else {
        path_.figures.push_back(dest);
        path_.closed.push_back(false);
    }
    if (closed) path_.closed.back() = true;
}

// --- drawing calls
// ------------------------------------------------------------------------------------------

void Player::MoveTo(PointD p) {
    st_.pos = p;
    // Inside a path, a move starts a new one-point figure.
    if (path_.open) AddToPath({Map(p)}, false, false);
}

void Player::LineTo(PointD p) {
    // Draws from the current position. Inside a path it continues the open figure.
    const std::vector<PointD> seg{Map(st_.pos), Map(p)};
    if (path_.open)
        AddToPath(seg, false, true);
    else
        DrawDestPolyline(seg, false);
    st_.pos = p;
}

void Player::Polyline(const std::vector<PointD>& pts, bool fromCurrent) {
    std::vector<PointD> logical;
    // For the "To" forms, the current position is prepended and then moves to the last given
    // point.
    if (fromCurrent) logical.push_back(st_.pos);
    logical.insert(logical.end(), pts.begin(), pts.end());
    if (fromCurrent && !pts.empty()) st_.pos = pts.back();
    if (path_.open)
        AddToPath(MapAll(logical), false, fromCurrent);
    else
        DrawDestPolyline(MapAll(logical), false);
}

void Player::PolyBezier(const std::vector<PointD>& pts, bool fromCurrent) {
    std::vector<PointD> ctrl;
    if (fromCurrent) ctrl.push_back(st_.pos);
    ctrl.insert(ctrl.end(), pts.begin(), pts.end());
    // A Bezier needs a start point plus three points per curve.
    if (ctrl.size() < 4) return;
    const std::vector<PointD> d = MapAll(ctrl);
    std::vector<PointD> flat{d[0]};
    size_t i = 0;
    for (; i + 3 < d.size(); i += 3)
        FlattenBezier(d[i], d[i + 1], d[i + 2], d[i + 3], flat);
    // Points past the last full curve are ignored. For example, 6 control points draw one curve,
    // the position becomes ctrl[3], and points 4 and 5 are dropped.
    if (fromCurrent) st_.pos = ctrl[i];
    if (path_.open)
        AddToPath(flat, false, fromCurrent);
    else
        DrawDestPolyline(flat, false);
}

void Player::Polygons(const std::vector<std::vector<PointD>>& rings) {
    std::vector<std::vector<PointD>> dest;
    for (const std::vector<PointD>& ring : rings)
        dest.push_back(MapAll(ring));
    if (!path_.open) return DrawDestPolygons(dest);
    // Inside a path, each ring becomes its own closed figure.
    for (const std::vector<PointD>& ring : dest)
        AddToPath(ring, true, false);
}

void Player::Rectangle(double l, double t, double r, double b) {
    const std::vector<PointD> corners{{l, t}, {r, t}, {r, b}, {l, b}};
    // Paths and turned mappings need the corners as a polygon, since the device rectangle is
    // axis-aligned.
    if (path_.open || Total().Turns()) return Polygons({corners});
    TPoint a = MapPt({l, t}), c = MapPt({r, b});
    // Beyond the guard the pen's band is out of sight either way, so the box may be cut to it.
    a = {std::clamp(a.X, guard_.Left, guard_.Right), std::clamp(a.Y, guard_.Top, guard_.Bottom)};
    c = {std::clamp(c.X, guard_.Left, guard_.Right), std::clamp(c.Y, guard_.Top, guard_.Bottom)};
    RealizePen();
    RealizeBrush();
    ::Rectangle(dc_, a.X, a.Y, c.X, c.Y);
}

// The steps are about π·radius, in pixels of the larger mapped radius, clamped to 16–4096. For
// example, radius 100 gives 314 points.
std::vector<PointD> Player::EllipsePoints(double l, double t, double r, double b) {
    const double cx = (l + r) / 2, cy = (t + b) / 2, a = std::abs(r - l) / 2, bb = std::abs(b - t) / 2;
    const double radius = std::max(a * ScaleX(), bb * ScaleY());
    const int32_t steps = Bounded(kPi * radius, 16, 4096);
    std::vector<PointD> pts;
    for (int32_t i = 0; i < steps; ++i) {
        const double phi = 2 * kPi * i / steps;
        pts.push_back({cx + a * std::cos(phi), cy - bb * std::sin(phi)});
    }
    return pts;
}

void Player::Ellipse(double l, double t, double r, double b) {
    const TRect box = MapRect(l, t, r, b);
    // The device ellipse is used only for an axis-aligned shape, outside a path and within the
    // guard.
    if (path_.open || Total().Turns() || Far(box)) return Polygons({EllipsePoints(l, t, r, b)});
    const TPoint a = MapPt({l, t}), c = MapPt({r, b});
    RealizePen();
    RealizeBrush();
    ::Ellipse(dc_, a.X, a.Y, c.X, c.Y);
}

void Player::RoundRect(double l, double t, double r, double b, double w, double h) {
    const TRect box = MapRect(l, t, r, b);
    if (path_.open || Total().Turns() || Far(box)) {
        // Quarter ellipses of w x h at the corners, clamped to the rectangle.
        const double x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(t, b), y1 = std::max(t, b);
        // Corner radii are half of w and h, limited to half of each side.
        const double rx = std::min(std::abs(w), x1 - x0) / 2, ry = std::min(std::abs(h), y1 - y0) / 2;
        const PointD centres[4] = {
            {x1 - rx, y0 + ry}, {x0 + rx, y0 + ry}, {x0 + rx, y1 - ry}, {x1 - rx, y1 - ry}};
        std::vector<PointD> pts;
        // Each of the four corners adds 17 points, 68 in all, walking a quarter turn around its
        // own centre.
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i <= 16; ++i) {
                const double phi = kPi / 2 * (q + i / 16.0);
                pts.push_back({centres[q].x + rx * std::cos(phi), centres[q].y - ry * std::sin(phi)});
            }
        return Polygons({pts});
    }
    const TPoint a = MapPt({l, t}), c = MapPt({r, b});
    RealizePen();
    RealizeBrush();
    ::RoundRect(dc_, a.X, a.Y, c.X, c.Y, Bounded(std::abs(w) * ScaleX(), 0, 1 << 30),
                Bounded(std::abs(h) * ScaleY(), 0, 1 << 30));
}

// Points of the arc of the ellipse in the logical box from the ray towards start to the ray towards
// end, counter-clockwise on the destination (clockwise with the arc direction set so).
std::vector<PointD> Player::ArcPoints(double l, double t, double r, double b, PointD start, PointD end) {
    if (!st_.clockwise) return CounterClockwiseArc(l, t, r, b, start, end);
    // Clockwise from start to end is the counter-clockwise arc from end to start, walked backwards.
    std::vector<PointD> pts = CounterClockwiseArc(l, t, r, b, end, start);
    std::reverse(pts.begin(), pts.end());
    return pts;
}

std::vector<PointD> Player::CounterClockwiseArc(double l, double t, double r, double b, PointD start,
                                                PointD end) {
    const Matrix& m = Total();
    // On a mirrored mapping counter-clockwise on the destination is clockwise in logical units.
    const double sgn = m.m11 * m.m22 - m.m12 * m.m21 > 0 ? -1 : 1;
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    // Degenerate boxes get a tiny radius, so the divisions in atan2's arguments stay defined.
    const double a = std::max(std::abs(r - l) / 2, 1e-9), bb = std::max(std::abs(b - t) / 2, 1e-9);
    // The angles are taken in the ellipse's parameter space, so a ray through any point picks
    // where the arc starts.
    const double phi0 = std::atan2(sgn * (start.y - cy) / bb, (start.x - cx) / a);
    double phi1 = std::atan2(sgn * (end.y - cy) / bb, (end.x - cx) / a);
    // The end angle is pushed past the start, so equal rays give a full turn.
    if (phi1 <= phi0) phi1 += 2 * kPi;
    const double radius = std::max(a * ScaleX(), bb * ScaleY());
    // The step count is about half the arc's length in pixels, from 8 to 4096. For example, a
    // quarter turn at radius 100 gives π/2·100/2 ≈ 79.
    const int32_t steps = Bounded((phi1 - phi0) * radius / 2, 8, 4096);
    std::vector<PointD> pts;
    for (int32_t i = 0; i <= steps; ++i) {
        const double phi = phi0 + (phi1 - phi0) * i / steps;
        pts.push_back({cx + a * std::cos(phi), cy + sgn * bb * std::sin(phi)});
    }
    return pts;
}

void Player::Arc(ArcKind kind, double l, double t, double r, double b, PointD start, PointD end) {
    const TRect box = MapRect(l, t, r, b);
    if (kind == kArcTo || path_.open || Total().Turns() || Far(box)) {
        std::vector<PointD> pts = ArcPoints(l, t, r, b, start, end);
        // ArcTo always goes through the points, so it draws from the current position and moves
        // it.
        if (kind == kArcTo) return Polyline(pts, true);
        if (kind == kArc) return Polyline(pts);
        // A pie adds the centre, and closing the polygon draws both radii. A chord simply closes
        // the arc.
        if (kind == kPie) pts.push_back({(l + r) / 2, (t + b) / 2});
        return Polygons({pts});
    }
    // The device calls draw counter-clockwise, so a clockwise arc swaps its rays.
    if (st_.clockwise) std::swap(start, end);
    const TPoint a = MapPt({l, t}), c = MapPt({r, b}), s = MapPt(start), e = MapPt(end);
    RealizePen();
    RealizeBrush();
    if (kind == kArc) ::Arc(dc_, a.X, a.Y, c.X, c.Y, s.X, s.Y, e.X, e.Y);
    if (kind == kPie) ::Pie(dc_, a.X, a.Y, c.X, c.Y, s.X, s.Y, e.X, e.Y);
    if (kind == kChord) ::Chord(dc_, a.X, a.Y, c.X, c.Y, s.X, s.Y, e.X, e.Y);
}

void Player::AngleArc(PointD centre, double radius, double startDeg, double sweepDeg) {
    // The sweep is clamped to ten turns each way, which bounds the work.
    sweepDeg = std::clamp(sweepDeg, -3600.0, 3600.0);
    const int32_t steps =
        Bounded(std::abs(sweepDeg) / 360 * 2 * kPi * radius * std::max(ScaleX(), ScaleY()) / 2, 8, 4096);
    std::vector<PointD> pts;
    for (int32_t i = 0; i <= steps; ++i) {
        const double a = (startDeg + sweepDeg * i / steps) * kPi / 180;
        pts.push_back({centre.x + radius * std::cos(a), centre.y - radius * std::sin(a)});
    }
    // Like ArcTo, the arc starts with a line from the current position and leaves the position at
    // its end.
    Polyline(pts, true);
}

void Player::SetPixel(PointD p, COLORREF c) {
    const TPoint d = MapPt(p);
    ::SetPixel(dc_, d.X, d.Y, c & 0xFFFFFF);
}

void Player::PatBlt(double x, double y, double w, double h, uint32_t rop) {
    // Width and height are differences of the mapped corners, so they turn negative under a
    // flipping mapping.
    const TPoint a = MapPt({x, y}), c = MapPt({x + w, y + h});
    RealizeBrush();
    ::PatBlt(dc_, a.X, a.Y, c.X - a.X, c.Y - a.Y, rop);
}

// A region of logical rectangles in the destination's (the context's logical) coordinates.
static HRGN DestRegion(Player& p, const std::vector<TRect>& rects) {
    std::vector<RECT> dest;
    for (const TRect& r : rects)
        dest.push_back(p.MapRect(r.Left, r.Top, r.Right, r.Bottom));
    return CreateRgnFromRects(dest);
}

void Player::FillRegion(const std::vector<TRect>& rects, const ObjectPtr& brush) {
    // Calls without a usable brush object draw nothing.
    if (!brush || brush->kind != Object::kBrush || !brush->handle) return;
    HRGN r = DestRegion(*this, rects);
    ::FillRgn(dc_, r, static_cast<HBRUSH>(brush->handle));
    DeleteObject(r);
}

void Player::FrameRegion(const std::vector<TRect>& rects, const ObjectPtr& brush, double w, double h) {
    if (!brush || brush->kind != Object::kBrush || !brush->handle) return;
    // The frame is at least one pixel in each direction.
    const int32_t fw = Bounded(std::abs(w) * ScaleX(), 1, 1 << 20),
                  fh = Bounded(std::abs(h) * ScaleY(), 1, 1 << 20);
    // The frame is what the region loses when it is moved by the frame's width and height each way.
    HRGN whole = DestRegion(*this, rects), inner = DestRegion(*this, rects),
         moved = CreateRectRgn(0, 0, 0, 0);
    // inner keeps the points still covered after every shift. For example, a 10×10 square with fw
    // = fh = 2 keeps 2..8 on both axes, which leaves a band 2 pixels wide.
    const int32_t shifts[4][2] = {{fw, 0}, {-fw, 0}, {0, fh}, {0, -fh}};
    for (const auto& s : shifts) {
        CombineRgn(moved, whole, nullptr, RGN_COPY);
        OffsetRgn(moved, s[0], s[1]);
        CombineRgn(inner, inner, moved, RGN_AND);
    }
    CombineRgn(whole, whole, inner, RGN_DIFF);
    ::FillRgn(dc_, whole, static_cast<HBRUSH>(brush->handle));
    DeleteObject(whole), DeleteObject(inner), DeleteObject(moved);
}

void Player::InvertRegion(const std::vector<TRect>& rects) {
    HRGN r = DestRegion(*this, rects);
    ::InvertRgn(dc_, r);
    DeleteObject(r);
}

void Player::PaintRegion(const std::vector<TRect>& rects) {
    HRGN r = DestRegion(*this, rects);
    // PaintRgn uses the selected brush, so it is realized first.
    RealizeBrush();
    ::PaintRgn(dc_, r);
    DeleteObject(r);
}

void Player::Text(PointD ref, const std::string& utf8, uint32_t options, const double* rect,
                  const std::vector<double>& dx) {
    if (utf8.size() > size_t(INT32_MAX)) return; // more than the text call can count
    LOGFONT lf = st_.font->font;
    const double sy = ScaleY(), sx = ScaleX();
    const auto scaled = [](int32_t v, double s) {
        const int32_t r = Bounded(v * s, -100000, 100000);
        // A non-zero size never rounds to 0, which would mean the default size. For example,
        // height 12 at scale 0.01 becomes 1, keeping its sign.
        return r == 0 && v != 0 ? (v < 0 ? -1 : 1) : r;
    };
    lf.lfHeight = scaled(lf.lfHeight, sy);
    lf.lfWidth = scaled(lf.lfWidth, sx);
    const TPoint at = MapPt(ref);
    // With TA_UPDATECP, the text goes at the current position, so the placement test below is
    // skipped.
    const bool updateCp = (::GetTextAlign(dc_) & TA_UPDATECP) != 0;
    // Letters taller than the picture, or placed far outside it, show nothing worth their cost.
    const int64_t tallest = LongerSide() * 2 + 16;
    if (std::abs(lf.lfHeight) > std::min<int64_t>(tallest, 1500) ||
        (!updateCp &&
         (at.X < guard_.Left || at.X > guard_.Right || at.Y < guard_.Top || at.Y > guard_.Bottom)))
        return;
    // The font turns with the mapping: its escapement gains the angle of the mapped baseline.
    const PointD base = Total().ApplyLinear({1, 0});
    // The escapement is in tenths of a degree, and y grows downward, hence −base.y. For example, a
    // baseline mapped to (0, −1) adds 900. The next line folds the result into 0–3599.
    int32_t esc = Bounded(lf.lfEscapement + std::atan2(-base.y, base.x) * 1800 / kPi, -100000, 100000);
    lf.lfEscapement = ((esc % 3600) + 3600) % 3600;
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ old = ::SelectObject(dc_, font);
    RECT box{};
    if (rect) box = MapRect(rect[0], rect[1], rect[2], rect[3]);
    std::vector<int32_t> spacing;
    double sum = 0;
    int64_t placed = 0;
    for (double d : dx) {
        sum += d * sx;
        // The running sum is rounded rather than each advance, so rounding errors don't add up.
        // For example, three advances of 1.4 give sums 1.4, 2.8 and 4.2, placed at 1, 3 and 4.
        const int64_t next = Bounded(sum, -(1 << 30), 1 << 30);
        spacing.push_back(int32_t(std::clamp<int64_t>(next - placed, -100000, 100000)));
        placed = next;
    }
    if (updateCp) {
        const TPoint cp = MapPt(st_.pos);
        ::MoveToEx(dc_, cp.X, cp.Y, nullptr);
    }
    ::ExtTextOut(dc_, at.X, at.Y, options & (ETO_OPAQUE | ETO_CLIPPED), rect ? &box : nullptr, utf8.data(),
                 int32_t(utf8.size()), spacing.empty() ? nullptr : spacing.data());
    if (updateCp && Total().Invertible()) {
        POINT cp{};
        GetCurrentPositionEx(dc_, &cp);
        const Matrix& m = Total();
        const double det = m.m11 * m.m22 - m.m12 * m.m21, x = cp.X - m.dx, y = cp.Y - m.dy;
        // The advanced device position is mapped back to logical units by inverting the row-vector
        // transform.
        st_.pos = {(x * m.m22 - y * m.m21) / det, (y * m.m11 - x * m.m12) / det};
    }
    ::SelectObject(dc_, old);
    DeleteObject(font);
}

void Player::StretchDib(const Dib& dib, double x, double y, double w, double h, int64_t xs, int64_t ys,
                        int64_t ws, int64_t hs, uint32_t usage, uint32_t rop) {
    // Source coordinates without a 32-bit form skip the call.
    if (!Fits32(xs) || !Fits32(ys) || !Fits32(ws) || !Fits32(hs)) return;
    const TPoint a = MapPt({x, y}), c = MapPt({x + w, y + h});
    // The high word of the rop holds the ternary code; the brush is realized only when that code
    // reads the pattern.
    if (RopUsesPattern(uint8_t(rop >> 16))) RealizeBrush();
    ::StretchDIBits(dc_, a.X, a.Y, c.X - a.X, c.Y - a.Y, int32_t(xs), int32_t(ys), int32_t(ws), int32_t(hs),
                    dib.bits, dib.Info(), usage, rop);
}

void Player::AlphaDib(const Dib& dib, double x, double y, double w, double h, int32_t xs, int32_t ys,
                      int32_t ws, int32_t hs, BLENDFUNCTION blend) {
    // The source rectangle (top-down coordinates) inside the DIB, as AlphaBlend wants it.
    xs = std::clamp(xs, 0, dib.width), ys = std::clamp(ys, 0, dib.height);
    // The source is clamped into the DIB. For example, width 100, xs = −5 and ws = 200 become 0
    // and 100.
    ws = std::clamp(ws, 0, dib.width - xs), hs = std::clamp(hs, 0, dib.height - ys);
    if (ws == 0 || hs == 0) return;
    BITMAPINFO256 bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), dib.width, dib.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    // AlphaBlend takes a source context, so the DIB is first copied into a 32-bit section selected
    // into a memory DC.
    HBITMAP copy = CreateDIBSection(nullptr, bi.info(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    if (!copy) return;
    HDC src = CreateCompatibleDC(nullptr);
    ::SelectObject(src, copy);
    ::StretchDIBits(src, 0, 0, dib.width, dib.height, 0, 0, dib.width, dib.height, dib.bits, dib.Info(),
                    DIB_RGB_COLORS, SRCCOPY);
    const TPoint a = MapPt({x, y}), c = MapPt({x + w, y + h});
    ::AlphaBlend(dc_, std::min(a.X, c.X), std::min(a.Y, c.Y), std::abs(c.X - a.X), std::abs(c.Y - a.Y), src,
                 xs, ys, ws, hs, blend);
    // The memory DC goes before the bitmap selected into it.
    DeleteDC(src);
    DeleteObject(copy);
}

void Player::SetBrushOrg(PointD logical) {
    // The brush origin is in device coordinates, so the viewport origin is added.
    const TPoint d = Shifted(MapPt(logical), ViewportOf(dc_));
    ::SetBrushOrgEx(dc_, d.X, d.Y, nullptr);
}

// --- clipping
// ---------------------------------------------------------------------------------------------------

void Player::KeepInsideBase() { ::ExtSelectClipRgn(dc_, base_, RGN_AND); }

HRGN Player::DeviceRegion(const std::vector<TRect>& rects, bool deviceUnits) {
    std::vector<RECT> dest;
    const double kx = destPerFrame_.x, ky = destPerFrame_.y;
    const TPoint vp = ViewportOf(dc_);
    for (const TRect& r : rects) {
        TRect d;
        // Device-unit rectangles skip the logical mapping and only go from frame to dest.
        if (deviceUnits) {
            const TPoint a =
                ToInt({dest_.Left + (r.Left - frame_[0]) * kx, dest_.Top + (r.Top - frame_[1]) * ky});
            const TPoint c =
                ToInt({dest_.Left + (r.Right - frame_[0]) * kx, dest_.Top + (r.Bottom - frame_[1]) * ky});
            d = {std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y)};
        } else {
            d = MapRect(r.Left, r.Top, r.Right, r.Bottom);
        }
        // Region calls take device coordinates, so every corner is shifted by the viewport origin.
        const TPoint a = Shifted({d.Left, d.Top}, vp), c = Shifted({d.Right, d.Bottom}, vp);
        dest.push_back({a.X, a.Y, c.X, c.Y});
    }
    return CreateRgnFromRects(dest);
}

void Player::ClipRect(double l, double t, double r, double b, int32_t mode) {
    if (!Total().Turns()) {
        const TRect d = MapRect(l, t, r, b);
        // Any mode other than RGN_AND is treated as an exclusion.
        if (mode == RGN_AND)
            ::IntersectClipRect(dc_, d.Left, d.Top, d.Right, d.Bottom);
        else
            ::ExcludeClipRect(dc_, d.Left, d.Top, d.Right, d.Bottom);
        return;
    }
    // A turned rectangle becomes a polygon region, whose rows cost time: only its part near the
    // picture is made, which is all a clip can use.
    std::vector<TPoint> pts;
    const TPoint vp = ViewportOf(dc_);
    for (const PointD& p : CutToGuard(MapAll({{l, t}, {r, t}, {r, b}, {l, b}})))
        pts.push_back(Shifted(ToInt(p), vp));
    HRGN rgn = CreatePolygonRgn(pts.data(), int32_t(pts.size()), ALTERNATE);
    ::ExtSelectClipRgn(dc_, rgn, mode);
    DeleteObject(rgn);
}

void Player::OffsetClip(PointD logicalOffset) {
    // An offset is a vector, so only the linear part of the mapping applies to it.
    const TPoint d = ToInt(Total().ApplyLinear(logicalOffset));
    ::OffsetClipRgn(dc_, d.X, d.Y);
    // The clip is re-ANDed with base_, so moving it never uncovers anything outside dest.
    KeepInsideBase();
}

void Player::SelectClip(const std::vector<TRect>* rects, bool deviceUnits, int32_t mode) {
    if (!rects) {
        // With no rectangles, only RGN_COPY does anything: it resets the clip to base_.
        if (mode == RGN_COPY) ::SelectClipRgn(dc_, base_);
        return;
    }
    HRGN rgn = DeviceRegion(*rects, deviceUnits);
    if (mode == RGN_COPY) {
        ::SelectClipRgn(dc_, rgn);
    } else {
        ::ExtSelectClipRgn(dc_, rgn, mode);
    }
    KeepInsideBase();
    DeleteObject(rgn);
}

// --- paths
// ------------------------------------------------------------------------------------------------------

void Player::BeginPath() {
    // Any earlier path is discarded.
    path_ = Path{};
    path_.open = true;
}

void Player::AbortPath() { path_ = Path{}; }

void Player::CloseFigure() {
    // A later continued drawing call then starts a new figure rather than extending this one.
    if (!path_.closed.empty()) path_.closed.back() = true;
}

void Player::FillPath(bool stroke, bool fill) {
    // The path is moved out first, so it is always consumed, whichever drawing follows.
    Path path = std::move(path_);
    path_ = Path{};
    if (fill) {
        std::vector<std::vector<PointD>> rings;
        for (const std::vector<PointD>& fig : path.figures)
            if (fig.size() > 2) rings.push_back(CutToGuard(fig));
        std::vector<TPoint> pts;
        std::vector<int32_t> counts;
        for (const std::vector<PointD>& ring : rings) {
            for (const PointD& p : ring)
                pts.push_back(ToInt(p));
            counts.push_back(int32_t(ring.size()));
        }
        HRGN rgn =
            CreatePolyPolygonRgn(pts.data(), counts.data(), int32_t(counts.size()), GetPolyFillMode(dc_));
        RealizeBrush();
        ::PaintRgn(dc_, rgn);
        DeleteObject(rgn);
    }
    if (stroke)
        for (size_t i = 0; i < path.figures.size(); ++i)
            DrawDestPolyline(path.figures[i], path.closed[i]);
}

void Player::SelectClipPath(int32_t mode) {
    Path path = std::move(path_);
    path_ = Path{};
    const TPoint vp = ViewportOf(dc_);
    std::vector<TPoint> pts;
    std::vector<int32_t> counts;
    for (const std::vector<PointD>& fig : path.figures) {
        // As in FillPath, figures with fewer than three points are left out of the clip.
        if (fig.size() < 3) continue;
        const std::vector<PointD> ring = CutToGuard(fig);
        for (const PointD& p : ring)
            pts.push_back(Shifted(ToInt(p), vp));
        counts.push_back(int32_t(ring.size()));
    }
    HRGN rgn = CreatePolyPolygonRgn(pts.data(), counts.data(), int32_t(counts.size()), GetPolyFillMode(dc_));
    ::ExtSelectClipRgn(dc_, rgn, mode);
    KeepInsideBase();
    DeleteObject(rgn);
}

} // namespace platform::detail::metafile

using namespace platform::detail::metafile;

bool GetMetafileFrame(const void* data, size_t size, METAFILEFRAME* frame) {
    if (!data || !frame) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    // The EMF reader is tried before the WMF reader.
    return ReadEmfFrame(p, size, frame) || ReadWmfFrame(p, size, frame);
}

bool PlayMetafile(HDC dc, const void* data, size_t size, const RECT* rect) {
    if (!dc || !data || !rect || rect->Right <= rect->Left || rect->Bottom <= rect->Top) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    METAFILEFRAME frame{};
    // The format is decided by which frame reader accepts the data; the frame itself is not used
    // here.
    if (ReadEmfFrame(p, size, &frame)) return PlayEmf(dc, p, size, *rect);
    if (ReadWmfFrame(p, size, &frame)) return PlayWmf(dc, p, size, *rect);
    return false;
}
