// Pictures and frames for the transition effect tests: patterned bitmaps whose pixels tell where they
// came from, a frame prepared as the slide stage prepares it, and the runtime's generator as a model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"
#include "transition/StageFx.h"

namespace fxtest {

// Pixel (x, y) holds x and y in its red and green bytes and their high bits in blue, which the seed
// changes, so no two pixels of one picture and no pixel of two pictures with different seeds are equal.
inline std::unique_ptr<TBitmap> Pattern(int32_t w, int32_t h, TPixelFormat pf, uint8_t seed) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf);
    b->SetSize(w, h);
    const int32_t bpp = pf == pf32bit ? 4 : 3;
    for (int32_t y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(b->GetScanLine(y));
        for (int32_t x = 0; x < w; ++x) {
            row[x * bpp + 0] = uint8_t(((x >> 8) | ((y >> 8) << 4)) ^ (seed * 0x55));
            row[x * bpp + 1] = uint8_t(y);
            row[x * bpp + 2] = uint8_t(x);
            if (bpp == 4) row[x * bpp + 3] = uint8_t(0x40 + seed);
        }
    }
    return b;
}

// The column a pixel of the new picture (seed 2) came from.
inline int32_t NewColumnOf(uint32_t pixel) {
    return int32_t((((pixel & 0xFF) ^ (2 * 0x55)) & 0xF) << 8 | (pixel >> 16));
}

inline int32_t BytesPerPixel(TBitmap* b) { return b->GetPixelFormat() == pf32bit ? 4 : 3; }

// 0xRRGGBB of pixel (x, y).
inline uint32_t PixelAt(TBitmap* b, int32_t x, int32_t y) {
    const auto* p = static_cast<const uint8_t*>(b->GetScanLine(y)) + x * BytesPerPixel(b);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Every byte of every row, the fourth byte of 32-bit pixels included.
inline std::vector<uint8_t> RawBytes(TBitmap* b) {
    std::vector<uint8_t> out;
    const int32_t n = b->GetWidth() * BytesPerPixel(b);
    for (int32_t y = 0; y < b->GetHeight(); ++y) {
        const auto* row = static_cast<const uint8_t*>(b->GetScanLine(y));
        out.insert(out.end(), row, row + n);
    }
    return out;
}

inline HDC DC(TBitmap* b) { return b->GetCanvas()->GetHandle(); }

inline bool HasClipRegion(TBitmap* b) {
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    const bool has = GetClipRgn(DC(b), probe) == 1;
    DeleteObject(probe);
    return has;
}

// The slide stage's preparation: the frame is 32-bit and starts as the old picture; the new picture is
// 24-bit, or 32-bit for the pixel styles 118 to 122.
struct TFxFrame {
    std::unique_ptr<TBitmap> Old, Image, Display;
    int32_t W, H;

    TFxFrame(int32_t w, int32_t h, int32_t effect = 1) : W(w), H(h) {
        Old = Pattern(w, h, pf32bit, 1);
        Image = Pattern(w, h, IsPixelEffect(effect) ? pf32bit : pf24bit, 2);
        Display = Pattern(w, h, pf32bit, 1);
    }
    void Reset() { BitBlt(DC(Display.get()), 0, 0, W, H, DC(Old.get()), 0, 0, SRCCOPY); }
    TBitmap* Run(int32_t effect, int32_t step, int32_t progress) {
        Reset();
        StageEffects[effect].Proc(Display.get(), Image.get(), Rect(0, 0, W, H), step, progress);
        return Display.get();
    }
    uint32_t At(int32_t x, int32_t y) const { return PixelAt(Display.get(), x, y); }
    bool IsNew(int32_t x, int32_t y) const { return At(x, y) == PixelAt(Image.get(), x, y); }
    bool IsOld(int32_t x, int32_t y) const { return At(x, y) == PixelAt(Old.get(), x, y); }
    // Whether each pixel shows the new picture's own pixel, row by row.
    std::vector<bool> NewMask() const {
        std::vector<bool> m;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                m.push_back(IsNew(x, y));
        return m;
    }
};

// The runtime's generator, for predicting the draws of the shred, speckle and square effects.
struct TModelRandom {
    uint32_t Seed;
    int32_t operator()(int32_t n) {
        Seed = Seed * 134775813u + 1u;
        return int32_t((uint64_t(Seed) * uint32_t(n)) >> 32);
    }
};

inline HRGN RegionOf(const std::vector<TRect>& rects) { return CreateRgnFromRects(rects); }

// True when the two regions cover the same pixels; releases both.
inline bool SameRegion(HRGN a, HRGN b) {
    const bool same = EqualRgn(a, b);
    DeleteObject(a);
    DeleteObject(b);
    return same;
}

// Runs effect `no` on a w x h pair at each progress and step and returns what went wrong ("" when
// nothing): the new picture changed, or a clip region left selected on the frame.
inline std::string SweepEffect(int32_t no, int32_t w, int32_t h, const std::vector<int32_t>& progresses,
                               const std::vector<int32_t>& steps) {
    TFxFrame f(w, h, no);
    const std::vector<uint8_t> image = RawBytes(f.Image.get());
    for (int32_t step : steps)
        for (int32_t p : progresses) {
            f.Run(no, step, p);
            const std::string where = "effect " + std::to_string(no) + " on " + std::to_string(w) + "x" +
                                      std::to_string(h) + " step " + std::to_string(step) + " progress " +
                                      std::to_string(p);
            if (HasClipRegion(f.Display.get())) return where + ": clip region left selected";
            if (RawBytes(f.Image.get()) != image) return where + ": new picture changed";
        }
    return "";
}

} // namespace fxtest
