// Video frames in YUV layouts (named by their four-character codes) converted into 24-bit pictures.
// The packed DIB loader calls one converter per layout; all share the colour formula YUV2RGB.
#pragma once

#include <cstdint>

#include "imagecore/iedefs.h"

// BT.601 studio range, each channel rounded (halves to even) and clamped to 0..255.
void YUV2RGB(int32_t Y, int32_t U, int32_t V, TRGB& Pixel);

// Bitmap: ie24RGB, allocated at the frame's size. TopDown puts the frame's first row into row 0;
// otherwise into the last row, going upwards.
void _CopyUYVYToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
void _CopyYUY2ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
void _CopyYVYUToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
void _CopyY211ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
void _CopyIYU1ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
void _CopyIYU2ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
void _CopyY41PToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
void _CopyCLJRToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
void _CopyI420ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
void _CopyYV12ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
void _CopyYVU9ToBitmap(const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);

// Bytes of a whole frame of the layout (by four-character code, e.g. "YUY2"); 0 for an unknown code or
// an empty frame; sizes beyond 64 bits are given as the largest int64.
int64_t IEYUVFrameSize(const char* FourCC, int32_t Width, int32_t Height);
// Converts by four-character code; false for an unknown code.
bool IECopyYUVToBitmap(const char* FourCC, const uint8_t* Data, TIEBaseBitmap* Bitmap, bool TopDown);
