// Framework bitmaps made pixel by pixel from a formula and read back as 0xRRGGBB, shared by the tests
// of the bitmap workers and of the views.
#pragma once

#include <cstdint>
#include <functional>

#include "imagecore/iedefs.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"

namespace bitmaptest {

// Fills a 24-bit picture from a function of the pixel position.
inline void MakePicture(TBitmap* Bitmap, int32_t Width, int32_t Height,
                        const std::function<TRGB(int32_t, int32_t)>& At) {
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(Width, Height);
    for (int32_t y = 0; y < Height; ++y) {
        auto* row = static_cast<TRGB*>(Bitmap->GetScanLine(y));
        for (int32_t x = 0; x < Width; ++x)
            row[x] = At(x, y);
    }
}

// A picture whose every pixel is different: red = x, green = y, blue = x + y (mod 256).
inline TRGB Ramp(int32_t x, int32_t y) { return CreateRGB(uint8_t(x), uint8_t(y), uint8_t(x + y)); }

// 0xRRGGBB of a 24- or 32-bit framework bitmap pixel.
inline uint32_t PixelOf(TBitmap* Bitmap, int32_t x, int32_t y) {
    const auto* row = static_cast<const uint8_t*>(Bitmap->GetScanLine(y));
    const int32_t bytes = Bitmap->GetPixelFormat() == pf32bit ? 4 : 3;
    const uint8_t* p = row + x * bytes;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

inline uint32_t Rgb(TRGB c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }
inline uint32_t Rgb(TColor c) {
    const COLORREF v = ColorToRGB(c);
    return uint32_t(GetRValue(v)) << 16 | uint32_t(GetGValue(v)) << 8 | GetBValue(v);
}

} // namespace bitmaptest
