// The nearest-pixel stretch of framework bitmaps (the resize used when no filter is chosen, and so
// the one that fits the slides), the library's own stretch between any two bitmaps, and the row
// repacking between 1, 4, 8, 24 and 32 bits that the Targa writer uses.
#pragma once

#include <cstdint>

#include "imagecore/iedefs.h"

class TBitmap;
class TIEQuantizer;

// Scales a 1- or 24-bit framework bitmap into the size Destination already has; Destination takes
// Source's pixel format. Pixel (x, y) comes from (x * sw div dw, y * sh div dh).
void _IEBmpStretch(TBitmap* Source, TBitmap* Destination);
// Nearest-pixel stretch between two bitmaps of the same pixel format, both allocated by the caller.
void _IEBmpStretchEx(TIEBaseBitmap* Source, TIEBaseBitmap* Destination);
// Repacks one row; returns the bytes of a destination row (0 for an unsupported destination depth).
// The quantizer maps colours to indices when 24 bits are reduced to 4 or 8.
int32_t _ConvertXBitsToYBits(const uint8_t* Source, uint8_t* Destination, uint16_t SourceBits,
                             uint16_t DestinationBits, uint16_t Width, const TRGB* Palette,
                             int32_t PaletteHigh, const TIEQuantizer* Quantizer);
// Source index of each destination position under the nearest-pixel rule, in 64-bit arithmetic.
inline int32_t IENearestSource(int32_t DestIndex, int32_t SourceSize, int32_t DestSize) {
    return int32_t(int64_t(DestIndex) * SourceSize / DestSize);
}
