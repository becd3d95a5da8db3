// Morphology on 24-bit pictures that moves whole colours: each pixel takes the colour of the brightest
// (maximum) or darkest (minimum) pixel of the square window around it, brightness being the grey value;
// opening and closing chain the two.
#include <algorithm>
#include <string>
#include <vector>

#include "imagecore/iepixel.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"

using namespace imageview::proc;

namespace {

// The work rectangle copied before a pass: a score per pixel (the grey value for a maximum, 255 minus
// it for a minimum, so that both passes look for the largest score) and the colours.
struct MorphBuffers {
    int32_t Width, Height;
    std::vector<uint8_t> Score;
    std::vector<TRGB> Colours;
};

MorphBuffers CopyRect(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool Maximum) {
    MorphBuffers b{x2 - x1, y2 - y1, {}, {}};
    b.Score.resize(size_t(b.Width) * size_t(b.Height));
    b.Colours.resize(b.Score.size());
    for (int32_t y = 0; y < b.Height; ++y) {
        const TRGB* row = Row24(Bitmap, y1 + y) + x1;
        const size_t at = size_t(y) * size_t(b.Width);
        std::copy_n(row, b.Width, b.Colours.begin() + ptrdiff_t(at));
        for (int32_t x = 0; x < b.Width; ++x) {
            const auto grey = uint8_t(_RGBToGray(row[x]));
            b.Score[at + size_t(x)] = Maximum ? grey : uint8_t(255 - grey);
        }
    }
    return b;
}

// For every pixel of every row, the largest score of the columns x - k .. x + k (clamped to the row) and
// the first column holding it. A window wider than the row covers the whole row, so k is bounded by the
// width: a huge window costs no more than one of the rectangle's size.
void RowBest(const MorphBuffers& b, int32_t k, std::vector<uint8_t>& Best, std::vector<int32_t>& Column) {
    k = std::min(k, b.Width - 1);
    Best.resize(b.Score.size());
    Column.resize(b.Score.size());
    for (int32_t y = 0; y < b.Height; ++y) {
        const size_t at = size_t(y) * size_t(b.Width);
        const uint8_t* score = b.Score.data() + at;
        for (int32_t x = 0; x < b.Width; ++x) {
            const int32_t last = std::min(b.Width - 1, x + k);
            int32_t column = std::max(0, x - k);
            for (int32_t c = column + 1; c <= last; ++c)
                if (score[c] > score[column]) column = c;
            Best[at + size_t(x)] = score[column];
            Column[at + size_t(x)] = column;
        }
    }
}

// One pass. Scanning the window row by row and column by column, a pixel wins only with a score strictly
// above the best so far, which starts at 0 with the pixel itself: so the winner is the first pixel in
// row-major order of the window's largest score, and a window whose scores are all 0 keeps the pixel's
// own colour. The rows' best columns give that pixel: the first row holding the largest row best, at its
// first column.
void MorphPass(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t k, bool Maximum,
               int32_t Pass, double PercentPerRow, TProgressRec& Progress) {
    const MorphBuffers b = CopyRect(Bitmap, x1, y1, x2, y2, Maximum);
    std::vector<uint8_t> rowBest;
    std::vector<int32_t> rowColumn;
    RowBest(b, k, rowBest, rowColumn);
    const int32_t ky = std::min(k, b.Height - 1);
    std::vector<uint8_t> best(size_t(b.Width));
    std::vector<int32_t> bestRow(size_t(b.Width));
    for (int32_t y = 0; y < b.Height; ++y) {
        const int32_t first = std::max(0, y - ky), last = std::min(b.Height - 1, y + ky);
        std::copy_n(rowBest.begin() + ptrdiff_t(size_t(first) * size_t(b.Width)), b.Width, best.begin());
        std::fill(bestRow.begin(), bestRow.end(), first);
        for (int32_t r = first + 1; r <= last; ++r) {
            const uint8_t* candidate = rowBest.data() + size_t(r) * size_t(b.Width);
            for (int32_t x = 0; x < b.Width; ++x) {
                const bool better = candidate[x] > best[size_t(x)];
                best[size_t(x)] = better ? candidate[x] : best[size_t(x)];
                bestRow[size_t(x)] = better ? r : bestRow[size_t(x)];
            }
        }
        TRGB* out = Row24(Bitmap, y1 + y) + x1;
        for (int32_t x = 0; x < b.Width; ++x) {
            if (best[size_t(x)] == 0) continue;
            const size_t row = size_t(bestRow[size_t(x)]) * size_t(b.Width);
            out[x] = b.Colours[row + size_t(rowColumn[row + size_t(x)])];
        }
        if (Progress.OnProgress)
            Progress.OnProgress(Progress.Sender,
                                int32_t(Trunc((y + 1 + double(Pass) * b.Height) * PercentPerRow)));
    }
}

} // namespace

void _MorphFilter(TBitmap* Bitmap, int32_t WindowSize, int32_t Op, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender) {
    if (!Is24(Bitmap) || Op < 0 || Op > 3 || !ClipRect(Bitmap, x1, y1, x2, y2)) return;
    // Each pass in order: true for a maximum.
    static const std::vector<bool> kPasses[4] = {{true}, {false}, {false, true}, {true, false}};
    const std::vector<bool>& passes = kPasses[Op];
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    const double percentPerRow = 100.0 / ((y2 - y1 - 1) + 0.5) / double(passes.size());
    // A negative window is the pixel itself, as a window of 0.
    const int32_t k = std::max(WindowSize, 0);
    for (size_t pass = 0; pass < passes.size(); ++pass)
        MorphPass(Bitmap, x1, y1, x2, y2, k, passes[pass], int32_t(pass), percentPerRow, progress);
}

namespace {

auto MorphWorker(int32_t WinSize, int32_t Op) {
    return [=](TBitmap* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
        _MorphFilter(b, WinSize, Op, x1, y1, x2, y2, p.OnProgress, p.Sender);
    };
}

} // namespace

// The undo copy comes before the format test: a picture that is not 24-bit keeps an undo copy and its
// pixels.
void TDarurIdProc::Maximum(int32_t WinSize) {
    ApplyToSelection("Maximum " + std::to_string(WinSize), AnyFormat, MorphWorker(WinSize, 0));
}
void TDarurIdProc::Minimum(int32_t WinSize) {
    ApplyToSelection("Minimum " + std::to_string(WinSize), AnyFormat, MorphWorker(WinSize, 1));
}
void TDarurIdProc::Opening(int32_t WinSize) {
    ApplyToSelection("Opening " + std::to_string(WinSize), AnyFormat, MorphWorker(WinSize, 2));
}
void TDarurIdProc::Closing(int32_t WinSize) {
    ApplyToSelection("Closing " + std::to_string(WinSize), AnyFormat, MorphWorker(WinSize, 3));
}
