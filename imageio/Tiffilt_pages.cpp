// The page structure of a TIFF without decoding a picture: counting its pages.
#include "imagecore/iedefs.h"
#include "imageio/Tiffilt.h"

int32_t _EnumTIFFImStream(TStream* Stream) {
    int32_t pages = 0;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    TIEMask* noMask = nullptr;
    TIFFReadStream(nullptr, Stream, pages, nullptr, progress, false, noMask, true, true);
    return pages;
}
int32_t _DeleteTIFFImStream(TStream*, int32_t) { return 0; }
int32_t _ExtractTIFFImStream(TStream*, int32_t, TStream*) { return 0; }
int32_t _InsertTIFFImStream(TStream*, TStream*, int32_t, TStream*) { return 0; }
