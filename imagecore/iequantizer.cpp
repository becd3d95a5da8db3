#include "imagecore/iequantizer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

#include "imagecore/NeurQuant.h"
#include "imagecore/Stdquant.h"
#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "platform/vcl/Graphics.h"

namespace {

uint32_t Key(TRGB c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

} // namespace

// The distinct colours of a picture that has no more of them than the palette holds, each with its
// palette index, in an open-addressing table of 24-bit values with linear probing. The table has at
// least four slots per colour it may hold, so probes stay short; it is a few kilobytes and stays in
// the cache while the picture is scanned.
struct TExactPalette {
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    std::vector<uint32_t> Slots;
    std::vector<uint8_t> Index;
    std::vector<TRGB> Colours;
    int32_t Shift = 0;

    explicit TExactPalette(int32_t Limit) {
        const uint32_t size = std::bit_ceil(uint32_t(4 * (Limit + 1)));
        Slots.assign(size, kEmpty);
        Index.assign(size, 0);
        Shift = 32 - std::countr_zero(size);
    }

    // Multiplicative hashing spreads neighbouring colours over the table.
    uint32_t Slot(uint32_t key) const {
        const uint32_t mask = uint32_t(Slots.size() - 1);
        uint32_t s = (key * 0x9E3779B1u) >> Shift;
        while (Slots[s] != kEmpty && Slots[s] != key)
            s = (s + 1) & mask;
        return s;
    }

    // Collects the picture's colours; false as soon as there are more than Limit of them, so a photo
    // costs only the few pixels it takes to find Limit + 1 colours.
    bool Collect(TIEBaseBitmap* Picture, int32_t Limit) {
        int32_t count = 0;
        uint32_t last = kEmpty;
        for (int32_t y = 0; y < Picture->GetHeight(); ++y) {
            const auto* row = static_cast<const TRGB*>(Picture->GetScanLine(y));
            for (int32_t x = 0; x < Picture->GetWidth(); ++x) {
                const uint32_t key = Key(row[x]);
                if (key == last) continue;
                last = key;
                const uint32_t s = Slot(key);
                if (Slots[s] == key) continue;
                if (++count > Limit) return false;
                Slots[s] = key;
            }
        }
        return true;
    }

    // Entries in ascending order of 0xRRGGBB: the palette depends only on which colours the picture
    // has, not on where they lie, so a turned or flipped picture, or frames sharing their colours, get
    // the same palette, and the order does not depend on the table's layout.
    void WriteColorMap(TRGB* ColorMap, int32_t NColors) {
        std::vector<uint32_t> keys;
        for (uint32_t k : Slots)
            if (k != kEmpty) keys.push_back(k);
        std::sort(keys.begin(), keys.end());
        for (size_t i = 0; i < keys.size(); ++i) {
            Index[Slot(keys[i])] = uint8_t(i);
            Colours.push_back(CreateRGB(uint8_t(keys[i] >> 16), uint8_t(keys[i] >> 8), uint8_t(keys[i])));
        }
        std::copy(Colours.begin(), Colours.end(), ColorMap);
        std::fill(ColorMap + Colours.size(), ColorMap + NColors, TRGB{});
    }

    // A colour of the picture maps to its own entry; any other to the nearest entry by the sum of the
    // channel differences (the distance of NeuQuant's lookup), the first of equals on ties.
    int32_t Find(TRGB Color) const {
        const uint32_t s = Slot(Key(Color));
        if (Slots[s] != kEmpty) return Index[s];
        int32_t best = 0, bestd = 1000;
        for (size_t i = 0; i < Colours.size(); ++i) {
            const TRGB& c = Colours[i];
            const int32_t d = std::abs(c.r - Color.r) + std::abs(c.g - Color.g) + std::abs(c.b - Color.b);
            if (d < bestd) {
                bestd = d;
                best = int32_t(i);
            }
        }
        return best;
    }
};

TIEQuantizer::TIEQuantizer(TIEBaseBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t Quality,
                           int32_t) {
    Build(Picture, ColorMap, NColors, Quality, false);
}

// Only a framework bitmap can take the grey ramp; its pixels are read in place through a lent TIEBitmap.
TIEQuantizer::TIEQuantizer(TBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t Quality, int32_t) {
    TIEBitmap lent;
    lent.EncapsulateTBitmap(Picture);
    Build(&lent, ColorMap, NColors, Quality, NColors == 256 && _IsGrayScaleBitmap(Picture));
}

TIEQuantizer::~TIEQuantizer() {
    if (MedianCut) FreeMedianCutQuantizer(MedianCut);
}

// A picture with no more colours than asked for keeps them exactly: both approximating methods would
// merge or round some of them (NeuQuant's neurons need not settle on each colour, median cut keeps 5
// bits per channel).
void TIEQuantizer::Build(TIEBaseBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t Quality,
                         bool GreyPicture) {
    Method_ = NColors < 128 ? 1 : 0;
    Grey = NColors == 256 && GreyPicture;
    if (Grey) {
        for (int32_t i = 0; i < 256; ++i)
            ColorMap[i] = TRGB{uint8_t(i), uint8_t(i), uint8_t(i)};
        return;
    }
    const int32_t limit = std::clamp(NColors, 1, 256);
    auto exact = std::make_unique<TExactPalette>(limit);
    if (exact->Collect(Picture, limit)) {
        exact->WriteColorMap(ColorMap, limit);
        Exact = std::move(exact);
        return;
    }
    if (Method_ == 1) {
        MedianCut = CreateMedianCutQuantizer(Picture, ColorMap, NColors);
        return;
    }
    const int64_t pixels = int64_t(Picture->GetWidth()) * Picture->GetHeight();
    const int32_t factor = Quality < 0 ? TNeuQuant::SamplingFactorForSize(pixels)
                                       : TNeuQuant::SamplingFactorForQuality(std::min(Quality, 100));
    Neural = std::make_unique<TNeuQuant>(Picture, ColorMap, NColors, factor);
}

int32_t TIEQuantizer::GetRGBIndex(TRGB Color) const {
    if (Grey) return Color.r;
    if (Exact) return Exact->Find(Color);
    if (Neural) return Neural->Lookup(Color);
    if (MedianCut) return MedianCutFindIndex(MedianCut, Color);
    return 0;
}
