// The Targa reader and the content test: colour-mapped, true-colour and grey pictures of 1 to 32 bits,
// raw or run-length coded, with the 2.0 footer and extension area; 32-bit alpha goes to a mask.
#include "imageio/Ietgafil.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemask.h"
#include "imagecore/iepixel.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Run-length packets repeat up to 128 values of one to four bytes.
constexpr int64_t kMaxRleExpansion = 512;

// Types 1 to 3 are raw colour-mapped, true-colour and grey pictures; 9 to 11 are the same,
// run-length coded.
bool ValidType(uint8_t Type) { return (Type >= 1 && Type <= 3) || (Type >= 9 && Type <= 11); }
bool ValidDepth(uint8_t Depth) {
    // Other depths, such as 15, are refused by both the reader and the content test.
    return Depth == 1 || Depth == 4 || Depth == 8 || Depth == 16 || Depth == 24 || Depth == 32;
}

// Text of a fixed field up to its first NUL.
std::string FieldText(const uint8_t* Field, size_t Size) {
    // strnlen stops at Size, so a field with no NUL yields all Size bytes.
    return std::string(reinterpret_cast<const char*>(Field),
                       strnlen(reinterpret_cast<const char*>(Field), Size));
}

// Blue in bits 0-4, green 5-9, red 10-14.
TRGB From15Bits(uint32_t v) {
    return CreateRGB(IEScaleBits((v >> 10) & 31, 5), IEScaleBits((v >> 5) & 31, 5), IEScaleBits(v & 31, 5));
}

class TgaReader {
  public:
    TgaReader(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress)
        : In(AStream, 8192), Bitmap(ABitmap), Params(AParams), Progress(AProgress),
          Start(AStream->GetPosition()) {}

    void Run(bool Preview, TIEMask*& Alpha, bool IgnoreAlpha) {
        // The footer sits at the end of the file, so the stream has to go back to Start before the
        // header is read.
        ReadExtension();
        In.SetPosition(Start);
        // Header bytes: 0 identification length, 1 map type, 2 image type, 3-7 map spec, 8-11
        // origin, 12-15 size, 16 depth, 17 descriptor.
        if (!In.Read(H, 18) || !ValidType(H[2]) || !ValidDepth(H[16])) return IESetAborting(Progress);
        Params.TGA_XPos = IEGetLE16(H + 8);
        Params.TGA_YPos = IEGetLE16(H + 10);
        std::string id(H[0], '\0');
        In.Read(id.data(), H[0]);
        Params.TGA_Descriptor = id.substr(0, id.find('\0'));
        // The colour map is read even when the pixels don't use it, because the pixels only start
        // after it.
        ReadPalette();
        FillParams();
        // A short read in the header, identification or map, or a zero width or height, aborts;
        // Preview stops after this.
        if (In.GetShort() || Width < 1 || Height < 1) return IESetAborting(Progress);
        if (Preview) return;
        if (!Allocate()) return IESetAborting(Progress);
        // Alpha is kept only for 32-bit pixels whose descriptor claims attribute bits (bit 3); the
        // mask starts at 255, so rows that are never decoded stay opaque.
        if (!IgnoreAlpha && Depth == 32 && (H[17] & 8)) {
            if (!Alpha) Alpha = new TIEMask();
            Alpha->AllocateBits(Width, Height, 8);
            Alpha->Fill(255);
            Alpha->SetFull(false);
            // Mask points at the caller's Alpha; the reader never deletes it.
            Mask = Alpha;
        }
        Decode();
    }

  private:
    // The 2.0 footer names the extension area: author, date, job name, key colour, aspect and gamma.
    void ReadExtension() {
        // The defaults come first, so a 1.0 file or any failed step keeps them.
        Params.TGA_Author.clear();
        Params.TGA_ImageName.clear();
        Params.TGA_Date = Date();
        Params.TGA_Background = TRGB{};
        Params.TGA_AspectRatio = 1.0;
        Params.TGA_Gamma = 2.2;
        const int64_t size = In.GetSize();
        uint8_t footer[kTgaFooterSize];
        if (size - Start < kTgaFooterSize) return;
        In.SetPosition(size - kTgaFooterSize);
        if (!In.Read(footer, kTgaFooterSize) ||
            std::memcmp(footer + 8, kTgaSignature, sizeof kTgaSignature) != 0)
            return;
        // The offset counts from Start; 0 means there is no extension area, and an area that runs
        // past the end is ignored.
        const int64_t at = Start + IEGetLE32(footer);
        uint8_t e[kTgaExtensionSize];
        if (IEGetLE32(footer) == 0 || at + kTgaExtensionSize > size) return;
        In.SetPosition(at);
        if (!In.Read(e, kTgaExtensionSize)) return;
        // Fields: author at 2, date at 367, name at 379, key colour at 471, aspect at 474/476 and
        // gamma at 478/480, with 16-bit values little-endian.
        Params.TGA_Author = FieldText(e + 2, 41);
        Params.TGA_ImageName = FieldText(e + 379, 41);
        ReadDate(e);
        Params.TGA_Background = CreateRGB(e[471], e[472], e[473]);
        // Both parts must be non-zero: 22 over 10 gives 2.2.
        if (IEGetLE16(e + 474) && IEGetLE16(e + 476))
            Params.TGA_AspectRatio = double(IEGetLE16(e + 474)) / IEGetLE16(e + 476);
        if (IEGetLE16(e + 478) && IEGetLE16(e + 480))
            Params.TGA_Gamma = double(IEGetLE16(e + 478)) / IEGetLE16(e + 480);
    }

    void ReadDate(const uint8_t* e) {
        const int32_t month = IEGetLE16(e + 367), day = IEGetLE16(e + 369), year = IEGetLE16(e + 371),
                      hour = IEGetLE16(e + 373), minute = IEGetLE16(e + 375), second = IEGetLE16(e + 377);
        double date = 0, time = 0;
        // The date counts only when month, day and year are non-zero, the year is below 2500 and
        // both the date and the time encode.
        if (month && day && year && year < 2500 && TryEncodeDate(year, month, day, date) &&
            TryEncodeTime(hour, minute, second, 0, time))
            Params.TGA_Date = date + time;
    }

    // The 3-3-2 colour cube unless the file has a colour map; grey files without one get the grey ramp.
    void ReadPalette() {
        // The default cube takes red from bits 5-7, green from bits 2-4 and blue from bits 0-1,
        // each centred in its step: 0 gives 28, 28, 60 and 255 gives 252, 252, 252.
        for (int32_t i = 0; i < 256; ++i)
            Palette[size_t(i)] = CreateRGB(uint8_t((i >> 5) * 32 + 28), uint8_t(((i >> 2) & 7) * 32 + 28),
                                           uint8_t((i & 3) * 64 + 60));
        Params.FreeColorMap();
        if (H[1] == 1) {
            const int32_t first = IEGetLE16(H + 3), length = IEGetLE16(H + 5), bits = H[7];
            // Entry size rounded up to bytes: 15 or 16 bits take 2, 24 take 3, 32 take 4; bytes
            // beyond 4 are skipped.
            const int32_t bytes = (bits + 7) / 8;
            uint8_t e[4] = {};
            for (int32_t i = 0; i < length; ++i) {
                In.Read(e, std::min(bytes, 4));
                if (bytes > 4) In.Skip(bytes - 4);
                // Entries whose index reaches 256 are still read, to keep the stream in step, but
                // are dropped.
                if (first + i < 256) Palette[size_t(first + i)] = MapEntry(e, bits);
            }
            // The parameters get the first min(length, 256) slots, counted from slot 0.
            if (length)
                std::copy_n(Palette.begin(), std::min(length, 256),
                            Params.NewColorMap(std::min(length, 256)));
            Params.TGA_GrayLevel = false;
        } else if (H[16] == 8) {
            for (int32_t i = 0; i < 256; ++i)
                Palette[size_t(i)] = CreateRGB(uint8_t(i), uint8_t(i), uint8_t(i));
            Params.TGA_GrayLevel = true;
        } else if (H[16] == 1) {
            Palette[0] = CreateRGB(0, 0, 0);
            Palette[1] = CreateRGB(255, 255, 255);
        }
    }

    static TRGB MapEntry(const uint8_t* e, int32_t Bits) {
        if (Bits == 15 || Bits == 16) return From15Bits(IEGetLE16(e));
        return TRGB{e[0], e[1], e[2]};
    }

    void FillParams() {
        Depth = H[16];
        Width = IEGetLE16(H + 12);
        Height = IEGetLE16(H + 14);
        Params.TGA_Compressed = H[2] >= 9;
        Params.Width = Width;
        Params.Height = Height;
        Params.DpiX = gSystemDPIX;
        Params.DpiY = gSystemDPIY;
        // 16-bit pixels report three samples of 5 bits, 32-bit pixels four samples of 8.
        Params.BitsPerSample = Depth <= 8 ? Depth : Depth == 16 ? 5 : 8;
        Params.SamplesPerPixel = Depth <= 8 ? 1 : Depth == 32 ? 4 : 3;
    }

    bool Allocate() {
        const int32_t bits = Depth == 1 ? 1 : 24;
        // Expansion factor passed on: raw 4-bit gives 24/4+1 = 7, 8-bit 4, 16 and 24-bit 2, 32-bit
        // 1; run-length coding gives 512.
        const int64_t expansion = Params.TGA_Compressed ? kMaxRleExpansion : 24 / Depth + 1;
        return IEDeclaredSizeFits(Width, Height, bits, In.GetSize() - In.GetPosition(), expansion) &&
               IEAllocateForReading(Bitmap, Width, Height, Depth == 1 ? ie1g : ie24RGB);
    }

    // Rows top-down with descriptor bit 5, else bottom-up; bit 4 mirrors them.
    void Decode() {
        ValueSize = Depth < 8 ? 1 : Depth / 8;
        // Below 8 bits a value is one byte of packed pixels, so 10 pixels of 4 bits make 5 values;
        // from 8 bits up a value is one pixel of Depth/8 bytes.
        RowValues = Depth < 8 ? (Width * Depth + 7) / 8 : Width;
        Values.assign(size_t(RowValues) * size_t(ValueSize), 0);
        AlphaRow.assign(size_t(Width), 255);
        Progress.Counter = 0;
        Progress.PercentPerUnit = 100.0 / Height;
        // With bit 5 clear, the first stored row is the bottom one.
        const bool topDown = (H[17] & 0x20) != 0;
        int32_t done = 0;
        for (; done < Height && !IEAborting(Progress); ++done) {
            const int32_t y = topDown ? done : Height - 1 - done;
            if (Params.TGA_Compressed)
                DecodePackets();
            else
                In.Read(Values.data(), int64_t(Values.size()));
            BuildRow(static_cast<uint8_t*>(Bitmap->GetScanLine(y)));
            if (Mask) std::memcpy(Mask->GetScanLine(y), AlphaRow.data(), size_t(Width));
            IEProgressStep(Progress);
            // On a short stream the row just built still counts as done; the rows after it are
            // cleared below and the read aborts.
            if (In.GetShort()) {
                ++done;
                break;
            }
        }
        for (int32_t i = done; i < Height; ++i) {
            const int32_t y = topDown ? i : Height - 1 - i;
            IEClearRows(Bitmap, y, y);
        }
        if (In.GetShort()) IESetAborting(Progress);
    }

    // Fills one row of values from run-length packets; a packet that goes past the row's end goes on in
    // the next row.
    void DecodePackets() {
        uint8_t* out = Values.data();
        const size_t size = size_t(ValueSize);
        int32_t i = 0;
        while (i < RowValues && !In.GetShort()) {
            // RunLeft and RawLeft last from one call to the next, so a packet begun in one row
            // finishes in the next.
            if (RunLeft == 0 && RawLeft == 0) {
                const uint8_t c = In.Byte();
                // Bytes 128 to 255 start a run of c - 127 copies (1 to 128); bytes 0 to 127 start
                // c + 1 raw values.
                if (c >= 128) {
                    RunLeft = c - 127;
                    In.Read(RunValue, ValueSize);
                } else {
                    RawLeft = c + 1;
                }
                continue;
            }
            // With 100 values per row, i = 95 and a run of 10, 5 go here and RunLeft keeps 5 for
            // the next row.
            const int32_t n = std::min(RunLeft ? RunLeft : RawLeft, RowValues - i);
            if (RunLeft) {
                for (int32_t k = 0; k < n; ++k)
                    std::memcpy(out + size_t(i + k) * size, RunValue, size);
                RunLeft -= n;
            } else {
                In.Read(out + size_t(i) * size, int64_t(n) * ValueSize);
                RawLeft -= n;
            }
            i += n;
        }
        // A short stream leaves the rest of the row zero.
        if (i < RowValues) std::memset(out + size_t(i) * size, 0, size_t(RowValues - i) * size);
    }

    void BuildRow(uint8_t* Row) {
        const uint8_t* v = Values.data();
        auto* px = reinterpret_cast<TRGB*>(Row);
        switch (Depth) {
        case 1:
            std::memcpy(Row, v, size_t(RowValues));
            break;
        case 4:
        case 8:
            IEIndicesToRGB(v, Depth, Width, Palette.data(), px);
            break;
        case 16:
            for (int32_t x = 0; x < Width; ++x)
                px[x] = From15Bits(IEGetLE16(v + x * 2));
            break;
        case 24:
            std::memcpy(Row, v, size_t(Width) * 3);
            break;
        default:
            // 32-bit pixels also fill AlphaRow with their alpha.
            IEBGRAToRGB(v, Width, px, AlphaRow.data());
        }
        if (H[17] & 0x10) Mirror(Row);
    }

    void Mirror(uint8_t* Row) {
        if (Depth == 1) {
            for (int32_t a = 0, b = Width - 1; a < b; ++a, --b) {
                const int32_t left = _GetPixelbw(Row, a);
                _SetPixelbw(Row, a, _GetPixelbw(Row, b));
                _SetPixelbw(Row, b, left);
            }
            return;
        }
        auto* px = reinterpret_cast<TRGB*>(Row);
        std::reverse(px, px + Width);
        // The alpha row is reversed too, so the mask stays in line with the colours.
        std::reverse(AlphaRow.begin(), AlphaRow.end());
    }

    TIEBufferedReader In;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    int64_t Start;
    uint8_t H[18] = {};
    int32_t Depth = 0, Width = 0, Height = 0;
    std::array<TRGB, 256> Palette{};
    TIEMask* Mask = nullptr;
    int32_t ValueSize = 1, RowValues = 0;
    std::vector<uint8_t> Values;
    std::vector<uint8_t> AlphaRow;
    // Packet state that DecodePackets carries from row to row.
    int32_t RunLeft = 0, RawLeft = 0;
    uint8_t RunValue[4] = {};
};

} // namespace

// Any header with a known image type and depth, except one that starts as a portable anymap does.
bool TryTGA(TStream* Stream) {
    const int64_t start = Stream->GetPosition();
    uint8_t h[18];
    const bool read = Stream->Read(h, 18) == 18;
    Stream->SetPosition(start);
    if (!read || !ValidType(h[2]) || !ValidDepth(h[16])) return false;
    // A header such as P5 followed by a newline can pass the tests above, because a newline is
    // byte 10, a known type.
    const bool anymap =
        h[0] == 'P' && h[1] >= '2' && h[1] <= '6' && (h[2] == ' ' || h[2] == '#' || h[2] == '\n');
    return !anymap;
}

void ReadTGAStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress,
                   bool Preview, TIEMask*& Alpha, bool IgnoreAlpha) {
    TgaReader(Stream, Bitmap, IOParams, Progress).Run(Preview, Alpha, IgnoreAlpha);
}
