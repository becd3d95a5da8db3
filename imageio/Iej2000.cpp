// JPEG 2000 over OpenJPEG: the two signature tests and the reader. Samples of any precision from 1 to 16
// bits, signed or not, are scaled to 8 bits; components sampled more coarsely than the image are spread
// over the pixels they cover on the image's reference grid.
#include "imageio/Iej2000.h"

#include <algorithm>
#include <array>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Iej2000_glue.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/System.h"

namespace {

// A picture compressed far below a bit per pixel is legitimate for JPEG 2000 (a flat picture of 16
// million pixels takes under 200 bytes), so the declared size is only weighed against the data above
// a size that is always accepted; the readers' cap bounds the decoder's working memory (4 bytes a sample,
// every component counted).
constexpr int64_t kSamplesAlwaysAccepted = int64_t(1) << 24;
constexpr int64_t kMaxSamples = IEMaxReaderBytes / 4;
constexpr int64_t kSamplesPerByte = int64_t(1) << 20;
// OpenJPEG sets up every tile and tile-component while it reads the main header (a few kilobytes each),
// so their count is checked first: a complete stream spends, after its image and tile size marker, at
// least a tile-part header (14 bytes) on each tile and a byte on each tile-component.
constexpr int64_t kTilePartBytes = 14;
constexpr int64_t kMaxTileComponents = int64_t(1) << 18;
constexpr uint32_t kMaxPrecision = 16;

// The colour-difference tables, from the weights held as single-precision floats.
struct TYCbCrTables {
    std::array<int32_t, 256> CrToRed, CbToBlue, CrToGreen, CbToGreen;
};

TYCbCrTables BuildYCbCrTables() {
    const float red = 0.299f, green = 0.587f, blue = 0.114f;
    const float crToRed = 2 - 2 * red, cbToBlue = 2 - 2 * blue;
    const float crToGreen = red * 1.402f / green, cbToGreen = blue * 1.772f / green;
    TYCbCrTables t;
    for (int32_t i = 0; i < 256; ++i) {
        const float d = float(i - 128);
        t.CrToRed[i] = int32_t(Round(double(crToRed * d)));
        t.CbToBlue[i] = int32_t(Round(double(cbToBlue * d)));
        t.CrToGreen[i] = -int32_t(Round(double(crToGreen * d)));
        t.CbToGreen[i] = -int32_t(Round(double(cbToGreen * d)));
    }
    return t;
}

const TYCbCrTables& YCbCrTables() {
    static const TYCbCrTables tables = BuildYCbCrTables();
    return tables;
}

uint8_t Clamp255(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

enum class TLayout { Grey, RGB, YCbCr, Unsupported };

// OpenJPEG names the colour space of a JP2 file; a raw code stream (or a space the library doesn't
// know) is judged by its component count.
TLayout LayoutOf(const opj_image_t& Image) {
    if (Image.numcomps == 0 || !Image.comps) return TLayout::Unsupported;
    const bool colour = Image.numcomps >= 3;
    switch (Image.color_space) {
    case OPJ_CLRSPC_GRAY:
        return TLayout::Grey;
    case OPJ_CLRSPC_SYCC:
        return colour ? TLayout::YCbCr : TLayout::Grey;
    case OPJ_CLRSPC_SRGB:
    case OPJ_CLRSPC_UNKNOWN:
    case OPJ_CLRSPC_UNSPECIFIED:
        return colour ? TLayout::RGB : TLayout::Grey;
    default:
        return TLayout::Unsupported;
    }
}

uint32_t Precision(const opj_image_comp_t& Comp) { return std::clamp<uint32_t>(Comp.prec, 1, kMaxPrecision); }

// One component as seen from the bitmap: which sample covers each column and row (-1: none, which
// reads as 0), and the 8-bit value of every sample value.
class TChannel {
  public:
    TChannel(const opj_image_t& Image, const opj_image_comp_t& Comp, int32_t Width, int32_t Height)
        : Comp(Comp), Columns(Places(Image.x0, Comp.dx, Comp.x0, Comp.w, Width)),
          Rows(Places(Image.y0, Comp.dy, Comp.y0, Comp.h, Height)) {
        // Samples above 16 bits lose their low bits; signed ones are moved up by half their range.
        Drop = Comp.prec > kMaxPrecision ? Comp.prec - kMaxPrecision : 0;
        const int64_t maxval = (int64_t(1) << Precision(Comp)) - 1;
        Offset = Comp.sgnd ? int64_t(1) << (Precision(Comp) - 1) : 0;
        Scale.resize(size_t(maxval) + 1);
        for (int64_t v = 0; v <= maxval; ++v)
            Scale[size_t(v)] = uint8_t(v * 255 / maxval);
    }

    // The sample row that covers bitmap row y, or null.
    const int32_t* Row(int32_t y) const {
        return Rows[size_t(y)] < 0 ? nullptr : Comp.data + int64_t(Rows[size_t(y)]) * Comp.w;
    }

    uint8_t At(const int32_t* Row, int32_t x) const {
        const int32_t column = Columns[size_t(x)];
        if (!Row || column < 0) return 0;
        const int64_t v = ((int64_t(Row[column]) >> Drop) + Offset);
        return Scale[size_t(std::clamp<int64_t>(v, 0, int64_t(Scale.size()) - 1))];
    }

  private:
    // Pixel i of the image lies at Origin + i on the reference grid; the sample covering it is the one
    // at or left of it on the component's grid of Step, counted from the component's first sample.
    static std::vector<int32_t> Places(uint32_t Origin, uint32_t Step, uint32_t First, uint32_t Count,
                                       int32_t Pixels) {
        std::vector<int32_t> places(static_cast<size_t>(Pixels));
        for (int32_t i = 0; i < Pixels; ++i) {
            const int64_t index =
                int64_t((uint64_t(Origin) + uint64_t(i)) / std::max<uint32_t>(Step, 1)) - First;
            places[size_t(i)] = index >= 0 && index < int64_t(Count) ? int32_t(index) : -1;
        }
        return places;
    }

    const opj_image_comp_t& Comp;
    std::vector<int32_t> Columns, Rows;
    uint32_t Drop = 0;
    int64_t Offset = 0;
    std::vector<uint8_t> Scale;
};

uint32_t BigEndian(const uint8_t* p, int32_t Bytes) {
    uint32_t v = 0;
    for (int32_t i = 0; i < Bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// Moves a JP2 file's stream to the start of its code stream box's contents; false when there is none.
bool SeekCodeStream(TStream* Stream, int64_t End) {
    uint8_t box[16];
    for (int64_t at = Stream->GetPosition(); at + 8 <= End;) {
        if (Stream->Read(box, 8) != 8) return false;
        int64_t length = BigEndian(box, 4), header = 8;
        if (length == 1) {
            if (Stream->Read(box + 8, 8) != 8) return false;
            length = int64_t(BigEndian(box + 8, 4)) << 32 | BigEndian(box + 12, 4);
            header = 16;
        }
        if (BigEndian(box + 4, 4) == 0x6A703263) return true; // "jp2c"
        // A box shorter than its header, or running past the end, leaves no code stream after it.
        if (length < header || length > End - at) return false;
        at += length;
        Stream->Seek(at, soBeginning);
    }
    return false;
}

// The tiles and components that the image and tile size marker declares, weighed against the bytes that
// follow the marker (which itself spends 3 bytes on each component).
bool TilesFitData(TStream* Stream, bool Jp2) {
    const int64_t start = Stream->GetPosition(), end = Stream->GetSize();
    uint8_t siz[42];
    const bool found = (!Jp2 || SeekCodeStream(Stream, end)) && Stream->Read(siz, 42) == 42;
    // The marker segment's length counts from its length field, 4 bytes into what was read.
    const int64_t bytes = end - (Stream->GetPosition() - 38 + BigEndian(siz + 4, 2));
    Stream->Seek(start, soBeginning);
    if (!found || BigEndian(siz, 4) != 0xFF4FFF51) return false;
    const int64_t width = BigEndian(siz + 8, 4), height = BigEndian(siz + 12, 4);
    const int64_t tileWidth = BigEndian(siz + 24, 4), tileHeight = BigEndian(siz + 28, 4);
    const int64_t tileLeft = BigEndian(siz + 32, 4), tileTop = BigEndian(siz + 36, 4);
    const int64_t components = BigEndian(siz + 40, 2);
    if (tileWidth == 0 || tileHeight == 0 || width <= tileLeft || height <= tileTop) return false;
    // Up to 2^32 tiles each way: the count is weighed a side at a time, as its product may not fit.
    const int64_t across = (width - tileLeft + tileWidth - 1) / tileWidth;
    const int64_t down = (height - tileTop + tileHeight - 1) / tileHeight;
    const int64_t room = bytes / kTilePartBytes; // the tiles the bytes could carry
    if (across > room || down > room / across) return false;
    return across * down * components <= std::min(bytes, kMaxTileComponents);
}

bool ReadSignature(TStream* Stream, uint8_t* Buffer, int32_t Count) {
    const int64_t start = Stream->GetPosition();
    const bool read = Stream->Read(Buffer, Count) == Count;
    Stream->Seek(start, soBeginning);
    return read;
}

class J2KReader {
  public:
    J2KReader(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress,
              bool APreview)
        : Stream(AStream), Bitmap(ABitmap), Params(AParams), Progress(AProgress), Preview(APreview),
          Bridge(AStream) {}

    // OpenJPEG names a JP2 file's colour space only once the picture is decoded, so a preview judges it
    // by the component count.
    void Run() {
        const bool jp2 = J2KTryStreamJP2(Stream);
        if (!jp2 && !J2KTryStreamJ2K(Stream)) return IESetAborting(Progress);
        if (!TilesFitData(Stream, jp2) || !ReadHeader(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K))
            return IESetAborting(Progress);
        if (Preview) return FillParams(LayoutOf(*Image));
        if (!Decode()) return IESetAborting(Progress);
        const TLayout layout = LayoutOf(*Image);
        if (layout == TLayout::Unsupported || !HasData(layout)) return IESetAborting(Progress);
        FillParams(layout);
        const bool bilevel = Params.BitsPerSample == 1 && Params.SamplesPerPixel == 1;
        if (!Bitmap->Allocate(Params.Width, Params.Height, bilevel ? ie1g : ie24RGB))
            return IESetAborting(Progress);
        Progress.PercentPerUnit = 100.0 / Params.Height;
        Progress.Counter = 0;
        Convert(layout, bilevel);
    }

  private:
    bool ReadHeader(OPJ_CODEC_FORMAT Format) {
        OpjStream = IEJ2kOpenStream(Bridge, true);
        Codec.reset(opj_create_decompress(Format));
        if (!OpjStream || !Codec) return false;
        IEJ2kSetHandlers(Codec.get(), &Failed);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        opj_image_t* image = nullptr;
        const bool read = opj_setup_decoder(Codec.get(), &parameters) &&
                          opj_read_header(OpjStream.get(), Codec.get(), &image);
        Image.reset(image);
        return read && !Failed && !Bridge.Failed && Image && Image->x1 > Image->x0 && Image->y1 > Image->y0 &&
               SizeFitsData();
    }

    bool SizeFitsData() const {
        const int64_t width = int64_t(Image->x1) - Image->x0, height = int64_t(Image->y1) - Image->y0;
        if (width > INT32_MAX / 4 || height > INT32_MAX / 4) return false;
        int64_t samples = 0;
        for (uint32_t c = 0; c < Image->numcomps; ++c) {
            const opj_image_comp_t& comp = Image->comps[c];
            samples +=
                (width / std::max<uint32_t>(comp.dx, 1) + 1) * (height / std::max<uint32_t>(comp.dy, 1) + 1);
            if (samples > kMaxSamples) return false;
        }
        const int64_t bytes = Stream->GetSize() - Bridge.Base;
        return samples <= kSamplesAlwaysAccepted || samples / kSamplesPerByte <= bytes;
    }

    void FillParams(TLayout Layout) {
        Params.BitsPerSample = int32_t(Precision(Image->comps[0]));
        Params.SamplesPerPixel = Layout == TLayout::Grey ? 1 : 3;
        Params.DpiX = gSystemDPIX;
        Params.DpiY = gSystemDPIY;
        Params.FreeColorMap();
        Params.Width = int32_t(Image->x1 - Image->x0);
        Params.Height = int32_t(Image->y1 - Image->y0);
    }

    bool Decode() {
        if (!opj_decode(Codec.get(), OpjStream.get(), Image.get()) || Failed || Bridge.Failed) return false;
        opj_end_decompress(Codec.get(), OpjStream.get());
        return true;
    }

    bool HasData(TLayout Layout) const {
        const uint32_t used = Layout == TLayout::Grey ? 1 : 3;
        if (Image->numcomps < used) return false;
        for (uint32_t c = 0; c < used; ++c)
            if (!Image->comps[c].data) return false;
        return true;
    }

    void Convert(TLayout Layout, bool Bilevel) {
        const int32_t width = Bitmap->GetWidth(), height = Bitmap->GetHeight();
        std::vector<TChannel> channels;
        for (uint32_t c = 0; c < (Layout == TLayout::Grey ? 1u : 3u); ++c)
            channels.emplace_back(*Image, Image->comps[c], width, height);
        const TYCbCrTables& t = YCbCrTables();
        for (int32_t y = 0; y < height; ++y) {
            const int32_t* rows[3] = {};
            for (size_t c = 0; c < channels.size(); ++c)
                rows[c] = channels[c].Row(y);
            auto* out = static_cast<uint8_t*>(Bitmap->GetScanLine(y));
            if (Bilevel) {
                std::fill(out, out + Bitmap->GetRowLen(), 0);
                for (int32_t x = 0; x < width; ++x)
                    if (channels[0].At(rows[0], x)) out[x >> 3] |= uint8_t(0x80 >> (x & 7));
            } else if (Layout == TLayout::Grey) {
                for (int32_t x = 0; x < width; ++x, out += 3)
                    out[0] = out[1] = out[2] = channels[0].At(rows[0], x);
            } else {
                for (int32_t x = 0; x < width; ++x, out += 3) {
                    const uint8_t a = channels[0].At(rows[0], x), b = channels[1].At(rows[1], x),
                                  c = channels[2].At(rows[2], x);
                    if (Layout == TLayout::RGB) {
                        out[0] = c, out[1] = b, out[2] = a;
                    } else {
                        out[0] = Clamp255(a + t.CbToBlue[b]);
                        out[1] = Clamp255(a + t.CbToGreen[b] + t.CrToGreen[c]);
                        out[2] = Clamp255(a + t.CrToRed[c]);
                    }
                }
            }
            Progress.Counter = y;
            if (Progress.OnProgress)
                Progress.OnProgress(Progress.Sender, int32_t(y * Progress.PercentPerUnit));
            if (IEAborting(Progress)) return;
        }
    }

    TStream* Stream;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    bool Preview;
    TIEJ2kStreamBridge Bridge;
    bool Failed = false;
    TIEJ2kStream OpjStream;
    TIEJ2kCodec Codec;
    TIEJ2kImage Image;
};

} // namespace

bool J2KTryStreamJP2(TStream* Stream) {
    static const uint8_t signature[12] = {0, 0, 0, 12, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    uint8_t head[12];
    return ReadSignature(Stream, head, 12) && std::equal(head, head + 12, signature);
}

bool J2KTryStreamJ2K(TStream* Stream) {
    static const uint8_t signature[4] = {0xFF, 0x4F, 0xFF, 0x51};
    uint8_t head[4];
    return ReadSignature(Stream, head, 4) && std::equal(head, head + 4, signature);
}

void J2KReadStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                   bool Preview) {
    J2KReader(Stream, Bitmap, IOParams, Progress, Preview).Run();
}
