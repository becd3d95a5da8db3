// CCITT coders. The run codes of T.4 are one table per colour (terminating codes, make-up codes, the
// shared extended make-up codes, EOL and the invalid zero patterns); the decoders walk a binary tree
// built from that table, the encoders take the codes from it. Two-dimensional rows follow the T.4 coding
// procedure (pass, horizontal and vertical modes against the reference row).
#include "imageio/Tifccitt.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "imagecore/ieutils.h"

namespace {

// --- code tables ---------------------------------------------------------------------------------------

const char* const WhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};

// Runs 64, 128, ... 1728.
const char* const WhiteMakeup[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};

const char* const BlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};

const char* const BlackMakeup[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
    "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
    "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
    "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
    "0000001011011", "0000001100100", "0000001100101"};

// Runs 1792, 1856, ... 2560, the same for both colours.
const char* const ExtendedMakeup[13] = {"00000001000",  "00000001100",  "00000001101",  "000000010010",
                                        "000000010011", "000000010100", "000000010101", "000000010110",
                                        "000000010111", "000000011100", "000000011101", "000000011110",
                                        "000000011111"};

// Negative Run values mark entries that are not pixel runs, so one `value < 0` test in ReadRun
// catches both the EOL and the invalid zero patterns.
constexpr int32_t RunEOL = -3;
constexpr int32_t RunInvalid = -1;
// Entries are laid out as terminating codes at 0 to 63, make-up codes at 64 to 90, extended
// make-up codes at 91 to 103, the EOL at 104, the invalid zero patterns at 105 to 107 and EOLs
// with 1 to 20 leading fill zeros at 108 to 127, which is 128 in all.
constexpr int32_t EntryCount = 128;
constexpr int32_t FirstMakeup = 64;
constexpr int32_t EntryEOL = 104;
// Equal to EntryCount, so it can never be mistaken for a table index, which runs from 0 to 127.
constexpr int32_t InternalNode = 128;
// With EOLLength this is eleven 0 bits followed by a 1.
constexpr uint32_t EOLCode = 1;
constexpr int32_t EOLLength = 12;

// Code holds the bits right-aligned, the first bit in position Length-1.
struct TRunCode {
    int32_t Length = 0;
    uint32_t Code = 0;
    int32_t Run = 0;
};

// Reads the string left to right, so "0111" becomes Code 7 with Length 4.
TRunCode FromBits(const char* bits, int32_t run) {
    TRunCode c;
    c.Run = run;
    for (const char* p = bits; *p; ++p) {
        c.Code = (c.Code << 1) | uint32_t(*p == '1');
        ++c.Length;
    }
    return c;
}

// One node per code prefix; Value is InternalNode, or the table index at a complete code.
struct TNode {
    // -1 means no code continues with that bit.
    int32_t Child[2] = {-1, -1};
    int32_t Value = InternalNode;
};

// The table and tree of one colour.
struct TColourCodes {
    TRunCode Entries[EntryCount];
    std::vector<TNode> Tree;

    // Make-up code i stands for run (i+1)*64, so index 64 is run 64 and index 90 is run 1728;
    // extended code i stands for run 1792+i*64.
    TColourCodes(const char* const* terminating, const char* const* makeup) {
        for (int32_t i = 0; i < 64; ++i)
            Entries[i] = FromBits(terminating[i], i);
        for (int32_t i = 0; i < 27; ++i)
            Entries[FirstMakeup + i] = FromBits(makeup[i], (i + 1) * 64);
        for (int32_t i = 0; i < 13; ++i)
            Entries[91 + i] = FromBits(ExtendedMakeup[i], 1792 + i * 64);
        Entries[EntryEOL] = TRunCode{EOLLength, EOLCode, RunEOL};
        // Eight to ten zeros followed by a 1; Lookup resolves these instead of failing, and both
        // decoders skip them.
        for (int32_t zeros = 8; zeros <= 10; ++zeros)
            Entries[105 + zeros - 8] = TRunCode{zeros + 1, 1, RunInvalid};
        // The EOL preceded by 1 to 20 extra zeros, with lengths 13 to 32, so fill zeros before an
        // EOL still decode as one EOL within a 32-bit window.
        for (int32_t extra = 1; extra <= 20; ++extra)
            Entries[107 + extra] = TRunCode{EOLLength + extra, EOLCode, RunEOL};
        // Node 0 is the root that Lookup starts from.
        Tree.emplace_back();
        for (int32_t i = 0; i < EntryCount; ++i)
            Insert(i);
    }

    // Follows the code from its top bit and creates missing nodes, so codes with a common prefix
    // share nodes; the last node gets the entry index.
    void Insert(int32_t index) {
        const TRunCode& c = Entries[index];
        int32_t node = 0;
        for (int32_t bit = c.Length - 1; bit >= 0; --bit) {
            const int32_t b = (c.Code >> bit) & 1;
            if (Tree[node].Child[b] < 0) {
                Tree[node].Child[b] = int32_t(Tree.size());
                Tree.emplace_back();
            }
            node = Tree[node].Child[b];
        }
        Tree[node].Value = index;
    }

    // The entry whose code begins Window (top bit first), or -1; Length receives the code's length.
    int32_t Lookup(uint32_t Window, int32_t& Length) const {
        // Stops at the first node carrying an index, so a shorter complete code met along the path
        // is the one returned.
        int32_t node = 0;
        for (int32_t i = 0; i < 32; ++i) {
            node = Tree[node].Child[(Window >> (31 - i)) & 1];
            if (node < 0) return -1;
            if (Tree[node].Value != InternalNode) {
                Length = i + 1;
                return Tree[node].Value;
            }
        }
        return -1;
    }
};

// Built when the program starts, shared read-only by every decoder and encoder.
const TColourCodes WhiteCodes(WhiteTerminating, WhiteMakeup);
const TColourCodes BlackCodes(BlackTerminating, BlackMakeup);

// The decoders and encoders switch tables by the colour of the current run.
const TColourCodes& CodesOf(bool black) { return black ? BlackCodes : WhiteCodes; }

// --- bits ----------------------------------------------------------------------------------------------

const uint8_t* ReversedBytes() {
    // Maps bit b to bit 7-b, for example 0x01 to 0x80 and 0x03 to 0xC0; built once on first use.
    static const auto table = [] {
        std::vector<uint8_t> t(256);
        for (int32_t i = 0; i < 256; ++i) {
            uint8_t r = 0;
            for (int32_t b = 0; b < 8; ++b)
                if (i & (1 << b)) r |= uint8_t(0x80 >> b);
            t[size_t(i)] = r;
        }
        return t;
    }();
    return table.data();
}

// The compressed data as a bit string, most significant bit first (FillOrder 2 data are reversed byte by
// byte); bits past the end read as 0 and are never fetched from memory.
class TBitSource {
  public:
    // A negative size is treated as empty. The table is used only when the fill order is 2.
    TBitSource(const uint8_t* data, int32_t size, int32_t fillOrder)
        : data_(data), size_(std::max(size, 0)), reverse_(fillOrder == 2 ? ReversedBytes() : nullptr) {}

    int64_t TotalBits() const { return int64_t(size_) * 8; }

    // The 32 bits from Pos on.
    uint32_t Window(int64_t pos) const {
        // Index of the byte that holds bit pos.
        const int64_t first = pos >> 3;
        // Fast path: eight bytes are in range, and no byte needs reversing.
        if (!reverse_ && first + 8 <= size_) {
            uint64_t w;
            std::memcpy(&w, data_ + first, 8);
            // The swap brings the byte at `first` to the top. Shifting left by at most 7 keeps at
            // least 57 valid bits, and the top 32 are the window.
            return uint32_t((__builtin_bswap64(w) << (pos & 7)) >> 32);
        }
        uint64_t w = 0;
        // Five bytes (40 bits) cover 32 bits from any bit offset; bytes past the end count as 0.
        for (int64_t k = first; k < first + 5; ++k)
            w = (w << 8) | (k < size_ ? Byte(k) : 0);
        // Shifting right by 8-(pos&7) leaves 32+(pos&7) bits, and the cast drops the (pos&7) bits
        // before pos. For pos&7 = 3 the shift is 5.
        return uint32_t(w >> (8 - (pos & 7)));
    }

  private:
    uint8_t Byte(int64_t k) const { return reverse_ ? reverse_[data_[k]] : data_[k]; }

    const uint8_t* data_;
    int32_t size_;
    const uint8_t* reverse_;
};

// For example, width 10 needs 2 bytes; pixels are packed eight to a byte, most significant bit
// first.
int32_t RowBytes(int32_t width) { return (width + 7) / 8; }

// Sets pixels [from, to) of a row to Value, clipped to the width; whole bytes at once.
void PaintRun(uint8_t* row, int32_t from, int32_t to, int32_t width, bool value) {
    // Out-of-range ends are clipped, so callers may pass a0 = -1 or run ends past the width.
    from = std::max(from, 0);
    to = std::min(to, width);
    if (from >= to) return;
    const int32_t first = from >> 3, last = (to - 1) >> 3;
    // Pixels are numbered from the top bit. For from=3 and to=13: head=0x1F covers pixels 3 to 7
    // of byte 0, and tail=0xF8 covers pixels 8 to 12 of byte 1.
    const uint8_t head = uint8_t(0xFF >> (from & 7)), tail = uint8_t(0xFF << (7 - ((to - 1) & 7)));
    // value true sets bits and false clears them. The decoders keep white as 1 and paint black
    // runs with false.
    auto paint = [&](int32_t i, uint8_t mask) { row[i] = value ? row[i] | mask : row[i] & ~mask; };
    // A run inside one byte needs both masks at once.
    if (first == last) return paint(first, head & tail);
    paint(first, head);
    // The whole bytes between the first and last get set in one step.
    std::memset(row + first + 1, value ? 0xFF : 0, size_t(last - first - 1));
    paint(last, tail);
}

// The first position from Pos on whose bit is Bit, or Width. Eight bytes at a time where the row holds
// them.
int32_t FindBit(const uint8_t* row, int32_t pos, int32_t width, bool bit) {
    pos = std::max(pos, 0);
    const int32_t bytes = (width + 7) >> 3;
    // XOR with flip turns the sought bit into a 1, so a nonzero byte holds a match.
    const uint8_t flip = bit ? 0 : 0xFF;
    int32_t i = pos >> 3;
    if (i >= bytes) return width;
    // The first byte without the bits before Pos.
    uint8_t b = uint8_t((row[i] ^ flip) & (0xFF >> (pos & 7)));
    while (!b) {
        ++i;
        while (i + 8 <= bytes) {
            uint64_t w;
            std::memcpy(&w, row + i, 8);
            // A word of eight equal bytes matches regardless of byte order. Any other word means a
            // match is in it, and the byte loop finds it.
            if (w != (bit ? 0 : ~uint64_t(0))) break;
            i += 8;
        }
        if (i >= bytes) return width;
        b = uint8_t(row[i] ^ flip);
    }
    // countl_zero on a byte gives the first set bit from the top. For row byte 0x0F, pos 0 and bit
    // 1, the result is 4. Padding bits past the width can match, hence the clip to Width.
    return std::min(width, (i << 3) + std::countl_zero(b));
}

// The changing elements of a reference row: the positions where its colour changes, starting from the
// white of position -1, so that even entries start black runs and odd entries white ones; the width
// ends the list. b1 and b2 are then found by moving along it.
class TChanges {
  public:
    // One pass over the row's bytes: bits that differ from the current colour mark the changes.
    TChanges(const uint8_t* ref, int32_t width, bool whiteBit) : at_(Storage()), width_(width) {
        // The list is shared per thread, so it is cleared first. Only one TChanges per thread may
        // be alive at a time.
        at_.clear();
        const int32_t bytes = (width + 7) >> 3;
        // colour is a whole byte of the current colour. The decoder passes white as 1 and the
        // encoder passes white as 0.
        uint8_t colour = whiteBit ? 0xFF : 0x00;
        for (int32_t i = 0; i < bytes; ++i) {
            if (ref[i] == colour) {
                uint64_t w;
                const uint64_t same = colour ? ~uint64_t(0) : 0;
                // Skips eight bytes of the current colour at a time, then falls back to a
                // byte-by-byte check.
                while (i + 8 <= bytes && (std::memcpy(&w, ref + i, 8), w == same))
                    i += 8;
                if (i >= bytes || ref[i] == colour) continue;
            }
            // Set bits are pixels that differ from the current colour, so the first set bit is the
            // next change.
            uint8_t differ = ref[i] ^ colour;
            while (differ) {
                const int32_t bit = std::countl_zero(differ);
                // Changes in the padding bits past the width are not recorded.
                if ((i << 3) + bit >= width) break;
                at_.push_back((i << 3) + bit);
                colour = uint8_t(~colour);
                // After the colour flips, 0x7F>>bit keeps only the pixels after the change just
                // found. With white as 0, byte 0xF0 gives changes at 0 and 4 and then stops.
                differ = uint8_t((ref[i] ^ colour) & (0x7F >> bit));
            }
        }
        // Three copies of the width end the list, so Find can read k_+1 after stepping past the
        // last real change without leaving the vector.
        at_.insert(at_.end(), 3, width);
    }

    // b1: the first change right of a0 into the colour opposite to the current one; b2: the next change.
    void Find(int32_t a0, bool black, int32_t& b1, int32_t& b2) {
        // k_ is kept between calls so the search moves forward incrementally; this step backs up
        // when a0 has moved left, for example after a vertical code with a negative offset.
        while (k_ > 0 && at_[size_t(k_ - 1)] > a0)
            --k_;
        // Advances to the first change strictly right of a0. The width entries stop the scan.
        while (at_[size_t(k_)] <= a0 && at_[size_t(k_)] < width_)
            ++k_;
        // Even entries start black runs, wanted while the current colour is white.
        if ((k_ & 1) != int32_t(black) && at_[size_t(k_)] < width_) ++k_;
        // For changes [0,4,w,w,w], a0=-1 and white: k_ stops at 0 with matching parity, so b1=0
        // and b2=4.
        b1 = at_[size_t(k_)];
        b2 = at_[size_t(k_ + 1)];
    }

  private:
    // One list per thread, kept from row to row (one row's list is in use at a time).
    static std::vector<int32_t>& Storage() {
        static thread_local std::vector<int32_t> list;
        return list;
    }

    std::vector<int32_t>& at_;
    int32_t width_;
    int32_t k_ = 0;
};

// --- decoding ------------------------------------------------------------------------------------------

// One 1-D row into a row already filled white, from Pos; returns the position after it.
int64_t DecodeRow1D(uint8_t* row, const TBitSource& in, int32_t width, int64_t pos) {
    // The row starts white; the caller has already filled it with 1s.
    bool black = false;
    bool first = true;
    // makeup keeps the loop going after a make-up code reaches the width, so its terminating code
    // is still read.
    bool makeup = false;
    int32_t x = 0;
    const int64_t total = in.TotalBits();
    while ((x < width || makeup) && pos < total) {
        int32_t length = 0;
        const int32_t index = CodesOf(black).Lookup(in.Window(pos), length);
        // Bits that begin no code are skipped one at a time until a code is found.
        if (index < 0) {
            ++pos;
            continue;
        }
        const int32_t run = CodesOf(black).Entries[index].Run;
        pos += length;
        if (run == RunEOL) {
            // An EOL before the first run is the row's leading EOL and is passed over.
            if (first) continue;
            // An EOL inside a black run ends the row with the rest painted black.
            if (black) PaintRun(row, x, width, width, false);
            break;
        }
        if (run == RunInvalid) continue;
        first = false;
        // Only black runs are painted, because white is already in place. For white 30 then black
        // 3, pixels 30 to 32 are cleared.
        if (black) PaintRun(row, x, x + run, width, false);
        x = int32_t(std::min<int64_t>(int64_t(x) + run, width));
        makeup = index >= FirstMakeup;
        // The colour flips only after a terminating code; make-up codes add to the same run.
        if (!makeup) black = !black;
    }
    return pos;
}

enum TMode : uint8_t { mdNone, mdZeros12, mdPass, mdHorizontal, mdVertical, mdExt2D, mdExt1D, mdEOL };

// The 2-D mode code at the top of Window: its kind, length and vertical offset.
TMode ReadMode(uint32_t window, bool eolAligned, int32_t& length, int32_t& offset) {
    // countl_zero of 0 is 32, which the EOL test excludes.
    const int32_t zeros = std::countl_zero(window);
    offset = 0;
    // When EOLs are byte-aligned, any 11 or more zeros followed by a 1 count as one EOL, fill
    // zeros included.
    if (eolAligned && zeros >= 11 && zeros < 32) {
        length = zeros + 1;
        return mdEOL;
    }
    const uint32_t top = window >> 20; // 12 bits
    switch (zeros) {
    case 0:
        length = 1;
        return mdVertical;
    case 1:
        length = 3;
        // The third bit selects the sign: a 1 gives +1 and a 0 gives -1.
        offset = (window >> 29) & 1 ? 1 : -1;
        return mdVertical;
    case 2:
        length = 3;
        return mdHorizontal;
    case 3:
        length = 4;
        return mdPass;
    case 4:
        length = 6;
        // The sixth bit selects the sign of the offset of 2.
        offset = (window >> 26) & 1 ? 2 : -2;
        return mdVertical;
    case 5:
        length = 7;
        offset = (window >> 25) & 1 ? 3 : -3;
        return mdVertical;
    case 6:
        length = 10;
        // The ten bits must match exactly; any other pattern with six leading zeros is mdNone.
        return (top >> 2) == 0x0F ? mdExt2D : mdNone;
    case 8:
        length = 12;
        return top == 0x0F ? mdExt1D : mdNone;
    case 11:
        length = 12;
        return mdEOL;
    default:
        length = 12;
        // Seven, nine or ten leading zeros give mdNone, and twelve or more give mdZeros12. The
        // caller skips 12 bits for both.
        return zeros >= 12 ? mdZeros12 : mdNone;
    }
}

// A run of one colour: make-up codes then a terminating code; -1 at an EOL or a bad code.
int32_t ReadRun(const TBitSource& in, bool black, int64_t& pos) {
    int64_t run = 0;
    while (pos < in.TotalBits()) {
        int32_t length = 0;
        const int32_t index = CodesOf(black).Lookup(in.Window(pos), length);
        // On a failure pos stays at the bad code, so the caller's next ReadMode sees those bits.
        if (index < 0) return -1;
        const int32_t value = CodesOf(black).Entries[index].Run;
        if (value < 0) return -1;
        pos += length;
        // Capped at 2^30 so a long chain of make-up codes cannot overflow.
        run = std::min<int64_t>(run + value, 1 << 30);
        // Indexes below 64 are terminating codes and end the run. For example, a 1792 make-up
        // followed by a terminating 8 gives 1800.
        if (index < FirstMakeup) return int32_t(run);
    }
    return -1;
}

// Uncompressed mode: patterns of up to four white pixels and a black one, five white pixels, and the
// exit codes (up to four white pixels, then the colour of the next run).
int64_t DecodeUncompressed(uint8_t* row, const TBitSource& in, int32_t width, int32_t& a0, bool& black,
                           int64_t pos) {
    int32_t x = std::max(a0, 0);
    while (pos < in.TotalBits()) {
        // Capped at 31 so that an all-zero window still advances.
        const int32_t zeros = std::min(std::countl_zero(in.Window(pos)), 31);
        if (zeros <= 4) {
            // Zero to four leading zeros mean that many white pixels and then one black pixel,
            // with a code length of zeros+1.
            PaintRun(row, x + zeros, x + zeros + 1, width, false);
            x += zeros + 1;
            pos += zeros + 1;
        } else if (zeros == 5) {
            x += 5;
            pos += 6;
        } else {
            // The exit code: zeros-6 white pixels and a code length of zeros+1, then one bit
            // giving the colour of the next run. Six zeros give no white pixels and 7 bits.
            x += zeros - 6;
            pos += zeros + 1;
            black = (in.Window(pos) >> 31) & 1;
            ++pos;
            break;
        }
        x = std::min(x, width);
    }
    a0 = std::min(x, width);
    return pos;
}

} // namespace

int32_t _CCITTHuffmanGetLine(uint8_t* OutBuf, const uint8_t* InBuf, int32_t InSize, int32_t Width,
                             int32_t FillOrder, int32_t BitPos) {
    // Fills the row white (1s), because the decoder only clears black runs. Returns the bit
    // position after the row.
    std::memset(OutBuf, 0xFF, size_t(RowBytes(Width)));
    const TBitSource in(InBuf, InSize, FillOrder);
    return int32_t(DecodeRow1D(OutBuf, in, Width, BitPos));
}

int32_t CCITTHuffmanGetLine(uint8_t* OutBuf, const uint8_t* InBuf, int32_t InSize, int32_t Width,
                            int32_t FillOrder) {
    // Starting from bit 0, the bits used are rounded up to bytes; 13 bits give 2.
    return (_CCITTHuffmanGetLine(OutBuf, InBuf, InSize, Width, FillOrder, 0) + 7) / 8;
}

int32_t CCITT3_2D_GetLine(uint8_t* OutBuf, const uint8_t* InBuf, int32_t InSize, int32_t Width,
                          uint8_t* RefLine, int32_t BitPos, int32_t FillOrder, bool EOLByteAligned) {
    const int32_t bytes = RowBytes(Width);
    std::memset(OutBuf, 0xFF, size_t(bytes));
    const TBitSource in(InBuf, InSize, FillOrder);
    int64_t pos = BitPos;
    // a0 starts at -1, the imaginary white pixel before the row.
    int32_t a0 = -1;
    bool black = false;
    bool first = true;
    // The reference row uses the same white-as-1 convention as OutBuf. On the first row the caller
    // must supply an all-white reference.
    TChanges changes(RefLine, Width, true);
    while (a0 < Width && pos < in.TotalBits()) {
        int32_t length = 0, offset = 0;
        const TMode mode = ReadMode(in.Window(pos), EOLByteAligned, length, offset);
        int32_t b1 = 0, b2 = 0;
        // Only pass and vertical modes need b1 and b2.
        if (mode == mdPass || mode == mdVertical) changes.Find(a0, black, b1, b2);
        if (mode == mdEOL) {
            // An EOL after any code ends the row, with the rest painted black when the current run
            // is black.
            if (!first) {
                if (black) PaintRun(OutBuf, a0, Width, Width, false);
                break;
            }
            pos += length;
            // The bit after the row's leading EOL selects the coding: 1 is one-dimensional and 0
            // is two-dimensional, matching CCITTHuffmanPutLineG32D.
            const bool oneDimensional = (in.Window(pos) >> 31) & 1;
            ++pos;
            if (oneDimensional) {
                pos = DecodeRow1D(OutBuf, in, Width, pos);
                break;
            }
            continue;
        }
        first = false;
        switch (mode) {
        case mdPass:
            if (black) PaintRun(OutBuf, a0, b2, Width, false);
            // A pass keeps the colour and moves a0 to b2.
            a0 = b2;
            pos += length;
            break;
        case mdVertical: {
            // Clamped so a negative or large offset stays within the row.
            const int32_t a1 = std::clamp(b1 + offset, 0, Width);
            if (black) PaintRun(OutBuf, a0, a1, Width, false);
            a0 = a1;
            black = !black;
            pos += length;
            break;
        }
        case mdHorizontal: {
            pos += length;
            const int32_t r1 = ReadRun(in, black, pos);
            const int32_t r2 = r1 < 0 ? -1 : ReadRun(in, !black, pos);
            // A bad run leaves only the switch. The loop then reads a mode at the position ReadRun
            // stopped at.
            if (r1 < 0 || r2 < 0) break;
            // At the row start a0 is -1, so the first run counts from 0.
            const int32_t start = std::max(a0, 0);
            const int64_t mid = int64_t(start) + r1, end = std::min<int64_t>(mid + r2, Width);
            // Only the black one of the two runs is painted: [start, mid) when the current colour
            // is black, and [mid, end) when it is white.
            PaintRun(OutBuf, black ? start : int32_t(std::min<int64_t>(mid, Width)),
                     black ? int32_t(std::min<int64_t>(mid, Width)) : int32_t(end), Width, false);
            // Two runs are read, so the colour is the same after the horizontal mode.
            a0 = int32_t(end);
            break;
        }
        case mdExt2D:
        case mdExt1D:
            // Uncompressed mode updates both a0 and the colour.
            pos = DecodeUncompressed(OutBuf, in, Width, a0, black, pos + length);
            break;
        default:
            // Unknown codes and runs of twelve or more zeros are skipped 12 bits at a time.
            pos += 12;
            break;
        }
    }
    // The decoded row becomes the reference for the next call, so the caller must pass the same
    // RefLine again.
    std::memcpy(RefLine, OutBuf, size_t(bytes));
    // Returns the bit position after the row, clamped to fit int32_t.
    return int32_t(std::min<int64_t>(pos, INT32_MAX));
}

// --- encoding ------------------------------------------------------------------------------------------

namespace {

// Codes of one call, starting with the bits pending from the previous call.
class TBitSink {
  public:
    // Holds 2*width+32 bytes, or 32 for the final call with no row. Writing starts after the
    // pending bits, which sit at the top of byte 0.
    TBitSink(int32_t width, uint8_t pendingByte, int32_t pendingBits)
        : buffer_(size_t(2 * int64_t(std::max(width, 0)) + 32), 0), pos_(pendingBits) {
        if (pendingBits > 0) buffer_[0] = pendingByte;
    }

    // Writes the low `length` bits of code from the top down, ORing only the 1s into the
    // zero-filled buffer. Put(1, 12) writes eleven 0s and a 1.
    void Put(uint32_t code, int32_t length) {
        for (int32_t bit = length - 1; bit >= 0; --bit, ++pos_)
            if ((code >> bit) & 1) buffer_[size_t(pos_ >> 3)] |= uint8_t(0x80 >> (pos_ & 7));
    }
    // Make-up codes while the run is 64 or more (2560 at most each), then the terminating code.
    void PutRun(bool black, int32_t run) {
        const TColourCodes& codes = CodesOf(black);
        while (run >= 64) {
            // Each part is a multiple of 64 no larger than 2560. For run 3000: first 2560 (index
            // 103), then 384 (index 69), then the terminating code for 56.
            const int32_t part = std::min(run, 2560) / 64 * 64;
            // Up to 1728, index 64+part/64-1 (640 gives 73); from 1792 on, index 91+(part-1792)/64
            // (2560 gives 103).
            const int32_t index = part <= 1728 ? FirstMakeup + part / 64 - 1 : 91 + (part - 1792) / 64;
            Put(codes.Entries[index].Code, codes.Entries[index].Length);
            run -= part;
        }
        Put(codes.Entries[run].Code, codes.Entries[run].Length);
    }
    // The skipped bits are already 0.
    void PadToByte() { pos_ = (pos_ + 7) & ~7; }

    uint8_t* Data() { return buffer_.data(); }
    int32_t& Pos() { return pos_; }

    // Writes the whole bytes and keeps the rest pending.
    void Flush(TStream* stream, uint8_t& pendingByte, int32_t& pendingBits, bool& aborting) {
        // Writes only whole bytes. The partial last byte and its bit count go back to the caller,
        // who passes them to the next sink.
        SafeStreamWrite(stream, aborting, buffer_.data(), pos_ >> 3);
        pendingBits = pos_ & 7;
        pendingByte = pendingBits ? buffer_[size_t(pos_ >> 3)] : 0;
    }

  private:
    std::vector<uint8_t> buffer_;
    int32_t pos_;
};

// Encoder rows hold 1 for black; position -1 counts as white (0).
void Encode1D(TBitSink& sink, const uint8_t* row, int32_t width) {
    // Encoder rows have black as 1. Runs alternate from white, so a row starting black begins with
    // a white run of 0.
    bool black = false;
    int32_t x = 0;
    while (x < width) {
        // The run ends at the first pixel of the other colour, or at the width.
        const int32_t end = FindBit(row, x, width, !black);
        sink.PutRun(black, end - x);
        x = end;
        black = !black;
    }
    // A zero-width row is still coded, as a single white run of 0.
    if (width == 0) sink.PutRun(false, 0);
}

// Indexed by a1-b1+3 for offsets -3 to 3. The lengths and final sign bits match what ReadMode
// decodes.
const struct {
    uint32_t Code;
    int32_t Length;
} VerticalCodes[7] = {{0x02, 7}, {0x02, 6}, {0x02, 3}, {0x01, 1}, {0x03, 3}, {0x03, 6}, {0x03, 7}};

void Encode2D(TBitSink& sink, const uint8_t* row, const uint8_t* ref, int32_t width) {
    int32_t a0 = -1;
    bool black = false;
    // The reference row is in the encoder's convention, with white as 0.
    TChanges changes(ref, width, false);
    while (a0 < width) {
        // a1 is the first pixel right of a0 whose colour differs from the current one. At the row
        // start it is searched from 0.
        const int32_t a1 = FindBit(row, a0 + 1, width, !black);
        int32_t b1 = 0, b2 = 0;
        changes.Find(a0, black, b1, b2);
        // Pass mode when b2 lies left of a1. The 4-bit code is what ReadMode reads with three
        // leading zeros.
        if (b2 < a1) {
            sink.Put(0x1, 4);
            a0 = b2;
        } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
            sink.Put(VerticalCodes[a1 - b1 + 3].Code, VerticalCodes[a1 - b1 + 3].Length);
            a0 = a1;
            black = !black;
        } else {
            // Horizontal mode: a2 ends the run after a1. The first run counts from 0 when a0 is
            // -1, as the decoder does.
            const int32_t a2 = FindBit(row, a1, width, black);
            sink.Put(0x1, 3);
            sink.PutRun(black, a1 - std::max(a0, 0));
            sink.PutRun(!black, a2 - a1);
            a0 = a2;
        }
    }
}

void CopyRow(uint8_t* refLine, const uint8_t* row, int32_t width) {
    std::memcpy(refLine, row, size_t(RowBytes(width)));
}

// Zero-filled, so the row is white in the encoder's convention, with one spare byte. The caller
// owns it; the finishing calls below free it with delete[].
uint8_t* WhiteRow(int32_t width) { return new uint8_t[size_t(RowBytes(width)) + 1](); }

} // namespace

void _CCITTHuffmanPutLine(const uint8_t* Row, int32_t Width, uint8_t* BitBuffer, int32_t& BitPos) {
    TBitSink sink(Width, 0, 0);
    Encode1D(sink, Row, Width);
    // Copies the coded bits one by one into BitBuffer from BitPos on and advances BitPos. Bits are
    // ORed in, so BitBuffer must be 0 from BitPos on.
    for (int32_t i = 0; i < sink.Pos(); ++i, ++BitPos)
        if ((sink.Data()[i >> 3] >> (7 - (i & 7))) & 1)
            BitBuffer[BitPos >> 3] |= uint8_t(0x80 >> (BitPos & 7));
}

// Each row is padded to a whole byte and written without an EOL, so no bits carry over to the next
// row.
void CCITTHuffmanPutLine(const uint8_t* Row, int32_t Width, TStream* Stream, bool& Aborting) {
    TBitSink sink(Width, 0, 0);
    Encode1D(sink, Row, Width);
    sink.PadToByte();
    uint8_t pendingByte = 0;
    int32_t pendingBits = 0;
    sink.Flush(Stream, pendingByte, pendingBits, Aborting);
}

void CCITTHuffmanPutLineG3(const uint8_t* Row, int32_t Width, TStream* Stream, uint8_t& PendingByte,
                           int32_t& PendingBits, bool& Aborting) {
    // A null Row is the finishing call, which pads the pending bits to a byte and writes them.
    // Otherwise each row begins with an EOL and need not start on a byte boundary.
    TBitSink sink(Row ? Width : 0, PendingByte, PendingBits);
    if (Row) {
        sink.Put(EOLCode, EOLLength);
        Encode1D(sink, Row, Width);
    } else {
        sink.PadToByte();
    }
    sink.Flush(Stream, PendingByte, PendingBits, Aborting);
}

void CCITTHuffmanPutLineG32D(const uint8_t* Row, int32_t Width, TStream* Stream, uint8_t& PendingByte,
                             int32_t& PendingBits, uint8_t*& RefLine, bool& Aborting) {
    // A null Row ends the data: a final EOL, padding, and release of RefLine.
    TBitSink sink(Row ? Width : 0, PendingByte, PendingBits);
    if (!Row) {
        sink.Put(EOLCode, EOLLength);
        sink.PadToByte();
        delete[] RefLine;
        RefLine = nullptr;
    } else if (!RefLine) {
        RefLine = WhiteRow(Width);
        // With no reference row yet, the EOL is followed by a 1 and the row is coded
        // one-dimensionally. Every later row uses 2-D coding with a 0 after its EOL.
        sink.Put((EOLCode << 1) | 1, EOLLength + 1);
        Encode1D(sink, Row, Width);
        CopyRow(RefLine, Row, Width);
    } else {
        sink.Put(EOLCode << 1, EOLLength + 1);
        Encode2D(sink, Row, RefLine, Width);
        CopyRow(RefLine, Row, Width);
    }
    sink.Flush(Stream, PendingByte, PendingBits, Aborting);
}

void CCITTHuffmanPutLineG4(const uint8_t* Row, int32_t Width, TStream* Stream, uint8_t& PendingByte,
                           int32_t& PendingBits, uint8_t*& RefLine, bool& Aborting) {
    // Rows carry no EOLs. The finishing call writes two EOLs, pads to a byte and frees RefLine.
    TBitSink sink(Row ? Width : 0, PendingByte, PendingBits);
    if (!Row) {
        sink.Put(EOLCode, EOLLength);
        sink.Put(EOLCode, EOLLength);
        sink.PadToByte();
        delete[] RefLine;
        RefLine = nullptr;
    } else {
        // The first row is coded against an all-white row, and each later row against the previous
        // one.
        if (!RefLine) RefLine = WhiteRow(Width);
        Encode2D(sink, Row, RefLine, Width);
        CopyRow(RefLine, Row, Width);
    }
    sink.Flush(Stream, PendingByte, PendingBits, Aborting);
}
