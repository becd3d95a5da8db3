/*
 * Tests the GIF LZW coder by encoding pictures with GIFLZWCompress and GIFNONLZWCompress and
 * decoding them again with GIFLZWDecompress or GIFLZWDecompressRows. CodeStream builds code
 * streams by hand to test how the decoder handles odd input. Codes unpacks an encoded stream so
 * tests can inspect the clear and end codes and the sub-block framing. Both encoders and the
 * decoder take the height before the width, and Encode and Decode keep that order.
 */
#include "imageio/Giflzw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/rtl/Classes.h"
#include "tests/imageio/CodecFiles.h"

using namespace codectest;

namespace {

using Encoder = void (*)(TStream*, int32_t, int32_t, bool, uint8_t*, int32_t);

// Pictures with long runs, noise and every index of the depth, so that both encoders meet runs, strings
// and a full table.
Bytes Pattern(int32_t w, int32_t h, int32_t bits, uint32_t seed) {
    // The seed is fixed, so each size and depth gets the same picture on every run.
    std::mt19937 random(seed);
    const int32_t colours = 1 << bits;
    Bytes b(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            // Rows divisible by 5 hold runs of 7 equal pixels, and other rows divisible by 3 hold
            // noise. The remaining rows use a gradient: for y=4 and x=11, 44/11 gives index 4,
            // reduced modulo the colour count.
            b[i] = uint8_t(y % 5 == 0   ? (x / 7) % colours
                           : y % 3 == 0 ? random() % colours
                                        : (x * y / 11) % colours);
        }
    return b;
}

// The pixels are taken by value, so the encoder gets a writable pointer without touching the
// caller's buffer.
Bytes Encode(Encoder encode, Bytes pixels, int32_t w, int32_t h, bool interlaced, int32_t bits) {
    TMemoryStream s;
    // Height comes before width in the encoder's argument order.
    encode(&s, h, w, interlaced, pixels.data(), bits);
    return Contents(s);
}

struct DecodeResult {
    Bytes Pixels;
    // This is the stream position after decoding. It is compared with the data size to see that
    // the whole stream was consumed, and 0 means the decoder did not move.
    int64_t Position = 0;
};

// The 0xEE fill tells pixels the decoder never wrote apart from decoded zeros.
DecodeResult Decode(const Bytes& data, int32_t w, int32_t h, bool interlaced, uint8_t fill = 0xEE) {
    TMemoryStream s;
    Fill(s, data);
    DecodeResult r;
    r.Pixels.assign(size_t(w) * size_t(h), fill);
    GIFLZWDecompress(&s, h, w, interlaced, r.Pixels.data());
    r.Position = s.GetPosition();
    return r;
}

// A code stream built by hand: codes of given widths packed least significant bit first, framed as
// the code-size byte, sub-blocks and terminator.
class CodeStream {
  public:
    explicit CodeStream(int32_t CodeSize) : Size(CodeSize) {}
    // Each code is ORed in above the bits already pending, and whole bytes are flushed low byte
    // first. For example, Code(4,3) then Code(1,3) leaves acc at 4|8=12 with 6 bits pending and
    // nothing flushed yet.
    CodeStream& Code(int32_t code, int32_t width) {
        acc |= uint64_t(code) << bits;
        bits += width;
        for (; bits >= 8; bits -= 8, acc >>= 8)
            data.push_back(uint8_t(acc));
        return *this;
    }
    // Build works on a copy of data, so it can be called more than once. It pads the last partial
    // byte with zero high bits and puts the code-size byte first. Leaving out the terminator lets
    // tests feed truncated streams.
    Bytes Build(bool terminated = true) {
        Bytes tail = data;
        if (bits > 0) tail.push_back(uint8_t(acc));
        Bytes out{uint8_t(Size)};
        // Payloads are cut into length-prefixed sub-blocks of at most 255 bytes, so 300 bytes
        // become a 255-byte block and a 45-byte block.
        for (size_t at = 0; at < tail.size(); at += 255) {
            const size_t n = std::min<size_t>(255, tail.size() - at);
            out.push_back(uint8_t(n));
            out.insert(out.end(), tail.begin() + ptrdiff_t(at), tail.begin() + ptrdiff_t(at + n));
        }
        if (terminated) out.push_back(0);
        return out;
    }

  private:
    int32_t Size;
    Bytes data;
    uint64_t acc = 0;
    int32_t bits = 0;
};

// The codes of a stream written by GIFLZWCompress, read back with the decoder's width rule.
std::vector<int32_t> Codes(const Bytes& stream) {
    // Payloads are joined until a zero-length block or the end of the data, with each length byte
    // skipped.
    Bytes data;
    for (size_t at = 1; at < stream.size() && stream[at] != 0; at += stream[at] + 1)
        data.insert(data.end(), stream.begin() + ptrdiff_t(at + 1),
                    stream.begin() + ptrdiff_t(at + 1 + stream[at]));
    // The clear code is 1 << code size, and the end code is clear + 1.
    const int32_t clear = 1 << stream[0];
    std::vector<int32_t> codes;
    int32_t width = stream[0] + 1, next = clear + 2;
    bool first = true;
    for (uint64_t bit = 0; bit + uint64_t(width) <= data.size() * 8;) {
        int32_t code = 0;
        for (int32_t i = 0; i < width; ++i, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        codes.push_back(code);
        if (code == clear) {
            width = stream[0] + 1, next = clear + 2, first = true;
        } else if (code == clear + 1) {
            break;
        } else if (!first && next < 4096 && ++next == (1 << width) && width < 12) {
            ++width;
        } else {
            first = false;
        }
    }
    return codes;
}

} // namespace

// The sizes include a zero-height picture and widths that are not multiples of the interlace
// steps.
TEST(GIFLZWCoder, BothEncodersRoundTripEverySizeDepthAndInterlacing) {
    const struct { int32_t w, h; } sizes[] = {{1, 1}, {9, 10}, {100, 37}, {257, 130}, {3, 0}};
    for (Encoder encode : {GIFLZWCompress, GIFNONLZWCompress})
        for (const auto& size : sizes)
            for (int32_t bits = 1; bits <= 8; ++bits)
                for (bool interlaced : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << (encode == GIFLZWCompress ? "lzw " : "runs ") << size.w << "x" << size.h
                                 << " bits " << bits << " interlaced " << interlaced);
                    // The seed changes with depth and width, so cases do not share noise.
                    const Bytes pixels = Pattern(size.w, size.h, bits, uint32_t(bits * 31 + size.w));
                    const Bytes coded = Encode(encode, pixels, size.w, size.h, interlaced, bits);
                    ASSERT_FALSE(coded.empty());
                    // The code-size byte is never below 2, even for 1-bit pictures.
                    EXPECT_EQ(coded[0], std::max(bits, 2));
                    EXPECT_EQ(coded.back(), 0);
                    const DecodeResult back = Decode(coded, size.w, size.h, interlaced);
                    EXPECT_EQ(back.Pixels, pixels);
                    // The decoder must stop exactly after the terminator, not before it and not
                    // beyond it.
                    EXPECT_EQ(back.Position, int64_t(coded.size()));
                }
}

TEST(GIFLZWCoder, LongRunsAndNoiseRoundTripThroughTheRunEncoder) {
    // Runs far longer than one clear period, then single pixels between runs of other pixels.
    for (int32_t bits : {1, 2, 3, 8}) {
        // 40000 pixels of 1 give one very long run. After that, every 97th pixel takes a spread of
        // indices, and the pixels between alternate between 0 and 1 in blocks of 1000.
        Bytes pixels(300 * 200, 0);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i < 40000 ? 1 : i % 97 == 0 ? (i / 97) % (1 << bits) : (i / 1000) % 2);
        const Bytes coded = Encode(GIFNONLZWCompress, pixels, 300, 200, false, bits);
        EXPECT_EQ(Decode(coded, 300, 200, false).Pixels, pixels) << bits;
    }
}

TEST(GIFLZWCompress, OneColourImageUsesCodeSizeTwoAndSubBlocksOf254) {
    // An all-zero 1-bit 8x8 picture is coded at code size 2, so the clear code is 4 and the end
    // code is 5.
    const Bytes coded = Encode(GIFLZWCompress, Bytes(64, 0), 8, 8, false, 1);
    ASSERT_GE(coded.size(), 3u);
    EXPECT_EQ(coded[0], 2);
    const std::vector<int32_t> codes = Codes(coded);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front(), 4); // clear
    EXPECT_EQ(codes.back(), 5);  // end

    const Bytes noise = Pattern(300, 300, 8, 7);
    const Bytes big = Encode(GIFLZWCompress, noise, 300, 300, false, 8);
    // Walks the sub-block length bytes up to the terminator and checks each length.
    for (size_t at = 1; big[at] != 0; at += big[at] + 1)
        ASSERT_LE(big[at], 254);
}

TEST(GIFLZWCompress, ClearsTheTableOnceItIsFull) {
    std::mt19937 random(5);
    // 40000 random 8-bit pixels repeat few strings, so the table passes 4096 entries and a second
    // clear (256) has to appear.
    Bytes noise(200 * 200);
    for (auto& p : noise)
        p = uint8_t(random());
    const std::vector<int32_t> codes = Codes(Encode(GIFLZWCompress, noise, 200, 200, false, 8));
    const auto clears = std::count(codes.begin(), codes.end(), 256);
    EXPECT_GE(clears, 2); // the first code and at least one more once 4096 codes are used
    EXPECT_EQ(codes.back(), 257);
}

TEST(GIFLZWCoder, InterlacedRowsAreCodedInPassOrder) {
    // Each row's value is its own index, so decoding without interlacing shows the order in which
    // rows were coded. That order is pass 1 rows 0 and 8, pass 2 row 4, pass 3 rows 2 and 6, then
    // the odd rows.
    Bytes rows(10);
    for (int32_t y = 0; y < 10; ++y)
        rows[size_t(y)] = uint8_t(y);
    for (Encoder encode : {GIFLZWCompress, GIFNONLZWCompress}) {
        const Bytes coded = Encode(encode, rows, 1, 10, true, 4);
        EXPECT_EQ(Decode(coded, 1, 10, false).Pixels, (Bytes{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
        EXPECT_EQ(Decode(coded, 1, 10, true).Pixels, rows);
    }
}

// Every case decodes into a 3x2 buffer. In "a clear first", code 1 adds no entry. Code 6 equals
// the next free code, so it expands to 1,1. Code 2 then brings next to 8, so the end code is read
// at 4 bits, which leaves 1,1,1,2 and two zeros.
TEST(GIFLZWDecompress, HandMadeStreams) {
    // Code size 2: clear 4, end 5, first string code 6; width 3 until the next free code reaches 8.
    const struct {
        const char* what;
        Bytes data;
        Bytes pixels;  // 6 pixels (the buffer starts as 0xEE): 0 where the data reach no further
        bool succeeds; // the stream position moved
    } cases[] = {
        {"a clear first",
         CodeStream(2).Code(4, 3).Code(1, 3).Code(6, 3).Code(2, 3).Code(5, 4).Build(),
         {1, 1, 1, 2, 0, 0},
         true},
        {"no clear first",
         CodeStream(2).Code(1, 3).Code(6, 3).Code(2, 3).Code(5, 4).Build(),
         {1, 1, 1, 2, 0, 0},
         true},
        {"a first code past the table reads as 0",
         CodeStream(2).Code(4, 3).Code(7, 3).Code(5, 3).Build(),
         {0, 0, 0, 0, 0, 0},
         true},
        {"a code past the next free one",
         CodeStream(2).Code(4, 3).Code(1, 3).Code(7, 3).Code(5, 3).Build(),
         {},
         false},
        {"an end code right after a clear with data behind",
         CodeStream(2).Code(4, 3).Code(5, 3).Code(0, 8).Code(0, 8).Build(),
         {},
         false},
        {"an end code right after a clear at the end",
         CodeStream(2).Code(4, 3).Code(5, 3).Build(),
         {0, 0, 0, 0, 0, 0},
         true},
        {"data that stop early",
         CodeStream(2).Code(4, 3).Code(3, 3).Code(2, 3).Code(1, 3).Code(0, 4).Build(),
         {3, 2, 1, 0, 0, 0},
         true},
        {"no terminator",
         CodeStream(2).Code(4, 3).Code(3, 3).Code(5, 3).Build(false),
         {3, 0, 0, 0, 0, 0},
         true},
        {"pixels past the image are dropped",
         CodeStream(2).Code(4, 3).Code(1, 3).Code(6, 3).Code(7, 3).Code(8, 4).Code(5, 4).Build(),
         {1, 1, 1, 1, 1, 1},
         true},
        {"code size 1", Bytes{1, 1, 0x0C, 0}, {}, false},
        {"code size 9: clear 512, end 513, codes of 10 bits",
         CodeStream(9).Code(512, 10).Code(1, 10).Code(514, 10).Code(2, 10).Code(513, 10).Build(),
         {1, 1, 1, 2, 0, 0},
         true},
        {"code size 10", CodeStream(10).Code(1024, 11).Code(1, 11).Code(1025, 11).Build(), {}, false},
        {"nothing at all", Bytes{}, {}, false},
        {"no data sub-blocks", Bytes{2, 0}, {0, 0, 0, 0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DecodeResult r = Decode(c.data, 3, 2, false);
        // A stream position of zero marks a stream the decoder rejected.
        EXPECT_EQ(r.Position != 0, c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(r.Pixels, c.pixels);
            EXPECT_EQ(r.Position, int64_t(c.data.size()));
        }
    }
}

TEST(GIFLZWDecompress, KeepsDecodingWhenTheClearAfterAFullTableComesLate) {
    // String codes from clear + 2 grow runs of index 7, the width growing to 12 bits; after 4096 codes the
    // table is full and the stream goes on at 12 bits without a clear, as many encoders write it.
    for (int32_t size : {8, 9}) {
        SCOPED_TRACE(size);
        const int32_t clear = 1 << size;
        CodeStream s(size);
        // The width rule mirrors the decoder so the builder writes every code at the width it will
        // be read at.
        int32_t width = size + 1, next = clear + 2;
        s.Code(clear, width).Code(7, width);
        int64_t pixels = 1;
        for (int32_t code = clear + 2; code < 4096; ++code) {
            s.Code(code, width);
            // Code clear+k expands to k sevens. Clear+2 is 7 plus its own first pixel, and each
            // later code extends the previous string by one 7, so k pixels are added.
            pixels += code - clear;
            if (++next == (1 << width) && width < 12) ++width;
        }
        ASSERT_EQ(width, 12);
        // After the table is full, a single 7 and then the 44-pixel string are written at 12 bits
        // with no clear, followed by the end code.
        s.Code(7, 12).Code(clear + 44, 12).Code(clear + 1, 12);
        pixels += 1 + 44;
        const int32_t w = 1000;
        // The height is rounded up so every decoded pixel fits inside the buffer.
        const int32_t h = int32_t((pixels + w - 1) / w);
        const Bytes data = s.Build();
        // The buffer starts at zero, so counting 7s counts only decoded pixels.
        const DecodeResult r = Decode(data, w, h, false, 0);
        ASSERT_EQ(r.Position, int64_t(data.size()));
        EXPECT_EQ(std::count(r.Pixels.begin(), r.Pixels.end(), 7), pixels);
        EXPECT_EQ(r.Pixels[size_t(pixels - 1)], 7);
    }
}

TEST(GIFLZWDecompress, ZeroHeightDecodesNothingAndMovesOn) {
    const Bytes coded = Encode(GIFLZWCompress, Bytes{1, 2, 3}, 3, 1, false, 2);
    TMemoryStream s;
    Fill(s, coded);
    // With zero height and no buffer, the decoder must still read past the whole stream.
    GIFLZWDecompress(&s, 0, 3, false, nullptr);
    EXPECT_EQ(s.GetPosition(), int64_t(coded.size()));
}

// Decoding row by row hands over every row once, interlaced ones in their coded order, with the same
// indices the buffer decoder writes, the rows the data don't reach as zeros included.
TEST(GIFLZWDecompressRows, HandsOverEveryRowOnceAsTheBufferDecoderFillsIt) {
    const int32_t w = 37, h = 23;
    for (bool interlaced : {false, true}) {
        const Bytes full = Encode(GIFLZWCompress, Pattern(w, h, 5, 3), w, h, interlaced, 5);
        // Half the stream ends mid-data, which exercises the rows the data never reach.
        Bytes cut(full.begin(), full.begin() + ptrdiff_t(full.size() / 2));
        for (const Bytes& coded : {full, cut}) {
            SCOPED_TRACE(std::string(interlaced ? "interlaced" : "progressive") +
                         (coded.size() < full.size() ? ", cut short" : ""));
            TMemoryStream s;
            Fill(s, coded);
            Bytes pixels(size_t(w) * size_t(h), 0xEE);
            std::vector<int32_t> order;
            GIFLZWDecompressRows(&s, h, w, interlaced, [&](int32_t y, const uint8_t* row) {
                order.push_back(y);
                // Each row is copied into place by its y, so the rows can be compared with the
                // buffer decoder's output.
                std::copy_n(row, w, pixels.begin() + ptrdiff_t(y) * w);
            });
            EXPECT_EQ(s.GetPosition(), int64_t(coded.size()));
            EXPECT_EQ(pixels, Decode(coded, w, h, interlaced).Pixels);
            // These are the four interlace passes as start row and step. Progressive decoding uses
            // one pass from row 0 with step 1.
            const int32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            std::vector<int32_t> expected;
            for (int32_t pass = 0; pass < (interlaced ? 4 : 1); ++pass)
                for (int32_t y = start[pass]; y < h; y += interlaced ? step[pass] : 1)
                    expected.push_back(y);
            EXPECT_EQ(order, expected);
        }
    }
}
