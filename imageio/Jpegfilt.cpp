// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/Jpegfilt.h"

#include "imagecore/iedefs.h"

void ReadJPegStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress, bool) {
    IESetAborting(Progress);
}
void WriteJPegStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) {
    IESetAborting(Progress);
}
int32_t JpegTryStream(TStream*) { return -1; }
bool IEJpegInjectIPTC(TStream*, TStream*, TIEIPTCInfoList*) { return false; }
