// The pieces of a GIF file shared by the GIF reader, writer and frame edits: descriptors, colour tables,
// data sub-blocks, the graphic control and comment extensions, and a picture prepared as one frame of
// palette indices. Internal to the GIF codec (Giffilter*.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imagecore/iedefs.h"

class TStream;
class TStrings;
class TIEBitmap;
class TIEQuantizer;
class TIOParamsVals;

namespace imageio::gif {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;
constexpr int32_t kControlLabel = 0xF9, kCommentLabel = 0xFE, kApplicationLabel = 0xFF;
constexpr int32_t kMaxSubBlock = 255;

// A colour table in memory (blue, green, red), always 256 entries: entries the file does not define stay
// black, so any index byte reads a colour.
using TColorTable = std::array<TRGB, 256>;

// A 16-bit little-endian number, Value kept to 0..65535.
void PutWord(Bytes& b, int32_t Value);
// The next byte, or -1 at the stream's end.
int32_t ReadByte(TStream* Stream);
bool AtEnd(TStream* Stream);

struct TScreenDescriptor {
    uint8_t Bytes[13] = {};
    // False when the stream holds fewer than 13 bytes or does not begin with "GIF".
    bool Read(TStream* Stream);
    int32_t Width() const { return Bytes[6] | Bytes[7] << 8; }
    int32_t Height() const { return Bytes[8] | Bytes[9] << 8; }
    bool HasTable() const { return (Bytes[10] & 0x80) != 0; }
    int32_t TableBits() const { return (Bytes[10] & 7) + 1; }
};

struct TImageDescriptor {
    uint8_t Bytes[9] = {};
    // False when the stream ends inside the descriptor.
    bool Read(TStream* Stream);
    int32_t Left() const { return Bytes[0] | Bytes[1] << 8; }
    int32_t Top() const { return Bytes[2] | Bytes[3] << 8; }
    int32_t Width() const { return Bytes[4] | Bytes[5] << 8; }
    int32_t Height() const { return Bytes[6] | Bytes[7] << 8; }
    bool HasTable() const { return (Bytes[8] & 0x80) != 0; }
    bool Interlaced() const { return (Bytes[8] & 0x40) != 0; }
    int32_t TableBits() const { return (Bytes[8] & 7) + 1; }
};

// Reads 2^Bits entries of red, green, blue; what the stream lacks stays black.
void ReadColorTable(TStream* Stream, TColorTable& Table, int32_t Bits);
// 2^Bits entries as red, green, blue bytes.
Bytes ColorTableBytes(const TColorTable& Table, int32_t Bits);

struct TGraphicControl {
    uint8_t Packed = 0;
    uint16_t Delay = 0;
    uint8_t TransparentIndex = 0;
};
// The body of a graphic control extension (after its label), read sub-block by sub-block.
TGraphicControl ReadControl(TStream* Stream);

// Skips data sub-blocks up to the zero length byte or the stream's end.
void SkipSubBlocks(TStream* Stream);
// Skips the LZW code-size byte and the data sub-blocks of an image.
void SkipImageData(TStream* Stream);
// Copies data sub-blocks and their terminator. False when they run past the stream's end: the sub-block
// cut short is left out and the terminator is written all the same, so the copy stays well formed.
bool CopySubBlocks(TStream* In, TStream* Out);

// A comment extension's body: each sub-block's text up to its first NUL byte; a sub-block of exactly 255
// bytes continues in the next one, so long lines come back whole. Non-empty lines are added to Lines.
void ReadComment(TStream* Stream, TStrings& Lines);
// Comment extensions holding Lines: always at least one (empty when there is nothing to say). Long lines
// are split into sub-blocks of 255 bytes; empty lines are left out, since a zero-length sub-block would
// end the extension. A line whose last sub-block is exactly 255 bytes long ends its extension, so that
// the next line does not join it on reading.
Bytes CommentExtensions(const TStrings& Lines);

// A picture ready to be coded as one frame: palette (blue, green, red), one index per pixel in display
// order, and the lookup of further colours (background, transparent) in that palette.
struct TPreparedFrame {
    TPreparedFrame();
    ~TPreparedFrame();
    TPreparedFrame(const TPreparedFrame&) = delete;
    TPreparedFrame& operator=(const TPreparedFrame&) = delete;
    int32_t IndexOf(TRGB Color) const;

    int32_t Width = 0, Height = 0, Bits = 8;
    TColorTable Palette{};
    Bytes Indices;
    std::unique_ptr<TIEQuantizer> Quantizer;
};

// Bits per pixel from BitsPerSample, kept to 1..8. With 1 bit: a 1-bit picture as it is; a two-colour
// picture with its two colours; any other picture as 8 bits when MoreColoursAsEight, else reduced to
// black and white. Otherwise the quantizer's palette of 2^bits colours. False when the picture cannot be
// a GIF frame (empty, wider or taller than 65535) or memory runs out.
bool PrepareFrame(TIEBitmap* Bitmap, int32_t BitsPerSample, bool MoreColoursAsEight, TPreparedFrame& Frame);

// The graphic control extension (disposal: restore to background) and the image descriptor of a
// frame, with its palette as local colour table when LocalTable is set.
Bytes FrameHead(const TPreparedFrame& Frame, const TIOParamsVals& Params, bool LocalTable);
// Codes the frame's indices through the parameters' encoder or the global one; false without either.
bool EncodeFrame(TStream* Stream, TPreparedFrame& Frame, const TIOParamsVals& Params);

void ReportPercent(TProgressRec& Progress, int32_t Percent);
// Runs Edit with an abort flag of its own when the caller's record has none.
template <typename F> auto WithAbortFlag(TProgressRec& Progress, F&& Edit) {
    bool local = false;
    TProgressRec p = Progress;
    if (!p.Aborting) p.Aborting = &local;
    return Edit(p);
}

// Writes all of Data; a short write sets the abort flag.
void WriteAll(TStream* Stream, const void* Data, int64_t Size, TProgressRec& Progress);
inline void WriteAll(TStream* Stream, const Bytes& Data, TProgressRec& Progress) {
    WriteAll(Stream, Data.data(), int64_t(Data.size()), Progress);
}

} // namespace imageio::gif
