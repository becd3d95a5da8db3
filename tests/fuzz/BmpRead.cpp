// Feeds arbitrary bytes to the BMP reader, with the data size known or not and as a preview (chosen by the
// last byte): it must never crash, hang or leak whatever the stream holds.
#include <cstddef>
#include <cstdint>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imageio/Bmpfilt.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t options = size > 0 ? data[size - 1] : 0;
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    in.SetPosition(0);
    TIEBitmap bitmap;
    bitmap.SetLocation(ieMemory);
    TIOParamsVals params;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    BMPReadStream(&in, &bitmap, (options & 0x40) ? int32_t(size) : 0, params, progress,
                  (options & 0x80) != 0);
    return 0;
}
