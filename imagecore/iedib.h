// Copies between framework bitmaps, the library's bitmaps and packed device-independent bitmaps (a
// 40-byte header, an optional palette and bottom-up rows in one memory block, the form of clipboard
// data and video frames): whole and rectangular copies, runs of 1-bit pixels, packed DIBs both ways,
// polygon-clipped copies and byte-order swaps.
#pragma once

#include <cstdint>
#include <vector>

#include "imagecore/iedefs.h"
#include "platform/rtl/Types.h"

class TBitmap;
class TIEDibbitmap;

// Copies Count 1-bit pixels from bit SourcePos of Source to bit DestPos of Dest (bits numbered from
// the most significant bit of the first byte). Destination bits outside the run never change; no
// byte of Source at or beyond SourceRowLen (counted from Source) is read.
void _CopyBits(uint8_t* Dest, const uint8_t* Source, int32_t DestPos, int32_t SourcePos, int32_t Count,
               int32_t SourceRowLen);

void _CopyBGR_RGB(TRGB* Dest, const TRGB* Source, int32_t Count);
void _BGR2RGB(TRGB* Pixels, int32_t Count);
