// TIEBitmap over framework bitmaps: own or lent storage, row addresses, palettes, copies to and from
// framework bitmaps, conversions in framework storage, and scaled rendering into a 24-bit bitmap.
#include <algorithm>
#include <cstring>
#include <exception>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imagecore/iepixel.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"

namespace {

// The framework format that holds a pixel format (ie16g is held as 8 bits).
TPixelFormat FrameworkFormat(TIEPixelFormat f) {
    switch (f) {
    case ie1g:
        return pf1bit;
    case ie8p:
    case ie8g:
    case ie16g:
        return pf8bit;
    default:
        return pf24bit;
    }
}

// Entries are written blue, green, red through the canvas handle; count is clamped to 0..256 so
// the loop stays inside q.
void WriteColourTable(TBitmap* b, const TRGB* colours, int32_t count) {
    RGBQUAD q[256] = {};
    count = std::clamp(count, 0, 256);
    for (int32_t i = 0; i < count; ++i)
        q[i] = RGBQUAD{colours[i].b, colours[i].g, colours[i].r, 0};
    SetDIBColorTable(b->GetCanvas()->GetHandle(), 0, uint32_t(count), q);
}

// Spreads count greys evenly from 0: count 2 gives step 255, so 0 and 255; count 256 gives step 1,
// so 0 to 255; a count of 0 or 1 gives step 0.
void WriteGreyColourTable(TBitmap* b, int32_t count) {
    TRGB grey[256];
    const int32_t step = count > 1 ? 255 / (count - 1) : 0;
    for (int32_t i = 0; i < count; ++i)
        grey[i] = TRGB{uint8_t(i * step), uint8_t(i * step), uint8_t(i * step)};
    WriteColourTable(b, grey, count);
}

// Colour-table entries of an indexed framework bitmap; entries it lacks stay black.
void ReadColourTable(TBitmap* b, TRGB* out, int32_t count) {
    RGBQUAD q[256] = {};
    GetDIBColorTable(b->GetCanvas()->GetHandle(), 0, uint32_t(count), q);
    for (int32_t i = 0; i < count; ++i)
        out[i] = TRGB{q[i].rgbBlue, q[i].rgbGreen, q[i].rgbRed};
}

// Makes a framework bitmap hold the given format at the given size: the format and its colour table are
// settled on 1 x 1, so that no pixels are converted on the way, and the full size is then made at once.
// Its pixels are what fresh memory holds: every producer writes them all, so they are not filled with
// the brush colour first, as a resize would.
void Reformat(TBitmap* b, TIEPixelFormat f, int32_t w, int32_t h) {
    b->SetSize(1, 1);
    b->SetPixelFormat(FrameworkFormat(f));
    IESetSizeUnfilled(b, w, h);
    if (f == ie1g) WriteGreyColourTable(b, 2);
    if (f == ie8g || f == ie16g) WriteGreyColourTable(b, 256);
}

} // namespace

// A lent bitmap is only forgotten, since its owner frees it; an owned one is freed and the pointer
// cleared.
void TIEBitmap::ReleaseWrappedBitmap() {
    if (Encapsulated)
        WrappedBitmap = nullptr;
    else
        FreeAndNil(WrappedBitmap);
}

// Example: width 10 in ie24RGB gives 240 bits, rounded up to 8 words, so RowLen 32.
void TIEBitmap::RecomputeRowLen() {
    BitCount = IEPixelFormatBitCount[PixelFormat];
    RowLen = _BitmapRowLen(Width, BitCount);
}

// ie16g is stored as 8-bit grey. Reformatting makes new pixel memory, so the size is read back
// from the framework bitmap and the row table is rebuilt.
void TIEBitmap::FormatTBitmap(TIEPixelFormat Format) {
    if (Format == ie16g) Format = ie8g;
    PixelFormat = Format;
    if (!WrappedBitmap) WrappedBitmap = new TBitmap;
    Reformat(WrappedBitmap, Format, Width, Height);
    Width = WrappedBitmap->GetWidth();
    Height = WrappedBitmap->GetHeight();
    RecomputeRowLen();
    BuildBitmapScanlines();
}

void TIEBitmap::AllocateTBitmapStorage() { FormatTBitmap(PixelFormat); }

// Without a framework bitmap, the size is stored and a bitmap is made, with ienull becoming
// ie24RGB. Otherwise the framework's own resize keeps the format, and the row table is rebuilt for
// the new memory.
void TIEBitmap::SetTBitmapSize(int32_t NewWidth, int32_t NewHeight) {
    if (!WrappedBitmap) {
        Width = NewWidth;
        Height = NewHeight;
        FormatTBitmap(PixelFormat == ienull ? ie24RGB : PixelFormat);
        return;
    }
    WrappedBitmap->SetSize(NewWidth, NewHeight);
    Width = WrappedBitmap->GetWidth();
    Height = WrappedBitmap->GetHeight();
    RecomputeRowLen();
    BuildBitmapScanlines();
}

// Caches one address per row, row 0 first; with no bitmap or a zero width every entry stays null.
// It has to run again after each size or format change.
void TIEBitmap::BuildBitmapScanlines() {
    RowAddresses.assign(size_t(std::max(Height, 0)), nullptr);
    if (!WrappedBitmap || Width <= 0) return;
    for (int32_t r = 0; r < Height; ++r)
        RowAddresses[r] = static_cast<uint8_t*>(WrappedBitmap->GetScanLine(r));
}

void TIEBitmap::FreeBitmapScanlines() { RowAddresses.clear(); }

// The image is freed first, so a null bitmap leaves it empty. Other depths are converted to 24
// bits in the caller's own bitmap. Encapsulated keeps ReleaseWrappedBitmap from freeing it.
void TIEBitmap::EncapsulateTBitmap(TBitmap* Bitmap) {
    FreeImage();
    if (!Bitmap) return;
    const TPixelFormat f = Bitmap->GetPixelFormat();
    // Rows of any other depth would not match the row length of a 1- or 24-bit picture.
    if (f != pf1bit && f != pf24bit) Bitmap->SetPixelFormat(pf24bit);
    Width = Bitmap->GetWidth();
    Height = Bitmap->GetHeight();
    PixelFormat = f == pf1bit ? ie1g : ie24RGB;
    RecomputeRowLen();
    Location = ieTBitmap;
    Encapsulated = true;
    WrappedBitmap = Bitmap;
    BuildBitmapScanlines();
}

// Only an 8-bit paletted image in framework storage has a colour table to write.
void TIEBitmap::UpdateTBitmapPalette() {
    if (Location == ieTBitmap && WrappedBitmap && PaletteCount >= 1 && PixelFormat == ie8p)
        WriteColourTable(WrappedBitmap, Palette.data(), PaletteCount);
}

// Asking for the canvas moves the image into framework storage and creates the bitmap when none
// exists, so drawing reaches the image's pixels.
TCanvas* TIEBitmap::GetCanvas() {
    if (Location != ieTBitmap) SetLocation(ieTBitmap);
    if (!WrappedBitmap) FormatTBitmap(PixelFormat == ienull ? ie24RGB : PixelFormat);
    return WrappedBitmap->GetCanvas();
}

void TIEBitmap::ConvertTBitmapInPlace(TIEPixelFormat DestFormat) {
    if (DestFormat == ie16g) DestFormat = ie8g;
    if (DestFormat == PixelFormat) return;
    // The conversion runs in memory; the framework bitmap (the caller's, when lent) is then reformatted
    // and receives the converted rows, so that its depth always matches the format.
    TIEBitmap converted;
    converted.Location = ieMemory;
    converted.Allocate(Width, Height, PixelFormat);
    converted.CopyRowsFrom(*this, Height, RowLen);
    // The palette goes along so that an ie8p source can be converted through its colours.
    converted.Palette = Palette;
    converted.ConvertToPixelFormat(DestFormat);
    FormatTBitmap(DestFormat);
    Palette = converted.Palette;
    PaletteCount = converted.PaletteCount;
    CopyRowsFrom(converted, Height, std::min(RowLen, converted.RowLen));
    // Writes the new palette into the framework bitmap when the result is ie8p.
    UpdateTBitmapPalette();
}

// Copies size and format only, not pixels; an ie8p result gets 256 black palette entries.
void TIEBitmap::AssignFormatToTBitmap(TIEBitmap& Source) {
    Width = Source.Width;
    Height = Source.Height;
    FormatTBitmap(Source.PixelFormat);
    if (PixelFormat == ie8p) {
        Palette.assign(256, TRGB{});
        PaletteCount = 256;
    } else {
        Palette.clear();
        PaletteCount = 0;
    }
}

void TIEBitmap::AssignFromOther(TObject* Source) {
    if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) CopyFromTBitmap(bitmap);
}

// ienull gives a bitmap of the right size in whatever format it already had. Otherwise Reformat
// settles format, size and grey tables, and ie8p then gets its palette. ie16g rows keep byte 2x +
// 1 of each pixel to fit the 8-bit framework rows. The other formats share the row length and are
// copied whole.
void TIEBitmap::CopyToTBitmap(TBitmap* Bitmap) {
    if (!Bitmap) return;
    Bitmap->SetSize(1, 1);
    if (PixelFormat == ienull) {
        Bitmap->SetSize(Width, Height);
        return;
    }
    Reformat(Bitmap, PixelFormat, Width, Height);
    if (PixelFormat == ie8p) WriteColourTable(Bitmap, Palette.data(), PaletteCount);
    for (int32_t y = 0; y < Height; ++y) {
        auto* dst = static_cast<uint8_t*>(Bitmap->GetScanLine(y));
        auto* src = static_cast<const uint8_t*>(GetScanLine(y));
        if (PixelFormat == ie16g)
            for (int32_t x = 0; x < Width; ++x)
                dst[x] = src[2 * x + 1];
        else
            std::memcpy(dst, src, size_t(RowLen));
    }
}

namespace {

struct FrameworkSource {
    TIEPixelFormat format;
    int32_t paletteEntries;
};

// A monochrome 1-bit bitmap stays ie1g, while a coloured 1-bit one becomes a two-entry ie8p. 4 and
// 8 bits become ie8p with 16 and 256 entries, and the direct-colour depths become ie24RGB.
// pfDevice and pfCustom give ienull, which CopyFromTBitmap refuses.
FrameworkSource DescribeFramework(TBitmap* b) {
    switch (b->GetPixelFormat()) {
    case pf1bit:
        return b->GetMonochrome() ? FrameworkSource{ie1g, 0} : FrameworkSource{ie8p, 2};
    case pf4bit:
        return {ie8p, 16};
    case pf8bit:
        return {ie8p, 256};
    case pf15bit:
    case pf16bit:
    case pf24bit:
    case pf32bit:
        return {ie24RGB, 0};
    default:
        return {ienull, 0};
    }
}

// 1-bit and 4-bit rows become one palette-index byte per pixel, high nibble first, so pixel 3 is
// src[1] & 0x0F. 15-bit pixels are 5-5-5 and 16-bit ones 5-6-5, blue lowest, each channel shifted
// up to 8 bits, so 31 becomes 248. 32-bit drops the fourth byte, and other formats are copied as
// they stand.
void CopyFrameworkRow(TPixelFormat f, const uint8_t* src, uint8_t* dst, int32_t width, int32_t rowLen) {
    auto* out = reinterpret_cast<TRGB*>(dst);
    switch (f) {
    case pf1bit:
        for (int32_t x = 0; x < width; ++x)
            dst[x] = _GetPixelbw(src, x) ? 1 : 0;
        break;
    case pf4bit:
        for (int32_t x = 0; x < width; ++x)
            dst[x] = (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4;
        break;
    case pf15bit:
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v = uint32_t(src[2 * x] | src[2 * x + 1] << 8);
            out[x] =
                TRGB{uint8_t((v & 31) << 3), uint8_t(((v >> 5) & 31) << 3), uint8_t(((v >> 10) & 31) << 3)};
        }
        break;
    case pf16bit:
        for (int32_t x = 0; x < width; ++x) {
            uint32_t v = uint32_t(src[2 * x] | src[2 * x + 1] << 8);
            out[x] = TRGB{uint8_t((v & 31) << 3), uint8_t(((v >> 5) & 63) << 2), uint8_t((v >> 11) << 3)};
        }
        break;
    case pf32bit:
        for (int32_t x = 0; x < width; ++x)
            out[x] = TRGB{src[4 * x], src[4 * x + 1], src[4 * x + 2]};
        break;
    default:
        std::memcpy(dst, src, size_t(rowLen));
        break;
    }
}

} // namespace

// In framework storage the source is copied into the wrapped bitmap and forced to 1 or 24 bits,
// the only depths the row length is computed for.
void TIEBitmap::CopyFromTBitmap(TBitmap* Bitmap) {
    if (!Bitmap) return;
    if (Location == ieTBitmap) {
        if (!WrappedBitmap) WrappedBitmap = new TBitmap;
        IECopyBitmap(Bitmap, WrappedBitmap);
        if (WrappedBitmap->GetPixelFormat() != pf1bit && WrappedBitmap->GetPixelFormat() != pf24bit)
            WrappedBitmap->SetPixelFormat(pf24bit);
        Width = WrappedBitmap->GetWidth();
        Height = WrappedBitmap->GetHeight();
        PixelFormat = WrappedBitmap->GetPixelFormat() == pf1bit ? ie1g : ie24RGB;
        Palette.clear();
        PaletteCount = 0;
        RecomputeRowLen();
        BuildBitmapScanlines();
        Full = false;
        return;
    }
    FrameworkSource source = DescribeFramework(Bitmap);
    if (source.format == ienull) return;
    Allocate(Bitmap->GetWidth(), Bitmap->GetHeight(), source.format);
    if (source.paletteEntries) ReadColourTable(Bitmap, Palette.data(), source.paletteEntries);
    const TPixelFormat f = Bitmap->GetPixelFormat();
    // A monochrome 1-bit row already has the ie1g layout, so it is passed as pf24bit to take the
    // whole-row copy rather than being unpacked to indices.
    for (int32_t y = 0; y < Height; ++y)
        CopyFrameworkRow(f == pf1bit && source.format == ie1g ? pf24bit : f,
                         static_cast<const uint8_t*>(Bitmap->GetScanLine(y)),
                         static_cast<uint8_t*>(GetScanLine(y)), Width, RowLen);
    Full = false;
}

// Draws the source rectangle scaled onto the destination rectangle of a 24-bit bitmap, sampling
// the nearest pixel, clipped to the bitmap and to Clip.
void TIEBitmap::RenderToTBitmap(TBitmap* Bitmap, uint8_t** RowAddrs, const TRect* Clip, int32_t xDst,
                                int32_t yDst, int32_t dxDst, int32_t dyDst, int32_t xSrc, int32_t ySrc,
                                int32_t dxSrc, int32_t dySrc, bool UseAlpha, bool RepeatRows) {
    if (!Bitmap || dxDst == 0 || dyDst == 0 || Bitmap->GetPixelFormat() != pf24bit) return;
    if (PixelFormat != ie1g && PixelFormat != ie24RGB) return;
    try {
        const int32_t bitmapWidth = Bitmap->GetWidth(), bitmapHeight = Bitmap->GetHeight();
        // Steps are 14-bit fixed point: dySrc 100 onto dyDst 200 gives sy 8192, so destination row
        // yDst + 3 reads source row ySrc + (3 * 8192 >> 14) = ySrc + 1.
        const uint32_t sy = uint32_t(double(dySrc) / dyDst * 16384);
        const uint32_t sx = uint32_t(double(dxSrc) / dxDst * 16384);
        const int32_t lastRow = std::min(yDst + dyDst - 1, bitmapHeight - 1);
        const int32_t lastCol = std::min(xDst + dxDst - 1, bitmapWidth - 1);
        const TRect clip = Clip ? *Clip : TRect{-2147483646, -2147483646, 2147483646, 2147483646};
        // A full alpha channel is opaque everywhere, so blending is skipped.
        const bool blend = UseAlpha && AlphaChannel && !AlphaChannel->Full;
        const int32_t destRowLen = _BitmapRowLen(bitmapWidth, 24);
        // A given table holds the bitmap's row addresses, top row first, as the one built here would.
        auto destRow = [&](int32_t y) {
            return RowAddrs ? RowAddrs[y] : static_cast<uint8_t*>(Bitmap->GetScanLine(y));
        };
        int32_t lastSource = -1;
        uint8_t* lastDest = nullptr;
        for (int32_t y = std::max(yDst, std::max(clip.Top, 0)); y <= std::min(lastRow, clip.Bottom); ++y) {
            const int32_t sourceRow = ySrc + int32_t((uint32_t(y - yDst) * sy) >> 14);
            uint8_t* dest = destRow(y);
            // When enlarging, consecutive destination rows map to one source row. RepeatRows then
            // copies the whole previous row, columns outside the clip included, instead of
            // sampling again.
            if (RepeatRows && sourceRow == lastSource && lastDest) {
                std::memcpy(dest, lastDest, size_t(destRowLen));
            } else {
                RenderRow(dest, sourceRow, std::max(xDst, std::max(clip.Left, 0)),
                          std::min(lastCol, clip.Right), xDst, xSrc, sx, blend);
            }
            lastSource = sourceRow;
            lastDest = dest;
        }
    } catch (const std::exception&) {
        // A failed render leaves whatever was drawn; the display simply shows less.
    }
}

void TIEBitmap::RenderRow(uint8_t* Dest, int32_t SourceRow, int32_t xFirst, int32_t xLast, int32_t xDst,
                          int32_t xSrc, uint32_t sx, bool Blend) {
    if (xLast < xFirst) return;
    // The alpha row is copied first: a file-stored alpha channel's row would not survive the
    // picture's own row access.
    std::vector<uint8_t> alpha;
    if (Blend) {
        auto* a = static_cast<const uint8_t*>(AlphaChannel->GetScanLine(SourceRow));
        alpha.assign(a, a + AlphaChannel->RowLen);
    }
    auto* src = static_cast<const uint8_t*>(GetScanLine(SourceRow));
    auto* out = reinterpret_cast<TRGB*>(Dest);
    // Unscaled 24-bit rows without blending need no sampling: source column xSrc + (x - xDst)
    // onward is one copy.
    if (PixelFormat == ie24RGB && !Blend && sx == 16384) {
        std::memcpy(out + xFirst, src + int64_t(xSrc + (xFirst - xDst)) * 3, size_t(xLast - xFirst + 1) * 3);
        return;
    }
    for (int32_t x = xFirst; x <= xLast; ++x) {
        const int32_t s = xSrc + int32_t((uint32_t(x - xDst) * sx) >> 14);
        TRGB& d = out[x];
        if (PixelFormat == ie1g) {
            const bool set = _GetPixelbw(src, s) != 0;
            if (!Blend) {
                d = set ? TRGB{255, 255, 255} : TRGB{0, 0, 0};
                continue;
            }
            // The destination is taken as grey through its red channel, and a set pixel moves it
            // toward 255 and a clear one toward 0 by a/256. For example, v = 100 and a = 128 give
            // 177 when set and 50 when clear.
            const int32_t a = alpha[size_t(s)], v = d.r;
            const int32_t nv = set ? v + ((255 - v) * a) / 256 : v - (v * a + 255) / 256;
            d = TRGB{uint8_t(nv), uint8_t(nv), uint8_t(nv)};
        } else {
            const TRGB c = reinterpret_cast<const TRGB*>(src)[s];
            if (!Blend) {
                d = c;
                continue;
            }
            const int32_t a = alpha[size_t(s)];
            // floor((s - c) * a / 256) with an arithmetic shift, also for negative differences.
            auto mix = [a](int32_t dc, int32_t sc) { return uint8_t(dc + (((sc - dc) * a) >> 8)); };
            d = TRGB{mix(d.b, c.b), mix(d.g, c.g), mix(d.r, c.r)};
        }
    }
}
