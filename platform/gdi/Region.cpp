// Region arithmetic on y-banded rectangle lists: a sweep over the bands of both operands, one boolean
// span merge per band, and adjacent equal bands merged as they are emitted.
#include "platform/gdi/Region.h"

#include <algorithm>
#include <iterator>

namespace platform::detail {

TRect IntersectRects(const TRect& a, const TRect& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

namespace {

struct BandRange {
    size_t first, last; // [first, last) in the rectangle list
};

std::vector<BandRange> BandsOf(const std::vector<TRect>& r) {
    std::vector<BandRange> bands;
    for (size_t i = 0; i < r.size();) {
        size_t j = i + 1;
        while (j < r.size() && r[j].Top == r[i].Top)
            ++j;
        bands.push_back({i, j});
        i = j;
    }
    return bands;
}

// Each band's top and bottom, in order: bands never overlap, so the list never goes back.
std::vector<int32_t> EdgesOf(const std::vector<TRect>& r, const std::vector<BandRange>& bands) {
    std::vector<int32_t> edges;
    edges.reserve(2 * bands.size());
    for (const BandRange& band : bands)
        edges.push_back(r[band.first].Top), edges.push_back(r[band.first].Bottom);
    return edges;
}

bool Apply(Region::Op op, bool a, bool b) {
    switch (op) {
    case Region::And:
        return a && b;
    case Region::Or:
        return a || b;
    case Region::Xor:
        return a != b;
    case Region::Diff:
        return a && !b;
    }
    return false;
}

// The boolean combination of two sorted span lists given as rectangle ranges of one band each.
void CombineSpans(const TRect* a, size_t na, const TRect* b, size_t nb, Region::Op op,
                  std::vector<Span>& out) {
    out.clear();
    auto edgeA = [&](size_t k) { return k % 2 ? a[k / 2].Right : a[k / 2].Left; };
    auto edgeB = [&](size_t k) { return k % 2 ? b[k / 2].Right : b[k / 2].Left; };
    size_t ka = 0, kb = 0, ea = 2 * na, eb = 2 * nb;
    bool inA = false, inB = false, inside = false;
    int32_t start = 0;
    while (ka < ea || kb < eb) {
        int32_t x = ka < ea ? edgeA(ka) : edgeB(kb);
        if (kb < eb) x = std::min(x, edgeB(kb));
        if (ka < ea && edgeA(ka) == x) inA = !inA, ++ka;
        if (kb < eb && edgeB(kb) == x) inB = !inB, ++kb;
        bool now = Apply(op, inA, inB);
        if (now && !inside) start = x;
        if (!now && inside) out.push_back({start, x});
        inside = now;
    }
}

// The rectangle lists of large regions freed on this thread, kept for the next large regions built
// here. An effect builds, uses and frees regions of thousands of rectangles for every frame; written
// into fresh memory each time, they would cost a page fault per 4 KB on every frame.
constexpr size_t kPooledRects = 4096; // smaller lists come and go through the allocator as usual
struct RectListPool {
    std::vector<TRect> lists[4]; // by capacity, smallest first
    ~RectListPool();
};
thread_local bool tPoolGone = false; // regions freed while the thread ends don't come back to it
RectListPool::~RectListPool() { tPoolGone = true; }

RectListPool* Pool() {
    if (tPoolGone) return nullptr;
    thread_local RectListPool pool;
    return &pool;
}

// Keeps a large list, emptied, in place of the smallest one kept; any other list is simply freed.
void Recycle(std::vector<TRect>&& list) {
    RectListPool* pool = list.capacity() >= kPooledRects ? Pool() : nullptr;
    if (!pool || list.capacity() <= pool->lists[0].capacity()) return;
    list.clear();
    std::swap(pool->lists[0], list);
    for (size_t i = 1;
         i < std::size(pool->lists) && pool->lists[i].capacity() < pool->lists[i - 1].capacity(); ++i)
        std::swap(pool->lists[i], pool->lists[i - 1]);
}

// An empty list with room for n rectangles; a large one is the smallest kept list with that room, else
// the largest kept list, grown.
std::vector<TRect> ListFor(size_t n) {
    std::vector<TRect> list;
    if (RectListPool* pool = n >= kPooledRects ? Pool() : nullptr) {
        auto* first = std::begin(pool->lists);
        auto* kept = std::find_if(first, std::end(pool->lists),
                                  [n](const std::vector<TRect>& l) { return l.capacity() >= n; });
        if (kept == std::end(pool->lists)) --kept;
        list.swap(*kept);
        // The emptied place moves to the front, where the smallest list is kept.
        std::rotate(first, kept, kept + 1);
    }
    list.reserve(n);
    return list;
}

// The non-empty pieces in order of their tops. The pieces of one picture have their tops within a few
// thousand rows, so they are counted into place instead of compared.
std::vector<TRect> ByTop(const std::vector<TRect>& rects) {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    size_t n = 0;
    for (const TRect& r : rects)
        if (!IsEmptyRect(r)) lo = std::min(lo, r.Top), hi = std::max(hi, r.Top), ++n;
    std::vector<TRect> sorted = ListFor(n);
    constexpr int64_t kCountedRows = 16384;
    if (n == 0 || int64_t(hi) - lo >= kCountedRows) {
        std::copy_if(rects.begin(), rects.end(), std::back_inserter(sorted),
                     [](const TRect& r) { return !IsEmptyRect(r); });
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const TRect& p, const TRect& q) { return p.Top < q.Top; });
        return sorted;
    }
    std::vector<size_t> first(size_t(hi - lo) + 2, 0); // where the pieces of each top begin
    for (const TRect& r : rects)
        if (!IsEmptyRect(r)) ++first[size_t(r.Top - lo) + 1];
    for (size_t k = 1; k < first.size(); ++k)
        first[k] += first[k - 1];
    sorted.resize(n);
    for (const TRect& r : rects)
        if (!IsEmptyRect(r)) sorted[first[size_t(r.Top - lo)]++] = r;
    return sorted;
}

} // namespace

Region::Region(const Region& o) : rects_(ListFor(o.rects_.size())) {
    rects_.assign(o.rects_.begin(), o.rects_.end());
}

Region& Region::operator=(const Region& o) {
    if (this == &o) return *this;
    if (rects_.capacity() < o.rects_.size()) {
        Recycle(std::move(rects_));
        rects_ = ListFor(o.rects_.size());
    }
    rects_.assign(o.rects_.begin(), o.rects_.end());
    return *this;
}

Region& Region::operator=(Region&& o) noexcept {
    if (this != &o) {
        Recycle(std::move(rects_));
        rects_ = std::move(o.rects_);
    }
    return *this;
}

Region::~Region() { Recycle(std::move(rects_)); }

void Region::RowBuilder::Reserve(size_t n) {
    if (rects_.capacity() >= n) return;
    std::vector<TRect> larger = ListFor(n);
    larger.assign(rects_.begin(), rects_.end());
    Recycle(std::move(rects_));
    rects_ = std::move(larger);
}

Region::Region(const TRect& r) {
    if (!IsEmptyRect(r)) rects_.push_back(r);
}

TRect Region::Box() const {
    if (rects_.empty()) return {};
    TRect box{rects_.front().Left, rects_.front().Top, rects_.front().Right, rects_.back().Bottom};
    for (const TRect& r : rects_) {
        box.Left = std::min(box.Left, r.Left);
        box.Right = std::max(box.Right, r.Right);
    }
    return box;
}

bool Region::Contains(int32_t x, int32_t y) const {
    auto it =
        std::partition_point(rects_.begin(), rects_.end(), [y](const TRect& r) { return r.Bottom <= y; });
    for (; it != rects_.end() && it->Top <= y; ++it)
        if (x >= it->Left && x < it->Right) return true;
    return false;
}

bool Region::Overlaps(const TRect& r) const {
    bool hit = false;
    ForEachRectIn(r, [&](const TRect&) { hit = true; });
    return hit;
}

void Region::Offset(int32_t dx, int32_t dy) {
    for (TRect& r : rects_)
        r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

Region Region::Intersect(const TRect& r) const { return Combine(*this, Region(r), And); }

void Region::RowBuilder::AddRow(int32_t y, const std::vector<Span>& spans) { AddBand(y, y + 1, spans); }

void Region::RowBuilder::AddBand(int32_t top, int32_t bottom, const std::vector<Span>& spans) {
    if (top >= bottom) return;
    std::vector<Span>& merged = merged_;
    merged.clear();
    for (const Span& s : spans) {
        if (s.left >= s.right) continue;
        if (!merged.empty() && s.left <= merged.back().right)
            merged.back().right = std::max(merged.back().right, s.right);
        else
            merged.push_back(s);
    }
    if (merged.empty()) return;
    size_t n = rects_.size() - lastBand_;
    bool same = !rects_.empty() && rects_.back().Bottom == top && n == merged.size();
    for (size_t i = 0; same && i < n; ++i)
        same = rects_[lastBand_ + i].Left == merged[i].left && rects_[lastBand_ + i].Right == merged[i].right;
    if (same) {
        for (size_t i = lastBand_; i < rects_.size(); ++i)
            rects_[i].Bottom = bottom;
        return;
    }
    lastBand_ = rects_.size();
    if (rects_.capacity() - rects_.size() < merged.size())
        Reserve(std::max(2 * rects_.capacity(), rects_.size() + merged.size()));
    for (const Span& s : merged)
        rects_.push_back({s.left, top, s.right, bottom});
}

Region Region::RowBuilder::Finish() {
    Region r;
    r.rects_ = std::move(rects_);
    rects_.clear();
    lastBand_ = 0;
    return r;
}

bool Region::AppendBelow(const Region& lower) {
    if (lower.Empty()) return true;
    if (!Empty() && rects_.back().Bottom > lower.rects_.front().Top) return false;
    RowBuilder b;
    if (!Empty()) {
        size_t first = rects_.size() - 1;
        while (first > 0 && rects_[first - 1].Top == rects_.back().Top)
            --first;
        b.rects_ = std::move(rects_);
        b.lastBand_ = first;
    }
    std::vector<Span> spans;
    for (const BandRange& band : BandsOf(lower.rects_)) {
        spans.clear();
        for (size_t i = band.first; i < band.last; ++i)
            spans.push_back({lower.rects_[i].Left, lower.rects_[i].Right});
        b.AddBand(lower.rects_[band.first].Top, lower.rects_[band.first].Bottom, spans);
    }
    *this = b.Finish();
    return true;
}

void Region::UnionInPlace(const Region& b) {
    if (b.Empty() || AppendBelow(b)) return;
    int32_t top = b.rects_.front().Top;
    auto cut =
        std::partition_point(rects_.begin(), rects_.end(), [top](const TRect& r) { return r.Bottom <= top; });
    Region tail;
    tail.rects_.assign(cut, rects_.end());
    rects_.erase(cut, rects_.end());
    AppendBelow(Combine(tail, b, Or));
}

Region Region::Combine(const Region& a, const Region& b, Op op) {
    if (a.Empty()) return op == Or || op == Xor ? b : Region();
    if (b.Empty()) return op == And ? Region() : a;
    bool apart =
        a.rects_.back().Bottom <= b.rects_.front().Top || b.rects_.back().Bottom <= a.rects_.front().Top;
    if (apart) {
        if (op == And) return Region();
        if (op == Diff) return a;
        bool aFirst = a.rects_.front().Top < b.rects_.front().Top;
        Region out = aFirst ? a : b;
        out.AppendBelow(aFirst ? b : a);
        return out;
    }
    std::vector<BandRange> bandsA = BandsOf(a.rects_), bandsB = BandsOf(b.rects_);
    // The band edges of each operand are already in order; the cuts of the result are the two lists
    // merged.
    std::vector<int32_t> edgesA = EdgesOf(a.rects_, bandsA), edgesB = EdgesOf(b.rects_, bandsB), ys;
    ys.reserve(edgesA.size() + edgesB.size());
    std::merge(edgesA.begin(), edgesA.end(), edgesB.begin(), edgesB.end(), std::back_inserter(ys));
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    size_t ia = 0, ib = 0;
    RowBuilder out;
    out.Reserve(a.rects_.size() + b.rects_.size());
    std::vector<Span> spans;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int32_t y0 = ys[k], y1 = ys[k + 1];
        while (ia < bandsA.size() && a.rects_[bandsA[ia].first].Bottom <= y0)
            ++ia;
        while (ib < bandsB.size() && b.rects_[bandsB[ib].first].Bottom <= y0)
            ++ib;
        bool hasA = ia < bandsA.size() && a.rects_[bandsA[ia].first].Top <= y0;
        bool hasB = ib < bandsB.size() && b.rects_[bandsB[ib].first].Top <= y0;
        if (!hasA && !hasB) continue;
        const TRect* pa = hasA ? &a.rects_[bandsA[ia].first] : nullptr;
        const TRect* pb = hasB ? &b.rects_[bandsB[ib].first] : nullptr;
        CombineSpans(pa, hasA ? bandsA[ia].last - bandsA[ia].first : 0, pb,
                     hasB ? bandsB[ib].last - bandsB[ib].first : 0, op, spans);
        out.AddBand(y0, y1, spans);
    }
    return out.Finish();
}

// One sweep down the pieces: the pieces that cover the current band are kept ordered by their left
// edge, so each band's spans come out in order and no band is sorted again.
Region Region::UnionOf(const std::vector<TRect>& rects) {
    std::vector<TRect> byTop = ByTop(rects);
    const auto byLeft = [](const TRect& p, const TRect& q) { return p.Left < q.Left; };
    RowBuilder out;
    // As many rectangles as pieces is usually enough; what is reserved and never written costs nothing.
    out.Reserve(byTop.size());
    std::vector<TRect> active, entering;
    std::vector<Span> spans;
    size_t next = 0;
    int32_t y = byTop.empty() ? 0 : byTop.front().Top;
    while (next < byTop.size() || !active.empty()) {
        if (active.empty()) y = std::max(y, byTop[next].Top);
        std::erase_if(active, [y](const TRect& r) { return r.Bottom <= y; });
        entering.clear();
        for (; next < byTop.size() && byTop[next].Top <= y; ++next)
            entering.push_back(byTop[next]);
        if (!entering.empty()) {
            if (!std::is_sorted(entering.begin(), entering.end(), byLeft))
                std::sort(entering.begin(), entering.end(), byLeft);
            const size_t old = active.size();
            active.insert(active.end(), entering.begin(), entering.end());
            std::inplace_merge(active.begin(), active.begin() + ptrdiff_t(old), active.end(), byLeft);
        }
        int32_t bottom = next < byTop.size() ? byTop[next].Top : INT32_MAX;
        spans.clear();
        for (const TRect& r : active) {
            bottom = std::min(bottom, r.Bottom);
            spans.push_back({r.Left, r.Right});
        }
        out.AddBand(y, bottom, spans);
        y = bottom;
    }
    Recycle(std::move(byTop));
    return out.Finish();
}

} // namespace platform::detail
