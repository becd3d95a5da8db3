// Reading one frame of a GIF and writing a one-frame GIF. The LZW data go through the decoder and encoder
// hooks of the parameters (or the global ones); the frame edits live in Giffilter_edit.cpp and share the
// block helpers of Giffilter_blocks.h.
#include "imageio/Giffilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imagecore/iemask.h"
#include "imagecore/ieutils.h"
#include "imageio/Giffilter_blocks.h"
#include "imageio/Giflzw.h"
#include "imageio/IOParamsVals.h"
#include "imageio/ieformats.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/ZeroedBlock.h"
#include "platform/vcl/Graphics.h"

using namespace imageio::gif;

namespace {

// An LZW code of 12 bits yields at most 4096 indices, so no frame holds more than about 2731 pixels per
// byte of data; a frame that claims more than its file could carry, or more than the cap, is refused
// before anything is allocated.
constexpr int64_t kMaxPixelsPerByte = 2731;
constexpr int64_t kMaxFramePixels = kMaxPixels;

bool FrameSizeFits(int32_t Width, int32_t Height, int64_t BytesLeft) {
    const int64_t pixels = int64_t(Width) * Height;
    return pixels <= kMaxFramePixels && pixels <= BytesLeft * kMaxPixelsPerByte + 4096;
}

class GifReader {
  public:
    GifReader(TStream* AStream, TIEBitmap* ABitmap, int32_t& ANumImages, TIOParamsVals& AParams,
              TProgressRec& AProgress, bool APreview, TIEMask*& AMask, bool ANoMask)
        : Stream(AStream), Bitmap(ABitmap), NumImages(ANumImages), Params(AParams), Progress(AProgress),
          Preview(APreview), Mask(AMask), NoMask(ANoMask) {}

    void Run() {
        if (!ReadScreen()) return IESetAborting(Progress);
        if (AtEnd(Stream)) IESetAborting(Progress);
        NumImages = 0;
        while (!IEAborting(Progress)) {
            const int32_t b = ReadByte(Stream);
            if (b < 0 || b == kTrailer || AtEnd(Stream)) break;
            if (b == kExtension)
                ReadExtension();
            else if (b == kImage && !ReadImage())
                break;
        }
        Params.GIF_ImageCount = NumImages;
        // A frame index the file does not reach must not leave the previous picture reported as loaded.
        if (!Found) IESetAborting(Progress);
        if (!IEAborting(Progress)) ReportPercent(Progress, 100);
    }

  private:
    bool ReadScreen() {
        if (!Screen.Read(Stream)) return false;
        Params.GIF_Version.assign(reinterpret_cast<const char*>(Screen.Bytes), 6);
        Params.GIF_WinWidth = Screen.Width();
        Params.GIF_WinHeight = Screen.Height();
        Params.GIF_Ratio = Screen.Bytes[12];
        Params.DpiX = gSystemDPIX;
        Params.DpiY = gSystemDPIY;
        Params.SamplesPerPixel = 1;
        if (Screen.HasTable()) {
            ReadColorTable(Stream, GlobalTable, Screen.TableBits());
            Params.GIF_Background = GlobalTable[Screen.Bytes[11]];
        }
        return true;
    }

    void ReadExtension() {
        const int32_t label = ReadByte(Stream);
        if (label == kControlLabel && NumImages == Params.GIF_ImageIndex)
            Control = ReadControl(Stream);
        else if (label == kCommentLabel)
            ReadComment(Stream, *Params.GIF_Comments);
        else if (label >= 0)
            SkipSubBlocks(Stream);
    }

    // False when the descriptor is cut short (the file ends there).
    bool ReadImage() {
        TImageDescriptor d;
        if (!d.Read(Stream)) return false;
        TColorTable local{};
        if (d.HasTable()) ReadColorTable(Stream, local, d.TableBits());
        if (NumImages != Params.GIF_ImageIndex)
            SkipImageData(Stream);
        else
            ReadFrame(d, d.HasTable() ? local : GlobalTable,
                      d.HasTable() ? d.TableBits() : Screen.TableBits());
        ++NumImages;
        return true;
    }

    void ReadFrame(const TImageDescriptor& d, const TColorTable& Table, int32_t Bits) {
        ReportPercent(Progress, 30);
        if (IEAborting(Progress)) return;
        if (d.Width() == 0 || d.Height() == 0) return IESetAborting(Progress);
        Params.GIF_TranspColor = Table[Control.TransparentIndex];
        Params.GIF_XPos = d.Left();
        Params.GIF_YPos = d.Top();
        Params.Width = d.Width();
        Params.Height = d.Height();
        Params.GIF_DelayTime = Control.Delay;
        Params.GIF_FlagTranspColor = (Control.Packed & 1) != 0;
        Params.GIF_Interlaced = d.Interlaced();
        if (Preview) {
            SkipImageData(Stream);
        } else {
            if (!Decode(d, Table, Bits)) return IESetAborting(Progress);
            ReportPercent(Progress, 70);
            if (IEAborting(Progress)) return;
        }
        Params.BitsPerSample = Bits;
        std::copy_n(Table.begin(), 1 << Bits, Params.NewColorMap(1 << Bits));
        Found = true;
    }

    // Our decoder hands over each row as it is decoded, straight into the picture; another decoder fills
    // a buffer of the whole frame's indices first.
    bool Decode(const TImageDescriptor& d, const TColorTable& Table, int32_t Bits) {
        const TGIFLZWDecompFunc decode =
            Params.GIF_LZWDecompFunc ? Params.GIF_LZWDecompFunc : DefGIF_LZWDECOMPFUNC;
        const int32_t w = d.Width(), h = d.Height();
        if (!decode) return false;
        const int64_t start = Stream->GetPosition();
        if (!FrameSizeFits(w, h, Stream->GetSize() - start) || !StartPicture(w, h, Table, Bits)) return false;
        const auto putRow = [&](int32_t y, const uint8_t* Indices) { PutRow(y, w, Indices); };
        if (decode == GIFLZWDecompress) {
            GIFLZWDecompressRows(Stream, h, w, d.Interlaced(), putRow);
        } else {
            TZeroedBlock indices(size_t(w) * size_t(h));
            if (!indices) return false;
            decode(Stream, h, w, d.Interlaced(), indices.get());
            for (int32_t y = 0; y < h; ++y)
                putRow(y, indices.get() + size_t(y) * size_t(w));
        }
        return Stream->GetPosition() != start;
    }

    // Every row is written as it comes, so the picture's memory is not cleared first. A mask handed in
    // must cover the new picture; otherwise one is made only when a transparent pixel turns up.
    bool StartPicture(int32_t w, int32_t h, const TColorTable& Table, int32_t Bits) {
        Colours = &Table;
        BlackWhite = Bits == 1 && Table[0] == TRGB{0, 0, 0} && Table[1] == TRGB{255, 255, 255};
        if (!IEAllocateForReading(Bitmap, w, h, BlackWhite ? ie1g : ie24RGB, true)) return false;
        if (!NoMask && Mask) OpaqueMask(w, h);
        return true;
    }

    void PutRow(int32_t y, int32_t w, const uint8_t* Indices) {
        if (BlackWhite)
            PackRow(Indices, w, static_cast<uint8_t*>(Bitmap->GetScanLine(y)));
        else
            MapRow(Indices, w, *Colours, static_cast<TRGB*>(Bitmap->GetScanLine(y)));
        if (!NoMask && Params.GIF_FlagTranspColor) MaskRow(y, w, Indices);
    }

    // Index 1 is the white entry; any other index (also those past the two entries) is black.
    static void PackRow(const uint8_t* Src, int32_t Width, uint8_t* Dst) {
        for (int32_t x = 0; x < Width; x += 8) {
            uint8_t byte = 0;
            for (int32_t i = 0; i < 8 && x + i < Width; ++i)
                byte |= uint8_t((Src[x + i] == 1) << (7 - i));
            Dst[x >> 3] = byte;
        }
    }
    static void MapRow(const uint8_t* Src, int32_t Width, const TColorTable& Table, TRGB* Dst) {
        for (int32_t x = 0; x < Width; ++x)
            Dst[x] = Table[Src[x]];
    }

    void OpaqueMask(int32_t w, int32_t h) {
        if (!Mask) Mask = new TIEMask();
        Mask->AllocateBits(w, h, 8);
        Mask->Fill(255);
    }

    void MaskRow(int32_t y, int32_t w, const uint8_t* Indices) {
        const uint8_t transparent = Control.TransparentIndex;
        const auto* first = static_cast<const uint8_t*>(std::memchr(Indices, transparent, size_t(w)));
        if (!first) return;
        if (!Mask) OpaqueMask(w, Bitmap->GetHeight());
        uint8_t* row = Mask->GetScanLine(y);
        for (int32_t x = int32_t(first - Indices); x < w; ++x)
            if (Indices[x] == transparent) row[x] = 0;
        Mask->SetFull(false);
    }

    TStream* Stream;
    TIEBitmap* Bitmap;
    int32_t& NumImages;
    TIOParamsVals& Params;
    TProgressRec& Progress;
    bool Preview;
    TIEMask*& Mask;
    bool NoMask;

    TScreenDescriptor Screen;
    TColorTable GlobalTable{};
    TGraphicControl Control;
    bool Found = false;
    const TColorTable* Colours = nullptr;
    bool BlackWhite = false;
};

} // namespace

void ReadGifStream(TStream* Stream, TIEBitmap* Bitmap, int32_t& NumImages, TIOParamsVals& IOParams,
                   TProgressRec& Progress, bool Preview, TIEMask*& Mask, bool NoMask) {
    NumImages = 0;
    ReportPercent(Progress, 0);
    if (IEAborting(Progress)) return;
    GifReader(Stream, Bitmap, NumImages, IOParams, Progress, Preview, Mask, NoMask).Run();
}

void ReadGif(const std::string& FileName, TIEBitmap* Bitmap, int32_t& NumImages, TIOParamsVals& IOParams,
             TProgressRec& Progress, TIEMask*& Mask, bool NoMask) {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    ReadGifStream(&file, Bitmap, NumImages, IOParams, Progress, false, Mask, NoMask);
}

void WriteGifStream(TStream* Stream, TIEBitmap* Bitmap, TIOParamsVals& IOParams, TProgressRec& Progress) {
    ReportPercent(Progress, 0);
    if (IEAborting(Progress)) return;
    TPreparedFrame frame;
    if (!PrepareFrame(Bitmap, IOParams.BitsPerSample, false, frame)) return IESetAborting(Progress);
    ReportPercent(Progress, 30);
    if (IEAborting(Progress)) return;
    // The extensions below need GIF89a, whatever version the picture was read from. The logical screen
    // holds the frame at its position.
    const int32_t b = frame.Bits;
    Bytes head{'G', 'I', 'F', '8', '9', 'a'};
    PutWord(head, frame.Width + std::clamp(IOParams.GIF_XPos, 0, 0xFFFF));
    PutWord(head, frame.Height + std::clamp(IOParams.GIF_YPos, 0, 0xFFFF));
    head.insert(head.end(),
                {uint8_t(0x80 | (b - 1) << 4 | (b - 1)), uint8_t(frame.IndexOf(IOParams.GIF_Background)), 0});
    const Bytes table = ColorTableBytes(frame.Palette, b);
    head.insert(head.end(), table.begin(), table.end());
    const Bytes frameHead = FrameHead(frame, IOParams, false);
    head.insert(head.end(), frameHead.begin(), frameHead.end());
    WriteAll(Stream, head, Progress);
    ReportPercent(Progress, 70);
    if (IEAborting(Progress)) return;
    if (!EncodeFrame(Stream, frame, IOParams)) return IESetAborting(Progress);
    Bytes tail = CommentExtensions(*IOParams.GIF_Comments);
    tail.push_back(uint8_t(kTrailer));
    WriteAll(Stream, tail, Progress);
    if (!IEAborting(Progress)) ReportPercent(Progress, 100);
}

// The file is written beside the target and replaces it only when the whole GIF was written.
void WriteGif(const std::string& FileName, TIEBitmap* Bitmap, TIOParamsVals& IOParams,
              TProgressRec& Progress) {
    WithAbortFlag(Progress, [&](TProgressRec& p) {
        platform::detail::TReplacingFile target(FileName);
        {
            TFileStream file(target.GetTempName(), fmOpenWrite);
            WriteGifStream(&file, Bitmap, IOParams, p);
        }
        if (!IEAborting(p)) target.Commit();
    });
}
