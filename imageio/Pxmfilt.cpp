// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/Pxmfilt.h"

#include "imagecore/iedefs.h"

void PXMReadStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress, bool) {
    IESetAborting(Progress);
}
void PXMWriteStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) { IESetAborting(Progress); }
bool TryPXM(TStream*) { return false; }
