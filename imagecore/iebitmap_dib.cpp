// TIEDibbitmap, and TIEBitmap's copies to and from it.
#include <algorithm>
#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "platform/vcl/Graphics.h"

TIEDibbitmap::TIEDibbitmap() = default;

TIEDibbitmap::~TIEDibbitmap() { FreeBits(); }

TIEPixelFormat TIEDibbitmap::GetPixelFormat() {
    return BitCount == 1 ? ie1g : (BitCount == 24 ? ie24RGB : ienull);
}

// Arguments out of range return before FreeBits, so the previous image survives. The section is
// bottom-up (positive height). Its zeroed colour table maps index 0 to black and index 1 to white,
// as the library's 1-bit pictures expect. It is selected into its own memory DC so drawing calls
// can target it.
void TIEDibbitmap::AllocateBits(int32_t BmpWidth, int32_t BmpHeight, uint32_t BmpBitCount) {
    if (BmpWidth <= 0 || BmpHeight <= 0 || (BmpBitCount != 1 && BmpBitCount != 24)) return;
    FreeBits();
    Width = BmpWidth;
    Height = BmpHeight;
    BitCount = int32_t(BmpBitCount);
    RowLen = _BitmapRowLen(Width, BitCount);
    DC = CreateCompatibleDC(nullptr);
    BITMAPINFO256 info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = uint16_t(BitCount);
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = uint32_t(RowLen) * uint32_t(Height);
    info.bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    void* bits = nullptr;
    DIBSection = CreateDIBSection(DC, info.info(), DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<uint8_t*>(bits);
    if (DIBSection) SelectObject(DC, DIBSection);
}

void TIEDibbitmap::FreeBits() {
    // The DC is deleted first, which releases the selected section so that it can then be deleted.
    if (DC) DeleteDC(DC);
    if (DIBSection) DeleteObject(DIBSection);
    DC = nullptr;
    DIBSection = nullptr;
    Bits = nullptr;
    Width = Height = BitCount = RowLen = 0;
}

// AllocateBits is called only for ie1g and ie24RGB; the result compares the current bits and size
// with the request.
bool TIEDibbitmap::Allocate(int32_t ImageWidth, int32_t ImageHeight, TIEPixelFormat ImagePixelFormat) {
    if (ImagePixelFormat == ie1g) AllocateBits(ImageWidth, ImageHeight, 1);
    if (ImagePixelFormat == ie24RGB) AllocateBits(ImageWidth, ImageHeight, 24);
    return Bits != nullptr && Width == ImageWidth && Height == ImageHeight;
}

// A source of another class, the object itself or an empty source leaves this bitmap as it is.
// Both share row length and order, so the rows go as one block.
void TIEDibbitmap::Assign(TObject* Source) {
    auto* source = dynamic_cast<TIEDibbitmap*>(Source);
    if (!source || source == this || !source->Bits) return;
    AllocateBits(source->Width, source->Height, uint32_t(source->BitCount));
    if (Bits) std::memcpy(Bits, source->Bits, size_t(RowLen) * size_t(Height));
}

// Setting 1 x 1 before the format keeps the framework from converting existing pixels. Rows of the
// same depth share RowLen.
void TIEDibbitmap::CopyToTBitmap(TBitmap* Bitmap) {
    Bitmap->SetSize(1, 1);
    Bitmap->SetPixelFormat(BitCount == 1 ? pf1bit : pf24bit);
    Bitmap->SetSize(Width, Height);
    for (int32_t y = 0; y < Height; ++y)
        std::memcpy(Bitmap->GetScanLine(y), GetScanLine(y), size_t(RowLen));
}

// Width and Height are set before FormatTBitmap, which sizes the framework bitmap from them. Any
// bit count but 1 is read as 24, the only other depth AllocateBits makes.
void TIEBitmap::CopyFromTDibBitmap(TIEDibbitmap* Dib) {
    if (!Dib || !Dib->GetBits()) return;
    const TIEPixelFormat format = Dib->GetBitCount() == 1 ? ie1g : ie24RGB;
    if (Location == ieTBitmap) {
        Width = Dib->GetWidth();
        Height = Dib->GetHeight();
        FormatTBitmap(format);
    } else {
        Allocate(Dib->GetWidth(), Dib->GetHeight(), format);
    }
    CopyRowsFrom(*Dib, Height, std::min(RowLen, Dib->GetRowLen()));
}

// The origin must lie inside this bitmap and the depths must match, and the area is clipped to
// both. At 24 bits, x = 5 starts at byte 15; at 1 bit, _CopyBits shifts the source to start at bit
// x.
void TIEBitmap::MergeFromTDibBitmap(TIEDibbitmap* Dib, int32_t x, int32_t y) {
    if (!Dib || !Dib->GetBits() || x < 0 || y < 0 || x >= Width || y >= Height) return;
    if (Dib->GetBitCount() != BitCount) return;
    const int32_t w = std::min(Dib->GetWidth(), Width - x), h = std::min(Dib->GetHeight(), Height - y);
    for (int32_t r = 0; r < h; ++r) {
        auto* src = static_cast<const uint8_t*>(Dib->GetScanLine(r));
        auto* dst = static_cast<uint8_t*>(GetScanLine(y + r));
        if (BitCount == 1)
            _CopyBits(dst, src, x, 0, w, Dib->GetRowLen());
        else
            std::memcpy(dst + int64_t(x) * 3, src, size_t(w) * 3);
    }
}

// Copies the w x h area at (x, y) into the DIB's top-left corner, clipped to both sizes; 1-bit
// rows are read from bit x onward.
void TIEBitmap::CopyToTDibBitmap(TIEDibbitmap* Dib, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!Dib || !Dib->GetBits() || Dib->GetBitCount() != BitCount) return;
    w = std::min({Dib->GetWidth(), w, Width - x});
    h = std::min({Dib->GetHeight(), h, Height - y});
    if (x < 0 || y < 0) return;
    for (int32_t r = 0; r < h; ++r) {
        auto* src = static_cast<const uint8_t*>(GetScanLine(y + r));
        auto* dst = static_cast<uint8_t*>(Dib->GetScanLine(r));
        if (BitCount == 1)
            _CopyBits(dst, src, 0, x, w, RowLen);
        else
            std::memcpy(dst, src + int64_t(x) * 3, size_t(w) * 3);
    }
}
