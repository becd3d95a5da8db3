// The Targa writer: 1, 4, 8, 24 or 32 bits with a top-left origin, 8 and 24-bit rows optionally
// run-length coded, the description as image identification, a 2.0 extension area and the footer; and
// the description put into an existing file's identification field, the rest of the file kept.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemask.h"
#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"
#include "imagecore/ietext.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "imageio/Ietgafil.h"
#include "imageio/iefileedit.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The identification's length byte counts its NUL too.
constexpr size_t kMaxDescriptor = 254;

// The description up to its first NUL, cut to fit; a UTF-8 text is cut between two characters, so that
// what is left still reads as UTF-8.
std::string FittedDescriptor(const std::string& Descriptor) {
    const std::string text = Descriptor.substr(0, Descriptor.find('\0'));
    if (text.size() <= kMaxDescriptor) return text;
    size_t length = kMaxDescriptor;
    if (IEIsUTF8(text))
        while (length > 0 && (uint8_t(text[length]) & 0xC0) == 0x80)
            --length;
    return text.substr(0, length);
}

// Codes one row of values of Size bytes: runs of 2 to 128 equal values, and packets of at most 127 raw
// values that stop before a value that starts a run (the row's last value joins the packet that reaches
// it).
void CodeRow(const uint8_t* Row, int32_t Count, int32_t Size, std::vector<uint8_t>& Out) {
    auto same = [&](int32_t a, int32_t b) {
        return std::memcmp(Row + a * Size, Row + b * Size, size_t(Size)) == 0;
    };
    for (int32_t p = 0; p < Count;) {
        int32_t run = 1;
        while (p + run < Count && run < 128 && same(p, p + run))
            ++run;
        if (run >= 2) {
            Out.push_back(uint8_t(128 + run - 1));
            Out.insert(Out.end(), Row + p * Size, Row + (p + 1) * Size);
            p += run;
            continue;
        }
        int32_t raw = 0;
        while (raw < 127 && p + raw < Count && (p + raw == Count - 1 || !same(p + raw, p + raw + 1)))
            ++raw;
        Out.push_back(uint8_t(raw - 1));
        Out.insert(Out.end(), Row + p * Size, Row + (p + raw) * Size);
        p += raw;
    }
}

uint16_t Fixed10000(double Value) { return uint16_t(std::clamp<int64_t>(Trunc(Value * 10000), 0, 65535)); }

class TgaWriter {
  public:
    TgaWriter(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress,
              TIEMask* AMask)
        : Stream(AStream), Bitmap(ABitmap), Params(AParams), Progress(AProgress),
          Start(AStream->GetPosition()) {
        // A mask that can't stand beside the picture row for row is no transparency.
        if (AMask && !AMask->GetFull() && AMask->GetBitsPerPixel() == 8 &&
            AMask->GetWidth() == ABitmap->GetWidth() && AMask->GetHeight() == ABitmap->GetHeight())
            Mask = AMask;
    }

    void Run() {
        const TIEPixelFormat format = Bitmap->GetPixelFormat();
        if ((format != ie24RGB && format != ie1g) || Bitmap->GetWidth() < 1 || Bitmap->GetHeight() < 1 ||
            Bitmap->GetWidth() > 65535 || Bitmap->GetHeight() > 65535)
            return IESetAborting(Progress);
        ChooseDepth();
        WriteHeader();
        WriteRows();
        if (!IEAborting(Progress)) WriteExtensionAndFooter();
    }

  private:
    // One sample: 1 bit (the picture's two colours or a conversion), 4 or 8 bits through a quantizer
    // (8-bit grey too); more samples: 32 bits with a mask that holds transparency, else 24.
    void ChooseDepth() {
        const int32_t bits = Params.BitsPerSample;
        Depth = 24;
        if (Params.SamplesPerPixel == 1 && (bits == 1 || bits == 4 || bits == 8))
            Depth = bits;
        else if (Params.SamplesPerPixel != 1 && Mask)
            Depth = 32;
        if (Depth == 1 || Depth == 4 || Depth == 32) Params.TGA_Compressed = false;
        Grey = Depth == 8 && Params.TGA_GrayLevel;
        if (Depth == 1) {
            TRGB black, white;
            Working = IEOneBitForWriting(Bitmap, Copy, black, white);
            return;
        }
        Working = IEConvertedForWriting(Bitmap, ie24RGB, Copy);
        if (Depth == 4 || Depth == 8) {
            Palette = Params.NewColorMap(1 << Depth);
            Quantizer = std::make_unique<TIEQuantizer>(Working, Palette, 1 << Depth);
        }
    }

    bool HasMap() const { return (Depth == 4 || Depth == 8) && !Grey; }

    void WriteHeader() {
        const std::string id = FittedDescriptor(Params.TGA_Descriptor);
        uint8_t h[18] = {uint8_t(id.size() + 1), uint8_t(HasMap() ? 1 : 0)};
        const bool rle = Params.TGA_Compressed;
        h[2] = uint8_t((HasMap() ? 1 : Depth == 1 || Grey ? 3 : 2) + (rle ? 8 : 0));
        if (HasMap()) {
            IEPutLE16(h + 5, 1u << Depth);
            h[7] = 24;
        }
        IEPutLE16(h + 8, uint32_t(Params.TGA_XPos));
        IEPutLE16(h + 10, uint32_t(Params.TGA_YPos));
        IEPutLE16(h + 12, uint32_t(Working->GetWidth()));
        IEPutLE16(h + 14, uint32_t(Working->GetHeight()));
        h[16] = uint8_t(Depth);
        h[17] = uint8_t(0x20 | (Depth == 32 ? 8 : 0));
        SafeStreamWrite(Stream, Progress, h, 18);
        SafeStreamWrite(Stream, Progress, id.c_str(), int32_t(id.size() + 1));
        if (!HasMap()) return;
        std::vector<uint8_t> map(size_t(3) << Depth);
        std::memcpy(map.data(), Palette, map.size());
        SafeStreamWrite(Stream, Progress, map.data(), int32_t(map.size()));
    }

    void WriteRows() {
        const int32_t w = Working->GetWidth(), h = Working->GetHeight();
        const int32_t valueSize = Depth < 8 ? 1 : Depth / 8;
        const int32_t values = Depth < 8 ? (w * Depth + 7) / 8 : w;
        std::vector<uint8_t> row(size_t(values) * size_t(valueSize)), out;
        Progress.Counter = 0;
        Progress.PercentPerUnit = 100.0 / h;
        for (int32_t y = 0; y < h && !IEAborting(Progress); ++y) {
            BuildRow(static_cast<const uint8_t*>(Working->GetScanLine(y)), y, row.data(), w);
            if (Params.TGA_Compressed) {
                out.clear();
                CodeRow(row.data(), values, valueSize, out);
                SafeStreamWrite(Stream, Progress, out.data(), int32_t(out.size()));
            } else {
                SafeStreamWrite(Stream, Progress, row.data(), int32_t(row.size()));
            }
            IEProgressStep(Progress);
        }
    }

    // Grey files hold the grey of each pixel's palette colour.
    void BuildRow(const uint8_t* Row, int32_t y, uint8_t* Out, int32_t w) {
        const auto* px = reinterpret_cast<const TRGB*>(Row);
        switch (Depth) {
        case 1:
            std::memcpy(Out, Row, size_t((w + 7) / 8));
            break;
        case 4:
            std::memset(Out, 0, size_t((w + 1) / 2));
            for (int32_t x = 0; x < w; ++x)
                Out[x / 2] |= uint8_t(Quantizer->GetRGBIndex(px[x]) << ((x & 1) ? 0 : 4));
            break;
        case 8:
            for (int32_t x = 0; x < w; ++x) {
                const int32_t index = Quantizer->GetRGBIndex(px[x]);
                Out[x] = uint8_t(Grey ? _RGBToGray(Palette[index]) : index);
            }
            break;
        case 24:
            std::memcpy(Out, Row, size_t(w) * 3);
            break;
        default: {
            const uint8_t* alpha = Mask->GetScanLine(y);
            for (int32_t x = 0; x < w; ++x) {
                std::memcpy(Out + x * 4, px + x, 3);
                Out[x * 4 + 3] = alpha[x];
            }
        }
        }
    }

    void WriteExtensionAndFooter() {
        uint8_t e[kTgaExtensionSize] = {};
        IEPutLE16(e, kTgaExtensionSize);
        std::strncpy(reinterpret_cast<char*>(e + 2), Params.TGA_Author.substr(0, 40).c_str(), 41);
        std::strncpy(reinterpret_cast<char*>(e + 379), Params.TGA_ImageName.substr(0, 40).c_str(), 41);
        uint16_t year, month, day, hour, minute, second, ms;
        DecodeDate(Params.TGA_Date, year, month, day);
        DecodeTime(Params.TGA_Date, hour, minute, second, ms);
        const uint16_t date[6] = {month, day, year, hour, minute, second};
        for (int32_t i = 0; i < 6; ++i)
            IEPutLE16(e + 367 + 2 * i, date[i]);
        e[471] = Params.TGA_Background.r;
        e[472] = Params.TGA_Background.g;
        e[473] = Params.TGA_Background.b;
        IEPutLE16(e + 474, Fixed10000(Params.TGA_AspectRatio));
        IEPutLE16(e + 476, 10000);
        IEPutLE16(e + 478, Fixed10000(Params.TGA_Gamma));
        IEPutLE16(e + 480, 10000);
        const int64_t at = Stream->GetPosition() - Start;
        SafeStreamWrite(Stream, Progress, e, kTgaExtensionSize);
        uint8_t footer[kTgaFooterSize] = {};
        IEPutLE32(footer, uint32_t(at));
        std::memcpy(footer + 8, kTgaSignature, sizeof kTgaSignature);
        SafeStreamWrite(Stream, Progress, footer, kTgaFooterSize);
    }

    TStream* Stream;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    int64_t Start;
    TIEMask* Mask = nullptr;
    int32_t Depth = 24;
    bool Grey = false;
    TIEBitmap* Working = nullptr;
    std::unique_ptr<TIEBitmap> Copy;
    TRGB* Palette = nullptr;
    std::unique_ptr<TIEQuantizer> Quantizer;
};

} // namespace

void WriteTGAStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                    TIEMask* Alpha) {
    TgaWriter(Stream, Bitmap, IOParams, Progress, Alpha).Run();
}

namespace {

// Where the extension area keeps its offsets of the colour correction table, the postage stamp and the
// scan line table.
constexpr int64_t kColourTablePointer = 482, kStampPointer = 486, kScanLinePointer = 490;

// The 32-bit offsets of a 2.0 file, all of which point past the identification field and move with it
// when it changes length: the footer's two, the extension area's three, each entry of the scan line
// table and each tag of the developer directory.
class TgaPointers {
  public:
    TgaPointers(const uint8_t* AFile, int64_t ASize, int64_t ADataStart)
        : File(AFile), Size(ASize), DataStart(ADataStart) {}

    // False when one of them points outside the file, into the header or the identification, or two of
    // them share bytes: a layout the edit can't keep.
    bool Collect() {
        const int64_t footer = Size - kTgaFooterSize;
        if (footer < DataStart || std::memcmp(File + footer + 8, kTgaSignature, sizeof kTgaSignature) != 0)
            return true; // a 1.0 file: no offsets
        if (!Extension(footer) || !Developer(footer + 4)) return false;
        std::sort(Fields.begin(), Fields.end());
        return std::adjacent_find(Fields.begin(), Fields.end(),
                                  [](int64_t a, int64_t b) { return b - a < 4; }) == Fields.end();
    }

    // The places in the file of the offsets that are not 0.
    std::vector<int64_t> Fields;

  private:
    // The offset kept at Field; one that is not 0 must leave Length bytes in the file after the data's
    // start.
    bool Pointer(int64_t Field, int64_t Length, int64_t& Target) {
        Target = IEGetLE32(File + Field);
        if (Target == 0) return true;
        if (Target < DataStart || Target + Length > Size) return false;
        Fields.push_back(Field);
        return true;
    }

    bool Extension(int64_t Field) {
        int64_t area = 0, target = 0;
        if (!Pointer(Field, kTgaExtensionSize, area)) return false;
        if (area == 0) return true;
        for (int64_t pointer : {kColourTablePointer, kStampPointer})
            if (!Pointer(area + pointer, 1, target)) return false;
        const int64_t rows = IEGetLE16(File + 14);
        int64_t table = 0;
        if (!Pointer(area + kScanLinePointer, rows * 4, table)) return false;
        for (int64_t row = 0; table != 0 && row < rows; ++row)
            if (!Pointer(table + row * 4, 1, target)) return false;
        return true;
    }

    // The directory: a count, then tags of 10 bytes (number, offset, size).
    bool Developer(int64_t Field) {
        int64_t directory = 0, target = 0;
        if (!Pointer(Field, 2, directory)) return false;
        if (directory == 0) return true;
        const int64_t tags = IEGetLE16(File + directory);
        if (directory + 2 + tags * 10 > Size) return false;
        for (int64_t tag = directory + 2; tag < directory + 2 + tags * 10; tag += 10)
            if (!Pointer(tag + 2, IEGetLE32(File + tag + 6), target)) return false;
        return true;
    }

    const uint8_t* File;
    int64_t Size;
    int64_t DataStart;
};

} // namespace

bool TGAReplaceDescription(TMemoryStream& File, const std::string& Text) {
    File.SetPosition(0);
    if (!TryTGA(&File)) return false;
    auto* bytes = static_cast<uint8_t*>(File.GetMemory());
    const int64_t size = File.GetSize(), field = bytes[0];
    TgaPointers pointers(bytes, size, 18 + field);
    if (18 + field > size || !pointers.Collect()) return false;
    const std::string text = FittedDescriptor(Text);
    const std::string id = text.empty() ? text : text + '\0';
    const int64_t shift = int64_t(id.size()) - field;
    if (size + shift > int64_t(UINT32_MAX)) return false;
    for (int64_t at : pointers.Fields)
        IEPutLE32(bytes + at, uint32_t(IEGetLE32(bytes + at) + shift));
    bytes[0] = uint8_t(id.size());
    IESpliceStream(File, 18, field, id);
    return true;
}
