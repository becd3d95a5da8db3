// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/Pcxfilter.h"

#include "imagecore/iedefs.h"

void ReadPcxStream(TStream*, TIEBitmap*, TIOParamsVals&, int32_t, TProgressRec& Progress, bool) {
    IESetAborting(Progress);
}
void WritePcxStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) { IESetAborting(Progress); }
void ReadPcx(const std::string&, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) {
    IESetAborting(Progress);
}
void WritePcx(const std::string&, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) {
    IESetAborting(Progress);
}
