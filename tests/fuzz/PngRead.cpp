// Feeds arbitrary bytes to the PNG reader, with an alpha mask or flattened and as a preview (chosen by
// the last byte): it must never crash, hang or leak whatever the stream holds.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemask.h"
#include "imageio/IOParamsVals.h"
#include "imageio/pngfilt.h"
#include "platform/rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t options = size > 0 ? data[size - 1] : 0;
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    in.SetPosition(0);
    IsPNGStream(&in);
    TIEBitmap bitmap;
    bitmap.SetLocation(ieMemory);
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    TIEMask* mask = nullptr;
    ReadPNGStream(&in, &bitmap, params, progress, (options & 0x80) != 0, mask, (options & 0x40) != 0);
    std::unique_ptr<TIEMask> owned(mask);
    return 0;
}
