// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/Ietgafil.h"

#include "imagecore/iedefs.h"

bool TryTGA(TStream*) { return false; }
void ReadTGAStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress, bool, TIEMask*&, bool) {
    IESetAborting(Progress);
}
void WriteTGAStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress, TIEMask*) {
    IESetAborting(Progress);
}
