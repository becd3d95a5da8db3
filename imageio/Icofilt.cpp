/*
 * Reads icon and cursor files into a bitmap, and tells whether a stream looks like one. The try
 * functions check the 6-byte header and every 16-byte directory entry, then put the stream back.
 * The read functions run an IconReader. It picks the entry named by ICO_ImageIndex or
 * CUR_ImageIndex. An embedded PNG goes to the PNG reader. Otherwise it reads the 40-byte bitmap
 * header, the palette, the colour (XOR) bitmap and the AND bitmap, filling the parameters and,
 * unless NoAlpha, a transparency mask. An icon stream starting with "BM" goes whole to the BMP
 * reader.
 */
#include "imageio/Icofilt.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemask.h"
#include "imagecore/iepixel.h"
#include "imagecore/ieutils.h"
#include "imageio/Bmpfilt.h"
#include "imageio/IOParamsVals.h"
#include "imageio/pngfilt.h"
#include "platform/rtl/Classes.h"

namespace {

constexpr uint16_t kIcon = 1, kCursor = 2;

bool TryIconStream(TStream* Stream, uint16_t Type) {
    const int64_t start = Stream->GetPosition();
    bool ok = false;
    uint8_t head[6];
    // More than 22 bytes must follow the start: the 6-byte header plus one 16-byte entry. The
    // first word must be 0, the second the wanted type (1 icon, 2 cursor), and the count above 0.
    if (Stream->GetSize() - start > 22 && Stream->Read(head, 6) == 6 && IEGetLE16(head) == 0 &&
        IEGetLE16(head + 2) == Type && IEGetLE16(head + 4) > 0) {
        const int32_t count = IEGetLE16(head + 4);
        ok = true;
        for (int32_t i = 0; i < count && ok; ++i) {
            uint8_t e[16];
            const uint32_t after = uint32_t(6 + 16 * (i + 1));
            // Each entry needs a zero fourth byte, a non-zero image size, and an image offset no
            // lower than the end of the entries read so far. So the first entry's offset must be
            // at least 22, the second's at least 38.
            ok = Stream->Read(e, 16) == 16 && e[3] == 0 && IEGetLE32(e + 8) > 0 && IEGetLE32(e + 12) >= after;
        }
    }
    // The position is restored whether or not the stream matched.
    Stream->SetPosition(start);
    return ok;
}

int32_t PpmToDpi(int32_t PixelsPerMetre, int32_t Screen) {
    // Pixels per metre to dots per inch: 3780 gives 3780 / 100 * 2.54 = 96.01, rounded to 96. A
    // value of 0 or below takes the screen's value.
    return PixelsPerMetre > 0 ? int32_t(Round(PixelsPerMetre / 100.0 * 2.54)) : Screen;
}

bool IsPngSignature(const uint8_t* b) { return std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0; }

// One entry of an icon or cursor directory, decoded into the bitmap with its AND mask (or, at 32 bits,
// its alpha) as transparency.
class IconReader {
  public:
    IconReader(TStream* AStream, TIEBitmap* ABitmap, TIOParamsVals& AParams, TProgressRec& AProgress,
               TIEMask*& AMask, bool ANoAlpha, bool ACursor)
        : Stream(AStream), Bitmap(ABitmap), Params(AParams), Progress(AProgress), Mask(AMask),
          NoAlpha(ANoAlpha), Cursor(ACursor), Start(AStream->GetPosition()) {}

    void Run(bool Preview) {
        uint8_t head[6];
        if (Stream->Read(head, 6) != 6) return IESetAborting(Progress);
        if (!Cursor && head[0] == 'B' && head[1] == 'M') {
            Stream->SetPosition(Start);
            const int64_t size = Stream->GetSize() - Start;
            // The rest of the stream, capped at INT32_MAX bytes, is passed as the size the BMP
            // reader may use.
            return BMPReadStream(Stream, Bitmap, int32_t(std::min<int64_t>(size, INT32_MAX)), Params,
                                 Progress, Preview);
        }
        // A directory without entries holds no picture; an index outside a directory changes nothing.
        const int32_t index = Cursor ? Params.CUR_ImageIndex : Params.ICO_ImageIndex,
                      count = IEGetLE16(head + 4);
        if (count == 0) return IESetAborting(Progress);
        if (index < 0 || index >= count) return;
        // Entries follow the 6-byte header at 16 bytes each, so index 2 sits at Start + 38.
        Stream->SetPosition(Start + 6 + 16 * int64_t(index));
        if (Stream->Read(Entry, 16) != 16) return IESetAborting(Progress);
        if (Cursor) {
            // A cursor keeps its hot spot in bytes 4 to 7 of the entry, where an icon keeps its
            // planes and bit count.
            Params.CUR_XHotSpot = IEGetLE16(Entry + 4);
            Params.CUR_YHotSpot = IEGetLE16(Entry + 6);
        }
        Stream->SetPosition(Start + IEGetLE32(Entry + 12));
        const int32_t got = Stream->Read(Info, 40);
        // Eight bytes are enough to recognise a PNG; a bitmap image needs its full 40-byte header.
        if (got >= 8 && IsPngSignature(Info)) return ReadPng(Preview);
        if (got != 40 || !ReadHeaderParams()) return IESetAborting(Progress);
        // A preview stops once the parameters are filled, before any pixel data is read.
        if (Preview) return;
        Decode();
    }

  private:
    // Icons whose image is a PNG stream go through the PNG reader; without alpha their transparency is
    // laid over the icon background.
    void ReadPng(bool Preview) {
        // Reading the header moved the stream, so it goes back to the image's offset for the PNG
        // reader.
        Stream->SetPosition(Start + IEGetLE32(Entry + 12));
        // The icon or cursor background stands in for PNG_Background during this read; the
        // caller's value is put back after it.
        const TRGB saved = Params.PNG_Background;
        Params.PNG_Background = Background();
        ReadPNGStream(Stream, Bitmap, Params, Progress, Preview, Mask, NoAlpha);
        Params.PNG_Background = saved;
        // As on the bitmap path, a cursor reports one sample per pixel.
        if (Cursor) Params.SamplesPerPixel = 1;
    }

    TRGB Background() const { return Cursor ? Params.CUR_Background : Params.ICO_Background; }

    bool ReadHeaderParams() {
        // Bytes 24 and 28 of the header hold pixels per metre.
        Params.DpiX = PpmToDpi(int32_t(IEGetLE32(Info + 24)), gSystemDPIX);
        Params.DpiY = PpmToDpi(int32_t(IEGetLE32(Info + 28)), gSystemDPIY);
        const int32_t entryColours = Entry[2], headerBits = IEGetLE16(Info + 14);
        // Bits comes from the header's bit count when non-zero. Failing that it comes from an icon
        // entry's bit count (a cursor's entry holds the hot spot there), then from the entry's
        // colour count. With none of these the image is refused.
        Bits = Cursor ? 0 : IEGetLE16(Entry + 6);
        if (headerBits) Bits = headerBits;
        if (!Bits) {
            if (!entryColours) return false;
            Bits = _NColToBitsPixel(entryColours);
        }
        if (Bits <= 8) {
            // A cursor's directory counts its colours, an icon's header may; neither is taken past what
            // the depth can index.
            const int32_t cursorColours = entryColours == 255 ? 256 : entryColours;
            const uint32_t used = IEGetLE32(Info + 32);
            // At 8 bits, for example, a cursor entry of 16 colours gives 16, and 255 is read as
            // 256. An icon header with 0 colours used keeps all 256. Colours never exceeds 1 <<
            // Bits, so it is at most 256.
            Colours = 1 << Bits;
            if (Cursor && entryColours != 0) Colours = std::min(Colours, cursorColours);
            if (!Cursor && used > 0) Colours = int32_t(std::min<uint32_t>(uint32_t(Colours), used));
        }
        // Icons deeper than 8 bits report 8 bits by 3 samples. Cursors report their depth as one
        // sample, so a 32-bit cursor gives 32 and 1.
        Params.BitsPerSample = Cursor || Bits <= 8 ? Bits : 8;
        Params.SamplesPerPixel = Cursor || Bits <= 8 ? 1 : 3;
        ChooseSize();
        if (Width < 1 || Height < 1) return false;
        // An earlier image's palette is dropped before this one's is read. Width and Height reach
        // the parameters only when the whole header has passed.
        Params.FreeColorMap();
        if (Bits <= 8 && !ReadPalette()) return false;
        Params.Width = Width;
        Params.Height = Height;
        return true;
    }

    // The directory's bytes give the size (0 means the header's); for icons a header that disagrees with
    // a non-zero width byte wins when its sides are plausible.
    void ChooseSize() {
        const int32_t headerWidth = int32_t(IEGetLE32(Info + 4)),
                      headerHeight = int32_t(IEGetLE32(Info + 8)) / 2;
        Width = Entry[0] ? Entry[0] : headerWidth;
        Height = Entry[1] ? Entry[1] : headerHeight;
        // For example, an icon entry of 32 with a 48 by 96 header is read as 48 by 48. A zero
        // entry byte always defers to the header.
        if (!Cursor && Entry[0] && Entry[0] != headerWidth && headerWidth > 0 && headerWidth < 2048 &&
            headerHeight > 0 && headerHeight < 1024) {
            Width = headerWidth;
            Height = headerHeight;
        }
    }

    bool ReadPalette() {
        std::vector<uint8_t> entries(size_t(Colours) * 4);
        // The palette directly follows the 40-byte header at four bytes per entry. The first three
        // bytes form the colour in file order; the fourth is dropped.
        if (Stream->Read(entries.data(), int32_t(entries.size())) != int32_t(entries.size())) return false;
        TRGB* map = Params.NewColorMap(Colours);
        for (int32_t i = 0; i < Colours; ++i) {
            map[i] = TRGB{entries[size_t(i) * 4], entries[size_t(i) * 4 + 1], entries[size_t(i) * 4 + 2]};
            if (i < 256) Palette[size_t(i)] = map[i];
        }
        return true;
    }

    bool Supported() const { return Bits == 1 || Bits == 4 || Bits == 8 || Bits == 24 || Bits == 32; }

    void Decode() {
        const int64_t xorRow = IERowLen64(Width, Bits), andRow = IERowLen64(Width, 1);
        const int64_t available = Stream->GetSize() - Stream->GetPosition();
        const TRGB black = CreateRGB(0, 0, 0), white = CreateRGB(255, 255, 255);
        // A 1-bit black-then-white palette lets the bitmap be 1-bit and take the file's bits as
        // they are; anything else becomes 24-bit RGB.
        OneBit = Bits == 1 && Palette[0] == black && Palette[1] == white;
        if (!Supported() || !IEDeclaredSizeFits(Width, Height, 24, available, 24 / Bits + 1) ||
            !IEAllocateForReading(Bitmap, Width, Height, OneBit ? ie1g : ie24RGB))
            return IESetAborting(Progress);
        // The mask starts fully opaque (255). A null Mask is replaced by a new one, which reaches
        // the caller through the reference.
        if (!NoAlpha) {
            if (!Mask) Mask = new TIEMask();
            Mask->AllocateBits(Width, Height, 8);
            Mask->Fill(255);
            Mask->SetFull(false);
        }
        // Both buffers start zeroed. A 32-bit image reads no AND bitmap, and a short read leaves
        // the remainder zero, so those pixels count as opaque.
        std::vector<uint8_t> xorData(size_t(xorRow * Height)), andData(size_t(andRow * Height));
        // Pixels are decoded even when data ran short; only afterwards is the read marked as
        // aborting.
        const bool complete = ReadAll(xorData) && (Bits == 32 || ReadAll(andData));
        for (int32_t fileRow = 0; fileRow < Height; ++fileRow) {
            // Rows are stored bottom-up: file row 0 is the picture's last row.
            const int32_t y = Height - 1 - fileRow;
            DecodeRow(&xorData[size_t(fileRow * xorRow)], &andData[size_t(fileRow * andRow)],
                      static_cast<uint8_t*>(Bitmap->GetScanLine(y)),
                      NoAlpha ? nullptr : Mask->GetScanLine(y));
        }
        if (!complete) IESetAborting(Progress);
    }

    // What the stream lacks stays zero.
    bool ReadAll(std::vector<uint8_t>& Data) {
        const int64_t size = int64_t(Data.size());
        int64_t got = 0;
        while (got < size) {
            const int32_t n =
                Stream->Read(Data.data() + got, int32_t(std::min<int64_t>(size - got, 1 << 30)));
            if (n <= 0) return false;
            got += n;
        }
        return true;
    }

    // A pixel is transparent where its AND bit is set: it takes the background colour and alpha 0. A
    // 1-bit picture keeps its bits, where transparent xor-ed with 1 on a white background (transparent
    // pixels white, inverting ones black) and kept on any other. 32-bit pixels carry their own alpha.
    void DecodeRow(const uint8_t* Xor, const uint8_t* And, uint8_t* Row, uint8_t* Alpha) {
        const TRGB background = Background();
        const bool whiteBackground = background == CreateRGB(255, 255, 255);
        auto* px = reinterpret_cast<TRGB*>(Row);
        // A 32-bit row carries its own alpha, so the AND bitmap is not consulted.
        if (Bits == 32) return IEBGRAToRGB(Xor, Width, px, Alpha);
        if (OneBit) std::memcpy(Row, Xor, size_t((Width + 7) / 8));
        for (int32_t x = 0; x < Width; ++x) {
            const bool transparent = _GetPixelbw(And, x) != 0;
            if (transparent && Alpha) Alpha[x] = 0;
            if (OneBit) {
                if (transparent)
                    _SetPixelbw(Row, x, _GetPixelbw(Xor, x) ? !whiteBackground : whiteBackground);
            } else if (transparent) {
                px[x] = background;
            } else if (Bits == 24) {
                // Three bytes per pixel in file order: pixel 2 takes bytes 6 to 8.
                px[x] = TRGB{Xor[x * 3], Xor[x * 3 + 1], Xor[x * 3 + 2]};
            } else {
                px[x] = Palette[size_t(IEPaletteIndex(Xor, Bits, x))];
            }
        }
    }

    TStream* Stream;
    TIEBitmap* Bitmap;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    TIEMask*& Mask;
    bool NoAlpha;
    bool Cursor;
    int64_t Start;
    // The chosen directory entry and the 40-byte bitmap header, kept for the later steps.
    uint8_t Entry[16] = {};
    uint8_t Info[40] = {};
    int32_t Bits = 0;
    int32_t Colours = 0;
    int32_t Width = 0, Height = 0;
    bool OneBit = false;
    // Indices past the file's palette read black.
    std::array<TRGB, 256> Palette{};
};

} // namespace

void ICOReadStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, bool Preview,
                   TProgressRec& Progress, TIEMask*& Mask, bool NoAlpha) {
    // Mask may come in null.
    IconReader(Stream, Bitmap, IOParams, Progress, Mask, NoAlpha, false).Run(Preview);
}

void CURReadStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, bool Preview,
                   TProgressRec& Progress, TIEMask*& Mask, bool NoAlpha) {
    IconReader(Stream, Bitmap, IOParams, Progress, Mask, NoAlpha, true).Run(Preview);
}

// Both leave the stream position as it was.
bool ICOTryStream(TStream* Stream) { return TryIconStream(Stream, kIcon); }
bool CURTryStream(TStream* Stream) { return TryIconStream(Stream, kCursor); }
