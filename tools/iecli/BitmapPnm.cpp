/*
 * Converts between netpbm rows and TIEBitmap rows one row at a time, reading through PnmRowReader
 * and writing through PnmRowWriter, and swaps RGB samples into the bitmap's B, G, R byte order and
 * back. Loading allocates ie8g for one-channel files and ie24RGB otherwise, then copies each row
 * in. With Alpha and a four-channel PAM, the fourth sample fills the alpha channel. Saving turns
 * any pixel format into grey or RGB samples and, with Alpha, widens each row to RGBA before
 * writing it. The writer's Finish is called after the last row.
 */
#include "tools/iecli/BitmapPnm.h"

#include <algorithm>
#include <vector>

#include "imagecore/iebitmap.h"

namespace iecli {

namespace {

bool IsGrey(TIEPixelFormat f) { return f == ie1g || f == ie8g || f == ie16g; }

// Row y of a raw picture (1 or 3 channels, RGB) into the bitmap's row, in its own byte order.
void RawRowToBitmap(const uint8_t* src, int32_t width, int32_t channels, TIEBitmap& bitmap, int32_t y) {
    auto* dst = static_cast<uint8_t*>(bitmap.GetScanLine(y));
    if (channels == 1) {
        std::copy(src, src + width, dst);
        return;
    }
    for (int32_t x = 0; x < width; ++x, src += channels, dst += 3) {
        // Three- and four-channel rows step by the channel count, so a PAM's alpha byte is passed
        // over here. RGB 10,20,30 lands as 30,20,10.
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
    }
}

// Row y of the bitmap as grey or RGB samples; 24-bit and 8-bit grey rows directly, other formats through
// their pixel colours.
void BitmapRowToRaw(TIEBitmap& bitmap, int32_t y, uint8_t* dst) {
    const int32_t width = bitmap.GetWidth();
    const TIEPixelFormat f = bitmap.GetPixelFormat();
    const auto* src = static_cast<const uint8_t*>(bitmap.GetScanLine(y));
    if (f == ie24RGB) {
        for (int32_t x = 0; x < width; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    } else if (f == ie8g) {
        std::copy(src, src + width, dst);
    } else {
        // Other formats go pixel by pixel through GetPixels. Grey formats keep only the red of
        // each colour, so ie1g and ie16g rows yield one byte per pixel.
        const bool grey = IsGrey(f);
        for (int32_t x = 0; x < width; ++x) {
            const TRGB c = bitmap.GetPixels(x, y);
            if (grey) {
                *dst++ = c.r;
            } else {
                *dst++ = c.r;
                *dst++ = c.g;
                *dst++ = c.b;
            }
        }
    }
}

} // namespace

void LoadPnmBitmap(const std::string& path, TIEBitmap& bitmap, bool Alpha) {
    PnmRowReader reader(path);
    const int32_t width = reader.Width(), channels = reader.Channels();
    bitmap.Allocate(width, reader.Height(), channels == 1 ? ie8g : ie24RGB);
    const bool alpha = Alpha && channels == 4;
    std::vector<uint8_t> row(size_t(width) * size_t(channels));
    for (int32_t y = 0; y < reader.Height(); ++y) {
        reader.ReadRow(row.data());
        RawRowToBitmap(row.data(), width, channels, bitmap, y);
        if (!alpha) continue;
        auto* a = static_cast<uint8_t*>(bitmap.GetAlphaChannel()->GetScanLine(y));
        for (int32_t x = 0; x < width; ++x) {
            a[x] = row[size_t(x) * 4 + 3];
            // Any alpha value below 255 marks the bitmap as not fully opaque.
            if (a[x] != 255) bitmap.SetFull(false);
        }
    }
}

void SavePnmBitmap(const std::string& path, TIEBitmap& bitmap, bool Alpha) {
    const int32_t width = bitmap.GetWidth(), channels = IsGrey(bitmap.GetPixelFormat()) ? 1 : 3;
    PnmRowWriter writer(path, width, bitmap.GetHeight(), Alpha ? 4 : channels);
    // row holds 1 or 3 samples per pixel as read from the bitmap. rgba is sized only when Alpha
    // asks for four-channel output.
    std::vector<uint8_t> row(size_t(width) * size_t(channels)), rgba(Alpha ? size_t(width) * 4 : 0);
    TIEBitmap* alpha = Alpha && bitmap.GetHasAlphaChannel() ? bitmap.GetAlphaChannel() : nullptr;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y) {
        BitmapRowToRaw(bitmap, y, row.data());
        if (!Alpha) {
            writer.WriteRow(row.data());
            continue;
        }
        const auto* a = alpha ? static_cast<const uint8_t*>(alpha->GetScanLine(y)) : nullptr;
        // Grey samples are repeated into R, G and B, and alpha comes from the alpha channel, or is
        // 255 when there is none. Grey 80 becomes 80,80,80,255.
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < 4; ++c)
                rgba[size_t(x) * 4 + size_t(c)] =
                    c == 3 ? (a ? a[x] : 255)
                           : row[size_t(x) * size_t(channels) + size_t(channels == 1 ? 0 : c)];
        writer.WriteRow(rgba.data());
    }
    writer.Finish();
}

void SaveTBitmapPnm(const std::string& path, TBitmap* bitmap) {
    TIEBitmap copy;
    copy.CopyFromTBitmap(bitmap);
    SavePnmBitmap(path, copy);
}

} // namespace iecli
