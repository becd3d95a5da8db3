// TIEBitmap, the image container of the library, over three storages: a bottom-up block of memory,
// a memory-mapped temporary file reached one view at a time (TIEMemoryMapped), or a framework
// bitmap, own or lent by the caller. Also TIEDibbitmap (a DIB section with its own device context)
// and TIEWorkBitmap (scratch planes of the resamplers).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imagecore/iedefs.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/ZeroedBlock.h"

class TBitmap;
class TCanvas;
class TIEMask;
class TIEMemoryMapped;
class TIEDibbitmap;

class TIEBitmap : public TIEBaseBitmap {
  public:
    TIEBitmap();
    // An alpha channel of the given size and storage, ie8g.
    TIEBitmap(int32_t ImageWidth, int32_t ImageHeight, TIELocation ImageLocation);
    ~TIEBitmap() override;
    TIEBitmap(const TIEBitmap&) = delete;
    TIEBitmap& operator=(const TIEBitmap&) = delete;

    // Row 0 is the top row. For file storage the address is valid until the next row access.
    void* GetScanLine(int32_t Row) override;
    int32_t GetBitCount() override { return BitCount; }
    int32_t GetHeight() override { return Height; }
    int32_t GetWidth() override { return Width; }
    TIEPixelFormat GetPixelFormat() override { return PixelFormat; }
    int32_t GetRowLen() override { return RowLen; }
    // Refuses (leaving an empty image, false) when the row length or the image size overflows.
    bool Allocate(int32_t ImageWidth, int32_t ImageHeight, TIEPixelFormat ImagePixelFormat) override;
    // The same for a producer that writes every row itself: memory-stored pixels are left as the memory
    // holds them (zero on fresh pages, the old bytes of a block used before) instead of being zeroed.
    bool AllocateUncleared(int32_t ImageWidth, int32_t ImageHeight, TIEPixelFormat ImagePixelFormat);
    // Copies a TIEBitmap or a framework bitmap; other objects are ignored.
    void Assign(TObject* Source) override;

    void FreeImage();
    // Wraps the caller's 1- or 24-bit framework bitmap without copying; nil leaves an empty image.
    void EncapsulateTBitmap(TBitmap* Bitmap);
    // Moves the whole image into Target and leaves this bitmap empty.
    void SwitchTo(TIEBitmap* Target);

    void SetWidth(int32_t Value);
    void SetHeight(int32_t Value);
    void SetPixelFormat(TIEPixelFormat Value);
    TIELocation GetLocation() const { return Location; }
    void SetLocation(TIELocation Value);
    TCanvas* GetCanvas();
    TBitmap* GetVclBitmap() const { return WrappedBitmap; }
    // The temporary file of file storage.
    const TIEMemoryMapped* GetMemoryMapping() const { return MemoryMapping.get(); }
    bool GetEncapsulated() const { return Encapsulated; }
    bool GetFull() const { return Full; }
    void SetFull(bool Value) { Full = Value; }
    bool GetIsAlpha() const { return IsAlpha; }
    int64_t GetMemoryThreshold() const { return MemoryThreshold; }
    void SetMemoryThreshold(int64_t Value) { MemoryThreshold = Value; }
    void BuildBitmapScanlines();
    void FreeBitmapScanlines();

    TIEBitmap* GetAlphaChannel();
    bool GetHasAlphaChannel() const { return AlphaChannel != nullptr; }
    void RemoveAlphaChannel();
    uint8_t GetAlpha(int32_t x, int32_t y);
    void SetAlpha(int32_t x, int32_t y, uint8_t Value);

    int32_t GetPaletteCount() const { return PaletteCount; }
    TRGB GetPalette(int32_t Index) const { return Palette[Index]; }
    void SetPalette(int32_t Index, TRGB Value);
    // The palette entries, 256 of them for ie8p, else nil.
    TRGB* GetPaletteBuffer() { return Palette.empty() ? nullptr : Palette.data(); }

    // No bounds tests: coordinates must lie inside the image.
    bool GetPixels_ie1g(int32_t x, int32_t y);
    void SetPixels_ie1g(int32_t x, int32_t y, bool Value);
    uint8_t GetPixels_ie8(int32_t x, int32_t y);
    void SetPixels_ie8(int32_t x, int32_t y, uint8_t Value);
    uint16_t GetPixels_ie16g(int32_t x, int32_t y);
    void SetPixels_ie16g(int32_t x, int32_t y, uint16_t Value);
    TRGB GetPixels_ie24RGB(int32_t x, int32_t y);
    void SetPixels_ie24RGB(int32_t x, int32_t y, TRGB Value);
    // Any format expanded to a colour.
    TRGB GetPixels(int32_t x, int32_t y);
    void Fill(int32_t Value);

    void ConvertToPixelFormat(TIEPixelFormat DestFormat);
    void CopyToTBitmap(TBitmap* Bitmap);
    void CopyFromTBitmap(TBitmap* Bitmap);
    void UpdateTBitmapPalette();
    void CopyFromTIEMask(TIEMask* Mask);
    void CopyToTIEMask(TIEMask* Mask);
    void CopyFromTDibBitmap(TIEDibbitmap* Dib);
    void MergeFromTDibBitmap(TIEDibbitmap* Dib, int32_t x, int32_t y);
    void CopyToTDibBitmap(TIEDibbitmap* Dib, int32_t x, int32_t y, int32_t w, int32_t h);
    // Draws the source rectangle scaled into the destination rectangle of a 24-bit framework bitmap,
    // blended through the alpha channel when UseAlpha is set and the channel is not Full.
    void RenderToTBitmap(TBitmap* Bitmap, uint8_t** RowAddrs, const TRect* Clip, int32_t xDst, int32_t yDst,
                         int32_t dxDst, int32_t dyDst, int32_t xSrc, int32_t ySrc, int32_t dxSrc,
                         int32_t dySrc, bool UseAlpha, bool RepeatRows);

  private:
    bool AllocateAs(int32_t ImageWidth, int32_t ImageHeight, TIEPixelFormat ImagePixelFormat, bool Clear);
    void AllocateImage(bool Clear = true);
    bool AllocateFileStorage(uint64_t Size);
    void AllocateTBitmapStorage();
    void ReleaseWrappedBitmap();
    void* MapRow(int32_t Row);
    void UnmapCurrentView();
    void CopyRowsFrom(TIEBaseBitmap& Source, int32_t Rows, int32_t Bytes);
    void ResizeKeepingTopLeft(int32_t NewWidth, int32_t NewHeight);
    void SetTBitmapSize(int32_t NewWidth, int32_t NewHeight);
    void FormatTBitmap(TIEPixelFormat Format);
    void RecomputeRowLen();
    void ConvertRowsFrom(TIEBitmap& Source);
    void ConvertTBitmapInPlace(TIEPixelFormat DestFormat);
    void AssignFormatToTBitmap(TIEBitmap& Source);
    void AssignFromOther(TObject* Source);
    void RenderRow(uint8_t* Dest, int32_t SourceRow, int32_t xFirst, int32_t xLast, int32_t xDst,
                   int32_t xSrc, uint32_t sx, bool Blend);

    std::unique_ptr<TIEMemoryMapped> MemoryMapping;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitCount = 0;
    uint8_t* CurrentView = nullptr;
    uint64_t CurrentViewBase = 0; // file offset of CurrentView
    uint64_t CurrentViewSize = 0;
    int32_t RowLen = 0;
    TIEPixelFormat PixelFormat = ienull;
    std::vector<TRGB> Palette;
    int32_t PaletteCount = 0;
    std::unique_ptr<TIEBitmap> AlphaChannel;
    bool IsAlpha = false;
    TZeroedBlock MemoryBits;
    TBitmap* WrappedBitmap = nullptr;
    std::vector<uint8_t*> RowAddresses;
    TIELocation Location = ieFile;
    bool Full = false;
    bool Encapsulated = false;
    int64_t MemoryThreshold = 0;
};

// A device-independent section selected into its own memory device context, 1 or 24 bits, so that
// the drawing layer can draw straight into pixels read row by row.
class TIEDibbitmap : public TIEBaseBitmap {
  public:
    TIEDibbitmap();
    ~TIEDibbitmap() override;
    TIEDibbitmap(const TIEDibbitmap&) = delete;
    TIEDibbitmap& operator=(const TIEDibbitmap&) = delete;

    void* GetScanLine(int32_t Row) override { return Bits + int64_t(Height - 1 - Row) * RowLen; }
    int32_t GetBitCount() override { return BitCount; }
    int32_t GetHeight() override { return Height; }
    int32_t GetWidth() override { return Width; }
    TIEPixelFormat GetPixelFormat() override;
    int32_t GetRowLen() override { return RowLen; }
    // ie1g and ie24RGB only; other formats are ignored.
    bool Allocate(int32_t ImageWidth, int32_t ImageHeight, TIEPixelFormat ImagePixelFormat) override;
    // Copies another TIEDibbitmap; other objects are ignored.
    void Assign(TObject* Source) override;

    // Nothing happens for a zero side or a depth other than 1 or 24 (the old image stays).
    void AllocateBits(int32_t BmpWidth, int32_t BmpHeight, uint32_t BmpBitCount);
    void FreeBits();
    void CopyToTBitmap(TBitmap* Bitmap);
    HDC GetDC() const { return DC; }
    HBITMAP GetDIBSection() const { return DIBSection; }
    uint8_t* GetBits() const { return Bits; }

  private:
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitCount = 0;
    int32_t RowLen = 0;
    HDC DC = nullptr;
    HBITMAP DIBSection = nullptr;
    uint8_t* Bits = nullptr;
};

// A plain block of bottom-up rows of any depth, the scratch planes of the resamplers.
class TIEWorkBitmap : public TObject {
  public:
    TIEWorkBitmap(int32_t BmpWidth, int32_t BmpHeight, int32_t BmpBitsPerPixel);
    ~TIEWorkBitmap() override;
    TIEWorkBitmap(const TIEWorkBitmap&) = delete;
    TIEWorkBitmap& operator=(const TIEWorkBitmap&) = delete;

    // Keeps the block (and its contents) when nothing changes. A size or depth without pixels leaves the
    // bitmap empty; a block too large to address raises EOutOfMemory.
    void AllocateBits(int32_t BmpWidth, int32_t BmpHeight, int32_t BmpBitsPerPixel);
    void FreeBits();
    uint8_t* GetScanline(int32_t Row) { return Bits + int64_t(Height - 1 - Row) * RowLen; }
    uint8_t* GetPByte(int32_t Row, int32_t Col) { return GetScanline(Row) + Col; }
    TRGB* GetPRGB(int32_t Row, int32_t Col) {
        return reinterpret_cast<TRGB*>(GetScanline(Row) + int64_t(Col) * 3);
    }
    int32_t* GetPInteger(int32_t Row, int32_t Col) {
        return reinterpret_cast<int32_t*>(GetScanline(Row) + int64_t(Col) * 4);
    }
    float* GetPSingle(int32_t Row, int32_t Col) {
        return reinterpret_cast<float*>(GetScanline(Row) + int64_t(Col) * 4);
    }
    double* GetPDouble(int32_t Row, int32_t Col) {
        return reinterpret_cast<double*>(GetScanline(Row) + int64_t(Col) * 8);
    }
    void SetBit(int32_t Row, int32_t Col, bool Value);

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    int32_t RowLen = 0;
    uint8_t* Bits = nullptr;

  private:
    std::unique_ptr<uint8_t[]> Storage;
};
