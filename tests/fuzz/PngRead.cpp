// Feeds arbitrary bytes to the PNG reader, with an alpha mask or flattened and as a preview (chosen by
// the last byte): it must never crash, hang or leak whatever the stream holds.
#include <memory>

#include "imagecore/iemask.h"
#include "imageio/pngfilt.h"
#include "tests/fuzz/ReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReaderInput in(data, size);
    IsPNGStream(&in.Stream);
    TIEMask* mask = nullptr;
    ReadPNGStream(&in.Stream, &in.Bitmap, in.Params, in.Progress, (in.Options & 0x80) != 0, mask,
                  (in.Options & 0x40) != 0);
    std::unique_ptr<TIEMask> owned(mask);
    return 0;
}
