// The BMP codec: Windows and OS/2 bitmaps, uncompressed and RLE, read and written.
#pragma once

#include <cstdint>

class TStream;
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// BitmapDataSize: bytes of the BMP from the stream's position; below 1 means unknown (the file header's
// size is used). With Preview only the parameters.
void BMPReadStream(TStream* Stream, TIEBitmap* Bitmap, int32_t BitmapDataSize, TIOParamsVals& IOParams,
                   TProgressRec& Progress, bool Preview);
void BMPWriteStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress);
