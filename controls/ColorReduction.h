// Colour reduction: turns a framework bitmap into a device-independent bitmap file image (a memory
// stream beginning with the 14-byte file header) of 1, 4, 8 or 24 bits. Eight bits go through a 24-bit
// copy and one of six mapping methods; 1 and 4 bits are left to the platform's conversion. The GIF
// writer (FcGIF) reduces deeper frames with it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Graphics.h"

enum TMappingMethod : uint8_t {
    mmHistogram, // the 256 most frequent colours
    mmMedianCut, // a median cut of the 12-bit colour histogram
    mmCube784,   // 7 red x 8 green x 4 blue levels
    mmCube666,   // 6 x 6 x 6 levels
    mmTripel,    // red, green and blue ramps taken in turn along the rows
    mmGreyscale  // a 256-level grey ramp
};

// The method the program's reductions use (the histogram).
extern uint8_t DefaultMappingMethod;

// A new stream, positioned at 0, holding Bitmap as a bitmap file image of PixelFormat (pf1bit, pf4bit,
// pf8bit or pf24bit); the caller frees it. A bitmap without handle raises EInvalidGraphic; another
// format shows "Function not yet implemented" and aborts.
TMemoryStream* ConvertBitmapToDIB(TBitmap* Bitmap, TPixelFormat PixelFormat, uint8_t Method);
// ConvertBitmapToDIB at the depth that holds Colors colours (at most 256) with the default method.
TMemoryStream* ConvertBitmapToColorCount(TBitmap* Bitmap, int32_t Colors);
// The information header of Bitmap at the depth of PixelFormat (1, 4, 8 or 24 bits; another format keeps
// the bitmap's own).
void ReadBitmapInfo(HBITMAP Bitmap, BITMAPINFOHEADER& Header, TPixelFormat PixelFormat);
// The bitmap file image of Bitmap at that depth, the pixels converted by the platform with Palette
// realised.
std::vector<uint8_t> GetDIBFile(HBITMAP Bitmap, HPALETTE Palette, TPixelFormat PixelFormat);
