/*
 * Median-cut colour quantizer over colour cells with 5 bits per channel. CreateMedianCutQuantizer
 * counts every pixel into a 32x32x32 cell histogram and into the per-channel histograms of a root
 * box. It then repeatedly hands the box with the largest Error to Split, which asks Cut for a
 * two-way division along each channel and keeps the channel whose halves have the smallest summed
 * Error. Each final box gives its mean colour to ColorMap and writes its index into InverseMap for
 * every cell in its bounds, which MedianCutFindIndex reads. The returned state belongs to the
 * caller and is released with FreeMedianCutQuantizer.
 */
#include "imagecore/Stdquant.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imagecore/iebitmap.h"
#include "platform/rtl/System.h"

namespace {

constexpr int kBins = 32;
// Score given to a channel whose cut fails; Split accepts only scores below it.
constexpr double kFailedScore = 17523.6;

// A box of colour cells: Hist holds per-channel counts of its pixels, Lower/Upper bound its
// occupied bins, Count is its pixel total and Error its squared deviation from its mean, divided
// by all pixels.
struct TBox {
    double Error = 0;
    double Mean[3] = {0, 0, 0};  // red, green, blue in 5-bit units
    uint32_t Count = 0;
    uint32_t Hist[3][kBins] = {};
    int32_t Lower[3] = {0, 0, 0};
    int32_t Upper[3] = {kBins, kBins, kBins};  // exclusive
};

// Packs red into bits 10-14, green into 5-9 and blue into 0-4 of a 15-bit cell index.
int32_t Cell(int32_t r5, int32_t g5, int32_t b5) { return (r5 << 10) | (g5 << 5) | b5; }

}  // namespace

struct TMedianCutState {
    std::vector<uint32_t> Histogram = std::vector<uint32_t>(kBins * kBins * kBins);
    // Room for 256 boxes, the clamped maximum of NColors; only the first NBoxes are used.
    std::array<TBox, 256> Boxes{};
    // Zero-initialised, so any cell outside every box maps to palette entry 0.
    std::vector<uint8_t> InverseMap = std::vector<uint8_t>(kBins * kBins * kBins);
    uint32_t Total = 0;
    int32_t NColors = 0;
    int32_t NBoxes = 0;

    void Statistics(TBox& box) const;
    bool Cut(const TBox& b, int ch, TBox& first, TBox& second) const;
    bool Split(int32_t c, int32_t i);
};

void TMedianCutState::Statistics(TBox& box) const {
    if (box.Count == 0) {
        box.Error = 0;
        return;
    }
    double error = 0;
    for (int ch = 0; ch < 3; ++ch) {
        double s1 = 0, s2 = 0;
        for (int v = box.Lower[ch]; v < box.Upper[ch]; ++v) {
            s1 += double(v) * box.Hist[ch][v];
            s2 += double(v) * v * box.Hist[ch][v];
        }
        box.Mean[ch] = s1 / box.Count;
        // Sum of squares minus count times mean squared is the channel's total squared deviation.
        // Example: pixels at bins 2 and 4 give 20 - 9*2 = 2.
        error += s2 - box.Mean[ch] * box.Mean[ch] * box.Count;
    }
    box.Error = error / Total;
}

// Cuts box b along channel ch where the weighted squared distance of the running mean is largest.
bool TMedianCutState::Cut(const TBox& b, int ch, TBox& first, TBox& second) const {
    const int32_t lo = b.Lower[ch], hi = b.Upper[ch];
    // A channel spanning a single bin cannot be cut.
    if (lo + 1 == hi) return false;
    const double m = b.Mean[ch];
    const uint32_t n = b.Count;
    // Only cut points from the midpoint of lower bound and mean to the midpoint of mean and upper
    // bound are tried. Example: lo=0, hi=32, m=10 tries bins 5 to 21.
    const int32_t start = int32_t(Round((lo + m) * 0.5L)), end = int32_t(Round((hi + m) * 0.5L));
    // Bins past the last one hold nothing: the upper bound is exclusive and may be 32.
    auto h = [&](int32_t v) -> uint32_t { return v >= 0 && v < kBins ? b.Hist[ch][v] : 0; };
    uint32_t c = 0;
    for (int32_t v = lo; v < start; ++v) c += h(v);
    double t = 0, best = -1;
    int32_t cutAt = start;
    uint32_t firstCount = n;
    for (int32_t e = start; e <= end; ++e) {
        c += h(e);
        // Stops before a cut that would leave the second box empty, which would also make n-c zero
        // in the score.
        if (c == n) break;
        t += double(h(e)) * e / n;
        // Weighs the squared gap between m and t by the ratio of pixels at or below the cut to
        // those above it.
        const double score = double(c) / double(n - c) * (m - t) * (m - t);
        if (score > best) {
            best = score;
            cutAt = e;
            firstCount = c;
        }
    }
    first = b;
    second = b;
    first.Count = firstCount;
    first.Upper[ch] = cutAt + 1;
    second.Count = n - firstCount;
    second.Lower[ch] = cutAt + 1;
    // Both halves must hold pixels, otherwise the channel counts as uncuttable.
    if (first.Count == 0 || second.Count == 0) return false;
    // first's counts are rebuilt from the cell histogram over its bounds. second starts as a copy
    // of the parent's, so subtracting the same counts leaves exactly the remainder.
    std::memset(first.Hist, 0, sizeof first.Hist);
    for (int32_t r = first.Lower[0]; r < first.Upper[0]; ++r)
        for (int32_t g = first.Lower[1]; g < first.Upper[1]; ++g)
            for (int32_t bl = first.Lower[2]; bl < first.Upper[2]; ++bl) {
                const uint32_t k = Histogram[size_t(Cell(r, g, bl))];
                if (!k) continue;
                const int32_t at[3] = {r, g, bl};
                for (int q = 0; q < 3; ++q) {
                    first.Hist[q][at[q]] += k;
                    second.Hist[q][at[q]] -= k;
                }
            }
    for (TBox* box : {&first, &second})
        for (int q = 0; q < 3; ++q) {
            // Shrinks each box's bounds to the bins that still hold pixels.
            int32_t lower = -1, upper = 0;
            for (int32_t v = 0; v < kBins; ++v)
                if (box->Hist[q][v]) {
                    if (lower < 0) lower = v;
                    upper = v + 1;
                }
            box->Lower[q] = std::max(lower, 0);
            box->Upper[q] = upper;
        }
    Statistics(first);
    Statistics(second);
    return true;
}

bool TMedianCutState::Split(int32_t c, int32_t i) {
    TBox& b = Boxes[size_t(c)];
    // A box whose pixels sit in one bin per channel has no error; Error stays 0 so the main loop
    // never picks it again.
    if (b.Error == 0 || b.Count == 0) {
        b.Error = 0;
        return false;
    }
    TBox pairs[3][2];
    double score[3];
    for (int ch = 0; ch < 3; ++ch)
        score[ch] = Cut(b, ch, pairs[ch][0], pairs[ch][1]) ? pairs[ch][0].Error + pairs[ch][1].Error : kFailedScore;
    int chosen = -1;
    // Picks the lowest summed error; ties go to red, then green, then blue.
    if (score[0] < kFailedScore && score[0] <= score[1] && score[0] <= score[2])
        chosen = 0;
    else if (score[1] < kFailedScore && score[1] <= score[0] && score[1] <= score[2])
        chosen = 1;
    else if (score[2] < kFailedScore)
        chosen = 2;
    // No channel could be cut; zeroing Error retires the box, so the selection loop still ends.
    if (chosen < 0) {
        b.Error = 0;
        return false;
    }
    // The parent slot takes the first half and slot i, the next free one, takes the second.
    Boxes[size_t(c)] = pairs[chosen][0];
    Boxes[size_t(i)] = pairs[chosen][1];
    return true;
}

// Width and height are kept in 32 bits: pictures wider or higher than 65535 pixels are read whole.
TMedianCutState* CreateMedianCutQuantizer(TIEBaseBitmap* Picture, TRGB* ColorMap, int32_t NColors) {
    auto state = std::make_unique<TMedianCutState>();
    TMedianCutState& s = *state;
    const int32_t width = Picture->GetWidth(), height = Picture->GetHeight();
    s.Total = uint32_t(width) * uint32_t(height);
    s.NColors = std::clamp(NColors, 1, 256);
    TBox& box0 = s.Boxes[0];
    for (int32_t y = 0; y < height; ++y) {
        const auto* px = static_cast<const TRGB*>(Picture->GetScanLine(y));
        for (int32_t x = 0; x < width; ++x) {
            const int32_t r = px[x].r >> 3, g = px[x].g >> 3, b = px[x].b >> 3;
            ++box0.Hist[0][r];
            ++box0.Hist[1][g];
            ++box0.Hist[2][b];
            ++s.Histogram[size_t(Cell(r, g, b))];
        }
    }
    box0.Count = s.Total;
    s.Statistics(box0);
    int32_t made = 1;
    // Stops at NColors boxes or when every box has zero Error, since only an Error above 0 can be
    // chosen.
    while (made < s.NColors) {
        int32_t chosen = -1;
        double best = 0;
        for (int32_t k = 0; k < made; ++k)
            if (s.Boxes[size_t(k)].Error > best) {
                best = s.Boxes[size_t(k)].Error;
                chosen = k;
            }
        if (chosen < 0) break;
        // A failed Split zeroes that box's Error, so the loop cannot pick the same box forever.
        if (s.Split(chosen, made)) ++made;
    }
    s.NBoxes = made;
    for (int32_t k = 0; k < made; ++k) {
        const TBox& b = s.Boxes[size_t(k)];
        // Means are in 5-bit units; times 8 restores byte scale, so a mean of 31 gives 248, the
        // largest possible entry.
        ColorMap[k] = CreateRGB(uint8_t(Round(b.Mean[0]) * 8), uint8_t(Round(b.Mean[1]) * 8),
                                uint8_t(Round(b.Mean[2]) * 8));
        // Each split divides a box at a cut bin, and both halves shrink inside their parent, so
        // box bounds never overlap and each cell is written by at most one box.
        for (int32_t r = b.Lower[0]; r < b.Upper[0]; ++r)
            for (int32_t g = b.Lower[1]; g < b.Upper[1]; ++g)
                for (int32_t bl = b.Lower[2]; bl < b.Upper[2]; ++bl) s.InverseMap[size_t(Cell(r, g, bl))] = uint8_t(k);
    }
    // Ownership passes to the caller, who must release the state with FreeMedianCutQuantizer.
    return state.release();
}

TMedianCutState* CreateMedianCutQuantizer(TBitmap* Picture, TRGB* ColorMap, int32_t NColors) {
    // lent wraps Picture only for this call; the state keeps histograms, not the picture, so lent
    // may be destroyed on return.
    TIEBitmap lent;
    lent.EncapsulateTBitmap(Picture);
    return CreateMedianCutQuantizer(&lent, ColorMap, NColors);
}

int32_t MedianCutFindIndex(const TMedianCutState* State, TRGB Color) {
    // Maps by the same 5-bit cell as the histogram; colours in cells that no box covers get entry
    // 0.
    return State->InverseMap[size_t(Cell(Color.r >> 3, Color.g >> 3, Color.b >> 3))];
}

int32_t MedianCutColorCount(const TMedianCutState* State) { return State->NBoxes; }

void FreeMedianCutQuantizer(TMedianCutState* State) { delete State; }
