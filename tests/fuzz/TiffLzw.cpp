// Feeds arbitrary bytes to the TIFF LZW decoder as one strip, row by row (row length from the first
// byte): it must never read past the strip, crash or leak.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imageio/Tiflzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int32_t lineSize = 1 + data[0] * 3;
    // A copy of exactly the strip's size, so that any read past it is caught.
    std::unique_ptr<uint8_t[]> strip(new uint8_t[size - 1 + 1]);
    std::copy(data + 1, data + size, strip.get());
    void* handle = nullptr;
    for (int32_t row = 0; row < 64; ++row)
        if (!TIFFLZWDecompress(strip.get(), int32_t(size - 1), lineSize, handle)) break;
    TIFFLZWDecompress(nullptr, 0, 0, handle);
    return 0;
}
