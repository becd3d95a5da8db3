// The PNG reader over libpng and the PNG signature test.
#pragma once

class TStream;
class TIEBitmap;
class TIOParamsVals;
class TIEMask;
struct TProgressRec;

// Decodes the PNG at the stream's position into Bitmap (ie24RGB, or ie1g for 1-bit files) and fills
// IOParams; with Preview only the parameters. Without Flatten the alpha goes into Mask (created when
// null); with Flatten transparency is composed over a background and Mask is left alone. Bad data sets
// the abort flag.
void ReadPNGStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                   bool Preview, TIEMask*& Mask, bool Flatten);
// True when the 8 bytes at the stream's position are the PNG signature; the position is left as it was.
bool IsPNGStream(TStream* Stream);
