// The BMP writer: 1, 4, 8 or 24 bits, 4 and 8 bits optionally run-length coded, with a 12, 40 or 64-byte
// information header.
#include <algorithm>
#include <memory>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"
#include "imagecore/ieutils.h"
#include "imageio/Bmpfilt.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"

namespace {

// Codes one row of indices (one a byte) in RLE8 or RLE4, ending it with the end-of-line escape.
class RleRowCoder {
  public:
    RleRowCoder(bool AFourBit, std::vector<uint8_t>& AOut) : FourBit(AFourBit), Out(AOut) {}

    // literal marks where the pixels not yet written begin; x scans ahead for two equal
    // neighbours, which start a run.
    void Code(const uint8_t* Row, int32_t Width) {
        int32_t literal = 0, x = 0;
        while (x < Width) {
            // More than 255 pending pixels are flushed 255 at a time, the most one escape can
            // count.
            if (x - literal > 255) {
                Literals(Row + literal, 255);
                literal += 255;
            }
            if (x + 1 < Width && Row[x] == Row[x + 1]) {
                Literals(Row + literal, x - literal);
                int32_t run = 1;
                // A run is limited to 255 by its single count byte.
                while (x + run < Width && run < 255 && Row[x + run] == Row[x])
                    ++run;
                Out.push_back(uint8_t(run));
                // A 4-bit run repeats its index in both nibbles: index 3 becomes 0x33, so each
                // pixel of the run has that colour.
                Out.push_back(FourBit ? uint8_t(Row[x] << 4 | Row[x]) : Row[x]);
                x += run;
                literal = x;
            } else {
                ++x;
            }
        }
        // Pending pixels at the row's end are flushed the same way, then the end-of-line escape 0,
        // 0 closes the row.
        while (Width - literal > 255) {
            Literals(Row + literal, 255);
            literal += 255;
        }
        Literals(Row + literal, Width - literal);
        Out.push_back(0);
        Out.push_back(0);
    }

  private:
    void Literals(const uint8_t* p, int32_t Count) {
        // An escape 0 followed by 1 or 2 means end of bitmap or a jump, so one or two pixels go
        // out as runs instead; for 4 bits a run of 2 alternates the two nibbles, giving both
        // pixels.
        if (Count == 1) return Pair(1, FourBit ? uint8_t(p[0] << 4) : p[0]);
        if (Count == 2) {
            if (FourBit) return Pair(2, uint8_t(p[0] << 4 | p[1]));
            Pair(1, p[0]);
            return Pair(1, p[1]);
        }
        if (Count < 3) return;
        // Absolute mode: 0, the pixel count, then the pixels, two to a byte for 4 bits.
        Pair(0, uint8_t(Count));
        size_t bytes = 0;
        for (int32_t i = 0; i < Count; i += FourBit ? 2 : 1, ++bytes)
            Out.push_back(!FourBit ? p[i] : uint8_t(p[i] << 4 | (i + 1 < Count ? p[i + 1] : 0)));
        // Absolute data is padded to an even byte count; e.g. five 4-bit pixels fill 3 bytes and
        // get one zero byte.
        if (bytes & 1) Out.push_back(0);
    }

    void Pair(uint8_t a, uint8_t b) {
        Out.push_back(a);
        Out.push_back(b);
    }

    bool FourBit;
    std::vector<uint8_t>& Out;
};

class BmpWriter {
  public:
    BmpWriter(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress)
        : Stream(AStream), Bitmap(ABitmap), Params(AParams), Progress(AProgress),
          Start(AStream->GetPosition()) {}

    void Run() {
        const int32_t bps = Params.BitsPerSample;
        // Example: 8 bits per sample with 3 samples gives 24, with 1 sample 8; 1 and 4 stay as
        // they are.
        Bits = bps == 1 || bps == 4 ? bps : Params.SamplesPerPixel == 1 ? 8 : 24;
        Os2 = Params.BMP_Version == ioBMP_BMOS2V1;
        // Run-length coding applies only to 4 and 8 bits and not with the OS/2 version 1 header.
        Rle = !Os2 && (Bits == 4 || Bits == 8) && Params.BMP_Compression == ioBMP_RLE;
        PrepareWorking();
        Width = Working->GetWidth();
        Height = Working->GetHeight();
        // The 12-byte header holds 16-bit sides.
        if (Width < 1 || Height < 1 || (Os2 && (Width > 65535 || Height > 65535)))
            return IESetAborting(Progress);
        // The headers go out first with zero sizes to reserve their room; after the rows they are
        // written again at Start with the real sizes and the stream is left at the end. An aborted
        // write keeps the zero sizes.
        WriteHeaders();
        WritePalette();
        PixelStart = Stream->GetPosition();
        WriteRows();
        if (IEAborting(Progress)) return;
        const int64_t end = Stream->GetPosition();
        Stream->SetPosition(Start);
        WriteHeaders(end);
        Stream->SetPosition(end);
    }

  private:
    // 4 and 8 bits: quantizer indices of a 24-bit picture; 1 bit: the picture's own two colours when it
    // has two, else black and white.
    void PrepareWorking() {
        if (Bits == 1) {
            Working = IEOneBitForWriting(Bitmap, Copy, Colors[0], Colors[1]);
            TRGB* map = Params.NewColorMap(2);
            map[0] = Colors[0];
            map[1] = Colors[1];
            return;
        }
        Working = IEConvertedForWriting(Bitmap, ie24RGB, Copy);
        if (Bits == 24) return;
        TRGB* map = Params.NewColorMap(1 << Bits);
        // The quantizer gets the new 2^Bits-entry colour map, which WritePalette writes; its
        // GetRGBIndex gives each pixel's index in WriteRows.
        Quantizer = std::make_unique<TIEQuantizer>(Working, map, 1 << Bits);
    }

    // The file header and the information header; End 0 writes them with the sizes still unknown.
    void WriteHeaders(int64_t End = 0) {
        // Zero-filled, so fields left unset, such as the extra bytes of the 64-byte header, are
        // written as 0.
        uint8_t h[14 + 64] = {'B', 'M'};
        const int32_t infoSize = Os2 ? 12 : Params.BMP_Version == ioBMP_BMOS2V2 ? 64 : 40;
        if (End) {
            // Both counted from Start: the whole file's size and the offset of the pixel data.
            IEPutLE32(h + 2, uint32_t(End - Start));
            IEPutLE32(h + 10, uint32_t(PixelStart - Start));
        }
        uint8_t* info = h + 14;
        IEPutLE32(info, uint32_t(infoSize));
        if (Os2) {
            IEPutLE16(info + 4, uint32_t(Width));
            IEPutLE16(info + 6, uint32_t(Height));
            IEPutLE16(info + 8, 1);
            IEPutLE16(info + 10, uint32_t(Bits));
        } else {
            const uint32_t colours = Bits <= 8 ? 1u << Bits : 0;
            IEPutLE32(info + 4, uint32_t(Width));
            IEPutLE32(info + 8, uint32_t(Height));
            IEPutLE16(info + 12, 1);
            IEPutLE16(info + 14, uint32_t(Bits));
            // 2 for 4-bit RLE, 1 for 8-bit RLE, 0 uncompressed.
            IEPutLE32(info + 16, Rle ? (Bits == 4 ? 2 : 1) : 0);
            if (End) IEPutLE32(info + 20, uint32_t(End - PixelStart));
            // dpi to pixels per metre: 96 dpi gives 96 / 2.54 × 100 ≈ 3779.5, rounded to 3780.
            IEPutLE32(info + 24, uint32_t(Round(Params.DpiX / 2.54 * 100)));
            IEPutLE32(info + 28, uint32_t(Round(Params.DpiY / 2.54 * 100)));
            IEPutLE32(info + 32, colours);
            IEPutLE32(info + 36, Bits <= 8 ? colours : 16777216);
        }
        SafeStreamWrite(Stream, Progress, h, 14 + infoSize);
    }

    void WritePalette() {
        if (Bits > 8) return;
        const int32_t entry = Os2 ? 3 : 4;
        // One entry per colour in blue, green, red order, plus a zero byte in a 4-byte entry; 4
        // bits gives 16 entries, 64 bytes.
        std::vector<uint8_t> table(size_t(entry) << Bits);
        for (int32_t i = 0; i < (1 << Bits); ++i) {
            const TRGB c = Params.ColorMap[size_t(i)];
            uint8_t* e = &table[size_t(i * entry)];
            e[0] = c.b, e[1] = c.g, e[2] = c.r;
        }
        SafeStreamWrite(Stream, Progress, table.data(), int32_t(table.size()));
    }

    void WriteRows() {
        // Padded row length; 1- and 24-bit scanlines are copied at this length as they are.
        const int32_t rowLen = _BitmapRowLen(Width, Bits);
        std::vector<uint8_t> indices(Bits == 4 || Bits == 8 ? size_t(Width) : 0);
        Progress.Counter = 0;
        Progress.PercentPerUnit = 100.0 / Height;
        // Bottom row first, as a positive height in the header requires.
        for (int32_t y = Height - 1; y >= 0 && !IEAborting(Progress); --y) {
            const auto* row = static_cast<const uint8_t*>(Working->GetScanLine(y));
            Out.clear();
            if (Bits == 1 || Bits == 24) {
                Out.assign(row, row + rowLen);
            } else {
                const auto* px = reinterpret_cast<const TRGB*>(row);
                for (int32_t x = 0; x < Width; ++x)
                    indices[size_t(x)] = uint8_t(Quantizer->GetRGBIndex(px[x]));
                PackIndices(indices, rowLen);
            }
            // After the top row the end-of-bitmap escape 0, 1 ends the run-length data.
            if (y == 0 && Rle) Out.insert(Out.end(), {0, 1});
            SafeStreamWrite(Stream, Progress, Out.data(), int32_t(Out.size()));
            IEProgressStep(Progress);
        }
    }

    void PackIndices(const std::vector<uint8_t>& Indices, int32_t RowLen) {
        // With RLE the row is coded at its own length, without padding.
        if (Rle) return RleRowCoder(Bits == 4, Out).Code(Indices.data(), Width);
        // Zero-filled so padding and the low nibble after an odd last pixel are 0; for 4 bits even
        // x goes high: indices 5 then 9 give 0x59.
        Out.assign(size_t(RowLen), 0);
        for (int32_t x = 0; x < Width; ++x)
            if (Bits == 8)
                Out[size_t(x)] = Indices[size_t(x)];
            else
                Out[size_t(x / 2)] |= uint8_t((x & 1) ? Indices[size_t(x)] : Indices[size_t(x)] << 4);
    }

    TStream* Stream;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    int64_t Start;
    int64_t PixelStart = 0;
    int32_t Bits = 24;
    bool Os2 = false;
    bool Rle = false;
    int32_t Width = 0, Height = 0;
    TRGB Colors[2];
    TIEBitmap* Working = nullptr;
    std::unique_ptr<TIEBitmap> Copy;
    std::unique_ptr<TIEQuantizer> Quantizer;
    std::vector<uint8_t> Out;
};

} // namespace

void BMPWriteStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress) {
    // A temporary writer: it writes from the stream's current position.
    BmpWriter(Stream, Bitmap, IOParams, Progress).Run();
}
