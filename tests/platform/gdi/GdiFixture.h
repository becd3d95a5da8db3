// Small helpers of the drawing tests: a memory context with a DIB of a given format, pixel access in
// raw values and a hash of all pixels.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"

// Owns a memory DC with a DIB section selected into it; bits points at the section's pixel memory,
// so GDI drawing on dc and Raw/SetRaw read and write the same pixels. Width and height are passed
// as given, so a positive height makes a bottom-up DIB, which Row depends on.
struct TestDib {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    uint8_t* bits = nullptr;
    int32_t width = 0, height = 0, bpp = 0, stride = 0;

    // Indexed formats without colours get a grey ramp (black and white for 1 bit).
    TestDib(int32_t w, int32_t h, int32_t bitCount, std::vector<RGBQUAD> colors = {}) {
        if (colors.empty() && bitCount <= 8) {
            // The palette has n = 2, 16 or 256 entries. Entry i is i*255/(n-1), so at 4 bits the
            // greys are 0, 17, 34 … 255.
            int32_t n = 1 << bitCount;
            for (int32_t i = 0; i < n; ++i) {
                auto v = uint8_t(i * 255 / (n - 1));
                colors.push_back({v, v, v, 0});
            }
        }
        BITMAPINFO256 bi{};
        // biClrUsed is the palette length. For 16, 24 and 32 bits with no colours given it is 0.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, uint16_t(bitCount), BI_RGB, 0, 0, 0,
                        uint32_t(colors.size()),  0};
        for (size_t i = 0; i < colors.size(); ++i)
            bi.bmiColors[i] = colors[i];
        void* p = nullptr;
        bmp = CreateDIBSection(nullptr, bi.info(), DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint8_t*>(p);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bmp);
        // Each row is rounded up to whole 32-bit words. For example, width 5 at 24 bits is 15
        // bytes of pixels and a stride of ((120+31)/32)*4 = 16.
        width = w, height = h, bpp = bitCount, stride = ((w * bitCount + 31) / 32) * 4;
    }
    // The DC goes first, so the bitmap is no longer selected into a DC when DeleteObject runs on
    // it.
    ~TestDib() {
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    // Copies are forbidden because two objects would then delete the same DC and bitmap.
    TestDib(const TestDib&) = delete;
    TestDib& operator=(const TestDib&) = delete;

    // Maps top-down y to bottom-up memory: y = 0 is the last row in memory, at (height-1)*stride
    // bytes.
    uint8_t* Row(int32_t y) const { return bits + size_t(height - 1 - y) * stride; }
    // Below 8 bits the leftmost pixel sits in the high bits of a byte: at 1 bit x = 3 is bit 4 of
    // byte 0, and at 4 bits x = 1 is the low nibble. Wider pixels are read little-endian, so a
    // 24-bit B,G,R triple comes back as 0xRRGGBB. Any other depth is read as 4 bytes.
    uint32_t Raw(int32_t x, int32_t y) const {
        const uint8_t* r = Row(y);
        switch (bpp) {
        case 1:
            return (r[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (r[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        case 8:
            return r[x];
        case 16:
            return r[2 * x] | (r[2 * x + 1] << 8);
        case 24:
            return r[3 * x] | (r[3 * x + 1] << 8) | (uint32_t(r[3 * x + 2]) << 16);
        default: {
            uint32_t v;
            std::memcpy(&v, r + 4 * x, 4);
            return v;
        }
        }
    }
    // Writes the same layout that Raw reads. For 1 and 4 bits it keeps the neighbouring pixels of
    // the shared byte and uses only the low bit or nibble of v. For example, x = 3 at 1 bit
    // touches mask 0x10 of byte 0.
    void SetRaw(int32_t x, int32_t y, uint32_t v) {
        uint8_t* r = Row(y);
        switch (bpp) {
        case 1: {
            uint8_t bit = uint8_t(0x80 >> (x & 7));
            r[x >> 3] = (v & 1) ? (r[x >> 3] | bit) : (r[x >> 3] & ~bit);
            break;
        }
        case 4: {
            int sh = (x & 1) ? 0 : 4;
            r[x >> 1] = uint8_t((r[x >> 1] & ~(15 << sh)) | ((v & 15) << sh));
            break;
        }
        case 8:
            r[x] = uint8_t(v);
            break;
        case 16:
            r[2 * x] = uint8_t(v), r[2 * x + 1] = uint8_t(v >> 8);
            break;
        case 24:
            r[3 * x] = uint8_t(v), r[3 * x + 1] = uint8_t(v >> 8), r[3 * x + 2] = uint8_t(v >> 16);
            break;
        default:
            std::memcpy(r + 4 * x, &v, 4);
            break;
        }
    }
    // FNV-1a over the pixel bytes of every row (padding excluded).
    uint64_t Hash() const {
        uint64_t h = 1469598103934665603ull;
        // Only the bytes that hold pixels are hashed. For example, width 184 at 1 bit hashes 23
        // bytes of a 24-byte stride, so the padding content never changes the result.
        size_t used = (size_t(width) * bpp + 7) / 8;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* r = Row(y);
            for (size_t i = 0; i < used; ++i)
                h = (h ^ r[i]) * 1099511628211ull;
        }
        return h;
    }
};

// A 32-bit DIB painted white, with counts of the pixels of one colour.
struct WhiteDib : TestDib {
    // 0xFFFFFF is white with a zero top byte in the 32-bit raw layout.
    WhiteDib(int32_t w, int32_t h) : TestDib(w, h, 32) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                SetRaw(x, y, 0xFFFFFF);
    }
    // Compares the whole 32-bit raw value, so a pixel whose unused top byte differs is not
    // counted.
    int32_t Count(uint32_t v) const {
        int32_t n = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                n += Raw(x, y) == v;
        return n;
    }
};

// A row of raw values as text, for readable failures: "0 1 2 ...".
inline std::string RowText(const TestDib& d, int32_t y) {
    std::string s;
    for (int32_t x = 0; x < d.width; ++x)
        s += (x ? " " : "") + std::to_string(d.Raw(x, y));
    return s;
}
