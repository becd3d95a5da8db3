// Shared pieces of the processing tests: reproducible noise pictures, byte comparison of bitmaps, a
// recorder of progress values and a combined view holding a picture.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "imagecore/iedib.h"
#include "imagecore/iepixel.h"
#include "imageview/DarurId.h"
#include "tests/imagecore/BitmapFixtures.h"

namespace proctest {

using bitmaptest::MakePicture;
using bitmaptest::PixelOf;

// A reproducible pseudo-random colour for every position and seed.
inline TRGB Noise(int32_t x, int32_t y, uint32_t Seed = 1) {
    uint32_t v = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ Seed * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return CreateRGB(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16));
}

inline void MakeNoise(TBitmap* Bitmap, int32_t Width, int32_t Height, uint32_t Seed = 1) {
    MakePicture(Bitmap, Width, Height, [Seed](int32_t x, int32_t y) { return Noise(x, y, Seed); });
}

inline void MakeUniform(TBitmap* Bitmap, int32_t Width, int32_t Height, TRGB Colour) {
    MakePicture(Bitmap, Width, Height, [Colour](int32_t, int32_t) { return Colour; });
}

// Byte-for-byte equality of two framework bitmaps' rows (padding left out).
inline bool SameRows(TBitmap* a, TBitmap* b) {
    if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
        a->GetPixelFormat() != b->GetPixelFormat())
        return false;
    const size_t bytes = a->GetPixelFormat() == pf1bit
                             ? size_t(a->GetWidth() + 7) / 8
                             : size_t(a->GetWidth()) * (a->GetPixelFormat() == pf24bit ? 3 : 1);
    for (int32_t y = 0; y < a->GetHeight(); ++y)
        if (std::memcmp(a->GetScanLine(y), b->GetScanLine(y), bytes) != 0) return false;
    return true;
}

inline TRGB At(TBitmap* Bitmap, int32_t x, int32_t y) {
    return static_cast<TRGB*>(Bitmap->GetScanLine(y))[x];
}

// A 1-bit picture whose bit at (x, y) is Bit(x, y).
template <typename Fn> void MakeOneBit(TBitmap* Bitmap, int32_t Width, int32_t Height, Fn Bit) {
    Bitmap->SetPixelFormat(pf1bit);
    Bitmap->SetSize(Width, Height);
    for (int32_t y = 0; y < Height; ++y) {
        auto* row = static_cast<uint8_t*>(Bitmap->GetScanLine(y));
        for (int32_t x = 0; x < Width; ++x)
            _SetPixelbw(row, x, Bit(x, y) ? 1 : 0);
    }
}

inline bool BitAt(TBitmap* Bitmap, int32_t x, int32_t y) {
    return _GetPixelbw(static_cast<const uint8_t*>(Bitmap->GetScanLine(y)), x) != 0;
}

// The progress values a handler receives.
struct Recorder {
    std::vector<int32_t> Values;
    TIEProgressEvent Handler() {
        return [this](TObject*, int32_t per) { Values.push_back(per); };
    }
};

} // namespace proctest
