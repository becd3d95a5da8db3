// Cleaning 1-bit pictures of scanned documents: isolated pixels of one colour turned into the other, and
// the kFill filter, which alternately fills white holes with black and black specks with white where
// the ring of pixels around a small window says that the window's core is noise.
#include <algorithm>
#include <bit>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"

using namespace imageview::proc;

void _IERemoveIsolatedPixels1Bit(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int32_t Colour, int32_t MaxCount) {
    if (MaxCount == 0 || !Bitmap || Bitmap->GetPixelFormat() != pf1bit || !ClipRect(Bitmap, x1, y1, x2, y2))
        return;
    const bool target = Colour != 0;
    // Counts of target pixels in each 3 x 3 neighbourhood, over a plane one pixel larger on every side,
    // all taken before any pixel changes.
    const int32_t w = x2 - x1 + 2, h = y2 - y1 + 2;
    std::vector<uint8_t> counts(size_t(w) * size_t(h));
    for (int32_t y = y1; y < y2; ++y) {
        const uint8_t* row = RowBytes(Bitmap, y);
        for (int32_t x = x1; x < x2; ++x) {
            if ((_GetPixelbw(row, x) != 0) != target) continue;
            for (int32_t dy = 0; dy < 3; ++dy)
                for (int32_t dx = 0; dx < 3; ++dx)
                    ++counts[size_t(y - y1 + dy) * size_t(w) + size_t(x - x1 + dx)];
        }
    }
    for (int32_t y = y1; y < y2; ++y) {
        uint8_t* row = RowBytes(Bitmap, y);
        for (int32_t x = x1; x < x2; ++x) {
            const int32_t count = counts[size_t(y - y1 + 1) * size_t(w) + size_t(x - x1 + 1)];
            if (count >= 1 && count <= MaxCount) _SetPixelbw(row, x, !target);
        }
    }
}

namespace {

// The geometry of a window of side l: its ring cells in ring order as offsets from the centre (the top
// row from the left, the right column from the second row down, the bottom row from the right, the left
// column from the second-last row up; corners 0, l - 1, 2(l - 1), 3(l - 1)) and its core.
struct Window {
    int32_t Side = 0;
    int32_t CoreLow = 0, CoreHigh = 0;
    std::vector<std::pair<int32_t, int32_t>> Ring;

    explicit Window(int32_t l) : Side(l) {
        const int32_t e = (l % 2) ? (l - 1) / 2 : (l - 2) / 2, c = (l % 2) ? e : l / 2;
        CoreLow = (l % 2) ? (l - 3) / 2 : (l - 4) / 2;
        CoreHigh = (l % 2) ? CoreLow : (l - 2) / 2;
        for (int32_t x = -e; x <= c; ++x)
            Ring.emplace_back(x, -e);
        for (int32_t y = -e + 1; y <= c; ++y)
            Ring.emplace_back(c, y);
        for (int32_t x = c - 1; x >= -e; --x)
            Ring.emplace_back(x, c);
        for (int32_t y = c - 1; y > -e; --y)
            Ring.emplace_back(-e, y);
    }
    bool Corner(int32_t i) const { return i % (Side - 1) == 0; }
};

// Whether a ring pattern (bit i = ring cell i on the white side) says fill, for black filling (Black) or
// white filling. n counts the black-side cells for black filling, the white-side ones for white
// filling; corners and groups count 1 bits in both.
bool Decide(const Window& w, uint32_t Pattern, bool Black, bool CheckConnectivity, bool FullRingBlack) {
    const int32_t d = int32_t(w.Ring.size()), T = 3 * w.Side - 4;
    auto bit = [&](int32_t i) { return (Pattern >> ((i + d) % d)) & 1; };
    const int32_t ones = std::popcount(Pattern);
    const int32_t n = Black ? d - ones : ones;
    int32_t corners = 0, groups = 0;
    for (int32_t i = 0; i < d; ++i) {
        if (w.Corner(i)) {
            corners += int32_t(bit(i));
            groups += int32_t(bit(i) && !bit(i - 1) && !bit(i + 1));
        } else {
            // The non-corner cell before this one in ring order, across a corner.
            const int32_t before = w.Corner(i - 1 < 0 ? d - 1 : i - 1) ? i - 2 : i - 1;
            groups += int32_t(!bit(before) && bit(i));
        }
    }
    if (CheckConnectivity && groups > 1) return false;
    if (Black && FullRingBlack) return n == d || (n == T && corners == 2);
    return n > T || (n == T && corners == 2);
}

struct WhiteRun {
    int32_t First, Last;
};

// One kFill run over V (255 white, 0 black, markers for the pixels changed): black-filled cells take the
// black marker, which rises as passes go, white-filled cells the white marker, which falls, so that a
// pass tells its own changes from older ones.
class KFill {
  public:
    KFill(std::vector<uint8_t>& V, int32_t W, int32_t H, int32_t WindowSide, bool CheckConnectivity,
          bool FullRingBlack)
        : v(V), width(W), height(H), side(WindowSide) {
        for (int32_t l = 3; l <= side; ++l) {
            windows.emplace_back(l);
            for (bool black : {true, false}) {
                std::vector<uint8_t>& table = black ? blackTables.emplace_back() : whiteTables.emplace_back();
                table.resize(size_t(1) << windows.back().Ring.size());
                for (uint32_t p = 0; p < table.size(); ++p)
                    table[p] = Decide(windows.back(), p, black, CheckConnectivity, FullRingBlack);
            }
        }
    }

    void Run(int32_t MaxPasses) {
        int32_t passes = 1;
        bool lastFilled = FirstPass() > 0, beforeFilled = true;
        black = false;
        --whiteMarker;
        // The markers must not meet: a marker value would then read as both colours.
        while (passes < MaxPasses && (lastFilled || beforeFilled) && whiteMarker - blackMarker >= 2) {
            beforeFilled = lastFilled;
            lastFilled = LaterPass() > 0;
            ++passes;
            if (black)
                --whiteMarker;
            else
                ++blackMarker;
            if (beforeFilled) black = !black;
        }
        for (uint8_t& cell : v)
            cell = cell <= blackMarker ? 0 : (cell >= whiteMarker ? 255 : cell);
    }

  private:
    uint8_t& at(int32_t x, int32_t y) { return v[size_t(y) * size_t(width) + size_t(x)]; }
    bool candidate(uint8_t cell) const { return black ? cell > blackMarker : cell < whiteMarker; }
    bool blocksGrowth(uint8_t cell) const { return black ? cell < blackMarker : cell > whiteMarker; }
    bool whiteSide(uint8_t cell) const { return black ? cell >= blackMarker : cell > whiteMarker; }

    // The largest side from 3 to the window's whose core stays off the picture's edges and holds no
    // cell that stops growth.
    int32_t LargestSide(int32_t x, int32_t y) {
        for (const Window& w : windows) {
            if (w.Side == 3) continue;
            if (x - w.CoreLow <= 0 || y - w.CoreLow <= 0 || x + w.CoreHigh >= width - 1 ||
                y + w.CoreHigh >= height - 1)
                return w.Side - 1;
            for (int32_t j = y - w.CoreLow; j <= y + w.CoreHigh; ++j)
                for (int32_t i = x - w.CoreLow; i <= x + w.CoreHigh; ++i)
                    if (blocksGrowth(at(i, j))) return w.Side - 1;
        }
        return side;
    }

    void Try(int32_t x, int32_t y) {
        if (side < 3 || !candidate(at(x, y))) return;
        const int32_t largest = LargestSide(x, y);
        for (int32_t l = largest; l >= std::max(3, largest - 1); --l) {
            const Window& w = windows[size_t(l - 3)];
            uint32_t pattern = 0;
            for (size_t i = 0; i < w.Ring.size(); ++i)
                pattern |= uint32_t(whiteSide(at(x + w.Ring[i].first, y + w.Ring[i].second))) << i;
            if (!(black ? blackTables : whiteTables)[size_t(l - 3)][pattern]) continue;
            const uint8_t marker = black ? blackMarker : whiteMarker;
            for (int32_t j = y - w.CoreLow; j <= y + w.CoreHigh; ++j)
                for (int32_t i = x - w.CoreLow; i <= x + w.CoreHigh; ++i)
                    if (candidate(at(i, j))) at(i, j) = marker;
            ++filled;
            return;
        }
    }

    // Every interior pixel, black filling, recording per row the runs of cells above the black marker
    // as they are met (runs fewer than 5 columns apart merged, the last run of a row reaching the right
    // edge): later passes look only around them.
    int32_t FirstPass() {
        filled = 0;
        runs.assign(size_t(std::max(height, 0)), {});
        for (int32_t y = 1; y < height - 1; ++y) {
            std::vector<WhiteRun>& row = runs[size_t(y)];
            for (int32_t x = 1; x < width - 1; ++x) {
                if (at(x, y) > blackMarker) {
                    if (!row.empty() && x - row.back().Last < 5)
                        row.back().Last = x;
                    else
                        row.push_back({x, x});
                }
                Try(x, y);
            }
            if (!row.empty()) row.back().Last = width - 1;
        }
        return filled;
    }

    int32_t LaterPass() {
        filled = 0;
        for (int32_t y = 1; y < height - 1; ++y) {
            int32_t next = 1;
            for (const WhiteRun& r : runs[size_t(y)]) {
                const int32_t last = std::min(r.Last + side - 2, width - 2);
                for (int32_t x = std::max(next, r.First - side + 2); x <= last; ++x)
                    Try(x, y);
                next = std::max(next, last + 1);
            }
        }
        return filled;
    }

    std::vector<uint8_t>& v;
    int32_t width, height, side;
    std::vector<Window> windows;
    std::vector<std::vector<uint8_t>> blackTables, whiteTables;
    std::vector<std::vector<WhiteRun>> runs;
    bool black = true;
    uint8_t blackMarker = 1, whiteMarker = 254;
    int32_t filled = 0;
};

} // namespace

void _kf_kfill(TBitmap* Bitmap, bool CheckConnectivity, bool FullRingBlack, int32_t MaxPasses, int32_t Window,
               bool Invert) {
    if (!Bitmap || Bitmap->GetPixelFormat() != pf1bit) return;
    const int32_t W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
    if (W < 1 || H < 1) return;
    if (Invert) _Negative1Bit(Bitmap);
    std::vector<uint8_t> v(size_t(W) * size_t(H));
    for (int32_t y = 0; y < H; ++y) {
        const uint8_t* row = RowBytes(Bitmap, y);
        for (int32_t x = 0; x < W; ++x)
            v[size_t(y) * size_t(W) + size_t(x)] =
                (y == 0 || x == 0 || y == H - 1 || x == W - 1) ? 0 : (_GetPixelbw(row, x) ? 255 : 0);
    }
    // Windows above 5 would need decision tables of 2^32 entries and more.
    KFill(v, W, H, std::min(Window, 5), CheckConnectivity, FullRingBlack).Run(MaxPasses);
    for (int32_t y = 1; y < H - 1; ++y) {
        uint8_t* row = RowBytes(Bitmap, y);
        for (int32_t x = 1; x < W - 1; ++x)
            _SetPixelbw(row, x, v[size_t(y) * size_t(W) + size_t(x)] == 255);
    }
    if (Invert) _Negative1Bit(Bitmap);
}

void TDarurIdProc::RemoveIsolatedPixels(int32_t Colour, int32_t MaxCount) {
    if (MaxCount == 0) return;
    // Saved whatever the pixel format: pictures that are not 1-bit keep the undo copy and their pixels.
    ApplyToSelection("RemoveIsolatedPixels", AnyFormat,
                     [=](TBitmap* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec&) {
                         _IERemoveIsolatedPixels1Bit(b, x1, y1, x2, y2, Colour, MaxCount);
                     });
}

void TDarurIdProc::RemoveNoise(int32_t Iterations, bool Invert) {
    if (Iterations == 0) return;
    ApplyToSelection("RemoveNoise", AnyFormat,
                     [=](TBitmap* b, int32_t, int32_t, int32_t, int32_t, TProgressRec&) {
                         _kf_kfill(b, true, true, Iterations, 3, Invert);
                     });
}
