// TIEVirtualDIBList: blocks of one mapped temporary file, the view cache, lending framework bitmaps.
#include "imagecore/iedibstore.h"

#include <algorithm>
#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagecore/iemmf.h"
#include "imagecore/ieutils.h"
#include "platform/vcl/Graphics.h"

namespace {

constexpr int32_t kHeaderBytes = 48; // the information header and the colours black and white
constexpr uint64_t kMaxPosition = uint64_t(INT64_MAX);

bool StorableBitCount(int32_t BitCount) {
    return BitCount == 1 || BitCount == 4 || BitCount == 8 || BitCount == 16 || BitCount == 24 ||
           BitCount == 32;
}

// The data and block sizes of a picture; false when either would not fit 32 bits.
bool BlockSizes(int32_t Width, int32_t Height, int32_t BitCount, int32_t& DataSize, int32_t& BlockSize) {
    if (Width < 0 || Height < 0 || !StorableBitCount(BitCount)) return false;
    const int64_t rows = int64_t(Height) * IERowLen64(Width, BitCount);
    const int64_t block = (rows + kHeaderBytes + 65535) & ~int64_t(65535);
    if (block > INT32_MAX) return false;
    DataSize = int32_t(rows + kHeaderBytes);
    BlockSize = int32_t(block);
    return true;
}

void FillHeader(uint8_t* Header, int32_t Width, int32_t Height, int32_t BitCount) {
    std::memset(Header, 0, kHeaderBytes);
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = Width;
    h.biHeight = Height;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(BitCount);
    h.biCompression = BI_RGB;
    std::memcpy(Header, &h, sizeof h);
    std::memset(Header + 44, 255, 3);
}

int32_t BitmapBitCount(TBitmap* Bitmap) { return _Pixelformat2BitCount(Bitmap->GetPixelFormat()); }

// The bottom row of a bitmap whose rows lie bottom row first, RowLen bytes apart, in memory that stays
// where it is (a picture in memory): the order of the stored rows, so they move in one go. Else nil.
uint8_t* BottomUpRows(TIEBaseBitmap* Bitmap, int32_t RowLen) {
    auto* b = dynamic_cast<TIEBitmap*>(Bitmap);
    if (!b || b->GetLocation() != ieMemory || b->GetRowLen() != RowLen || b->GetHeight() <= 0) return nullptr;
    return static_cast<uint8_t*>(b->GetScanLine(b->GetHeight() - 1));
}

} // namespace

TIEVirtualToReleaseBmp::TIEVirtualToReleaseBmp() = default;
TIEVirtualToReleaseBmp::~TIEVirtualToReleaseBmp() = default;

TIEVirtualDIBList::TIEVirtualDIBList() : MemoryMapping(std::make_unique<TIEMemoryMapped>()) {
    ReAllocateBits();
}

TIEVirtualDIBList::~TIEVirtualDIBList() { FreeBits(); }

// --- adding ------------------------------------------------------------------------------------------------

TIEVirtualImageInfo* TIEVirtualDIBList::AddBlankImage(int32_t Width, int32_t Height, int32_t BitCount) {
    auto image = std::make_unique<TIEVirtualImageInfo>();
    if (!AllocImage(image.get(), Width, Height, BitCount)) return nullptr;
    Images.push_back(std::move(image));
    return Images.back().get();
}

TIEVirtualImageInfo* TIEVirtualDIBList::AddIEBitmap(TIEBaseBitmap* Bitmap) {
    const int32_t width = Bitmap->GetWidth(), height = Bitmap->GetHeight(), bits = Bitmap->GetBitCount();
    TIEVirtualImageInfo* image = AddBlankImage(width, height, bits);
    if (!image) return nullptr;
    const int32_t rowLen = _BitmapRowLen(width, bits);
    if (Mapped(image) && WriteRows(image, rowLen, height, BottomUpRows(Bitmap, rowLen),
                                   [&](int32_t k) { return Bitmap->GetScanLine(height - 1 - k); }))
        return image;
    Delete(image);
    return nullptr;
}

TIEVirtualImageInfo* TIEVirtualDIBList::AddBitmap(TBitmap* Bitmap) {
    TIEBitmap wrapped;
    wrapped.EncapsulateTBitmap(Bitmap);
    return AddIEBitmap(&wrapped);
}

TIEVirtualImageInfo* TIEVirtualDIBList::AddBitmapRect(TBitmap* Bitmap, int32_t x, int32_t y, int32_t Width,
                                                      int32_t Height) {
    const int32_t bits = BitmapBitCount(Bitmap);
    TIEVirtualImageInfo* image = AddBlankImage(Width, Height, bits);
    uint8_t* block = image ? MappedBlock(image) : nullptr;
    if (!block) return image;
    // Only the part of the rectangle inside the bitmap is copied: the tile copy reads whatever rows it
    // is told to.
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = int32_t(std::min<int64_t>(int64_t(x) + Width, Bitmap->GetWidth()));
    const int32_t y1 = int32_t(std::min<int64_t>(int64_t(y) + Height, Bitmap->GetHeight()));
    if (x0 >= x1 || y0 >= y1) return image;
    IEBitmapMapXCopy(block + kHeaderBytes, uint32_t(_BitmapRowLen(Width, bits)), uint32_t(bits), Bitmap,
                     uint32_t(x0 - x), uint32_t(int64_t(y) + Height - y1), uint32_t(x0), uint32_t(y0),
                     uint32_t(x1 - x0), uint32_t(y1 - y0), 1);
    return image;
}

// --- block bytes ------------------------------------------------------------------------------------------
// Headers and rows go through the file, not through the view: every page touched through a view costs a
// page fault, and unmapping a view whose pages were touched flushes them from the processor, which the
// cache of ten views would pay for every picture passing through. The view is still mapped (and kept in
// the cache) as for any use, so a picture that can't be mapped is not read or written, and it shows the
// same bytes to those who draw from it.

bool TIEVirtualDIBList::Mapped(TIEVirtualImageInfo* Image) {
    MapImage(Image);
    return Image->View != nullptr;
}

uint8_t* TIEVirtualDIBList::MappedBlock(TIEVirtualImageInfo* Image) {
    return Mapped(Image) ? static_cast<uint8_t*>(Image->View) : nullptr;
}

bool TIEVirtualDIBList::ReadHeader(TIEVirtualImageInfo* Image, BITMAPINFOHEADER& Header) {
    return Mapped(Image) && MemoryMapping->Read(Image->Position, &Header, sizeof Header);
}

// Stored row k (bottom row first, RowLen bytes) from SourceRow(k), skipped when that is nil; all rows in
// one go from Rows when they lie there back to back. False when the file took not every row.
bool TIEVirtualDIBList::WriteRows(TIEVirtualImageInfo* Image, int32_t RowLen, int32_t Height,
                                  const uint8_t* Rows,
                                  const std::function<const void*(int32_t Row)>& SourceRow) {
    const uint64_t first = Image->Position + kHeaderBytes;
    if (Rows) return MemoryMapping->Write(first, Rows, size_t(RowLen) * size_t(Height));
    for (int32_t k = 0; k < Height; ++k) {
        const void* row = SourceRow(k);
        if (row && !MemoryMapping->Write(first + uint64_t(k) * uint64_t(RowLen), row, size_t(RowLen)))
            return false;
    }
    return true;
}

// The first Bytes of stored row k (bottom row first, RowLen bytes apart) into DestinationRow(k); all rows
// in one go into Rows when they lie there back to back, RowLen bytes apart.
void TIEVirtualDIBList::ReadRows(TIEVirtualImageInfo* Image, int32_t RowLen, int32_t Height, int32_t Bytes,
                                 uint8_t* Rows, const std::function<void*(int32_t Row)>& DestinationRow) {
    const uint64_t first = Image->Position + kHeaderBytes;
    if (Rows && Bytes == RowLen) {
        MemoryMapping->Read(first, Rows, size_t(RowLen) * size_t(Height));
        return;
    }
    for (int32_t k = 0; k < Height; ++k)
        MemoryMapping->Read(first + uint64_t(k) * uint64_t(RowLen), DestinationRow(k), size_t(Bytes));
}

// --- readers --------------------------------------------------------------------------------------------

TBitmap* TIEVirtualDIBList::LentBitmap(TIEVirtualImageInfo* Image) const {
    const int32_t i = BmpToReleaseIndexOf(Image);
    return Image->InUse && i >= 0 ? ToRelease[size_t(i)]->Bitmap.get() : nullptr;
}

int32_t TIEVirtualDIBList::GetImageWidth(TIEVirtualImageInfo* Image) {
    if (TBitmap* b = LentBitmap(Image)) return b->GetWidth();
    BITMAPINFOHEADER h;
    return ReadHeader(Image, h) ? h.biWidth : 0;
}

int32_t TIEVirtualDIBList::GetImageHeight(TIEVirtualImageInfo* Image) {
    if (TBitmap* b = LentBitmap(Image)) return b->GetHeight();
    BITMAPINFOHEADER h;
    return ReadHeader(Image, h) ? h.biHeight : 0;
}

int32_t TIEVirtualDIBList::GetImageBitCount(TIEVirtualImageInfo* Image) {
    if (TBitmap* b = LentBitmap(Image)) return BitmapBitCount(b);
    BITMAPINFOHEADER h;
    return ReadHeader(Image, h) ? h.biBitCount : 0;
}

void* TIEVirtualDIBList::GetImageBits(TIEVirtualImageInfo* Image) {
    if (TBitmap* b = LentBitmap(Image))
        return b->GetHeight() > 0 ? b->GetScanLine(b->GetHeight() - 1) : nullptr;
    uint8_t* block = MappedBlock(Image);
    return block ? block + kHeaderBytes : nullptr;
}

BITMAPINFOHEADER* TIEVirtualDIBList::GetImageInfoHeader(TIEVirtualImageInfo* Image) {
    if (TBitmap* b = LentBitmap(Image)) {
        FillHeader(HeaderBuffer, b->GetWidth(), b->GetHeight(), BitmapBitCount(b));
        return reinterpret_cast<BITMAPINFOHEADER*>(HeaderBuffer);
    }
    return reinterpret_cast<BITMAPINFOHEADER*>(MappedBlock(Image));
}

void TIEVirtualDIBList::DirectCopyToBitmap(TIEVirtualImageInfo* Image, TBitmap* Bitmap) {
    BITMAPINFOHEADER h;
    if (!ReadHeader(Image, h)) return;
    const TPixelFormat format = h.biBitCount == 1 ? pf1bit : pf24bit;
    if (Bitmap->GetPixelFormat() != format || Bitmap->GetWidth() != h.biWidth ||
        Bitmap->GetHeight() != h.biHeight) {
        Bitmap->SetSize(1, 1);
        Bitmap->SetPixelFormat(format);
        Bitmap->SetSize(h.biWidth, h.biHeight);
    }
    const int32_t rowLen = _BitmapRowLen(h.biWidth, h.biBitCount);
    ReadRows(Image, rowLen, h.biHeight, std::min(rowLen, _PixelFormat2RowLen(h.biWidth, format)), nullptr,
             [&](int32_t k) { return Bitmap->GetScanLine(h.biHeight - 1 - k); });
}

void TIEVirtualDIBList::CopyToIEBitmap(TIEVirtualImageInfo* Image, TIEBitmap* Bitmap) {
    if (TBitmap* b = LentBitmap(Image)) return Bitmap->CopyFromTBitmap(b);
    BITMAPINFOHEADER h;
    if (!ReadHeader(Image, h) || !Bitmap->Allocate(h.biWidth, h.biHeight, h.biBitCount == 1 ? ie1g : ie24RGB))
        return;
    const int32_t rowLen = _BitmapRowLen(h.biWidth, h.biBitCount);
    ReadRows(Image, rowLen, h.biHeight, std::min(rowLen, Bitmap->GetRowLen()), BottomUpRows(Bitmap, rowLen),
             [&](int32_t k) { return Bitmap->GetScanLine(h.biHeight - 1 - k); });
}

void TIEVirtualDIBList::CopyFromBitmap(TIEVirtualImageInfo* Image, TBitmap* Bitmap) {
    BITMAPINFOHEADER h;
    if (!ReadHeader(Image, h)) return;
    const int32_t width = Bitmap->GetWidth(), height = Bitmap->GetHeight(), bits = BitmapBitCount(Bitmap);
    if (width != h.biWidth || height != h.biHeight || bits != h.biBitCount) {
        // The record keeps its identity, its lending and the original size the caller gave it.
        const TIEVirtualImageInfo kept = *Image;
        DiscardImage(Image);
        FreeBlocks.push_back({Image->Position, Image->BlockSize});
        if (!AllocImage(Image, width, height, bits)) {
            // The picture stays as it was, in its old block.
            std::erase_if(FreeBlocks,
                          [&](const TIEVirtualFreeBlock& b) { return b.Position == kept.Position; });
            *Image = kept;
            Image->View = nullptr;
            return;
        }
        Image->InUse = kept.InUse;
        Image->OriginalWidth = kept.OriginalWidth;
        Image->OriginalHeight = kept.OriginalHeight;
    }
    if (!Mapped(Image)) return;
    WriteRows(Image, _BitmapRowLen(width, bits), height, nullptr,
              [&](int32_t k) { return height > 0 ? Bitmap->GetScanLine(height - 1 - k) : nullptr; });
}

bool TIEVirtualDIBList::RenderTo(TIEVirtualImageInfo* Image, TCanvas* Canvas, HDRAWDIB hdd, int32_t xDst,
                                 int32_t yDst, int32_t dxDst, int32_t dyDst, int32_t xSrc, int32_t ySrc,
                                 int32_t dxSrc, int32_t dySrc) {
    BITMAPINFOHEADER* header = GetImageInfoHeader(Image);
    void* bits = GetImageBits(Image);
    if (!header || !bits) return false;
    return IEDrawDibDraw(hdd, Canvas->GetHandle(), xDst, yDst, dxDst, dyDst, header, bits, xSrc, ySrc, dxSrc,
                         dySrc, 0);
}

// --- lending -----------------------------------------------------------------------------------------------

TBitmap* TIEVirtualDIBList::GetBitmap(TIEVirtualImageInfo* Image) {
    if (!MappedBlock(Image)) return nullptr;
    const int32_t i = BmpToReleaseIndexOf(Image);
    if (i >= 0) {
        ++ToRelease[size_t(i)]->RefCount;
        Image->InUse = true;
        return ToRelease[size_t(i)]->Bitmap.get();
    }
    auto lent = std::make_unique<TIEVirtualToReleaseBmp>();
    lent->Image = Image;
    lent->Bitmap = std::make_unique<TBitmap>();
    lent->RefCount = 1;
    DirectCopyToBitmap(Image, lent->Bitmap.get());
    ToRelease.push_back(std::move(lent));
    Image->InUse = true;
    return ToRelease.back()->Bitmap.get();
}

void TIEVirtualDIBList::ReleaseBitmap(TBitmap* Bitmap, bool Changed) {
    auto it = std::find_if(ToRelease.begin(), ToRelease.end(),
                           [&](const auto& r) { return r->Bitmap.get() == Bitmap; });
    if (!Bitmap || it == ToRelease.end()) return;
    TIEVirtualToReleaseBmp& lent = **it;
    --lent.RefCount;
    if (Changed) CopyFromBitmap(lent.Image, Bitmap);
    if (lent.RefCount > 0) return;
    lent.Image->InUse = false;
    ToRelease.erase(
        std::find_if(ToRelease.begin(), ToRelease.end(), [&](const auto& r) { return r.get() == &lent; }));
}

void TIEVirtualDIBList::ReleaseBitmapByImage(TIEVirtualImageInfo* Image, bool Changed) {
    const int32_t i = BmpToReleaseIndexOf(Image);
    if (i >= 0) ReleaseBitmap(ToRelease[size_t(i)]->Bitmap.get(), Changed);
}

int32_t TIEVirtualDIBList::BmpToReleaseIndexOf(TIEVirtualImageInfo* Image) const {
    for (size_t i = 0; i < ToRelease.size(); ++i)
        if (ToRelease[i]->Image == Image) return int32_t(i);
    return -1;
}

// --- removing and space ------------------------------------------------------------------------------------

int32_t TIEVirtualDIBList::IndexOf(TIEVirtualImageInfo* Image) const {
    for (size_t i = 0; i < Images.size(); ++i)
        if (Images[i].get() == Image) return int32_t(i);
    return -1;
}

void TIEVirtualDIBList::Delete(TIEVirtualImageInfo* Image) {
    const int32_t i = IndexOf(Image);
    if (i < 0) return;
    FreeBlocks.push_back({Image->Position, Image->BlockSize});
    RemoveImageInfo(i);
    if (!Images.empty()) return;
    FileSize = uint64_t(GrowStep);
    NextFree = 0;
    FreeBlocks.clear();
    ReAllocateBits();
}

void TIEVirtualDIBList::RemoveImageInfo(int32_t Index) {
    if (Index < 0 || size_t(Index) >= Images.size()) return;
    TIEVirtualImageInfo* image = Images[size_t(Index)].get();
    if (const int32_t lent = BmpToReleaseIndexOf(image); lent >= 0) ToRelease.erase(ToRelease.begin() + lent);
    DiscardImage(image);
    Images.erase(Images.begin() + Index);
}

void TIEVirtualDIBList::PrepareSpaceFor(int32_t Width, int32_t Height, int32_t BitCount, int32_t Count) {
    int32_t dataSize = 0, blockSize = 0;
    if (Count <= 0 || !BlockSizes(Width, Height, BitCount, dataSize, blockSize)) return;
    const uint64_t more = uint64_t(blockSize) * uint64_t(Count);
    if (FileSize > kMaxPosition - more) return;
    FileSize += more;
    if (!ReAllocateBits()) FileSize -= more;
}

// The pictures' records stay whatever happens: the view that owns the store holds them. A file made
// anew holds no blocks yet.
bool TIEVirtualDIBList::ReAllocateBits() {
    DiscardAll();
    if (!MemoryMapping->GetFileName().empty()) return MemoryMapping->ReAllocateFile(FileSize);
    FreeBlocks.clear();
    NextFree = 0;
    return MemoryMapping->AllocateFile("", FileSize);
}

void TIEVirtualDIBList::FreeBits() {
    DiscardAll();
    ToRelease.clear();
    Images.clear();
    FreeBlocks.clear();
    MemoryMapping->DeAllocate();
    NextFree = 0;
}

bool TIEVirtualDIBList::AllocImage(TIEVirtualImageInfo* Image, int32_t Width, int32_t Height,
                                   int32_t BitCount) {
    int32_t dataSize = 0, blockSize = 0;
    if (!BlockSizes(Width, Height, BitCount, dataSize, blockSize)) return false;
    uint64_t position = 0;
    auto fit = std::find_if(FreeBlocks.begin(), FreeBlocks.end(),
                            [&](const TIEVirtualFreeBlock& b) { return b.Size >= blockSize; });
    if (fit != FreeBlocks.end()) {
        position = fit->Position;
        FreeBlocks.erase(fit);
    } else {
        // The growth step follows the largest recent block, so that a run of equal pictures grows the
        // file in few steps.
        const int64_t grow = GrowStep < blockSize ? int64_t(LastBlockSize) + blockSize : GrowStep;
        const uint64_t end = NextFree + uint64_t(blockSize);
        if (grow > INT32_MAX || NextFree > kMaxPosition - uint64_t(blockSize) ||
            (end > FileSize && FileSize > kMaxPosition - uint64_t(grow)))
            return false;
        GrowStep = int32_t(grow);
        LastBlockSize = blockSize;
        if (end > FileSize) {
            FileSize += uint64_t(GrowStep);
            if (!ReAllocateBits()) {
                FileSize -= uint64_t(GrowStep);
                return false;
            }
        }
        position = NextFree;
        NextFree = end;
    }
    DiscardImage(Image);
    *Image = TIEVirtualImageInfo{position, dataSize, blockSize, nullptr, false, Width, Height};
    uint8_t header[kHeaderBytes];
    FillHeader(header, Width, Height, BitCount);
    if (Mapped(Image) && MemoryMapping->Write(Image->Position, header, sizeof header)) return true;
    // A file that can't take the block's bytes (a full disc) gives no picture; the block can be tried again.
    DiscardImage(Image);
    FreeBlocks.push_back({position, blockSize});
    return false;
}

// --- the view cache ----------------------------------------------------------------------------------------

void TIEVirtualDIBList::MapImage(TIEVirtualImageInfo* Image) {
    if (Image->View) {
        auto it = std::find(MappedImages.begin(), MappedImages.end(), Image);
        std::rotate(it, it + 1, MappedImages.end());
        return;
    }
    while (MappedCount >= MaxMapped && !MappedImages.empty())
        DiscardOne();
    Image->View = MemoryMapping->Map(Image->Position, uint64_t(Image->BlockSize));
    if (!Image->View) {
        MemoryMapping->UnMap(nullptr);
        return;
    }
    ++MappedCount;
    MappedImages.push_back(Image);
}

void TIEVirtualDIBList::DiscardImage(TIEVirtualImageInfo* Image) {
    if (!Image->View) return;
    MemoryMapping->UnMap(Image->View);
    MappedImages.erase(std::find(MappedImages.begin(), MappedImages.end(), Image));
    --MappedCount;
    Image->View = nullptr;
}

void TIEVirtualDIBList::DiscardOne() {
    if (!MappedImages.empty()) DiscardImage(MappedImages.front());
}

void TIEVirtualDIBList::DiscardAll() {
    while (!MappedImages.empty())
        DiscardOne();
}
