// The CCITT decoders on hand-coded rows: make-up and terminating codes, EOL in front of a row, fill order,
// and data that end before the row (the rest stays white, nothing past the data is read).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imageio/Tifccitt.h"
#include "platform/rtl/Classes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bits written as '0' and '1' characters (blanks ignored), padded with zeros to whole bytes.
Bytes BitsOf(const std::string& bits) {
    Bytes out;
    int32_t n = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.push_back(0);
        if (c == '1') out.back() |= uint8_t(0x80 >> (n % 8));
        ++n;
    }
    return out;
}

Bytes Reversed(Bytes b) {
    for (uint8_t& v : b) {
        uint8_t r = 0;
        for (int32_t i = 0; i < 8; ++i)
            if (v & (1 << i)) r |= uint8_t(0x80 >> i);
        v = r;
    }
    return b;
}

// A row of Width pixels, 1 for white, from runs alternating white and black.
Bytes RowOf(int32_t width, const std::vector<int32_t>& runs) {
    Bytes row(size_t((width + 7) / 8), 0xFF);
    int32_t x = 0;
    bool black = false;
    for (int32_t run : runs) {
        for (int32_t i = 0; i < run; ++i, ++x)
            if (black) row[size_t(x / 8)] &= uint8_t(~(0x80 >> (x % 8)));
        black = !black;
    }
    return row;
}

// The data in a heap block of exactly their size, so that a read past them is caught.
std::unique_ptr<uint8_t[]> Exact(const Bytes& b) {
    std::unique_ptr<uint8_t[]> p(new uint8_t[b.size()]);
    std::copy(b.begin(), b.end(), p.get());
    return p;
}

const char* WhiteMakeup1728 = "010011011";
const char* WhiteZero = "00110101";
const char* EOL = "000000000001";

} // namespace

TEST(CCITTDecode, OneDimensionalRows) {
    const struct {
        const char* what;
        std::string bits;
        int32_t width;
        std::vector<int32_t> runs;
    } cases[] = {
        {"1728 white: make-up 1728 and terminating 0",
         std::string(WhiteMakeup1728) + WhiteZero,
         1728,
         {1728}},
        {"an EOL first changes nothing", std::string(EOL) + WhiteMakeup1728 + WhiteZero, 1728, {1728}},
        // white 2, black 3, white 4, black 1
        {"short runs", "0111 10 1011 010", 10, {2, 3, 4, 1}},
        // a row starting black: white 0, black 2, white 7
        {"a row that starts black", std::string(WhiteZero) + "11 1111", 9, {0, 2, 7}},
        // 3000 white: 2560, 384, terminating 56
        {"the longest make-up code", "000000011111 00110111 01011001", 3000, {3000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes data = BitsOf(c.bits);
        const auto exact = Exact(data);
        Bytes row(size_t((c.width + 7) / 8) + 1, 0);
        EXPECT_EQ(CCITTHuffmanGetLine(row.data(), exact.get(), int32_t(data.size()), c.width, 1),
                  int32_t(data.size()));
        row.pop_back();
        EXPECT_EQ(row, RowOf(c.width, c.runs));
        // FillOrder 2 reads the bit-reversed bytes the same.
        const Bytes lsb = Reversed(data);
        const auto exactLsb = Exact(lsb);
        Bytes same(row.size(), 0);
        CCITTHuffmanGetLine(same.data(), exactLsb.get(), int32_t(lsb.size()), c.width, 2);
        EXPECT_EQ(same, row);
    }
}

TEST(CCITTDecode, DataThatEndEarlyLeaveTheRestWhite) {
    // white 2, black 3, then the data end: the rest of the 40 pixels stays white.
    const Bytes data = BitsOf("0111 10");
    const auto exact = Exact(data);
    Bytes row(5, 0);
    const int32_t bits = _CCITTHuffmanGetLine(row.data(), exact.get(), int32_t(data.size()), 40, 1, 0);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(row, RowOf(40, {2, 3, 35}));
    // Two-dimensional: a horizontal mode of white 2, black 3 against an all-white reference, then nothing.
    const Bytes twoD = BitsOf("001 0111 10");
    const auto exact2 = Exact(twoD);
    Bytes ref(5, 0xFF), out(5, 0);
    CCITT3_2D_GetLine(out.data(), exact2.get(), int32_t(twoD.size()), 40, ref.data(), 0, 1, false);
    EXPECT_EQ(out, RowOf(40, {2, 3, 35}));
    EXPECT_EQ(ref, out);
}

TEST(CCITTDecode, TwoDimensionalModesAgainstTheReferenceRow) {
    // Reference: white 3, black 4, white 9. V0 puts the first change where the reference has it (3),
    // VR1 the second one pixel right of the reference's (8); then the data end and the rest stays white.
    Bytes ref = RowOf(16, {3, 4, 9});
    const Bytes data = BitsOf("1 011");
    const auto exact = Exact(data);
    Bytes out(2, 0);
    CCITT3_2D_GetLine(out.data(), exact.get(), int32_t(data.size()), 16, ref.data(), 0, 1, false);
    EXPECT_EQ(out, RowOf(16, {3, 5, 8}));
    // A pass mode: reference white 2, black 2, white 12; pass (to b2 = 4), then V0 against the next
    // reference change of the opposite colour, which is none (16): the row stays white.
    ref = RowOf(16, {2, 2, 12});
    const Bytes pass = BitsOf("0001 1");
    const auto exactPass = Exact(pass);
    CCITT3_2D_GetLine(out.data(), exactPass.get(), int32_t(pass.size()), 16, ref.data(), 0, 1, false);
    EXPECT_EQ(out, RowOf(16, {16}));
}

namespace {

// Encoder rows hold 1 for black: the decoder's rows inverted.
Bytes Black(const Bytes& decoderRow) {
    Bytes b = decoderRow;
    for (uint8_t& v : b)
        v = uint8_t(~v);
    return b;
}

// What an encoder writes for Rows, then its closing call.
Bytes Encoded(const std::vector<Bytes>& rows, int32_t width, int32_t coding) {
    TMemoryStream out;
    bool aborting = false;
    uint8_t pendingByte = 0;
    int32_t pendingBits = 0;
    uint8_t* ref = nullptr;
    for (const Bytes& row : rows) {
        const Bytes black = Black(row);
        if (coding == 2) CCITTHuffmanPutLine(black.data(), width, &out, aborting);
        if (coding == 3) CCITTHuffmanPutLineG3(black.data(), width, &out, pendingByte, pendingBits, aborting);
        if (coding == 32)
            CCITTHuffmanPutLineG32D(black.data(), width, &out, pendingByte, pendingBits, ref, aborting);
        if (coding == 4)
            CCITTHuffmanPutLineG4(black.data(), width, &out, pendingByte, pendingBits, ref, aborting);
    }
    if (coding == 3) CCITTHuffmanPutLineG3(nullptr, 0, &out, pendingByte, pendingBits, aborting);
    if (coding == 32) CCITTHuffmanPutLineG32D(nullptr, 0, &out, pendingByte, pendingBits, ref, aborting);
    if (coding == 4) CCITTHuffmanPutLineG4(nullptr, 0, &out, pendingByte, pendingBits, ref, aborting);
    EXPECT_FALSE(aborting);
    EXPECT_EQ(ref, nullptr);
    const auto* p = static_cast<const uint8_t*>(out.GetMemory());
    return Bytes(p, p + out.GetSize());
}

// Decodes Count rows of a strip as the TIFF row decoding does for the coding.
std::vector<Bytes> Decoded(const Bytes& strip, int32_t width, int32_t count, int32_t coding) {
    const auto exact = Exact(strip);
    const int32_t size = int32_t(strip.size());
    std::vector<Bytes> rows;
    Bytes ref(size_t((width + 7) / 8), 0xFF);
    int32_t pos = 0;
    for (int32_t r = 0; r < count; ++r) {
        Bytes row(ref.size(), 0);
        if (coding == 2)
            pos += 8 * CCITTHuffmanGetLine(row.data(), exact.get() + pos / 8, size - pos / 8, width, 1);
        if (coding == 3) pos = _CCITTHuffmanGetLine(row.data(), exact.get(), size, width, 1, pos);
        if (coding == 32 || coding == 4)
            pos = CCITT3_2D_GetLine(row.data(), exact.get(), size, width, ref.data(), pos, 1, false);
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(CCITTEncode, CodesOfKnownRows) {
    // 1728 white: the make-up code for 1728, the terminating code for 0, padded to whole bytes.
    EXPECT_EQ(Encoded({RowOf(1728, {1728})}, 1728, 2), BitsOf(std::string(WhiteMakeup1728) + WhiteZero));
    // 3000 white: the 2560 make-up code, then 384, then the terminating code for 56.
    EXPECT_EQ(Encoded({RowOf(3000, {3000})}, 3000, 2), BitsOf("000000011111 00110111 01011001"));
    // T.6 of an all-white page: each row is one vertical-0 code; then two EOLs.
    EXPECT_EQ(Encoded(std::vector<Bytes>(8, RowOf(64, {64})), 64, 4),
              BitsOf(std::string("11111111") + EOL + EOL));
    // T.4 1-D rows each begin with an EOL, so that other readers find them.
    EXPECT_EQ(Encoded({RowOf(8, {2, 3, 3})}, 8, 3), BitsOf(std::string(EOL) + "0111 10 1000"));
}

TEST(CCITTEncode, RowsComeBackThroughTheDecoders) {
    // Runs of every length class, rows starting black, rows that repeat, widths of 1 to 7 and a width
    // whose strips end inside a byte.
    const int32_t widths[] = {1, 3, 7, 13, 301, 2600};
    for (int32_t width : widths)
        for (int32_t coding : {2, 3, 32, 4}) {
            SCOPED_TRACE(std::to_string(width) + " " + std::to_string(coding));
            std::vector<Bytes> rows;
            for (int32_t r = 0; r < 9; ++r) {
                std::vector<int32_t> runs;
                for (int32_t left = width, k = r; left > 0; ++k) {
                    const int32_t run = std::min(left, (k * 37 + r * 11) % (r == 4 ? 2000 : 70));
                    runs.push_back(run);
                    left -= run;
                }
                rows.push_back(RowOf(width, runs));
            }
            rows.push_back(rows.back());
            const Bytes strip = Encoded(rows, width, coding);
            EXPECT_EQ(Decoded(strip, width, int32_t(rows.size()), coding), rows);
        }
}
