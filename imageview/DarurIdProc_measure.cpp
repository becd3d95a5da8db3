// Two measurements that change nothing: the brightness profile of a picture along both axes (text lines
// and columns of scanned pages) and the per-channel error measures between two pictures of one size.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "imagecore/iepixel.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"
#include "platform/rtl/System.h"

using namespace imageview::proc;

namespace {

// Entry / largest x Scale, truncated; a profile whose largest entry is 0 stays all 0.
void ScaleProfile(const std::vector<int64_t>& Sums, int32_t Scale, std::vector<int32_t>& Profile) {
    // An empty input gives an empty profile, and an all-zero input gives a zero profile of the
    // same length.
    Profile.assign(Sums.size(), 0);
    if (Sums.empty()) return;
    // The peak is floored at 0, so a profile of negative sums also stays 0. Example: sums {0, 50,
    // 200} with Scale 100 give {0, 25, 100}.
    const int64_t largest = std::max<int64_t>(0, *std::max_element(Sums.begin(), Sums.end()));
    if (largest == 0) return;
    for (size_t i = 0; i < Sums.size(); ++i)
        Profile[i] = int32_t(Trunc(double(Sums[i]) / double(largest) * Scale));
}

// The five measures of one channel, folded into the smallest and largest of each.
struct TMeasures {
    // Min starts far above any measure computed here, so the first channel always sets it. Max
    // starts at 0, which none of the five measures goes below.
    double Min[5] = {1e9, 1e9, 1e9, 1e9, 1e9};
    double Max[5] = {0, 0, 0, 0, 0};
    void Add(const double (&Values)[5]) {
        for (int32_t i = 0; i < 5; ++i) {
            if (Values[i] < Min[i]) Min[i] = Values[i];
            if (Values[i] > Max[i]) Max[i] = Values[i];
        }
    }
};

} // namespace

void _CalcDensityHistogram(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const TIEProgressEvent& OnProgress, TObject* Sender,
                           std::vector<int32_t>& RowProfile, std::vector<int32_t>& ColumnProfile,
                           int32_t RowScale, int32_t ColumnScale) {
    // Both profiles are emptied first, so a rectangle that ClipRect rejects returns them empty
    // instead of holding the previous result.
    RowProfile.clear();
    ColumnProfile.clear();
    if (!ClipRect(Bitmap, x1, y1, x2, y2)) return;
    std::vector<int64_t> rows(size_t(y2 - y1)), columns(size_t(x2 - x1));
    const TPixelFormat format = Bitmap->GetPixelFormat();
    // Other pixel formats skip the scan. The sums stay 0, and both profiles come back as zeros,
    // one per row and one per column of the rectangle.
    if (format == pf24bit || format == pf1bit) {
        TProgressRec progress = ProgressOf(OnProgress, Sender);
        StartRows(progress, y1, y2);
        for (int32_t y = y1; y < y2; ++y) {
            const uint8_t* row = RowBytes(Bitmap, y);
            int64_t sum = 0;
            for (int32_t x = x1; x < x2; ++x) {
                // A 24-bit pixel adds its grey value, 0 to 255. A 1-bit pixel adds 1 when its bit
                // is set.
                const int32_t value = format == pf24bit ? _RGBToGray(reinterpret_cast<const TRGB*>(row)[x])
                                                        : (_GetPixelbw(row, x) ? 1 : 0);
                sum += value;
                columns[size_t(x - x1)] += value;
            }
            rows[size_t(y - y1)] = sum;
            IEProgressStep(progress);
        }
    }
    // Each axis is scaled to its own peak, so the largest row sum becomes RowScale and the largest
    // column sum becomes ColumnScale.
    ScaleProfile(rows, RowScale, RowProfile);
    ScaleProfile(columns, ColumnScale, ColumnProfile);
}

void _IEComputeDiff(TBitmap* Current, TBitmap* Other, double& psnr_min, double& psnr_max, double& mse_min,
                    double& mse_max, double& rmse_min, double& rmse_max, double& maxdiff_min,
                    double& maxdiff_max, double& mae_min, double& mae_max, bool& Equal) {
    // Equal is false and the ten measures are left untouched unless both pictures are 24-bit and
    // of one size.
    Equal = false;
    if (!Is24(Current) || !Is24(Other) || Current->GetWidth() != Other->GetWidth() ||
        Current->GetHeight() != Other->GetHeight())
        return;
    const int32_t w = Current->GetWidth(), h = Current->GetHeight();
    int64_t squares[3] = {}, absolutes[3] = {};
    int32_t largest[3] = {};
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* a = RowBytes(Current, y);
        const uint8_t* b = RowBytes(Other, y);
        for (int32_t x = 0; x < w; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                // This is the signed difference of one byte, Other minus Current, in the bytes'
                // stored channel order.
                const int32_t d = b[x * 3 + c] - a[x * 3 + c];
                squares[c] += d * d;
                absolutes[c] += std::abs(d);
                // largest starts at 0 and takes the signed d, so only bytes where Other is
                // brighter can raise it.
                largest[c] = std::max(largest[c], d);
            }
    }
    const double n = double(w) * h;
    TMeasures m;
    // Any difference makes the pictures unequal, also where the other picture is darker.
    Equal = true;
    for (int32_t c = 0; c < 3; ++c) {
        const double mse = double(squares[c]) / n, rmse = std::sqrt(mse);
        // An identical channel gets 0 instead of an infinite ratio. Example: mse 1 gives rmse 1
        // and psnr 20 x log10(255), about 48.1.
        const double psnr = mse != 0 ? double(20 * Log10(255 / rmse)) : 0;
        m.Add({psnr, mse, rmse, double(largest[c]), double(absolutes[c]) / n});
        if (absolutes[c] != 0) Equal = false;
    }
    // Indices 0 to 4 follow the Add call's order: psnr, mse, rmse, largest difference and mean
    // absolute difference. Each output is the smallest or largest over the three channels.
    psnr_min = m.Min[0], psnr_max = m.Max[0];
    mse_min = m.Min[1], mse_max = m.Max[1];
    rmse_min = m.Min[2], rmse_max = m.Max[2];
    maxdiff_min = m.Min[3], maxdiff_max = m.Max[3];
    mae_min = m.Min[4], mae_max = m.Max[4];
}

void TDarurIdProc::CalcDensityHistogram(std::vector<int32_t>& RowProfile, std::vector<int32_t>& ColumnProfile,
                                        int32_t RowScale, int32_t ColumnScale) {
    RowProfile.clear();
    ColumnProfile.clear();
    // Without a picture both profiles stay empty. Otherwise the selection box gives the rectangle
    // that is measured.
    if (!FIEBitmap) return;
    int32_t x1, y1, x2, y2;
    GetSelectionBox(x1, y1, x2, y2);
    _CalcDensityHistogram(FIEBitmap, x1, y1, x2, y2, OnProgress, this, RowProfile, ColumnProfile, RowScale,
                          ColumnScale);
}

bool TDarurIdProc::ComputeImageEquality(TBitmap* Other, double& psnr_min, double& psnr_max, double& mse_min,
                                        double& mse_max, double& rmse_min, double& rmse_max,
                                        double& maxdiff_min, double& maxdiff_max, double& mae_min,
                                        double& mae_max) {
    // With either picture missing, the result is false and the ten measures keep the caller's
    // values.
    bool equal = false;
    if (FIEBitmap && Other)
        _IEComputeDiff(FIEBitmap, Other, psnr_min, psnr_max, mse_min, mse_max, rmse_min, rmse_max,
                       maxdiff_min, maxdiff_max, mae_min, mae_max, equal);
    return equal;
}
