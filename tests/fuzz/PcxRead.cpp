// Feeds arbitrary bytes to the PCX reader, with the data length of the stream or a shorter one and as a
// preview (chosen by the last byte): it must never crash, hang or leak whatever the stream holds.
#include "imageio/Pcxfilter.h"
#include "tests/fuzz/ReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReaderInput in(data, size);
    const int32_t length = (in.Options & 0x40) ? int32_t(size / 2) : int32_t(size);
    ReadPcxStream(&in.Stream, &in.Bitmap, in.Params, length, in.Progress, (in.Options & 0x80) != 0);
    return 0;
}
