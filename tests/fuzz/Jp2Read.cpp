// The JPEG 2000 reader on JP2 files. Seeds are JP2 files with their 12-byte signature box taken off.
#include "tests/fuzz/J2kReadTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t signature[] = {0, 0, 0, 12, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    return FuzzJ2kRead(signature, data, size);
}
