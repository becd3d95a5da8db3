// The PNG writer over libpng.
#pragma once

class TStream;
class TIEBitmap;
class TIOParamsVals;
class TIEMask;
struct TProgressRec;

// Encodes an ie24RGB or ie1g Bitmap as IOParams ask (bits, samples, interlace, filter, compression,
// resolution, background); a Mask that is not Full gives the transparency. A short write sets the abort
// flag; an encoder error raises EInvalidGraphic "Error on creating PNG".
void WritePNGStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                    TIEMask* Mask);
