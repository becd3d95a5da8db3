// 3 x 3 integer convolution of 24-bit pictures: the worker, the nine presets, the component's two
// operations and the user filter file the preview dialog loads and saves.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imagecore/ieutils.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

using namespace imageview::proc;

const TGraphFilter IEFiltPres[9] = {
    {{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, 0},         // fpNone
    {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 9},         // fpBlur
    {{{1, 1, 1}, {1, -8, 1}, {1, 1, 1}}, 1},        // fpEdge
    {{{-1, 0, 1}, {-1, 1, 1}, {-1, 0, 1}}, 1},      // fpEmboss
    {{{0, -1, 0}, {-1, 5, -1}, {0, -1, 0}}, 1},     // fpHighPass1
    {{{-1, -1, -1}, {-1, 9, -1}, {-1, -1, -1}}, 1}, // fpHighPass2
    {{{1, -2, 1}, {-2, 5, -2}, {1, -2, 1}}, 1},     // fpHighPass3
    {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 10},        // LowPass1
    {{{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}, 16},        // LowPass2
};

namespace {

constexpr int32_t kFilterFileSize = 43;

// Row y with its first and last pixel repeated once beyond each end: the neighbours the filter reads at
// the picture's left and right edges are the edge pixels themselves.
void LoadPaddedRow(TBitmap* Bitmap, int32_t y, std::vector<uint8_t>& Row) {
    const size_t bytes = size_t(Bitmap->GetWidth()) * 3;
    const uint8_t* source = RowBytes(Bitmap, y);
    std::memcpy(Row.data() + 3, source, bytes);
    std::memcpy(Row.data(), source, 3);
    std::memcpy(Row.data() + 3 + bytes, source + bytes - 3, 3);
}

// Columns x1..x2-1 of one row, each colour byte on its own: the nine products summed, divided with
// truncation toward zero and clamped. Acc is wide enough for the kernel's largest sum.
template <typename Acc, bool Divide>
void FilterRow(const uint8_t* Above, const uint8_t* Own, const uint8_t* Below, const TGraphFilter& Filter,
               int32_t Divisor, uint8_t* Out, int32_t x1, int32_t x2) {
    const Acc k00 = Filter.Values[0][0], k01 = Filter.Values[0][1], k02 = Filter.Values[0][2];
    const Acc k10 = Filter.Values[1][0], k11 = Filter.Values[1][1], k12 = Filter.Values[1][2];
    const Acc k20 = Filter.Values[2][0], k21 = Filter.Values[2][1], k22 = Filter.Values[2][2];
    const int32_t last = (x2 + 1) * 3;
    for (int32_t i = (x1 + 1) * 3; i < last; ++i) {
        Acc s = k00 * Above[i - 3] + k01 * Above[i] + k02 * Above[i + 3] + k10 * Own[i - 3] + k11 * Own[i] +
                k12 * Own[i + 3] + k20 * Below[i - 3] + k21 * Below[i] + k22 * Below[i + 3];
        if constexpr (Divide) s /= Divisor;
        Out[i - 3] = uint8_t(s < 0 ? 0 : (s > 255 ? 255 : s));
    }
}

// Kernels whose sums fit 32 bits (every practical one) take the narrower arithmetic, which vectorises.
bool FitsInt32(const TGraphFilter& Filter) {
    int64_t total = 0;
    for (const auto& row : Filter.Values)
        for (int32_t k : row)
            total += std::abs(int64_t(k));
    return total * 255 < (int64_t(1) << 31);
}

} // namespace

void _ApplyFilter(TBitmap* Bitmap, const TGraphFilter& Filter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  TProgressRec& Progress) {
    if (!Is24(Bitmap) || !ClipRect(Bitmap, x1, y1, x2, y2)) return;
    const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    const int32_t divisor = Filter.Divisor == 0 ? 1 : Filter.Divisor;
    const bool narrow = FitsInt32(Filter);
    auto filterRow = narrow ? (divisor == 1 ? FilterRow<int32_t, false> : FilterRow<int32_t, true>)
                            : (divisor == 1 ? FilterRow<int64_t, false> : FilterRow<int64_t, true>);
    // Every read sees the picture as it was before the pass: the row above has been written already,
    // so it and the row being written are kept as copies; the row below is still untouched.
    std::vector<uint8_t> above(size_t(w + 2) * 3), own(above.size()), below(above.size());
    LoadPaddedRow(Bitmap, std::max(y1 - 1, 0), above);
    LoadPaddedRow(Bitmap, y1, own);
    StartRows(Progress, y1, y2);
    for (int32_t y = y1; y < y2; ++y) {
        LoadPaddedRow(Bitmap, std::min(y + 1, h - 1), below);
        filterRow(above.data(), own.data(), below.data(), Filter, divisor, RowBytes(Bitmap, y), x1, x2);
        std::swap(above, own);
        std::swap(own, below);
        IEProgressStep(Progress);
    }
}

TGraphFilter LoadFilterFromFile(const std::string& FileName) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    uint8_t data[kFilterFileSize];
    // A file of another kind, or one cut short, is refused whole: the caller keeps its own filter.
    if (file.Read(data, kFilterFileSize) != kFilterFileSize || data[0] != 1 || data[1] != 3 || data[2] != 3)
        throw EReadError(Format("%s is not a filter file", FileName));
    TGraphFilter filter;
    for (int32_t i = 0; i < 9; ++i)
        filter.Values[i / 3][i % 3] = int32_t(IEGetLE32(data + 3 + i * 4));
    filter.Divisor = int32_t(IEGetLE32(data + 39));
    return filter;
}

void SaveFilterToFile(const std::string& FileName, const TGraphFilter& Filter) {
    uint8_t data[kFilterFileSize] = {1, 3, 3};
    for (int32_t i = 0; i < 9; ++i)
        IEPutLE32(data + 3 + i * 4, uint32_t(Filter.Values[i / 3][i % 3]));
    IEPutLE32(data + 39, uint32_t(Filter.Divisor));
    platform::detail::WriteFileReplacing(FileName, data, sizeof data);
}

void TDarurIdProc::ApplyFilter(TGraphFilter Filter) {
    ApplyToSelection("ApplyFilter", Only24Bit,
                     [&](TBitmap* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _ApplyFilter(b, Filter, x1, y1, x2, y2, p);
                     });
}

void TDarurIdProc::ApplyFilterPreset(TIEFilterPresets Preset) {
    if (Preset <= LowPass2) ApplyFilter(IEFiltPres[Preset]);
}
