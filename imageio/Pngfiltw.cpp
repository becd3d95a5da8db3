// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/Pngfiltw.h"

#include "imagecore/iedefs.h"

void WritePNGStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress, TIEMask*) {
    IESetAborting(Progress);
}
