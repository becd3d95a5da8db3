/*
 * Reads and writes the byte-level pieces of a GIF stream: descriptors kept as raw bytes and
 * decoded by accessors, colour tables expanded to 256 entries, sub-block chains skipped or copied
 * or turned into comment lines, and comment lines split back into sub-blocks. Writing a frame
 * starts with PrepareFrame, which fills a TPreparedFrame with a palette and one index per pixel.
 * FrameHead and EncodeFrame then read that frame, and IndexOf relies on the quantizer PrepareFrame
 * left in it for frames of more than one bit. WriteAll turns a short write into the abort flag of
 * the progress record.
 */
#include "imageio/Giffilter_blocks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"
#include "imagecore/ieutils.h"
#include "imageio/IOParamsVals.h"
#include "imageio/ieformats.h"
#include "platform/rtl/Classes.h"

namespace imageio::gif {

namespace {

bool ReadExact(TStream* Stream, uint8_t* Buffer, int32_t Count) {
    return Stream->Read(Buffer, Count) == Count;
}

// Each pixel's bit becomes index 0 or 1; PrepareFrame has set palette entries 0 and 1 before this
// runs.
void IndicesFrom1Bit(TIEBitmap* Picture, TPreparedFrame& f) {
    for (int32_t y = 0; y < f.Height; ++y) {
        const auto* row = static_cast<const uint8_t*>(Picture->GetScanLine(y));
        uint8_t* dst = f.Indices.data() + size_t(y) * size_t(f.Width);
        for (int32_t x = 0; x < f.Width; ++x)
            dst[x] = _GetPixelbw(row, x) ? 1 : 0;
    }
}

// Neighbouring pixels often share a colour, so the last answer of the quantizer is kept.
void IndicesFromQuantizer(TIEBitmap* Picture, TPreparedFrame& f) {
    // The quantizer stays in the frame so IndexOf can later map the transparent colour into the
    // same palette of 1 << Bits entries, e.g. 16 for 4 bits.
    f.Quantizer = std::make_unique<TIEQuantizer>(Picture, f.Palette.data(), 1 << f.Bits, -1, 0);
    TRGB last{};
    // The starting colour's index is looked up once, so leading pixels equal to it need no lookup.
    int32_t lastIndex = f.Quantizer->GetRGBIndex(last);
    for (int32_t y = 0; y < f.Height; ++y) {
        const auto* row = static_cast<const TRGB*>(Picture->GetScanLine(y));
        uint8_t* dst = f.Indices.data() + size_t(y) * size_t(f.Width);
        for (int32_t x = 0; x < f.Width; ++x) {
            if (!(row[x] == last)) {
                last = row[x];
                lastIndex = f.Quantizer->GetRGBIndex(last);
            }
            dst[x] = uint8_t(lastIndex);
        }
    }
}

// Works on an in-memory copy so the caller's bitmap keeps its own pixel format.
std::unique_ptr<TIEBitmap> ConvertedCopy(TIEBitmap* Picture, TIEPixelFormat Format) {
    auto copy = std::make_unique<TIEBitmap>();
    copy->SetLocation(ieMemory);
    copy->Assign(Picture);
    copy->SetPixelFormat(Format);
    return copy;
}

} // namespace

void PutWord(Bytes& b, int32_t Value) {
    // Out-of-range values saturate rather than wrap: -5 writes 0, 70000 writes 65535.
    const int32_t w = std::clamp(Value, 0, 0xFFFF);
    b.push_back(uint8_t(w));
    b.push_back(uint8_t(w >> 8));
}

int32_t ReadByte(TStream* Stream) {
    uint8_t b = 0;
    // -1 tells the end of the stream apart from a 0 byte, which is a sub-block terminator.
    return Stream->Read(&b, 1) == 1 ? b : -1;
}

bool AtEnd(TStream* Stream) { return Stream->GetPosition() >= Stream->GetSize(); }

bool TScreenDescriptor::Read(TStream* Stream) {
    // Only "GIF" is compared, so both 87a and 89a headers pass.
    return ReadExact(Stream, Bytes, 13) && std::memcmp(Bytes, "GIF", 3) == 0;
}

bool TImageDescriptor::Read(TStream* Stream) { return ReadExact(Stream, Bytes, 9); }

void ReadColorTable(TStream* Stream, TColorTable& Table, int32_t Bits) {
    // Zeroed so that entries a short read does not reach stay black; Bits of at most 8 keeps 3 <<
    // Bits within the 768 bytes.
    uint8_t rgb[256 * 3] = {};
    const int32_t entries = 1 << Bits;
    Stream->Read(rgb, entries * 3);
    for (int32_t i = 0; i < entries; ++i)
        Table[size_t(i)] = CreateRGB(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
}

Bytes ColorTableBytes(const TColorTable& Table, int32_t Bits) {
    Bytes b;
    for (int32_t i = 0; i < (1 << Bits); ++i) {
        const TRGB c = Table[size_t(i)];
        b.insert(b.end(), {c.r, c.g, c.b});
    }
    return b;
}

TGraphicControl ReadControl(TStream* Stream) {
    TGraphicControl c;
    const int32_t length = ReadByte(Stream);
    // A zero length is itself the terminator, so nothing more is read and the defaults stand.
    if (length <= 0) return c;
    uint8_t data[255] = {};
    Stream->Read(data, length);
    // Fewer than 4 bytes leave the defaults, though those bytes are still consumed.
    if (length >= 4) {
        c.Packed = data[0];
        c.Delay = uint16_t(data[1] | data[2] << 8);
        c.TransparentIndex = data[3];
    }
    // Consumes the terminator and any further sub-blocks.
    SkipSubBlocks(Stream);
    return c;
}

void SkipSubBlocks(TStream* Stream) {
    for (int32_t length = ReadByte(Stream); length > 0; length = ReadByte(Stream)) {
        // A length running past the end moves to the end instead of seeking beyond it, so later
        // reads see the end.
        if (Stream->GetPosition() + length > Stream->GetSize()) {
            Stream->Seek(0, soEnd);
            return;
        }
        Stream->Seek(length, soCurrent);
    }
}

void SkipImageData(TStream* Stream) {
    // The first byte is the LZW code size, not a sub-block length.
    if (ReadByte(Stream) >= 0) SkipSubBlocks(Stream);
}

bool CopySubBlocks(TStream* In, TStream* Out) {
    uint8_t block[256];
    for (;;) {
        const int32_t length = ReadByte(In);
        // Cut means either no length byte at all or a sub-block shorter than its length; block[0]
        // is kept for the length so each sub-block goes out in one write.
        const bool cut = length < 0 || (length > 0 && In->Read(block + 1, length) != length);
        if (length <= 0 || cut) {
            // A file ending after 100 of a 200-byte sub-block loses those 100 bytes; only the 0
            // terminator is written.
            block[0] = 0;
            Out->WriteBuffer(block, 1);
            return !cut;
        }
        block[0] = uint8_t(length);
        Out->WriteBuffer(block, 1 + length);
    }
}

void ReadComment(TStream* Stream, TStrings& Lines) {
    std::string line;
    auto endLine = [&] {
        if (!line.empty()) Lines.Add(line);
        line.clear();
    };
    for (int32_t length = ReadByte(Stream); length > 0; length = ReadByte(Stream)) {
        char text[256] = {};
        const int32_t got = std::max(Stream->Read(text, length), 0);
        // strnlen stops at the first NUL within the bytes actually read.
        line.append(text, strnlen(text, size_t(got)));
        // A short read ends the comment; the partial text still becomes a line through the endLine
        // after the loop.
        if (got < length) break;
        // A 300-character line arrives as 255 + 45 bytes: the full sub-block continues the line
        // and the shorter one ends it.
        if (length < kMaxSubBlock) endLine();
    }
    endLine();
}

Bytes CommentExtensions(const TStrings& Lines) {
    Bytes b{uint8_t(kExtension), uint8_t(kCommentLabel)};
    bool joinsNext = false;
    for (int32_t i = 0; i < Lines.GetCount(); ++i) {
        const std::string& line = Lines.Get(i);
        if (line.empty()) continue;
        // Closes the extension with 0 and opens a new comment extension, e.g. after a
        // 510-character line made of two full sub-blocks.
        if (joinsNext) b.insert(b.end(), {0, uint8_t(kExtension), uint8_t(kCommentLabel)});
        for (size_t at = 0; at < line.size(); at += kMaxSubBlock) {
            const size_t n = std::min<size_t>(kMaxSubBlock, line.size() - at);
            b.push_back(uint8_t(n));
            b.insert(b.end(), line.begin() + ptrdiff_t(at), line.begin() + ptrdiff_t(at + n));
        }
        joinsNext = line.size() % kMaxSubBlock == 0;
    }
    b.push_back(0);
    return b;
}

TPreparedFrame::TPreparedFrame() = default;
TPreparedFrame::~TPreparedFrame() = default;

int32_t TPreparedFrame::IndexOf(TRGB Color) const {
    // Without a quantizer the frame is 1-bit, so only palette entries 0 and 1 are searched.
    return Quantizer ? Quantizer->GetRGBIndex(Color) : _GetSimilColor(Palette.data(), 2, Color);
}

bool PrepareFrame(TIEBitmap* Bitmap, int32_t BitsPerSample, bool MoreColoursAsEight, TPreparedFrame& f) {
    f.Width = Bitmap->GetWidth();
    f.Height = Bitmap->GetHeight();
    // Width and height must fit the 16-bit fields of the image descriptor.
    if (f.Width <= 0 || f.Height <= 0 || f.Width > 0xFFFF || f.Height > 0xFFFF) return false;
    // Bits past 8 would ask for palette entries a GIF cannot hold.
    f.Bits = std::clamp(BitsPerSample, 1, 8);
    try {
        f.Indices.assign(size_t(f.Width) * size_t(f.Height), 0);
        std::unique_ptr<TIEBitmap> copy;
        TIEBitmap* picture = Bitmap;
        // Black and white serve a picture that is already ie1g.
        f.Palette[0] = TRGB{0, 0, 0};
        f.Palette[1] = TRGB{255, 255, 255};
        if (f.Bits == 1 && picture->GetPixelFormat() != ie1g) {
            TRGB dark, light;
            copy = _ConvertTo1bitEx(picture, dark, light);
            if (copy) {
                // A two-colour picture keeps its own colours, not black and white.
                f.Palette[0] = dark;
                f.Palette[1] = light;
            } else if (MoreColoursAsEight) {
                // The picture is left as it is and goes through the quantizer path below.
                f.Bits = 8;
            } else {
                copy = ConvertedCopy(picture, ie1g);
            }
            if (copy) picture = copy.get();
        }
        if (f.Bits == 1) {
            IndicesFrom1Bit(picture, f);
            return true;
        }
        // The quantizer reads scan lines as TRGB, so any other format is converted to 24-bit
        // first.
        if (picture->GetPixelFormat() != ie24RGB) {
            copy = ConvertedCopy(picture, ie24RGB);
            picture = copy.get();
        }
        IndicesFromQuantizer(picture, f);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Bytes FrameHead(const TPreparedFrame& Frame, const TIOParamsVals& Params, bool LocalTable) {
    // Block size 4; the 0x01 bit of the packed byte marks the transparent index as valid.
    Bytes b{uint8_t(kExtension), uint8_t(kControlLabel), 4,
            uint8_t(Params.GIF_FlagTranspColor ? 0x09 : 0x08)};
    PutWord(b, Params.GIF_DelayTime);
    // The transparent index is written even when the flag is off.
    b.push_back(uint8_t(Frame.IndexOf(Params.GIF_TranspColor)));
    b.push_back(0);
    b.push_back(uint8_t(kImage));
    PutWord(b, Params.GIF_XPos);
    PutWord(b, Params.GIF_YPos);
    PutWord(b, Frame.Width);
    PutWord(b, Frame.Height);
    uint8_t packed = Params.GIF_Interlaced ? 0x40 : 0;
    // Bits - 1 goes in the low three bits: 8 bits gives 0x87, followed by a table of 256 entries.
    if (LocalTable) packed |= uint8_t(0x80 | (Frame.Bits - 1));
    b.push_back(packed);
    if (LocalTable) {
        const Bytes table = ColorTableBytes(Frame.Palette, Frame.Bits);
        b.insert(b.end(), table.begin(), table.end());
    }
    return b;
}

bool EncodeFrame(TStream* Stream, TPreparedFrame& Frame, const TIOParamsVals& Params) {
    // The parameters' hook takes precedence over the global one.
    const TGIFLZWCompFunc encode = Params.GIF_LZWCompFunc ? Params.GIF_LZWCompFunc : DefGIF_LZWCOMPFUNC;
    if (!encode) return false;
    encode(Stream, Frame.Height, Frame.Width, Params.GIF_Interlaced, Frame.Indices.data(), Frame.Bits);
    return true;
}

void ReportPercent(TProgressRec& Progress, int32_t Percent) {
    if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, Percent);
}

void WriteAll(TStream* Stream, const void* Data, int64_t Size, TProgressRec& Progress) {
    const auto* p = static_cast<const uint8_t*>(Data);
    bool shortWrite = false;
    while (Size > 0 && !shortWrite) {
        // Chunks of at most 2^30 bytes keep each count within int32_t.
        const int32_t n = int32_t(std::min<int64_t>(Size, int64_t(1) << 30));
        SafeStreamWrite(Stream, shortWrite, p, n);
        p += n;
        Size -= n;
    }
    // The loop stops at the first short write, and the abort flag records it.
    if (shortWrite) IESetAborting(Progress);
}

} // namespace imageio::gif
