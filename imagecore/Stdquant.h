// The median-cut quantizer: a palette of at most 256 colours for a 24-bit picture by recursive box
// splitting of a 5-bit-per-channel histogram, and a lookup table from histogram cell to palette entry.
// TIEQuantizer uses it when fewer than 128 colours are asked for.
#pragma once

#include <cstdint>
#include <memory>

#include "imagecore/iedefs.h"

class TBitmap;
struct TMedianCutState;

// Writes colour map entries 0 .. boxes - 1 and leaves the others untouched. Picture: 24 bits per pixel.
TMedianCutState* CreateMedianCutQuantizer(TIEBaseBitmap* Picture, TRGB* ColorMap, int32_t NColors);
TMedianCutState* CreateMedianCutQuantizer(TBitmap* Picture, TRGB* ColorMap, int32_t NColors);
int32_t MedianCutFindIndex(const TMedianCutState* State, TRGB Color);
// Number of palette entries written.
int32_t MedianCutColorCount(const TMedianCutState* State);
void FreeMedianCutQuantizer(TMedianCutState* State);
