// Feeds arbitrary bytes to the GIF LZW decoder (width, height and interlacing taken from the first three
// bytes); whatever it decodes must come back unchanged through both encoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imageio/Giflzw.h"
#include "platform/rtl/Classes.h"

namespace {

std::vector<uint8_t> Decode(TMemoryStream& in, int32_t w, int32_t h, bool interlaced) {
    std::vector<uint8_t> pixels(size_t(w) * size_t(h), 0);
    GIFLZWDecompress(&in, h, w, interlaced, pixels.data());
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int32_t w = data[0] % 64 + 1, h = data[1] % 64 + 1;
    const bool interlaced = data[2] & 1;
    TMemoryStream in;
    in.WriteBuffer(data + 3, int32_t(size - 3));
    in.SetPosition(0);
    const std::vector<uint8_t> pixels = Decode(in, w, h, interlaced);
    if (in.GetPosition() == 0) return 0; // refused: nothing was decoded
    const int32_t codeSize = data[3];
    for (auto encode : {GIFLZWCompress, GIFNONLZWCompress}) {
        std::vector<uint8_t> copy = pixels;
        TMemoryStream coded;
        encode(&coded, h, w, interlaced, copy.data(), codeSize);
        coded.SetPosition(0);
        if (Decode(coded, w, h, interlaced) != pixels || coded.GetPosition() != coded.GetSize()) std::abort();
    }
    return 0;
}
