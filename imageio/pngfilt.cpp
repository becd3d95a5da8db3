// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/pngfilt.h"

#include "imagecore/iedefs.h"

void ReadPNGStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress, bool, TIEMask*&, bool) {
    IESetAborting(Progress);
}
bool IsPNGStream(TStream*) { return false; }
