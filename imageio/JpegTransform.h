// Lossless JPEG transformations: turns, mirrors, transposes or cuts a JPEG picture by rearranging its
// quantised DCT coefficients with libjpeg (no decoding to pixels, so no generation loss), can drop the
// colour of a YCbCr picture, and copies comment and application markers on request. Shares libjpeg's
// host services with the JPEG codec (Jpegfilt_glue).
#pragma once

#include <cstdint>

#include "platform/rtl/Types.h"

class TStream;
struct TProgressRec;

// The callers' choice of transformation.
enum TIEJpegTransform : uint8_t {
    jtNone,
    jtCut,
    jtHorizFlip,
    jtVertFlip,
    jtTranspose,
    jtTransverse,
    jtRotate90,
    jtRotate180,
    jtRotate270
};

enum TIEJpegCopyMarkers : uint8_t { jcCopyNone, jcCopyComments, jcCopyAll };

// Transformation codes. Rotations are clockwise; transpose mirrors across the upper-left to lower-right
// diagonal, transverse across the other one. Any code outside this list copies the picture as it is.
constexpr int32_t IEJT_NONE = 0;
constexpr int32_t IEJT_HORIZ_MIRROR = 1;
constexpr int32_t IEJT_VERT_MIRROR = 2;
constexpr int32_t IEJT_TRANSPOSE = 3;
constexpr int32_t IEJT_TRANSVERSE = 4;
constexpr int32_t IEJT_ROTATE_90 = 5;
constexpr int32_t IEJT_ROTATE_180 = 6;
constexpr int32_t IEJT_ROTATE_270 = 7;
// Cuts the picture to the cut rectangle, as the other codes don't.
constexpr int32_t IEJT_CUT = 256;

// The code of each transformation; the enumeration's order is not the codes' order.
int32_t IEJpegTransformCode(TIEJpegTransform Transform);

// Reads the JPEG found within 100 bytes of Source's position and writes the transformed picture to
// Dest. Partial MCUs at edges that would have to move are cut off. GrayScale keeps only the luminance
// of a YCbCr picture (any other colour picture fails). CopyMarkers takes a TIEJpegCopyMarkers value;
// the copied markers never repeat the JFIF or Adobe marker that libjpeg writes itself. CutRect
// (inclusive edges) is used by IEJT_CUT only and must lie inside the picture: its top-left corner moves
// up and left to the nearest MCU boundary, its bottom-right corner stays. Only Progress's abort flag is used:
// it is set on failure (no JPEG, corrupt data, a bad cut, a short write), and Dest may then hold a
// partial JPEG.
void IEJpegLosslessTransform(TStream* Source, TStream* Dest, TProgressRec& Progress, int32_t Transform,
                             bool GrayScale, int32_t CopyMarkers, const TRect& CutRect);
