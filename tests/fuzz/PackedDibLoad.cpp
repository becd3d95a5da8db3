// Feeds arbitrary bytes to the packed DIB loaders as a clipboard block would reach them (and, split in
// two, as a header with its pixel data apart): every size must be checked against the bytes given.
#include <cstddef>
#include <cstdint>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TIEBitmap bitmap;
    bitmap.SetLocation(ieMemory);
    _CopyDIB2BitmapEx(data, size, &bitmap);
    const size_t split = size > 48 ? 40 + data[40] % (size - 40) : size;
    _CopyDIB2BitmapEx(data, split, &bitmap, data + split, size - split);
    TIEDibbitmap section;
    _IECopyDIB2Bitmap2Ex(data, size, &section);
    return 0;
}
