// The GIF picture class's LZW decoder: the codes of a frame's raster data turned into the rows of its
// bitmap, 1-bit indices or 32-bit device pixels, in the interlaced order when asked. FcGIF.cpp calls it
// when a frame's bitmap is first asked for.
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/FcGIF.h"

namespace {

// Places decoded pixels row by row in a bottom-up bitmap, in the interlaced order when asked. Depth 32
// writes each pixel's colour from Colors (device pixels); depth 1 writes the index's bit.
class TPixelWriter {
  public:
    TPixelWriter(uint8_t* Bits, int32_t Width, int32_t Height, int32_t Depth, bool Interlaced,
                 const uint32_t* Colors)
        : FBits(Bits), FWidth(Width), FHeight(Height), FDepth(Depth), FInterlaced(Interlaced),
          FStride(size_t((int64_t(Width) * Depth + 31) / 32 * 4)), FColors(Colors) {
        FRowPtr = FHeight > 0 && FWidth > 0 ? RowAt(0) : nullptr;
    }
    bool RowsRemain() const { return FRowPtr != nullptr; }
    void Put(uint32_t Value) {
        if (!FRowPtr) return;
        if (FDepth == 32)
            reinterpret_cast<uint32_t*>(FRowPtr)[FColumn] = FColors[Value];
        else
            FRowPtr[FColumn >> 3] |= uint8_t(Value << (7 - (FColumn & 7)));
        if (++FColumn >= FWidth) NextRow();
    }
    // Device pixels only: where the next pixel goes (null when no row remains), how many pixels the
    // current row still takes, and moving past N of them (at most RowLeft) written there directly.
    uint32_t* Cursor() const { return FRowPtr ? reinterpret_cast<uint32_t*>(FRowPtr) + FColumn : nullptr; }
    int32_t RowLeft() const { return FRowPtr ? FWidth - FColumn : 0; }
    void Advance(int32_t N) {
        if ((FColumn += N) >= FWidth) NextRow();
    }
    // Device pixels only: every pixel not written yet gets Color, as a zeroed index would.
    void FillRest(uint32_t Color) {
        while (uint32_t* p = Cursor()) {
            std::fill_n(p, size_t(RowLeft()), Color);
            NextRow();
        }
    }

  private:
    uint8_t* RowAt(int32_t Row) const { return FBits + size_t(FHeight - 1 - Row) * FStride; }
    void NextRow() {
        FColumn = 0;
        if (!FInterlaced) {
            ++FRow;
        } else {
            static constexpr int32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            FRow += kStep[FPass];
            while (FRow >= FHeight && ++FPass < 4)
                FRow = kStart[FPass];
        }
        FRowPtr = FRow < FHeight && FPass < 4 ? RowAt(FRow) : nullptr;
    }
    uint8_t* FBits;
    int32_t FWidth, FHeight, FDepth;
    bool FInterlaced;
    size_t FStride;
    const uint32_t* FColors;
    uint8_t* FRowPtr;
    int32_t FColumn = 0, FRow = 0, FPass = 0;
};

// Reads codes least significant bit first from the payload of the data sub-blocks, which are joined
// first. 0xFFFF once the data cannot hold a whole code.
class TCodeReader {
  public:
    explicit TCodeReader(const uint8_t* Data, size_t Size) {
        FData.reserve(Size);
        FBlockEnds.reserve(Size / 256 + 1);
        size_t at = 1;
        while (at < Size) {
            const size_t n = Data[at];
            if (n == 0 || at + 1 + n > Size) break;
            FData.insert(FData.end(), Data + at + 1, Data + at + 1 + n);
            at += 1 + n;
            FBlockEnds.push_back(at);
        }
        FData.resize(FData.size() + 8, 0);
        FBits = uint64_t(FData.size() - 8) * 8;
    }
    uint32_t Read(int32_t Size) {
        if (FPos + uint64_t(Size) > FBits) return 0xFFFF;
        uint64_t word;
        std::memcpy(&word, FData.data() + (FPos >> 3), 8);
        const uint32_t code = uint32_t(word >> (FPos & 7)) & ((1u << Size) - 1);
        FPos += uint64_t(Size);
        return code;
    }
    // Where the raster data stream would stand: after the sub-block that holds the last bit read.
    size_t StreamPosition() {
        const size_t bytes = size_t((FPos + 7) >> 3);
        while (FBlock < FBlockEnds.size() && Payload(FBlock) < bytes)
            ++FBlock;
        return FBlock < FBlockEnds.size() ? FBlockEnds[FBlock] : FBlockEnds.empty() ? 1 : FBlockEnds.back();
    }

  private:
    // Payload bytes up to the end of sub-block K: stream bytes less the code size and the length bytes.
    size_t Payload(size_t K) const { return FBlockEnds[K] - 1 - (K + 1); }
    std::vector<uint8_t> FData;
    std::vector<size_t> FBlockEnds;
    uint64_t FBits = 0, FPos = 0;
    size_t FBlock = 0;
};

// The string of a table entry as device pixels already written: the entry made after a code joins that
// code's pixels and the first pixel of the next code's, which follow them in the decoding order, so
// where both lie side by side in memory, the entry's pixels can be copied from there instead of being
// found by following its chain. Copies are taken only from pixels that are the table's own string for
// the entry, and only of entries whose chain can no longer change (Stable: it runs through entries made
// before it since the last clear code, down to a pixel), so they write exactly what the chain would.
struct TWrittenString {
    const uint32_t* Start = nullptr;
    uint16_t Length = 0;
    uint8_t First = 0; // the first pixel's index
    bool Stable = false;
};

} // namespace

bool gif_detail::DecodeLZW(const TDecodeInput& In, uint8_t* Bits, const std::function<void(uint8_t)>& Progress) {
    const auto* data = static_cast<const uint8_t*>(In.Data->GetMemory());
    const size_t size = size_t(In.Data->GetSize());
    bool corrupted = false;
    int32_t minSize = size > 0 ? data[0] : 0;
    if (minSize < 2 || minSize > 9) {
        if (!GIFLoadCorrupted) Raise(sGIFCodeSizeRange);
        corrupted = true;
        minSize = std::clamp(minSize, 2, 9);
    }
    TCodeReader reader(data, size);
    TPixelWriter out(Bits, In.Width, In.Height, In.Depth, In.Interlaced, In.Colors);
    const bool device = In.Depth == 32;
    std::vector<uint16_t> prefix(4096, 0), stack(4098);
    std::vector<uint8_t> suffix(4096, 0);
    std::vector<TWrittenString> written(4096);
    const uint32_t clear = 1u << minSize, end = clear + 1, pixelMask = (1u << In.BitsPerPixel) - 1;
    int32_t codeSize = minSize + 1;
    uint32_t limit = 1u << codeSize, nextFree = clear + 2, oldCode = 0, firstChar = 0;
    bool tableFull = false;
    TWrittenString previous; // the last code's pixels (Start null unless they are its string, in one row)
    auto report = [&] {
        if (Progress && size > 0) Progress(uint8_t(int64_t(reader.StreamPosition()) * 100 / int64_t(size)));
    };
    uint32_t code = reader.Read(codeSize);
    while (code != end && code != 0xFFFF && out.RowsRemain()) {
        if (code == clear) {
            codeSize = minSize + 1, limit = 1u << codeSize, nextFree = clear + 2;
            code = reader.Read(codeSize);
            if (code == 0xFFFF) break;
            oldCode = code;
            firstChar = code & pixelMask;
            previous = {device && code <= end ? out.Cursor() : nullptr, 1, uint8_t(firstChar)};
            out.Put(firstChar);
            tableFull = false;
        } else {
            const uint32_t inCode = code, previousFirst = firstChar;
            uint32_t* const start = device ? out.Cursor() : nullptr;
            const int32_t rowLeft = out.RowLeft();
            int32_t length = 0;
            // This code's pixels are its table string, for good, when it is a pixel, a stable entry, or the
            // free one after pixels that were their own string.
            const bool isString = inCode <= end || (inCode < nextFree && written[inCode].Stable) ||
                                  (inCode == nextFree && previous.Start);
            // A string that fits the current row, whose pixels are on hand: copied.
            const TWrittenString* copy = nullptr;
            if (device && !corrupted && code > end && code < nextFree) copy = &written[code];
            if (device && !corrupted && code == nextFree && previous.Start) copy = &previous;
            if (copy && copy->Start && copy->Length + (copy == &previous) <= rowLeft) {
                length = copy->Length;
                std::memcpy(start, copy->Start, size_t(length) * 4);
                if (copy == &previous) start[length++] = previous.Start[0];
                firstChar = copy->First;
                out.Advance(length);
            } else {
                size_t sp = 0;
                if (code >= nextFree) {
                    stack[sp++] = uint16_t(firstChar);
                    code = oldCode;
                }
                // Codes below the clear code are pixels; only codes past the end code are table entries.
                while (code > end && !corrupted) {
                    stack[sp++] = suffix[code];
                    code = prefix[code];
                    if (sp > 4096) {
                        if (!GIFLoadCorrupted) Raise(sGIFCorruptData);
                        corrupted = true;
                    }
                }
                if (corrupted) break;
                firstChar = code & pixelMask;
                stack[sp++] = uint16_t(firstChar);
                length = int32_t(sp);
                if (device && length <= rowLeft) {
                    for (int32_t i = 0; i < length; ++i)
                        start[i] = In.Colors[stack[--sp]];
                    out.Advance(length);
                } else {
                    while (sp > 0)
                        out.Put(stack[--sp]);
                }
            }
            if (!tableFull) {
                prefix[nextFree] = uint16_t(oldCode);
                suffix[nextFree] = uint8_t(firstChar);
                // The entry's string is the last code's pixels and this code's first one.
                if (device) {
                    const bool adjacent = previous.Start && previous.Start + previous.Length == start;
                    written[nextFree] = {adjacent ? previous.Start : nullptr, uint16_t(previous.Length + 1),
                                         uint8_t(previousFirst),
                                         oldCode <= end || (oldCode < nextFree && written[oldCode].Stable)};
                }
                if (++nextFree >= limit) {
                    if (codeSize < 12)
                        ++codeSize, limit <<= 1;
                    else
                        tableFull = true;
                }
            }
            previous = {isString && length <= rowLeft ? start : nullptr, uint16_t(length), uint8_t(firstChar)};
            oldCode = inCode;
        }
        code = reader.Read(codeSize);
        report();
    }
    if (code == 0xFFFF) StreamReadError();
    if (device) out.FillRest(In.Colors[0]);
    return corrupted;
}
