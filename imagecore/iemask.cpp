// TIEMask: storage, pixels, bounding box, polygon filling, translation and negation.
#include "imagecore/iemask.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <list>
#include <new>
#include <vector>

#include "imagecore/iedefs.h"
#include "imagecore/iedib.h"
#include "imagecore/iepixel.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"

TIEMask::TIEMask() = default;
TIEMask::~TIEMask() = default;

// X1 = EmptyBox doubles as the emptiness flag read by IsEmpty. Paired with X2 = Y2 = 0, it lets
// the min/max growth in SetPixel and DrawSinglePolygon start from nothing: the first set pixel (x,
// y) gives min(EmptyBox, x) = x and max(0, x) = x.
void TIEMask::SetEmptyBox() {
    X1 = Y1 = EmptyBox;
    X2 = Y2 = 0;
}

// The upper bound max(Width - 1, 0) keeps std::clamp's high bound at or above its low bound even
// for a zero-sized mask.
void TIEMask::ClampBox() {
    X1 = std::clamp(X1, 0, std::max(Width - 1, 0));
    X2 = std::clamp(X2, 0, std::max(Width - 1, 0));
    Y1 = std::clamp(Y1, 0, std::max(Height - 1, 0));
    Y2 = std::clamp(Y2, 0, std::max(Height - 1, 0));
}

// Only ever clears Full, and only on an 8-bit mask: writing 255 keeps an opaque mask opaque, and
// any other value ends it. 1-bit masks are left alone.
void TIEMask::UpdateFull(int32_t Value) {
    if (Full && BitsPerPixel == 8) Full = Value == 255;
}

// Negative sizes become 0. A depth other than 1 or 8 leaves Bits null with RowLen 0, so the pixel
// methods that check Bits do nothing. The box is emptied and Full cleared whatever the depth.
void TIEMask::AllocateBits(int32_t AWidth, int32_t AHeight, int32_t ABitsPerPixel) {
    FreeBits();
    Width = std::max(AWidth, 0);
    Height = std::max(AHeight, 0);
    BitsPerPixel = ABitsPerPixel;
    if (BitsPerPixel == 1 || BitsPerPixel == 8) {
        // 8-bit rows are exactly Width bytes; 1-bit rows take their length from _BitmapRowLen.
        RowLen = BitsPerPixel == 1 ? _BitmapRowLen(Width, 1) : Width;
        // Fresh pages are zero at no cost: a mask that is filled next is written once.
        Bits = TZeroedBlock(size_t(RowLen) * size_t(Height));
        if (!Bits) throw std::bad_alloc();
    }
    SetEmptyBox();
    Full = false;
}

void TIEMask::FreeBits() {
    Bits.reset();
    Width = Height = BitsPerPixel = RowLen = 0;
}

// Null or self is ignored. After AllocateBits with the same size and depth, both storages have
// RowLen * Height bytes, so one memcpy copies every row.
void TIEMask::Assign(const TIEMask* Source) {
    if (!Source || Source == this) return;
    AllocateBits(Source->Width, Source->Height, Source->BitsPerPixel);
    if (Bits) std::memcpy(Bits.get(), Source->Bits.get(), size_t(RowLen) * size_t(Height));
    X1 = Source->X1;
    Y1 = Source->Y1;
    X2 = Source->X2;
    Y2 = Source->Y2;
    Full = Source->Full;
}

void TIEMask::SetPixel(int32_t x, int32_t y, int32_t Value) {
    if (!Inside(x, y) || !Bits) return;
    // Only a non-zero value grows the box; writing 0 never shrinks it, so the box can be larger
    // than the set pixels.
    if (Value != 0) {
        X1 = std::min(X1, x);
        Y1 = std::min(Y1, y);
        X2 = std::max(X2, x);
        Y2 = std::max(Y2, y);
        ClampBox();
    }
    UpdateFull(Value);
    uint8_t* row = GetScanLine(y);
    if (BitsPerPixel == 8)
        row[x] = uint8_t(Value);
    else
        _SetPixelbw(row, x, Value);
}

int32_t TIEMask::GetPixel(int32_t x, int32_t y) const {
    if (!Inside(x, y) || !Bits) return 0;
    const uint8_t* row = GetScanLine(y);
    return BitsPerPixel == 8 ? row[x] : _GetPixelbw(row, x);
}

// Leaves the box unchanged. A 1-bit mask becomes Full whatever the value; an 8-bit one only when
// the value is 255.
void TIEMask::Fill(int32_t Value) {
    if (Bits) std::memset(Bits.get(), uint8_t(Value), size_t(RowLen) * size_t(Height));
    Full = !(BitsPerPixel == 8 && Value != 255);
}

// Clears the pixels and the box together, so IsEmpty becomes true.
void TIEMask::Empty() {
    Fill(0);
    SetEmptyBox();
}

int32_t TIEMask::DrawHorizontalLine(int32_t Value, int32_t xFrom, int32_t xTo, int32_t y) {
    // Any depth other than 1 or 8, or a row outside the mask, writes nothing and returns 0.
    if ((BitsPerPixel != 1 && BitsPerPixel != 8) || y < 0 || y >= Height) return 0;
    xFrom = std::max(xFrom, 0);
    xTo = std::min(xTo, Width - 1);
    if (xTo < xFrom) return 0;
    UpdateFull(Value);
    uint8_t* row = GetScanLine(y);
    if (BitsPerPixel == 8) {
        std::memset(row + xFrom, uint8_t(Value), size_t(xTo - xFrom + 1));
    } else {
        // The partial bytes at both ends bit by bit, the whole bytes between at once.
        int32_t x = xFrom;
        // Example xFrom 5, xTo 20: this loop sets 5..7 and leaves x at 8. One byte (8..15) is then
        // filled at once, and the last loop sets 16..20, returning 16.
        for (; x <= xTo && (x & 7); ++x)
            row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        if (x + 7 <= xTo) {
            const int32_t bytes = (xTo + 1 - x) >> 3;
            std::memset(row + (x >> 3), 0xFF, size_t(bytes));
            x += bytes * 8;
        }
        for (; x <= xTo; ++x)
            row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return xTo - xFrom + 1;
}

// Each sub-list of Points that IEForEachPolygon yields is filled on its own by DrawSinglePolygon
// with the same Value.
void TIEMask::DrawPolygon(int32_t Value, const TPoint* Points, int32_t Count) {
    if (Count <= 0) return;
    IEForEachPolygon(Points, Count, [&](const TPoint* p, int32_t n) { DrawSinglePolygon(Value, p, n); });
}

namespace {

// An edge from its upper end (x0, y0) down to row yEnd (exclusive). Its x on a later row follows a
// Bresenham-style walk: each row adds dx div dy to x and 2 (dx rem dy) to an error term that, on
// passing dy (or -dy), moves x one more pixel and goes back by 2 dy. The walk has a closed form, so an
// edge's x on any row is found without visiting the rows before it (rows above the mask draw nothing
// and are skipped). Arithmetic is wide enough for any pair of 32-bit points.
struct Edge {
    int64_t x0, y0, yEnd, dx, dy;

    // dy is always positive, since horizontal edges are dropped and ends are swapped. Example dx
    // 3, dy 2 (quotient 1, rem 1): k = 1 gives x0 + 1; k = 2 gives e = 4 > 2, one carry, x0 + 3; k
    // = 3 gives x0 + 4. For dx < 0, C++ truncating division makes rem negative and the carries
    // negative. 2 * rem * k can pass 64 bits, hence __int128.
    int64_t XAt(int64_t row) const {
        if (dx == 0) return x0;
        const __int128 k = row - y0, rem = dx % dy, twice = 2 * __int128(dy);
        const __int128 e = 2 * rem * k;
        __int128 carries = 0;
        if (dx > 0 && e > dy) carries = (e - dy + twice - 1) / twice;
        if (dx < 0 && e < -dy) carries = -((-dy - e + twice - 1) / twice);
        return int64_t(x0 + k * (dx / dy) + carries);
    }
};

// A new edge goes before an active edge with a larger x, or the same x and a slope not smaller.
bool GoesBefore(const Edge& fresh, const Edge& active, int64_t row) {
    // fresh.x0 is the new edge's x on its own start row r. Slopes are compared by
    // cross-multiplying, which keeps the inequality's direction because both dy are positive.
    const int64_t ax = active.XAt(row);
    if (ax != fresh.x0) return ax > fresh.x0;
    return __int128(fresh.dx) * active.dy <= __int128(active.dx) * fresh.dy;
}

// Edge x values can lie beyond 32 bits; DrawHorizontalLine then clips them to the mask.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

void TIEMask::DrawSinglePolygon(int32_t Value, const TPoint* Points, int32_t Count) {
    if (Count <= 0) return;
    // Kept so that a polygon that draws no pixel leaves the box as it was.
    const int32_t oldX1 = X1, oldY1 = Y1, oldX2 = X2, oldY2 = Y2;
    if (Value != 0) {
        for (int32_t i = 0; i < Count; ++i) {
            X1 = std::min(X1, Points[i].X);
            Y1 = std::min(Y1, Points[i].Y);
            // The fill covers columns left..right-1 and rows y0..yEnd-1, so the far sides are
            // excluded from the box as well.
            X2 = std::max(X2, Points[i].X - 1);
            Y2 = std::max(Y2, Points[i].Y - 1);
        }
        ClampBox();
    }
    // Edges by their upper row; within a row the later edge of the outline comes first.
    std::vector<Edge> edges;
    for (int32_t i = Count - 1; i >= 0; --i) {
        TPoint a = Points[i], b = Points[(i + 1) % Count];
        // A horizontal edge crosses no row, so it adds no span end.
        if (a.Y == b.Y) continue;
        if (b.Y < a.Y) std::swap(a, b);
        edges.push_back(Edge{a.X, a.Y, b.Y, int64_t(b.X) - a.X, int64_t(b.Y) - a.Y});
    }
    std::stable_sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    // The active edges keep the order in which they were inserted; rows outside the mask draw nothing,
    // so the walk visits the rows where edges start and the mask's own rows only.
    std::list<Edge> active;
    int64_t total = 0;
    size_t next = 0;
    auto advanceTo = [&](int64_t r) {
        active.remove_if([r](const Edge& e) { return e.yEnd <= r; });
        for (; next < edges.size() && edges[next].y0 == r; ++next) {
            const Edge& e = edges[next];
            auto pos = std::find_if(active.begin(), active.end(),
                                    [&](const Edge& a) { return GoesBefore(e, a, r); });
            active.insert(pos, e);
        }
    };
    // Edges starting above the mask are inserted at their own start rows, and edges already ended
    // are removed. The rows in between are never visited, because XAt needs no earlier row.
    while (next < edges.size() && edges[next].y0 < 0)
        advanceTo(edges[next].y0);
    // Stops at the mask's last row, or earlier once no edge is pending or active.
    for (int64_t r = 0; r < Height && (next < edges.size() || !active.empty()); ++r) {
        advanceTo(r);
        // Active edges are paired in list order (even-odd). A pair whose left is not below its
        // right draws nothing, and an unpaired last edge is ignored.
        for (auto it = active.begin(); it != active.end();) {
            const int64_t left = (it++)->XAt(r);
            if (it == active.end()) break;
            const int64_t right = (it++)->XAt(r);
            if (left <= right - 1)
                total += DrawHorizontalLine(Value, Clamp32(left), Clamp32(right - 1), int32_t(r));
        }
    }
    if (total == 0) {
        // Nothing drawn: the box stays what it was rather than forgetting earlier selections.
        X1 = oldX1;
        Y1 = oldY1;
        X2 = oldX2;
        Y2 = oldY2;
    }
}

// Example without CutBorders: X1 10, X2 50, Width 100, dx -30 gives max(-30, -10) = -10, then
// min(-10, 49) = -10. The box moves 10 left, and the caller's dx becomes -10. With CutBorders the
// box is trimmed to the part still inside after the move, and the rest is dropped.
void TIEMask::TranslateBitmap(int32_t& dx, int32_t& dy, bool CutBorders) {
    if (IsEmpty() || !Bits) return;
    if (CutBorders) {
        if (X1 + dx < 0) X1 = -dx;
        if (Y1 + dy < 0) Y1 = -dy;
        if (X2 + dx >= Width) X2 = Width - 1 - dx;
        if (Y2 + dy >= Height) Y2 = Height - 1 - dy;
    } else {
        dx = std::min(std::max(dx, -X1), Width - X2 - 1);
        dy = std::min(std::max(dy, -Y1), Height - Y2 - 1);
    }
    if (dx == 0 && dy == 0) return;
    const size_t size = size_t(RowLen) * size_t(Height);
    // The old pixels are copied and the storage zeroed, so only the box's pixels reappear, at
    // their new place.
    std::vector<uint8_t> old(Bits.get(), Bits.get() + size);
    std::memset(Bits.get(), 0, size);
    for (int32_t y = Y1; y <= Y2; ++y) {
        if (y < 0 || y >= Height || y + dy < 0 || y + dy >= Height) continue;
        // Read from the copy, not through GetScanLine, which points into the zeroed storage; rows
        // are stored bottom-up.
        const uint8_t* from = old.data() + int64_t(Height - y - 1) * RowLen;
        uint8_t* to = GetScanLine(y + dy);
        if (BitsPerPixel == 1) {
            // On 1-bit rows, the box's X2 - X1 + 1 bits are moved as one run through _CopyBits.
            if (X2 >= X1) _CopyBits(to, from, X1 + dx, X1, X2 - X1 + 1, RowLen);
        } else {
            for (int32_t x = X1; x <= X2; ++x)
                if (x + dx >= 0 && x + dx < Width) to[x + dx] = from[x];
        }
    }
    X1 += dx;
    X2 += dx;
    Y1 += dy;
    Y2 += dy;
    ClampBox();
}

// Applies only to non-empty 1-bit masks, so an empty selection is never turned into a full one.
void TIEMask::Negative() {
    if (BitsPerPixel != 1 || IsEmpty()) return;
    Full = false;
    SetEmptyBox();
    for (int32_t y = 0; y < Height; ++y) {
        uint8_t* row = GetScanLine(y);
        for (int32_t i = 0; i < Width / 8; ++i)
            row[i] = uint8_t(~row[i]);
        // Example Width 13: 0xFF00 >> 5 truncates to 0xF8, flipping pixels 8..12 and leaving the
        // row's padding bits zero.
        if (Width % 8) row[Width / 8] ^= uint8_t(0xFF00 >> (Width % 8));
        for (int32_t x = 0; x < Width; ++x) {
            // A zero byte holds no set pixel, so 8 pixels are skipped at once (x += 7 plus the
            // loop's ++x).
            if ((x & 7) == 0 && row[x >> 3] == 0) {
                x += 7;
                continue;
            }
            if (_GetPixelbw(row, x)) {
                X1 = std::min(X1, x);
                X2 = std::max(X2, x);
                Y1 = std::min(Y1, y);
                Y2 = std::max(Y2, y);
            }
        }
    }
}

// Works only when both bitmaps share one format and it is 24 or 1 bit. BoxRelative counts that
// bitmap's coordinates from the box corner: mask (X1 + 3, Y1) maps to bitmap (3, 0).
void TIEMask::CopyBitmap(TBitmap* Dest, TBitmap* Source, bool DestBoxRelative, bool SourceBoxRelative) {
    if (IsEmpty() || !Bits || !Dest || !Source) return;
    const TPixelFormat df = Dest->GetPixelFormat(), sf = Source->GetPixelFormat();
    if (df != sf || (df != pf24bit && df != pf1bit)) return;
    for (int32_t y = Y1; y <= Y2; ++y) {
        const int32_t dy = DestBoxRelative ? y - Y1 : y, sy = SourceBoxRelative ? y - Y1 : y;
        // Rows outside either bitmap are skipped rather than read or written out of bounds.
        if (dy < 0 || sy < 0 || dy >= Dest->GetHeight() || sy >= Source->GetHeight()) continue;
        const uint8_t* maskRow = GetScanLine(y);
        auto* d = static_cast<uint8_t*>(Dest->GetScanLine(dy));
        auto* s = static_cast<const uint8_t*>(Source->GetScanLine(sy));
        for (int32_t x = X1; x <= X2; ++x) {
            const int32_t dx = DestBoxRelative ? x - X1 : x, sx = SourceBoxRelative ? x - X1 : x;
            if (dx < 0 || sx < 0 || dx >= Dest->GetWidth() || sx >= Source->GetWidth()) continue;
            // Any non-zero mask value selects a pixel in 1-bit bitmaps or with a 1-bit mask. Only
            // an 8-bit mask over 24-bit bitmaps blends by its value.
            const int32_t m = BitsPerPixel == 8 ? maskRow[x] : _GetPixelbw(maskRow, x);
            if (m == 0) continue;
            if (df == pf1bit) {
                _SetPixelbw(d, dx, _GetPixelbw(s, sx));
            } else if (BitsPerPixel == 1) {
                std::memcpy(d + dx * 3, s + sx * 3, 3);
            } else {
                for (int c = 0; c < 3; ++c) {
                    const int32_t dv = d[dx * 3 + c], sv = s[sx * 3 + c];
                    // (sv - dv) * m * 1024 >> 18 is (sv - dv) * m / 256. Example dv 0, sv 200, m
                    // 128 gives 100; m 255 gives 199.
                    d[dx * 3 + c] = uint8_t(dv + (((sv - dv) * m * 1024) >> 18));
                }
            }
        }
    }
}

namespace {

// The header of the mask as a two-colour DIB, set pixels white.
BITMAPINFO256 MonoHeader(int32_t width, int32_t height) {
    // biSize 40 is the BITMAPINFOHEADER size. A positive height marks a bottom-up DIB, matching
    // GetScanLine's row order. Colour 0 stays black from the zero initialisation.
    BITMAPINFO256 info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 1;
    info.bmiHeader.biSizeImage = uint32_t(_BitmapRowLen(width, 1)) * uint32_t(height);
    info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    return info;
}

} // namespace

void TIEMask::InvertCanvas(TCanvas* Canvas, int32_t XDst, int32_t YDst, int32_t DstWidth, int32_t DstHeight,
                           int32_t XSrc, int32_t YSrc, int32_t SrcWidth, int32_t SrcHeight) {
    if (BitsPerPixel != 1 || IsEmpty() || !Bits) return;
    BITMAPINFO256 info = MonoHeader(Width, Height);
    // SRCINVERT XORs the picture onto the canvas: white (set) pixels invert the canvas and black
    // ones leave it. The DIB source's y counts from the bottom: Height 100, YSrc 10, SrcHeight 20
    // gives 70, that is rows 10..29 from the top.
    StretchDIBits(Canvas->GetHandle(), XDst, YDst, DstWidth, DstHeight, XSrc, Height - SrcHeight - YSrc,
                  SrcWidth, SrcHeight, Bits.get(), info.info(), DIB_RGB_COLORS, SRCINVERT);
}

void TIEMask::RenderOutlineCache(int32_t DstWidth, int32_t DstHeight, int32_t XSrc, int32_t YSrc,
                                 int32_t SrcWidth, int32_t SrcHeight) {
    // The buffer is reallocated only when the target size changes, but it is cleared on every
    // call. DstWidth and DstHeight are at least 1 here, since DrawOutline checks them first.
    if (DstWidth != OutlineWidth || DstHeight != OutlineHeight) {
        OutlineWidth = DstWidth;
        OutlineHeight = DstHeight;
        OutlineRowLen = _BitmapRowLen(DstWidth, 1);
        OutlineCache = std::make_unique<uint8_t[]>(size_t(OutlineRowLen) * size_t(DstHeight));
    }
    std::memset(OutlineCache.get(), 0, size_t(OutlineRowLen) * size_t(DstHeight));
    // Steps are 14-bit fixed point: SrcWidth 200 over DstWidth 100 gives 32768, so target column 5
    // samples source column XSrc + (5 * 32768 >> 14) = XSrc + 10. The floor of 1 keeps a step from
    // being 0.
    const uint32_t xstep = std::max<uint32_t>(uint32_t(double(SrcWidth) / DstWidth * 16384), 1);
    const uint32_t ystep = std::max<uint32_t>(uint32_t(double(SrcHeight) / DstHeight * 16384), 1);
    auto scaled = [](int64_t v, int32_t dst, int32_t src) { return src ? int32_t(v * dst / src) : 0; };
    // Only the box, mapped into target coordinates and clipped to the target, is sampled; scaled
    // gives 0 when the source size is 0.
    const int32_t i0 = std::max(scaled(X1 - XSrc, DstWidth, SrcWidth), 0);
    const int32_t i1 = std::min(scaled(int64_t(X2) - XSrc + 1, DstWidth, SrcWidth), DstWidth - 1);
    const int32_t j0 = std::max(scaled(Y1 - YSrc, DstHeight, SrcHeight), 0);
    const int32_t j1 = std::min(scaled(int64_t(Y2) - YSrc + 1, DstHeight, SrcHeight), DstHeight - 1);
    for (int32_t j = j0; j <= j1; ++j) {
        uint8_t* row = OutlineCache.get() + int64_t(DstHeight - 1 - j) * OutlineRowLen;
        const int32_t my = YSrc + int32_t((uint32_t(j) * ystep) >> 14);
        for (int32_t i = i0; i <= i1; ++i)
            if (GetPixel(XSrc + int32_t((uint32_t(i) * xstep) >> 14), my)) _SetPixelbw(row, i, 1);
    }
}

void TIEMask::DrawOutline(TCanvas* Canvas, int32_t XDst, int32_t YDst, int32_t DstWidth, int32_t DstHeight,
                          int32_t XSrc, int32_t YSrc, int32_t SrcWidth, int32_t SrcHeight, int32_t Phase,
                          int32_t Color1, int32_t Color2) {
    if (DstWidth < 1 || DstHeight < 1 || BitsPerPixel != 1 || IsEmpty() || !Bits) return;
    const COLORREF c1 = ColorToRGB(Color1), c2 = ColorToRGB(Color2);
    RenderOutlineCache(DstWidth, DstHeight, XSrc, YSrc, SrcWidth, SrcHeight);
    const uint32_t xstep = std::max<uint32_t>(uint32_t(double(SrcWidth) / DstWidth * 16384), 1);
    const uint32_t ystep = std::max<uint32_t>(uint32_t(double(SrcHeight) / DstHeight * 16384), 1);
    // The box is mapped back through the steps, one extra row and column past its far sides.
    const int32_t r0 = std::max(int32_t((int64_t(Y1 - YSrc) << 14) / ystep), 0);
    const int32_t r1 = std::min(int32_t((int64_t(Y2 - YSrc + 1) << 14) / ystep + 1), DstHeight - 1);
    const int32_t c0 = std::max(int32_t((int64_t(X1 - XSrc) << 14) / xstep), 0);
    const int32_t cEnd = std::min(int32_t((int64_t(X2 - XSrc + 1) << 14) / xstep + 1), DstWidth - 1);
    auto cached = [&](int32_t i, int32_t j) {
        return _GetPixelbw(OutlineCache.get() + int64_t(DstHeight - 1 - j) * OutlineRowLen, i) != 0;
    };
    // True only when the pixel and all its neighbours inside the cache are set; interior pixels
    // are not drawn.
    auto surrounded = [&](int32_t i, int32_t j) {
        for (int32_t b = std::max(j - 1, 0); b <= std::min(j + 1, DstHeight - 1); ++b)
            for (int32_t a = std::max(i - 1, 0); a <= std::min(i + 1, DstWidth - 1); ++a)
                if (!cached(a, b)) return false;
        return true;
    };
    HDC dc = Canvas->GetHandle();
    for (int32_t j = r0; j <= r1; ++j) {
        const int32_t my = YSrc + int32_t((uint32_t(j) * ystep) >> 14);
        for (int32_t i = c0; i <= cEnd; ++i) {
            if (!cached(i, j)) continue;
            const int32_t mx = XSrc + int32_t((uint32_t(i) * xstep) >> 14);
            bool border;
            // On the first row or column and on the last drawn ones, a pixel is outline only where
            // its source coordinate reaches the box edge.
            if (i == 0)
                border = mx <= X1;
            else if (i == cEnd)
                border = mx >= X2;
            else if (j == 0)
                border = my <= Y1;
            else if (j == r1)
                border = my >= Y2;
            else
                border = !surrounded(i, j);
            // (x + y + Phase) % 8 gives diagonal dashes four pixels long in alternating colours;
            // changing Phase shifts them along the outline.
            if (border) ::SetPixel(dc, XDst + i, YDst + j, (XDst + i + YDst + j + Phase) % 8 < 4 ? c2 : c1);
        }
    }
}
