// Feeds arbitrary bytes to the CCITT decoders (width, coding and fill order from the first two bytes):
// modified Huffman, T.4 one- and two-dimensional and T.6 rows must never read past the data or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imageio/Tifccitt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t width = 1 + ((data[0] << 4) | (data[1] >> 4));
    const int32_t mode = data[1] & 3;
    const int32_t fillOrder = data[1] & 4 ? 2 : 1;
    const int32_t length = int32_t(size - 2);
    std::unique_ptr<uint8_t[]> in(new uint8_t[size_t(length) + 1]);
    std::copy(data + 2, data + size, in.get());
    std::vector<uint8_t> row(size_t((width + 7) / 8)), reference(row.size(), 0xFF);
    int32_t pos = 0;
    for (int32_t r = 0; r < 32 && pos < length * 8; ++r) {
        switch (mode) {
        case 0:
            pos +=
                8 * CCITTHuffmanGetLine(row.data(), in.get() + pos / 8, length - pos / 8, width, fillOrder);
            break;
        case 1:
            pos = _CCITTHuffmanGetLine(row.data(), in.get(), length, width, fillOrder, pos);
            break;
        default:
            pos = CCITT3_2D_GetLine(row.data(), in.get(), length, width, reference.data(), pos, fillOrder,
                                    mode == 3);
            break;
        }
    }
    return 0;
}
