// The JPEG 2000 reader on raw code streams. Seeds are code streams with their first 4 bytes (the start
// of code stream and the size marker) taken off.
#include "tests/fuzz/J2kReadTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const uint8_t signature[] = {0xFF, 0x4F, 0xFF, 0x51};
    return FuzzJ2kRead(signature, data, size);
}
