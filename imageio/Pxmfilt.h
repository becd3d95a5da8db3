// The PBM, PGM and PPM codec: P1 to P6 read, P4, P5 or P6 written, with the header's comment lines.
#pragma once

class TStream;
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

void PXMReadStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                   bool Preview);
void PXMWriteStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress);
// Leaves the stream where it found it.
bool TryPXM(TStream* Stream);
