/*
 * Writes a picture as PNG through libpng, with the PngWriter class sending libpng's output to a
 * TStream through WriteData. Run prepares a 1-bit or 24-bit working picture and picks the colour
 * type. For a palette it builds the palette, with entry 0 for the background or transparency, and
 * then decides between a transparency table and a switch to an alpha channel. The header, the rows
 * and the end are each written under IEPngGuard. When one fails, a stored stream error is thrown
 * again, or else EInvalidGraphic. A short write sets the abort flag, which stops the rows and
 * skips png_write_end.
 */
#include "imageio/Pngfiltw.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemask.h"
#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"
#include "imageio/IOParamsVals.h"
#include "imageio/pngfilt_glue.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

void WriteData(png_structp Png, png_bytep Data, size_t Length) {
    // The io pointer is the TIEPngIO that Run registers with png_set_write_fn.
    auto& io = *static_cast<TIEPngIO*>(png_get_io_ptr(Png));
    int32_t n = 0;
    IEPngStreamCall(Png, io, [&] { n = io.Stream->Write(Data, int32_t(Length)); });
    // A write shorter than asked sets the abort flag instead of raising an error.
    if (n != int32_t(Length)) io.SetAborting();
}

void FlushData(png_structp) {}

// An inch is 2.54 cm, so 72 dpi gives 72 * 100 / 2.54 = 2834.6, rounded to 2835 pixels per metre;
// negative values become 0.
png_uint_32 DpiToPpm(int32_t Dpi) { return png_uint_32(std::max<int64_t>(0, Round(Dpi * 100 / 2.54))); }

struct PngWriteStruct {
    // png_destroy_write_struct is given null for the info when none was created.
    ~PngWriteStruct() { png_destroy_write_struct(&Png, Info ? &Info : nullptr); }
    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

class PngWriter {
  public:
    PngWriter(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress,
              TIEMask* AMask)
        : Bitmap(ABitmap), Params(AParams), Progress(AProgress) {
        IO.Stream = AStream;
        IO.Aborting = AProgress.Aborting;
        // A mask that can't stand beside the picture row for row is no transparency.
        if (AMask && !AMask->GetFull() && AMask->GetBitsPerPixel() == 8 &&
            AMask->GetWidth() == ABitmap->GetWidth() && AMask->GetHeight() == ABitmap->GetHeight())
            Mask = AMask;
    }

    void Run() {
        P.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &IO, IEPngError, IEPngWarning);
        if (P.Png) P.Info = png_create_info_struct(P.Png);
        if (!P.Png || !P.Info) throw EInvalidGraphic("Error on creating PNG");
        png_set_write_fn(P.Png, &IO, WriteData, FlushData);
        PrepareWorkingPicture();
        ChooseLayout();
        // The palette must exist before the alpha pass, which looks up quantizer indices.
        if (ColorType == PNG_COLOR_TYPE_PALETTE) BuildPalette();
        if (ColorType == PNG_COLOR_TYPE_PALETTE && Mask) ChoosePaletteAlpha();
        // Scratch is sized after the alpha pass, since that pass may switch to RGBA. It holds one
        // index byte per pixel for a palette, or four bytes for RGBA.
        Scratch.resize(ColorType == PNG_COLOR_TYPE_PALETTE     ? size_t(Working->GetWidth())
                       : ColorType == PNG_COLOR_TYPE_RGB_ALPHA ? size_t(Working->GetWidth()) * 4
                                                               : 0);
        // Rows are skipped when the header fails, and png_write_end is skipped once the progress
        // is aborting.
        if (!IEPngGuard(P.Png, [&] { WriteHeader(); }) || !IEPngGuard(P.Png, [&] { WriteRows(); }) ||
            (!IEAborting(Progress) && !IEPngGuard(P.Png, [&] { png_write_end(P.Png, P.Info); }))) {
            IO.RethrowStreamError();
            throw EInvalidGraphic("Error on creating PNG");
        }
    }

  private:
    // One bit per sample asks for a 1-bit picture: the bitmap itself, its two colours as black and white,
    // or a conversion; otherwise a 24-bit picture.
    void PrepareWorkingPicture() {
        Working = Bitmap;
        if (Params.BitsPerSample == 1) {
            if (Bitmap->GetPixelFormat() == ie1g) return;
            TRGB dark, light;
            // _ConvertTo1bitEx may give no copy, and then a plain conversion to ie1g is made.
            Copy = _ConvertTo1bitEx(Bitmap, dark, light);
            if (!Copy) ConvertedCopy(ie1g);
        } else if (Bitmap->GetPixelFormat() != ie24RGB) {
            ConvertedCopy(ie24RGB);
        }
        if (Copy) Working = Copy.get();
    }

    void ConvertedCopy(TIEPixelFormat Format) {
        Copy = std::make_unique<TIEBitmap>();
        Copy->SetLocation(ieMemory);
        Copy->Assign(Bitmap);
        Copy->ConvertToPixelFormat(Format);
    }

    // A 1-bit working picture is written as 1-bit grey whatever the samples say; one sample is a palette.
    void ChooseLayout() {
        // A 1-bit picture is written as 1-bit grey, ignoring any mask. A palette stays at depth 8,
        // and RGBA is used only with a mask; otherwise the default is 8-bit RGB.
        if (Working->GetPixelFormat() == ie1g) {
            ColorType = PNG_COLOR_TYPE_GRAY;
            Depth = 1;
        } else if (Params.SamplesPerPixel == 1) {
            ColorType = PNG_COLOR_TYPE_PALETTE;
        } else if (Mask) {
            ColorType = PNG_COLOR_TYPE_RGB_ALPHA;
        }
    }

    // Entry 0 is the background colour (transparent with a mask), the quantizer's colours follow.
    void BuildPalette() {
        // At 8 bits the quantizer gets 255 colours and the palette has 256 entries; at 4 bits it
        // gets 16 colours and the palette has 17.
        const int32_t n = 1 << std::clamp(Params.BitsPerSample, 1, 8);
        std::vector<TRGB> colours(256);
        Quantizer = std::make_unique<TIEQuantizer>(Working, colours.data(), std::min(n, 255));
        PaletteEntries.resize(size_t(std::min(n + 1, 256)));
        const TRGB b = Params.PNG_Background;
        PaletteEntries[0] = {b.r, b.g, b.b};
        for (size_t i = 1; i < PaletteEntries.size(); ++i)
            PaletteEntries[i] = {colours[i - 1].r, colours[i - 1].g, colours[i - 1].b};
    }

    // A pixel of alpha 0 takes entry 0; other pixels keep their colour's entry, whose alpha goes into the
    // transparency table. Alpha other than 0 and 255 survives only when all pixels of an entry share
    // it; otherwise the picture is written with an alpha channel.
    void ChoosePaletteAlpha() {
        // Without partial alpha, the transparency table is one entry: entry 0 is transparent and
        // the rest are opaque.
        EntryAlpha.assign(1, 0);
        if (!HasPartialAlpha()) return;
        EntryAlpha.assign(PaletteEntries.size(), 255);
        EntryAlpha[0] = 0;
        std::vector<bool> used(PaletteEntries.size());
        for (int32_t y = 0; y < Working->GetHeight(); ++y) {
            const auto* pixels = static_cast<const TRGB*>(Working->GetScanLine(y));
            const uint8_t* alpha = Mask->GetScanLine(y);
            for (int32_t x = 0; x < Working->GetWidth(); ++x) {
                // Fully transparent pixels go to entry 0 and do not count toward an entry's alpha.
                if (alpha[x] == 0) continue;
                const size_t entry = size_t(Quantizer->GetRGBIndex(pixels[x]) + 1);
                // If two pixels of one entry need different alpha values, a palette cannot hold
                // them, so RGBA is used.
                if (used[entry] && EntryAlpha[entry] != alpha[x]) return UseAlphaChannel();
                used[entry] = true;
                EntryAlpha[entry] = alpha[x];
            }
        }
        // Trailing opaque entries are dropped, since entries missing from the table count as
        // opaque; the loop stops at entry 0, whose alpha is 0.
        while (EntryAlpha.back() == 255)
            EntryAlpha.pop_back();
    }

    bool HasPartialAlpha() const {
        for (int32_t y = 0; y < Mask->GetHeight(); ++y) {
            const uint8_t* alpha = Mask->GetScanLine(y);
            if (std::any_of(alpha, alpha + Mask->GetWidth(), [](uint8_t a) { return a != 0 && a != 255; }))
                return true;
        }
        return false;
    }

    void UseAlphaChannel() {
        ColorType = PNG_COLOR_TYPE_RGB_ALPHA;
        Quantizer.reset();
        PaletteEntries.clear();
        EntryAlpha.clear();
    }

    void WriteHeader() {
        png_structp png = P.Png;
        png_infop info = P.Info;
        png_set_IHDR(png, info, png_uint_32(Working->GetWidth()), png_uint_32(Working->GetHeight()), Depth,
                     ColorType, Params.PNG_Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_color_16 background{};
        if (ColorType == PNG_COLOR_TYPE_PALETTE) {
            png_set_PLTE(png, info, PaletteEntries.data(), int(PaletteEntries.size()));
            // tRNS is written only with a mask, using the table ChoosePaletteAlpha built.
            if (Mask) png_set_tRNS(png, info, EntryAlpha.data(), int(EntryAlpha.size()), nullptr);
            // The background index is the nearest quantizer colour's entry, not entry 0.
            background.index = png_byte(Quantizer->GetRGBIndex(Params.PNG_Background) + 1);
        } else if (ColorType != PNG_COLOR_TYPE_GRAY) {
            background.red = Params.PNG_Background.r;
            background.green = Params.PNG_Background.g;
            background.blue = Params.PNG_Background.b;
        }
        png_set_pHYs(png, info, DpiToPpm(Params.DpiX), DpiToPpm(Params.DpiY), PNG_RESOLUTION_METER);
        static const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_PAETH};
        // A PNG_Filter of 0 means no filter, 1 means Sub, and any larger value means Paeth.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, filters[std::min<int>(Params.PNG_Filter, 2)]);
        png_set_bKGD(png, info, &background);
        png_set_compression_level(png, std::clamp(Params.PNG_Compression, 0, 9));
        // png_set_bgr makes libpng take the row's three colour bytes in blue, green, red order;
        // the RGBA scratch keeps that order and adds alpha.
        if (Depth == 8 && ColorType != PNG_COLOR_TYPE_PALETTE) png_set_bgr(png);
        png_write_info(png, info);
        // Passes is 7 with Adam7 interlacing and 1 without.
        Passes = png_set_interlace_handling(png);
    }

    void WriteRows() {
        const int32_t w = Working->GetWidth(), h = Working->GetHeight();
        Progress.Counter = 0;
        // Progress counts every row of every pass; the max with 1 avoids dividing by zero.
        Progress.PercentPerUnit = 100.0 / (double(std::max(h, 1)) * Passes);
        // With interlacing, libpng is fed every row again for each pass.
        for (int pass = 0; pass < Passes; ++pass)
            for (int32_t y = 0; y < h; ++y) {
                auto* row = static_cast<png_byte*>(Working->GetScanLine(y));
                const uint8_t* alpha = Mask ? Mask->GetScanLine(y) : nullptr;
                if (ColorType == PNG_COLOR_TYPE_PALETTE) {
                    const auto* pixels = reinterpret_cast<const TRGB*>(row);
                    for (int32_t x = 0; x < w; ++x)
                        Scratch[size_t(x)] =
                            alpha && alpha[x] == 0 ? 0 : png_byte(Quantizer->GetRGBIndex(pixels[x]) + 1);
                    row = Scratch.data();
                } else if (ColorType == PNG_COLOR_TYPE_RGB_ALPHA) {
                    for (int32_t x = 0; x < w; ++x) {
                        std::copy_n(row + x * 3, 3, &Scratch[size_t(x) * 4]);
                        Scratch[size_t(x) * 4 + 3] = alpha[x];
                    }
                    row = Scratch.data();
                }
                png_write_rows(P.Png, &row, 1);
                IEProgressStep(Progress);
                // A short write stops the rows, and Run then skips png_write_end.
                if (IEAborting(Progress)) return;
            }
    }

    TIEPngIO IO;
    PngWriteStruct P;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    TIEMask* Mask = nullptr;
    TIEBitmap* Working = nullptr;
    std::unique_ptr<TIEBitmap> Copy;
    std::unique_ptr<TIEQuantizer> Quantizer;
    std::vector<png_color> PaletteEntries;
    std::vector<png_byte> EntryAlpha;
    std::vector<png_byte> Scratch;
    // The defaults mean 8-bit RGB, not interlaced, until ChooseLayout and WriteHeader change them.
    int ColorType = PNG_COLOR_TYPE_RGB;
    int Depth = 8;
    int Passes = 1;
};

} // namespace

void WritePNGStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                    TIEMask* Mask) {
    PngWriter(Stream, Bitmap, IOParams, Progress, Mask).Run();
}
