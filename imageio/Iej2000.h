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
// Reads either kind; neither function sets FileType (the callers do).
void J2KReadStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                   bool Preview);
// Format 0 writes a JP2 file, 1 a code stream.
void J2KWriteStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                    int32_t Format);
