// Measuring a 24-bit picture (histograms per channel and of grey, the number of distinct colours, a
// palette of its main colours) and equalising it, from its grey histogram or between two colours.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"
#include "imagecore/ieutils.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"
#include "platform/rtl/System.h"

using namespace imageview::proc;

void _GetHistogram(TBitmap* Bitmap, THistogramItem* Histogram, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2) {
    if (!Is24(Bitmap)) return;
    std::fill(Histogram, Histogram + 256, THistogramItem{});
    if (!ClipRect(Bitmap, x1, y1, x2, y2)) return;
    for (int32_t y = y1; y < y2; ++y) {
        const TRGB* row = Row24(Bitmap, y);
        for (int32_t x = x1; x < x2; ++x) {
            const TRGB c = row[x];
            ++Histogram[c.r].R;
            ++Histogram[c.g].G;
            ++Histogram[c.b].B;
            ++Histogram[_RGBToGray(c)].Gray;
        }
    }
}

int32_t _GetImageNumColors(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!Is24(Bitmap) || !ClipRect(Bitmap, x1, y1, x2, y2)) return 0;
    THash1 colours(13);
    for (int32_t y = y1; y < y2; ++y) {
        const TRGB* row = Row24(Bitmap, y);
        // A run of one colour needs only one look in the set.
        uint32_t last = 0xFFFFFFFFu;
        for (int32_t x = x1; x < x2; ++x) {
            const uint32_t key = uint32_t(row[x].r) << 16 | uint32_t(row[x].g) << 8 | row[x].b;
            if (key != last) colours.Insert(key);
            last = key;
        }
    }
    return colours.GetCount();
}

namespace {

// The output level range of each grey level: its count spread over levels holding Target pixels each.
void SpreadLevels(const THistogramItem* Histogram, int64_t Target, std::array<uint8_t, 256>& Low,
                  std::array<uint8_t, 256>& High) {
    int64_t s = 0, i = 0;
    for (int32_t k = 0; k < 256; ++k) {
        Low[size_t(k)] = uint8_t(std::min<int64_t>(i, 255));
        s += Histogram[k].Gray;
        while (s > Target) {
            s -= Target;
            ++i;
        }
        High[size_t(k)] = uint8_t(std::min<int64_t>(i, 255));
    }
}

// The mean colour of the 3 x 3 neighbourhood, rows and columns clamped to the picture.
TRGB NeighbourhoodMean(TBitmap* Bitmap, const TRGB* const Rows[3], int32_t x) {
    const int32_t w = Bitmap->GetWidth();
    const int32_t xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, w - 1)};
    int32_t r = 0, g = 0, b = 0;
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i) {
            const TRGB c = Rows[j][xs[i]];
            r += c.r, g += c.g, b += c.b;
        }
    return CreateRGB(uint8_t(r / 9), uint8_t(g / 9), uint8_t(b / 9));
}

} // namespace

void _HistAutoEqualize(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       const TIEProgressEvent& OnProgress, TObject* Sender) {
    if (!Is24(Bitmap) || !ClipRect(Bitmap, x1, y1, x2, y2)) return;
    const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    // Below 256 pixels no output level holds a pixel: the levels could never be spread.
    const int64_t target = int64_t(w) * h / 256;
    if (target == 0) return;
    THistogramItem histogram[256];
    _GetHistogram(Bitmap, histogram, 0, 0, w, h);
    std::array<uint8_t, 256> low, high;
    SpreadLevels(histogram, target, low, high);
    // The results wait in their own rows until the pass is over, so that every mean reads the original.
    std::vector<TRGB> result(size_t(x2 - x1) * size_t(y2 - y1));
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    StartRows(progress, y1, y2);
    for (int32_t y = y1; y < y2; ++y) {
        const TRGB* rows[3] = {Row24(Bitmap, std::max(y - 1, 0)), Row24(Bitmap, y),
                               Row24(Bitmap, std::min(y + 1, h - 1))};
        TRGB* out = result.data() + size_t(y - y1) * size_t(x2 - x1);
        for (int32_t x = x1; x < x2; ++x) {
            const TRGB c = rows[1][x], mean = NeighbourhoodMean(Bitmap, rows, x);
            const int32_t g = _RGBToGray(c), gm = _RGBToGray(mean);
            // The choice is made on grey levels; the tables are then read with each channel's own value.
            const std::array<uint8_t, 256>* table = nullptr;
            if (low[size_t(g)] == high[size_t(g)] || gm < low[size_t(g)])
                table = &low;
            else if (gm > high[size_t(g)])
                table = &high;
            out[x - x1] = table ? CreateRGB((*table)[c.r], (*table)[c.g], (*table)[c.b]) : mean;
        }
        IEProgressStep(progress);
    }
    for (int32_t y = y1; y < y2; ++y)
        std::memcpy(Row24(Bitmap, y) + x1, result.data() + size_t(y - y1) * size_t(x2 - x1),
                    size_t(x2 - x1) * 3);
}

void _HistEqualize(TBitmap* Bitmap, TRGB LoThreshold, TRGB HiThreshold, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender) {
    if (!Is24(Bitmap)) return;
    HiThreshold = CreateRGB(std::max<uint8_t>(HiThreshold.r, 1), std::max<uint8_t>(HiThreshold.g, 1),
                            std::max<uint8_t>(HiThreshold.b, 1));
    if (LoThreshold == HiThreshold) return;
    auto level = [](double v) { return uint8_t(std::clamp<int64_t>(Round(v), 0, 255)); };
    // Per channel (blue, green, red): the stretch from the low colour up, then the one below the high.
    std::array<std::array<uint8_t, 256>, 3> map;
    const uint8_t lows[3] = {LoThreshold.b, LoThreshold.g, LoThreshold.r};
    const uint8_t highs[3] = {HiThreshold.b, HiThreshold.g, HiThreshold.r};
    for (size_t c = 0; c < 3; ++c) {
        const int32_t d = lows[c] == 255 ? 1 : 255 - lows[c];
        for (int32_t v = 0; v < 256; ++v) {
            const uint8_t first = level(double(v - lows[c]) / d * 255);
            map[c][size_t(v)] = level(double(first) / highs[c] * 255);
        }
    }
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    ForEachPixel(Bitmap, x1, y1, x2, y2, progress, [&](TRGB& px) {
        px = TRGB{map[0][px.b], map[1][px.g], map[2][px.r]};
    });
}

void TDarurIdProc::GetHistogram(THistogramItem* Histogram) {
    if (!Is24(FIEBitmap) || !Histogram) return;
    int32_t x1, y1, x2, y2;
    GetSelectionBox(x1, y1, x2, y2);
    _GetHistogram(FIEBitmap, Histogram, x1, y1, x2, y2);
}

int32_t TDarurIdProc::CalcImageNumColors() {
    if (!FIEBitmap) return 0;
    if (FIEBitmap->GetPixelFormat() == pf1bit) return 2;
    if (!Is24(FIEBitmap)) return 0;
    int32_t x1, y1, x2, y2;
    GetSelectionBox(x1, y1, x2, y2);
    return _GetImageNumColors(FIEBitmap, x1, y1, x2, y2);
}

// The quantizer fills as many entries as colours are asked for, so no more are asked than the caller's
// palette holds.
void TDarurIdProc::CalcImagePalette(TRGB* Palette, int32_t MaxCol, int32_t PaletteCount) {
    const int32_t n = std::min({MaxCol, PaletteCount, 256});
    if (!Is24(FIEBitmap) || !Palette || n <= 0) return;
    TIEQuantizer quantizer(FIEBitmap, Palette, n, -1, 0);
}

void TDarurIdProc::HistAutoEqualize() {
    ApplyToSelection("HistAutoEqualize", Only24Bit,
                     [](TBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _HistAutoEqualize(bm, x1, y1, x2, y2, p.OnProgress, p.Sender);
                     });
}

void TDarurIdProc::HistEqualize(TRGB LoThreshold, TRGB HiThreshold) {
    ApplyToSelection("HistEqualize", Only24Bit,
                     [&](TBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _HistEqualize(bm, LoThreshold, HiThreshold, x1, y1, x2, y2, p.OnProgress, p.Sender);
                     });
}
