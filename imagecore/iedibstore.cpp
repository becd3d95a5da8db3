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

const BITMAPINFOHEADER* StoredHeader(const void* View) { return static_cast<const BITMAPINFOHEADER*>(View); }

int32_t BitmapBitCount(TBitmap* Bitmap) { return _Pixelformat2BitCount(Bitmap->GetPixelFormat()); }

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
    const int32_t height = Bitmap->GetHeight();
    TIEVirtualImageInfo* image = AddBlankImage(Bitmap->GetWidth(), height, Bitmap->GetBitCount());
    if (image) CopyRowsIn(image, [&](int32_t k) { return Bitmap->GetScanLine(height - 1 - k); });
    return image;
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

// Stored row k (bottom row first) from SourceRow(k), a row of the block's row length.
void TIEVirtualDIBList::CopyRowsIn(TIEVirtualImageInfo* Image,
                                   const std::function<const void*(int32_t Row)>& SourceRow) {
    uint8_t* block = MappedBlock(Image);
    if (!block) return;
    const BITMAPINFOHEADER* h = StoredHeader(block);
    const int32_t rowLen = _BitmapRowLen(h->biWidth, h->biBitCount);
    for (int32_t k = 0; k < h->biHeight; ++k)
        if (const void* row = SourceRow(k))
            std::memcpy(block + kHeaderBytes + int64_t(k) * rowLen, row, size_t(rowLen));
}

// --- readers --------------------------------------------------------------------------------------------

uint8_t* TIEVirtualDIBList::MappedBlock(TIEVirtualImageInfo* Image) {
    MapImage(Image);
    return static_cast<uint8_t*>(Image->View);
}

TBitmap* TIEVirtualDIBList::LentBitmap(TIEVirtualImageInfo* Image) const {
    const int32_t i = BmpToReleaseIndexOf(Image);
    return Image->InUse && i >= 0 ? ToRelease[size_t(i)]->Bitmap.get() : nullptr;
}

int32_t TIEVirtualDIBList::GetImageWidth(TIEVirtualImageInfo* Image) {
    if (TBitmap* b = LentBitmap(Image)) return b->GetWidth();
    const uint8_t* block = MappedBlock(Image);
    return block ? StoredHeader(block)->biWidth : 0;
}

int32_t TIEVirtualDIBList::GetImageHeight(TIEVirtualImageInfo* Image) {
    if (TBitmap* b = LentBitmap(Image)) return b->GetHeight();
    const uint8_t* block = MappedBlock(Image);
    return block ? StoredHeader(block)->biHeight : 0;
}

int32_t TIEVirtualDIBList::GetImageBitCount(TIEVirtualImageInfo* Image) {
    if (TBitmap* b = LentBitmap(Image)) return BitmapBitCount(b);
    const uint8_t* block = MappedBlock(Image);
    return block ? StoredHeader(block)->biBitCount : 0;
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
    const uint8_t* block = MappedBlock(Image);
    if (!block) return;
    const BITMAPINFOHEADER h = *StoredHeader(block);
    const TPixelFormat format = h.biBitCount == 1 ? pf1bit : pf24bit;
    if (Bitmap->GetPixelFormat() != format || Bitmap->GetWidth() != h.biWidth ||
        Bitmap->GetHeight() != h.biHeight) {
        Bitmap->SetSize(1, 1);
        Bitmap->SetPixelFormat(format);
        Bitmap->SetSize(h.biWidth, h.biHeight);
    }
    const int32_t rowLen =
        std::min(_BitmapRowLen(h.biWidth, h.biBitCount), _PixelFormat2RowLen(h.biWidth, format));
    for (int32_t k = 0; k < h.biHeight; ++k)
        std::memcpy(Bitmap->GetScanLine(h.biHeight - 1 - k), block + kHeaderBytes + int64_t(k) * rowLen,
                    size_t(rowLen));
}

void TIEVirtualDIBList::CopyToIEBitmap(TIEVirtualImageInfo* Image, TIEBitmap* Bitmap) {
    if (TBitmap* b = LentBitmap(Image)) return Bitmap->CopyFromTBitmap(b);
    const uint8_t* block = MappedBlock(Image);
    if (!block) return;
    const BITMAPINFOHEADER h = *StoredHeader(block);
    if (!Bitmap->Allocate(h.biWidth, h.biHeight, h.biBitCount == 1 ? ie1g : ie24RGB)) return;
    const int32_t rowLen = std::min(_BitmapRowLen(h.biWidth, h.biBitCount), Bitmap->GetRowLen());
    for (int32_t k = 0; k < h.biHeight; ++k)
        std::memcpy(Bitmap->GetScanLine(h.biHeight - 1 - k), block + kHeaderBytes + int64_t(k) * rowLen,
                    size_t(rowLen));
}

void TIEVirtualDIBList::CopyFromBitmap(TIEVirtualImageInfo* Image, TBitmap* Bitmap) {
    const uint8_t* block = MappedBlock(Image);
    if (!block) return;
    const BITMAPINFOHEADER h = *StoredHeader(block);
    const int32_t width = Bitmap->GetWidth(), height = Bitmap->GetHeight(), bits = BitmapBitCount(Bitmap);
    if (width != h.biWidth || height != h.biHeight || bits != h.biBitCount) {
        // The record keeps its identity, its lending and the original size the caller gave it.
        const TIEVirtualImageInfo kept = *Image;
        DiscardImage(Image);
        FreeBlocks.push_back({Image->Position, Image->BlockSize});
        if (!AllocImage(Image, width, height, bits)) {
            FreeBlocks.pop_back();
            return;
        }
        Image->InUse = kept.InUse;
        Image->OriginalWidth = kept.OriginalWidth;
        Image->OriginalHeight = kept.OriginalHeight;
    }
    CopyRowsIn(Image, [&](int32_t k) { return height > 0 ? Bitmap->GetScanLine(height - 1 - k) : nullptr; });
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
    ReAllocateBits();
}

void TIEVirtualDIBList::ReAllocateBits() {
    if (MemoryMapping->IsAllocated()) {
        DiscardAll();
        MemoryMapping->ReAllocateFile(FileSize);
    } else {
        FreeBits();
        MemoryMapping->AllocateFile("", FileSize);
    }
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
            ReAllocateBits();
        }
        position = NextFree;
        NextFree = end;
    }
    DiscardImage(Image);
    *Image = TIEVirtualImageInfo{position, dataSize, blockSize, nullptr, false, Width, Height};
    if (uint8_t* block = MappedBlock(Image)) FillHeader(block, Width, Height, BitCount);
    return true;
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
