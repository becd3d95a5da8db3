#include "tools/iecli/BitmapPnm.h"

#include "imagecore/iebitmap.h"

namespace iecli {

void RawToBitmap(const RawImage& raw, TIEBitmap& bitmap) {
    const bool grey = raw.channels == 1;
    bitmap.Allocate(raw.width, raw.height, grey ? ie8g : ie24RGB);
    for (int32_t y = 0; y < raw.height; ++y) {
        const uint8_t* src = raw.Row(y);
        auto* dst = static_cast<uint8_t*>(bitmap.GetScanLine(y));
        for (int32_t x = 0; x < raw.width; ++x) {
            const uint8_t* p = src + x * raw.channels;
            if (grey)
                dst[x] = p[0];
            else
                static_cast<TRGB*>(static_cast<void*>(dst))[x] = CreateRGB(p[0], p[1], p[2]);
        }
    }
}

RawImage BitmapToRaw(TIEBitmap& bitmap) {
    RawImage raw;
    raw.width = bitmap.GetWidth();
    raw.height = bitmap.GetHeight();
    const TIEPixelFormat f = bitmap.GetPixelFormat();
    raw.channels = (f == ie1g || f == ie8g || f == ie16g) ? 1 : 3;
    raw.pixels.resize(size_t(raw.width) * size_t(raw.height) * size_t(raw.channels));
    for (int32_t y = 0; y < raw.height; ++y) {
        uint8_t* dst = raw.Row(y);
        for (int32_t x = 0; x < raw.width; ++x) {
            TRGB c = bitmap.GetPixels(x, y);
            if (raw.channels == 1) {
                dst[x] = c.r;
            } else {
                dst[x * 3] = c.r;
                dst[x * 3 + 1] = c.g;
                dst[x * 3 + 2] = c.b;
            }
        }
    }
    return raw;
}

void LoadPnmBitmap(const std::string& path, TIEBitmap& bitmap) { RawToBitmap(ReadPnm(path), bitmap); }

void SavePnmBitmap(const std::string& path, TIEBitmap& bitmap) { WritePnm(path, BitmapToRaw(bitmap)); }

void SaveTBitmapPnm(const std::string& path, TBitmap* bitmap) {
    TIEBitmap copy;
    copy.CopyFromTBitmap(bitmap);
    SavePnmBitmap(path, copy);
}

} // namespace iecli
