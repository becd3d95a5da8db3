// The GIF LZW coder works on one image's code-size byte and data sub-blocks. The decoder gathers every
// sub-block first and decodes from memory; the encoders build their sub-blocks in memory and hand them to
// the stream in large writes. Interlacing is resolved here: the caller's buffer is always in display order.
#include "imageio/Giflzw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"

namespace {

constexpr int32_t kMaxCodes = 4096; // 12-bit codes
constexpr int32_t kMaxWidth = 12;

// The rows of a height-row image in the order they are coded: top to bottom, or the four interlace
// passes (every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1).
std::vector<int32_t> CodedRowOrder(int32_t Height, bool Interlaced) {
    std::vector<int32_t> rows;
    rows.reserve(size_t(std::max(Height, 0)));
    if (!Interlaced) {
        for (int32_t y = 0; y < Height; ++y)
            rows.push_back(y);
        return rows;
    }
    static constexpr int32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int32_t pass = 0; pass < 4; ++pass)
        for (int32_t y = start[pass]; y < Height; y += step[pass])
            rows.push_back(y);
    return rows;
}

// --- decoding ------------------------------------------------------------------------------------------

// Reads the stream in large chunks while walking sub-blocks, and gives the unused bytes back at the end
// so that the stream is left right after the block terminator.
class ChunkReader {
  public:
    explicit ChunkReader(TStream* AStream) : Stream(AStream), Chunk(65536) {}
    ~ChunkReader() {
        if (Pos < Len) Stream->Seek(-int64_t(Len - Pos), soCurrent);
    }
    ChunkReader(const ChunkReader&) = delete;
    ChunkReader& operator=(const ChunkReader&) = delete;

    // The next byte, or -1 at the stream's end.
    int32_t Byte() {
        if (Pos == Len && !Refill()) return -1;
        return Chunk[Pos++];
    }
    // Appends up to Count bytes to Out; the number appended.
    size_t Append(std::vector<uint8_t>& Out, size_t Count) {
        size_t done = 0;
        while (done < Count && (Pos < Len || Refill())) {
            const size_t n = std::min(Count - done, Len - Pos);
            Out.insert(Out.end(), Chunk.begin() + ptrdiff_t(Pos), Chunk.begin() + ptrdiff_t(Pos + n));
            Pos += n;
            done += n;
        }
        return done;
    }

  private:
    bool Refill() {
        const int32_t got = Stream->Read(Chunk.data(), int32_t(Chunk.size()));
        Pos = 0;
        Len = size_t(std::max(got, 0));
        return Len > 0;
    }

    TStream* Stream;
    std::vector<uint8_t> Chunk;
    size_t Pos = 0, Len = 0;
};

// Gathers the data sub-blocks up to the zero length byte (or the stream's end).
std::vector<uint8_t> ReadSubBlocks(TStream* Stream) {
    std::vector<uint8_t> data;
    ChunkReader in(Stream);
    for (;;) {
        const int32_t length = in.Byte();
        if (length <= 0) break;
        if (in.Append(data, size_t(length)) < size_t(length)) break;
    }
    return data;
}

// Codes taken least significant bit first from the gathered bytes. A code needs all its bits: the bits
// left over after the last whole code are the padding of the last byte, not a code.
class CodeReader {
  public:
    explicit CodeReader(std::vector<uint8_t>& AData) : Data(AData), TotalBits(uint64_t(AData.size()) * 8) {
        Data.insert(Data.end(), 4, 0); // lets a code be read as three whole bytes near the end
    }
    bool HasCode(int32_t Width) const { return BitPos + uint64_t(Width) <= TotalBits; }
    int32_t Read(int32_t Width) {
        const uint8_t* p = Data.data() + (BitPos >> 3);
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        const int32_t code = int32_t((v >> (BitPos & 7)) & ((1u << Width) - 1));
        BitPos += uint64_t(Width);
        return code;
    }
    // True when at least one whole byte follows the byte that holds the last code read.
    bool BytesRemain() const { return TotalBits - BitPos >= 8; }

  private:
    std::vector<uint8_t>& Data;
    uint64_t TotalBits;
    uint64_t BitPos = 0;
};

// Places decoded bytes row by row, following the interlace passes: into the display-order buffer, or,
// without one, into a scratch row handed to RowDone once complete. Bytes past the last row are dropped.
class PixelSink {
  public:
    PixelSink(uint8_t* ABuffer, int32_t AWidth, int32_t AHeight, bool Interlaced, TGifRowDone ARowDone = {})
        : Buffer(ABuffer), Width(AWidth), Rows(CodedRowOrder(AHeight, Interlaced)),
          RowDone(std::move(ARowDone)) {
        if (!Buffer) Scratch.resize(size_t(std::max(Width, 0)));
        SetRow();
    }
    void Put(const uint8_t* String, int32_t Length) {
        while (Length > 0 && Row) {
            const int32_t n = std::min(Length, Width - Col);
            std::memcpy(Row + Col, String, size_t(n));
            String += n;
            Length -= n;
            Advance(n);
        }
    }
    // Where a string of Length bytes fits into the current row, or nullptr when it does not.
    uint8_t* Room(int32_t Length) { return Row && Col + Length <= Width ? Row + Col : nullptr; }
    void Advance(int32_t Length) {
        Col += Length;
        if (Col == Width) {
            if (RowDone) RowDone(Rows[RowIndex], Row);
            ++RowIndex;
            SetRow();
        }
    }
    // Index 0 for every pixel the data did not reach, so that no row needs clearing beforehand.
    void ClearRest() {
        while (Row) {
            std::memset(Row + Col, 0, size_t(Width - Col));
            Advance(Width - Col);
        }
    }

  private:
    void SetRow() {
        Col = 0;
        Row = nullptr;
        if (Width > 0 && RowIndex < Rows.size())
            Row = Buffer ? Buffer + int64_t(Rows[RowIndex]) * Width : Scratch.data();
    }

    uint8_t* Buffer;
    int32_t Width;
    std::vector<int32_t> Rows;
    TGifRowDone RowDone;
    std::vector<uint8_t> Scratch;
    size_t RowIndex = 0;
    uint8_t* Row = nullptr;
    int32_t Col = 0;
};

// The string table: each entry is a prefix code plus one byte; its length and first byte are kept so
// that a string can be written back to front without walking the chain twice. A prefix is always a
// smaller code, so a chain ends and a string is at most kMaxCodes bytes long.
struct StringTable {
    uint16_t Prefix[kMaxCodes];
    uint8_t Suffix[kMaxCodes];
    uint8_t First[kMaxCodes];
    uint16_t Length[kMaxCodes];

    void InitRoots(int32_t Count) {
        for (int32_t c = 0; c < Count; ++c) {
            Prefix[c] = 0;
            Suffix[c] = First[c] = uint8_t(c);
            Length[c] = 1;
        }
    }
    void Add(int32_t Code, int32_t PrefixCode, uint8_t Byte) {
        Prefix[Code] = uint16_t(PrefixCode);
        Suffix[Code] = Byte;
        First[Code] = First[PrefixCode];
        Length[Code] = uint16_t(Length[PrefixCode] + 1);
    }
    void Write(int32_t Code, uint8_t* End) const {
        for (int32_t i = Length[Code]; i > 0; --i, Code = Prefix[Code])
            *--End = Suffix[Code];
    }
};

class Decoder {
  public:
    Decoder(int32_t CodeSize, PixelSink& ASink)
        : Sink(ASink), Clear(1 << CodeSize), End(Clear + 1), InitialWidth(CodeSize + 1) {
        Table.InitRoots(Clear);
        Reset();
    }

    // False when the data are corrupt (the caller then restores the stream position).
    bool Run(CodeReader& In) {
        while (In.HasCode(Width)) {
            int32_t code = In.Read(Width);
            if (code == Clear) {
                Reset();
                continue;
            }
            // An end code right after a clear, with more data behind it, marks corrupt data.
            if (code == End) return !(Previous < 0 && In.BytesRemain());
            if (Previous < 0) {
                // The first code after a clear (or of the data) is a single byte; anything else is read as 0.
                if (code >= Next) code = 0;
                Output(code);
                Previous = code;
                continue;
            }
            if (code < Next) {
                Output(code);
                AddEntry(Table.First[code]);
            } else if (code == Next && Next < kMaxCodes) {
                AddEntry(Table.First[Previous]);
                Output(code);
            } else {
                return false;
            }
            Previous = code;
        }
        return true;
    }

  private:
    void Reset() {
        Width = InitialWidth;
        Next = End + 1;
        Limit = 1 << Width;
        Previous = -1;
    }
    // A full table stops growing: the codes that follow (until a clear, which may come late) still decode.
    void AddEntry(uint8_t Byte) {
        if (Next >= kMaxCodes) return;
        Table.Add(Next, Previous, Byte);
        if (++Next == Limit && Width < kMaxWidth) {
            ++Width;
            Limit <<= 1;
        }
    }
    void Output(int32_t Code) {
        const int32_t length = Table.Length[Code];
        if (uint8_t* p = Sink.Room(length)) {
            Table.Write(Code, p + length);
            Sink.Advance(length);
            return;
        }
        Table.Write(Code, Stack + length);
        Sink.Put(Stack, length);
    }

    PixelSink& Sink;
    StringTable Table;
    uint8_t Stack[kMaxCodes];
    const int32_t Clear, End, InitialWidth;
    int32_t Width = 0, Next = 0, Limit = 0, Previous = -1;
};

// --- encoding ------------------------------------------------------------------------------------------

// Packs codes least significant bit first into data sub-blocks of at most MaxBlock bytes, written to
// the stream in large pieces. A stream that takes fewer bytes raises the framework's write error.
class CodeWriter {
  public:
    CodeWriter(TStream* AStream, int32_t AMaxBlock) : Stream(AStream), MaxBlock(AMaxBlock) {
        Out.reserve(kFlushAt + 512);
    }
    void Byte(uint8_t b) { Out.push_back(b); }
    void Put(int32_t Code, int32_t Width) {
        Acc |= uint32_t(Code) << Bits;
        Bits += Width;
        while (Bits >= 8) {
            BlockByte(uint8_t(Acc));
            Acc >>= 8;
            Bits -= 8;
        }
    }
    // The last partial byte, the last sub-block and the zero terminator.
    void Finish() {
        if (Bits > 0) BlockByte(uint8_t(Acc));
        Acc = 0;
        Bits = 0;
        EndBlock();
        Out.push_back(0);
        Flush();
    }

  private:
    static constexpr size_t kFlushAt = 65536;

    void BlockByte(uint8_t b) {
        Block[BlockLen++] = b;
        if (BlockLen == MaxBlock) EndBlock();
    }
    void EndBlock() {
        if (BlockLen == 0) return;
        Out.push_back(uint8_t(BlockLen));
        Out.insert(Out.end(), Block, Block + BlockLen);
        BlockLen = 0;
        if (Out.size() >= kFlushAt) Flush();
    }
    void Flush() {
        if (!Out.empty()) Stream->WriteBuffer(Out.data(), int32_t(Out.size()));
        Out.clear();
    }

    TStream* Stream;
    int32_t MaxBlock;
    std::vector<uint8_t> Out;
    uint8_t Block[255];
    int32_t BlockLen = 0;
    uint32_t Acc = 0;
    int32_t Bits = 0;
};

// Calls Visit for every pixel in coded order, each index cut to the code size so that an index the
// colour table cannot hold never becomes a clear, end or string code.
template <typename F>
void ForEachCodedPixel(const uint8_t* Buffer, int32_t Height, int32_t Width, bool Interlaced,
                       int32_t CodeSize, F&& Visit) {
    if (Width <= 0) return;
    const uint8_t mask = uint8_t((1 << CodeSize) - 1);
    for (int32_t y : CodedRowOrder(Height, Interlaced)) {
        const uint8_t* row = Buffer + int64_t(y) * Width;
        for (int32_t x = 0; x < Width; ++x)
            Visit(row[x] & mask);
    }
}

// The classic hashed LZW: open addressing over 5003 slots with a secondary probe.
class LzwEncoder {
  public:
    LzwEncoder(CodeWriter& AOut, int32_t CodeSize)
        : Out(AOut), InitialWidth(CodeSize + 1), Clear(1 << CodeSize), End(Clear + 1) {
        Width = InitialWidth;
        MaxCode = (1 << Width) - 1;
        Next = Clear + 2;
        ClearHash();
        Output(Clear);
    }

    void Pixel(int32_t c) {
        if (Prefix < 0) {
            Prefix = c;
            return;
        }
        const int32_t key = (c << 12) + Prefix;
        int32_t slot = (c << kHashShift) ^ Prefix;
        if (Keys[slot] == key) {
            Prefix = Codes[slot];
            return;
        }
        if (Keys[slot] >= 0) {
            const int32_t step = slot == 0 ? 1 : kHashSize - slot;
            do {
                slot -= step;
                if (slot < 0) slot += kHashSize;
                if (Keys[slot] == key) {
                    Prefix = Codes[slot];
                    return;
                }
            } while (Keys[slot] >= 0);
        }
        Output(Prefix);
        if (Next < kMaxCodes) {
            Codes[slot] = uint16_t(Next++);
            Keys[slot] = key;
        } else {
            ClearHash();
            Next = Clear + 2;
            ClearFlag = true;
            Output(Clear);
        }
        Prefix = c;
    }

    void Finish() {
        if (Prefix >= 0) Output(Prefix);
        Output(End);
        Out.Finish();
    }

  private:
    static constexpr int32_t kHashSize = 5003;
    static constexpr int32_t kHashShift = 4;

    void ClearHash() { std::fill(std::begin(Keys), std::end(Keys), -1); }
    // The width grows once the next free code no longer fits it; after a clear it starts over.
    void Output(int32_t Code) {
        Out.Put(Code, Width);
        if (Next > MaxCode || ClearFlag) {
            if (ClearFlag) {
                Width = InitialWidth;
                MaxCode = (1 << Width) - 1;
                ClearFlag = false;
            } else {
                ++Width;
                MaxCode = Width == kMaxWidth ? kMaxCodes : (1 << Width) - 1;
            }
        }
    }

    CodeWriter& Out;
    const int32_t InitialWidth, Clear, End;
    int32_t Width = 0, MaxCode = 0, Next = 0, Prefix = -1;
    bool ClearFlag = false;
    int32_t Keys[kHashSize];
    uint16_t Codes[kHashSize];
};

// Run-length coding with codes every GIF decoder understands: right after a clear, a run of pixel p
// goes out as p followed by the codes that the decoder is just about to define (they are then runs of
// p of length 2, 3, 4, ...); later runs of the same pixel reuse the longest run so defined. Clears come
// early enough that the code width grows at most once and the table never fills.
class RunEncoder {
  public:
    RunEncoder(CodeWriter& AOut, int32_t CodeSize)
        : Out(AOut), Clear(1 << CodeSize), End(Clear + 1), RunBase(Clear + 2), InitialWidth(CodeSize + 1),
          ForcedClear(std::min(InitialWidth <= 3 ? 9 : Clear - 2, kMaxCodes - 3 - Clear)),
          Width(InitialWidth) {
        StartOver();
    }

    void Pixel(int32_t c) {
        if (RunLength > 0 && c == RunPixel) {
            ++RunLength;
            return;
        }
        Flush();
        RunPixel = c;
        RunLength = 1;
    }
    void Finish() {
        Flush();
        Out.Put(End, Width);
        Out.Finish();
    }

  private:
    // Codes the counting sequence needs for n pixels: the smallest m with m (m + 1) / 2 >= n.
    static int32_t CountingCodes(int32_t n) {
        int32_t m = 0;
        while (int64_t(m) * (m + 1) / 2 < n)
            ++m;
        return m;
    }

    // Outputs a clear code (at the width the decoder reads it with) and starts the table over.
    void StartOver() {
        Out.Put(Clear, Width);
        Width = InitialWidth;
        Count = 0;
        GrowAt = Clear - 1;
        JustCleared = true;
        Counting = false;
        Known = 0;
    }
    void Emit(int32_t Code) {
        Out.Put(Code, Width);
        JustCleared = false;
        if (++Count == GrowAt) {
            ++Width;
            GrowAt += 1 << (Width - 1);
        }
        if (Count == ForcedClear) StartOver();
    }

    void Flush() {
        const int32_t p = RunPixel;
        int32_t n = RunLength;
        RunLength = 0;
        if (n == 0) return;
        if (Counting && p != KnownPixel) Counting = false;
        while (n > 0) {
            if (JustCleared) {
                Emit(p);
                --n;
                KnownPixel = p;
                Known = 1;
                NextRun = 2;
                Counting = true;
            } else if (Counting) {
                // Each code here is the one the decoder defines on receipt: a run one longer than the last.
                if (n >= NextRun) {
                    Emit(RunBase + NextRun - 2);
                    n -= NextRun;
                    if (!JustCleared) Known = NextRun++;
                } else {
                    Emit(n == 1 ? p : RunBase + n - 2);
                    n = 0;
                    Counting = false;
                    if (!JustCleared) ++Known; // the decoder appended p to the last run
                }
            } else if (KnownPixel == p && Known >= 2) {
                const int32_t repeats = n / Known + (n % Known ? 1 : 0);
                if (1 + CountingCodes(n) < repeats) {
                    StartOver();
                    continue;
                }
                const int32_t piece = std::min(n, Known);
                Emit(piece == 1 ? p : RunBase + piece - 2);
                n -= piece;
            } else {
                if (n > 1 && 1 + CountingCodes(n) < n) {
                    StartOver();
                    continue;
                }
                Emit(p);
                --n;
            }
        }
    }

    CodeWriter& Out;
    const int32_t Clear, End, RunBase, InitialWidth, ForcedClear;
    int32_t Width = 0, Count = 0, GrowAt = 0;
    bool JustCleared = true, Counting = false;
    int32_t KnownPixel = -1, Known = 0, NextRun = 2;
    int32_t RunPixel = -1, RunLength = 0;
};

} // namespace

namespace {

void DecodeInto(TStream* Stream, PixelSink& Sink) {
    const int64_t start = Stream->GetPosition();
    uint8_t codeSize = 0;
    // Code size 9 is read as other decoders read it. Its root codes above 255 name no colour a GIF table
    // can hold; the string table keeps one byte per entry, so they come out as their low byte.
    if (Stream->Read(&codeSize, 1) != 1 || codeSize < 2 || codeSize > 9) {
        Stream->SetPosition(start);
        return;
    }
    std::vector<uint8_t> data = ReadSubBlocks(Stream);
    if (data.empty()) return;
    CodeReader in(data);
    auto decoder = std::make_unique<Decoder>(codeSize, Sink);
    if (!decoder->Run(in)) Stream->SetPosition(start);
}

} // namespace

void GIFLZWDecompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer) {
    PixelSink sink(Buffer, Width, Height, Interlaced);
    DecodeInto(Stream, sink);
    sink.ClearRest();
}

void GIFLZWDecompressRows(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced,
                          const TGifRowDone& RowDone) {
    PixelSink sink(nullptr, Width, Height, Interlaced, RowDone);
    DecodeInto(Stream, sink);
    sink.ClearRest();
}

void GIFLZWCompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer,
                    int32_t BitsPerPixel) {
    const int32_t codeSize = std::clamp(BitsPerPixel, 2, 8);
    CodeWriter out(Stream, 254);
    out.Byte(uint8_t(codeSize));
    auto encoder = std::make_unique<LzwEncoder>(out, codeSize);
    ForEachCodedPixel(Buffer, Height, Width, Interlaced, codeSize, [&](uint8_t c) { encoder->Pixel(c); });
    encoder->Finish();
}

void GIFNONLZWCompress(TStream* Stream, int32_t Height, int32_t Width, bool Interlaced, uint8_t* Buffer,
                       int32_t BitsPerPixel) {
    const int32_t codeSize = std::clamp(BitsPerPixel, 2, 8);
    CodeWriter out(Stream, 255);
    out.Byte(uint8_t(codeSize));
    RunEncoder encoder(out, codeSize);
    ForEachCodedPixel(Buffer, Height, Width, Interlaced, codeSize, [&](uint8_t c) { encoder.Pixel(c); });
    encoder.Finish();
}
