// Feeds arbitrary bytes to the PNM test and reader (as a preview when the last byte asks): they must never
// crash, hang or leak whatever the stream holds.
#include <cstddef>
#include <cstdint>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Pxmfilt.h"
#include "platform/rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t options = size > 0 ? data[size - 1] : 0;
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    in.SetPosition(0);
    TryPXM(&in);
    TIEBitmap bitmap;
    bitmap.SetLocation(ieMemory);
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    PXMReadStream(&in, &bitmap, params, progress, (options & 0x80) != 0);
    return 0;
}
