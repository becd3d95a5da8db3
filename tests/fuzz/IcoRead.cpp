// Feeds arbitrary bytes to the icon and cursor tests and readers (which one, the entry, the preview and
// the mask chosen by the last byte): they must never crash, hang or leak whatever the stream holds.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemask.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Icofilt.h"
#include "platform/rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t options = size > 0 ? data[size - 1] : 0;
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    in.SetPosition(0);
    ICOTryStream(&in);
    CURTryStream(&in);
    TIEBitmap bitmap;
    bitmap.SetLocation(ieMemory);
    TIOParamsVals params;
    params.ICO_ImageIndex = params.CUR_ImageIndex = options & 3;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    TIEMask* mask = nullptr;
    const bool preview = (options & 0x80) != 0, noAlpha = (options & 0x40) != 0;
    if (options & 0x20)
        CURReadStream(&in, &bitmap, params, preview, progress, mask, noAlpha);
    else
        ICOReadStream(&in, &bitmap, params, preview, progress, mask, noAlpha);
    std::unique_ptr<TIEMask> owned(mask);
    return 0;
}
