// The tiled virtual bitmap: an image of 1, 8 or 24 bits a pixel cut into tiles of about 64 KB to
// 768 KB and kept in a memory-mapped temporary file, so that a picture larger than memory allows (a
// printer's page) can be filled from a TIEBitmap, changed pixel by pixel or through framework bitmaps
// handed out for a rectangle, and drawn scaled onto a canvas with only a few tiles mapped at a time. An
// image that needs less than half the free memory keeps the same tiles in memory instead, as TIEBitmap
// keeps its pictures: mapping file views tile by tile costs more than the whole picture's pixels.
//
// Tile (tx, ty) lies at (ty * TilesAcross + tx) * TileRowLen * TileHeight in the file; its rows hold the
// image columns tx * TileWidth onwards. Each band of tiles keeps its rows bottom-up from the tile's first
// row: with h the band's height, image row ty * TileHeight + k is row h - 1 - k of its tiles, for every
// access alike (pixels, functions, block copies, drawing).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imagecore/iedraw.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/System.h"

class TBitmap;
class TCanvas;
class TIEBitmap;
class TIEMemoryMapped;

// Called for every pixel of ApplyFunction's rectangle with its image coordinates; for 1-bit images the
// pixel is a byte holding the pixel's masked bit (non-zero when set) that the function may change.
using TIEVirtualBitmapFunction = void (*)(uint32_t x, uint32_t y, void* Pixel, void* Data);

// A framework bitmap handed out by GetBitmap: its rectangle and the tile views mapped for it, in the
// order of the tile walk.
struct TIEGotBitmap {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    TBitmap* Bitmap = nullptr;
    std::vector<uint8_t*> Views;
};

// One step of the tile walk: the part of tile (TileX, TileY) inside the rectangle, from column OffsetX
// and row OffsetY of the tile, Width x Height pixels, whose top-left pixel is image pixel (X, Y).
struct TIETileSlice {
    uint32_t TileX, TileY, OffsetX, OffsetY, Width, Height, X, Y;
};

class TIEVirtualBitmap : public TObject {
  public:
    TIEVirtualBitmap();
    ~TIEVirtualBitmap() override;
    TIEVirtualBitmap(const TIEVirtualBitmap&) = delete;
    TIEVirtualBitmap& operator=(const TIEVirtualBitmap&) = delete;

    // A new, zeroed image; the tile size follows the depth (1 bit: 1024 x 512, 8 bits: 256 x 256,
    // 24 bits: 512 x 512; other depths keep the current one). False when neither memory nor the
    // temporary file can be had (or a side is 0).
    bool AllocateBits(uint32_t Width, uint32_t Height, uint32_t BitCount);
    // Writes every handed-out bitmap back and releases it, then the file.
    void FreeBits();
    // Each stores its value and makes a new image once all three are set (the old contents go).
    void SetWidth(uint32_t Value);
    void SetHeight(uint32_t Value);
    void SetBitCount(uint32_t Value);
    uint32_t GetWidth() const { return Width; }
    uint32_t GetHeight() const { return Height; }
    uint32_t GetBitCount() const { return BitCount; }
    uint32_t GetTileWidth() const { return TileWidth; }
    uint32_t GetTileHeight() const { return TileHeight; }
    uint32_t GetTilesAcross() const { return TilesAcross; }
    uint32_t GetTilesDown() const { return TilesDown; }
    uint32_t GetTileRowLen() const { return TileRowLen; }
    uint64_t GetFileSize() const;

    // Copies Width x Height pixels of the bitmap (from its top-left corner) to image rectangle (x, y);
    // the bitmap's format must be the image's depth (ie1g; ie8g or ie8p; ie24RGB).
    void CopyFromIEBitmap(TIEBitmap* Bitmap, uint32_t x, uint32_t y, uint32_t Width, uint32_t Height);
    // A new framework bitmap of the image's depth holding the rectangle; nil for another depth. Its tiles
    // stay mapped until ReleaseBitmap, which writes it back and frees it.
    TBitmap* GetBitmap(uint32_t x, uint32_t y, uint32_t Width, uint32_t Height);
    // Bitmaps GetBitmap did not hand out are left alone.
    void ReleaseBitmap(TBitmap* Bitmap);

    // One pixel through a cache of the last tile used: 1 bit a byte (non-zero when set), 8 bits a byte,
    // 24 bits a TRGB. Nothing for other depths.
    void GetPixel(uint32_t x, uint32_t y, void* Pixel);
    void SetPixel(uint32_t x, uint32_t y, const void* Pixel);
    // Runs Fn on every pixel of the rectangle, tile by tile.
    void ApplyFunction(uint32_t x, uint32_t y, uint32_t Width, uint32_t Height, TIEVirtualBitmapFunction Fn,
                       void* Data);
    // The same with any callable Fn(x, y, pixel), which the compiler can inline into the walk.
    template <typename F> void ApplyFunction(uint32_t x, uint32_t y, uint32_t Width, uint32_t Height, F&& Fn);
    // Draws source rectangle (xSrc, ySrc, wSrc, hSrc) stretched into the destination rectangle, a tile
    // slice at a time, each slice from Trunc of its start to Trunc of its end in destination pixels (so
    // slices meet without gaps or overlaps). Filtered 1-bit shrinks average the set bits into grey.
    void RenderTo(TCanvas* Canvas, HDRAWDIB DrawDib, int32_t xDst, int32_t yDst, int32_t wDst, int32_t hDst,
                  uint32_t xSrc, uint32_t ySrc, uint32_t wSrc, uint32_t hSrc, bool Filtered);

    // The tile walk of every operation over a rectangle: tiles left to right within a band, bands top
    // to bottom.
    void WalkTiles(uint32_t x, uint32_t y, uint32_t Width, uint32_t Height,
                   const std::function<void(const TIETileSlice&)>& Visit) const;
    // How many tile views were mapped since the bitmap was made.
    uint64_t GetViewsMapped() const { return ViewsMapped; }
    // True while the tiles are in the temporary file (false: in memory, or no image).
    bool GetInFile() const;

    static uint8_t* PixelIn(uint8_t* Row, uint32_t Column, uint32_t BitCount) {
        return Row + size_t(Column) * (BitCount / 8);
    }
    static uint8_t BitMask(uint32_t Column) { return uint8_t(0x80u >> (Column & 7)); }

  private:
    struct FreeDeleter {
        void operator()(uint8_t* p) const;
    };
    bool Allocated() const;
    uint8_t* MapTile(uint32_t tx, uint32_t ty);
    void UnmapTile(uint8_t* View);
    uint32_t BandHeight(uint32_t ty) const;
    // Row k of band ty (counted from the band's top) in a view of one of its tiles.
    uint8_t* BandRow(uint8_t* View, uint32_t ty, uint32_t k) const;
    // The view of the tile holding (x, y), kept for the next single-pixel access.
    uint8_t* CachedTile(uint32_t x, uint32_t y);
    void DropCache();
    // Copies a slice between its tile view and a framework or library bitmap whose rectangle starts at
    // (x0, y0) of the image; Direction 0 tile to bitmap, 1 bitmap to tile.
    void CopySlice(uint8_t* View, const TIETileSlice& s, TBitmap* Bitmap, TIEBitmap* IEBitmap, uint32_t x0,
                   uint32_t y0, int32_t Direction);
    void DrawSlice(HDC DC, HDRAWDIB DrawDib, uint8_t* View, const TIETileSlice& s, const TRect& Dest,
                   bool Shrink);

    uint32_t Width = 0, Height = 0, BitCount = 0;
    uint32_t TileWidth = 512, TileHeight = 512;
    uint32_t TilesAcross = 0, TilesDown = 0;
    uint32_t TileRowLen = 0;
    std::vector<std::unique_ptr<TIEGotBitmap>> GotBitmaps;
    uint32_t CachedTileX = 65535, CachedTileY = 65535;
    uint8_t* CachedView = nullptr;
    BITMAPINFO256 BitmapInfo{};
    std::unique_ptr<TIEMemoryMapped> MemoryMapping;
    std::unique_ptr<uint8_t, FreeDeleter> MemoryTiles; // the tiles when they stay in memory
    uint64_t ViewsMapped = 0;
};

template <typename F>
void TIEVirtualBitmap::ApplyFunction(uint32_t x, uint32_t y, uint32_t Width, uint32_t Height, F&& Fn) {
    if (BitCount != 1 && BitCount != 8 && BitCount != 24) return;
    WalkTiles(x, y, Width, Height, [&](const TIETileSlice& s) {
        uint8_t* view = MapTile(s.TileX, s.TileY);
        if (!view) return;
        for (uint32_t j = 0; j < s.Height; ++j) {
            uint8_t* row = BandRow(view, s.TileY, s.OffsetY + j);
            for (uint32_t i = 0; i < s.Width; ++i) {
                const uint32_t col = s.OffsetX + i;
                if (BitCount != 1) {
                    Fn(s.X + i, s.Y + j, PixelIn(row, col, BitCount));
                    continue;
                }
                // The function sees the masked bit in a byte of its own; a change sets or clears it.
                uint8_t bit = row[col >> 3] & BitMask(col);
                const uint8_t before = bit;
                Fn(s.X + i, s.Y + j, &bit);
                if (bit == before) continue;
                if (bit)
                    row[col >> 3] |= BitMask(col);
                else
                    row[col >> 3] &= uint8_t(~BitMask(col));
            }
        }
        UnmapTile(view);
    });
}
