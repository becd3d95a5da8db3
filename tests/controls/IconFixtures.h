// Icon file images and RIFF "ACON" files built byte by byte for the tests of the animated cursor image,
// the icon list and the icon class.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace icon_fixtures {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
inline void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

inline Bytes Le32s(const std::vector<uint32_t>& values) {
    Bytes b;
    for (uint32_t v : values)
        Put32(b, v);
    return b;
}

// The colour of palette entry i of an icon made with Seed (0x00RRGGBB).
inline uint32_t PaletteColor(uint32_t i, uint32_t Seed) { return (i * 0x3F1D27u + Seed * 0x102030u) & 0xFFFFFF; }

// A one-entry icon of W x H at Bits (1, 4, 8, 24 or 32) whose pixels step through the palette with Seed;
// the mask hides the first two columns. 32-bit pixels carry alpha 255 except where masked (alpha 0).
inline Bytes Ico(int32_t W, int32_t H, int32_t Bits, uint32_t Seed) {
    const uint32_t colors = Bits <= 8 ? 1u << Bits : 0;
    const uint32_t stride = (uint32_t(W) * uint32_t(Bits) + 31) / 32 * 4, maskStride = (uint32_t(W) + 31) / 32 * 4;
    Bytes image;
    Put32(image, 40), Put32(image, uint32_t(W)), Put32(image, uint32_t(2 * H)), Put16(image, 1), Put16(image, uint32_t(Bits));
    for (int i = 0; i < 6; ++i)
        Put32(image, 0);
    for (uint32_t i = 0; i < colors; ++i)
        Put32(image, PaletteColor(i, Seed));
    for (int32_t y = H - 1; y >= 0; --y) {
        Bytes row(stride, 0);
        for (int32_t x = 0; x < W; ++x) {
            const uint32_t v = uint32_t(x + y) + Seed;
            if (Bits == 1) row[size_t(x / 8)] |= uint8_t((v & 1) << (7 - x % 8));
            if (Bits == 4) row[size_t(x / 2)] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
            if (Bits == 8) row[size_t(x)] = uint8_t(v);
            for (int32_t k = 0; Bits >= 24 && k < 3; ++k)
                row[size_t(x * Bits / 8 + k)] = uint8_t(PaletteColor(v, Seed) >> (8 * k));
            if (Bits == 32) row[size_t(x * 4 + 3)] = x < 2 ? 0 : 255;
        }
        image.insert(image.end(), row.begin(), row.end());
    }
    for (int32_t y = 0; y < H; ++y) {
        Bytes row(maskStride, 0);
        row[0] = 0xC0; // the first two columns show what lies beneath
        image.insert(image.end(), row.begin(), row.end());
    }
    Bytes file;
    Put16(file, 0), Put16(file, 1), Put16(file, 1);
    file.push_back(uint8_t(W)), file.push_back(uint8_t(H)), file.push_back(uint8_t(colors < 256 ? colors : 0));
    file.push_back(0), Put16(file, 1), Put16(file, uint32_t(Bits)), Put32(file, uint32_t(image.size())), Put32(file, 22);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// The icon as a cursor resource: type 2 and the hot spot in its directory entry.
inline Bytes Cursor(Bytes Icon, uint32_t X, uint32_t Y) {
    Icon[2] = 2;
    Icon[10] = uint8_t(X), Icon[11] = uint8_t(X >> 8), Icon[12] = uint8_t(Y), Icon[13] = uint8_t(Y >> 8);
    return Icon;
}

// A chunk, padded to an even length.
inline Bytes Chunk(const std::string& Id, const Bytes& Data) {
    Bytes b(Id.begin(), Id.end());
    Put32(b, uint32_t(Data.size()));
    b.insert(b.end(), Data.begin(), Data.end());
    if (Data.size() % 2) b.push_back(0);
    return b;
}

inline Bytes List(const std::string& Type, const std::vector<Bytes>& Chunks) {
    Bytes body(Type.begin(), Type.end());
    for (const Bytes& c : Chunks)
        body.insert(body.end(), c.begin(), c.end());
    return Chunk("LIST", body);
}

inline Bytes Anih(uint32_t Frames, uint32_t Steps, uint32_t Rate, uint32_t Flags) {
    return Chunk("anih", Le32s({36, Frames, Steps, 0, 0, 0, 0, Rate, Flags}));
}

inline Bytes Riff(const std::vector<Bytes>& Chunks) {
    Bytes body{'A', 'C', 'O', 'N'};
    for (const Bytes& c : Chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes file{'R', 'I', 'F', 'F'};
    Put32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

} // namespace icon_fixtures
