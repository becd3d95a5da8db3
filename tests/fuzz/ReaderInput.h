// What every reader target starts from: the input as a stream at its start, an in-memory bitmap, fresh
// parameters, a progress record with its own abort flag, and the input's last byte to choose options.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"

struct ReaderInput {
    ReaderInput(const uint8_t* data, size_t size) : Options(size > 0 ? data[size - 1] : 0) {
        Stream.WriteBuffer(data, int32_t(size));
        Stream.SetPosition(0);
        Bitmap.SetLocation(ieMemory);
        Progress.Aborting = &Aborting;
    }

    uint8_t Options;
    TMemoryStream Stream;
    TIEBitmap Bitmap;
    TIOParamsVals Params;
    bool Aborting = false;
    TProgressRec Progress;
};
