// Feeds arbitrary bytes to the PCX reader, with the data length of the stream or a shorter one and as a
// preview (chosen by the last byte): it must never crash, hang or leak whatever the stream holds.
#include <cstddef>
#include <cstdint>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Pcxfilter.h"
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
    const int32_t length = (options & 0x40) ? int32_t(size / 2) : int32_t(size);
    ReadPcxStream(&in, &bitmap, params, length, progress, (options & 0x80) != 0);
    return 0;
}
