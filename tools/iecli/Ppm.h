// Reading and writing the netpbm/PAM files iecli exchanges with independent tools. Pixels are kept
// top-down, interleaved, 8 bits per sample: 1 channel (grey), 3 (RGB) or 4 (RGBA).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace iecli {

struct RawImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 3;
    std::vector<uint8_t> pixels;  // width * height * channels bytes, top row first

    uint8_t* Row(int32_t y) { return pixels.data() + size_t(y) * size_t(width) * size_t(channels); }
    const uint8_t* Row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width) * size_t(channels); }
};

// Reads P1-P6 (samples scaled to 0..255 when maxval differs) and P7 (GRAYSCALE, RGB, RGB_ALPHA).
// Throws std::runtime_error with a clear message on a bad or truncated file.
RawImage ReadPnm(const std::string& path);

// Writes P5 for 1 channel, P6 for 3 and P7 (RGB_ALPHA) for 4.
void WritePnm(const std::string& path, const RawImage& image);

}  // namespace iecli
