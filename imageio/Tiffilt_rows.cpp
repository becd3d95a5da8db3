// Row decoding of TIFF strips and tiles: each row is decompressed (none, CCITT, LZW, PackBits), the
// predictor undone, sub-byte samples unpacked, and the samples turned into ie24RGB or ie1g pixels and
// alpha by the page's layout.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iemask.h"
#include "imageio/Tifccitt.h"
#include "imageio/Tiffilt_internal.h"

namespace {

// TIFF Compression codes. IsCCITT tests 2 to 4 as a range, so the three CCITT codes must stay
// consecutive.
constexpr int32_t CompNone = 1, CompMH = 2, CompT4 = 3, CompT6 = 4, CompLZW = 5, CompPackBits = 32773;

bool IsCCITT(int32_t Compression) { return Compression >= CompMH && Compression <= CompT6; }

// Rounds a bit count up to whole bytes. For example, 10 one-bit samples take (10 + 7) / 8 = 2
// bytes, and 3 sixteen-bit samples take 6.
int64_t BytesFor(int64_t Samples, int32_t Bits) { return (Samples * Bits + 7) / 8; }

// Decompresses the rows of one strip, tile or plane strip in turn.
class TRowSource {
  public:
    // Only CCITT and PackBits decode into a buffer of their own, with 4 spare bytes. Uncompressed
    // rows point into the block, and LZW rows come from the decoder.
    TRowSource(const TTIFFVars& Vars, const TTIFFBlock& Block, int32_t RowLen, int32_t Samples)
        : vars_(Vars), block_(Block), rowLen_(RowLen), samples_(Samples) {
        if (vars_.Compression != CompNone && vars_.Compression != CompLZW)
            buffer_.assign(size_t(RowLen) + 4, 0);
        // The 2-D CCITT decoder's reference line starts with every byte 0xFF.
        if (IsCCITT(vars_.Compression)) reference_.assign(size_t(RowLen) + 4, 0xFF);
    }
    // The LZW decoder's state is created by its first call, and a call with null data releases it.
    // A source that never decoded LZW has nothing to free.
    ~TRowSource() {
        if (lzw_) vars_.LZWDecompFunc(nullptr, 0, 0, lzw_);
    }
    TRowSource(const TRowSource&) = delete;
    TRowSource& operator=(const TRowSource&) = delete;

    // The next row's rowLen bytes, or nullptr when the row can't be decoded. Differencing is undone into
    // a buffer of its own: the LZW decoder's rows are its history.
    const uint8_t* Next() {
        const uint8_t* row = Decompress();
        // Rows of every other compression or predictor are handed out as decoded.
        if (!row || vars_.Compression != CompLZW || vars_.Predictor != 2) return row;
        undone_.resize(size_t(rowLen_));
        UndoPredictor(row, undone_.data());
        return undone_.data();
    }

  private:
    // Clamped at zero, because a PackBits literal header can move the cursor past the block's end.
    // Here then stays at the end instead of pointing beyond it.
    int32_t Left() const { return int32_t(std::max<int64_t>(block_.Size - pos_, 0)); }
    const uint8_t* Here() const { return block_.Data + std::min<int64_t>(pos_, block_.Size); }

    // Three kinds of cursor are used: pos_ counts bytes for none, MH and PackBits; bitPos_ counts
    // bits for T4 and T6 and is returned updated by the decoder; LZW keeps its position inside
    // lzw_.
    uint8_t* Decompress() {
        const int32_t width = block_.Width;
        const int32_t fillOrder = vars_.FillOrder;
        switch (vars_.Compression) {
        case CompNone: {
            // A short last row fails rather than reading past the block. With rowLen 30 and 20
            // bytes left, the row is nullptr and the block aborts.
            if (Left() < rowLen_) return nullptr;
            uint8_t* row = block_.Data + pos_;
            pos_ += rowLen_;
            return row;
        }
        case CompMH:
            // The return value is added to the byte cursor, so each MH row starts on a byte of its
            // own.
            pos_ += CCITTHuffmanGetLine(buffer_.data(), Here(), Left(), width, fillOrder);
            return buffer_.data();
        case CompT4:
            // When bit 0 of T4Options is clear, rows are 1-D Huffman read at a bit cursor. When it
            // is set, T4 falls through to the 2-D decoder that T6 also uses, and bit 2 is passed
            // along as a flag.
            if (!(vars_.T4Options & 1)) {
                bitPos_ =
                    _CCITTHuffmanGetLine(buffer_.data(), block_.Data, block_.Size, width, fillOrder, bitPos_);
                return buffer_.data();
            }
            [[fallthrough]];
        case CompT6:
            bitPos_ = CCITT3_2D_GetLine(buffer_.data(), block_.Data, block_.Size, width, reference_.data(),
                                        bitPos_, fillOrder, (vars_.T4Options & 4) != 0);
            return buffer_.data();
        case CompLZW:
            // Each call is given the whole block and yields the next rowLen bytes.
            return vars_.LZWDecompFunc(block_.Data, block_.Size, rowLen_, lzw_);
        case CompPackBits:
            UnpackBits();
            return buffer_.data();
        }
        return nullptr;
    }

    // Runs that would pass the row's end are cut there; data that end first leave zeros.
    void UnpackBits() {
        uint8_t* out = buffer_.data();
        int32_t done = 0;
        while (done < rowLen_ && pos_ < block_.Size) {
            // A header of 0..127 copies n + 1 literal bytes, -127..-1 repeats the next byte 1 - n
            // times, and -128 does nothing. For example, 0xFE followed by 0x41 writes three 0x41
            // bytes.
            const int32_t n = int8_t(block_.Data[pos_++]);
            if (n >= 0) {
                const int32_t count = std::min({n + 1, rowLen_ - done, Left()});
                std::memcpy(out + done, block_.Data + pos_, size_t(count));
                done += count;
                // The cursor skips the full literal run even when the copy was cut at the row's
                // end, so the next row starts at the next header.
                pos_ += n + 1;
            } else if (n != -128 && pos_ < block_.Size) {
                const int32_t count = std::min(1 - n, rowLen_ - done);
                std::memset(out + done, block_.Data[pos_++], size_t(count));
                done += count;
            }
        }
        // If the data ends after 5 of 8 row bytes, the last 3 bytes are zero.
        std::memset(out + done, 0, size_t(rowLen_ - done));
    }

    // Horizontal differencing: each sample from the second pixel on adds the same sample to its left.
    void UndoPredictor(const uint8_t* in, uint8_t* out) const {
        const int32_t count = block_.Width * samples_;
        if (vars_.BitsPerSample == 8) {
            // The first pixel's samples pass unchanged. The min keeps a zero-width row from
            // copying anything.
            std::memcpy(out, in, size_t(std::min(samples_, count)));
            if (samples_ == 3) {
                // Running sums per channel, so that the three chains of additions overlap.
                uint8_t r = in[0], g = in[1], b = in[2];
                // i + 2 < count stops at the last whole pixel.
                for (int32_t i = 3; i + 2 < count; i += 3) {
                    out[i] = r = uint8_t(r + in[i]);
                    out[i + 1] = g = uint8_t(g + in[i + 1]);
                    out[i + 2] = b = uint8_t(b + in[i + 2]);
                }
                return;
            }
            for (int32_t i = samples_; i < count; ++i)
                out[i] = uint8_t(in[i] + out[i - samples_]);
            return;
        }
        const bool intel = vars_.IntelOrder;
        std::memcpy(out, in, size_t(2 * std::min(samples_, count)));
        for (int32_t i = samples_; i < count; ++i)
            TIFFPut16(out + 2 * i,
                      uint16_t(TIFFGet16(in + 2 * i, intel) + TIFFGet16(out + 2 * (i - samples_), intel)),
                      intel);
    }

    const TTIFFVars& vars_;
    TTIFFBlock block_;
    int32_t rowLen_;
    int32_t samples_;
    int64_t pos_ = 0;
    int32_t bitPos_ = 0;
    void* lzw_ = nullptr;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> reference_;
    std::vector<uint8_t> undone_;
};

// Sub-byte samples, most significant bits first, one byte each. A sample reaches into the next byte
// only when that byte is part of the row.
void Unpack(const uint8_t* row, int32_t count, int32_t bits, uint8_t* out) {
    // With 4 bits, the byte 0xAB gives 0xA and 0xB. Here shift is 12, then 8, so the next byte is
    // never read. A 3-bit sample at bit 6 has shift 7 and takes its last bit from the next byte.
    const int32_t mask = (1 << bits) - 1;
    int64_t bit = 0;
    for (int32_t i = 0; i < count; ++i, bit += bits) {
        const int32_t shift = 16 - int32_t(bit & 7) - bits;
        const int32_t pair = (row[bit >> 3] << 8) | (shift < 8 ? row[(bit >> 3) + 1] : 0);
        out[i] = uint8_t((pair >> shift) & mask);
    }
}

// Turns decoded rows into pixels of one layout.
class TRowConverter {
  public:
    // Alpha is written only when a mask is given, NoAlpha is off and the layout carries an alpha
    // sample. Sub-byte palette and grey rows get an unpack buffer with 8 spare bytes.
    TRowConverter(const TTIFFVars& Vars, TTIFFLayout Layout, int32_t Width)
        : vars_(Vars), layout_(Layout), alpha_(Vars.Mask && !Vars.NoAlpha && CarriesAlpha(Vars, Layout)) {
        if ((layout_ == tlPalette || layout_ == tlGrey) && vars_.BitsPerSample < 8)
            unpacked_.resize(size_t(Width) + 8);
        // When the Software tag starts with this 15-character text, 16-bit grey keeps bits 4..11
        // instead of the high byte.
        lookMolli_ = vars_.Software.compare(0, 15, "Look@Molli v1.1") == 0;
        if (alpha_) vars_.Mask->SetFull(false);
    }

    // Writes N pixels of Row into bitmap row Y from column X.
    void Convert(const uint8_t* row, TIEBitmap* bitmap, int32_t y, int32_t x, int32_t n) {
        auto* dst = static_cast<uint8_t*>(bitmap->GetScanLine(y));
        if (layout_ == tlBilevel) return CopyBits(row, dst + x / 8, n);
        TRGB* out = reinterpret_cast<TRGB*>(dst) + x;
        uint8_t* alpha = alpha_ ? vars_.Mask->GetScanLine(y) + x : nullptr;
        const uint8_t* s = row;
        if (!unpacked_.empty()) {
            Unpack(row, n, vars_.BitsPerSample, unpacked_.data());
            s = unpacked_.data();
        }
        const bool intel = vars_.IntelOrder;
        const int32_t spp = vars_.SamplesPerPixel;
        switch (layout_) {
        case tlRGB8:
            if (!alpha && spp == 3) {
                for (int32_t i = 0; i < n; ++i, s += 3)
                    out[i] = TRGB{s[2], s[1], s[0]};
                break;
            }
            // s advances by SamplesPerPixel, so a fourth sample is stepped over when alpha is off
            // and taken as alpha when it is on.
            for (int32_t i = 0; i < n; ++i, s += spp) {
                out[i] = CreateRGB(s[0], s[1], s[2]);
                if (alpha) alpha[i] = s[3];
            }
            break;
        case tlRGB16: {
            // Each 16-bit sample is cut to its high byte, found at offset 1 in Intel order and
            // offset 0 otherwise. The Intel bytes 0x34 0x12 give 0x12.
            const int32_t hi = intel ? 1 : 0;
            for (int32_t i = 0; i < n; ++i, s += 2 * spp) {
                out[i] = CreateRGB(s[hi], s[2 + hi], s[4 + hi]);
                if (alpha) alpha[i] = s[6 + hi];
            }
            break;
        }
        case tlRGB15:
            // Three 5-bit fields start at bits 10, 5 and 0, each scaled by 8, so 31 becomes 248.
            for (int32_t i = 0; i < n; ++i, s += 2) {
                const uint16_t v = TIFFGet16(s, intel);
                out[i] = CreateRGB(uint8_t(((v >> 10) & 31) * 8), uint8_t(((v >> 5) & 31) * 8),
                                   uint8_t((v & 31) * 8));
            }
            break;
        case tlPalette:
            // The sample is the palette index itself. With 2^BitsPerSample entries, every index
            // fits.
            for (int32_t i = 0; i < n; ++i)
                out[i] = vars_.ColorMap[s[i]];
            break;
        case tlPaletteAlpha:
            for (int32_t i = 0; i < n; ++i, s += 2) {
                out[i] = vars_.ColorMap[s[0]];
                if (alpha) alpha[i] = s[1];
            }
            break;
        case tlGrey: {
            // 4-bit levels times 17 span 0..255, so white stays white.
            const int32_t scale = vars_.BitsPerSample == 4 ? 17 : 1;
            // Photometric 0 is WhiteIsZero: a sample of 0 becomes grey 255.
            const bool whiteIsZero = vars_.Photometric == 0;
            for (int32_t i = 0; i < n; ++i) {
                const uint8_t v = uint8_t(s[i] * scale);
                const uint8_t g = whiteIsZero ? uint8_t(255 - v) : v;
                out[i] = TRGB{g, g, g};
            }
            break;
        }
        case tlGrey16:
            for (int32_t i = 0; i < n; ++i, s += 2) {
                // The inversion is done on all 16 bits before the reduction. For 0xABCD the high
                // byte is 0xAB; shifting by 4 gives 0xBCD, which the byte cast cuts to 0xBC.
                int32_t v = TIFFGet16(s, intel);
                if (vars_.Photometric == 0) v = 65535 - v;
                const uint8_t g = uint8_t(v >> (lookMolli_ ? 4 : 8));
                out[i] = TRGB{g, g, g};
            }
            break;
        case tlCMYK:
            for (int32_t i = 0; i < n; ++i, s += 4) {
                // Each channel is (255 - ink) scaled by (255 - K) / 255. C=0, M=255, Y=255, K=0
                // gives red, and K=255 gives black whatever the inks.
                const int32_t k = 255 - s[3];
                out[i] = CreateRGB(uint8_t((255 - s[0]) * k / 255), uint8_t((255 - s[1]) * k / 255),
                                   uint8_t((255 - s[2]) * k / 255));
            }
            break;
        case tlCIELab:
            for (int32_t i = 0; i < n; ++i, s += 3)
                out[i] = TIFFCIELabToRGB(s[0], int8_t(s[1]), int8_t(s[2]));
            break;
        default:
            break;
        }
    }

  private:
    // Only palette-plus-alpha and 4-sample 8- or 16-bit RGB count as carrying alpha.
    static bool CarriesAlpha(const TTIFFVars& v, TTIFFLayout layout) {
        return layout == tlPaletteAlpha ||
               ((layout == tlRGB8 || layout == tlRGB16) && v.SamplesPerPixel == 4);
    }

    // CCITT rows come with 1 for white; other rows hold the sample values, 0 white for WhiteIsZero.
    void CopyBits(const uint8_t* row, uint8_t* dst, int32_t n) const {
        const bool ccitt = IsCCITT(vars_.Compression);
        const bool invert = (vars_.Photometric == 0) != ccitt;
        const int32_t bytes = (n + 7) / 8;
        if (!invert) {
            std::memcpy(dst, row, size_t(bytes));
            return;
        }
        for (int32_t i = 0; i < bytes; ++i)
            dst[i] = uint8_t(~row[i]);
    }

    const TTIFFVars& vars_;
    TTIFFLayout layout_;
    bool alpha_;
    bool lookMolli_ = false;
    std::vector<uint8_t> unpacked_;
};

// CCITT is accepted only for 1-sample, 1-bit bilevel pages. LZW is accepted only when a decoder
// function is supplied.
bool DecodableCompression(const TTIFFVars& v) {
    switch (v.Compression) {
    case CompNone:
    case CompPackBits:
        return true;
    case CompLZW:
        return v.LZWDecompFunc != nullptr;
    case CompMH:
    case CompT4:
    case CompT6:
        return v.SamplesPerPixel == 1 && v.BitsPerSample == 1 && (v.Photometric == 0 || v.Photometric == 1);
    default:
        return false;
    }
}

// Photometric values: 0 and 1 are grey, 2 is RGB, 3 is palette, 5 is CMYK and 8 is CIELab. 16-bit
// grey is taken only when uncompressed. One 16-bit sample under RGB is read as packed 15-bit
// colour.
TTIFFLayout ChunkyLayout(const TTIFFVars& v) {
    const int32_t bits = v.BitsPerSample, spp = v.SamplesPerPixel;
    switch (v.Photometric) {
    case 0:
    case 1:
        if (spp != 1) return tlNone;
        if (bits == 1) return tlBilevel;
        if (bits == 4 || bits == 8) return tlGrey;
        return bits == 16 && v.Compression == CompNone ? tlGrey16 : tlNone;
    case 2:
        if ((spp == 3 || spp == 4) && bits == 8) return tlRGB8;
        if ((spp == 3 || spp == 4) && bits == 16) return tlRGB16;
        return spp == 1 && bits == 16 ? tlRGB15 : tlNone;
    case 3:
        if (v.ColorMap.empty()) return tlNone;
        if (spp == 1 && bits >= 1 && bits <= 8) return tlPalette;
        return spp == 2 && bits == 8 ? tlPaletteAlpha : tlNone;
    case 5:
        return spp == 4 && bits == 8 ? tlCMYK : tlNone;
    case 8:
        return spp == 3 && bits == 8 ? tlCIELab : tlNone;
    default:
        return tlNone;
    }
}

} // namespace

TTIFFLayout TIFFPageLayout(const TTIFFVars& v) {
    if (!DecodableCompression(v) || v.ImageWidth <= 0 || v.ImageLength <= 0) return tlNone;
    if (v.Predictor != 1) {
        // Differencing is undone for LZW data of whole-byte samples; anything else can't be read back.
        const bool undone = v.Predictor == 2 && (v.BitsPerSample == 8 || v.BitsPerSample == 16);
        if (v.Compression == CompLZW && !undone) return tlNone;
    }
    // Planar data is accepted only as three 8-bit RGB planes. A single-sample planar page falls
    // through to chunky, since its layout is the same.
    if (v.PlanarConfig == 2 && v.SamplesPerPixel > 1)
        return v.Photometric == 2 && v.SamplesPerPixel == 3 && v.BitsPerSample == 8 ? tlPlanarRGB : tlNone;
    if (v.PlanarConfig != 1 && v.PlanarConfig != 2) return tlNone;
    return ChunkyLayout(v);
}

int32_t TIFFDecodeBlock(const TTIFFVars& Vars, TTIFFLayout Layout, TIEBitmap* Bitmap, const TTIFFBlock& Block,
                        TProgressRec& Progress) {
    // A width of 100 with three 8-bit samples gives 300 bytes; with one 1-bit sample it gives 13.
    const int32_t rowLen = int32_t(BytesFor(int64_t(Block.Width) * Vars.SamplesPerPixel, Vars.BitsPerSample));
    TRowSource source(Vars, Block, rowLen, Vars.SamplesPerPixel);
    TRowConverter converter(Vars, Layout, Block.Width);
    // Pixels past the bitmap's right edge are dropped by n. Rows past its bottom are still
    // decoded, so the source's cursor stays on its row.
    const int32_t n = std::min(Block.Width, Bitmap->GetWidth() - Block.X);
    for (int32_t r = 0; r < Block.Rows; ++r) {
        const uint8_t* row = source.Next();
        if (!row) {
            // The rows already written are returned, and the abort flag stops the caller.
            IESetAborting(Progress);
            return r;
        }
        const int32_t y = Block.FirstRow + r;
        if (y < Bitmap->GetHeight() && n > 0) converter.Convert(row, Bitmap, y, Block.X, n);
        IEProgressStep(Progress);
        // The abort is checked after the progress step, so the row just written is counted.
        if (IEAborting(Progress)) return r + 1;
    }
    return Block.Rows;
}

int32_t TIFFDecodePlanes(const TTIFFVars& Vars, TIEBitmap* Bitmap, int32_t FirstRow, int32_t Rows,
                         const TTIFFBlock Planes[3], TProgressRec& Progress) {
    const int32_t width = Planes[0].Width;
    // Each plane is decoded with one 8-bit sample per pixel, so its row is width bytes long. The
    // three sources advance together, one row each per pass.
    TRowSource red(Vars, Planes[0], width, 1), green(Vars, Planes[1], width, 1),
        blue(Vars, Planes[2], width, 1);
    for (int32_t r = 0; r < Rows && FirstRow + r < Bitmap->GetHeight(); ++r) {
        const uint8_t* pr = red.Next();
        const uint8_t* pg = green.Next();
        const uint8_t* pb = blue.Next();
        if (!pr || !pg || !pb) {
            IESetAborting(Progress);
            return r;
        }
        TRGB* out = static_cast<TRGB*>(Bitmap->GetScanLine(FirstRow + r));
        for (int32_t x = 0; x < width; ++x)
            out[x] = CreateRGB(pr[x], pg[x], pb[x]);
        IEProgressStep(Progress);
        if (IEAborting(Progress)) return r + 1;
    }
    return Rows;
}

// --- CIELab ----------------------------------------------------------------------------------------------

namespace {

// X and Z of the D65 white, relative to Y = 1.
constexpr double WhiteX = 0.95047, WhiteZ = 1.08883;

// This is the inverse of the CIE Lab f. Above 6/29 it cubes; below, it follows the linear segment.
// For example, t = 1 gives 1.
double LabInverse(double t) {
    return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29);
}
// 216/24389 is (6/29)^3, where the cube root meets the linear segment.
double LabForward(double t) {
    return t > 216.0 / 24389 ? std::cbrt(t) : t / (3 * (6.0 / 29) * (6.0 / 29)) + 4.0 / 29;
}

// The sRGB transfer curve is rounded and clamped, so out-of-gamut values land at 0 or 255. A
// linear 1.0 gives 255.
uint8_t Encode(double linear) {
    const double c = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return uint8_t(std::clamp<int64_t>(Round(c * 255), 0, 255));
}
double Decode(uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

TRGB TIFFCIELabToRGB(uint8_t L, int8_t a, int8_t b) {
    // L is scaled from 0..255 to 0..100. L = 255 with a = b = 0 gives fy = 1, so x, y, z are the
    // white point, and each channel sums to about 1.0, giving 255.
    const double fy = (L * 100.0 / 255 + 16) / 116;
    const double x = WhiteX * LabInverse(fy + a / 500.0);
    const double y = LabInverse(fy);
    const double z = WhiteZ * LabInverse(fy - b / 200.0);
    return CreateRGB(Encode(3.2404542 * x - 1.5371385 * y - 0.4985314 * z),
                     Encode(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z),
                     Encode(0.0556434 * x - 0.2040259 * y + 1.0572252 * z));
}

void TIFFRGBToCIELab(TRGB Colour, uint8_t Lab[3]) {
    const double r = Decode(Colour.r), g = Decode(Colour.g), b = Decode(Colour.b);
    // X and Z are divided by the white point, so a neutral grey has fx = fy = fz and thus a = b =
    // 0.
    const double fx = LabForward((0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / WhiteX);
    const double fy = LabForward(0.2126729 * r + 0.7151522 * g + 0.0721750 * b);
    const double fz = LabForward((0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / WhiteZ);
    // White gives fy = 1, so 116 - 16 = 100, which scales to 255. a and b are clamped to -128..127
    // and stored as signed-byte bit patterns.
    Lab[0] = uint8_t(std::clamp<int64_t>(Round((116 * fy - 16) * 255 / 100), 0, 255));
    Lab[1] = uint8_t(int8_t(std::clamp<int64_t>(Round(500 * (fx - fy)), -128, 127)));
    Lab[2] = uint8_t(int8_t(std::clamp<int64_t>(Round(200 * (fy - fz)), -128, 127)));
}
