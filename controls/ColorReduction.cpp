// Colour reduction to a bitmap file image: the platform converts to 1 and 4 bits; 8 bits are mapped here
// from a 24-bit copy, writing each pixel's index over its own 24-bit row in place.
#include "controls/ColorReduction.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "controls/FcUtils.h"
#include "platform/rtl/SysUtils.h"

// The method ConvertBitmapToColorCount passes for 8-bit results; MapPixels treats this value, and
// any value it does not list, as the histogram method.
uint8_t DefaultMappingMethod = mmHistogram;

namespace {

using TPalette = std::array<RGBQUAD, 256>;

// Thrown when there is no bitmap or handle, when GetObject reports nothing, or when GetDIBits
// copies no line of a bitmap with rows.
[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }

// 0 for any other format: ReadBitmapInfo then keeps the bitmap's own depth, and ConvertBitmapToDIB
// takes the not-implemented path.
int32_t BitsOf(TPixelFormat PixelFormat) {
    switch (PixelFormat) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf24bit:
        return 24;
    default:
        return 0;
    }
}

// Rows are padded to whole 32-bit words, and the product is taken in 64 bits. Example: width 5 at
// 24 bits is (120 + 31) / 32 * 4 = 16 bytes; at 8 bits it is (40 + 31) / 32 * 4 = 8 bytes.
uint32_t StrideOf(int32_t Width, int32_t Bits) { return uint32_t((int64_t(Width) * Bits + 31) / 32 * 4); }

// For every 8-bit value, the index of the nearest level (the first one on a tie).
struct TNearestLevels {
    // Maps a channel value 0 to 255 to a position in one level list.
    std::array<uint8_t, 256> Index{};
    // Strict less-than keeps the lower level on a tie. Example with kLevels8: v = 18 is 18 from
    // both 0 and 36, so it maps to 0. With kLevels6, v = 100 maps to 2 (level 102).
    template <size_t N> explicit TNearestLevels(const std::array<uint8_t, N>& Levels) {
        for (int32_t v = 0; v < 256; ++v) {
            int32_t best = 0;
            for (int32_t i = 1; i < int32_t(N); ++i)
                if (std::abs(v - Levels[size_t(i)]) < std::abs(v - Levels[size_t(best)])) best = i;
            Index[size_t(v)] = uint8_t(best);
        }
    }
};

constexpr std::array<uint8_t, 4> kLevels4{0, 85, 170, 255};
constexpr std::array<uint8_t, 6> kLevels6{0, 51, 102, 153, 204, 255};
constexpr std::array<uint8_t, 7> kLevels7{0, 43, 85, 128, 170, 213, 255};
constexpr std::array<uint8_t, 8> kLevels8{0, 36, 73, 109, 146, 182, 219, 255};
const TNearestLevels kNearest4(kLevels4), kNearest6(kLevels6), kNearest7(kLevels7), kNearest8(kLevels8);

// The 24-bit rows being mapped: each row's 8-bit indices are written over its own start.
struct TPixels {
    // Row y's 8-bit output starts at y * Stride8 and its input at y * Stride24; since Stride8 <=
    // Stride24 and x <= 3x, each index lands at or before bytes not yet read. Once mapping is
    // done, the first Stride8 * Height bytes hold the 8-bit image.
    uint8_t* Bits;
    int32_t Width, Height;
    uint32_t Stride24, Stride8;
    uint8_t* Row24(int32_t y) const { return Bits + size_t(y) * Stride24; }
    uint8_t* Row8(int32_t y) const { return Bits + size_t(y) * Stride8; }
    // Calls Map(blue, green, red, x, y) for each pixel in stored order and writes its result in place.
    template <typename F> void MapInPlace(F&& Map) const {
        for (int32_t y = 0; y < Height; ++y) {
            const uint8_t* src = Row24(y);
            uint8_t* dst = Row8(y);
            for (int32_t x = 0; x < Width; ++x, src += 3)
                dst[x] = Map(src[0], src[1], src[2], x, y);
        }
    }
};

// Method 0: a hash table of at most 2049 masked colours; a 2050th colour takes one more bit off a
// channel mask and the count starts over.
class THistogram {
  public:
    // Each failed count clears the table and retries with one bit fewer on one channel, until
    // every masked colour fits. Returning 0 leaves biClrImportant as the 8-bit header had it.
    int32_t Map(const TPixels& P, TPalette& Palette) {
        while (!Count(P))
            DropBit();
        ChoosePalette(Palette);
        MapRest(Palette);
        P.MapInPlace([&](uint8_t b, uint8_t g, uint8_t r, int32_t, int32_t) {
            return FEntries[Find(uint8_t(b & FMask[2]), uint8_t(g & FMask[1]), uint8_t(r & FMask[0]))].Index;
        });
        return 0;
    }

  private:
    // kSlots is larger than kMaxEntries, so an empty slot always remains and the linear probe in
    // Slot ends.
    static constexpr int32_t kMaxEntries = 2049, kSlots = 5191;
    struct TEntry {
        uint8_t Blue, Green, Red;
        uint32_t Count;
        uint8_t Index;
        bool Chosen;
    };
    // The slot holding the colour, or the empty slot where it belongs.
    int32_t Slot(uint8_t b, uint8_t g, uint8_t r) const {
        // The product of sums, at most 510 cubed, fits in int32_t before the modulo. A collision
        // probes the next slot and wraps to 0 at kSlots.
        int32_t s = int32_t(uint32_t((r + g) * (b + g) * (r + b)) % kSlots);
        for (;;) {
            const uint16_t e = FIndex[size_t(s)];
            // 0xFFFF marks an empty slot; Count fills every slot with it before each pass.
            if (e == 0xFFFF) return s;
            const TEntry& t = FEntries[e];
            if (t.Blue == b && t.Green == g && t.Red == r) return s;
            if (++s == kSlots) s = 0;
        }
    }
    // Map calls this only after a successful Count under the same masks, so every masked pixel
    // colour is present.
    uint16_t Find(uint8_t b, uint8_t g, uint8_t r) const { return FIndex[size_t(Slot(b, g, r))]; }
    // Counts masked colours in stored row order. It returns false as soon as a new colour would be
    // the 2050th entry, leaving the count incomplete.
    bool Count(const TPixels& P) {
        FEntries.clear();
        FIndex.fill(0xFFFF);
        for (int32_t y = 0; y < P.Height; ++y) {
            const uint8_t* px = P.Row24(y);
            for (int32_t x = 0; x < P.Width; ++x, px += 3) {
                const uint8_t b = px[0] & FMask[2], g = px[1] & FMask[1], r = px[2] & FMask[0];
                const int32_t s = Slot(b, g, r);
                if (FIndex[size_t(s)] != 0xFFFF) {
                    ++FEntries[FIndex[size_t(s)]].Count;
                    continue;
                }
                if (int32_t(FEntries.size()) == kMaxEntries) return false;
                FIndex[size_t(s)] = uint16_t(FEntries.size());
                FEntries.push_back({b, g, r, 1, 0, false});
            }
        }
        return true;
    }
    // Bits go from blue, red, green, blue, ... (red mask, green mask, blue mask).
    void DropBit() {
        // Masks compare as numbers, so the channel with the most bits still set is picked, with
        // blue first on a full tie. From 255/255/255, blue becomes 254, then red 254, then green
        // 254, then blue 252. Shifting left drops a low bit.
        uint8_t& m = FMask[0] < FMask[1] ? FMask[1] : FMask[0] > FMask[2] ? FMask[0] : FMask[2];
        m = uint8_t(m << 1);
    }
    void ChoosePalette(TPalette& Palette) {
        // Slots past the chosen colours stay grey 128.
        Palette.fill({128, 128, 128, 0});
        std::vector<uint32_t> left(FEntries.size());
        for (size_t i = 0; i < FEntries.size(); ++i)
            left[i] = FEntries[i].Count;
        // Takes up to 256 entries by count, largest first; max_element returns the first maximum,
        // so on equal counts the colour met earlier in the image wins. Zeroing left[best] keeps an
        // entry from being taken twice, since every count is at least 1.
        for (size_t i = 0; i < 256 && i < FEntries.size(); ++i) {
            const size_t best = size_t(std::max_element(left.begin(), left.end()) - left.begin());
            TEntry& e = FEntries[best];
            Palette[i] = {e.Blue, e.Green, e.Red, 0};
            e.Index = uint8_t(i), e.Chosen = true;
            left[best] = 0;
        }
    }
    // Only when more than 256 colours were counted does anything remain here; each leftover takes
    // the palette entry at the least squared RGB distance, the lowest index on a tie.
    void MapRest(const TPalette& Palette) {
        for (TEntry& e : FEntries) {
            if (e.Chosen) continue;
            int32_t best = 0, bestDistance = INT32_MAX;
            for (int32_t i = 0; i < 256; ++i) {
                const RGBQUAD& q = Palette[size_t(i)];
                const int32_t db = e.Blue - q.rgbBlue, dg = e.Green - q.rgbGreen, dr = e.Red - q.rgbRed;
                const int32_t d = db * db + dg * dg + dr * dr;
                if (d < bestDistance) best = i, bestDistance = d;
            }
            e.Index = uint8_t(best);
        }
    }
    std::vector<TEntry> FEntries;
    std::array<uint16_t, kSlots> FIndex{};
    // Index 0 is red, 1 green and 2 blue, as Count and Map apply them.
    uint8_t FMask[3] = {255, 255, 255};
};

// Method 1: boxes over the 4096 colours of 4 bits per channel, each split at the pixel-count median of
// its widest channel.
class TMedianCut {
  public:
    // Returns the number of boxes.
    int32_t Map(const TPixels& P, TPalette& Palette) {
        // One 12-bit colour per pixel in stored order, so MapInPlace, which walks the same order,
        // can consume it with the running at.
        std::vector<uint16_t> colorOf(size_t(P.Width) * size_t(P.Height));
        size_t at = 0;
        for (int32_t y = 0; y < P.Height; ++y) {
            const uint8_t* px = P.Row24(y);
            for (int32_t x = 0; x < P.Width; ++x, px += 3) {
                // The top 4 bits of red, green and blue. Example: r = 0xF0, g = 0x80, b = 0x10
                // gives 15 * 256 + 8 * 16 + 1 = 3841.
                const uint16_t c = uint16_t((px[2] >> 4) * 256 + (px[1] >> 4) * 16 + (px[0] >> 4));
                ++FEntries[c].Count;
                colorOf[at++] = c;
            }
        }
        FirstBox(uint32_t(P.Width) * uint32_t(P.Height));
        // Stops at 256 boxes, so box numbers fit a byte, or earlier when no box holds two colours.
        while (FBoxes.size() < 256 && Split()) {
        }
        MakePalette(Palette);
        at = 0;
        P.MapInPlace(
            [&](uint8_t, uint8_t, uint8_t, int32_t, int32_t) { return FEntries[colorOf[at++]].Index; });
        // The box count becomes the header's biClrImportant.
        return int32_t(FBoxes.size());
    }

  private:
    struct TEntry {
        uint32_t Count = 0;
        uint8_t Index = 0;
    };
    struct TBox {
        // Low and Extent are in 8-bit units; the first box spans 0 to 255 on each channel.
        uint8_t Low[3] = {0, 0, 0}, Extent[3] = {255, 255, 255};
        std::vector<uint16_t> Entries;
        uint32_t Total = 0;
    };
    // Channel c (0 red, 1 green, 2 blue) of colour entry e, 0 to 15.
    static uint8_t Value(uint16_t e, int32_t c) { return uint8_t((e >> (8 - 4 * c)) & 15); }
    void FirstBox(uint32_t Total) {
        TBox box;
        for (uint16_t e = 0; e < 4096; ++e)
            if (FEntries[e].Count > 0) box.Entries.push_back(e);
        box.Total = Total;
        FBoxes.push_back(std::move(box));
    }
    bool Split() {
        // Only boxes with at least two colours can split. Strict greater-than keeps the earliest
        // box, and red before green before blue, on equal extents.
        int32_t boxIndex = -1, channel = 0, widest = -1;
        for (size_t b = 0; b < FBoxes.size(); ++b) {
            if (FBoxes[b].Entries.size() < 2) continue;
            for (int32_t c = 0; c < 3; ++c)
                if (FBoxes[b].Extent[c] > widest)
                    widest = FBoxes[b].Extent[c], boxIndex = int32_t(b), channel = c;
        }
        if (boxIndex < 0) return false;
        TBox& old = FBoxes[size_t(boxIndex)];
        std::stable_sort(old.Entries.begin(), old.Entries.end(),
                         [&](uint16_t a, uint16_t b) { return Value(a, channel) < Value(b, channel); });
        // Moves colours into the lower part while the running pixel count stays within half the
        // box. At least one colour is kept for each side. Example: counts 10, 3, 2 give half 7;
        // the 10 alone exceeds it, so the lower part takes just that colour (sum 10) and the upper
        // takes 3 and 2 (total 5).
        const uint32_t half = old.Total / 2;
        size_t lower = 0;
        uint32_t sum = 0;
        while (lower + 1 < old.Entries.size() && sum + FEntries[old.Entries[lower]].Count <= half)
            sum += FEntries[old.Entries[lower++]].Count;
        if (lower == 0) sum = FEntries[old.Entries[lower++]].Count;
        TBox upper;
        std::copy(old.Low, old.Low + 3, upper.Low);
        std::copy(old.Extent, old.Extent + 3, upper.Extent);
        upper.Entries.assign(old.Entries.begin() + std::ptrdiff_t(lower), old.Entries.end());
        upper.Total = old.Total - sum;
        // After the stable sort the upper side's first value is at least the lower side's last.
        // Example: from Low 0, Extent 255 with values 3 and 9, lowValue is 48 and highValue 144;
        // upper gets Low 144, Extent 111, and the old box gets Extent 48.
        const uint8_t lowValue = uint8_t(Value(old.Entries[lower - 1], channel) * 16);
        const uint8_t highValue = uint8_t(Value(old.Entries[lower], channel) * 16);
        upper.Low[channel] = highValue;
        upper.Extent[channel] = uint8_t(old.Low[channel] + old.Extent[channel] - highValue);
        old.Extent[channel] = uint8_t(lowValue - old.Low[channel]);
        old.Entries.resize(lower);
        old.Total = sum;
        FBoxes.push_back(std::move(upper));
        return true;
    }
    // Each colour's index becomes its box number. The entry is the unweighted mean of the box's
    // distinct 4-bit colours times 16, rounded up. Example: red values 3 and 4 give (112 + 15) / 2
    // = 63. Means of at most 16 on all channels keep the black fill.
    void MakePalette(TPalette& Palette) {
        Palette.fill({0, 0, 0, 0});
        for (size_t b = 0; b < FBoxes.size(); ++b) {
            const TBox& box = FBoxes[b];
            if (box.Entries.empty()) continue;
            int32_t sum[3] = {0, 0, 0};
            for (uint16_t e : box.Entries) {
                for (int32_t c = 0; c < 3; ++c)
                    sum[c] += Value(e, c);
                FEntries[e].Index = uint8_t(b);
            }
            const int32_t n = int32_t(box.Entries.size());
            int32_t v[3];
            for (int32_t c = 0; c < 3; ++c)
                v[c] = (16 * sum[c] + 15) / n;
            if (v[0] <= 16 && v[1] <= 16 && v[2] <= 16) continue;
            Palette[b] = {uint8_t(v[2]), uint8_t(v[1]), uint8_t(v[0]), 0};
        }
    }
    // Indexed by the 12-bit colour built in Map.
    std::array<TEntry, 4096> FEntries{};
    std::vector<TBox> FBoxes;
};

// A colour cube of R x G x B levels: the palette lists red, then green, then blue levels (blue fastest),
// the rest grey 128 in all four bytes; a pixel is the entry of its nearest levels. Returns the entries.
template <size_t R, size_t G, size_t B>
int32_t MapCube(const TPixels& P, TPalette& Palette, const std::array<uint8_t, R>& Red,
                const TNearestLevels& NearRed, const std::array<uint8_t, G>& Green,
                const TNearestLevels& NearGreen, const std::array<uint8_t, B>& Blue,
                const TNearestLevels& NearBlue) {
    // The fill writes 128 into all four bytes; the cube entries then overwrite the first R * G * B
    // slots with 0 in the fourth byte.
    Palette.fill({128, 128, 128, 128});
    size_t i = 0;
    for (uint8_t r : Red)
        for (uint8_t g : Green)
            for (uint8_t b : Blue)
                Palette[i++] = {b, g, r, 0};
    P.MapInPlace([&](uint8_t b, uint8_t g, uint8_t r, int32_t, int32_t) {
        // Example for the 7 x 8 x 4 cube: r = 130 takes red level 3 (128), g = 200 takes green
        // level 5 (182 is 18 away, 219 is 19), b = 90 takes blue level 1 (85), giving 3 * 32 + 5 *
        // 4 + 1 = 117.
        return uint8_t(NearRed.Index[r] * G * B + NearGreen.Index[g] * B + NearBlue.Index[b]);
    });
    return int32_t(R * G * B);
}

void MapTripel(const TPixels& P, TPalette& Palette) {
    // Entries 0 to 63 are reds, 64 to 127 greens, 128 to 191 blues (RGBQUAD holds blue first), and
    // 192 to 255 stay black.
    Palette.fill({0, 0, 0, 0});
    for (uint8_t k = 0; k < 64; ++k) {
        Palette[k] = {0, 0, uint8_t(4 * k), 0};
        Palette[64 + k] = {0, uint8_t(4 * k), 0, 0};
        Palette[128 + k] = {uint8_t(4 * k), 0, 0, 0};
    }
    // Each pixel keeps one channel at a quarter of its value, chosen by (x + y) % 3 along
    // diagonals. Example: x = 1, y = 1, b = 200 gives 200 / 4 + 128 = 178.
    P.MapInPlace([](uint8_t b, uint8_t g, uint8_t r, int32_t x, int32_t y) {
        switch ((y + x) % 3) {
        case 0:
            return uint8_t(r / 4);
        case 1:
            return uint8_t(g / 4 + 64);
        default:
            return uint8_t(b / 4 + 128);
        }
    });
}

void MapGrey(const TPixels& P, TPalette& Palette) {
    for (int32_t i = 0; i < 256; ++i)
        Palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    P.MapInPlace([](uint8_t b, uint8_t g, uint8_t r, int32_t, int32_t) {
        // The weights sum to 256, so white maps to (256 * 255) / 256 = 255 and every result fits a
        // byte.
        return uint8_t((77 * r + 150 * g + 29 * b) / 256);
    });
}

// Runs the method over the pixels; returns the important-colour count it defines (0: leave the header's).
int32_t MapPixels(uint8_t Method, const TPixels& P, TPalette& Palette) {
    // The histogram and median-cut objects live only for this call. The cube methods return their
    // entry counts, 224 and 216.
    switch (Method) {
    case mmMedianCut:
        return std::make_unique<TMedianCut>()->Map(P, Palette);
    case mmCube784:
        return MapCube(P, Palette, kLevels7, kNearest7, kLevels8, kNearest8, kLevels4, kNearest4);
    case mmCube666:
        return MapCube(P, Palette, kLevels6, kNearest6, kLevels6, kNearest6, kLevels6, kNearest6);
    case mmTripel:
        MapTripel(P, Palette);
        return 0;
    case mmGreyscale:
        MapGrey(P, Palette);
        return 0;
    default:
        return std::make_unique<THistogram>()->Map(P, Palette);
    }
}

TMemoryStream* ReduceTo8Bits(TBitmap* Bitmap, uint8_t Method) {
    // The 24-bit image follows the 14-byte file header; the pixel rows come right after its info
    // header.
    std::vector<uint8_t> file24 = GetDIBFile(Bitmap->GetHandle(), Bitmap->GetPalette(), pf24bit);
    BITMAPINFOHEADER h24;
    std::memcpy(&h24, file24.data() + 14, sizeof h24);
    if (h24.biBitCount != 24) ShowNotImplemented();
    BITMAPINFOHEADER h8;
    // The 8-bit header comes from the bitmap itself. Its height is made positive to match the
    // bottom-up rows GetDIBFile asks for.
    ReadBitmapInfo(Bitmap->GetHandle(), h8, pf8bit);
    h8.biHeight = std::abs(h8.biHeight);
    TPixels p{file24.data() + 14 + h24.biSize, h24.biWidth, h24.biHeight, StrideOf(h24.biWidth, 24),
              StrideOf(h24.biWidth, 8)};
    TPalette palette;
    const int32_t important = MapPixels(Method, p, palette);
    if (important > 0) h8.biClrImportant = uint32_t(important);
    // 14 + 40 + 1024 = 1078 bytes precede the pixels. Example: width 5 and height 3 give 8 * 3 =
    // 24 image bytes, so 1102 bytes in all.
    const uint32_t offBits = 14 + 40 + 256 * 4, imageBytes = p.Stride8 * uint32_t(p.Height);
    // 0x4D42 is the bitmap file signature "BM" in little-endian order.
    BITMAPFILEHEADER fh{0x4D42, offBits + imageBytes, 0, 0, offBits};
    auto out = std::make_unique<TMemoryStream>();
    out->SetSize(int64_t(offBits) + imageBytes);
    out->WriteBuffer(&fh, sizeof fh);
    out->WriteBuffer(&h8, sizeof h8);
    out->WriteBuffer(palette.data(), 256 * 4);
    // The first imageBytes of the 24-bit buffer now hold the mapped 8-bit rows.
    out->WriteBuffer(p.Bits, int32_t(imageBytes));
    out->SetPosition(0);
    // The caller owns the returned stream, positioned at its start.
    return out.release();
}

} // namespace

void ReadBitmapInfo(HBITMAP Bitmap, BITMAPINFOHEADER& Header, TPixelFormat PixelFormat) {
    DIBSECTION ds{};
    // GetObject returns the bytes it filled. Only a whole DIBSECTION with a full info header is
    // taken as is; other bitmaps get a plain header from their BITMAP size.
    const int32_t got = GetObject(Bitmap, sizeof ds, &ds);
    if (got == 0) InvalidBitmap();
    if (got >= int32_t(sizeof ds) && ds.dsBmih.biSize >= 40)
        Header = ds.dsBmih;
    else
        Header = BITMAPINFOHEADER{40, ds.dsBm.bmWidth, ds.dsBm.bmHeight, 0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t bits = BitsOf(PixelFormat);
    // The bitmap's own depth, used when the format gives no bit count.
    const uint16_t own = uint16_t(ds.dsBm.bmPlanes * ds.dsBm.bmBitsPixel);
    // A header taken over at another depth describes its old rows: size and coding follow the new depth.
    if (bits != 0 && bits != Header.biBitCount)
        Header.biCompression = BI_RGB, Header.biSizeImage = 0, Header.biClrUsed = 0;
    Header.biSize = 40;
    Header.biPlanes = 1;
    Header.biBitCount = bits != 0 ? uint16_t(bits) : own;
    // A header kept at its own depth keeps its image size. Otherwise the size is computed, e.g.
    // width 5, height -3 at 24 bits gives 16 * 3 = 48.
    if (Header.biSizeImage == 0)
        Header.biSizeImage =
            StrideOf(Header.biWidth, Header.biBitCount) * uint32_t(std::abs(Header.biHeight));
}

std::vector<uint8_t> GetDIBFile(HBITMAP Bitmap, HPALETTE Palette, TPixelFormat PixelFormat) {
    BITMAPINFOHEADER h;
    ReadBitmapInfo(Bitmap, h, PixelFormat);
    h.biHeight = std::abs(h.biHeight);
    // A colour table of 2^bits entries for up to 8 bits, plus 12 bytes of masks when the coding is
    // BI_BITFIELDS.
    const uint32_t colors = h.biBitCount <= 8 ? 1u << h.biBitCount : 0;
    const uint32_t headerSize = 40 + 4 * colors + (h.biCompression == BI_BITFIELDS ? 12 : 0);
    const uint32_t offBits = 14 + headerSize;
    std::vector<uint8_t> file(size_t(offBits) + h.biSizeImage);
    const BITMAPFILEHEADER fh{0x4D42, uint32_t(file.size()), 0, 0, offBits};
    std::memcpy(file.data(), &fh, sizeof fh);
    std::memcpy(file.data() + 14, &h, sizeof h);
    // A given palette is selected and realised in the memory DC so GetDIBits resolves colours
    // against it; the old one is put back before the DC is deleted.
    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE old = Palette ? SelectPalette(dc, Palette, false) : nullptr;
    if (Palette) RealizePalette(dc);
    // GetDIBits reads the header written at offset 14 as its request and fills the colour table
    // and rows in place.
    const int32_t lines = GetDIBits(dc, Bitmap, 0, uint32_t(h.biHeight), file.data() + offBits,
                                    reinterpret_cast<BITMAPINFO*>(file.data() + 14), DIB_RGB_COLORS);
    if (Palette) SelectPalette(dc, old, false);
    DeleteDC(dc);
    // A bitmap of height 0 gets headers only instead of an error.
    if (lines == 0 && h.biHeight > 0) InvalidBitmap();
    return file;
}

TMemoryStream* ConvertBitmapToDIB(TBitmap* Bitmap, TPixelFormat PixelFormat, uint8_t Method) {
    if (!Bitmap || !Bitmap->GetHandle()) InvalidBitmap();
    // Same format: the bitmap's own saved stream is returned. Greyscale still maps, even when the
    // bitmap is already 8-bit.
    if (Bitmap->GetPixelFormat() == PixelFormat && Method != mmGreyscale) {
        auto out = std::make_unique<TMemoryStream>();
        Bitmap->SaveToStream(out.get());
        out->SetPosition(0);
        return out.release();
    }
    const int32_t bits = BitsOf(PixelFormat);
    if (bits == 0) ShowNotImplemented();
    if (bits == 8) return ReduceTo8Bits(Bitmap, Method);
    // 1 and 4 bits take the platform's nearest colours; 24 bits are the plain copy.
    std::vector<uint8_t> file = GetDIBFile(Bitmap->GetHandle(), Bitmap->GetPalette(), PixelFormat);
    auto out = std::make_unique<TMemoryStream>();
    out->WriteBuffer(file.data(), int32_t(file.size()));
    out->SetPosition(0);
    return out.release();
}

TMemoryStream* ConvertBitmapToColorCount(TBitmap* Bitmap, int32_t Colors) {
    // 1 or 2 colours give 1 bit, 3 to 16 give 4 bits, more give 8 bits mapped with
    // DefaultMappingMethod; AssignStrip's max(FSourceColors, 16) thus yields 4 bits, or 8 for 256.
    const TPixelFormat format = Colors <= 2 ? pf1bit : Colors <= 16 ? pf4bit : pf8bit;
    return ConvertBitmapToDIB(Bitmap, format, DefaultMappingMethod);
}
