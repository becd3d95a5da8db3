// Feeds arbitrary bytes to the BMP reader, with the data size known or not and as a preview (chosen by the
// last byte): it must never crash, hang or leak whatever the stream holds.
#include "imageio/Bmpfilt.h"
#include "tests/fuzz/ReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReaderInput in(data, size);
    BMPReadStream(&in.Stream, &in.Bitmap, (in.Options & 0x40) ? int32_t(size) : 0, in.Params, in.Progress,
                  (in.Options & 0x80) != 0);
    return 0;
}
