// Feeds arbitrary bytes to the GIF reader (the frame, the preview flag and the mask chosen by the last
// byte), to the frame insertion's block walk and to the description edit, whose results are read again:
// none may crash, hang or leak whatever the stream holds.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemask.h"
#include "imageio/Giffilter.h"
#include "imageio/Giflzw.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"

namespace {

void Read(TMemoryStream& in, int32_t index, bool preview, bool noMask) {
    in.SetPosition(0);
    TIEBitmap bitmap;
    bitmap.SetLocation(ieMemory);
    TIOParamsVals params;
    params.GIF_LZWDecompFunc = GIFLZWDecompress;
    params.GIF_ImageIndex = index;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    TIEMask* mask = nullptr;
    int32_t frames = 0;
    ReadGifStream(&in, &bitmap, frames, params, progress, preview, mask, noMask);
    std::unique_ptr<TIEMask> owned(mask);
}

void Insert(TMemoryStream& in, int32_t index) {
    in.SetPosition(0);
    TIEBitmap frame;
    frame.SetLocation(ieMemory);
    frame.Allocate(3, 2, ie1g);
    frame.Fill(0x5A);
    TIOParamsVals params;
    params.GIF_LZWCompFunc = GIFLZWCompress;
    params.BitsPerSample = 1;
    params.GIF_ImageIndex = index;
    bool aborting = false;
    TProgressRec progress;
    progress.Aborting = &aborting;
    _InsertGifImStream(&in, &frame, params, progress);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t options = size > 0 ? data[size - 1] : 0;
    TMemoryStream in;
    in.WriteBuffer(data, int32_t(size));
    const int32_t index = options & 3;
    Read(in, index, (options & 0x80) != 0, (options & 0x40) != 0);
    if (options & 0x20) {
        Insert(in, index);
        Read(in, index, false, false);
    }
    if (options & 0x10 && GIFReplaceDescription(in, (options & 8) != 0 ? "" : "a description"))
        Read(in, index, false, false);
    return 0;
}
