// The TIFF writer: one page of one strip, little-endian, as a new file or inserted into an existing
// little-endian TIFF. The photometric class, samples and compression follow the parameters (adjusted
// where the picture can't be written as asked); rows are coded plain, with CCITT, LZW (through the codec
// hook) or PackBits.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Tifccitt.h"
#include "imageio/Tiffilt_internal.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Graphics.h"

namespace {

enum : uint16_t { TypeAscii = 2, TypeShort = 3, TypeLong = 4, TypeRational = 5 };

// The entries of the IFD being written. A value of four bytes or fewer sits in its entry; a longer one is
// written at the stream's position when the entry is added, and the entry holds that position. Offsets
// count from the TIFF's first byte (Base).
class TEntryList {
  public:
    TEntryList(TStream* stream, int64_t base, bool& aborting)
        : stream_(stream), base_(base), aborting_(aborting) {}

    void Add(uint16_t tag, uint16_t type, uint32_t count, const std::vector<uint8_t>& value) {
        TTIFFEntry e;
        e.Tag = tag;
        e.Type = type;
        e.Count = count;
        if (value.size() <= 4) {
            std::copy(value.begin(), value.end(), e.Value);
        } else {
            // Values start on a word boundary, as TIFF asks.
            if (Position() % 2) SafeStreamWrite(stream_, aborting_, "", 1);
            TIFFPut32(e.Value, Position(), true);
            SafeStreamWrite(stream_, aborting_, value.data(), int32_t(value.size()));
        }
        entries_.push_back(e);
    }
    void Shorts(uint16_t tag, const std::vector<uint32_t>& values) {
        std::vector<uint8_t> b(values.size() * 2);
        for (size_t i = 0; i < values.size(); ++i)
            TIFFPut16(&b[i * 2], uint16_t(values[i]), true);
        Add(tag, TypeShort, uint32_t(values.size()), b);
    }
    void Long(uint16_t tag, uint32_t value) {
        std::vector<uint8_t> b(4);
        TIFFPut32(b.data(), value, true);
        Add(tag, TypeLong, 1, b);
    }
    void Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) {
        std::vector<uint8_t> b(8);
        TIFFPut32(b.data(), numerator, true);
        TIFFPut32(b.data() + 4, denominator, true);
        Add(tag, TypeRational, 1, b);
    }
    // With its terminating NUL; an empty text adds no entry.
    void Ascii(uint16_t tag, const std::string& text) {
        if (text.empty()) return;
        std::vector<uint8_t> b(text.begin(), text.end());
        b.push_back(0);
        Add(tag, TypeAscii, uint32_t(b.size()), b);
    }

    uint32_t Position() { return uint32_t(stream_->GetPosition() - base_); }

    // The IFD at the stream's position: count, entries, the next IFD's offset.
    void Write(uint32_t next) {
        std::vector<uint8_t> ifd(2 + entries_.size() * 12 + 4);
        TIFFPut16(ifd.data(), uint16_t(entries_.size()), true);
        for (size_t i = 0; i < entries_.size(); ++i) {
            uint8_t* e = &ifd[2 + i * 12];
            TIFFPut16(e, entries_[i].Tag, true);
            TIFFPut16(e + 2, entries_[i].Type, true);
            TIFFPut32(e + 4, entries_[i].Count, true);
            std::copy(entries_[i].Value, entries_[i].Value + 4, e + 8);
        }
        TIFFPut32(&ifd[ifd.size() - 4], next, true);
        SafeStreamWrite(stream_, aborting_, ifd.data(), int32_t(ifd.size()));
    }

  private:
    TStream* stream_;
    int64_t base_;
    bool& aborting_;
    std::vector<TTIFFEntry> entries_;
};

enum TClass : uint8_t { clGrey, clPalette, clCMYK, clCIELab, clRGB };

// What the page is written as, after the adjustments to the parameters.
struct TPlan {
    TIEBitmap* Picture = nullptr;
    std::unique_ptr<TIEBitmap> Owned; // a converted or inverted copy of the caller's picture
    bool OneBit = false;
    TClass Class = clRGB;
    int32_t Bits = 8;
    int32_t Compression = 1;
    bool TwoD = false;
    bool Predictor = false;
    TTIFFLZWCompFunc Lzw = nullptr;
    TRGB Palette[256] = {};
    std::unique_ptr<TIEQuantizer> Quantizer;

    int32_t Samples() const {
        return OneBit || Class == clGrey || Class == clPalette ? 1 : Class == clCMYK ? 4 : 3;
    }
    bool CCITT() const { return Compression >= 2 && Compression <= 4; }
};

// A copy of the caller's picture that this call may change.
TIEBitmap* OwnCopy(TPlan& plan) {
    if (!plan.Owned) {
        plan.Owned = std::make_unique<TIEBitmap>();
        plan.Owned->SetLocation(ieMemory);
        plan.Owned->Assign(plan.Picture);
        plan.Picture = plan.Owned.get();
    }
    return plan.Picture;
}

// The 1-bit or 24-bit picture to write.
void ChoosePicture(TPlan& plan, TIOParamsVals& p) {
    plan.OneBit = p.BitsPerSample == 1 && p.SamplesPerPixel == 1;
    const TIEPixelFormat format = plan.Picture->GetPixelFormat();
    if (plan.OneBit && format != ie1g) {
        TRGB dark, light;
        plan.Owned = _ConvertTo1bitEx(plan.Picture, dark, light);
        if (plan.Owned)
            plan.Picture = plan.Owned.get();
        else
            OwnCopy(plan)->SetPixelFormat(ie1g);
    } else if (!plan.OneBit && format != ie24RGB) {
        OwnCopy(plan)->SetPixelFormat(ie24RGB);
    }
}

// A palette of 2^bits colours; a grey picture asked for 256 gets the grey ramp, written as grey levels.
void BuildPalette(TPlan& plan, TIOParamsVals& p) {
    p.TIFF_PhotometInterpret = ioTIFF_RGBPALETTE;
    const int32_t colours = 1 << p.BitsPerSample;
    if (colours == 256) {
        // Only a framework bitmap can tell the quantizer that it is grey.
        TBitmap framework;
        plan.Picture->CopyToTBitmap(&framework);
        plan.Quantizer = std::make_unique<TIEQuantizer>(&framework, plan.Palette, colours, -1, 0);
    } else {
        plan.Quantizer = std::make_unique<TIEQuantizer>(plan.Picture, plan.Palette, colours, -1, 0);
    }
    if (p.TIFF_Compression != ioTIFF_LZW && p.TIFF_Compression != ioTIFF_PACKBITS)
        p.TIFF_Compression = ioTIFF_UNCOMPRESSED;
    if (plan.Quantizer->GetGrey()) p.TIFF_PhotometInterpret = ioTIFF_BLACKISZERO;
}

void ChooseClass(TPlan& plan, TIOParamsVals& p) {
    if (!plan.OneBit && p.SamplesPerPixel == 1 && p.BitsPerSample >= 2 && p.BitsPerSample <= 8)
        BuildPalette(plan, p);
    if (p.TIFF_PhotometInterpret == ioTIFF_RGBPALETTE && p.SamplesPerPixel > 1)
        p.TIFF_PhotometInterpret = ioTIFF_RGB;
    if (p.BitsPerSample > 8) {
        p.SamplesPerPixel = 3;
        p.BitsPerSample = 8;
        p.TIFF_PhotometInterpret = ioTIFF_RGB;
    }
    const bool greyAsked =
        p.TIFF_PhotometInterpret == ioTIFF_WHITEISZERO || p.TIFF_PhotometInterpret == ioTIFF_BLACKISZERO;
    if (greyAsked && p.SamplesPerPixel == 3 && p.BitsPerSample == 8) p.TIFF_PhotometInterpret = ioTIFF_RGB;
    if (p.TIFF_PhotometInterpret == ioTIFF_RGB && p.SamplesPerPixel == 1 && p.BitsPerSample == 1)
        p.TIFF_PhotometInterpret = ioTIFF_BLACKISZERO;
    switch (p.TIFF_PhotometInterpret) {
    case ioTIFF_WHITEISZERO:
    case ioTIFF_BLACKISZERO:
        plan.Class = clGrey;
        break;
    case ioTIFF_RGBPALETTE:
        plan.Class = clPalette;
        break;
    case ioTIFF_CMYK:
        plan.Class = clCMYK;
        p.SamplesPerPixel = 4;
        break;
    case ioTIFF_CIELAB:
        plan.Class = clCIELab;
        break;
    default:
        plan.Class = clRGB;
        break;
    }
    plan.Bits = plan.OneBit ? 1 : plan.Class == clGrey || plan.Class == clPalette ? p.BitsPerSample : 8;
    // Grey and palette rows hold quantizer indices: a grey page of any other origin has none yet.
    if ((plan.Class == clGrey || plan.Class == clPalette) && !plan.OneBit && !plan.Quantizer) {
        plan.Class = clRGB;
        plan.Bits = 8;
    }
}

void ChooseCompression(TPlan& plan, TIOParamsVals& p) {
    switch (p.TIFF_Compression) {
    case ioTIFF_CCITT1D:
        plan.Compression = 2;
        break;
    case ioTIFF_G3FAX1D:
        plan.Compression = 3;
        break;
    case ioTIFF_G3FAX2D:
        plan.Compression = 3;
        plan.TwoD = true;
        break;
    case ioTIFF_G4FAX:
        plan.Compression = 4;
        break;
    case ioTIFF_LZW:
        plan.Lzw = p.TIFF_LZWCompFunc ? p.TIFF_LZWCompFunc : DefTIFF_LZWCOMPFUNC;
        plan.Compression = plan.Lzw ? 5 : 1;
        break;
    case ioTIFF_PACKBITS:
        plan.Compression = 32773;
        break;
    default:
        plan.Compression = 1;
        break;
    }
    if (plan.CCITT() && !plan.OneBit) {
        plan.Compression = 1;
        plan.TwoD = false;
    }
    // CCITT codes white as 0 (WhiteIsZero): the 1-bit picture, whose set bits are white, is inverted.
    if (plan.CCITT()) _Negative1BitEx(OwnCopy(plan));
    plan.Predictor = plan.Compression == 5 && !plan.OneBit && plan.Class == clRGB;
}

uint16_t Photometric(const TPlan& plan) {
    if (plan.OneBit) return plan.CCITT() ? 0 : 1;
    switch (plan.Class) {
    case clGrey:
        return 1;
    case clPalette:
        return 3;
    case clCMYK:
        return 5;
    case clCIELab:
        return 8;
    default:
        return 2;
    }
}

// --- rows ----------------------------------------------------------------------------------------------

// PackBits: runs of four or more equal bytes as (1 - length, byte), everything else in literal blocks;
// at most 128 bytes each.
void PackBits(const uint8_t* row, int32_t length, std::vector<uint8_t>& out) {
    out.clear();
    size_t literal = 0; // where the pending literal block's count byte sits
    int32_t pending = 0;
    auto flush = [&] {
        if (pending) out[literal] = uint8_t(pending - 1);
        pending = 0;
    };
    for (int32_t i = 0; i < length;) {
        int32_t run = 1;
        while (i + run < length && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 4) {
            flush();
            out.push_back(uint8_t(int8_t(1 - run)));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        if (!pending) {
            literal = out.size();
            out.push_back(0);
        }
        out.push_back(row[i++]);
        if (++pending == 128) flush();
    }
    flush();
}

// The samples of one 24-bit picture row as the class stores them.
void BuildRow(const TPlan& plan, const TRGB* pixels, int32_t width, uint8_t* out) {
    switch (plan.Class) {
    case clCMYK:
        for (int32_t x = 0; x < width; ++x, out += 4) {
            const TRGB c = pixels[x];
            const int32_t m = std::max({c.r, c.g, c.b, uint8_t(1)});
            out[0] = uint8_t(255 - c.r * 255 / m);
            out[1] = uint8_t(255 - c.g * 255 / m);
            out[2] = uint8_t(255 - c.b * 255 / m);
            out[3] = uint8_t(255 - std::max({c.r, c.g, c.b}));
        }
        break;
    case clCIELab:
        for (int32_t x = 0; x < width; ++x, out += 3)
            TIFFRGBToCIELab(pixels[x], out);
        break;
    case clGrey:
    case clPalette:
        if (plan.Bits == 8) {
            for (int32_t x = 0; x < width; ++x)
                out[x] = uint8_t(plan.Quantizer->GetRGBIndex(pixels[x]));
        } else {
            std::memset(out, 0, size_t((int64_t(width) * plan.Bits + 7) / 8));
            for (int32_t x = 0; x < width; ++x) {
                const int64_t bit = int64_t(x) * plan.Bits;
                out[bit >> 3] |=
                    uint8_t(plan.Quantizer->GetRGBIndex(pixels[x]) << (8 - plan.Bits - (bit & 7)));
            }
        }
        break;
    default:
        for (int32_t x = 0; x < width; ++x) {
            out[3 * x] = pixels[x].r;
            out[3 * x + 1] = pixels[x].g;
            out[3 * x + 2] = pixels[x].b;
        }
        // Each sample from the second pixel on becomes its difference to the left one (right to left, so
        // that the left one is still the plain value).
        if (plan.Predictor)
            for (int32_t i = width * 3 - 1; i >= 3; --i)
                out[i] = uint8_t(out[i] - out[i - 3]);
        break;
    }
}

// Codes the rows of the one strip; the stream's short writes set Aborting.
class TStripWriter {
  public:
    TStripWriter(const TPlan& plan, TStream* stream, bool& aborting)
        : plan_(plan), stream_(stream), aborting_(aborting) {}

    void Row(uint8_t* row, int32_t length, int32_t width) {
        switch (plan_.Compression) {
        case 2:
            return CCITTHuffmanPutLine(row, width, stream_, aborting_);
        case 3:
            if (plan_.TwoD)
                return CCITTHuffmanPutLineG32D(row, width, stream_, pendingByte_, pendingBits_, ref_,
                                               aborting_);
            return CCITTHuffmanPutLineG3(row, width, stream_, pendingByte_, pendingBits_, aborting_);
        case 4:
            return CCITTHuffmanPutLineG4(row, width, stream_, pendingByte_, pendingBits_, ref_, aborting_);
        case 5:
            return plan_.Lzw(row, length, stream_, lzw_);
        case 32773:
            PackBits(row, length, packed_);
            return SafeStreamWrite(stream_, aborting_, packed_.data(), int32_t(packed_.size()));
        default:
            return SafeStreamWrite(stream_, aborting_, row, length);
        }
    }

    // Ends the coders' data: the last bits and end codes, the LZW end code.
    void Finish() {
        switch (plan_.Compression) {
        case 3:
            if (plan_.TwoD)
                return CCITTHuffmanPutLineG32D(nullptr, 0, stream_, pendingByte_, pendingBits_, ref_,
                                               aborting_);
            return CCITTHuffmanPutLineG3(nullptr, 0, stream_, pendingByte_, pendingBits_, aborting_);
        case 4:
            return CCITTHuffmanPutLineG4(nullptr, 0, stream_, pendingByte_, pendingBits_, ref_, aborting_);
        case 5:
            if (lzw_) plan_.Lzw(nullptr, 0, stream_, lzw_);
            return;
        }
    }

    ~TStripWriter() {
        // A strip abandoned by a stream error: the coders' state is released without writing more.
        delete[] ref_;
        if (lzw_) {
            try {
                plan_.Lzw(nullptr, 0, stream_, lzw_);
            } catch (const Exception&) {
            }
        }
    }
    TStripWriter(const TStripWriter&) = delete;
    TStripWriter& operator=(const TStripWriter&) = delete;

  private:
    const TPlan& plan_;
    TStream* stream_;
    bool& aborting_;
    uint8_t pendingByte_ = 0;
    int32_t pendingBits_ = 0;
    uint8_t* ref_ = nullptr;
    void* lzw_ = nullptr;
    std::vector<uint8_t> packed_;
};

void WriteStrip(const TPlan& plan, TStream* stream, TProgressRec& progress, bool& aborting) {
    TIEBitmap* pic = plan.Picture;
    const int32_t width = pic->GetWidth(), height = pic->GetHeight();
    const int32_t length = int32_t((int64_t(width) * plan.Samples() * plan.Bits + 7) / 8);
    std::vector<uint8_t> row(size_t(length) + 8);
    TStripWriter writer(plan, stream, aborting);
    for (int32_t y = 0; y < height && !aborting; ++y) {
        if (progress.OnProgress) progress.OnProgress(progress.Sender, int32_t(int64_t(y) * 100 / height));
        const auto* source = static_cast<const uint8_t*>(pic->GetScanLine(y));
        if (plan.OneBit) {
            std::memcpy(row.data(), source, size_t(length));
            // The bits past the width, which the bitmap leaves undefined, are written as 0.
            if (width % 8) row[size_t(length - 1)] &= uint8_t(0xFF << (8 - width % 8));
        } else {
            BuildRow(plan, reinterpret_cast<const TRGB*>(source), width, row.data());
        }
        writer.Row(row.data(), length, width);
    }
    if (!aborting) writer.Finish();
}

// --- placement -------------------------------------------------------------------------------------------

// Where the new page's IFD is linked in: the link's position and the value it held.
struct TLink {
    int64_t At = 4;
    uint32_t Old = 0;
};

// Walks the little-endian TIFF at position 0 to the link of page Index (or the chain's final 0);
// the pages it has, or -1 when it is not a little-endian TIFF.
int32_t FindLink(TStream* stream, int32_t index, TLink& link) {
    uint8_t header[8];
    stream->SetPosition(0);
    if (stream->Read(header, 8) != 8 || header[0] != 'I' || header[1] != 'I') return -1;
    TTIFFEnv env;
    env.Stream = stream;
    env.StreamSize = stream->GetSize();
    TIFDVisits visits;
    int32_t pages = 0;
    int64_t at = 4;
    uint32_t value = TIFFGet32(header + 4, true);
    link = TLink{at, value};
    while (value != 0 && visits.Enter(value)) {
        uint8_t count[2];
        if (TIFFReadAt(env, value, count, 2) != 2) break;
        ++pages;
        at = int64_t(value) + 2 + int64_t(TIFFGet16(count, true)) * 12;
        uint8_t next[4];
        value = TIFFReadAt(env, at, next, 4) == 4 ? TIFFGet32(next, true) : 0;
        if (pages <= index) link = TLink{at, value};
    }
    return pages;
}

void PutLong(TStream* stream, int64_t at, uint32_t value, bool& aborting) {
    uint8_t b[4];
    TIFFPut32(b, value, true);
    stream->SetPosition(at);
    SafeStreamWrite(stream, aborting, b, 4);
}

int32_t WritePage(TStream* Stream, bool Insert, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
                  TProgressRec& Progress, bool& aborting) {
    TLink link;
    int32_t pages = 0;
    int64_t base = 0;
    if (Insert) {
        pages = FindLink(Stream, IOParams.TIFF_ImageIndex, link);
        if (pages < 0) {
            aborting = true;
            return 0;
        }
        Stream->Seek(0, soEnd);
    } else {
        base = Stream->GetPosition();
        const uint8_t placeholder[8] = {};
        SafeStreamWrite(Stream, aborting, placeholder, 8);
    }
    TPlan plan;
    plan.Picture = Bitmap;
    ChoosePicture(plan, IOParams);
    ChooseClass(plan, IOParams);
    ChooseCompression(plan, IOParams);

    TEntryList entries(Stream, base, aborting);
    TIEBitmap* pic = plan.Picture;
    entries.Long(256, uint32_t(pic->GetWidth()));
    entries.Long(257, uint32_t(pic->GetHeight()));
    entries.Shorts(258, std::vector<uint32_t>(size_t(plan.Samples()), uint32_t(plan.Bits)));
    entries.Shorts(259, {uint32_t(plan.Compression)});
    entries.Shorts(262, {Photometric(plan)});
    entries.Ascii(269, IOParams.TIFF_DocumentName);
    entries.Ascii(270, IOParams.TIFF_ImageDescription);
    const uint32_t strip = entries.Position();
    entries.Long(273, strip);
    WriteStrip(plan, Stream, Progress, aborting);
    if (aborting) return 0;
    entries.Shorts(277, {uint32_t(plan.Samples())});
    entries.Long(278, uint32_t(pic->GetHeight()));
    entries.Long(279, entries.Position() - strip);
    entries.Rational(282, uint32_t(IOParams.DpiX), 1);
    entries.Rational(283, uint32_t(IOParams.DpiY), 1);
    entries.Ascii(285, IOParams.TIFF_PageName);
    entries.Rational(286, uint32_t(IOParams.TIFF_XPos * 10000), 10000);
    entries.Rational(287, uint32_t(IOParams.TIFF_YPos * 10000), 10000);
    if (plan.Compression == 3) entries.Long(292, plan.TwoD ? 1 : 0);
    entries.Shorts(296, {2});
    if (IOParams.TIFF_PageNumber != 0 || IOParams.TIFF_PageCount != 0)
        entries.Shorts(297, {uint32_t(IOParams.TIFF_PageNumber), uint32_t(IOParams.TIFF_PageCount)});
    if (plan.Predictor) entries.Shorts(317, {2});
    if (plan.Class == clPalette && !plan.OneBit) {
        // All reds, then all greens, then all blues. Each byte is spread over the full 16-bit range
        // (times 257) so that 255 is written as 65535: other readers scale by 65535 and would show
        // 255 x 256 as 254, while a reader that keeps the high byte gets the same byte either way.
        const int32_t count = 1 << plan.Bits;
        std::vector<uint32_t> map(size_t(count) * 3);
        for (int32_t i = 0; i < count; ++i) {
            map[size_t(i)] = plan.Palette[i].r * 257u;
            map[size_t(i + count)] = plan.Palette[i].g * 257u;
            map[size_t(i + 2 * count)] = plan.Palette[i].b * 257u;
        }
        entries.Shorts(320, map);
    }
    if (entries.Position() % 2) SafeStreamWrite(Stream, aborting, "", 1);
    const uint32_t ifd = entries.Position();
    entries.Write(Insert ? link.Old : 0);
    if (Insert) {
        PutLong(Stream, link.At, ifd, aborting);
    } else {
        const uint8_t header[4] = {'I', 'I', 42, 0};
        Stream->SetPosition(base);
        SafeStreamWrite(Stream, aborting, header, 4);
        PutLong(Stream, base + 4, ifd, aborting);
    }
    Stream->Seek(0, soEnd);
    return aborting ? 0 : pages + 1;
}

} // namespace

// A stream that raises instead of writing short (the LZW encoder's writes, a failing file) ends the page
// the same way: the abort flag, no IFD.
int32_t TIFFWriteStream(TStream* Stream, bool Insert, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
                        TProgressRec& Progress) {
    bool unset = false;
    bool& aborting = Progress.Aborting ? *Progress.Aborting : unset;
    try {
        return WritePage(Stream, Insert, Bitmap, IOParams, Progress, aborting);
    } catch (const Exception&) {
        aborting = true;
        return 0;
    }
}
