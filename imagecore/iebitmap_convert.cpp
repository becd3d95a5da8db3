// TIEBitmap pixel-format conversions and Assign.
#include <algorithm>
#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"

namespace {

// A weighted grey with weights 21, 71 and 8 out of 100, so pure red (255, 0, 0) gives 5355 / 100 =
// 53.
uint32_t Grey8(TRGB c) { return (uint32_t(c.r) * 21 + uint32_t(c.g) * 71 + uint32_t(c.b) * 8) / 100; }

uint32_t Grey16(TRGB c) {
    // The same weighting on a 16-bit scale, where white gives 255 * 256 = 65280, not 65535. The
    // largest sum, 65,280,000, fits in 32 bits.
    return (uint32_t(c.r) * 256 * 212 + uint32_t(c.g) * 256 * 713 + uint32_t(c.b) * 256 * 75) / 1000;
}

uint16_t Load16(const uint8_t* row, int32_t x) {
    uint16_t v;
    std::memcpy(&v, row + int64_t(x) * 2, 2);
    return v;
}

void Store16(uint8_t* row, int32_t x, uint16_t v) { std::memcpy(row + int64_t(x) * 2, &v, 2); }

// A source pixel read as the grey level each conversion to 1 bit dithers (0..63).
uint32_t Dither64(TIEPixelFormat from, const uint8_t* src, const TRGB* palette, int32_t x) {
    switch (from) {
    case ie8p:
        return Grey8(palette[src[x]]) / 4;
    case ie8g:
        return src[x] / 4u;
    case ie16g:
        return Load16(src, x) / 1024u;
    case ie24RGB:
        return Grey8(reinterpret_cast<const TRGB*>(src)[x]) / 4;
    default:
        return 0;
    }
}

// The colour of a source pixel, used where the target needs a colour or a grey level.
TRGB SourceColour(TIEPixelFormat from, const uint8_t* src, const TRGB* palette, int32_t x) {
    // Formats not listed read as black.
    switch (from) {
    case ie1g:
        return _GetPixelbw(src, x) ? TRGB{255, 255, 255} : TRGB{0, 0, 0};
    case ie8p:
        return palette[src[x]];
    case ie8g:
        return TRGB{src[x], src[x], src[x]};
    case ie16g: {
        auto v = uint8_t(Load16(src, x) >> 8);
        return TRGB{v, v, v};
    }
    case ie24RGB:
        return reinterpret_cast<const TRGB*>(src)[x];
    default:
        return TRGB{};
    }
}

void ConvertTo1g(TIEPixelFormat from, const uint8_t* src, uint8_t* dst, const TRGB* palette, int32_t w,
                 int32_t y) {
    // A 1-bit source keeps its bits, so no dithering is applied.
    if (from == ie1g) {
        std::memcpy(dst, src, size_t(_BitmapRowLen(w, 1)));
        return;
    }
    for (int32_t x = 0; x < w; ++x)
        _SetPixelbw(dst, x, IEDitherBit(Dither64(from, src, palette, x), x, y));
}

void ConvertTo8g(TIEPixelFormat from, const uint8_t* src, uint8_t* dst, const TRGB* palette, int32_t w) {
    for (int32_t x = 0; x < w; ++x) {
        switch (from) {
        case ie1g:
            dst[x] = _GetPixelbw(src, x) ? 255 : 0;
            break;
        case ie8g:
            dst[x] = src[x];
            break;
        case ie16g:
            dst[x] = uint8_t(Load16(src, x) >> 8);
            break;
        default:
            dst[x] = uint8_t(Grey8(SourceColour(from, src, palette, x)));
            break;
        }
    }
}

void ConvertTo16g(TIEPixelFormat from, const uint8_t* src, uint8_t* dst, const TRGB* palette, int32_t w) {
    for (int32_t x = 0; x < w; ++x) {
        switch (from) {
        case ie1g:
            Store16(dst, x, _GetPixelbw(src, x) ? 65535 : 0);
            break;
        case ie8g:
            // Scaling by 256 maps 255 to 65280.
            Store16(dst, x, uint16_t(src[x] * 256));
            break;
        case ie16g:
            Store16(dst, x, Load16(src, x));
            break;
        default:
            Store16(dst, x, uint16_t(Grey16(SourceColour(from, src, palette, x))));
            break;
        }
    }
}

void ConvertTo24(TIEPixelFormat from, const uint8_t* src, uint8_t* dst, const TRGB* palette, int32_t w) {
    auto* out = reinterpret_cast<TRGB*>(dst);
    for (int32_t x = 0; x < w; ++x)
        out[x] = SourceColour(from, src, palette, x);
}

// Indices for ie8p from a one-channel source; the palette is set by the caller.
void ConvertTo8pIndices(TIEPixelFormat from, const uint8_t* src, uint8_t* dst, int32_t w) {
    for (int32_t x = 0; x < w; ++x) {
        switch (from) {
        case ie1g:
            dst[x] = _GetPixelbw(src, x) ? 1 : 0;
            break;
        case ie16g:
            dst[x] = uint8_t(Load16(src, x) >> 8);
            break;
        default:
            dst[x] = src[x];
            break;
        }
    }
}

// 256 colours chosen for the picture by the library's quantizer become the palette; each pixel becomes
// the index the quantizer gives its colour.
void QuantizeInto(TIEBitmap& source, TIEBitmap& dest) {
    // The source must be 24-bit, because its rows are read as TRGB. The palette is filled before
    // any row so that every written index has a colour.
    TRGB map[256] = {};
    const TIEQuantizer quantizer(&source, map, 256, -1, 0);
    std::copy_n(map, 256, dest.GetPaletteBuffer());
    for (int32_t y = 0; y < dest.GetHeight(); ++y) {
        auto* src = static_cast<const TRGB*>(source.GetScanLine(y));
        auto* dst = static_cast<uint8_t*>(dest.GetScanLine(y));
        for (int32_t x = 0; x < dest.GetWidth(); ++x)
            dst[x] = uint8_t(quantizer.GetRGBIndex(src[x]));
    }
}

} // namespace

// Framework bitmaps convert in place. Other storages move the old image into a local bitmap,
// allocate the new format in the same storage, convert, and free the old rows when it leaves
// scope.
void TIEBitmap::ConvertToPixelFormat(TIEPixelFormat DestFormat) {
    if (Location == ieTBitmap) {
        ConvertTBitmapInPlace(DestFormat);
        return;
    }
    TIEBitmap old;
    SwitchTo(&old);
    Allocate(old.Width, old.Height, DestFormat);
    ConvertRowsFrom(old);
    UpdateTBitmapPalette();
}

void TIEBitmap::ConvertRowsFrom(TIEBitmap& Source) {
    const TIEPixelFormat from = Source.PixelFormat;
    if (from == ienull || PixelFormat == ienull || Width <= 0 || Height <= 0) return;
    // The source palette is used to expand ie8p pixels into colours and grey levels.
    const TRGB* palette = Source.Palette.empty() ? nullptr : Source.Palette.data();
    if (PixelFormat == ie8p && from == ie24RGB) {
        QuantizeInto(Source, *this);
        return;
    }
    if (PixelFormat == ie8p) {
        // A 1-bit source sets only entries 0 and 1, so the other 254 keep the zeroed values
        // Allocate gave them.
        if (from == ie1g) {
            Palette[0] = TRGB{0, 0, 0};
            Palette[1] = TRGB{255, 255, 255};
        } else if (from == ie8g || from == ie16g) {
            for (int32_t i = 0; i < 256; ++i)
                Palette[i] = TRGB{uint8_t(i), uint8_t(i), uint8_t(i)};
        } else if (from == ie8p) {
            Palette = Source.Palette;
        }
    }
    for (int32_t y = 0; y < Height; ++y) {
        auto* src = static_cast<const uint8_t*>(Source.GetScanLine(y));
        auto* dst = static_cast<uint8_t*>(GetScanLine(y));
        switch (PixelFormat) {
        case ie1g:
            ConvertTo1g(from, src, dst, palette, Width, y);
            break;
        case ie8g:
            ConvertTo8g(from, src, dst, palette, Width);
            break;
        case ie16g:
            ConvertTo16g(from, src, dst, palette, Width);
            break;
        case ie24RGB:
            ConvertTo24(from, src, dst, palette, Width);
            break;
        case ie8p:
            ConvertTo8pIndices(from, src, dst, Width);
            break;
        case ienull:
            break;
        }
    }
}

void TIEBitmap::Assign(TObject* Source) {
    if (auto* source = dynamic_cast<TIEBitmap*>(Source)) {
        if (source == this) return;
        // A framework-bitmap target keeps its storage and takes the source format. Any other
        // target is reallocated at the source size and format.
        if (Location == ieTBitmap) {
            AssignFormatToTBitmap(*source);
        } else {
            FreeImage();
            Allocate(source->Width, source->Height, source->PixelFormat);
        }
        if (source->PixelFormat == ie16g && PixelFormat == ie8g)
            ConvertRowsFrom(*source);
        else
            CopyRowsFrom(*source, std::min(Height, source->Height), std::min(RowLen, source->RowLen));
        // The alpha channel is copied only into a bitmap that may own one. Its Full flag travels
        // with it, so blending can still be skipped.
        if (!IsAlpha && source->AlphaChannel) {
            TIEBitmap* alpha = GetAlphaChannel();
            alpha->Allocate(Width, Height, ie8g);
            alpha->CopyRowsFrom(*source->AlphaChannel, std::min(Height, source->AlphaChannel->Height),
                                std::min(alpha->RowLen, source->AlphaChannel->RowLen));
            alpha->Full = source->AlphaChannel->Full;
        }
        // Palettes are copied only when both sides have one, up to the shorter count.
        if (source->PaletteCount > 0 && PaletteCount > 0) {
            std::copy_n(source->Palette.begin(), std::min(PaletteCount, source->PaletteCount),
                        Palette.begin());
            UpdateTBitmapPalette();
        }
        Full = source->Full;
        return;
    }
    AssignFromOther(Source);
}
