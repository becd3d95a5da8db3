// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/Iej2000.h"

#include "imagecore/iedefs.h"

bool J2KTryStreamJP2(TStream*) { return false; }
bool J2KTryStreamJ2K(TStream*) { return false; }
void J2KReadStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress, bool) {
    IESetAborting(Progress);
}
void J2KWriteStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress, int32_t) {
    IESetAborting(Progress);
}
