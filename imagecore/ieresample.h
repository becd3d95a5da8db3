// Resizing pictures into the size their destination already has: the two-pass kernel resize with the
// library's eight filters, the fast linear and box resize chosen with rfFastLinear, and the filtered
// shrink of 1-bit pictures into 24-bit grey. rfNone is the nearest-pixel stretch of iestretch.
#pragma once

#include <cstdint>
#include <vector>

#include "imagecore/iedefs.h"

class TBitmap;
class TIEMask;

// Kernel value and support radius of a filter (rfTriangle .. rfLinear); support 0 for the others.
double IEFilterKernel(TResampleFilter Filter, double x);
double IEFilterSupport(TResampleFilter Filter);

// A 24-bit framework bitmap into the size Dest already has; Dest becomes 24-bit. A source of another
// depth, or too small for the kernels, is stretched to the nearest pixel instead.
void _Resample(TBitmap* Source, TBitmap* Dest, TResampleFilter Filter, TIEProgressEvent OnProgress, TObject* Sender);
// A 1-bit framework bitmap into a 24-bit grey Dest of the target size (set bits white).
void _Resample1bit(TBitmap* Source, TBitmap* Dest, TResampleFilter Filter);
// Source and destination ie24RGB; the destination is allocated at the target size. A source the
// kernels cannot work on (another format, or no side of 2 pixels or more) is handed to the
// nearest-pixel stretch when both sides share a pixel format, so the destination never stays blank.
void _ResampleEx(TIEBaseBitmap* Source, TIEBaseBitmap* Dest, TResampleFilter Filter, TIEProgressEvent OnProgress,
                 TObject* Sender);
// The same over 8-bit masks (alpha channels) allocated by the caller; no progress.
void _ResampleAlpha(TIEMask* Source, TIEMask* Dest, TResampleFilter Filter);
// Growing axes interpolate linearly in 17-bit fixed point; shrinking axes average each output pixel's
// own source pixels; an axis whose size stays is copied.
void _ResampleLinearEx(TIEBaseBitmap* Source, TIEBaseBitmap* Dest, TIEProgressEvent OnProgress, TObject* Sender);
void _ResampleLinear(TBitmap* Source, TBitmap* Dest, TIEProgressEvent OnProgress, TObject* Sender);
// 1 bit into 24-bit grey: shrinking both ways takes the filtered shrink, anything else interpolates.
void _ResampleLinear1Bit(TBitmap* Source, TBitmap* Dest, TIEProgressEvent OnProgress, TObject* Sender);
void _ResampleLinearAlpha(TIEMask* Source, TIEMask* Dest, TIEProgressEvent OnProgress, TObject* Sender);

// The share of set bits of boxes of the 1-bit rectangle (x1, y1)-(x2, y2), inclusive, as grey levels
// in the whole of Dest (ie24RGB, allocated by the caller). Boxes are kept inside the rectangle.
void _SubResample1bitFiltered(TBitmap* Source, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TBitmap* Dest);
void _SubResample1bitFilteredEx(TIEBaseBitmap* Source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                TIEBaseBitmap* Dest);
// The same over raw bottom-up 1-bit rows; returns the 24-bit rows bottom-up (padded to 4 bytes), or
// an empty buffer when a destination side is below 1.
std::vector<uint8_t> _SubResample1bitFilteredDIB(const uint8_t* Bits, int32_t SourceWidth, int32_t SourceHeight,
                                                 int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t DestWidth,
                                                 int32_t DestHeight);
