// The body of the two JPEG 2000 reader targets: arbitrary bytes, after a fixed signature, go to the
// reader as a preview and as a full read, which must never crash, hang or leak whatever follows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Iej2000.h"
#include "platform/rtl/Classes.h"

constexpr int64_t kFuzzMaxPixels = int64_t(1) << 24;

template <size_t N> int FuzzJ2kRead(const uint8_t (&Signature)[N], const uint8_t* data, size_t size) {
    TMemoryStream in;
    in.WriteBuffer(Signature, int32_t(N));
    in.WriteBuffer(data, int32_t(size));
    for (bool preview : {true, false}) {
        in.SetPosition(0);
        TIEBitmap bitmap;
        bitmap.SetLocation(ieMemory);
        TIOParamsVals params;
        bool aborting = false;
        TProgressRec progress;
        progress.Aborting = &aborting;
        J2KReadStream(&in, &bitmap, params, progress, preview);
        // A flat picture of hundreds of megapixels takes a few hundred bytes of JPEG 2000 and is read
        // whole (as the reader accepts pictures up to its memory cap), which under the sanitizers takes
        // longer than a run may: such pictures are only previewed here.
        if (preview && int64_t(params.Width) * params.Height > kFuzzMaxPixels) break;
    }
    return 0;
}
