// TIEBitmap storage: allocation with the memory threshold and the temporary-file fallback, rows,
// size and location changes, the alpha channel and pixel access.
#include "imagecore/iebitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "imagecore/iemmf.h"
#include "imagecore/iepixel.h"
#include "platform/rtl/SysUtils.h"

namespace {

// File-stored rows are reached through a window of at least this size, so that walking the rows
// maps a new view only every few rows instead of at every row.
constexpr uint64_t kViewWindow = 1u << 20;

// The row length, padded to 4 bytes, of Width pixels of BitCount bits; 0 when the row or the block of
// Height rows is too large to be expressed, so that no block is ever allocated short.
int32_t ExpressibleRowLen(int32_t Width, int32_t Height, int32_t BitCount) {
    // Rows are padded to whole 32-bit words, for example Width 10 at 24 bits gives 240 + 31 = 271,
    // shifted down by 5 to 8 words, so 32 bytes. The whole block must also stay under half the
    // size_t range.
    const int64_t rowLen = ((int64_t(Width) * BitCount + 31) >> 5) << 2;
    if (rowLen > std::numeric_limits<int32_t>::max() ||
        uint64_t(rowLen) * uint64_t(Height) > std::numeric_limits<size_t>::max() / 2)
        return 0;
    return int32_t(rowLen);
}

} // namespace

// Every TIEBitmap holds a mapping object from construction on. SwitchTo keeps it that way by
// giving the source a fresh one, so the mapping pointer is never null.
TIEBitmap::TIEBitmap() : MemoryMapping(std::make_unique<TIEMemoryMapped>()) {
    MemoryThreshold = IEInMemoryThreshold();
}

// IsAlpha is set before Allocate, so GetAlphaChannel on this bitmap returns nil instead of
// creating a channel of its own. Location is set first so that AllocateImage picks the storage the
// owner asked for.
TIEBitmap::TIEBitmap(int32_t ImageWidth, int32_t ImageHeight, TIELocation ImageLocation) : TIEBitmap() {
    IsAlpha = true;
    Location = ImageLocation;
    Allocate(ImageWidth, ImageHeight, ie8g);
}

TIEBitmap::~TIEBitmap() { FreeImage(); }

// The current view is unmapped before the mapping is deallocated because it belongs to that
// mapping. Location, PixelFormat, IsAlpha and MemoryThreshold survive, so a later Allocate reuses
// the same storage kind.
void TIEBitmap::FreeImage() {
    AlphaChannel.reset();
    Palette.clear();
    PaletteCount = 0;
    UnmapCurrentView();
    MemoryMapping->DeAllocate();
    MemoryBits.reset();
    ReleaseWrappedBitmap();
    FreeBitmapScanlines();
    Width = Height = RowLen = BitCount = 0;
    Full = Encapsulated = false;
}

bool TIEBitmap::Allocate(int32_t ImageWidth, int32_t ImageHeight, TIEPixelFormat ImagePixelFormat) {
    return AllocateAs(ImageWidth, ImageHeight, ImagePixelFormat, true);
}

bool TIEBitmap::AllocateUncleared(int32_t ImageWidth, int32_t ImageHeight, TIEPixelFormat ImagePixelFormat) {
    return AllocateAs(ImageWidth, ImageHeight, ImagePixelFormat, false);
}

bool TIEBitmap::AllocateAs(int32_t ImageWidth, int32_t ImageHeight, TIEPixelFormat ImagePixelFormat,
                           bool Clear) {
    if (!Encapsulated) FreeImage();
    Width = ImageWidth;
    Height = ImageHeight;
    PixelFormat = ImagePixelFormat;
    AllocateImage(Clear);
    // AllocateImage calls FreeImage on an overflowing size, which zeroes Width and Height. That
    // makes this test report the refusal as false.
    return Width > 0 && Height > 0 && PixelFormat != ienull;
}

void TIEBitmap::AllocateImage(bool Clear) {
    // An empty image still records the depth of its format, so GetBitCount answers for an
    // unallocated bitmap.
    if (Width <= 0 || Height <= 0 || PixelFormat == ienull) {
        BitCount = IEPixelFormatBitCount[PixelFormat];
        RowLen = 0;
        return;
    }
    BitCount = IEPixelFormatBitCount[PixelFormat];
    RowLen = ExpressibleRowLen(Width, Height, BitCount);
    if (RowLen == 0) {
        // An image whose size cannot even be expressed is refused rather than allocated short.
        FreeImage();
        return;
    }
    // Every ie8p image starts with all 256 entries, zeroed. Conversions and copies then write into
    // them by index.
    if (PixelFormat == ie8p) {
        Palette.assign(256, TRGB{});
        PaletteCount = 256;
    }
    uint64_t size = uint64_t(RowLen) * uint64_t(Height);
    // File storage is used only for blocks that reach the memory threshold or 4 GiB. For example,
    // 1000 x 1000 at 24 bits is 3000-byte rows, or 3,000,000 bytes, which stays in memory under a
    // larger threshold.
    if (Location == ieFile && size < (uint64_t(1) << 32) && int64_t(size) < MemoryThreshold)
        Location = ieMemory;
    // When the temporary file cannot be allocated, memory is used instead. A failing memory block
    // then frees everything and raises EOutOfMemory.
    if (Location == ieFile && !AllocateFileStorage(size)) Location = ieMemory;
    if (Location == ieMemory) {
        MemoryBits = TZeroedBlock(size_t(size), Clear);
        if (!MemoryBits) {
            FreeImage();
            throw EOutOfMemory("Out of memory");
        }
    }
    if (Location == ieTBitmap) AllocateTBitmapStorage();
    Full = false;
}

bool TIEBitmap::AllocateFileStorage(uint64_t Size) { return MemoryMapping->AllocateFile("", Size); }

void* TIEBitmap::GetScanLine(int32_t Row) {
    switch (Location) {
    case ieMemory:
        // Memory rows are stored bottom-up, so with Height 100, row 0 (the top) starts at 99 *
        // RowLen.
        return MemoryBits ? MemoryBits.get() + int64_t(Height - 1 - Row) * RowLen : nullptr;
    case ieFile:
        // File rows are stored top-down at Row * RowLen, unlike the memory block.
        return MapRow(Row);
    case ieTBitmap:
        return RowAddresses.empty() ? nullptr : RowAddresses[Row];
    }
    return nullptr;
}

// The current view is reused while the whole row lies inside it. Otherwise a new view starts at
// the row's offset rounded down by masking with IEMapGranularity - 1.
void* TIEBitmap::MapRow(int32_t Row) {
    if (!MemoryMapping->IsAllocated()) return nullptr;
    uint64_t offset = uint64_t(Row) * uint64_t(RowLen);
    if (CurrentView && offset >= CurrentViewBase && offset + RowLen <= CurrentViewBase + CurrentViewSize)
        return CurrentView + (offset - CurrentViewBase);
    UnmapCurrentView();
    uint64_t fileSize = uint64_t(RowLen) * uint64_t(Height);
    uint64_t base = offset & ~(IEMapGranularity - 1);
    // The view covers at least the row, and otherwise up to 1 MiB or the rest of the file. For
    // example, with a granularity of 65536 and RowLen 3000, row 500 has offset 1,500,000 and base
    // 1,441,792, so the view holds at least 61,208 bytes.
    uint64_t size = std::max(offset - base + RowLen, std::min(fileSize - base, kViewWindow));
    CurrentView = static_cast<uint8_t*>(MemoryMapping->Map(base, size));
    if (!CurrentView) throw EOutOfMemory("Out of memory: cannot map a view of the image file");
    CurrentViewBase = base;
    CurrentViewSize = size;
    return CurrentView + (offset - base);
}

void TIEBitmap::UnmapCurrentView() {
    if (CurrentView) MemoryMapping->UnMap(CurrentView);
    CurrentView = nullptr;
    CurrentViewBase = CurrentViewSize = 0;
}

// Target is freed first so that its old storage is released, not leaked. Location is copied but
// kept here, so an Allocate right after SwitchTo uses the same storage kind. The view pointer
// moves together with the mapping it belongs to.
void TIEBitmap::SwitchTo(TIEBitmap* Target) {
    Target->FreeImage();
    Target->MemoryMapping = std::move(MemoryMapping);
    MemoryMapping = std::make_unique<TIEMemoryMapped>();
    Target->Width = std::exchange(Width, 0);
    Target->Height = std::exchange(Height, 0);
    Target->BitCount = std::exchange(BitCount, 0);
    Target->RowLen = std::exchange(RowLen, 0);
    Target->CurrentView = std::exchange(CurrentView, nullptr);
    Target->CurrentViewBase = std::exchange(CurrentViewBase, 0);
    Target->CurrentViewSize = std::exchange(CurrentViewSize, 0);
    Target->PixelFormat = std::exchange(PixelFormat, ienull);
    Target->Palette = std::exchange(Palette, {});
    Target->PaletteCount = std::exchange(PaletteCount, 0);
    Target->AlphaChannel = std::move(AlphaChannel);
    Target->IsAlpha = std::exchange(IsAlpha, false);
    Target->MemoryBits = std::move(MemoryBits);
    Target->WrappedBitmap = std::exchange(WrappedBitmap, nullptr);
    Target->RowAddresses = std::exchange(RowAddresses, {});
    Target->Location = Location;
    Target->Full = std::exchange(Full, false);
    Target->Encapsulated = std::exchange(Encapsulated, false);
}

// Each object hands out its own row address, so a file-stored source and target each keep their
// current view valid during one memcpy. Bytes limits the copy to the shorter row.
void TIEBitmap::CopyRowsFrom(TIEBaseBitmap& Source, int32_t Rows, int32_t Bytes) {
    for (int32_t r = 0; r < Rows; ++r)
        std::memcpy(GetScanLine(r), Source.GetScanLine(r), size_t(Bytes));
}

// Without pixels, only the number is stored and nothing is allocated. Otherwise the image is
// reallocated and the old rows are copied.
void TIEBitmap::SetWidth(int32_t Value) {
    if (Value == Width) return;
    if (Location == ieTBitmap)
        SetTBitmapSize(Value, Height);
    else if (PixelFormat != ienull && Height >= 1)
        ResizeKeepingTopLeft(Value, Height);
    else
        Width = Value;
}

void TIEBitmap::SetHeight(int32_t Value) {
    if (Value == Height) return;
    if (Location == ieTBitmap)
        SetTBitmapSize(Width, Value);
    else if (PixelFormat != ienull && Width >= 1)
        ResizeKeepingTopLeft(Width, Value);
    else
        Height = Value;
}

// The old image moves into a local bitmap and is freed when it leaves scope. Copying rows from 0
// keeps the top-left corner, because row 0 is the top row in every storage.
void TIEBitmap::ResizeKeepingTopLeft(int32_t NewWidth, int32_t NewHeight) {
    TIEBitmap old;
    SwitchTo(&old);
    Allocate(NewWidth, NewHeight, old.PixelFormat);
    std::copy_n(old.Palette.begin(), std::min(PaletteCount, old.PaletteCount), Palette.begin());
    CopyRowsFrom(old, std::min(Height, old.Height), std::min(RowLen, old.RowLen));
    UpdateTBitmapPalette();
    Full = false;
}

void TIEBitmap::SetPixelFormat(TIEPixelFormat Value) {
    if (Value != PixelFormat) ConvertToPixelFormat(Value);
}

// Location changes between SwitchTo and Allocate, so the new block is made in the new storage
// while the old one is still readable.
void TIEBitmap::SetLocation(TIELocation Value) {
    if (Value == Location) return;
    TIEBitmap old;
    SwitchTo(&old);
    Location = Value;
    Allocate(old.Width, old.Height, old.PixelFormat);
    if (old.PixelFormat == ie16g && PixelFormat == ie8g)
        ConvertRowsFrom(old);
    else
        CopyRowsFrom(old, std::min(Height, old.Height), std::min(RowLen, old.RowLen));
    std::copy_n(old.Palette.begin(), std::min(PaletteCount, old.PaletteCount), Palette.begin());
    UpdateTBitmapPalette();
}

// Returns nil when this bitmap is itself an alpha channel. Otherwise the channel is created on
// first use with this image's size and storage.
TIEBitmap* TIEBitmap::GetAlphaChannel() {
    if (IsAlpha) return nullptr;
    if (!AlphaChannel) AlphaChannel = std::make_unique<TIEBitmap>(Width, Height, Location);
    return AlphaChannel.get();
}

void TIEBitmap::RemoveAlphaChannel() { AlphaChannel.reset(); }

uint8_t TIEBitmap::GetAlpha(int32_t x, int32_t y) { return GetAlphaChannel()->GetPixels_ie8(x, y); }

// Full only survives writes of the maximum value. A single write never sets it back to true.
void TIEBitmap::SetAlpha(int32_t x, int32_t y, uint8_t Value) {
    GetAlphaChannel()->SetPixels_ie8(x, y, Value);
    if (Value != 255) Full = false;
}

// An index out of range is ignored, but the framework bitmap palette is still refreshed.
void TIEBitmap::SetPalette(int32_t Index, TRGB Value) {
    if (Index >= 0 && Index < PaletteCount) Palette[Index] = Value;
    UpdateTBitmapPalette();
}

bool TIEBitmap::GetPixels_ie1g(int32_t x, int32_t y) {
    // Eight pixels share a byte, for example x = 13 is bit mask iebitmask1[5] of byte 1.
    return (static_cast<uint8_t*>(GetScanLine(y))[x >> 3] & iebitmask1[x & 7]) != 0;
}

void TIEBitmap::SetPixels_ie1g(int32_t x, int32_t y, bool Value) {
    uint8_t& byte = static_cast<uint8_t*>(GetScanLine(y))[x >> 3];
    if (Value) {
        byte |= iebitmask1[x & 7];
    } else {
        byte &= uint8_t(~iebitmask1[x & 7]);
        Full = false;
    }
}

uint8_t TIEBitmap::GetPixels_ie8(int32_t x, int32_t y) { return static_cast<uint8_t*>(GetScanLine(y))[x]; }

void TIEBitmap::SetPixels_ie8(int32_t x, int32_t y, uint8_t Value) {
    static_cast<uint8_t*>(GetScanLine(y))[x] = Value;
    if (Value != 255) Full = false;
}

uint16_t TIEBitmap::GetPixels_ie16g(int32_t x, int32_t y) {
    uint16_t v;
    // The 16-bit value is copied with memcpy because the row address need not be aligned for
    // uint16_t.
    std::memcpy(&v, static_cast<uint8_t*>(GetScanLine(y)) + int64_t(x) * 2, 2);
    return v;
}

void TIEBitmap::SetPixels_ie16g(int32_t x, int32_t y, uint16_t Value) {
    std::memcpy(static_cast<uint8_t*>(GetScanLine(y)) + int64_t(x) * 2, &Value, 2);
    if (Value != 65535) Full = false;
}

TRGB TIEBitmap::GetPixels_ie24RGB(int32_t x, int32_t y) { return static_cast<TRGB*>(GetScanLine(y))[x]; }

void TIEBitmap::SetPixels_ie24RGB(int32_t x, int32_t y, TRGB Value) {
    static_cast<TRGB*>(GetScanLine(y))[x] = Value;
    if (!(Value == TRGB{255, 255, 255})) Full = false;
}

TRGB TIEBitmap::GetPixels(int32_t x, int32_t y) {
    switch (PixelFormat) {
    case ie1g:
        return GetPixels_ie1g(x, y) ? TRGB{255, 255, 255} : TRGB{0, 0, 0};
    case ie8p:
        return Palette[GetPixels_ie8(x, y)];
    case ie8g: {
        uint8_t v = GetPixels_ie8(x, y);
        return TRGB{v, v, v};
    }
    case ie16g: {
        // Only the high byte is kept, for example 0x1234 becomes grey 0x12.
        uint8_t v = uint8_t(GetPixels_ie16g(x, y) >> 8);
        return TRGB{v, v, v};
    }
    case ie24RGB:
        return GetPixels_ie24RGB(x, y);
    case ienull:
        break;
    }
    return TRGB{0, 0, 0};
}

void TIEBitmap::Fill(int32_t Value) {
    switch (PixelFormat) {
    case ie1g: {
        // Any positive Value sets every bit, and zero clears them.
        uint8_t byte = Value > 0 ? 255 : uint8_t(Value);
        for (int32_t r = 0; r < Height; ++r)
            std::memset(GetScanLine(r), byte, size_t(RowLen));
        Full = Value != 0;
        break;
    }
    case ie8p:
    case ie8g:
        // Whole rows are set, padding included, with one memset each.
        for (int32_t r = 0; r < Height; ++r)
            std::memset(GetScanLine(r), uint8_t(Value), size_t(RowLen));
        Full = Value == 255;
        break;
    case ie16g: {
        uint16_t v = uint16_t(Value);
        for (int32_t r = 0; r < Height; ++r) {
            uint8_t* row = static_cast<uint8_t*>(GetScanLine(r));
            // Pixels are written one at a time, since memset cannot lay down a 16-bit pattern.
            for (int32_t x = 0; x < Width; ++x)
                std::memcpy(row + int64_t(x) * 2, &v, 2);
        }
        Full = Value == 65535;
        break;
    }
    case ie24RGB: {
        // The colour comes from TColor2TRGB, and only white marks the image Full.
        TRGB c = TColor2TRGB(Value);
        for (int32_t r = 0; r < Height; ++r)
            std::fill_n(static_cast<TRGB*>(GetScanLine(r)), Width, c);
        Full = c == TRGB{255, 255, 255};
        break;
    }
    case ienull:
        break;
    }
}

void TIEWorkBitmap::SetBit(int32_t Row, int32_t Col, bool Value) {
    uint8_t& byte = GetScanline(Row)[Col >> 3];
    if (Value)
        byte |= iebitmask1[Col & 7];
    else
        byte &= uint8_t(~iebitmask1[Col & 7]);
}

TIEWorkBitmap::TIEWorkBitmap(int32_t BmpWidth, int32_t BmpHeight, int32_t BmpBitsPerPixel) {
    if (BmpWidth > 0 && BmpHeight > 0) AllocateBits(BmpWidth, BmpHeight, BmpBitsPerPixel);
}

TIEWorkBitmap::~TIEWorkBitmap() { FreeBits(); }

// A size that holds no pixel leaves the bitmap empty. One whose row length or block size cannot even be
// expressed is refused like a block the memory can't give, rather than allocated short for rows that the
// element addresses would then run past.
void TIEWorkBitmap::AllocateBits(int32_t BmpWidth, int32_t BmpHeight, int32_t BmpBitsPerPixel) {
    // An identical request keeps the block and its contents untouched.
    if (BmpWidth == Width && BmpHeight == Height && BmpBitsPerPixel == BitsPerPixel) return;
    FreeBits();
    if (BmpWidth <= 0 || BmpHeight <= 0 || BmpBitsPerPixel <= 0) return;
    const int32_t rowLen = ExpressibleRowLen(BmpWidth, BmpHeight, BmpBitsPerPixel);
    if (rowLen == 0) throw EOutOfMemory("Out of memory");
    // The block is left uninitialised, so callers must write every pixel they read back.
    Storage = std::make_unique_for_overwrite<uint8_t[]>(size_t(rowLen) * size_t(BmpHeight));
    Bits = Storage.get();
    Width = BmpWidth;
    Height = BmpHeight;
    BitsPerPixel = BmpBitsPerPixel;
    RowLen = rowLen;
}

void TIEWorkBitmap::FreeBits() {
    Storage.reset();
    Bits = nullptr;
    Width = Height = BitsPerPixel = RowLen = 0;
}
