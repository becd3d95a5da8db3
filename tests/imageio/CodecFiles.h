// Helpers of the codec tests: files as byte vectors and memory streams, running a reader on them, and
// reading the PNM/PAM pictures that the reference decoders write, to compare pixels and alpha.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imagecore/iebitmap.h"
#include "imagecore/iemask.h"
#include "platform/rtl/Classes.h"

namespace codectest {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

inline void WriteBytes(const std::string& path, const Bytes& b) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline void Fill(TMemoryStream& s, const Bytes& b) {
    s.Clear();
    if (!b.empty()) s.WriteBuffer(b.data(), int32_t(b.size()));
    s.SetPosition(0);
}

inline Bytes Contents(TMemoryStream& s) {
    const auto* p = static_cast<const uint8_t*>(s.GetMemory());
    return Bytes(p, p + s.GetSize());
}

// A picture as a reference tool wrote it: P5, P6 or P7 (PAM), 8 or 16 bits per sample, samples
// scaled down to 8 bits by their high byte.
struct Pnm {
    int32_t Width = 0, Height = 0, Channels = 0;
    std::vector<uint8_t> Samples; // row by row, Channels per pixel
    uint8_t At(int32_t x, int32_t y, int32_t c) const {
        return Samples[(size_t(y) * size_t(Width) + size_t(x)) * size_t(Channels) + size_t(c)];
    }
};

inline Pnm ReadPnm(const std::string& path) {
    const Bytes data = ReadBytes(path);
    std::string text(data.begin(), data.begin() + std::min<size_t>(data.size(), 512));
    std::istringstream in(text);
    std::string magic;
    in >> magic;
    Pnm p;
    int32_t maxval = 0;
    if (magic == "P7") {
        std::string key;
        while (in >> key && key != "ENDHDR") {
            if (key == "WIDTH") {
                in >> p.Width;
            } else if (key == "HEIGHT") {
                in >> p.Height;
            } else if (key == "DEPTH") {
                in >> p.Channels;
            } else if (key == "MAXVAL") {
                in >> maxval;
            } else {
                std::getline(in, key);
            }
        }
    } else if (magic == "P5" || magic == "P6") {
        in >> p.Width >> p.Height >> maxval;
        p.Channels = magic == "P5" ? 1 : 3;
    } else {
        throw std::runtime_error("not a PNM file: " + path);
    }
    const size_t start = size_t(in.tellg()) + 1;
    const size_t bytesPerSample = maxval > 255 ? 2 : 1;
    const size_t count = size_t(p.Width) * size_t(p.Height) * size_t(p.Channels);
    if (data.size() < start + count * bytesPerSample) throw std::runtime_error("short PNM file: " + path);
    p.Samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        p.Samples[i] = data[start + i * bytesPerSample];
    return p;
}

// Count of pixels whose colour differs by more than Tolerance in some channel from the reference
// (grey references are compared with each of the three channels); every pixel when the sizes differ.
inline int64_t DifferentPixels(TIEBitmap& b, const Pnm& ref, int32_t Tolerance = 0) {
    if (b.GetWidth() != ref.Width || b.GetHeight() != ref.Height) return INT64_MAX;
    int64_t n = 0;
    for (int32_t y = 0; y < ref.Height; ++y) {
        const auto* row = static_cast<const TRGB*>(b.GetScanLine(y));
        for (int32_t x = 0; x < ref.Width; ++x) {
            const bool grey = ref.Channels < 3;
            const int32_t r = ref.At(x, y, 0), g = ref.At(x, y, grey ? 0 : 1),
                          bl = ref.At(x, y, grey ? 0 : 2);
            n += std::abs(row[x].r - r) > Tolerance || std::abs(row[x].g - g) > Tolerance ||
                 std::abs(row[x].b - bl) > Tolerance;
        }
    }
    return n;
}

} // namespace codectest
