#include "imageio/pngfilt.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemask.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "imageio/pngfilt_glue.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Deflate can't pack more than about 1,032 bytes into one; a stream that declares far more rows than
// its bytes could carry is refused before anything is allocated or decoded. Small pictures always pass.
constexpr int64_t kMaxInflation = 1100;
constexpr int64_t kRawBytesAlwaysAccepted = int64_t(1) << 24;

bool SizeFitsData(png_uint_32 Width, png_uint_32 Height, int BitsPerPixel, int64_t Bytes) {
    const int64_t raw = int64_t(Height) * (1 + (int64_t(Width) * BitsPerPixel + 7) / 8);
    return raw <= kRawBytesAlwaysAccepted || raw / kMaxInflation <= Bytes;
}

// Chunks the reader never uses that libpng would read whole into memory, cleared first, whatever length
// they claim: they are skipped, read piece by piece, so a length beyond the data ends in a read error.
const png_byte kUnusedChunks[] = "tEXt\0zTXt\0iTXt\0sPLT\0pCAL\0sCAL\0eXIf";
constexpr int kUnusedChunkCount = 7;

// No chunk may be kept in memory, nor a compressed one (a colour profile) inflated, beyond what the
// stream still holds and the readers' cap; the picture's sides are capped as every large reader caps them.
void LimitChunks(png_structp Png, int64_t DataBytes) {
    png_set_keep_unknown_chunks(Png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks, kUnusedChunkCount);
    png_set_chunk_malloc_max(Png, png_alloc_size_t(std::clamp<int64_t>(DataBytes, 1, IEMaxReaderBytes)));
    png_set_user_limits(Png, png_uint_32(IEMaxReaderSide), png_uint_32(IEMaxReaderSide));
}

// libpng is given exactly what it asks for; a stream that ends early is an error (abort flag), never
// bytes left as they were.
void ReadData(png_structp Png, png_bytep Data, size_t Length) {
    auto& io = *static_cast<TIEPngIO*>(png_get_io_ptr(Png));
    int32_t n = 0;
    IEPngStreamCall(Png, io, [&] { n = io.Stream->Read(Data, int32_t(Length)); });
    if (n != int32_t(Length)) png_error(Png, "Read Error");
}

int32_t PpmToDpi(png_uint_32 PixelsPerMetre, int32_t Screen) {
    const int32_t dpi = int32_t(Round(PixelsPerMetre / 100.0 * 2.54));
    return dpi != 0 ? dpi : Screen;
}

// An 8-bit colour as libpng's 16-bit record, in the range of the file's samples.
png_color_16 BackgroundRecord(TRGB c, int BitDepth) {
    const int shift = BitDepth == 16 ? 8 : 0;
    png_color_16 r{};
    r.red = png_uint_16(c.r << shift);
    r.green = png_uint_16(c.g << shift);
    r.blue = png_uint_16(c.b << shift);
    return r;
}

// The file's bKGD chunk as an 8-bit colour: grey and RGB samples scaled from the file's depth, a
// palette index looked up in the palette.
TRGB FileBackground(png_structp Png, png_infop Info, const png_color_16& b, int BitDepth, int ColorType) {
    if (ColorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(Png, Info, &palette, &count);
        if (b.index < count)
            return CreateRGB(palette[b.index].red, palette[b.index].green, palette[b.index].blue);
        return TRGB{};
    }
    const int maxval = (1 << BitDepth) - 1;
    auto scale = [&](png_uint_16 v) { return uint8_t(std::min<int>(v, maxval) * 255 / maxval); };
    if (ColorType & PNG_COLOR_MASK_COLOR) return CreateRGB(scale(b.red), scale(b.green), scale(b.blue));
    return CreateRGB(scale(b.gray), scale(b.gray), scale(b.gray));
}

struct PngReadStruct {
    ~PngReadStruct() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
    png_structp Png = nullptr;
    png_infop Info = nullptr;
};

class PngReader {
  public:
    PngReader(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress,
              bool APreview, TIEMask*& AMask, bool AFlatten)
        : Bitmap(ABitmap), Params(AParams), Progress(AProgress), Preview(APreview), Mask(AMask),
          Flatten(AFlatten) {
        IO.Stream = AStream;
        IO.Aborting = AProgress.Aborting;
        IO.ErrorSetsAborting = true;
    }

    void Run() {
        const int64_t dataBytes = IO.Stream->GetSize() - IO.Stream->GetPosition();
        P.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &IO, IEPngError, IEPngWarning);
        if (P.Png) P.Info = png_create_info_struct(P.Png);
        if (!P.Png || !P.Info) return IO.SetAborting();
        png_set_read_fn(P.Png, &IO, ReadData);
        LimitChunks(P.Png, dataBytes);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
        png_set_crc_action(P.Png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        png_set_option(P.Png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
        if (!IEPngGuard(P.Png, [&] {
                png_read_info(P.Png, P.Info);
                png_get_IHDR(P.Png, P.Info, &Width, &Height, &BitDepth, &ColorType, &Interlace, nullptr,
                             nullptr);
            }))
            return IO.RethrowStreamError();
        if (!SizeFitsData(Width, Height, BitDepth * png_get_channels(P.Png, P.Info), dataBytes))
            return IO.SetAborting();
        if (IEPngGuard(P.Png, [&] { Prepare(); }) && !Preview) Decode();
        IO.RethrowStreamError();
    }

  private:
    void Prepare() {
        png_structp png = P.Png;
        png_infop info = P.Info;
        SetBackground();
        const bool palette = ColorType == PNG_COLOR_TYPE_PALETTE;
        const bool grey = (ColorType & PNG_COLOR_MASK_COLOR) == 0;
        // A 1-bit grey picture stays 1-bit; everything else becomes 8-bit blue, green, red with the
        // transparency (alpha channel or tRNS) as a fourth channel.
        OneBit = BitDepth == 1 && grey;
        if (!OneBit) {
            if (palette || BitDepth < 8 || png_get_valid(png, info, PNG_INFO_tRNS)) png_set_expand(png);
            if (BitDepth == 16) png_set_strip_16(png);
            if (grey) png_set_gray_to_rgb(png);
            png_set_bgr(png);
        }
        Passes = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        Channels = png_get_channels(png, info);
        FillParams();
    }

    void SetBackground() {
        if (!Flatten) {
            if (!Mask) Mask = new TIEMask();
            Mask->AllocateBits(int32_t(Width), int32_t(Height), 8);
            Mask->Fill(255);
            return;
        }
        png_color_16p file = nullptr;
        if (png_get_bKGD(P.Png, P.Info, &file)) {
            png_set_background(P.Png, file, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
            Params.PNG_Background = FileBackground(P.Png, P.Info, *file, BitDepth, ColorType);
        } else {
            png_color_16 own = BackgroundRecord(Params.PNG_Background, BitDepth);
            png_set_background(P.Png, &own, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
        }
    }

    void FillParams() {
        static const int32_t samples[] = {1, 0, 3, 1, 2, 0, 4}; // by colour type 0, 2, 3, 4, 6
        Params.Width = int32_t(Width);
        Params.Height = int32_t(Height);
        Params.BitsPerSample = BitDepth;
        Params.SamplesPerPixel = ColorType <= 6 ? samples[ColorType] : 3;
        Params.DpiX = PpmToDpi(png_get_x_pixels_per_meter(P.Png, P.Info), gSystemDPIX);
        Params.DpiY = PpmToDpi(png_get_y_pixels_per_meter(P.Png, P.Info), gSystemDPIY);
        Params.FreeColorMap();
        png_colorp palette = nullptr;
        int count = 0;
        if (ColorType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(P.Png, P.Info, &palette, &count) &&
            count > 0) {
            TRGB* map = Params.NewColorMap(count);
            for (int i = 0; i < count; ++i)
                map[i] = CreateRGB(palette[i].red, palette[i].green, palette[i].blue);
        }
        Params.PNG_Interlaced = Interlace != PNG_INTERLACE_NONE;
    }

    void Decode() {
        if (!IEAllocateForReading(Bitmap, int32_t(Width), int32_t(Height), OneBit ? ie1g : ie24RGB))
            return IO.SetAborting();
        const bool alpha = Channels == 4 && !Flatten;
        if (alpha) Mask->SetFull(false);
        // Interlaced rows are filled pass by pass; they start black so that a read that fails leaves
        // nothing undefined.
        if (Passes > 1) ClearRows(0);
        std::vector<png_byte> scratch(alpha ? size_t(Width) * 4 : 0);
        Progress.Counter = 0;
        Progress.PercentPerUnit = 100.0 / (double(Height) * Passes);
        int32_t done = 0;
        const bool ok = IEPngGuard(P.Png, [&] {
            for (int pass = 0; pass < Passes && !IEAborting(Progress); ++pass)
                for (done = 0; done < int32_t(Height); ++done) {
                    ReadRow(done, scratch.data(), alpha);
                    IEProgressStep(Progress);
                    if (IEAborting(Progress)) return;
                }
        });
        if (Passes == 1) ClearRows(done);
        if (ok && !IEAborting(Progress)) IEPngGuard(P.Png, [&] { png_read_end(P.Png, nullptr); });
    }

    void ClearRows(int32_t From) {
        for (int32_t y = std::max(From, 0); y < int32_t(Height); ++y)
            std::memset(Bitmap->GetScanLine(y), 0, size_t(Bitmap->GetRowLen()));
    }

    // With alpha the row passes through the scratch row, which first takes back what earlier passes put
    // into the bitmap and mask rows, so that libpng only adds this pass's pixels.
    void ReadRow(int32_t y, png_byte* Scratch, bool Alpha) {
        auto* row = static_cast<png_byte*>(Bitmap->GetScanLine(y));
        if (!Alpha) {
            png_read_rows(P.Png, &row, nullptr, 1);
            return;
        }
        uint8_t* alpha = Mask->GetScanLine(y);
        if (Passes > 1)
            for (png_uint_32 x = 0; x < Width; ++x) {
                std::memcpy(Scratch + x * 4, row + x * 3, 3);
                Scratch[x * 4 + 3] = alpha[x];
            }
        png_read_rows(P.Png, &Scratch, nullptr, 1);
        row = static_cast<png_byte*>(Bitmap->GetScanLine(y));
        for (png_uint_32 x = 0; x < Width; ++x) {
            std::memcpy(row + x * 3, Scratch + x * 4, 3);
            alpha[x] = Scratch[x * 4 + 3];
        }
    }

    TIEPngIO IO;
    PngReadStruct P;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    bool Preview;
    TIEMask*& Mask;
    bool Flatten;
    png_uint_32 Width = 0, Height = 0;
    int BitDepth = 0, ColorType = 0, Interlace = 0, Passes = 1, Channels = 0;
    bool OneBit = false;
};

} // namespace

void ReadPNGStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                   bool Preview, TIEMask*& Mask, bool Flatten) {
    PngReader(Stream, Bitmap, IOParams, Progress, Preview, Mask, Flatten).Run();
}

bool IsPNGStream(TStream* Stream) {
    const int64_t start = Stream->GetPosition();
    png_byte signature[8];
    const int32_t n = Stream->Read(signature, sizeof signature);
    Stream->SetPosition(start);
    return n == int32_t(sizeof signature) && png_sig_cmp(signature, 0, sizeof signature) == 0;
}
