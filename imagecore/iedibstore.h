// The DIB store: many small device-independent pictures (the thumbnails of the multi-image view) in one
// memory-mapped temporary file, each in its own block on a 64 KB boundary with a bitmap information
// header before its rows, so that it draws straight from its view. At most ten pictures are mapped at a
// time (the least recently used goes first); blocks of deleted pictures are reused; pictures are lent out
// as framework bitmaps, shared with reference counts, and written back when changed. Made for pictures
// of 1 or 24 bits; it works with TIEMemoryMapped, the tile copy and the DrawDib wrappers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imagecore/iedefs.h"
#include "imagecore/iedraw.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/System.h"

class TBitmap;
class TCanvas;
class TIEBitmap;
class TIEMemoryMapped;

// One stored picture; the store identifies it by the record's address.
struct TIEVirtualImageInfo {
    uint64_t Position = 0; // the block's file offset
    int32_t DataSize = 0;  // 48 + height * row length
    int32_t BlockSize = 0; // DataSize rounded up to 64 KB
    void* View = nullptr;  // the mapped block, nil when not mapped
    bool InUse = false;    // a framework bitmap is lent out and is the picture's content
    int32_t OriginalWidth = 0;
    int32_t OriginalHeight = 0;
};

struct TIEVirtualFreeBlock {
    uint64_t Position = 0;
    int32_t Size = 0;
};

struct TIEVirtualToReleaseBmp {
    TIEVirtualImageInfo* Image = nullptr;
    std::unique_ptr<TBitmap> Bitmap;
    int32_t RefCount = 0;
    TIEVirtualToReleaseBmp();
    ~TIEVirtualToReleaseBmp();
};

class TIEVirtualDIBList : public TObject {
  public:
    // The temporary file exists from the start (GrowStep bytes).
    TIEVirtualDIBList();
    ~TIEVirtualDIBList() override;
    TIEVirtualDIBList(const TIEVirtualDIBList&) = delete;
    TIEVirtualDIBList& operator=(const TIEVirtualDIBList&) = delete;

    // Each add returns the new picture, or nil when no block could be had: a size whose data would not fit
    // 32 bits, a block past the 64-bit limit, a negative size or a bit count other than 1, 4, 8, 16, 24
    // and 32, a block the platform will not map, or a file that can't take the header or the rows (a
    // full disc, a file-size limit).
    TIEVirtualImageInfo* AddBlankImage(int32_t Width, int32_t Height, int32_t BitCount);
    TIEVirtualImageInfo* AddIEBitmap(TIEBaseBitmap* Bitmap);
    // A 1- or 24-bit framework bitmap.
    TIEVirtualImageInfo* AddBitmap(TBitmap* Bitmap);
    // The rectangle at (x, y) of a 1-, 8- or 24-bit framework bitmap; the part of it outside the bitmap
    // stays black.
    TIEVirtualImageInfo* AddBitmapRect(TBitmap* Bitmap, int32_t x, int32_t y, int32_t Width, int32_t Height);

    // Readers: a lent-out picture answers from its framework bitmap; one that can't be mapped gives 0 or nil.
    int32_t GetImageCount() const { return int32_t(Images.size()); }
    TIEVirtualImageInfo* GetImage(int32_t Index) const { return Images[size_t(Index)].get(); }
    int32_t GetImageWidth(TIEVirtualImageInfo* Image);
    int32_t GetImageHeight(TIEVirtualImageInfo* Image);
    int32_t GetImageBitCount(TIEVirtualImageInfo* Image);
    // The rows, bottom row first.
    void* GetImageBits(TIEVirtualImageInfo* Image);
    // The header, followed by the colours black and white.
    BITMAPINFOHEADER* GetImageInfoHeader(TIEVirtualImageInfo* Image);
    int32_t GetImageOriginalWidth(TIEVirtualImageInfo* Image) const { return Image->OriginalWidth; }
    int32_t GetImageOriginalHeight(TIEVirtualImageInfo* Image) const { return Image->OriginalHeight; }
    void SetImageOriginalWidth(TIEVirtualImageInfo* Image, int32_t Value) { Image->OriginalWidth = Value; }
    void SetImageOriginalHeight(TIEVirtualImageInfo* Image, int32_t Value) { Image->OriginalHeight = Value; }

    // The stored block into a framework bitmap, which takes its size and depth (1 bit, else 24).
    void DirectCopyToBitmap(TIEVirtualImageInfo* Image, TBitmap* Bitmap);
    // The picture into a library bitmap (ie1g or ie24RGB).
    void CopyToIEBitmap(TIEVirtualImageInfo* Image, TIEBitmap* Bitmap);
    // A framework bitmap becomes the picture; another size or depth moves it to a new block and puts the
    // old one on the free list. What the caller set as original size stays.
    void CopyFromBitmap(TIEVirtualImageInfo* Image, TBitmap* Bitmap);
    // Draws the source rectangle of the picture into the destination rectangle of the canvas through
    // DrawDib; false when the picture can't be mapped.
    bool RenderTo(TIEVirtualImageInfo* Image, TCanvas* Canvas, HDRAWDIB hdd, int32_t xDst, int32_t yDst,
                  int32_t dxDst, int32_t dyDst, int32_t xSrc, int32_t ySrc, int32_t dxSrc, int32_t dySrc);

    // Lends the picture as a framework bitmap: the same bitmap again while it is lent, one reference more
    // each time; nil when the picture can't be mapped.
    TBitmap* GetBitmap(TIEVirtualImageInfo* Image);
    // One reference less; Changed writes the bitmap back first. The last reference frees the bitmap.
    void ReleaseBitmap(TBitmap* Bitmap, bool Changed);
    void ReleaseBitmapByImage(TIEVirtualImageInfo* Image, bool Changed);
    // The index in the lent-out list, or -1.
    int32_t BmpToReleaseIndexOf(TIEVirtualImageInfo* Image) const;

    // Frees the picture and puts its block on the free list; the last one shrinks the file to GrowStep.
    void Delete(TIEVirtualImageInfo* Image);
    // Frees the picture at Index with its lent-out bitmap; its block is not reused.
    void RemoveImageInfo(int32_t Index);
    // Grows the file at once for Count more pictures of that size and depth.
    void PrepareSpaceFor(int32_t Width, int32_t Height, int32_t BitCount, int32_t Count);
    // Resizes the file to FileSize, unmapping every view (or makes it when it is missing); the pictures
    // stay. False when the file can't take the size: it keeps the size it had.
    bool ReAllocateBits();
    // Forgets every picture and lets the file go.
    void FreeBits();
    // Gives the record a new block of that size and depth, mapped and with its header written; false,
    // with the record unmapped, when no block can be had.
    bool AllocImage(TIEVirtualImageInfo* Image, int32_t Width, int32_t Height, int32_t BitCount);
    void MapImage(TIEVirtualImageInfo* Image);
    void DiscardImage(TIEVirtualImageInfo* Image);
    void DiscardOne();
    void DiscardAll();

    uint64_t GetFileSize() const { return FileSize; }
    uint64_t GetNextFree() const { return NextFree; }
    int32_t GetGrowStep() const { return GrowStep; }
    int32_t GetMaxMapped() const { return MaxMapped; }
    // The most pictures mapped at once; a lower limit takes effect at the next mapping.
    void SetMaxMapped(int32_t Value) { MaxMapped = Value; }
    int32_t GetMappedCount() const { return MappedCount; }
    int32_t GetLastBlockSize() const { return LastBlockSize; }
    const std::vector<TIEVirtualFreeBlock>& GetFreeBlocks() const { return FreeBlocks; }
    const TIEMemoryMapped* GetMemoryMapping() const { return MemoryMapping.get(); }

  private:
    bool Mapped(TIEVirtualImageInfo* Image);
    uint8_t* MappedBlock(TIEVirtualImageInfo* Image);
    bool ReadHeader(TIEVirtualImageInfo* Image, BITMAPINFOHEADER& Header);
    bool WriteRows(TIEVirtualImageInfo* Image, int32_t RowLen, int32_t Height, const uint8_t* Rows,
                   const std::function<const void*(int32_t Row)>& SourceRow);
    void ReadRows(TIEVirtualImageInfo* Image, int32_t RowLen, int32_t Height, int32_t Bytes, uint8_t* Rows,
                  const std::function<void*(int32_t Row)>& DestinationRow);
    TBitmap* LentBitmap(TIEVirtualImageInfo* Image) const;
    int32_t IndexOf(TIEVirtualImageInfo* Image) const;

    std::unique_ptr<TIEMemoryMapped> MemoryMapping;
    uint64_t FileSize = 65536;
    std::vector<std::unique_ptr<TIEVirtualImageInfo>> Images;
    std::vector<TIEVirtualImageInfo*> MappedImages; // least recently used first
    std::vector<TIEVirtualFreeBlock> FreeBlocks;
    uint64_t NextFree = 0;
    int32_t GrowStep = 65536;
    int32_t MaxMapped = 10;
    int32_t MappedCount = 0;
    std::vector<std::unique_ptr<TIEVirtualToReleaseBmp>> ToRelease;
    int32_t LastBlockSize = 0;
    uint8_t HeaderBuffer[48] = {};
};
