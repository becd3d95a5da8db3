// Feeds arbitrary bytes to the icon and cursor tests and readers (which one, the entry, the preview and
// the mask chosen by the last byte): they must never crash, hang or leak whatever the stream holds.
#include <memory>

#include "imagecore/iemask.h"
#include "imageio/Icofilt.h"
#include "tests/fuzz/ReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReaderInput in(data, size);
    ICOTryStream(&in.Stream);
    CURTryStream(&in.Stream);
    in.Params.ICO_ImageIndex = in.Params.CUR_ImageIndex = in.Options & 3;
    TIEMask* mask = nullptr;
    const bool preview = (in.Options & 0x80) != 0, noAlpha = (in.Options & 0x40) != 0;
    (in.Options & 0x20 ? CURReadStream : ICOReadStream)(&in.Stream, &in.Bitmap, in.Params, preview,
                                                        in.Progress, mask, noAlpha);
    std::unique_ptr<TIEMask> owned(mask);
    return 0;
}
