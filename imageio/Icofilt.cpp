// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/Icofilt.h"

#include "imagecore/iedefs.h"

void ICOReadStream(TStream*, TIEBitmap*, TIOParamsVals&, bool, TProgressRec& Progress, TIEMask*&, bool) {
    IESetAborting(Progress);
}
void CURReadStream(TStream*, TIEBitmap*, TIOParamsVals&, bool, TProgressRec& Progress, TIEMask*&, bool) {
    IESetAborting(Progress);
}
bool ICOTryStream(TStream*) { return false; }
bool CURTryStream(TStream*) { return false; }
