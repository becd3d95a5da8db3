// Device-independent bitmaps: allocation, the pixel formats (1, 4, 8, 16, 24 and 32 bits per pixel),
// colour tables, and moving rows between formats.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/gdi/GdiInternal.h"

namespace platform::detail {

namespace {

// NewBitmap rejects any bitmap whose stride times height exceeds this cap.
constexpr uint64_t kMaxBitmapBytes = uint64_t(1) << 32;

bool ValidBpp(int32_t bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

// Both helpers return 0 for an empty mask, because __builtin_ctz is undefined for zero. For the
// mask 0x03E0, Shift gives 5 and Width gives 5.
int32_t Shift(uint32_t mask) { return mask ? __builtin_ctz(mask) : 0; }
int32_t Width(uint32_t mask) { return mask ? __builtin_popcount(mask) : 0; }

// Widens a channel of `bits` bits to 8 by repeating its high bits.
uint32_t Widen(uint32_t v, int32_t bits) {
    // Wider channels keep their top eight bits. Narrower ones repeat the value until at least 8
    // bits are filled, then drop the surplus low bits. For 5 bits, v=25 fills to 825, shifted
    // right by 2 gives 206; for 1 bit, v=1 gives 0xFF.
    if (bits >= 8) return v >> (bits - 8);
    if (bits <= 0) return 0;
    uint32_t out = 0;
    for (int32_t filled = 0; filled < 8; filled += bits)
        out = (out << bits) | v;
    return (out >> (((8 + bits - 1) / bits) * bits - 8)) & 0xFF;
}

// Keeps the top w bits of each 8-bit channel of 0xRRGGBB and moves them to the mask's position.
// With the default 5-5-5 masks, 0xFF8000 packs to 0x7C00|0x0200 = 0x7E00.
uint32_t Pack16(const BitmapImpl& b, uint32_t rgb) {
    uint32_t out = 0;
    const uint32_t chan[3] = {(rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF};
    for (int i = 0; i < 3; ++i) {
        int32_t w = Width(b.masks[i]);
        out |= ((chan[i] >> (8 - std::min(w, 8))) << Shift(b.masks[i])) & b.masks[i];
    }
    return out;
}

// Does the reverse of Pack16, widening each field back to 8 bits: 0x7E00 unpacks to 0xFF8400,
// because green 16 widens to 132.
uint32_t Unpack16(const BitmapImpl& b, uint32_t raw) {
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t v = (raw & b.masks[i]) >> Shift(b.masks[i]);
        out |= Widen(v, Width(b.masks[i])) << (16 - 8 * i);
    }
    return out;
}

// Uses squared RGB distance. Ties keep the lower index because the comparison is strict, an exact
// match ends the scan early, and an empty table yields 0.
uint32_t Nearest(const std::vector<RGBQUAD>& colors, uint32_t rgb) {
    int32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, bl = rgb & 0xFF;
    uint32_t best = 0;
    int32_t bestDist = INT32_MAX;
    for (size_t i = 0; i < colors.size(); ++i) {
        int32_t dr = colors[i].rgbRed - r, dg = colors[i].rgbGreen - g, db = colors[i].rgbBlue - bl;
        int32_t d = dr * dr + dg * dg + db * db;
        if (d < bestDist) bestDist = d, best = uint32_t(i);
        if (d == 0) break;
    }
    return best;
}

} // namespace

// Rows are padded to a multiple of 4 bytes, and the product is taken in 64 bits. Width 3 at 24 bpp
// gives 12 bytes; width 10 at 1 bpp gives 4.
int32_t StrideOf(int32_t width, int32_t bpp) { return int32_t(((int64_t(width) * bpp + 31) / 32) * 4); }

// 16 bpp defaults to 5-5-5, 24 and 32 bpp to 8-8-8, and the indexed formats get zero masks.
void DefaultMasks(int32_t bpp, uint32_t masks[3]) {
    if (bpp == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else if (bpp == 32 || bpp == 24) {
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    } else {
        masks[0] = masks[1] = masks[2] = 0;
    }
}

// Monochrome: black and white. 4 bits: the sixteen standard colours. 8 bits: the 6x6x6 colour cube
// followed by a grey ramp.
void DefaultColors(int32_t bpp, std::vector<RGBQUAD>& colors) {
    // Indexed formats get 2^bpp entries, all black to start; deeper formats get an empty table.
    colors.assign(bpp <= 8 ? size_t(1) << bpp : 0, RGBQUAD{0, 0, 0, 0});
    if (bpp == 1) {
        colors[1] = {255, 255, 255, 0};
    } else if (bpp == 4) {
        static const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                         0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                         0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
        // Each entry is packed 0xRRGGBB and unpacked into the blue, green and red fields of
        // RGBQUAD.
        for (int i = 0; i < 16; ++i)
            colors[i] = {uint8_t(vga[i]), uint8_t(vga[i] >> 8), uint8_t(vga[i] >> 16), 0};
    } else if (bpp == 8) {
        int i = 0;
        // The six levels step by 51 to span 0 to 255, and entry r*36+g*6+b fills the first 216
        // slots.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    colors[i++] = {uint8_t(b * 51), uint8_t(g * 51), uint8_t(r * 51), 0};
        // The remaining 40 slots form a grey ramp from 8 to 242 in steps of 6.
        for (int k = 0; i < 256; ++i, ++k) {
            uint8_t v = uint8_t(8 + k * 6);
            colors[i] = {v, v, v, 0};
        }
    }
}

// Rejects negative sizes, unsupported depths and anything over the size cap. Storage is at least 4
// bytes, so a zero-sized bitmap still has a bits pointer. Supplied colours overwrite the defaults
// up to the table size; any extra entries are ignored.
BitmapImpl* NewBitmap(int32_t width, int32_t height, int32_t bpp, const RGBQUAD* colors, int32_t colorCount,
                      bool zeroed) {
    if (width < 0 || height < 0 || !ValidBpp(bpp)) return nullptr;
    int32_t stride = StrideOf(width, bpp);
    uint64_t bytes = uint64_t(stride) * uint64_t(height);
    if (bytes > kMaxBitmapBytes) return nullptr;
    auto* b = new (std::nothrow) BitmapImpl;
    if (!b) return nullptr;
    b->objectType = OBJ_BITMAP;
    b->width = width, b->height = height, b->bpp = bpp, b->stride = stride;
    b->storage = TZeroedBlock(size_t(std::max<uint64_t>(bytes, 4)), zeroed);
    if (!b->storage) {
        delete b;
        return nullptr;
    }
    b->bits = b->storage.get();
    DefaultColors(bpp, b->colors);
    DefaultMasks(bpp, b->masks);
    for (int32_t i = 0; colors && i < colorCount && i < int32_t(b->colors.size()); ++i)
        b->colors[i] = colors[i];
    return b;
}

namespace {

// The colour table or masks of a DIB header; false when the header describes nothing we draw.
bool ReadHeaderColors(const BITMAPINFO* info, uint32_t usage, int32_t bpp, std::vector<RGBQUAD>& colors,
                      uint32_t masks[3]) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The colour table or masks start immediately after the header, at biSize bytes.
    const auto* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    DefaultColors(bpp, colors);
    DefaultMasks(bpp, masks);
    // Three 32-bit masks are read, and any zero mask rejects the header.
    if (h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
        std::memcpy(masks, table, 12);
        return masks[0] && masks[1] && masks[2];
    }
    if (h.biCompression != BI_RGB) return false;
    if (bpp > 8) return true;
    // A nonzero biClrUsed smaller than the table limits the copy, leaving later entries at their
    // defaults; an 8-bit header with biClrUsed 16 copies 16 entries.
    uint32_t n = h.biClrUsed && h.biClrUsed < colors.size() ? h.biClrUsed : uint32_t(colors.size());
    if (usage == DIB_PAL_COLORS) return true; // indices into a palette we do not keep: default colours
    std::memcpy(colors.data(), table, n * sizeof(RGBQUAD));
    return true;
}

} // namespace

// The bitmap points straight at the caller's bits: it owns no storage and writes go into the
// caller's buffer, so that buffer must outlive it. A negative height means the rows are stored
// top-down.
std::unique_ptr<BitmapImpl> WrapBits(const BITMAPINFO* info, const void* bits, uint32_t usage) {
    if (!info || !bits) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || !ValidBpp(h.biBitCount) || h.biWidth < 0) return nullptr;
    auto b = std::make_unique<BitmapImpl>();
    b->objectType = OBJ_BITMAP;
    b->width = h.biWidth;
    b->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    b->topDown = h.biHeight < 0;
    b->bpp = h.biBitCount;
    b->stride = StrideOf(b->width, b->bpp);
    b->bits = static_cast<uint8_t*>(const_cast<void*>(bits));
    if (!ReadHeaderColors(info, usage, b->bpp, b->colors, b->masks)) return nullptr;
    return b;
}

// Returns 0xRRGGBB. The 24 and 32 bpp cases drop the top byte, and an index outside the colour
// table gives black.
uint32_t RawToRgb(const BitmapImpl& b, uint32_t raw) {
    switch (b.bpp) {
    case 32:
        return raw & 0xFFFFFF;
    case 24:
        return raw & 0xFFFFFF;
    case 16:
        return Unpack16(b, raw);
    default: {
        if (raw >= b.colors.size()) return 0;
        const RGBQUAD& q = b.colors[raw];
        return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
    }
    }
}

// The indexed formats search the table with Nearest; the 24 and 32 bpp cases pass the colour
// through without consulting the masks.
uint32_t RgbToRaw(const BitmapImpl& b, uint32_t rgb) {
    switch (b.bpp) {
    case 32:
    case 24:
        return rgb & 0xFFFFFF;
    case 16:
        return Pack16(b, rgb);
    default:
        return Nearest(b.colors, rgb);
    }
}

// No bounds checks: x0+n must stay within the row. 24 bpp stores blue, green, red in that order,
// giving 0xRRGGBB. At 4 bpp an even x sits in the high nibble, and at 1 bpp the most significant
// bit comes first, so x=9 reads byte 1 at shift 6.
void ReadRaw(const BitmapImpl& b, int32_t y, int32_t x0, int32_t n, uint32_t* out) {
    const uint8_t* row = b.Row(y);
    switch (b.bpp) {
    case 32:
        std::memcpy(out, row + size_t(x0) * 4, size_t(n) * 4);
        return;
    case 24:
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* p = row + size_t(x0 + i) * 3;
            out[i] = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        }
        return;
    case 16:
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* p = row + size_t(x0 + i) * 2;
            out[i] = p[0] | (uint32_t(p[1]) << 8);
        }
        return;
    case 8:
        for (int32_t i = 0; i < n; ++i)
            out[i] = row[x0 + i];
        return;
    case 4:
        for (int32_t i = 0; i < n; ++i) {
            int32_t x = x0 + i;
            out[i] = (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
        }
        return;
    default:
        for (int32_t i = 0; i < n; ++i) {
            int32_t x = x0 + i;
            out[i] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
        return;
    }
}

uint32_t GetRaw(const BitmapImpl& b, int32_t x, int32_t y) {
    uint32_t v;
    ReadRaw(b, y, x, 1, &v);
    return v;
}

// Gathers arbitrary columns from one row. The 16, 4 and 1 bpp formats fall back to a single-pixel
// ReadRaw per column.
void ReadRawMapped(const BitmapImpl& b, int32_t y, const int32_t* cols, int32_t n, uint32_t* out) {
    const uint8_t* row = b.Row(y);
    switch (b.bpp) {
    case 32: {
        const auto* p = reinterpret_cast<const uint32_t*>(row);
        for (int32_t i = 0; i < n; ++i)
            out[i] = p[cols[i]];
        return;
    }
    case 24:
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* p = row + size_t(cols[i]) * 3;
            out[i] = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        }
        return;
    case 8:
        for (int32_t i = 0; i < n; ++i)
            out[i] = row[cols[i]];
        return;
    default:
        for (int32_t i = 0; i < n; ++i)
            ReadRaw(b, y, cols[i], 1, out + i);
        return;
    }
}

// Mirrors ReadRaw. The 4 and 1 bpp cases read, modify and write the shared byte so that
// neighbouring pixels survive, and the written value is masked to the pixel width.
void WriteRaw(BitmapImpl& b, int32_t y, int32_t x0, int32_t n, const uint32_t* in) {
    uint8_t* row = b.Row(y);
    switch (b.bpp) {
    case 32:
        std::memcpy(row + size_t(x0) * 4, in, size_t(n) * 4);
        return;
    case 24:
        for (int32_t i = 0; i < n; ++i) {
            uint8_t* p = row + size_t(x0 + i) * 3;
            p[0] = uint8_t(in[i]), p[1] = uint8_t(in[i] >> 8), p[2] = uint8_t(in[i] >> 16);
        }
        return;
    case 16:
        for (int32_t i = 0; i < n; ++i) {
            uint8_t* p = row + size_t(x0 + i) * 2;
            p[0] = uint8_t(in[i]), p[1] = uint8_t(in[i] >> 8);
        }
        return;
    case 8:
        for (int32_t i = 0; i < n; ++i)
            row[x0 + i] = uint8_t(in[i]);
        return;
    case 4:
        for (int32_t i = 0; i < n; ++i) {
            int32_t x = x0 + i, sh = (x & 1) ? 0 : 4;
            row[x >> 1] = uint8_t((row[x >> 1] & ~(0xF << sh)) | ((in[i] & 0xF) << sh));
        }
        return;
    default:
        for (int32_t i = 0; i < n; ++i) {
            int32_t x = x0 + i;
            uint8_t bit = uint8_t(0x80 >> (x & 7));
            row[x >> 3] = (in[i] & 1) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
        }
        return;
    }
}

void PutRaw(BitmapImpl& b, int32_t x, int32_t y, uint32_t raw) { WriteRaw(b, y, x, 1, &raw); }

// Copies rows starting at column 0, so width must fit both bitmaps. When the format and its masks
// or table match, raw values are copied as they are. Otherwise each pixel goes through RGB, and
// for an indexed destination a cache that lasts the whole call saves repeating the Nearest scan
// for colours already seen.
void ConvertPixels(const BitmapImpl& src, int32_t sy, BitmapImpl& dst, int32_t dy, int32_t width,
                   int32_t rows) {
    // The buffer holds at least one element, so data() is valid even when width is 0.
    std::vector<uint32_t> buf(size_t(std::max(width, 1)));
    std::unordered_map<uint32_t, uint32_t> cache;
    bool same = src.bpp == dst.bpp && (src.bpp > 8 ? std::equal(src.masks, src.masks + 3, dst.masks)
                                                   : std::memcmp(src.colors.data(), dst.colors.data(),
                                                                 src.colors.size() * sizeof(RGBQUAD)) == 0);
    for (int32_t r = 0; r < rows; ++r) {
        ReadRaw(src, sy + r, 0, width, buf.data());
        if (!same) {
            for (int32_t i = 0; i < width; ++i) {
                uint32_t rgb = RawToRgb(src, buf[i]);
                if (!dst.Indexed()) {
                    buf[i] = RgbToRaw(dst, rgb);
                    continue;
                }
                auto it = cache.find(rgb);
                if (it == cache.end()) it = cache.emplace(rgb, RgbToRaw(dst, rgb)).first;
                buf[i] = it->second;
            }
        }
        WriteRaw(dst, dy + r, 0, width, buf.data());
    }
}

} // namespace platform::detail
