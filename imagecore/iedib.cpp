// Bitmap copies and packed DIBs.
#include "imagecore/iedib.h"

#include <algorithm>
#include <utility>

void _CopyBits(uint8_t* Dest, const uint8_t* Source, int32_t DestPos, int32_t SourcePos, int32_t Count,
               int32_t SourceRowLen) {
    if (Count <= 0) return;
    Dest += DestPos / 8;
    Source += SourcePos / 8;
    const int64_t sourceLen = int64_t(SourceRowLen) - SourcePos / 8;
    const int32_t d = DestPos % 8, s = SourcePos % 8;
    auto sourceByte = [&](int64_t i) -> uint32_t { return i >= 0 && i < sourceLen ? Source[i] : 0; };
    const int64_t span = (int64_t(Count) + d + 7) / 8;
    for (int64_t k = 0; k < span; ++k) {
        // Destination byte k holds the source bits from position 8k - d + s onward.
        int64_t p = 8 * k - d + s;
        int64_t byteIndex = p >= 0 ? p / 8 : (p - 7) / 8;
        int32_t shift = int32_t(p - byteIndex * 8);
        uint32_t window = (sourceByte(byteIndex) << 8) | sourceByte(byteIndex + 1);
        auto value = uint8_t(window >> (8 - shift));
        int64_t first = std::max<int64_t>(d - 8 * k, 0);               // first bit of the run in this byte
        int64_t last = std::min<int64_t>(d + int64_t(Count) - 8 * k, 8);  // one past its last bit
        auto mask = uint8_t((0xFFu >> first) & ~(0xFFu >> last));
        Dest[k] = uint8_t((Dest[k] & ~mask) | (value & mask));
    }
}

void _CopyBGR_RGB(TRGB* Dest, const TRGB* Source, int32_t Count) {
    for (int32_t i = 0; i < Count; ++i) Dest[i] = TRGB{Source[i].r, Source[i].g, Source[i].b};
}

void _BGR2RGB(TRGB* Pixels, int32_t Count) {
    for (int32_t i = 0; i < Count; ++i) std::swap(Pixels[i].b, Pixels[i].r);
}
