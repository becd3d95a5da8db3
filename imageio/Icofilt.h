// The icon and cursor readers (no writers) and their content tests.
#pragma once

class TStream;
class TIEBitmap;
class TIOParamsVals;
class TIEMask;
struct TProgressRec;

// Decodes directory entry ICO_ImageIndex (CUR_ImageIndex); transparent pixels go to Mask (created when
// null) unless NoAlpha. With Preview only the parameters.
void ICOReadStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, bool Preview,
                   TProgressRec& Progress, TIEMask*& Mask, bool NoAlpha);
void CURReadStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, bool Preview,
                   TProgressRec& Progress, TIEMask*& Mask, bool NoAlpha);
// Both leave the stream where they found it.
bool ICOTryStream(TStream* Stream);
bool CURTryStream(TStream* Stream);
