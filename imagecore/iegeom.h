// Geometric workers on whole bitmaps: mirrors, quarter turns and rotation by any angle, on library
// bitmaps and on framework bitmaps. The processing component builds its flip and rotation on them, and
// the TIFF reader turns pictures to their stored orientation with them.
#pragma once

#include <cstdint>

#include "imagecore/iedefs.h"

class TBitmap;
class TIEBitmap;

enum TFlipDir : uint8_t { fdHorizontal, fdVertical };

// Mirrors a library bitmap in place (ie24RGB and ie1g; other formats are left as they are).
void _FlipEx(TIEBitmap* Bitmap, TFlipDir Dir);
// Quarter turns into Dest (which takes the turned size): counter-clockwise (_Rot90) and clockwise
// (_Rot90o), on 24-bit pictures.
void _Rot90(TBitmap* Source, TBitmap* Dest);
void _Rot90o(TBitmap* Source, TBitmap* Dest);
void _Rot90Ex(TIEBitmap* Source, TIEBitmap* Dest);
void _Rot90oEx(TIEBitmap* Source, TIEBitmap* Dest);
// Rotates in place by Angle degrees, counter-clockwise for positive angles; multiples of 90 are exact
// quarter turns, other angles grow the picture and fill the corners with Background.
void _RotateEx(TIEBitmap* Bitmap, double Angle, bool Antialias, TRGB Background);
// The 1-bit rotation, filling uncovered pixels with FillBit.
void _rotate1bitEx(TIEBitmap* Bitmap, double Angle, int32_t FillBit, TProgressRec& Progress);
void _rotate1bit(TBitmap* Bitmap, double Angle, int32_t FillBit, TProgressRec& Progress);

// How a picture stored with an EXIF or TIFF orientation value is made upright: a quarter turn (or half
// turn) by Angle degrees, counter-clockwise for positive angles, then a left-right mirror when Mirror.
// Value 1 and values outside 1 to 8 need nothing.
struct TIEOrientation {
    int32_t Angle;
    bool Mirror;
};
TIEOrientation IEOrientationOf(int32_t Orientation);

// Mirrors a framework bitmap of any depth in place.
void IEFlipBitmap(TBitmap* Bitmap, TFlipDir Dir);
// Rotates a framework bitmap in place as 24-bit picture (converting it first), the way _RotateEx turns a
// 24-bit library bitmap, reporting progress a line at a time.
void IERotateBitmap(TBitmap* Bitmap, double Angle, bool Antialias, TRGB Background, TProgressRec& Progress);
