// Framework bitmaps to and from netpbm images: other pixel formats are read through a 24-bit copy.
#include "tools/iecli/FrameworkBitmap.h"

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

namespace iecli {

RawImage TBitmapToRaw(TBitmap& Bitmap) {
    // 24- and 32-bit rows are read as they are; other formats through a 24-bit copy.
    const TPixelFormat format = Bitmap.GetPixelFormat();
    // A non-monochrome pfDevice bitmap is read directly, like the 32-bit one.
    const bool direct =
        format == pf24bit || format == pf32bit || (format == pfDevice && !Bitmap.GetMonochrome());
    // The copy is filled only in the indirect case; otherwise it stays unused.
    TBitmap copy;
    if (!direct) {
        copy.Assign(&Bitmap);
        copy.SetPixelFormat(pf24bit);
    }
    TBitmap& b = direct ? Bitmap : copy;
    // Bytes per source pixel: 3 for pf24bit and for the converted copy, 4 for pf32bit and
    // pfDevice.
    const int32_t step = direct && format != pf24bit ? 4 : 3;
    RawImage img;
    img.width = b.GetWidth(), img.height = b.GetHeight(), img.channels = 3;
    img.pixels.resize(size_t(img.width) * size_t(img.height) * 3);
    for (int32_t y = 0; y < img.height; ++y) {
        const auto* src = static_cast<const uint8_t*>(b.GetScanLine(y));
        uint8_t* dst = img.Row(y);
        // Rows are stored blue, green, red, so the first and third bytes swap into RGB.
        for (int32_t x = 0; x < img.width; ++x, src += step, dst += 3)
            dst[0] = src[2], dst[1] = src[1], dst[2] = src[0];
    }
    return img;
}

void RawToTBitmap(const RawImage& Raw, TBitmap& Bitmap) {
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(Raw.width, Raw.height);
    // One- or two-channel images are grey. Only the first channel is used and repeated into all
    // three bytes.
    const bool grey = Raw.channels < 3;
    for (int32_t y = 0; y < Raw.height; ++y) {
        const uint8_t* src = Raw.Row(y);
        auto* dst = static_cast<uint8_t*>(Bitmap.GetScanLine(y));
        for (int32_t x = 0; x < Raw.width; ++x, src += Raw.channels, dst += 3) {
            dst[0] = grey ? src[0] : src[2];
            dst[1] = grey ? src[0] : src[1];
            // In both cases red comes from the first channel.
            dst[2] = src[0];
        }
    }
}

void LoadTBitmap(const std::string& Path, TBitmap& Bitmap) {
    // The extension test ignores case, so ".BMP" also uses the stream reader.
    if (LowerCase(ExtractFileExt(Path)) == ".bmp") {
        TFileStream s(Path, fmOpenRead);
        Bitmap.LoadFromStream(&s);
        return;
    }
    RawToTBitmap(ReadPnm(Path), Bitmap);
}

} // namespace iecli
