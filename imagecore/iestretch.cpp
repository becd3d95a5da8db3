// Nearest-pixel stretches and row repacking.
#include "imagecore/iestretch.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imagecore/iedib.h"
#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"
#include "platform/vcl/Graphics.h"

namespace {

// Works out the source column of every destination column once, so each row reuses the same list
// instead of dividing per pixel; a negative DestWidth gives an empty list. For example, a source
// width of 3 and a destination width of 5 give columns 0, 0, 1, 1, 2.
std::vector<int32_t> SourceColumns(int32_t SourceWidth, int32_t DestWidth) {
    std::vector<int32_t> columns(size_t(std::max(DestWidth, 0)));
    for (int32_t x = 0; x < DestWidth; ++x)
        columns[x] = IENearestSource(x, SourceWidth, DestWidth);
    return columns;
}

// One destination row from one source row; bits beyond the last pixel of a 1-bit row stay as they were.
void StretchRow(const uint8_t* src, uint8_t* dst, int32_t bits, const std::vector<int32_t>& columns) {
    // The destination width is the length of the column list, so every case below writes exactly
    // that many pixels.
    const int32_t width = int32_t(columns.size());
    switch (bits) {
    // Each 1-bit pixel is read and written on its own, so neither row needs to start its pixels on
    // a byte boundary.
    case 1:
        for (int32_t x = 0; x < width; ++x)
            _SetPixelbw(dst, x, _GetPixelbw(src, columns[x]));
        break;
    case 8:
        for (int32_t x = 0; x < width; ++x)
            dst[x] = src[columns[x]];
        break;
    case 16: {
        auto* s = reinterpret_cast<const uint16_t*>(src);
        auto* d = reinterpret_cast<uint16_t*>(dst);
        for (int32_t x = 0; x < width; ++x)
            d[x] = s[columns[x]];
        break;
    }
    case 24:
        for (int32_t x = 0; x < width; ++x)
            std::memcpy(dst + x * 3, src + int64_t(columns[x]) * 3, 3);
        break;
    // Depths other than 1, 8, 16 and 24 leave the destination row untouched.
    default:
        break;
    }
}

// Rows of the destination that map to the same source row are copied from the previous destination
// row instead of being stretched again (the common case when enlarging).
template <typename SourceRow, typename DestRow>
void IEStretchRows(SourceRow sourceRow, DestRow destRow, int32_t bits, int32_t sw, int32_t sh, int32_t dw,
                   int32_t dh, int32_t destRowLen) {
    // With any empty side nothing is written, and IENearestSource is never asked to divide by a
    // zero size.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    std::vector<int32_t> columns = SourceColumns(sw, dw);
    int32_t lastSource = -1;
    uint8_t* lastDest = nullptr;
    for (int32_t y = 0; y < dh; ++y) {
        int32_t sy = IENearestSource(y, sh, dh);
        uint8_t* dst = destRow(y);
        // A repeated source row is copied as destRowLen bytes of the previous destination row;
        // 1-bit rows are always stretched again. For example, sh 2 and dh 4 give source rows 0, 0,
        // 1, 1, so destination rows 1 and 3 are copies.
        if (sy == lastSource && lastDest && bits != 1) {
            std::memcpy(dst, lastDest, size_t(destRowLen));
        } else {
            StretchRow(sourceRow(sy), dst, bits, columns);
        }
        lastSource = sy;
        lastDest = dst;
    }
}

} // namespace

// Every row is stretched on its own, with no reuse of repeated rows. Bit counts that StretchRow
// does not handle leave the destination unchanged, and mismatched formats return before anything
// is written.
void _IEBmpStretchEx(TIEBaseBitmap* Source, TIEBaseBitmap* Destination) {
    if (Source->GetPixelFormat() == ienull || Source->GetPixelFormat() != Destination->GetPixelFormat())
        return;
    std::vector<int32_t> columns = SourceColumns(Source->GetWidth(), Destination->GetWidth());
    int32_t sh = Source->GetHeight(), dh = Destination->GetHeight();
    for (int32_t y = 0; y < dh; ++y) {
        // Two different bitmaps: the source row stays valid while the destination row is fetched.
        auto* src = static_cast<const uint8_t*>(Source->GetScanLine(IENearestSource(y, sh, dh)));
        StretchRow(src, static_cast<uint8_t*>(Destination->GetScanLine(y)), Source->GetBitCount(), columns);
    }
}

namespace {

// Without a quantizer every colour maps to index 0.
int32_t IEQuantizerIndex(const TIEQuantizer* Quantizer, TRGB Color) {
    return Quantizer ? Quantizer->GetRGBIndex(Color) : 0;
}

// Gives unpadded row lengths. For example, width 5 gives 1 byte at 1 bit and 3 bytes at 4 bits.
// Depths not listed, 16 and 32 among them, give 0.
int32_t DestinationRowBytes(int32_t bits, int32_t width) {
    switch (bits) {
    case 1:
        return (width + 7) / 8;
    case 4:
        return (width + 1) / 2;
    case 8:
        return width;
    case 24:
        return width * 3;
    default:
        return 0;
    }
}

// An even index reads the high nibble and an odd index the low one, so i = 3 reads the low half of
// row[1].
uint8_t Nibble(const uint8_t* row, int32_t i) { return (i & 1) ? row[i >> 1] & 0x0F : row[i >> 1] >> 4; }

// The value is ORed in, so bits already in the byte stay set; the target byte must already be zero
// for the result to equal v.
void OrNibble(uint8_t* row, int32_t i, uint8_t v) { row[i >> 1] |= (i & 1) ? (v & 0x0F) : uint8_t(v << 4); }

} // namespace

// The result depends only on the destination depth and width. A pair with no case below writes
// nothing but still returns that length.
int32_t _ConvertXBitsToYBits(const uint8_t* Source, uint8_t* Destination, uint16_t SourceBits,
                             uint16_t DestinationBits, uint16_t Width, const TRGB* Palette,
                             int32_t PaletteHigh, const TIEQuantizer* Quantizer) {
    // Entries beyond the given palette read as black rather than from beyond its end.
    TRGB pal[256] = {};
    // PaletteHigh is the index of the last entry, so PaletteHigh + 1 entries are copied, clamped
    // to between 0 and 256.
    if (Palette) std::copy_n(Palette, std::clamp(PaletteHigh + 1, 0, 256), pal);
    const int32_t w = Width;
    const int32_t result = DestinationRowBytes(DestinationBits, w);
    auto* dst3 = reinterpret_cast<TRGB*>(Destination);
    // The two depths are combined into one key, so for example 8 bits to 24 bits selects case 824.
    switch (SourceBits * 100 + DestinationBits) {
    case 101:
    case 404:
    case 808:
    case 2424:
        std::memcpy(Destination, Source, size_t(result));
        break;
    case 104:
        for (int32_t i = 0; i < w; ++i)
            OrNibble(Destination, i, _GetPixelbw(Source, i) ? 1 : 0);
        break;
    case 108:
        for (int32_t i = 0; i < w; ++i)
            Destination[i] = _GetPixelbw(Source, i) ? 1 : 0;
        break;
    case 124:
        for (int32_t i = 0; i < w; ++i)
            dst3[i] = pal[_GetPixelbw(Source, i) ? 1 : 0];
        break;
    case 408:
        for (int32_t i = 0; i < w; ++i)
            Destination[i] = Nibble(Source, i);
        break;
    case 424:
        for (int32_t i = 0; i < w; ++i)
            dst3[i] = pal[Nibble(Source, i)];
        break;
    // The row is cleared first because pixels are ORed in. Pixel i lands at bit 7 - (i & 7) of
    // byte i >> 3, most significant bit first.
    case 801:
        std::memset(Destination, 0, size_t(result));
        for (int32_t i = 0; i < w; ++i)
            Destination[i >> 3] |= uint8_t(Source[i] << (7 - (i & 7)));
        break;
    case 824:
        for (int32_t i = 0; i < w; ++i)
            dst3[i] = pal[Source[i]];
        break;
    case 2404:
        for (int32_t i = 0; i < w; ++i)
            OrNibble(Destination, i,
                     uint8_t(IEQuantizerIndex(Quantizer, reinterpret_cast<const TRGB*>(Source)[i])));
        break;
    case 2408:
        for (int32_t i = 0; i < w; ++i)
            Destination[i] = uint8_t(IEQuantizerIndex(Quantizer, reinterpret_cast<const TRGB*>(Source)[i]));
        break;
    // Each four-byte pixel keeps its first three bytes and drops the fourth.
    case 3224:
        for (int32_t i = 0; i < w; ++i)
            std::memcpy(Destination + i * 3, Source + i * 4, 3);
        break;
    default:
        break;
    }
    return result;
}

void _IEBmpStretch(TBitmap* Source, TBitmap* Destination) {
    const TPixelFormat sourceFormat = Source->GetPixelFormat();
    if (sourceFormat != pf1bit && sourceFormat != pf24bit) {
        // Other depths are read as 24-bit rows from a converted copy rather than misread.
        std::unique_ptr<TBitmap> copy(IECloneBitmap(Source));
        copy->SetPixelFormat(pf24bit);
        _IEBmpStretch(copy.get(), Destination);
        return;
    }
    // The destination format is set before any of its rows are fetched, so that its rows and the
    // row length passed below match the source depth.
    Destination->SetPixelFormat(sourceFormat);
    const int32_t bits = sourceFormat == pf1bit ? 1 : 24;
    IEStretchRows([&](int32_t y) { return static_cast<const uint8_t*>(Source->GetScanLine(y)); },
                  [&](int32_t y) { return static_cast<uint8_t*>(Destination->GetScanLine(y)); }, bits,
                  Source->GetWidth(), Source->GetHeight(), Destination->GetWidth(), Destination->GetHeight(),
                  _BitmapRowLen(Destination->GetWidth(), bits));
}
