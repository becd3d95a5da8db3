// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/Tiffilt.h"

#include "imagecore/iedefs.h"

void TIFFReadStream(TIEBitmap*, TStream*, int32_t& NumImages, TIOParamsVals*, TProgressRec& Progress, bool,
                    TIEMask*&, bool, bool) {
    NumImages = 0;
    IESetAborting(Progress);
}
int32_t TIFFWriteStream(TStream*, bool, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) {
    IESetAborting(Progress);
    return 0;
}
int32_t _EnumTIFFImStream(TStream*) { return 0; }
int32_t _DeleteTIFFImStream(TStream*, int32_t) { return 0; }
int32_t _ExtractTIFFImStream(TStream*, int32_t, TStream*) { return 0; }
int32_t _InsertTIFFImStream(TStream*, TStream*, int32_t, TStream*) { return 0; }
bool LoadEXIFFromStandardBuffer(const void*, int32_t, TIOParamsVals&) { return false; }
