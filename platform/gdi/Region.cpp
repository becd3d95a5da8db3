// Region arithmetic on y-banded rectangle lists: a sweep over the bands of both operands, one boolean
// span merge per band, and adjacent equal bands merged as they are emitted.
#include "platform/gdi/Region.h"

#include <algorithm>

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

} // namespace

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
    std::vector<Span> merged;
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
    std::vector<int32_t> ys;
    ys.reserve(2 * (a.rects_.size() + b.rects_.size()));
    for (const Region* reg : {&a, &b})
        for (const TRect& r : reg->rects_)
            ys.push_back(r.Top), ys.push_back(r.Bottom);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<BandRange> bandsA = BandsOf(a.rects_), bandsB = BandsOf(b.rects_);
    size_t ia = 0, ib = 0;
    RowBuilder out;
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

Region Region::UnionOf(const std::vector<TRect>& rects) {
    std::vector<TRect> sorted;
    sorted.reserve(rects.size());
    for (const TRect& r : rects)
        if (!IsEmptyRect(r)) sorted.push_back(r);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TRect& p, const TRect& q) { return p.Top < q.Top; });
    // Pairwise merging of neighbours in top order keeps most merges apart in y, which stacks them.
    std::vector<Region> level;
    level.reserve(sorted.size());
    for (const TRect& r : sorted)
        level.emplace_back(r);
    while (level.size() > 1) {
        std::vector<Region> next;
        next.reserve(level.size() / 2 + 1);
        for (size_t i = 0; i + 1 < level.size(); i += 2)
            next.push_back(Combine(level[i], level[i + 1], Or));
        if (level.size() % 2) next.push_back(std::move(level.back()));
        level = std::move(next);
    }
    return level.empty() ? Region() : std::move(level.front());
}

} // namespace platform::detail
