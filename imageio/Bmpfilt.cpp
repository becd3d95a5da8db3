// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/Bmpfilt.h"

#include "imagecore/iedefs.h"

void BMPReadStream(TStream*, TIEBitmap*, int32_t, TIOParamsVals&, TProgressRec& Progress, bool) {
    IESetAborting(Progress);
}
void BMPWriteStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) { IESetAborting(Progress); }
