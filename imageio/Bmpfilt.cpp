// The BMP reader: OS/2 and Windows headers (V4 and V5 included), 1 to 32 bits, RLE4 and RLE8, bit fields.
#include "imageio/Bmpfilt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iepixel.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "platform/gdi/DibRle.h"
#include "platform/rtl/Classes.h"

namespace {

// Values of the BMP compression field for 8-bit run-length, 4-bit run-length and bit-field data; 0
// is uncompressed.
constexpr uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3;

int32_t PpmToDpi(int32_t PixelsPerMetre, int32_t Screen) {
    // Example: 2835 pixels per metre gives 2835 / 100 × 2.54 ≈ 72.0, so 72 dpi; a field of 0, or
    // one small enough to round to 0, takes the screen's value.
    const int32_t dpi = int32_t(Round(PixelsPerMetre / 100.0 * 2.54));
    return dpi != 0 ? dpi : Screen;
}

// One colour channel of a bit-field pixel: the mask's bits, widened to 8 bits by repeating them (so that
// a full 5- or 6-bit sample gives 255) or narrowed by dropping the lowest ones.
class Channel {
  public:
    explicit Channel(uint32_t Mask) : mask(Mask), width(_GetBitCount(Mask)) {
        // The trailing zero bits become the shift: 0x03E0 gives shift 5, moving the green field
        // down to the lowest bits. A zero mask keeps shift 0.
        while (Mask && !(Mask & 1)) {
            Mask >>= 1;
            ++shift;
        }
    }
    uint8_t operator()(uint32_t Pixel) const {
        if (!width) return 0;
        return IEScaleBits((Pixel & mask) >> shift, width);
    }

  private:
    uint32_t mask;
    int32_t width;
    int32_t shift = 0;
};

struct BmpHeader {
    uint32_t FileSize = 0;
    uint32_t DataOffset = 0;
    // Its size tells the variant: 12 for OS/2 version 1, 40 for the Windows 3 header, 64 for OS/2
    // version 2; other sizes are read with the Windows layout.
    uint32_t HeaderSize = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    // Set for a negative height in the file; rows are then stored top row first.
    bool TopDown = false;
    int32_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t ImageSize = 0;
    int32_t PpmX = 0, PpmY = 0;
    uint32_t ColorsUsed = 0;
    // The defaults give 5 bits per channel with red highest and are replaced only when the
    // compression field says bit fields; 32-bit data without bit fields does not use them.
    uint32_t Masks[3] = {0x7C00, 0x03E0, 0x001F};
};

class BmpReader {
  public:
    // Start is the position of the signature; the data offset counts from it, so a BMP inside a
    // larger stream is read from its own start.
    BmpReader(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress)
        : In(AStream, 65536), Bitmap(ABitmap), Params(AParams), Progress(AProgress),
          Start(AStream->GetPosition()) {}

    void Run(int32_t DataSize, bool Preview) {
        // A side of 0 or below is no picture (a top-down height of -2^31 has no positive side either).
        if (!ReadHeaders() || H.Width < 1 || H.Height < 1) return IESetAborting(Progress);
        FillParams();
        // An offset of 0 leaves the reader right after the palette.
        if (H.DataOffset != 0) In.SetPosition(Start + H.DataOffset);
        // A preview stops with the parameters filled and the stream at the pixel data.
        if (Preview) return;
        if (!Supported() || !Allocate(DataSize)) return IESetAborting(Progress);
        Progress.Counter = 0;
        Progress.PercentPerUnit = 100.0 / H.Height;
        const bool complete = H.Compression == kRle8 || H.Compression == kRle4 ? DecodeRle() : DecodeRows();
        if (!complete && !IEAborting(Progress)) IESetAborting(Progress);
    }

  private:
    bool ReadHeaders() {
        uint8_t file[14];
        if (!In.Read(file, 14) || file[0] != 'B' || file[1] != 'M') return false;
        H.FileSize = IEGetLE32(file + 2);
        H.DataOffset = IEGetLE32(file + 10);
        // Zero-filled so fields a short header lacks read as 0.
        uint8_t info[64] = {};
        if (!In.Read(info, 4)) return false;
        H.HeaderSize = IEGetLE32(info);
        // The previous picture's colour map is dropped before any palette is read.
        Params.FreeColorMap();
        if (H.HeaderSize == 12) return ReadOs2Header(info);
        // Only the first 64 bytes are kept; the rest of a longer header (V4, V5) is skipped so the
        // stream ends right after it.
        const uint32_t kept = std::min<uint32_t>(H.HeaderSize, 64);
        if (kept > 4 && !In.Read(info + 4, kept - 4)) return false;
        if (H.HeaderSize > 64) In.Skip(int64_t(H.HeaderSize) - 64);
        Params.BMP_Version = H.HeaderSize == 64 ? ioBMP_BMOS2V2 : H.HeaderSize == 40 ? ioBMP_BM3 : ioBMP_BM;
        H.Width = int32_t(IEGetLE32(info + 4));
        const int32_t height = int32_t(IEGetLE32(info + 8));
        // INT32_MIN cannot be negated, so it stays bottom-up with that height, which Run rejects
        // as below 1.
        H.TopDown = height < 0 && height != INT32_MIN;
        H.Height = H.TopDown ? -height : height;
        H.BitCount = IEGetLE16(info + 14);
        H.Compression = IEGetLE32(info + 16);
        H.ImageSize = IEGetLE32(info + 20);
        H.PpmX = int32_t(IEGetLE32(info + 24));
        H.PpmY = int32_t(IEGetLE32(info + 28));
        H.ColorsUsed = IEGetLE32(info + 32);
        // A count above 256 counts as not given; e.g. an 8-bit file with 0 reads 256 entries, a
        // 24-bit file with 0 reads none.
        if (H.ColorsUsed > 256) H.ColorsUsed = 0;
        if (H.ColorsUsed == 0 && H.BitCount <= 8) H.ColorsUsed = 1u << H.BitCount;
        if (H.Compression == kBitFields) {
            // Headers of 52 bytes and more (V4, V5) hold the masks themselves; after the 40-byte header
            // they come first in the colour table.
            uint8_t masks[12];
            if (H.HeaderSize >= 52)
                std::memcpy(masks, info + 40, 12);
            else if (!In.Read(masks, 12))
                return false;
            for (int32_t i = 0; i < 3; ++i)
                H.Masks[i] = IEGetLE32(masks + 4 * i);
        }
        return ReadPalette(int32_t(H.ColorsUsed), 4);
    }

    bool ReadOs2Header(uint8_t* Info) {
        if (!In.Read(Info + 4, 8)) return false;
        Params.BMP_Version = ioBMP_BMOS2V1;
        // The 12-byte header has 16-bit sides and no compression field, so Compression stays 0.
        H.Width = IEGetLE16(Info + 4);
        H.Height = IEGetLE16(Info + 6);
        H.BitCount = IEGetLE16(Info + 10);
        // Above 8 bits there is no palette; otherwise the full 2^BitCount entries of 3 bytes each.
        return H.BitCount > 8 || ReadPalette(1 << H.BitCount, 3);
    }

    bool ReadPalette(int32_t Count, int32_t EntrySize) {
        // Both callers pass at most 256 entries, so each one also lands in Palette.
        if (Count == 0) return true;
        std::vector<uint8_t> entries(size_t(Count) * size_t(EntrySize));
        if (!In.Read(entries.data(), int64_t(entries.size()))) return false;
        TRGB* map = Params.NewColorMap(Count);
        for (int32_t i = 0; i < Count; ++i) {
            const uint8_t* e = &entries[size_t(i) * size_t(EntrySize)];
            // The first three bytes of an entry are taken in file order; the fourth byte of a
            // 4-byte entry is not used.
            map[i] = TRGB{e[0], e[1], e[2]};
            if (i < 256) Palette[size_t(i)] = map[i];
        }
        return true;
    }

    void FillParams() {
        Params.Width = H.Width;
        Params.Height = H.Height;
        const bool os2v1 = H.HeaderSize == 12;
        // The OS/2 version 1 header has no resolution fields, so the screen's dpi are used.
        Params.DpiX = os2v1 ? gSystemDPIX : PpmToDpi(H.PpmX, gSystemDPIX);
        Params.DpiY = os2v1 ? gSystemDPIY : PpmToDpi(H.PpmY, gSystemDPIY);
        Params.BMP_Compression =
            H.Compression == kRle8 || H.Compression == kRle4 ? ioBMP_RLE : ioBMP_UNCOMPRESSED;
        // Example: 16 bits gives 5 bits per sample, 24 and 32 give 8, each with 3 samples; up to 8
        // bits one index is the sample.
        Params.BitsPerSample = H.BitCount <= 8 ? H.BitCount : H.BitCount == 16 ? 5 : 8;
        Params.SamplesPerPixel = H.BitCount <= 8 ? 1 : 3;
    }

    bool Supported() const {
        // Each depth with the compressions this reader decodes; any other depth or compression
        // aborts the read.
        switch (H.BitCount) {
        case 1:
        case 24:
            return H.Compression == 0;
        case 4:
            return H.Compression == 0 || H.Compression == kRle4;
        case 8:
            return H.Compression == 0 || H.Compression == kRle8;
        case 16:
        case 32:
            return H.Compression == 0 || H.Compression == kBitFields;
        default:
            return false;
        }
    }

    // A 1-bit picture stays 1-bit when its palette is black and white (in either order); any other two
    // colours make it a colour picture.
    bool Allocate(int32_t DataSize) {
        const TRGB black = CreateRGB(0, 0, 0), white = CreateRGB(255, 255, 255);
        if (H.BitCount == 1 && Params.ColorMapCount >= 2) {
            // Invert marks a white-first palette; OneBit holds for either black-and-white order.
            Invert = Palette[0] == white && Palette[1] == black;
            OneBit = Invert || (Palette[0] == black && Palette[1] == white);
        }
        const int32_t bits = OneBit ? 1 : 24;
        const int64_t pictureRow = IERowLen64(H.Width, bits), fileRow = FileRowLen();
        const bool rle = H.Compression == kRle8 || H.Compression == kRle4;
        RleSize = RleLength(DataSize);
        const int64_t available = rle ? RleSize : In.GetSize() - In.GetPosition();
        // For uncompressed data the ratio of picture row to file row, plus one; e.g. an 8-bit file
        // row of 100 bytes against a 24-bit row of 300 gives 4.
        const int64_t expansion = rle ? platform::detail::kMaxRleExpansion : pictureRow / fileRow + 1;
        return IEDeclaredSizeFits(H.Width, H.Height, bits, available, expansion) &&
               IEAllocateForReading(Bitmap, H.Width, H.Height, OneBit ? ie1g : ie24RGB);
    }

    int64_t FileRowLen() const { return IERowLen64(H.Width, H.BitCount); }

    // Bytes of run-length data after the headers, by the data size when the caller knows it.
    int64_t RleLength(int32_t DataSize) {
        const int64_t here = In.GetPosition();
        // here - Start is the length of headers and palette, measured after Run has moved to the
        // pixel data.
        return platform::detail::RleDataLength(DataSize >= 1 ? DataSize : H.FileSize, here - Start,
                                               H.ImageSize, In.GetSize() - here);
    }

    // Bottom-up files store the last row first: with a height of 10, file row 0 is picture row 9.
    int32_t PictureRow(int32_t FileRow) const { return H.TopDown ? FileRow : H.Height - 1 - FileRow; }

    bool DecodeRows() {
        const int64_t fileRow = FileRowLen();
        Line.resize(size_t(fileRow));
        int32_t done = 0;
        for (; done < H.Height && !IEAborting(Progress); ++done) {
            auto* row = static_cast<uint8_t*>(Bitmap->GetScanLine(PictureRow(done)));
            // 24-bit rows are read straight into the scanline; other depths go through Line and
            // ConvertRow.
            if (H.BitCount == 24) {
                In.Read(row, fileRow);
            } else {
                In.Read(Line.data(), fileRow);
                ConvertRow(row);
            }
            IEProgressStep(Progress);
            // A short read ends the loop; the short row counts as done with what was read, and
            // every row after it is cleared.
            if (In.GetShort()) {
                ++done;
                break;
            }
        }
        for (int32_t i = done; i < H.Height; ++i)
            IEClearRows(Bitmap, PictureRow(i), PictureRow(i));
        // False when rows are missing, the last read fell short, or the read was aborted.
        return done == H.Height && !In.GetShort();
    }

    void ConvertRow(uint8_t* Row) {
        const uint8_t* src = Line.data();
        auto* px = reinterpret_cast<TRGB*>(Row);
        const int32_t w = H.Width;
        switch (H.BitCount) {
        case 1:
            if (!OneBit) return IEIndicesToRGB(src, 1, w, Palette.data(), px);
            // Packed bits are copied as they are, a white-first palette inverted, so in the
            // picture a set bit is white for either file order.
            for (int32_t i = 0; i < (w + 7) / 8; ++i)
                Row[i] = Invert ? uint8_t(~src[i]) : src[i];
            break;
        case 4:
        case 8:
            IEIndicesToRGB(src, H.BitCount, w, Palette.data(), px);
            break;
        case 16:
            ConvertMasked(px, 2);
            break;
        case 32:
            if (H.Compression == kBitFields)
                ConvertMasked(px, 4);
            else
                IEBGRAToRGB(src, w, px, nullptr);
            break;
        }
    }

    void ConvertMasked(TRGB* Px, int32_t Bytes) {
        const Channel red(H.Masks[0]), green(H.Masks[1]), blue(H.Masks[2]);
        const uint8_t* src = Line.data();
        for (int32_t x = 0; x < H.Width; ++x, src += Bytes) {
            // Each pixel is a little-endian 16- or 32-bit value split by the three masks.
            const uint32_t v = Bytes == 2 ? IEGetLE16(src) : IEGetLE32(src);
            Px[x] = CreateRGB(red(v), green(v), blue(v));
        }
    }

    // Pixels that no code reaches stay black. True when the data ends the picture (end of bitmap, or the
    // end of the top row) before it runs out.
    bool DecodeRle() {
        // Every row is cleared first, since the codes may skip pixels or end early.
        IEClearRows(Bitmap, 0, H.Height - 1);
        std::vector<uint8_t> data(static_cast<size_t>(RleSize));
        In.Read(data.data(), RleSize);
        int32_t rowY = -1;
        TRGB* row = nullptr;
        auto put = [&](int32_t x, int32_t y, uint8_t Index) {
            // The scanline is fetched again only when the row changes; rowY starts at -1 so the
            // first pixel always fetches.
            if (y != rowY) row = static_cast<TRGB*>(Bitmap->GetScanLine(PictureRow(rowY = y)));
            // An index byte is at most 255, within the 256-entry Palette.
            row[x] = Palette[Index];
        };
        auto rowDone = [&] {
            IEProgressStep(Progress);
            // Returning false stops the expansion once the read is aborted.
            return !IEAborting(Progress);
        };
        return platform::detail::ExpandRle(data.data(), data.size(), H.Compression == kRle8, H.Width,
                                           H.Height, put, rowDone) == platform::detail::TRleEnd::Picture;
    }

    TIEBufferedReader In;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    int64_t Start;
    BmpHeader H;
    // Indices past the file's palette read black.
    std::array<TRGB, 256> Palette{};
    bool OneBit = false;
    // Set only for a black-and-white 1-bit picture whose first palette entry is white.
    bool Invert = false;
    int64_t RleSize = 0;
    std::vector<uint8_t> Line;
};

} // namespace

void BMPReadStream(TStream* Stream, TIEBitmap* Bitmap, int32_t BitmapDataSize, TIOParamsVals& IOParams,
                   TProgressRec& Progress, bool Preview) {
    // A temporary reader: each call parses from the stream's current position.
    BmpReader(Stream, Bitmap, IOParams, Progress).Run(BitmapDataSize, Preview);
}
