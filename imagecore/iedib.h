// Copies between framework bitmaps, the library's bitmaps and packed device-independent bitmaps (a
// 40-byte header, an optional palette and bottom-up rows in one memory block, the form of clipboard
// data and video frames): whole and rectangular copies, runs of 1-bit pixels, packed DIBs both ways,
// polygon-clipped copies and byte-order swaps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imagecore/iedefs.h"
#include "platform/rtl/Types.h"

class TBitmap;
class TIEDibbitmap;

// A point whose X is this separates the polygons of one point list.
inline constexpr int32_t IEPolygonSeparator = 0xFFFFF;

// Calls Fn(first point, count) for every polygon of a point list, separators left out.
template <typename Fn> void IEForEachPolygon(const TPoint* Points, int32_t Count, Fn fn) {
    int32_t start = 0;
    for (int32_t i = 0; i <= Count; ++i) {
        if (i == Count || Points[i].X == IEPolygonSeparator) {
            if (i > start) fn(Points + start, i - start);
            start = i + 1;
        }
    }
}

// Calls Draw once per polygon of the list with Dest's canvas clipped to that polygon (even-odd); a
// polygon of fewer than three points encloses nothing and is skipped.
void IEForEachPolygonClipped(TBitmap* Dest, const TPoint* Points, int32_t Count,
                             const std::function<void()>& Draw);

// Copies Count 1-bit pixels from bit SourcePos of Source to bit DestPos of Dest (bits numbered from
// the most significant bit of the first byte). Destination bits outside the run never change; no
// byte of Source at or beyond SourceRowLen (counted from Source) is read.
void _CopyBits(uint8_t* Dest, const uint8_t* Source, int32_t DestPos, int32_t SourcePos, int32_t Count,
               int32_t SourceRowLen);

// A packed DIB of the rectangle x1..x2, y1..y2 (x2, y2 exclusive; 0 means the full width or height;
// clipped to the picture) of a 1- or 24-bit bitmap: a 40-byte header, for 1 bit the palette black and
// white, the rows bottom row first, and 4 spare bytes. Other formats give a header of 0 bits, no rows.
std::vector<uint8_t> _CopyBitmaptoDIBEx(TIEBaseBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2,
                                        int32_t y2);
// The same into Dib, whose storage is reused: a caller that packs one frame after another allocates once.
void _CopyBitmaptoDIBEx(TIEBaseBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        std::vector<uint8_t>& Dib);
// Loads a packed DIB of Length bytes from outside (the clipboard, a video frame) into Bitmap: ie1g
// for 1 bit, ie24RGB for 4, 8, 16, 24 and 32 bits and for video frames in the YUV layouts of ieyuv.
// Every size is checked against the block (and against PixelDataLength when separate PixelData is
// given); run-length and unknown compressions are refused; a negative height is read top-down (for
// YUV frames the layout decides). Returns the DIB's bits per pixel, 0 when refused (the bitmap is then
// left as it was).
int32_t _CopyDIB2BitmapEx(const uint8_t* Dib, size_t Length, TIEBaseBitmap* Bitmap,
                          const uint8_t* PixelData = nullptr, size_t PixelDataLength = 0);

// A new framework bitmap holding a copy of Source; the caller owns it.
TBitmap* IECloneBitmap(TBitmap* Source);
// Destination gets Source's pixel format, colour table, size and pixels (1 x 1 for an empty Source).
void IECopyBitmap(TBitmap* Source, TBitmap* Destination);
// Gives Bitmap a new DIB of Width x Height in its own format and colour table, for a caller that writes
// every pixel: they are what fresh memory holds, not the brush colour a resize fills in first.
void IESetSizeUnfilled(TBitmap* Bitmap, int32_t Width, int32_t Height);
// Source itself when its rows are 1- or 24-bit, else a 24-bit copy of it kept in Copy: the row loops
// read only those two depths, and other depths must not be misread as 24-bit rows.
TBitmap* IE1or24BitRows(TBitmap* Source, std::unique_ptr<TBitmap>& Copy);
// Destination becomes a copy of the rectangle (x2, y2 exclusive; 0 means the full width or height;
// clipped to Source); pixels are copied for 1- and 24-bit sources.
void _CopyBitmapRect(TBitmap* Source, TBitmap* Destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The packed DIB of a rectangle of a 1- or 24-bit framework bitmap, as _CopyBitmaptoDIBEx.
std::vector<uint8_t> _CopyBitmaptoDIB(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Loads a packed DIB into a framework bitmap (1 bit stays 1 bit, the rest becomes 24 bits).
int32_t _CopyDIB2Bitmap(const uint8_t* Dib, size_t Length, TBitmap* Bitmap,
                        const uint8_t* PixelData = nullptr, size_t PixelDataLength = 0);

// Loads a checked packed DIB into a DIB section through the drawing layer: 1 bit stays 1 bit, every
// other depth becomes 24 bits. Returns the DIB's bits per pixel, 0 when refused.
int32_t _IECopyDIB2Bitmap2Ex(const uint8_t* Dib, size_t Length, TIEDibbitmap* Bitmap,
                             const uint8_t* PixelData = nullptr, size_t PixelDataLength = 0);

// Copies the polygon-shaped area of Source (its bounding box) to Origin in Dest, which grows to hold it.
void _CopyPolygonToPoint(TBitmap* Source, const TPoint* Points, int32_t Count, TBitmap* Dest, TPoint Origin);
// Copies the area of Source at Origin into the polygon of Dest, which grows to hold it.
void _CopyPointToPolygon(TBitmap* Source, const TPoint* Points, int32_t Count, TBitmap* Dest, TPoint Origin);
// Draws Source at (x, y) on Dest, clipped to each polygon of the list.
void _CopyPolygonBitmap(TBitmap* Dest, TBitmap* Source, int32_t x, int32_t y, const TPoint* Points,
                        int32_t Count);

void _CopyBGR_RGB(TRGB* Dest, const TRGB* Source, int32_t Count);
void _BGR2RGB(TRGB* Pixels, int32_t Count);
