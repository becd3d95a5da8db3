/*
 * Reads and writes PCX pictures. PcxReader::Run checks the 128-byte header and takes the size and
 * palettes from it, then fills the parameters. Unless only a preview is wanted, it loads the coded
 * bytes into memory and decodes each row one plane line at a time; a run may carry over from one
 * plane line to the next. Each row then becomes a 1-bit or 24-bit RGB scanline. PcxWriter chooses
 * a depth of 1, 4, 8 or 24 bits, writes the header and then each row's plane lines, raw or
 * run-length coded; an 8-bit picture ends with a 256-colour palette. WritePcx writes to a
 * temporary file and keeps it only when the abort flag stays clear.
 */
#include "imageio/Pcxfilter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int32_t kHeaderSize = 128;
// The trailing palette holds 256 entries of three bytes.
constexpr int32_t kPaletteSize = 768;
// A coded byte pair gives at most 63 bytes, and a line byte at most 24 bits of picture (one bit of a
// 1-bit line through a colour palette).
constexpr int64_t kMaxExpansion = 32 * 24;

class PcxReader {
  public:
    // Start is the stream position when the reader is built; the header, the palette seek and
    // DataEnd are all measured from it.
    PcxReader(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress)
        : In(AStream, 65536), Bitmap(ABitmap), Params(AParams), Progress(AProgress),
          Start(AStream->GetPosition()) {}

    void Run(int32_t DataLength, bool Preview) {
        // A negative DataLength gives no data, and a length past the stream's end is cut to it.
        // For example, with a stream size of 1000, a Start of 100 and a DataLength of 5000,
        // DataEnd is 1000.
        DataEnd = Start + std::clamp<int64_t>(DataLength, 0, In.GetSize() - Start);
        // Byte 0 must be 10, bits per plane at most 8, and the encoding byte 0 (raw) or 1
        // (run-length); anything else, or a short header, aborts.
        if (!In.Read(Hdr, kHeaderSize) || Hdr[0] != 10 || Hdr[3] > 8 || Hdr[2] > 1)
            return IESetAborting(Progress);
        BitsPerPlane = Hdr[3];
        Planes = Hdr[65];
        BytesPerLine = IEGetLE16(Hdr + 66);
        // The size comes from the window corners, as max - min + 1. For example, Xmin 0 and Xmax
        // 639 give 640. A min above the max gives zero or less, which the next line rejects.
        Width = int32_t(IEGetLE16(Hdr + 8)) - IEGetLE16(Hdr + 4) + 1;
        Height = int32_t(IEGetLE16(Hdr + 10)) - IEGetLE16(Hdr + 6) + 1;
        if (Width < 1 || Height < 1) return IESetAborting(Progress);
        // Only a single-plane picture of more than 4 bits reads the 256-colour palette at the
        // data's end; failing to read it aborts, even for a preview.
        if (Planes == 1 && BitsPerPlane > 4 && !ReadLongPalette()) return IESetAborting(Progress);
        // The 16-colour palette in the header, three bytes per entry from offset 16, is always
        // loaded.
        for (int32_t i = 0; i < 16; ++i)
            Short[size_t(i)] = CreateRGB(Hdr[16 + i * 3], Hdr[17 + i * 3], Hdr[18 + i * 3]);
        // Old writers leave the palette of one-bit pictures empty (all zero): they are black and white.
        if (Planes == 1 && BitsPerPlane == 1 &&
            std::all_of(Hdr + 16, Hdr + 64, [](uint8_t b) { return b == 0; }))
            Short[1] = CreateRGB(255, 255, 255);
        FillParams();
        if (Preview) return;
        if (!Supported() || !Allocate()) return IESetAborting(Progress);
        // The coded data is decoded from memory: no more than the stream holds.
        Data.resize(size_t(std::max<int64_t>(DataEnd - In.GetPosition(), 0)));
        // The result is not checked. A short read leaves the vector's tail zero-filled, and those
        // zeros decode as literal 0 bytes.
        In.Read(Data.data(), int64_t(Data.size()));
        Decode();
    }

  private:
    // The 256-colour palette: the last 768 bytes of the data.
    bool ReadLongPalette() {
        // The data must hold at least the header and the 768 palette bytes.
        if (DataEnd - Start < kHeaderSize + kPaletteSize) return false;
        uint8_t rgb[kPaletteSize];
        In.SetPosition(DataEnd - kPaletteSize);
        const bool ok = In.Read(rgb, kPaletteSize);
        // The stream is put back right after the header so the coded data is read from there.
        In.SetPosition(Start + kHeaderSize);
        for (int32_t i = 0; i < 256; ++i)
            Long[size_t(i)] = CreateRGB(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
        return ok;
    }

    // Two to four one-bit planes form an index of up to 4 bits into the 16-colour palette. The
    // picture is reported as 4 bits per sample and 1 sample.
    bool PlanarBits() const { return BitsPerPlane == 1 && Planes > 1 && Planes <= 4; }

    void FillParams() {
        Params.DpiX = IEGetLE16(Hdr + 12);
        Params.DpiY = IEGetLE16(Hdr + 14);
        // If either resolution is 0, both are replaced by the system DPI.
        if (Params.DpiX == 0 || Params.DpiY == 0) {
            Params.DpiX = gSystemDPIX;
            Params.DpiY = gSystemDPIY;
        }
        Params.Width = Width;
        Params.Height = Height;
        Params.PCX_Version = Hdr[1];
        Params.PCX_Compression = Hdr[2] == 1 ? ioPCX_RLE : ioPCX_UNCOMPRESSED;
        Params.BitsPerSample = PlanarBits() ? 4 : BitsPerPlane;
        Params.SamplesPerPixel = PlanarBits() ? 1 : Planes;
        Params.FreeColorMap();
        const TRGB* source = Planes == 1 && BitsPerPlane == 8 ? Long.data() : Short.data();
        // 256 entries come from the trailing palette for 8-bit single-plane pictures, and 16 come
        // from the header for planar bits. Other single-plane depths take 1 << BitsPerPlane
        // entries (2 for 1 bit, 16 for 4). Three planes have no colour map.
        const int32_t count = Planes == 1 && BitsPerPlane == 8 ? 256
                              : PlanarBits()                   ? 16
                              : Planes == 1                    ? 1 << BitsPerPlane
                                                               : 0;
        if (count) std::copy_n(source, count, Params.NewColorMap(count));
    }

    // One plane of 1, 4 or 8 bits, three planes of 8 bits, or two to four planes of one bit.
    bool Supported() const {
        return (Planes == 1 && (BitsPerPlane == 1 || BitsPerPlane == 4 || BitsPerPlane == 8)) ||
               (Planes == 3 && BitsPerPlane == 8) || PlanarBits();
    }

    // A one-bit picture stays one-bit when its palette is black and white; other colours make it a colour
    // picture.
    bool Allocate() {
        OneBit = Planes == 1 && BitsPerPlane == 1 && Short[0] == CreateRGB(0, 0, 0) &&
                 Short[1] == CreateRGB(255, 255, 255);
        // The size check gets the coded bytes after the header and kMaxExpansion before anything
        // is allocated; a one-bit picture is allocated as ie1g, everything else as ie24RGB.
        return IEDeclaredSizeFits(Width, Height, OneBit ? 1 : 24, DataEnd - Start - kHeaderSize, kMaxExpansion) &&
               IEAllocateForReading(Bitmap, Width, Height, OneBit ? ie1g : ie24RGB);
    }

    void Decode() {
        // Lines shorter than the picture needs leave the missing pixels at index 0.
        const int64_t needed = (int64_t(Width) * BitsPerPlane + 7) / 8;
        const int64_t lineLen = std::max<int64_t>(BytesPerLine, needed);
        // DecodeLine writes only BytesPerLine bytes of each plane line, so bytes beyond that stay
        // zero from this assign for every row.
        Line.assign(size_t(lineLen) * size_t(Planes), 0);
        Progress.Counter = 0;
        Progress.PercentPerUnit = 100.0 / Height;
        int32_t y = 0;
        bool complete = true;
        for (; y < Height && !IEAborting(Progress); ++y) {
            for (int32_t p = 0; p < Planes; ++p)
                complete = DecodeLine(&Line[size_t(p * lineLen)]) && complete;
            BuildRow(static_cast<uint8_t*>(Bitmap->GetScanLine(y)), lineLen);
            IEProgressStep(Progress);
            // An incomplete row is still built and counted; y is advanced so the clearing starts
            // at the first row never decoded.
            if (!complete) {
                ++y;
                break;
            }
        }
        // This clears rows y to Height - 1; after a full decode y equals Height and the range is
        // empty.
        IEClearRows(Bitmap, y, Height - 1);
        if (!complete) IESetAborting(Progress);
    }

    // Decodes BytesPerLine bytes of one plane line; a run may go on from the previous line. False when
    // the data ends first (the rest of the line is zero).
    bool DecodeLine(uint8_t* Out) {
        const uint8_t* data = Data.data();
        const size_t end = Data.size();
        int32_t i = 0;
        // Raw data: copy the line, or whatever is left; At never passes end, so end - At cannot
        // wrap.
        if (Hdr[2] == 0) {
            const size_t n = std::min(size_t(BytesPerLine), end - At);
            if (n) std::memcpy(Out, data + At, n);
            At += n;
            i = int32_t(n);
        }
        while (i < BytesPerLine && Hdr[2] == 1) {
            // A pending run, from this line or an earlier plane line, fills first. For example,
            // with BytesPerLine 4 and i at 3, a run of 5 writes 1 byte and carries 4 into the next
            // line.
            if (RunLeft > 0) {
                const int32_t n = std::min(RunLeft, BytesPerLine - i);
                std::memset(Out + i, RunValue, size_t(n));
                i += n;
                RunLeft -= n;
            } else if (At < end && data[At] < 192) {
                Out[i++] = data[At++];
            } else if (At + 1 < end) {
                // A byte of 192 or more holds a count in its low six bits (0 to 63), and the next
                // byte is the value. A count of 0 just uses up both bytes.
                RunLeft = data[At] - 192;
                RunValue = data[At + 1];
                At += 2;
            } else {
                // A count byte with no value byte after it ends the data.
                break;
            }
        }
        std::memset(Out + i, 0, size_t(BytesPerLine - i));
        // True only when the whole line came from the data.
        return i == BytesPerLine;
    }

    void BuildRow(uint8_t* Row, int64_t LineLen) {
        const uint8_t* l = Line.data();
        auto* px = reinterpret_cast<TRGB*>(Row);
        if (OneBit) {
            // A black and white one-bit picture copies the packed bits of the first plane line
            // unchanged.
            std::memcpy(Row, l, size_t((Width + 7) / 8));
            return;
        }
        if (Planes == 1)
            return IEIndicesToRGB(l, BitsPerPlane, Width, BitsPerPlane == 8 ? Long.data() : Short.data(), px);
        for (int32_t x = 0; x < Width; ++x) {
            if (Planes == 3 && BitsPerPlane == 8) {
                // Red, green and blue plane lines sit at offsets 0, LineLen and 2 * LineLen.
                px[x] = CreateRGB(l[x], l[LineLen + x], l[2 * LineLen + x]);
                continue;
            }
            int32_t index = 0;
            for (int32_t p = 0; p < Planes; ++p)
                index |= (_GetPixelbw(l + p * LineLen, x) ? 1 : 0) << p;
            px[x] = Short[size_t(index)];
        }
    }

    TIEBufferedReader In;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    int64_t Start;
    int64_t DataEnd = 0;
    uint8_t Hdr[kHeaderSize] = {};
    int32_t BitsPerPlane = 0, Planes = 0, BytesPerLine = 0, Width = 0, Height = 0;
    bool OneBit = false;
    std::array<TRGB, 16> Short{};
    std::array<TRGB, 256> Long{};
    std::vector<uint8_t> Line;
    std::vector<uint8_t> Data;
    // At is the read position in Data; RunLeft and RunValue keep an unfinished run between
    // DecodeLine calls.
    size_t At = 0;
    int32_t RunLeft = 0;
    uint8_t RunValue = 0;
};

// Codes one plane line: runs of 2 to 63 equal bytes, and single bytes of 192 and more, as a count and a
// value; other single bytes stand for themselves.
void CodeLine(const uint8_t* Line, int32_t Length, std::vector<uint8_t>& Out) {
    // Each call codes one plane line on its own, so a run never crosses into the next line.
    for (int32_t i = 0; i < Length;) {
        int32_t run = 1;
        while (i + run < Length && run < 63 && Line[i + run] == Line[i])
            ++run;
        // The count byte is 192 plus the run length. Five 7s give 197, 7, and a lone 200 gives
        // 193, 200.
        if (run > 1 || Line[i] >= 192) Out.push_back(uint8_t(192 + run));
        Out.push_back(Line[i]);
        i += run;
    }
}

class PcxWriter {
  public:
    PcxWriter(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress)
        : Stream(AStream), Bitmap(ABitmap), Params(AParams), Progress(AProgress) {}

    void Run() {
        ChooseDepth();
        Width = Working->GetWidth();
        Height = Working->GetHeight();
        // The header stores width and height minus one in 16 bits, so 65536 is the largest size
        // allowed.
        if (Width < 1 || Height < 1 || Width > 65536 || Height > 65536) return IESetAborting(Progress);
        const int32_t rowBytes = Depth == 1 ? (Width + 7) / 8 : Depth == 4 ? (Width + 1) / 2 : Width;
        // Plane lines are padded to an even length. A width of 9 at 1 bit gives 2 bytes; a width
        // of 5 at 4 bits gives 3, padded to 4.
        BytesPerLine = rowBytes + (rowBytes & 1);
        WriteHeader();
        WriteRows();
        // The trailing palette is written only for 8 bits and only when nothing has failed.
        if (Depth == 8 && !IEAborting(Progress)) WriteLongPalette();
    }

  private:
    // 1 bit: the picture's two colours (or black and white); 4 and 8 bits: a quantizer's palette; other
    // depths are written as 24 bits.
    void ChooseDepth() {
        // One bit per sample always means 1 bit. Otherwise bits times samples is rounded up to 4,
        // 8 or 24; for example, 2 becomes 4 and 3 × 8 becomes 24.
        const int32_t depth = Params.BitsPerSample == 1 ? 1 : Params.BitsPerSample * Params.SamplesPerPixel;
        Depth = depth == 1 ? 1 : depth <= 4 ? 4 : depth <= 8 ? 8 : 24;
        if (Depth == 1) {
            // Colors receives the two colours that IEOneBitForWriting reports for the 1-bit
            // picture.
            Working = IEOneBitForWriting(Bitmap, Copy, Colors[0], Colors[1]);
            return;
        }
        Working = IEConvertedForWriting(Bitmap, ie24RGB, Copy);
        if (Depth == 24) return;
        // The palette has 16 or 256 entries, and the quantizer fills it from the 24-bit working
        // picture.
        Palette.assign(size_t(1) << Depth, TRGB{});
        Quantizer = std::make_unique<TIEQuantizer>(Working, Palette.data(), 1 << Depth);
    }

    void WriteHeader() {
        // Byte 1 is the version, byte 2 is 1 for run-length coding, and byte 3 is the bits per
        // plane (8 for 24-bit). The rest stays zero, so the window starts at 0,0.
        uint8_t h[kHeaderSize] = {10, uint8_t(Params.PCX_Version),
                                  uint8_t(Params.PCX_Compression == ioPCX_RLE),
                                  uint8_t(Depth == 24 ? 8 : Depth)};
        IEPutLE16(h + 8, uint32_t(Width - 1));
        IEPutLE16(h + 10, uint32_t(Height - 1));
        IEPutLE16(h + 12, uint32_t(std::clamp(Params.DpiX, 0, 65535)));
        IEPutLE16(h + 14, uint32_t(std::clamp(Params.DpiY, 0, 65535)));
        // The header palette holds the two colours for 1 bit or 16 quantizer colours for 4 bits;
        // for other depths it is left zero.
        const TRGB* shortPalette = Depth == 1 ? Colors : Depth == 4 ? Palette.data() : nullptr;
        for (int32_t i = 0; shortPalette && i < (Depth == 1 ? 2 : 16); ++i) {
            h[16 + i * 3] = shortPalette[i].r;
            h[17 + i * 3] = shortPalette[i].g;
            h[18 + i * 3] = shortPalette[i].b;
        }
        h[65] = Depth == 24 ? 3 : 1;
        IEPutLE16(h + 66, uint32_t(BytesPerLine));
        // The palette-info word is 1 for palette pictures and 0 for 24-bit pictures.
        IEPutLE16(h + 68, Depth == 24 ? 0 : 1);
        SafeStreamWrite(Stream, Progress, h, kHeaderSize);
    }

    // Every plane line is BytesPerLine bytes, coded or raw, its padding zero.
    void WriteRows() {
        const int32_t planes = Depth == 24 ? 3 : 1;
        std::vector<uint8_t> lines(size_t(BytesPerLine) * size_t(planes));
        std::vector<uint8_t> out;
        Progress.Counter = 0;
        Progress.PercentPerUnit = 100.0 / Height;
        for (int32_t y = 0; y < Height && !IEAborting(Progress); ++y) {
            // Zeroing each row keeps the padding at zero; the 4-bit packing ORs into this buffer.
            std::fill(lines.begin(), lines.end(), 0);
            BuildLines(static_cast<const uint8_t*>(Working->GetScanLine(y)), lines.data());
            out.clear();
            for (int32_t p = 0; p < planes; ++p) {
                const uint8_t* line = &lines[size_t(p * BytesPerLine)];
                if (Params.PCX_Compression == ioPCX_RLE)
                    CodeLine(line, BytesPerLine, out);
                else
                    out.insert(out.end(), line, line + BytesPerLine);
            }
            SafeStreamWrite(Stream, Progress, out.data(), int32_t(out.size()));
            IEProgressStep(Progress);
        }
    }

    void BuildLines(const uint8_t* Row, uint8_t* Lines) {
        const auto* px = reinterpret_cast<const TRGB*>(Row);
        switch (Depth) {
        case 1:
            std::memcpy(Lines, Row, size_t((Width + 7) / 8));
            // Bits past the width are cleared. For a width of 10, 0xFF00 >> 2 cast to a byte is
            // 0xC0, which keeps the last byte's first two bits.
            if (Width % 8) Lines[Width / 8] &= uint8_t(0xFF00 >> (Width % 8));
            break;
        case 4:
            for (int32_t x = 0; x < Width; ++x)
                Lines[x / 2] |= uint8_t(Quantizer->GetRGBIndex(px[x]) << ((x & 1) ? 0 : 4));
            break;
        case 8:
            for (int32_t x = 0; x < Width; ++x)
                Lines[x] = uint8_t(Quantizer->GetRGBIndex(px[x]));
            break;
        default:
            for (int32_t x = 0; x < Width; ++x) {
                Lines[x] = px[x].r;
                Lines[BytesPerLine + x] = px[x].g;
                Lines[2 * BytesPerLine + x] = px[x].b;
            }
        }
    }

    void WriteLongPalette() {
        // The trailing palette is marked by a leading byte of 12.
        uint8_t p[1 + kPaletteSize] = {12};
        for (int32_t i = 0; i < 256; ++i) {
            p[1 + i * 3] = Palette[size_t(i)].r;
            p[2 + i * 3] = Palette[size_t(i)].g;
            p[3 + i * 3] = Palette[size_t(i)].b;
        }
        SafeStreamWrite(Stream, Progress, p, int32_t(sizeof p));
    }

    TStream* Stream;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    int32_t Depth = 24;
    int32_t Width = 0, Height = 0, BytesPerLine = 0;
    TRGB Colors[2];
    TIEBitmap* Working = nullptr;
    std::unique_ptr<TIEBitmap> Copy;
    std::vector<TRGB> Palette;
    std::unique_ptr<TIEQuantizer> Quantizer;
};

} // namespace

void ReadPcxStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, int32_t DataLength,
                   TProgressRec& Progress, bool Preview) {
    PcxReader(Stream, Bitmap, IOParams, Progress).Run(DataLength, Preview);
}

void WritePcxStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress) {
    PcxWriter(Stream, Bitmap, IOParams, Progress).Run();
}

void ReadPcx(const std::string& FileName, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
             TProgressRec& Progress) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    // DataLength is 32-bit, so the file size is capped at INT32_MAX.
    ReadPcxStream(&file, Bitmap, IOParams, int32_t(std::min<int64_t>(file.GetSize(), INT32_MAX)), Progress,
                  false);
}

// The file is written beside its target and replaces it only when the writer did not fail.
void WritePcx(const std::string& FileName, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
              TProgressRec& Progress) {
    bool localFlag = false;
    // If the caller gave no abort flag, a local one is lent so a failed write can still be seen,
    // and it is taken back afterwards.
    if (!Progress.Aborting) Progress.Aborting = &localFlag;
    platform::detail::TReplacingFile target(FileName);
    {
        // The inner scope closes the file before the replacement is committed.
        TFileStream file(target.GetTempName(), fmOpenWrite);
        WritePcxStream(&file, Bitmap, IOParams, Progress);
    }
    const bool failed = *Progress.Aborting;
    if (Progress.Aborting == &localFlag) Progress.Aborting = nullptr;
    if (!failed) target.Commit();
}
