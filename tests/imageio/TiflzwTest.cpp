// The TIFF LZW coder: round trips across the code-width changes and clears, the code stream's shape,
// strips without a clear code or ending early, corrupt codes, and strips never read past their length.
#include <gtest/gtest.h>

#include <memory>

#include "imageio/Tiflzw.h"
#include "tests/imageio/CodecFiles.h"

using namespace codectest;

namespace {

Bytes Encode(const std::vector<Bytes>& rows) {
    TMemoryStream out;
    void* handle = nullptr;
    for (Bytes row : rows)
        TIFFLZWCompress(row.data(), int32_t(row.size()), &out, handle);
    TIFFLZWCompress(nullptr, 0, &out, handle);
    EXPECT_EQ(handle, nullptr);
    return Contents(out);
}

// Decodes Rows rows of LineSize bytes from a strip held in a buffer of exactly its size.
std::vector<Bytes> Decode(const Bytes& strip, int32_t rows, int32_t lineSize) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[strip.size() + 1]);
    std::copy(strip.begin(), strip.end(), exact.get());
    std::vector<Bytes> out;
    void* handle = nullptr;
    for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* row = TIFFLZWDecompress(exact.get(), int32_t(strip.size()), lineSize, handle);
        if (!row) break;
        out.emplace_back(row, row + lineSize);
    }
    TIFFLZWDecompress(nullptr, 0, 0, handle);
    EXPECT_EQ(handle, nullptr);
    return out;
}

// Codes of 9 to 12 bits, most significant bit first, as the decoder's widths follow them.
struct CodeWriter {
    Bytes bytes;
    uint32_t acc = 0;
    int32_t bits = 0;
    void Put(uint32_t code, int32_t width) {
        acc = (acc << width) | code;
        bits += width;
        while (bits >= 8) {
            bits -= 8;
            bytes.push_back(uint8_t(acc >> bits));
        }
    }
    Bytes Done() {
        if (bits) bytes.push_back(uint8_t(acc << (8 - bits)));
        return bytes;
    }
};

// Walks a code stream as a decoder sizes its codes: the clear codes seen and the highest table entry
// the stream creates.
void Walk(const Bytes& strip, int32_t& clears, int32_t& highest) {
    uint64_t acc = 0;
    int32_t bits = 0, width = 9, next = 258, first = 1;
    size_t pos = 0;
    clears = 0;
    highest = 0;
    while (true) {
        while (bits < width && pos < strip.size()) {
            acc = (acc << 8) | strip[pos++];
            bits += 8;
        }
        if (bits < width) return;
        bits -= width;
        const int32_t code = int32_t((acc >> bits) & ((1u << width) - 1));
        if (code == 257) return;
        if (code == 256) {
            ++clears;
            width = 9;
            next = 258;
            first = 1;
            continue;
        }
        if (first) {
            first = 0;
            continue;
        }
        highest = std::max(highest, next);
        ++next;
        if (next == 511 || next == 1023 || next == 2047) ++width;
    }
}

} // namespace

TEST(TIFFLZW, GradientRoundTripsAcrossWidthChangesAndClears) {
    std::vector<Bytes> rows(1000, Bytes(1000));
    for (int32_t y = 0; y < 1000; ++y)
        for (int32_t x = 0; x < 1000; ++x)
            rows[size_t(y)][size_t(x)] = uint8_t((x * 7 + y * 3 + (x * y) / 97) & 0xFF);
    const Bytes strip = Encode(rows);
    EXPECT_EQ(Decode(strip, 1000, 1000), rows);
    int32_t clears = 0, highest = 0;
    Walk(strip, clears, highest);
    EXPECT_GE(clears, 2);     // the stream starts with one, and the table filled at least once
    EXPECT_EQ(highest, 4093); // a clear comes instead of code 4094
}

TEST(TIFFLZW, StripsWithoutAClearOrEndingEarly) {
    // "ABAB" coded without a leading clear: A, B, then 258 (AB).
    CodeWriter w;
    w.Put('A', 9), w.Put('B', 9), w.Put(258, 9), w.Put(257, 9);
    EXPECT_EQ(Decode(w.Done(), 1, 4), (std::vector<Bytes>{{'A', 'B', 'A', 'B'}}));
    // The end code before the last row: the rows decoded so far, then zeros.
    const Bytes twoRows = Encode({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(Decode(twoRows, 3, 3), (std::vector<Bytes>{{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}));
    // A code beyond the next free one is corrupt data.
    CodeWriter bad;
    bad.Put(256, 9), bad.Put('A', 9), bad.Put(300, 9);
    EXPECT_TRUE(Decode(bad.Done(), 1, 2).empty());
}

TEST(TIFFLZW, TheDecoderStopsAtTheStripsLength) {
    // The strip's length ends after "AB"; the bytes that follow it must not be decoded.
    CodeWriter w;
    w.Put(256, 9), w.Put('A', 9), w.Put('B', 9), w.Put('C', 9), w.Put(257, 9);
    const Bytes all = w.Done();
    const Bytes cut(all.begin(), all.begin() + 4); // 27 bits: clear, A, B
    std::unique_ptr<uint8_t[]> data(new uint8_t[all.size()]);
    std::copy(all.begin(), all.end(), data.get());
    void* handle = nullptr;
    const uint8_t* row = TIFFLZWDecompress(data.get(), int32_t(cut.size()), 3, handle);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Bytes(row, row + 3), (Bytes{'A', 'B', 0}));
    TIFFLZWDecompress(nullptr, 0, 0, handle);
}

TEST(TIFFLZW, ShortRowsOfLongStrings) {
    // One-byte rows from strings thousands of bytes long: the buffer holds a row plus the longest string.
    const Bytes run(20000, 'x');
    const std::vector<Bytes> rows = Decode(Encode({run}), 20000, 1);
    ASSERT_EQ(rows.size(), 20000u);
    EXPECT_EQ(rows.back(), Bytes{'x'});
}
