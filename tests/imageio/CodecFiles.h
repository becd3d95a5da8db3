// Helpers of the codec tests: files as byte vectors and memory streams, running a reader on them, and
// reading the PNM/PAM pictures that the reference decoders write, to compare pixels and alpha.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imagecore/iebitmap.h"
#include "imagecore/iemask.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"
#include "tests/imagecore/PictureFiles.h"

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

// What a reader fills: the bitmap (in memory), the parameters, the abort flag and the last percentage
// reported through the progress record that Progress() hands out.
struct Decoded {
    TIEBitmap Bitmap;
    TIOParamsVals Params;
    bool Aborting = false;
    int32_t LastPercent = -1;

    Decoded() { Bitmap.SetLocation(ieMemory); }
    TProgressRec Progress() {
        Aborting = false;
        TProgressRec p;
        p.Aborting = &Aborting;
        p.OnProgress = [this](TObject*, int32_t per) { LastPercent = per; };
        return p;
    }
    // Runs Call(stream, progress) over the bytes, reporting through this record.
    template <typename F> void Decode(const Bytes& File, F&& Call) {
        TMemoryStream s;
        Fill(s, File);
        TProgressRec p = Progress();
        Call(&s, p);
    }
};

// The same for readers that make an alpha mask: Call(stream, progress, mask).
struct DecodedWithMask : Decoded {
    std::unique_ptr<TIEMask> Mask;

    template <typename F> void DecodeMasked(const Bytes& File, F&& Call) {
        Decode(File, [&](TStream* s, TProgressRec& p) {
            TIEMask* mask = Mask.release();
            Call(s, p, mask);
            Mask.reset(mask);
        });
    }
};

// What Call(stream, progress) writes; the abort flag goes to Aborting when it is given.
template <typename F> Bytes Encoded(F&& Call, bool* Aborting = nullptr) {
    TMemoryStream s;
    bool flag = false;
    TProgressRec p;
    p.Aborting = Aborting ? Aborting : &flag;
    Call(&s, p);
    return Contents(s);
}

// A picture of two colours, split along a diagonal.
inline void TwoColours(TIEBitmap& b) {
    testpics::Fill24(b, 21, 9, [](int32_t x, int32_t y) {
        return x > y ? CreateRGB(200, 30, 40) : CreateRGB(10, 90, 250);
    });
}

// A 1-bit picture of 37 x 5 with a pattern that leaves runs and single pixels.
inline void OneBitPicture(TIEBitmap& b) {
    b.SetLocation(ieMemory);
    b.Allocate(37, 5, ie1g);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 37; ++x)
            b.SetPixels_ie1g(x, y, (x * 7 + y * 3) % 5 < 2);
}

// An 8-bit mask of the given size whose values come from a formula; not Full.
inline void FillMask(TIEMask& m, int32_t w, int32_t h, const std::function<int32_t(int32_t, int32_t)>& f) {
    m.AllocateBits(w, h, 8);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            m.SetPixel(x, y, f(x, y));
    m.SetFull(false);
}

// A picture as a reference tool wrote it: P5, P6 or P7 (PAM); 16-bit samples are kept by their high
// byte, samples below 8 bits (and PBM's bits) are scaled up.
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
    } else if (magic == "P4") {
        // Bilevel rows of whole bytes, a set bit black.
        in >> p.Width >> p.Height;
        const size_t start = size_t(in.tellg()) + 1, rowBytes = (size_t(p.Width) + 7) / 8;
        if (data.size() < start + rowBytes * size_t(p.Height))
            throw std::runtime_error("short PBM file: " + path);
        p.Channels = 1;
        for (int32_t y = 0; y < p.Height; ++y)
            for (int32_t x = 0; x < p.Width; ++x)
                p.Samples.push_back(
                    (data[start + size_t(y) * rowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1 ? 0 : 255);
        return p;
    } else {
        throw std::runtime_error("not a PNM file: " + path);
    }
    const size_t start = size_t(in.tellg()) + 1;
    const size_t bytesPerSample = maxval > 255 ? 2 : 1;
    const size_t count = size_t(p.Width) * size_t(p.Height) * size_t(p.Channels);
    if (data.size() < start + count * bytesPerSample) throw std::runtime_error("short PNM file: " + path);
    p.Samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        p.Samples[i] = maxval >= 255 ? data[start + i * bytesPerSample]
                                     : uint8_t(data[start + i] * 255 / std::max(maxval, 1));
    return p;
}

// A picture with detail in every channel and edges that don't fall on 8 x 8 blocks.
inline void Photo(TIEBitmap& b, int32_t w = 83, int32_t h = 61) {
    testpics::Fill24(b, w, h, [](int32_t x, int32_t y) {
        return CreateRGB(uint8_t(x * 3 + y), uint8_t((x * y) >> 2), uint8_t(255 - y * 4 + (x & 7) * 9));
    });
}

inline std::string PhotoPpm(const testpics::ScratchDir& dir) {
    TIEBitmap b;
    Photo(b);
    testpics::WritePpm(b, dir / "photo.ppm");
    return dir / "photo.ppm";
}

// The photo with an alpha channel that runs through every value and holds fully transparent and fully
// opaque pixels (PAM, RGB_ALPHA).
inline std::string PhotoPam(const testpics::ScratchDir& dir, bool BinaryAlpha = false) {
    TIEBitmap b;
    Photo(b);
    std::ofstream f(dir / "photo.pam", std::ios::binary);
    f << "P7\nWIDTH " << b.GetWidth() << "\nHEIGHT " << b.GetHeight()
      << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x) {
            const TRGB p = b.GetPixels_ie24RGB(x, y);
            const int32_t a = BinaryAlpha ? ((x / 10 + y / 10) % 2) * 255 : std::clamp(x * 4 - 20, 0, 255);
            const char px[4] = {char(p.r), char(p.g), char(p.b), char(a)};
            f.write(px, 4);
        }
    return dir / "photo.pam";
}

// Count of pixels whose colour differs by more than Tolerance in some channel from the reference
// (grey references, with or without alpha, are compared with each of the three channels); every pixel
// when the sizes differ.
inline int64_t DifferentPixels(TIEBitmap& b, const Pnm& ref, int32_t Tolerance = 0) {
    if (b.GetWidth() != ref.Width || b.GetHeight() != ref.Height) return INT64_MAX;
    const bool grey = ref.Channels < 3;
    int64_t n = 0;
    for (int32_t y = 0; y < ref.Height; ++y)
        for (int32_t x = 0; x < ref.Width; ++x) {
            const TRGB p = b.GetPixels(x, y);
            const int32_t r = ref.At(x, y, 0), g = ref.At(x, y, grey ? 0 : 1),
                          bl = ref.At(x, y, grey ? 0 : 2);
            n += std::abs(p.r - r) > Tolerance || std::abs(p.g - g) > Tolerance ||
                 std::abs(p.b - bl) > Tolerance;
        }
    return n;
}

// Count of pixels whose colours differ between two pictures of any pixel formats; every pixel when the
// sizes differ.
inline int64_t DifferentColours(TIEBitmap& a, TIEBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return INT64_MAX;
    int64_t n = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            n += !(a.GetPixels(x, y) == b.GetPixels(x, y));
    return n;
}

// Count of mask values that differ from the reference's alpha (its last channel when it has one, else
// fully opaque).
inline int64_t DifferentAlpha(const TIEMask& m, const Pnm& ref) {
    if (m.GetWidth() != ref.Width || m.GetHeight() != ref.Height) return INT64_MAX;
    const bool alpha = ref.Channels == 2 || ref.Channels == 4;
    int64_t n = 0;
    for (int32_t y = 0; y < ref.Height; ++y)
        for (int32_t x = 0; x < ref.Width; ++x)
            n += m.GetPixel(x, y) != (alpha ? ref.At(x, y, ref.Channels - 1) : 255);
    return n;
}

inline uint32_t Le32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
inline void PutLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A 40-byte-header BMP of the given depth and compression around Data, with Palette (blue, green, red
// triples) as its colour table and ColorsUsed as the header says it (by default the palette's size).
inline Bytes MakeBmp(int32_t w, int32_t h, int bits, int compression, const std::vector<TRGB>& palette,
                     const Bytes& data, int64_t colorsUsed = -1) {
    Bytes b(54, 0);
    b[0] = 'B', b[1] = 'M';
    PutLe32(b, 14, 40);
    PutLe32(b, 18, uint32_t(w));
    PutLe32(b, 22, uint32_t(h));
    b[26] = 1;
    b[28] = uint8_t(bits);
    PutLe32(b, 30, uint32_t(compression));
    PutLe32(b, 46, uint32_t(colorsUsed < 0 ? int64_t(palette.size()) : colorsUsed));
    for (const TRGB& c : palette)
        b.insert(b.end(), {c.b, c.g, c.r, 0});
    PutLe32(b, 10, uint32_t(b.size()));
    b.insert(b.end(), data.begin(), data.end());
    PutLe32(b, 2, uint32_t(b.size()));
    return b;
}

} // namespace codectest
