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
    }
    return 0;
}
