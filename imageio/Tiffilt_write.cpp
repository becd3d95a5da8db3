// The TIFF writer; until it is written, saving a TIFF reports failure through the abort flag.
#include "imagecore/iedefs.h"
#include "imageio/Tiffilt.h"

int32_t TIFFWriteStream(TStream*, bool, TIEBitmap*, TIOParamsVals&, TProgressRec& Progress) {
    IESetAborting(Progress);
    return 0;
}
