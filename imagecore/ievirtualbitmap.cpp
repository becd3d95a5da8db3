// The tiled virtual bitmap: the tile walk every operation shares, single-pixel access through a one-tile
// cache, block copies to and from bitmaps, functions over every pixel, and scaled drawing slice by slice.
#include "imagecore/ievirtualbitmap.h"

#include <algorithm>
#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagecore/iemmf.h"
#include "imagecore/ieresample.h"
#include "imagecore/ieutils.h"
#include "platform/os/MemoryStatus.h"
#include "platform/vcl/Graphics.h"

namespace {

// Every depth other than 1 and 8 becomes pf24bit, so callers check the depth first, as GetBitmap
// does.
TPixelFormat FrameworkFormat(uint32_t BitCount) {
    return BitCount == 1 ? pf1bit : BitCount == 8 ? pf8bit : pf24bit;
}

} // namespace

// The palette starts as a grey ramp, with entry i holding (i, i, i). AllocateBits rewrites entry 1
// for the depth, and DrawSlice reads the palette through this same BITMAPINFO.
TIEVirtualBitmap::TIEVirtualBitmap() : MemoryMapping(std::make_unique<TIEMemoryMapped>()) {
    BitmapInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    BitmapInfo.bmiHeader.biPlanes = 1;
    BitmapInfo.bmiHeader.biCompression = BI_RGB;
    for (int32_t i = 0; i < 256; ++i)
        BitmapInfo.bmiColors[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

TIEVirtualBitmap::~TIEVirtualBitmap() { FreeBits(); }

// Counts whole tiles, including the unused parts of the right and bottom edge tiles, because
// MapTile's offsets assume TilesAcross x TilesDown full tiles; the product is taken in 64 bits.
uint64_t TIEVirtualBitmap::GetFileSize() const {
    return uint64_t(TileRowLen) * TilesAcross * TileHeight * TilesDown;
}

bool TIEVirtualBitmap::AllocateBits(uint32_t AWidth, uint32_t AHeight, uint32_t ABitCount) {
    // Bitmaps handed out for the old image are written back and released before the old storage is
    // dropped.
    FreeBits();
    Width = AWidth, Height = AHeight, BitCount = ABitCount;
    switch (BitCount) {
    case 1:
        TileWidth = 1024, TileHeight = 512;
        break;
    case 8:
        TileWidth = 256, TileHeight = 256;
        break;
    case 24:
        TileWidth = 512, TileHeight = 512;
        break;
    default:
        break;
    }
    // Ceiling division: Width 1000 with 512-pixel tiles gives (1000 + 511) / 512 = 2 tiles across,
    // of which the second uses only 488 columns.
    TilesAcross = (Width + TileWidth - 1) / TileWidth;
    TilesDown = (Height + TileHeight - 1) / TileHeight;
    TileRowLen = uint32_t(_BitmapRowLen(int32_t(TileWidth), int32_t(BitCount)));
    // Entries 0 and 1 are black and white for 1-bit tiles; 8-bit tiles are grey levels.
    const uint8_t one = BitCount == 1 ? 255 : 1;
    // Entry 1 is rewritten for 8 bits as well, which undoes the 255 that an earlier 1-bit
    // allocation left there.
    BitmapInfo.bmiColors[1] = RGBQUAD{one, one, one, 0};
    const uint64_t size = GetFileSize();
    // A zero side gives size 0 and false, and the old image has already been freed by then.
    if (size == 0) return false;
    // Below the threshold the tiles are one committed block, which VirtualAlloc returns
    // zero-filled. If that allocation fails, MemoryTiles stays empty and the temporary file is
    // tried instead.
    if (int64_t(size) < IEInMemoryThreshold())
        MemoryTiles.reset(static_cast<uint8_t*>(
            VirtualAlloc(nullptr, size_t(size), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)));
    return MemoryTiles || MemoryMapping->AllocateFile({}, size);
}

void TIEVirtualBitmap::FreeDeleter::operator()(uint8_t* p) const { VirtualFree(p, 0, MEM_RELEASE); }

bool TIEVirtualBitmap::Allocated() const { return MemoryTiles || MemoryMapping->IsAllocated(); }

bool TIEVirtualBitmap::GetInFile() const { return MemoryMapping->IsAllocated(); }

// ReleaseBitmap erases the entry it is given, so taking the last entry each time empties the list.
// The cached single-pixel view is unmapped before the file mapping is deallocated.
void TIEVirtualBitmap::FreeBits() {
    while (!GotBitmaps.empty())
        ReleaseBitmap(GotBitmaps.back()->Bitmap);
    DropCache();
    MemoryMapping->DeAllocate();
    MemoryTiles.reset();
}

// Until all three values are non-zero, only the value is stored. Once all three are set, every
// call rebuilds the image, even when the value is unchanged.
void TIEVirtualBitmap::SetWidth(uint32_t Value) {
    Width = Value;
    if (Width && Height && BitCount) AllocateBits(Width, Height, BitCount);
}

void TIEVirtualBitmap::SetHeight(uint32_t Value) {
    Height = Value;
    if (Width && Height && BitCount) AllocateBits(Width, Height, BitCount);
}

void TIEVirtualBitmap::SetBitCount(uint32_t Value) {
    BitCount = Value;
    if (Width && Height && BitCount) AllocateBits(Width, Height, BitCount);
}

// A rectangle is cut to the image, so that no tile beyond the file is ever mapped.
void TIEVirtualBitmap::WalkTiles(uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                 const std::function<void(const TIETileSlice&)>& Visit) const {
    // Sums are taken in 64 bits so that x + w cannot wrap. Example with TileWidth 512, x 500, w
    // 600 and a wide enough image: slices start at column 500 (OffsetX 500, 12 wide), then 512
    // (OffsetX 0, 512 wide), then 1024 (76 wide).
    if (!Allocated() || x >= Width || y >= Height) return;
    const uint64_t xEnd = std::min<uint64_t>(uint64_t(x) + w, Width);
    const uint64_t yEnd = std::min<uint64_t>(uint64_t(y) + h, Height);
    for (uint64_t cy = y; cy < yEnd;) {
        const uint32_t oy = uint32_t(cy % TileHeight);
        const uint32_t sh = uint32_t(std::min<uint64_t>(TileHeight - oy, yEnd - cy));
        for (uint64_t cx = x; cx < xEnd;) {
            const uint32_t ox = uint32_t(cx % TileWidth);
            const uint32_t sw = uint32_t(std::min<uint64_t>(TileWidth - ox, xEnd - cx));
            Visit({uint32_t(cx / TileWidth), uint32_t(cy / TileHeight), ox, oy, sw, sh, uint32_t(cx),
                   uint32_t(cy)});
            cx += sw;
        }
        cy += sh;
    }
}

// Tiles are laid out one band after another, each tile taking TileRowLen x TileHeight bytes. In
// memory the view is a pointer into the block; from the file, a view of just that tile is mapped.
// ViewsMapped counts both cases.
uint8_t* TIEVirtualBitmap::MapTile(uint32_t tx, uint32_t ty) {
    const uint64_t tileBytes = uint64_t(TileRowLen) * TileHeight;
    const uint64_t offset = (uint64_t(ty) * TilesAcross + tx) * tileBytes;
    ++ViewsMapped;
    if (MemoryTiles) return MemoryTiles.get() + offset;
    return static_cast<uint8_t*>(MemoryMapping->Map(offset, tileBytes));
}

void TIEVirtualBitmap::UnmapTile(uint8_t* View) {
    // Pointers into the in-memory block are not separate views, so only file views are unmapped.
    if (View && !MemoryTiles) MemoryMapping->UnMap(View);
}

uint32_t TIEVirtualBitmap::BandHeight(uint32_t ty) const {
    // The last band can be shorter: Height 700 with 512-row tiles gives band 1 a height of
    // min(512, 700 - 512) = 188.
    return std::min(TileHeight, Height - ty * TileHeight);
}

uint8_t* TIEVirtualBitmap::BandRow(uint8_t* View, uint32_t ty, uint32_t k) const {
    // In that 188-row band, band row 8 (image row 520) sits at tile row 188 - 1 - 8 = 179.
    return View + size_t(BandHeight(ty) - 1 - k) * TileRowLen;
}

void TIEVirtualBitmap::DropCache() {
    UnmapTile(CachedView);
    CachedView = nullptr;
    // 65535 marks that no tile is cached. CachedTile also requires CachedView to be set, so the
    // marker alone never matches.
    CachedTileX = CachedTileY = 65535;
}

// Single-pixel access holds only one view at a time. Moving to another tile unmaps the previous
// one, so pixels walked within one tile map it only once.
uint8_t* TIEVirtualBitmap::CachedTile(uint32_t x, uint32_t y) {
    if (!Allocated() || x >= Width || y >= Height) return nullptr;
    const uint32_t tx = x / TileWidth, ty = y / TileHeight;
    if (CachedView && tx == CachedTileX && ty == CachedTileY) return CachedView;
    DropCache();
    CachedView = MapTile(tx, ty);
    CachedTileX = tx, CachedTileY = ty;
    return CachedView;
}

// For 1 bit, the byte receives the masked bit rather than 0 or 1: a set pixel in tile column 2
// gives 0x20.
void TIEVirtualBitmap::GetPixel(uint32_t x, uint32_t y, void* Pixel) {
    if (BitCount != 1 && BitCount != 8 && BitCount != 24) return;
    uint8_t* view = CachedTile(x, y);
    if (!view) return;
    uint8_t* row = BandRow(view, y / TileHeight, y % TileHeight);
    const uint32_t col = x % TileWidth;
    if (BitCount == 1)
        *static_cast<uint8_t*>(Pixel) = row[col >> 3] & BitMask(col);
    else
        std::memcpy(Pixel, PixelIn(row, col, BitCount), BitCount / 8);
}

// For 1 bit, any non-zero byte sets the pixel and zero clears it, and only that bit of its byte
// changes.
void TIEVirtualBitmap::SetPixel(uint32_t x, uint32_t y, const void* Pixel) {
    if (BitCount != 1 && BitCount != 8 && BitCount != 24) return;
    uint8_t* view = CachedTile(x, y);
    if (!view) return;
    uint8_t* row = BandRow(view, y / TileHeight, y % TileHeight);
    const uint32_t col = x % TileWidth;
    if (BitCount != 1)
        std::memcpy(PixelIn(row, col, BitCount), Pixel, BitCount / 8);
    else if (*static_cast<const uint8_t*>(Pixel))
        row[col >> 3] |= BitMask(col);
    else
        row[col >> 3] &= uint8_t(~BitMask(col));
}

// Wraps the function pointer for the template version and passes Data through; a null function
// does nothing.
void TIEVirtualBitmap::ApplyFunction(uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                     TIEVirtualBitmapFunction Fn, void* Data) {
    if (!Fn) return;
    ApplyFunction(x, y, w, h,
                  [Fn, Data](uint32_t px, uint32_t py, uint8_t* Pixel) { Fn(px, py, Pixel, Data); });
}

// The slice's rows in the tile run from band row OffsetY to OffsetY + Height - 1, bottom-up: the lowest
// of them is tile row BandHeight - OffsetY - Height, the first row the copies count from.
void TIEVirtualBitmap::CopySlice(uint8_t* View, const TIETileSlice& s, TBitmap* Bitmap, TIEBitmap* IEBitmap,
                                 uint32_t x0, uint32_t y0, int32_t Direction) {
    // Example: band height 512, OffsetY 10 and Height 100 cover band rows 10 to 109, which are
    // tile rows 501 down to 402, so the copy starts at row 402.
    const uint32_t firstRow = BandHeight(s.TileY) - s.OffsetY - s.Height;
    if (Bitmap)
        IEBitmapMapXCopy(View, TileRowLen, BitCount, Bitmap, s.OffsetX, firstRow, s.X - x0, s.Y - y0, s.Width,
                         s.Height, Direction);
    else
        IEBitmapMapXCopyEx(View, TileRowLen, BitCount, IEBitmap, s.OffsetX, firstRow, s.X - x0, s.Y - y0,
                           s.Width, s.Height, Direction);
}

void TIEVirtualBitmap::CopyFromIEBitmap(TIEBitmap* Bitmap, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    // Nothing is copied unless the bit counts agree. The size is cut to the source bitmap here and
    // to the image by WalkTiles, and each tile is mapped only for its own slice.
    if (!Bitmap || uint32_t(Bitmap->GetBitCount()) != BitCount) return;
    w = std::min<uint32_t>(w, uint32_t(Bitmap->GetWidth()));
    h = std::min<uint32_t>(h, uint32_t(Bitmap->GetHeight()));
    WalkTiles(x, y, w, h, [&](const TIETileSlice& s) {
        uint8_t* view = MapTile(s.TileX, s.TileY);
        if (!view) return;
        CopySlice(view, s, nullptr, Bitmap, x, y, 1);
        UnmapTile(view);
    });
}

// The framework bitmap stays owned here until ReleaseBitmap deletes it. An 8-bit bitmap gets the
// grey palette so its indices read as the tiles' levels. Every view is stored, even a null one, so
// Views stays in step with the tile walk that ReleaseBitmap repeats.
TBitmap* TIEVirtualBitmap::GetBitmap(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    if (BitCount != 1 && BitCount != 8 && BitCount != 24) return nullptr;
    auto got = std::make_unique<TIEGotBitmap>();
    got->x = x, got->y = y, got->width = w, got->height = h;
    got->Bitmap = new TBitmap;
    got->Bitmap->SetPixelFormat(FrameworkFormat(BitCount));
    got->Bitmap->SetSize(int32_t(w), int32_t(h));
    if (BitCount == 8) SetDIBColorTable(got->Bitmap->GetCanvas()->GetHandle(), 0, 256, BitmapInfo.bmiColors);
    WalkTiles(x, y, w, h, [&](const TIETileSlice& s) {
        uint8_t* view = MapTile(s.TileX, s.TileY);
        got->Views.push_back(view);
        if (view) CopySlice(view, s, got->Bitmap, nullptr, x, y, 0);
    });
    TBitmap* bitmap = got->Bitmap;
    GotBitmaps.push_back(std::move(got));
    return bitmap;
}

void TIEVirtualBitmap::ReleaseBitmap(TBitmap* Bitmap) {
    auto it = std::find_if(GotBitmaps.begin(), GotBitmaps.end(),
                           [&](const auto& g) { return g->Bitmap == Bitmap; });
    if (it == GotBitmaps.end()) return;
    TIEGotBitmap& got = **it;
    size_t k = 0;
    // Walking the same rectangle again yields the slices in the order their views were stored, so
    // view k belongs to slice k. Each slice is copied back before all the views are unmapped and
    // the bitmap is deleted.
    WalkTiles(got.x, got.y, got.width, got.height, [&](const TIETileSlice& s) {
        uint8_t* view = k < got.Views.size() ? got.Views[k++] : nullptr;
        if (view) CopySlice(view, s, got.Bitmap, nullptr, got.x, got.y, 1);
    });
    for (uint8_t* view : got.Views)
        UnmapTile(view);
    delete got.Bitmap;
    GotBitmaps.erase(it);
}

// View's slice rows start at its band's row BandHeight - OffsetY - Height: described from there as a DIB
// of Height rows, the slice is that DIB's rows 0 to Height - 1 however the source rectangle is counted.
void TIEVirtualBitmap::DrawSlice(HDC DC, HDRAWDIB DrawDib, uint8_t* View, const TIETileSlice& s,
                                 const TRect& Dest, bool Shrink) {
    // Rows lie TileRowLen bytes apart, so the DIB is declared TileWidth wide and the slice is
    // picked out by OffsetX. A positive biHeight keeps the DIB bottom-up like the tiles.
    const uint8_t* rows = View + size_t(BandHeight(s.TileY) - s.OffsetY - s.Height) * TileRowLen;
    BITMAPINFOHEADER& header = BitmapInfo.bmiHeader;
    header.biWidth = int32_t(TileWidth);
    header.biHeight = int32_t(s.Height);
    header.biBitCount = uint16_t(BitCount);
    // A colour count of 2 limits 1-bit drawing to palette entries 0 and 1, which AllocateBits set
    // to black and white.
    header.biClrUsed = BitCount == 1 ? 2 : BitCount == 8 ? 256 : 0;
    if (!Shrink) {
        DrawDibDrawEmu(DrawDib, DC, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), &header, rows,
                       int32_t(s.OffsetX), 0, int32_t(s.Width), int32_t(s.Height), 0);
        return;
    }
    // A shrinking 1-bit slice is first resampled into a 24-bit buffer the size of Dest, which is
    // then drawn without scaling; an empty result draws nothing.
    const std::vector<uint8_t> grey = _SubResample1bitFilteredDIB(
        rows, int32_t(TileWidth), int32_t(s.Height), int32_t(s.OffsetX), 0, int32_t(s.OffsetX + s.Width - 1),
        int32_t(s.Height - 1), Dest.Width(), Dest.Height());
    if (grey.empty()) return;
    header.biWidth = Dest.Width();
    header.biHeight = Dest.Height();
    header.biBitCount = 24;
    header.biClrUsed = 0;
    DrawDibDrawEmu(DrawDib, DC, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), &header, grey.data(), 0, 0,
                   Dest.Width(), Dest.Height(), 0);
    // The header belongs to the shared BITMAPINFO; width, height and colour count are set again at
    // the start of each call.
    header.biBitCount = uint16_t(BitCount);
}

void TIEVirtualBitmap::RenderTo(TCanvas* Canvas, HDRAWDIB DrawDib, int32_t xDst, int32_t yDst, int32_t wDst,
                                int32_t hDst, uint32_t xSrc, uint32_t ySrc, uint32_t wSrc, uint32_t hSrc,
                                bool Filtered) {
    if (!Canvas || wSrc == 0 || hSrc == 0 || wDst <= 0 || hDst <= 0) return;
    if (BitCount != 1 && BitCount != 8 && BitCount != 24) return;
    // The scale factors are those of the whole rectangle and are applied to each slice's offset,
    // so every slice lands where one stretch of the full rectangle would put it.
    const double sx = double(wDst) / wSrc, sy = double(hDst) / hSrc;
    const bool shrink = Filtered && BitCount == 1 && (sx < 1 || sy < 1);
    HDC dc = Canvas->GetHandle();
    WalkTiles(xSrc, ySrc, wSrc, hSrc, [&](const TIETileSlice& s) {
        const double dx = double(s.X) - xSrc, dy = double(s.Y) - ySrc;
        // Example: wSrc 1000 and wDst 250 give sx 0.25. A slice starting 512 pixels in and 488
        // wide spans Trunc(128) to Trunc(250), and the slice before it ended at Trunc(512 x 0.25)
        // = 128.
        const TRect dest{xDst + int32_t(Trunc(dx * sx)), yDst + int32_t(Trunc(dy * sy)),
                         xDst + int32_t(Trunc((dx + s.Width) * sx)),
                         yDst + int32_t(Trunc((dy + s.Height) * sy))};
        // A slice reduced to no destination pixels is skipped before its tile is mapped.
        if (dest.Width() <= 0 || dest.Height() <= 0) return;
        uint8_t* view = MapTile(s.TileX, s.TileY);
        if (!view) return;
        DrawSlice(dc, DrawDib, view, s, dest, shrink);
        UnmapTile(view);
    });
}
