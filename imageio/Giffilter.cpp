// Placeholder bodies until this codec is written: readers and writers set the abort flag, so every load
// or save through them reports failure; tests answer "not this format".
#include "imageio/Giffilter.h"

#include "imagecore/iedefs.h"

void ReadGifStream(TStream*, TIEBitmap*, int32_t& NumImages, TIOParamsVals&, TProgressRec& Progress, bool,
                   TIEMask*&, bool) {
    NumImages = 0;
    IESetAborting(Progress);
}
void ReadGif(const std::string&, TIEBitmap*, int32_t& NumImages, TIOParamsVals&, TProgressRec& Progress,
             TIEMask*&, bool) {
    NumImages = 0;
    IESetAborting(Progress);
}
void WriteGifStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) { IESetAborting(Progress); }
void WriteGif(const std::string&, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) {
    IESetAborting(Progress);
}
int32_t _InsertGifImStream(TStream*, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) {
    IESetAborting(Progress);
    return 0;
}
int32_t _InsertGifIm(const std::string&, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) {
    IESetAborting(Progress);
    return 0;
}
int32_t _DeleteGifIm(const std::string&, int32_t, bool) { return 0; }
void _GifMakeAnimate(const std::string&, uint16_t, int32_t, int32_t) {}
bool _CheckGifAnimate(const std::string&) { return false; }
