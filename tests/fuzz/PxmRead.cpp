// Feeds arbitrary bytes to the PNM test and reader (as a preview when the last byte asks) and to the
// description edit: they must never crash, hang or leak whatever the stream holds.
#include "imageio/Pxmfilt.h"
#include "tests/fuzz/ReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReaderInput in(data, size);
    TryPXM(&in.Stream);
    PXMReadStream(&in.Stream, &in.Bitmap, in.Params, in.Progress, (in.Options & 0x80) != 0);
    PXMReplaceDescription(in.Stream, (in.Options & 0x40) != 0 ? "" : "a description");
    return 0;
}
