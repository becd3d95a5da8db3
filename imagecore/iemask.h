// TIEMask, a one-channel image over a picture: 1 bit a selection, 8 bits an alpha channel. It keeps
// the bounding box of its set pixels so that operations work on that rectangle only, and a flag
// telling that an 8-bit mask is entirely opaque. Used by the readers, the view and the processing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/ZeroedBlock.h"

class TBitmap;
class TCanvas;

class TIEMask : public TObject {
  public:
    // X1 and Y1 of an empty box.
    static constexpr int32_t EmptyBox = 2147483647;
    // A point whose X is this separates the polygons of one point list (IEPolygonSeparator).
    static constexpr int32_t PolygonSeparator = 0xFFFFF;

    TIEMask();
    ~TIEMask() override;
    TIEMask(const TIEMask&) = delete;
    TIEMask& operator=(const TIEMask&) = delete;

    // Zero-filled storage for 1 or 8 bits; any other depth leaves the mask without pixels.
    void AllocateBits(int32_t AWidth, int32_t AHeight, int32_t ABitsPerPixel);
    void FreeBits();
    void Assign(const TIEMask* Source);

    void SetPixel(int32_t x, int32_t y, int32_t Value);
    // 0 outside; 8 bits: the byte; 1 bit: the pixel's bit weight (128 down to 1) when set.
    int32_t GetPixel(int32_t x, int32_t y) const;
    bool IsPointInside(int32_t x, int32_t y) const { return GetPixel(x, y) != 0; }
    uint8_t* GetScanLine(int32_t y) const { return Bits.get() + int64_t(Height - y - 1) * RowLen; }
    void Fill(int32_t Value);
    void Empty();
    bool IsEmpty() const { return X1 == EmptyBox; }

    // Sets pixels xFrom..xTo of row y (1 bit: set whatever the value); rows outside the mask are
    // skipped. Returns the number of pixels written. The box is not changed.
    int32_t DrawHorizontalLine(int32_t Value, int32_t xFrom, int32_t xTo, int32_t y);
    // Fills the polygons of Points (separated by PolygonSeparator points), even-odd.
    void DrawPolygon(int32_t Value, const TPoint* Points, int32_t Count);
    void DrawSinglePolygon(int32_t Value, const TPoint* Points, int32_t Count);
    // Moves the set pixels of the box; without CutBorders dx and dy are limited so that the box stays
    // inside (and the caller gets the limited values back).
    void TranslateBitmap(int32_t& dx, int32_t& dy, bool CutBorders);
    void Negative();
    // Copies the box's pixels from Source to Dest through the mask (1- or 24-bit framework bitmaps).
    void CopyBitmap(TBitmap* Dest, TBitmap* Source, bool DestBoxRelative, bool SourceBoxRelative);
    void InvertCanvas(TCanvas* Canvas, int32_t XDst, int32_t YDst, int32_t DstWidth, int32_t DstHeight,
                      int32_t XSrc, int32_t YSrc, int32_t SrcWidth, int32_t SrcHeight);
    void DrawOutline(TCanvas* Canvas, int32_t XDst, int32_t YDst, int32_t DstWidth, int32_t DstHeight,
                     int32_t XSrc, int32_t YSrc, int32_t SrcWidth, int32_t SrcHeight, int32_t Phase,
                     int32_t Color1, int32_t Color2);

    int32_t GetWidth() const { return Width; }
    int32_t GetHeight() const { return Height; }
    int32_t GetBitsPerPixel() const { return BitsPerPixel; }
    int32_t GetRowLen() const { return RowLen; }
    uint8_t* GetBits() const { return Bits.get(); }
    int32_t GetX1() const { return X1; }
    int32_t GetY1() const { return Y1; }
    int32_t GetX2() const { return X2; }
    int32_t GetY2() const { return Y2; }
    bool GetFull() const { return Full; }
    void SetFull(bool Value) { Full = Value; }

  private:
    void SetEmptyBox();
    void ClampBox();
    void UpdateFull(int32_t Value);
    bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    void RenderOutlineCache(int32_t DstWidth, int32_t DstHeight, int32_t XSrc, int32_t YSrc, int32_t SrcWidth,
                            int32_t SrcHeight);

    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerPixel = 0;
    int32_t RowLen = 0;
    TZeroedBlock Bits;
    int32_t X1 = EmptyBox;
    int32_t Y1 = EmptyBox;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    bool Full = false;
    // The scaled 1-bit picture DrawOutline keeps between calls (bottom-up rows).
    std::unique_ptr<uint8_t[]> OutlineCache;
    int32_t OutlineWidth = 0;
    int32_t OutlineHeight = 0;
    int32_t OutlineRowLen = 0;
};
