// TIEBitmap copies to and from selection masks and DIB sections.
#include <algorithm>
#include <cstring>

#include "imagecore/iebitmap.h"
#include "imagecore/iemask.h"

void TIEBitmap::CopyFromTIEMask(TIEMask* Mask) {
    if (!Mask) {
        Fill(255);
        return;
    }
    const int32_t bits = Mask->GetBitsPerPixel();
    if (bits != 1 && bits != 8) return;
    // Every byte is written below, so the memory is not cleared first.
    AllocateUncleared(Mask->GetWidth(), Mask->GetHeight(), bits == 1 ? ie1g : ie8g);
    // 8-bit mask rows are exactly Width bytes long; the bitmap's rows are padded.
    const int32_t bytes = std::min(RowLen, Mask->GetRowLen());
    for (int32_t y = 0; y < Height; ++y) {
        auto* row = static_cast<uint8_t*>(GetScanLine(y));
        std::memcpy(row, Mask->GetScanLine(y), size_t(bytes));
        std::memset(row + bytes, 0, size_t(RowLen - bytes));
    }
    Full = Mask->GetFull();
}

void TIEBitmap::CopyToTIEMask(TIEMask* Mask) {
    if (!Mask || (PixelFormat != ie1g && PixelFormat != ie8g)) return;
    Mask->AllocateBits(Width, Height, PixelFormat == ie1g ? 1 : 8);
    const int32_t bytes = std::min(RowLen, Mask->GetRowLen());
    for (int32_t y = 0; y < Height; ++y)
        std::memcpy(Mask->GetScanLine(y), GetScanLine(y), size_t(bytes));
    Mask->SetFull(Full);
}
