// Moving pictures between netpbm images and the framework's TBitmap for the subcommands that work on
// framework graphics.
#pragma once

#include <string>

#include "tools/iecli/Ppm.h"

class TBitmap;

namespace iecli {

// The bitmap's pixels as RGB, whatever its pixel format.
RawImage TBitmapToRaw(TBitmap& Bitmap);
// Raw (grey or colour) as a 24-bit bitmap into Bitmap.
void RawToTBitmap(const RawImage& Raw, TBitmap& Bitmap);
// A ".bmp" file through the bitmap's own reader (keeping its depth); any other file as netpbm, 24-bit.
void LoadTBitmap(const std::string& Path, TBitmap& Bitmap);

} // namespace iecli
