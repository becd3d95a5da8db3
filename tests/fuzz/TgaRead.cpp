// Feeds arbitrary bytes to the Targa test and reader (preview and alpha chosen by the last byte) and to
// the description edit: they must never crash, hang or leak whatever the stream holds.
#include <memory>

#include "imagecore/iemask.h"
#include "imageio/Ietgafil.h"
#include "tests/fuzz/ReaderInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReaderInput in(data, size);
    TryTGA(&in.Stream);
    TIEMask* mask = nullptr;
    ReadTGAStream(&in.Stream, &in.Bitmap, in.Params, in.Progress, (in.Options & 0x80) != 0, mask,
                  (in.Options & 0x40) != 0);
    std::unique_ptr<TIEMask> owned(mask);
    TGAReplaceDescription(in.Stream, (in.Options & 0x20) != 0 ? "" : "a description");
    return 0;
}
