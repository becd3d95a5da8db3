// The JPEG 2000 codec: JP2 files and raw code streams, read and written, and their signature tests.
#pragma once

#include <cstdint>

class TStream;
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

// Both put the stream back at its position.
bool J2KTryStreamJP2(TStream* Stream);
bool J2KTryStreamJ2K(TStream* Stream);
// Reads either kind into an ie24RGB bitmap (ie1g for 1-bit grey); neither function sets FileType (the
// callers do). Bad or unsupported data sets the abort flag and leaves the bitmap as it was.
void J2KReadStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                   bool Preview);
// Format 0 writes a JP2 file, 1 a code stream; J2000_Rate strictly between 0 and 1 keeps that fraction of
// the raw picture, anything else writes losslessly. Any failure (another format, an encoder error, a
// short write) sets the abort flag.
void J2KWriteStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                    int32_t Format);
