/*
 * Exercises TIEBitmap and TIEWorkBitmap through their public calls: the bottom-up row layout in
 * one block, the choice between memory and a file from a threshold of half the free memory, pixel
 * access per format, resizing, moving and copying pictures with their palette and alpha channel,
 * and the work bitmap's padded rows and element addressing. FillPattern writes a byte formula over
 * every row, padding included, and SamePattern checks a top-left part of it, so a test can fill,
 * transform and compare. FreeMemoryScope sets the free-memory figure only for its lifetime, and
 * each test builds its own bitmaps.
 */
#include "imagecore/iebitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "imagecore/iemmf.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Every sample of the picture from a small formula, so that any misplaced byte shows.
void FillPattern(TIEBitmap& b) {
    // GetRowLen counts the padding too, so every stored byte gets a value; at row 1, byte 2 it is
    // 31 + 14 = 45.
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
        for (int32_t i = 0; i < b.GetRowLen(); ++i)
            row[i] = uint8_t(y * 31 + i * 7);
    }
}

// Only the first bytes of the first rows are compared, so a picture cut down by a resize can be
// checked against the pattern it was filled with before.
bool SamePattern(TIEBitmap& b, int32_t rows, int32_t bytes) {
    for (int32_t y = 0; y < rows; ++y) {
        auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
        for (int32_t i = 0; i < bytes; ++i)
            if (row[i] != uint8_t(y * 31 + i * 7)) return false;
    }
    return true;
}

struct FreeMemoryScope {
    // The figure is set for the scope's lifetime, and the destructor hands back -1 when the scope
    // ends.
    explicit FreeMemoryScope(int64_t bytes) { IESetFreeMemoryOverride(bytes); }
    ~FreeMemoryScope() { IESetFreeMemoryOverride(-1); }
};

} // namespace

TEST(TIEBitmap, MemoryRowsLieBottomUpInOneBlock) {
    TIEBitmap b;
    b.SetLocation(ieMemory);
    ASSERT_TRUE(b.Allocate(5, 3, ie24RGB));
    // Five pixels of 3 bytes make 15 bytes, padded up to 16.
    EXPECT_EQ(b.GetRowLen(), 16);
    EXPECT_EQ(b.GetBitCount(), 24);
    auto* top = static_cast<uint8_t*>(b.GetScanLine(0));
    auto* bottom = static_cast<uint8_t*>(b.GetScanLine(2));
    // Row 0 lies at the highest address: rows are stored bottom-up, each RowLen bytes below the
    // one above it, in a single block.
    EXPECT_EQ(top - bottom, 2 * 16);
    FillPattern(b);
    EXPECT_TRUE(SamePattern(b, 3, 16));
}

TEST(TIEBitmap, SmallPicturesStayInMemoryBelowTheThreshold) {
    FreeMemoryScope scope(64 * 1024 * 1024);
    TIEBitmap b;
    // With 64 MB free the threshold is 32 MB. A new picture reports ieFile until Allocate chooses,
    // and 100 x 100 pixels at 3 bytes is 30000 bytes, far below the threshold.
    EXPECT_EQ(b.GetMemoryThreshold(), 32 * 1024 * 1024);
    EXPECT_EQ(b.GetLocation(), ieFile);
    b.Allocate(100, 100, ie24RGB);
    EXPECT_EQ(b.GetLocation(), ieMemory);
}

// Half the free memory, read as a non-negative 32-bit figure, so that a machine with more than 2 GB
// free keeps pictures in memory instead of getting a negative threshold.
TEST(TIEBitmap, TheThresholdIsHalfTheClampedFreeMemory) {
    const struct {
        int64_t free, threshold;
    } cases[] = {{64 << 20, 32 << 20}, {0, 8388608}, {int64_t(3) << 30, 1073741823}, {int64_t(5) << 32, 1073741823}};
    for (const auto& c : cases) {
        FreeMemoryScope scope(c.free);
        TIEBitmap b;
        EXPECT_EQ(b.GetMemoryThreshold(), c.threshold) << c.free;
        b.Allocate(3000, 2000, ie24RGB);
        // A 3000 x 2000 24-bit picture needs 9000 bytes per row times 2000 rows, 18000000 bytes,
        // so only the 8 MB threshold sends it to a file.
        EXPECT_EQ(b.GetLocation(), c.threshold > 18000000 ? ieMemory : ieFile) << c.free;
    }
}

TEST(TIEBitmap, UnmeasurableFreeMemoryGivesAnEightMegabyteThreshold) {
    FreeMemoryScope scope(0);
    TIEBitmap b;
    EXPECT_EQ(b.GetMemoryThreshold(), 8388608);
    // 1000 x 1000 pixels at 3 bytes is 3000000 bytes, under 8388608, so the picture stays in
    // memory.
    b.Allocate(1000, 1000, ie24RGB);
    EXPECT_EQ(b.GetLocation(), ieMemory);
}

TEST(TIEBitmap, AllocateRefusesSizesThatOverflowAndLeavesAnEmptyPicture) {
    TIEBitmap b;
    b.SetLocation(ieMemory);
    // Width times 3 bytes overflows 32 bits, so Allocate reports failure; the checks below show
    // the picture is reset rather than left half-sized.
    EXPECT_FALSE(b.Allocate(std::numeric_limits<int32_t>::max(), 2, ie24RGB));
    EXPECT_EQ(b.GetWidth(), 0);
    EXPECT_EQ(b.GetHeight(), 0);
    EXPECT_EQ(b.GetRowLen(), 0);
    EXPECT_EQ(b.GetScanLine(0), nullptr) << "an empty memory picture has no rows";
}

TEST(TIEBitmap, PixelAccessAndTheFullFlag) {
    TIEBitmap b;
    b.Allocate(10, 2, ie8g);
    // Filling an 8-bit grey picture with 255 makes GetFull true. Writing 254 into one pixel clears
    // it, and GetPixels spreads that grey into all three channels.
    b.Fill(255);
    EXPECT_TRUE(b.GetFull());
    b.SetPixels_ie8(3, 1, 254);
    EXPECT_FALSE(b.GetFull());
    EXPECT_EQ(b.GetPixels(3, 1), (TRGB{254, 254, 254}));

    b.Allocate(10, 1, ie1g);
    b.Fill(0);
    b.SetPixels_ie1g(9, 0, true);
    // Pixel 9 sits in byte 1 at bit 9 mod 8 = 1, counted from the top, so the byte becomes 0x80 >>
    // 1 = 0x40.
    EXPECT_EQ(static_cast<uint8_t*>(b.GetScanLine(0))[1], 0x40);
    EXPECT_TRUE(b.GetPixels_ie1g(9, 0));
    EXPECT_EQ(b.GetPixels(9, 0), (TRGB{255, 255, 255}));

    b.Allocate(2, 1, ie16g);
    b.Fill(0x12FF);
    EXPECT_EQ(b.GetPixels_ie16g(1, 0), 0x12FF);
    // GetPixels on 16-bit grey uses the high byte, 0x12 of 0x12FF, for each channel.
    EXPECT_EQ(b.GetPixels(1, 0), (TRGB{0x12, 0x12, 0x12}));

    b.Allocate(2, 2, ie24RGB);
    // For 24-bit pictures 0x00FFFFFF is white, which counts as full.
    b.Fill(0x00FFFFFF);
    EXPECT_TRUE(b.GetFull());
    b.SetPixels_ie24RGB(0, 0, CreateRGB(1, 2, 3));
    EXPECT_FALSE(b.GetFull());
    EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(1, 2, 3));

    b.Allocate(2, 2, ie8p);
    // A paletted picture starts with 256 entries, and a pixel value of 7 reads back as the colour
    // written into entry 7.
    EXPECT_EQ(b.GetPaletteCount(), 256);
    EXPECT_EQ(b.GetPalette(255), CreateRGB(0, 0, 0)) << "entries nobody wrote are black";
    b.SetPalette(7, CreateRGB(9, 8, 7));
    b.SetPalette(256, CreateRGB(1, 1, 1)); // ignored
    b.SetPixels_ie8(1, 1, 7);
    EXPECT_EQ(b.GetPixels(1, 1), CreateRGB(9, 8, 7));
}

TEST(TIEBitmap, FillOfOneBitPicturesFollowsTheSignOfTheValue) {
    TIEBitmap b;
    b.Allocate(8, 1, ie1g);
    struct Case {
        int32_t value;
        uint8_t byte;
        bool full;
    };
    // A positive value fills the 1-bit row with 0xFF and zero fills it with 0x00. A negative value
    // stores its own low byte: -0x155 ends in 0xAB, and the picture still counts as full. Byte 3
    // lies in the row's padding, past the single byte of eight pixels, so Fill covers the whole
    // padded row.
    for (const Case& c : {Case{5, 255, true}, Case{0, 0, false}, Case{-0x55 - 0x100, 0xAB, true}}) {
        b.Fill(c.value);
        EXPECT_EQ(static_cast<uint8_t*>(b.GetScanLine(0))[3], c.byte) << c.value;
        EXPECT_EQ(b.GetFull(), c.full) << c.value;
    }
}

TEST(TIEBitmap, ResizingKeepsTheTopLeftAndTheRestOfThePicture) {
    TIEBitmap b;
    b.Allocate(7, 5, ie24RGB);
    FillPattern(b);
    // Creates an alpha channel only to show, below, that the width change drops it.
    b.GetAlphaChannel();
    b.SetWidth(4);
    EXPECT_EQ(b.GetWidth(), 4);
    // Four pixels of 3 bytes make 12 bytes, already a multiple of four.
    EXPECT_EQ(b.GetRowLen(), 12);
    EXPECT_FALSE(b.GetHasAlphaChannel());
    // The first 12 bytes of each row keep their pattern, so shrinking the width keeps the left
    // columns in place.
    EXPECT_TRUE(SamePattern(b, 5, 12));
    b.SetHeight(3);
    // Cutting to 3 rows keeps rows 0 to 2, the top of the picture.
    EXPECT_TRUE(SamePattern(b, 3, 12));

    TIEBitmap p;
    p.Allocate(3, 3, ie8p);
    p.SetPalette(200, CreateRGB(1, 2, 3));
    p.SetHeight(6);
    EXPECT_EQ(p.GetPalette(200), CreateRGB(1, 2, 3)) << "a resize keeps the palette";
}

TEST(TIEBitmap, SwitchToMovesTheWholeImage) {
    TIEBitmap a, b;
    a.SetLocation(ieMemory);
    a.Allocate(3, 4, ie8p);
    a.SetPalette(1, CreateRGB(5, 5, 5));
    FillPattern(a);
    a.GetAlphaChannel();
    // SwitchTo hands the pixels, format, palette and alpha channel to b. a is left as an empty
    // ienull picture with no palette, but it keeps its memory location setting.
    a.SwitchTo(&b);
    EXPECT_EQ(a.GetWidth(), 0);
    EXPECT_EQ(a.GetPixelFormat(), ienull);
    EXPECT_EQ(a.GetPaletteCount(), 0);
    EXPECT_FALSE(a.GetHasAlphaChannel());
    EXPECT_EQ(a.GetLocation(), ieMemory);
    EXPECT_EQ(b.GetWidth(), 3);
    EXPECT_EQ(b.GetPixelFormat(), ie8p);
    EXPECT_EQ(b.GetPalette(1), CreateRGB(5, 5, 5));
    EXPECT_TRUE(b.GetHasAlphaChannel());
    // Three 8-bit pixels pad to 4 bytes, and all 4 bytes of each row arrive intact.
    EXPECT_TRUE(SamePattern(b, 4, 4));
}

TEST(TIEBitmap, AlphaChannelIsCreatedOnDemandWithTheSameSize) {
    TIEBitmap b;
    b.Allocate(6, 4, ie24RGB);
    EXPECT_FALSE(b.GetHasAlphaChannel());
    // SetAlpha creates the channel on first use: sized to the picture, 8-bit grey, marked as alpha
    // and without an alpha channel of its own.
    b.SetAlpha(5, 3, 17);
    ASSERT_TRUE(b.GetHasAlphaChannel());
    TIEBitmap* alpha = b.GetAlphaChannel();
    EXPECT_EQ(alpha->GetWidth(), 6);
    EXPECT_EQ(alpha->GetHeight(), 4);
    EXPECT_EQ(alpha->GetPixelFormat(), ie8g);
    EXPECT_TRUE(alpha->GetIsAlpha());
    EXPECT_EQ(alpha->GetAlphaChannel(), nullptr);
    EXPECT_EQ(b.GetAlpha(5, 3), 17);
    b.RemoveAlphaChannel();
    EXPECT_FALSE(b.GetHasAlphaChannel());
}

TEST(TIEBitmap, AssignCopiesPixelsPaletteAndAlpha) {
    TIEBitmap a;
    a.Allocate(5, 3, ie8p);
    FillPattern(a);
    a.SetPalette(3, CreateRGB(1, 2, 3));
    a.SetAlpha(1, 1, 99);
    TIEBitmap b;
    // Assign copies the whole picture. The 5-pixel paletted rows are 8 bytes long and their
    // padding is compared too, along with palette entry 3 and the alpha value 99.
    b.Assign(&a);
    EXPECT_EQ(b.GetPixelFormat(), ie8p);
    EXPECT_TRUE(SamePattern(b, 3, 8));
    EXPECT_EQ(b.GetPalette(3), CreateRGB(1, 2, 3));
    EXPECT_EQ(b.GetAlpha(1, 1), 99);
}

namespace {

// Writes every element of a 5 x 4 work bitmap through Element, then finds each one's value at its own
// offset in the block: stored rows bottom-up, Width elements of sizeof(T) bytes from each row's start.
template <typename T, typename ElementFn>
void ExpectEachElementAtItsOffset(int32_t Bits, ElementFn Element, T (*Make)(int32_t)) {
    const int32_t w = 5, h = 4;
    TIEWorkBitmap b(w, h, Bits);
    ASSERT_NE(b.Bits, nullptr);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c)
            *Element(b, r, c) = Make(r * w + c);
    for (int32_t r = 0; r < h; ++r)
        for (int32_t c = 0; c < w; ++c) {
            const T expected = Make(r * w + c);
            // The stored row index is h - 1 - r. For doubles in a 5-wide row, RowLen is 40, so row
            // 0, column 2 is at 3 * 40 + 16 = 136.
            const uint8_t* at = b.Bits + int64_t(h - 1 - r) * b.RowLen + int64_t(c) * int64_t(sizeof(T));
            EXPECT_EQ(std::memcmp(at, &expected, sizeof(T)), 0)
                << Bits << " bits, row " << r << ", col " << c;
        }
}

} // namespace

TEST(TIEWorkBitmap, RowsArePaddedToFourBytesAndStoredBottomUpInOneBlock) {
    // Row lengths: 1 bit pads to 4 bytes; 33 bits round to 5 bytes, then 8; 9 pixels of 4 bits are
    // 36 bits, 5 bytes, then 8; 5 x 24 bits is 15 bytes, then 16; 3 x 64 bits is exactly 24.
    const struct {
        int32_t width, height, bits, rowLen;
    } cases[] = {{1, 1, 1, 4},  {33, 2, 1, 8},  {9, 3, 4, 8},   {5, 3, 8, 8},
                 {4, 2, 16, 8}, {5, 3, 24, 16}, {7, 2, 32, 28}, {3, 5, 64, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                     std::to_string(c.bits));
        TIEWorkBitmap b(c.width, c.height, c.bits);
        ASSERT_NE(b.Bits, nullptr);
        EXPECT_EQ(b.Width, c.width);
        EXPECT_EQ(b.Height, c.height);
        EXPECT_EQ(b.BitsPerPixel, c.bits);
        EXPECT_EQ(b.RowLen, c.rowLen);
        // Row r starts Height - 1 - r rows above Bits, so row 0 is the last row in the block.
        for (int32_t row = 0; row < c.height; ++row)
            EXPECT_EQ(b.GetScanline(row), b.Bits + (c.height - 1 - row) * c.rowLen) << "row " << row;
        std::memset(b.Bits, 0xA5, size_t(c.rowLen) * size_t(c.height)); // the whole block is ours
    }
}

TEST(TIEWorkBitmap, EachElementTypeHasItsOwnPlaceInItsRow) {
    ExpectEachElementAtItsOffset<uint8_t>(
        8, [](TIEWorkBitmap& b, int32_t r, int32_t c) { return b.GetPByte(r, c); },
        [](int32_t v) { return uint8_t(v * 11); });
    ExpectEachElementAtItsOffset<TRGB>(
        24, [](TIEWorkBitmap& b, int32_t r, int32_t c) { return b.GetPRGB(r, c); },
        [](int32_t v) { return CreateRGB(uint8_t(v), uint8_t(v + 100), uint8_t(v * 3)); });
    ExpectEachElementAtItsOffset<int32_t>(
        32, [](TIEWorkBitmap& b, int32_t r, int32_t c) { return b.GetPInteger(r, c); },
        [](int32_t v) { return -v * 65537; });
    ExpectEachElementAtItsOffset<float>(
        32, [](TIEWorkBitmap& b, int32_t r, int32_t c) { return b.GetPSingle(r, c); },
        [](int32_t v) { return float(v) / 3.0f; });
    ExpectEachElementAtItsOffset<double>(
        64, [](TIEWorkBitmap& b, int32_t r, int32_t c) { return b.GetPDouble(r, c); },
        [](int32_t v) { return double(v) / 7.0; });

    TIEWorkBitmap b(4, 5, 64);
    // Four doubles make a RowLen of 32. Row 2 of 5 is at stored index 5 - 1 - 2 = 2, and column 3
    // adds 3 * 8 = 24 bytes, 88 bytes in all.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(b.GetPDouble(2, 3)), b.Bits + 2 * b.RowLen + 24)
        << "row 2 of 5 is stored third from the bottom";
}

TEST(TIEWorkBitmap, SetBitChangesOnePixelMostSignificantBitFirst) {
    // 20 one-bit pixels take 3 bytes, padded to a RowLen of 4.
    TIEWorkBitmap b(20, 2, 1);
    std::memset(b.Bits, 0, size_t(b.RowLen) * 2);
    b.SetBit(0, 0, true);
    b.SetBit(0, 9, true);
    b.SetBit(0, 19, true);
    // Column 9 is bit 1 of byte 1, 0x40; column 19 is bit 3 of byte 2, 0x80 >> 3 = 0x10.
    EXPECT_EQ(b.GetScanline(0)[0], 0x80);
    EXPECT_EQ(b.GetScanline(0)[1], 0x40);
    EXPECT_EQ(b.GetScanline(0)[2], 0x10);
    EXPECT_EQ(b.GetScanline(1)[0] | b.GetScanline(1)[1] | b.GetScanline(1)[2], 0) << "the other row";
    std::memset(b.Bits, 0xFF, size_t(b.RowLen) * 2);
    b.SetBit(1, 10, false);
    // Clearing the same bit twice leaves it cleared. Column 10 is bit 2 of byte 1, so 0xFF loses
    // 0x20 and becomes 0xDF.
    b.SetBit(1, 10, false);
    EXPECT_EQ(b.GetScanline(1)[1], 0xDF);
    // The neighbouring bytes and row 0 stay 0xFF.
    EXPECT_EQ(b.GetScanline(1)[0] & b.GetScanline(1)[2] & b.GetScanline(0)[1], 0xFF);
}

TEST(TIEWorkBitmap, TheBlockAndItsContentsStayUntilTheSizeOrDepthChanges) {
    TIEWorkBitmap b(6, 3, 8);
    uint8_t* const block = b.Bits;
    *b.GetPByte(1, 2) = 42;
    // The same size and depth keep the same block and its bytes.
    b.AllocateBits(6, 3, 8);
    EXPECT_EQ(b.Bits, block);
    EXPECT_EQ(*b.GetPByte(1, 2), 42);
    b.AllocateBits(6, 3, 24);
    EXPECT_EQ(b.BitsPerPixel, 24);
    // A new depth reallocates: 6 pixels of 3 bytes are 18 bytes, padded to 20.
    EXPECT_EQ(b.RowLen, 20);
    b.FreeBits();
    EXPECT_EQ(b.Bits, nullptr);
    // FreeBits clears the pointer and zeroes every size field.
    EXPECT_EQ(b.Width | b.Height | b.BitsPerPixel | b.RowLen, 0);
}

// A size without pixels leaves the bitmap empty; one whose rows can't be addressed (which 32-bit
// arithmetic would wrap to a short block) is refused as out of memory. Either way it stays usable.
TEST(TIEWorkBitmap, SizesWithoutPixelsOrPastTheAddressesLeaveItEmpty) {
    // Each raising case needs a row of at least 2^31 bytes: 2^28 pixels of 8 bytes, 2^29 pixels of
    // 4 bytes, or the maximum width, which is larger still. The other cases have no pixels at all.
    const struct {
        int32_t width, height, bits;
        bool raises;
    } cases[] = {{0, 5, 8, false},
                 {5, 0, 8, false},
                 {-3, 5, 8, false},
                 {5, -2, 8, false},
                 {5, 5, 0, false},
                 {5, 5, -24, false},
                 {std::numeric_limits<int32_t>::max(), 2, 64, true},
                 {1 << 28, 3, 64, true},
                 {1 << 29, 1, 32, true}};
    TIEWorkBitmap created(0, 7, 8);
    EXPECT_EQ(created.Bits, nullptr);
    EXPECT_EQ(created.Height, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " x " +
                     std::to_string(c.bits));
        // Each case starts from an allocated 4 x 4 block, so a refused or empty request has a
        // block to release.
        TIEWorkBitmap b(4, 4, 8);
        if (c.raises)
            EXPECT_THROW(b.AllocateBits(c.width, c.height, c.bits), EOutOfMemory);
        else
            b.AllocateBits(c.width, c.height, c.bits);
        EXPECT_EQ(b.Bits, nullptr);
        EXPECT_EQ(b.Width | b.Height | b.BitsPerPixel | b.RowLen, 0);
        // After a refusal the same object still allocates: 3 pixels of 3 bytes pad to 12.
        b.AllocateBits(3, 2, 24);
        ASSERT_NE(b.Bits, nullptr);
        EXPECT_EQ(b.RowLen, 12);
    }
}
