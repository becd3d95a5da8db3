// The JPEG 2000 writer over OpenJPEG: one tile, one quality layer, the reversible 5/3 wavelet (with the
// reversible colour transform for colour pictures), either lossless or cut to the rate asked for.
#include <algorithm>
#include <cmath>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Iej2000.h"
#include "imageio/Iej2000_glue.h"

namespace {

// Six resolutions mean five wavelet levels, the most this writer asks for.
constexpr int32_t kMaxResolutions = 6;

// Every wavelet level halves the picture; OpenJPEG refuses more levels than the smaller side allows.
int32_t Resolutions(int32_t Width, int32_t Height) {
    int32_t levels = kMaxResolutions;
    // Drops levels until the smaller side survives the halvings: for 20 by 10, 10>>5 and 10>>4 are
    // 0 but 10>>3 is 1, so 4 resolutions result; a 1-pixel side stops the loop at 1.
    while (levels > 1 && (std::min(Width, Height) >> (levels - 1)) == 0)
        --levels;
    return levels;
}

// A rate strictly between 0 and 1 is the fraction of the raw picture to keep; anything else (1 and
// above, 0 and below, not a number) asks for a lossless file.
void SetRate(opj_cparameters_t& p, double Rate) {
    p.tcp_numlayers = 1;
    p.cp_disto_alloc = 1;
    // OpenJPEG reads tcp_rates as a compression ratio, so a rate of 0.25 becomes 4; 0, with
    // distortion allocation on, means lossless. NaN fails both comparisons and also gives 0.
    p.tcp_rates[0] = Rate > 0 && Rate < 1 ? float(1 / Rate) : 0;
}

class J2KWriter {
  public:
    J2KWriter(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress)
        : Stream(AStream), Source(ABitmap), Params(AParams), Progress(AProgress) {}

    void Run(int32_t Format) {
        // Format 0 writes a JP2 file and 1 a bare J2K codestream; anything else aborts before a
        // byte is written.
        if (Format != 0 && Format != 1) return IESetAborting(Progress);
        if (Source->GetPixelFormat() == ie1g) {
            // Bilevel pictures become one grey component of precision 1 that holds the raw bits.
            Params.BitsPerSample = 1;
            Params.J2000_ColorSpace = ioJ2000_GRAYLEV;
        } else if (Source->GetPixelFormat() != ie24RGB) {
            // The component brings the picture to 24 or 1 bit; any other depth is copied rather than
            // read past its rows.
            Copy.SetLocation(ieMemory);
            Copy.Assign(Source);
            Copy.ConvertToPixelFormat(ie24RGB);
            Source = &Copy;
        }
        const int32_t width = Source->GetWidth(), height = Source->GetHeight();
        // MakeImage reads the BitsPerSample and colour space set above, so it has to come after
        // them.
        if (width <= 0 || height <= 0 || !MakeImage(width, height)) return IESetAborting(Progress);
        Fill(width, height);
        if (!Encode(Format == 0 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K, width, height)) IESetAborting(Progress);
    }

  private:
    bool MakeImage(int32_t Width, int32_t Height) {
        // Precision comes from the low 16 bits of BitsPerSample, kept within 1 to 16; 12 gives
        // MaxVal 4095.
        Precision = std::clamp(Params.BitsPerSample & 0xFFFF, 1, 16);
        MaxVal = (int64_t(1) << Precision) - 1;
        Grey = Params.J2000_ColorSpace == ioJ2000_GRAYLEV;
        opj_image_cmptparm_t parts[3] = {};
        for (auto& part : parts) {
            part.dx = part.dy = 1;
            part.w = uint32_t(Width);
            part.h = uint32_t(Height);
            part.prec = uint32_t(Precision);
            part.sgnd = 0;
        }
        Image.reset(opj_image_create(Grey ? 1 : 3, parts, Grey ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
        if (!Image) return false;
        Image->x0 = Image->y0 = 0;
        Image->x1 = uint32_t(Width);
        Image->y1 = uint32_t(Height);
        return true;
    }

    // Stretches an 8-bit value to the precision in 64-bit arithmetic: at 12 bits, 200 gives
    // 200*4095/255 = 3211, and 255 gives 4095.
    int32_t Scaled(int32_t Value) const { return int32_t(Value * MaxVal / 255); }

    void Fill(int32_t Width, int32_t Height) {
        Progress.PercentPerUnit = 100.0 / Height;
        Progress.Counter = 0;
        const bool bilevel = Source->GetPixelFormat() == ie1g;
        for (int32_t y = 0; y < Height; ++y) {
            const auto* in = static_cast<const uint8_t*>(Source->GetScanLine(y));
            const size_t row = size_t(y) * size_t(Width);
            if (bilevel) {
                // Bits are packed most significant first, so pixel 10 is bit 5 of byte 1; they go
                // in as 0 or 1, which suits precision 1.
                for (int32_t x = 0; x < Width; ++x)
                    Image->comps[0].data[row + size_t(x)] = (in[x >> 3] >> (7 - (x & 7))) & 1;
            } else if (Grey) {
                // Row bytes run blue, green, red, so in[2] is red; the weights sum to 100, which
                // keeps white at 255 before scaling.
                for (int32_t x = 0; x < Width; ++x, in += 3)
                    Image->comps[0].data[row + size_t(x)] =
                        Scaled((in[2] * 21 + in[1] * 71 + in[0] * 8) / 100);
            } else {
                // Component c takes in[2 - c], so the blue-first bytes become red, green and blue
                // components.
                for (int32_t x = 0; x < Width; ++x, in += 3)
                    for (int32_t c = 0; c < 3; ++c)
                        Image->comps[c].data[row + size_t(x)] = Scaled(in[2 - c]);
            }
            Progress.Counter = y;
            if (Progress.OnProgress)
                Progress.OnProgress(Progress.Sender, int32_t(y * Progress.PercentPerUnit));
            if (IEAborting(Progress)) break;
        }
    }

    bool Encode(OPJ_CODEC_FORMAT Format, int32_t Width, int32_t Height) {
        opj_cparameters_t p;
        opj_set_default_encoder_parameters(&p);
        SetRate(p, Params.J2000_Rate);
        // Reversible 5/3 wavelet. A tcp_mct of 1 adds the reversible colour transform, which needs
        // three components, so grey turns it off.
        p.irreversible = 0;
        p.tcp_mct = Grey ? 0 : 1;
        p.numresolution = Resolutions(Width, Height);
        // Resolution scaling orders the progression by resolution first and rate scaling by layer
        // first; any other choice keeps OpenJPEG's default.
        if (Params.J2000_ScalableBy == ioJ2000_Resolution)
            p.prog_order = OPJ_RLCP;
        else if (Params.J2000_ScalableBy == ioJ2000_Rate)
            p.prog_order = OPJ_LRCP;
        TIEJ2kStreamBridge bridge(Stream);
        TIEJ2kCodec codec(opj_create_compress(Format));
        TIEJ2kStream stream = IEJ2kOpenStream(bridge, false);
        if (!codec || !stream) return false;
        bool failed = false;
        // The handlers get the address of failed, so a reported error can fail the result even
        // when every call below returns true.
        IEJ2kSetHandlers(codec.get(), &failed);
        // The four steps run in order and stop at the first that fails.
        const bool done = opj_setup_encoder(codec.get(), &p, Image.get()) &&
                          opj_start_compress(codec.get(), Image.get(), stream.get()) &&
                          opj_encode(codec.get(), stream.get()) &&
                          opj_end_compress(codec.get(), stream.get());
        return done && !failed && !bridge.Failed;
    }

    TStream* Stream;
    TIEBitmap* Source;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    // Holds the 24-bit conversion when the source is neither 24 nor 1 bit.
    TIEBitmap Copy;
    TIEJ2kImage Image;
    int32_t Precision = 8;
    int64_t MaxVal = 255;
    bool Grey = false;
};

} // namespace

// Format 0 gives JP2 and 1 a J2K codestream; every failure shows only as an aborting Progress.
void J2KWriteStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                    int32_t Format) {
    J2KWriter(Stream, Bitmap, IOParams, Progress).Run(Format);
}
