// The magic wand: the pixels of a 24-bit picture close to a seed pixel's colour. A scan-line seed fill
// finds the 4-connected region around the seed; the region goes into a selection mask, or its outer
// border is traced on a grid of four cells per pixel into a polygon of pixel corners. The display
// control's SelectMagicWand calls these.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imagecore/iemask.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"

namespace {

using imageview::proc::Is24;
using imageview::proc::Row24;

// Every byte of the pixel within Tolerance of the seed's: one table per channel, and each test compares
// with the seed's colour, never with a neighbour.
class Similar {
  public:
    Similar(TRGB Seed, int32_t Tolerance) {
        for (int32_t v = 0; v < 256; ++v) {
            b[v] = std::abs(v - Seed.b) <= Tolerance;
            g[v] = std::abs(v - Seed.g) <= Tolerance;
            r[v] = std::abs(v - Seed.r) <= Tolerance;
        }
    }
    bool operator()(const TRGB& p) const { return b[p.b] & g[p.g] & r[p.r]; }

  private:
    uint8_t b[256], g[256], r[256];
};

bool Inside(TBitmap* Bitmap, int32_t X, int32_t Y) {
    return X >= 0 && Y >= 0 && X < Bitmap->GetWidth() && Y < Bitmap->GetHeight();
}

// The region around the seed as one bit per pixel, with its bounding box (inclusive; Left > Right when
// the region is empty).
struct Region {
    int32_t Width = 0, Height = 0, RowBytes = 0;
    std::vector<uint8_t> Bits;
    int32_t Left = 0, Top = 0, Right = -1, Bottom = -1;

    const uint8_t* Row(int32_t y) const { return Bits.data() + int64_t(y) * RowBytes; }
    bool Has(int32_t x, int32_t y) const { return Row(y)[x >> 3] & (0x80 >> (x & 7)); }
    bool Empty() const { return Right < Left; }
};

// A run of the fill on row y from xl to xr (inclusive), and the direction of the row it spreads to.
struct Segment {
    int32_t y, xl, xr, dy;
};

// The scan-line seed fill: each popped segment of a filled row spreads to the next row in its direction,
// fills the runs it meets there, and pushes them on, and, where a run leaks past either end of the
// segment, the leaking part back toward the row it came from.
Region FindRegion(TBitmap* Bitmap, int32_t X, int32_t Y, int32_t Tolerance) {
    Region region;
    const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    region.Width = w;
    region.Height = h;
    region.RowBytes = w / 8 + 1;
    region.Bits.assign(size_t(region.RowBytes) * size_t(h), 0);
    region.Left = w;
    region.Top = h;
    std::vector<const TRGB*> rows(static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y)
        rows[size_t(y)] = Row24(Bitmap, y);
    const Similar similar(rows[size_t(Y)][X], Tolerance);

    std::vector<Segment> stack;
    stack.reserve(size_t(2) * size_t(w));
    auto push = [&](int32_t y, int32_t xl, int32_t xr, int32_t dy) {
        if (y + dy >= 0 && y + dy < h) stack.push_back({y, xl, xr, dy});
    };
    push(Y, X, X, 1);
    push(Y + 1, X, X, -1);
    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        const int32_t y = s.y + s.dy;
        const TRGB* row = rows[size_t(y)];
        uint8_t* bits = region.Bits.data() + int64_t(y) * region.RowBytes;
        auto open = [&](int32_t x) { return !(bits[x >> 3] & (0x80 >> (x & 7))) && similar(row[x]); };
        auto mark = [&](int32_t x) { bits[x >> 3] |= uint8_t(0x80 >> (x & 7)); };
        int32_t x = s.xl, left;
        while (x >= 0 && open(x))
            mark(x--);
        bool run = x < s.xl;
        if (run) {
            left = x + 1;
            if (left < s.xl) push(y, left, s.xl - 1, -s.dy);
            x = s.xl + 1;
        } else {
            for (++x; x <= s.xr && !open(x); ++x) {
            }
            left = x;
            run = x <= s.xr;
        }
        while (run) {
            for (; x < w && open(x); ++x)
                mark(x);
            push(y, left, x - 1, s.dy);
            if (x > s.xr + 1) push(y, s.xr + 1, x - 1, -s.dy);
            region.Left = std::min(region.Left, left);
            region.Right = std::max(region.Right, x - 1);
            region.Top = std::min(region.Top, y);
            region.Bottom = std::max(region.Bottom, y);
            for (++x; x <= s.xr && !open(x); ++x) {
            }
            left = x;
            run = x <= s.xr;
        }
    }
    return region;
}

// Calls Fn(first, last) for every run of set bits of the row between From and To (inclusive), skipping
// whole empty and whole full bytes at once.
template <typename Fn> void ForEachRun(const uint8_t* Bits, int32_t From, int32_t To, Fn fn) {
    auto set = [Bits](int32_t x) { return Bits[x >> 3] & (0x80 >> (x & 7)); };
    int32_t x = From;
    while (x <= To) {
        while (x <= To && !set(x))
            x += (x & 7) == 0 && Bits[x >> 3] == 0 ? 8 : 1;
        if (x > To) return;
        const int32_t first = x;
        while (x <= To && set(x))
            x += (x & 7) == 0 && Bits[x >> 3] == 0xFF ? 8 : 1;
        fn(first, std::min(x, To + 1) - 1);
    }
}

// Sets pixels x1..x2 of row y in the mask, its bounding box included.
void SetRun(TIEMask* Mask, int32_t x1, int32_t x2, int32_t y) {
    if (Mask->DrawHorizontalLine(1, x1, x2, y) == 0) return;
    Mask->SetPixel(std::max(x1, 0), y, 1);
    Mask->SetPixel(std::min(x2, Mask->GetWidth() - 1), y, 1);
}

// ---- the outline --------------------------------------------------------------------------------------

// One direction of the trace: its step in columns and rows and its chain code.
struct Direction {
    int32_t dx, dy, code;
};
constexpr Direction kDirections[8] = {{1, 0, 0},  {0, -1, 2},  {-1, 0, 4}, {0, 1, 6},
                                      {1, -1, 1}, {-1, -1, 3}, {-1, 1, 5}, {1, 1, 7}};
// The step of each chain code.
constexpr TPoint kCodeSteps[8] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

constexpr uint8_t kFilled = 1, kTraced = 2, kBorder = 3;

// The region's box, one byte per pixel; with Dilate each region pixel also sets its 8 neighbours, as far
// as they lie in the box.
std::vector<uint8_t> CropOf(const Region& R, bool Dilate) {
    const int32_t rw = R.Right - R.Left + 1, rh = R.Bottom - R.Top + 1;
    std::vector<uint8_t> crop(size_t(rw) * size_t(rh), 0);
    for (int32_t v = 0; v < rh; ++v)
        ForEachRun(R.Row(R.Top + v), R.Left, R.Right, [&](int32_t a, int32_t b) {
            const int32_t from = Dilate ? std::max(a - R.Left - 1, 0) : a - R.Left;
            const int32_t to = Dilate ? std::min(b - R.Left + 1, rw - 1) : b - R.Left;
            for (int32_t vv = Dilate ? std::max(v - 1, 0) : v; vv <= (Dilate ? std::min(v + 1, rh - 1) : v);
                 ++vv)
                std::fill(crop.begin() + int64_t(vv) * rw + from, crop.begin() + int64_t(vv) * rw + to + 1,
                          1);
        });
    return crop;
}

// The grid of 4 x 4 cells per crop pixel with two empty cells of margin on every side; then the cells
// beside a run of filled cells, in a row or in a column, become border cells (cells diagonal to a run's
// corner do not).
class Grid {
  public:
    Grid(const std::vector<uint8_t>& Crop, int32_t rw, int32_t rh)
        : W(int64_t(rw) * 4 + 4), H(int64_t(rh) * 4 + 4), Cells(size_t(W * H), 0) {
        for (int32_t v = 0; v < rh; ++v)
            for (int32_t u = 0; u < rw; ++u)
                if (Crop[size_t(int64_t(v) * rw + u)])
                    for (int64_t r = 4 * v + 2; r <= 4 * v + 5; ++r)
                        std::fill_n(&Cells[size_t(r * W + 4 * u + 2)], 4, kFilled);
        MarkBorders();
    }

    uint8_t& At(int64_t c, int64_t r) { return Cells[size_t(r * W + c)]; }
    int64_t Columns() const { return W; }
    int64_t Rows() const { return H; }

  private:
    void MarkBorders() {
        for (int64_t r = 0; r < H; ++r) {
            for (int64_t c = 1; c < W; ++c)
                if (At(c, r) == kFilled && At(c - 1, r) != kFilled) At(c - 1, r) = kBorder;
            for (int64_t c = W - 2; c >= 0; --c)
                if (At(c, r) == kFilled && At(c + 1, r) != kFilled) At(c + 1, r) = kBorder;
        }
        for (int64_t r = 1; r < H; ++r)
            for (int64_t c = 0; c < W; ++c)
                if (At(c, r) == kFilled && At(c, r - 1) != kFilled) At(c, r - 1) = kBorder;
        for (int64_t r = H - 2; r >= 0; --r)
            for (int64_t c = 0; c < W; ++c)
                if (At(c, r) == kFilled && At(c, r + 1) != kFilled) At(c, r + 1) = kBorder;
    }

    int64_t W, H;
    std::vector<uint8_t> Cells;
};

// The border cell nearest (in squared distance) to the corner made of the smallest border column and
// the smallest border row; the first in row order on ties.
TPoint StartCell(Grid& G) {
    int64_t minC = G.Columns(), minR = G.Rows();
    for (int64_t r = 0; r < G.Rows(); ++r)
        for (int64_t c = 1; c < G.Columns(); ++c)
            if (G.At(c, r) == kBorder) {
                minC = std::min(minC, c);
                minR = std::min(minR, r);
            }
    TPoint best{-1, -1};
    int64_t bestDistance = INT64_MAX;
    for (int64_t r = 0; r < G.Rows(); ++r)
        for (int64_t c = 1; c < G.Columns(); ++c)
            if (G.At(c, r) == kBorder) {
                const int64_t d = (c - minC) * (c - minC) + (r - minR) * (r - minR);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = TPoint{int32_t(c), int32_t(r)};
                }
            }
    return best;
}

// Walks the border cells from the start: first on in the preferred direction when it can, then in the
// first direction (in index order) that leads to an untraced border cell, which becomes the preferred
// one; each step's chain code is recorded. The code that closes the loop back to the start comes last.
std::vector<int32_t> Trace(Grid& G, TPoint Start) {
    std::vector<int32_t> codes;
    int64_t c = Start.X, r = Start.Y;
    G.At(c, r) = kTraced;
    auto tryStep = [&](const Direction& d) {
        if (G.At(c + d.dx, r + d.dy) != kBorder) return false;
        c += d.dx;
        r += d.dy;
        G.At(c, r) = kTraced;
        codes.push_back(d.code);
        return true;
    };
    int32_t preferred = 4;
    for (;;) {
        tryStep(kDirections[preferred]);
        int32_t next = 0;
        while (next < 8 && !tryStep(kDirections[next]))
            ++next;
        if (next == 8) break;
        preferred = next;
    }
    for (const Direction& d : kDirections)
        if (c + d.dx == Start.X && r + d.dy == Start.Y) {
            codes.push_back(d.code);
            break;
        }
    return codes;
}

// The vertices in grid units: the start point, then the point where each run of equal codes begins.
std::vector<TPoint> Vertices(const std::vector<int32_t>& Codes, TPoint Start) {
    std::vector<TPoint> vertices{Start};
    TPoint p = Start;
    int32_t previous = Codes.empty() ? 0 : Codes.front();
    for (int32_t code : Codes) {
        if (code != previous) vertices.push_back(p);
        p.X += kCodeSteps[code].X;
        p.Y += kCodeSteps[code].Y;
        previous = code;
    }
    return vertices;
}

int32_t FloorDiv4(int32_t v) { return v >= 0 ? v / 4 : -((-v + 3) / 4); }

} // namespace

std::vector<TPoint> _MakeMagicWandPoints(TBitmap* Bitmap, int32_t X, int32_t Y, bool Dilate,
                                         int32_t Tolerance, int32_t& Count) {
    Count = 0;
    if (!Is24(Bitmap) || !Inside(Bitmap, X, Y)) return {};
    const Region region = FindRegion(Bitmap, X, Y, Tolerance);
    if (region.Empty()) return {};
    const int32_t rw = region.Right - region.Left + 1, rh = region.Bottom - region.Top + 1;
    Grid grid(CropOf(region, Dilate), rw, rh);
    const TPoint start = StartCell(grid);
    const std::vector<int32_t> codes = Trace(grid, start);
    std::vector<TPoint> points =
        Vertices(codes, TPoint{start.X - 1 + 4 * region.Left, start.Y - 1 + 4 * region.Top});
    // Grid points are quarters of pixels: (x, y) is the top-left corner of pixel (x, y).
    for (TPoint& p : points)
        p = TPoint{FloorDiv4(p.X), FloorDiv4(p.Y)};
    Count = int32_t(points.size());
    return points;
}

void _MakeMagicWandPointsEx(TBitmap* Bitmap, int32_t X, int32_t Y, bool Dilate, int32_t Tolerance,
                            TIEMask* Mask) {
    if (!Mask || !Is24(Bitmap) || !Inside(Bitmap, X, Y)) return;
    const Region region = FindRegion(Bitmap, X, Y, Tolerance);
    if (region.Empty()) return;
    const int32_t h = Bitmap->GetHeight();
    for (int32_t y = region.Top; y <= region.Bottom; ++y)
        ForEachRun(region.Row(y), region.Left, region.Right, [&](int32_t a, int32_t b) {
            if (!Dilate) return SetRun(Mask, a, b, y);
            for (int32_t yy = std::max(y - 1, 0); yy <= std::min(y + 1, h - 1); ++yy)
                SetRun(Mask, a - 1, b + 1, yy);
        });
}

// A seed outside the picture has no colour to compare with: it selects nothing.
void _MakeMagicWandPointsEx2(TBitmap* Bitmap, int32_t X, int32_t Y, int32_t Tolerance, TIEMask* Mask) {
    if (!Mask || !Is24(Bitmap) || !Inside(Bitmap, X, Y)) return;
    const Similar similar(Row24(Bitmap, Y)[X], Tolerance);
    const int32_t w = Bitmap->GetWidth();
    for (int32_t y = 0; y < Bitmap->GetHeight(); ++y) {
        const TRGB* row = Row24(Bitmap, y);
        for (int32_t x = 0; x < w;) {
            if (!similar(row[x])) {
                ++x;
                continue;
            }
            const int32_t first = x;
            while (x < w && similar(row[x]))
                ++x;
            SetRun(Mask, first, x - 1, y);
        }
    }
}
