// Region handles and the shape regions (ellipse, round rectangle, polygon), computed row by row with
// exact integer arithmetic on doubled coordinates so that pixel centres fall on integers.
#include <algorithm>
#include <cmath>

#include "platform/gdi/GdiInternal.h"

namespace platform::detail {

namespace {

// Integer division in C++ truncates toward zero, so the quotient is lowered by one when there is a
// remainder and the signs differ; for example, -3 / 2 gives -2 rather than -1.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
// For example, CeilDiv(3, 2) = -FloorDiv(-3, 2) = 2.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The floating-point estimate can be off by one for large values, so the two loops correct it to
// the exact floor of the square root. Values of zero or below give 0.
int64_t ISqrt(int64_t v) {
    if (v <= 0) return 0;
    auto r = int64_t(std::sqrt(static_cast<long double>(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// The pixels of row y whose centres lie inside the ellipse inscribed in box; empty when none.
Span EllipseRow(const TRect& box, int32_t y) {
    int64_t w = int64_t(box.Right) - box.Left, h = int64_t(box.Bottom) - box.Top;
    if (w <= 0 || h <= 0) return {0, 0};
    int64_t dy = 2 * int64_t(y) + 1 - (int64_t(box.Top) + box.Bottom);
    if (dy * dy > h * h) return {0, 0};
    // (X - cx)^2 h^2 + dy^2 w^2 <= w^2 h^2  <=>  (X - cx)^2 <= w^2 (h^2 - dy^2) / h^2
    __int128 rem = static_cast<__int128>(w * w) * (h * h - dy * dy);
    int64_t limit = ISqrt(int64_t(rem / (h * h)));
    int64_t cx = int64_t(box.Left) + box.Right;
    int64_t x0 = CeilDiv(cx - limit - 1, 2), x1 = FloorDiv(cx + limit - 1, 2) + 1;
    return {int32_t(x0), int32_t(x1)};
}

} // namespace

Region EllipseRegion(const TRect& box) {
    Region::RowBuilder b;
    for (int32_t y = box.Top; y < box.Bottom; ++y)
        b.AddRow(y, {EllipseRow(box, y)});
    return b.Finish();
}

// Corner sizes are made positive and clamped to the box. Below 2 in either direction the result is
// the plain rectangle. The top h/2 rows take their left end from the top-left ellipse and their
// right end from the top-right ellipse, the bottom h/2 rows likewise, and the middle rows span the
// full width.
Region RoundRectRegion(const TRect& box, int32_t w, int32_t h) {
    if (IsEmptyRect(box)) return Region();
    w = std::min(std::abs(w), box.Right - box.Left);
    h = std::min(std::abs(h), box.Bottom - box.Top);
    if (w < 2 || h < 2) return Region(box);
    Region::RowBuilder b;
    TRect topL{box.Left, box.Top, box.Left + w, box.Top + h},
        topR{box.Right - w, box.Top, box.Right, box.Top + h};
    TRect botL{box.Left, box.Bottom - h, box.Left + w, box.Bottom};
    TRect botR{box.Right - w, box.Bottom - h, box.Right, box.Bottom};
    for (int32_t y = box.Top; y < box.Bottom; ++y) {
        Span s{box.Left, box.Right};
        if (y < box.Top + h / 2)
            s = {EllipseRow(topL, y).left, EllipseRow(topR, y).right};
        else if (y >= box.Bottom - h / 2)
            s = {EllipseRow(botL, y).left, EllipseRow(botR, y).right};
        b.AddRow(y, {s});
    }
    return b.Finish();
}

Region PolygonRegion(const TPoint* points, int32_t count, int32_t fillMode) {
    if (!points || count < 3) return Region();
    return PolyPolygonRegion(points, &count, 1, fillMode);
}

// A ring with a negative count advances the pointer by zero. A ring with fewer than three points
// is skipped, but its points are still stepped over, so later rings keep their offsets.
Region PolyPolygonRegion(const TPoint* points, const int32_t* counts, int32_t polygons, int32_t fillMode) {
    if (!points || !counts || polygons <= 0) return Region();
    // The rings with at least three points, as (first, count).
    std::vector<std::pair<const TPoint*, int32_t>> rings;
    const TPoint* first = points;
    for (int32_t k = 0; k < polygons; first += std::max(counts[k], 0), ++k)
        if (counts[k] >= 3) rings.push_back({first, counts[k]});
    if (rings.empty()) return Region();
    // Edges in half-pixel units, sorted by their top, so that each row looks only at the edges it meets.
    struct Edge {
        int64_t lo, hi; // 2 y of the upper and lower end
        TPoint p;
        int64_t dx, dy;
    };
    std::vector<Edge> edges;
    int32_t minY = rings[0].first[0].Y, maxY = minY;
    for (const auto& [ring, count] : rings)
        for (int32_t i = 0; i < count; ++i) {
            const TPoint p = ring[i], q = ring[(i + 1) % count];
            minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
            // A horizontal edge never crosses a row centre, so it adds no crossing.
            if (p.Y == q.Y) continue;
            edges.push_back({2 * int64_t(std::min(p.Y, q.Y)), 2 * int64_t(std::max(p.Y, q.Y)), p,
                             int64_t(q.X) - p.X, int64_t(q.Y) - p.Y});
        }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.lo < b.lo; });
    struct Crossing {
        int64_t x; // first pixel whose centre is at or right of the crossing
        int32_t dir;
    };
    std::vector<Crossing> xs;
    std::vector<Span> spans;
    std::vector<const Edge*> active;
    size_t next = 0;
    Region::RowBuilder b;
    // Each row is sampled at its doubled centre yc2. An edge is active while lo <= yc2 < hi, and
    // this half-open range makes a vertex shared by two edges count once.
    for (int32_t y = minY; y < maxY; ++y) {
        xs.clear();
        const int64_t yc2 = 2 * int64_t(y) + 1;
        while (next < edges.size() && edges[next].lo <= yc2)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return yc2 >= e->hi; }),
                     active.end());
        for (const Edge* e : active) {
            // crossing - 0.5 = (2 x0 dy + (yc2 - 2 y0) dx - dy) / (2 dy)
            int64_t num = 2 * int64_t(e->p.X) * e->dy + (yc2 - 2 * int64_t(e->p.Y)) * e->dx - e->dy, den = 2 * e->dy;
            // den is made positive so CeilDiv rounds in the right direction. For example, a
            // vertical edge at x = 3 gives num/den = 5dy/2dy, which ceils to 3, the pixel whose
            // centre 3.5 lies right of the edge.
            if (den < 0) num = -num, den = -den;
            // Downward edges add +1 and upward edges add -1 to the winding count.
            xs.push_back({CeilDiv(num, den), e->dy > 0 ? 1 : -1});
        }
        std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& c) { return a.x < c.x; });
        spans.clear();
        int32_t wind = 0;
        // Alternate mode is inside after odd-numbered crossings; winding mode is inside while the
        // running sum is nonzero. A span opens on an outside-to-inside step and closes on the
        // reverse, so crossings at 2 and 7 give [2,7).
        for (size_t k = 0; k < xs.size(); ++k) {
            bool wasIn = fillMode == WINDING ? wind != 0 : (k % 2) == 1;
            wind += xs[k].dir;
            bool isIn = fillMode == WINDING ? wind != 0 : (k % 2) == 0;
            if (!wasIn && isIn) spans.push_back({int32_t(xs[k].x), int32_t(xs[k].x)});
            if (wasIn && !isIn) spans.back().right = int32_t(xs[k].x);
        }
        b.AddRow(y, spans);
    }
    return b.Finish();
}

} // namespace platform::detail

using namespace platform::detail;

namespace {

RegionImpl* NewRegion(Region r) {
    auto* impl = new RegionImpl;
    impl->objectType = OBJ_REGION;
    impl->rgn = std::move(r);
    return impl;
}

// Casts the handle and returns its region by reference, so callers change the region in place.
Region& Of(HRGN h) { return static_cast<RegionImpl*>(h)->rgn; }

// An empty region gives NULLREGION, exactly one rectangle gives SIMPLEREGION, and more gives
// COMPLEXREGION.
int32_t KindOf(const Region& r) {
    return r.Empty() ? NULLREGION : r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

HRGN CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return NewRegion(Region(TRect{left, top, right, bottom}));
}
HRGN CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->Left, r->Top, r->Right, r->Bottom) : nullptr;
}
HRGN CreateRoundRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h) {
    return NewRegion(RoundRectRegion({left, top, right, bottom}, w, h));
}
HRGN CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return NewRegion(EllipseRegion({left, top, right, bottom}));
}
HRGN CreateEllipticRgnIndirect(const RECT* r) {
    return r ? CreateEllipticRgn(r->Left, r->Top, r->Right, r->Bottom) : nullptr;
}
HRGN CreatePolygonRgn(const POINT* points, int32_t count, int32_t fillMode) {
    return NewRegion(PolygonRegion(points, count, fillMode));
}
HRGN CreatePolyPolygonRgn(const POINT* points, const int32_t* counts, int32_t polygons, int32_t fillMode) {
    return NewRegion(PolyPolygonRegion(points, counts, polygons, fillMode));
}
// A negative count is treated as zero, giving an empty region.
HRGN CreateRgnFromRects(const RECT* rects, int32_t count) {
    return NewRegion(Region::UnionOf(std::vector<TRect>(rects, rects + std::max(count, 0))));
}
HRGN CreateRgnFromRects(const std::vector<RECT>& rects) { return NewRegion(Region::UnionOf(rects)); }

// RGN_COPY ignores b. The ops table is indexed by mode - RGN_AND, so its order must match
// RGN_AND..RGN_DIFF. Combine builds a new value before it is assigned, so dst may be the same
// handle as a or b. A union into a itself takes the in-place path.
int32_t CombineRgn(HRGN dst, HRGN a, HRGN b, int32_t mode) {
    if (!dst || !a) return ERROR;
    if (mode == RGN_COPY) {
        Of(dst) = Of(a);
        return KindOf(Of(dst));
    }
    if (!b || mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    if (mode == RGN_OR && dst == a && a != b) {
        Of(a).UnionInPlace(Of(b));
        return KindOf(Of(a));
    }
    static const Region::Op ops[] = {Region::And, Region::Or, Region::Xor, Region::Diff};
    Of(dst) = Region::Combine(Of(a), Of(b), ops[mode - RGN_AND]);
    return KindOf(Of(dst));
}

bool SetRectRgn(HRGN rgn, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!rgn) return false;
    Of(rgn) = Region(TRect{left, top, right, bottom});
    return true;
}

int32_t OffsetRgn(HRGN rgn, int32_t dx, int32_t dy) {
    if (!rgn) return ERROR;
    Of(rgn).Offset(dx, dy);
    return KindOf(Of(rgn));
}

bool PtInRegion(HRGN rgn, int32_t x, int32_t y) { return rgn && Of(rgn).Contains(x, y); }
bool RectInRegion(HRGN rgn, const RECT* r) { return rgn && r && Of(rgn).Overlaps(*r); }
bool EqualRgn(HRGN a, HRGN b) { return a && b && Of(a) == Of(b); }

// The box is written before the kind is returned, so an empty region still sets *box.
int32_t GetRgnBox(HRGN rgn, RECT* box) {
    if (!rgn || !box) return ERROR;
    *box = Of(rgn).Box();
    return KindOf(Of(rgn));
}

// Returns a copy of the rectangle list; a null handle gives an empty list.
std::vector<RECT> GetRegionRects(HRGN rgn) { return rgn ? Of(rgn).Rects() : std::vector<RECT>{}; }
