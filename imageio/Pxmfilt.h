// The PBM, PGM and PPM codec: P1 to P6 read, P4, P5 or P6 written, with the header's comment lines.
#pragma once

#include <string>

class TStream;
class TMemoryStream;
class TIEBitmap;
class TIOParamsVals;
struct TProgressRec;

void PXMReadStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                   bool Preview);
void PXMWriteStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress);
// Leaves the stream where it found it.
bool TryPXM(TStream* Stream);
// Puts Text (line breaks turned to spaces) into the header of the file held whole in File: it replaces
// the first comment line, or is added as a comment right after the magic number; every other byte,
// the raster included, stays as it was. False, changing nothing, when File holds no P1 to P6 header.
bool PXMReplaceDescription(TMemoryStream& File, const std::string& Text);
