// The value behind a region handle: a y-banded list of rectangles. Rectangles are sorted by band (top
// to bottom) and within a band by x; a band's rectangles share top and bottom, never touch or overlap,
// and two vertically adjacent bands with the same spans are merged, so equal areas have equal lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/Types.h"

namespace platform::detail {

TRect IntersectRects(const TRect& a, const TRect& b);
inline bool IsEmptyRect(const TRect& r) { return r.Left >= r.Right || r.Top >= r.Bottom; }

struct Span {
    int32_t left;
    int32_t right;
    friend bool operator==(const Span&, const Span&) = default;
};

class Region {
  public:
    enum Op { And, Or, Xor, Diff };

    Region() = default;
    explicit Region(const TRect& r); // an empty or reversed rectangle gives the empty region
    Region(const Region& o);
    Region(Region&&) noexcept = default;
    Region& operator=(const Region& o);
    Region& operator=(Region&& o) noexcept;
    ~Region();

    bool Empty() const { return rects_.empty(); }
    void Clear() { rects_.clear(); } // keeps the block for the next region assigned
    const std::vector<TRect>& Rects() const { return rects_; }
    TRect Box() const; // (0, 0, 0, 0) when empty
    bool Contains(int32_t x, int32_t y) const;
    bool Overlaps(const TRect& r) const;
    void Offset(int32_t dx, int32_t dy);
    friend bool operator==(const Region& a, const Region& b) { return a.rects_ == b.rects_; }

    static Region Combine(const Region& a, const Region& b, Op op);
    // Joins `lower` in place when it lies wholly at or below this region's last band (the usual
    // order of building a region from top to bottom), in time proportional to `lower`; false (and
    // nothing changed) otherwise.
    bool AppendBelow(const Region& lower);
    // *this = *this OR b, touching only the bands from b's top down: joining pieces from top to
    // bottom costs the size of each piece and the few bands it meets, not of the whole region.
    void UnionInPlace(const Region& b);
    // The union of many rectangles in one sweep down them: the time is the number of pieces plus, for
    // each band of the result, the number of pieces that cover it.
    static Region UnionOf(const std::vector<TRect>& rects);
    Region Intersect(const TRect& r) const;

    // f(rect) for each rectangle of the region clipped to r.
    template <typename F> void ForEachRectIn(const TRect& r, F&& f) const {
        for (const TRect& q : rects_) {
            if (q.Top >= r.Bottom) break;
            if (q.Bottom <= r.Top || q.Right <= r.Left || q.Left >= r.Right) continue;
            f(IntersectRects(q, r));
        }
    }

    // Builds a region row by row, top to bottom: each call adds row y with the given sorted,
    // non-overlapping spans (touching spans are merged).
    class RowBuilder {
      public:
        // Room for about n rectangles; a large list comes from the thread's freed lists when it can.
        void Reserve(size_t n);
        void AddRow(int32_t y, const std::vector<Span>& spans);
        void AddBand(int32_t top, int32_t bottom, const std::vector<Span>& spans);
        Region Finish();

      private:
        friend class Region;
        std::vector<TRect> rects_;
        size_t lastBand_ = 0;      // index of the first rectangle of the last band
        std::vector<Span> merged_; // the band being added, kept to spare an allocation per band
    };

  private:
    std::vector<TRect> rects_;
};

// Shape regions. A pixel belongs to a shape when its centre (x + 0.5, y + 0.5) lies inside it.
Region EllipseRegion(const TRect& box);
// The corners are quarters of a w x h ellipse, clamped to the rectangle's size.
Region RoundRectRegion(const TRect& box, int32_t w, int32_t h);
// fillMode: 1 alternate (even-odd), 2 winding (non-zero).
Region PolygonRegion(const TPoint* points, int32_t count, int32_t fillMode);
// Polygon i has counts[i] of the points, each closed on itself; the fill mode counts crossings of all.
Region PolyPolygonRegion(const TPoint* points, const int32_t* counts, int32_t polygons, int32_t fillMode);

} // namespace platform::detail
