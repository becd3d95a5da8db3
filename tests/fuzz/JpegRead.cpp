// Feeds arbitrary bytes to the JPEG reader (at full size, or scaled and as a preview, by the last byte)
// and to the IPTC injection, which must never crash, hang or leak whatever the stream holds.
#include <cstddef>
#include <cstdint>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/ieiptc.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Jpegfilt.h"
#include "platform/rtl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t options = size > 0 ? data[size - 1] : 0;
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    in.SetPosition(0);
    TIEBitmap bitmap;
    bitmap.SetLocation(ieMemory);
    TIOParamsVals params;
    params.JPEG_Scale = TIOJPEGScale(options % 5);
    params.Width = options & 0x40 ? 10 : 0;
    params.Height = params.Width;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    ReadJPegStream(&in, &bitmap, params, progress, (options & 0x80) != 0);

    in.SetPosition(0);
    TMemoryStream out;
    TIEIPTCInfoList iptc;
    iptc.AddStringItem(2, 120, "caption");
    IEJpegInjectIPTC(&in, &out, &iptc);
    return 0;
}
