#include "imagecore/iebitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "imagecore/iemmf.h"

namespace {

// Every sample of the picture from a small formula, so that any misplaced byte shows.
void FillPattern(TIEBitmap& b) {
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
        for (int32_t i = 0; i < b.GetRowLen(); ++i)
            row[i] = uint8_t(y * 31 + i * 7);
    }
}

bool SamePattern(TIEBitmap& b, int32_t rows, int32_t bytes) {
    for (int32_t y = 0; y < rows; ++y) {
        auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
        for (int32_t i = 0; i < bytes; ++i)
            if (row[i] != uint8_t(y * 31 + i * 7)) return false;
    }
    return true;
}

struct FreeMemoryScope {
    explicit FreeMemoryScope(int64_t bytes) { IESetFreeMemoryOverride(bytes); }
    ~FreeMemoryScope() { IESetFreeMemoryOverride(-1); }
};

} // namespace

TEST(TIEBitmap, MemoryRowsLieBottomUpInOneBlock) {
    TIEBitmap b;
    b.SetLocation(ieMemory);
    ASSERT_TRUE(b.Allocate(5, 3, ie24RGB));
    EXPECT_EQ(b.GetRowLen(), 16);
    EXPECT_EQ(b.GetBitCount(), 24);
    auto* top = static_cast<uint8_t*>(b.GetScanLine(0));
    auto* bottom = static_cast<uint8_t*>(b.GetScanLine(2));
    EXPECT_EQ(top - bottom, 2 * 16);
    FillPattern(b);
    EXPECT_TRUE(SamePattern(b, 3, 16));
}

TEST(TIEBitmap, SmallPicturesStayInMemoryBelowTheThreshold) {
    FreeMemoryScope scope(64 * 1024 * 1024);
    TIEBitmap b;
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
        EXPECT_EQ(b.GetLocation(), c.threshold > 18000000 ? ieMemory : ieFile) << c.free;
    }
}

TEST(TIEBitmap, UnmeasurableFreeMemoryGivesAnEightMegabyteThreshold) {
    FreeMemoryScope scope(0);
    TIEBitmap b;
    EXPECT_EQ(b.GetMemoryThreshold(), 8388608);
    b.Allocate(1000, 1000, ie24RGB);
    EXPECT_EQ(b.GetLocation(), ieMemory);
}

TEST(TIEBitmap, AllocateRefusesSizesThatOverflowAndLeavesAnEmptyPicture) {
    TIEBitmap b;
    b.SetLocation(ieMemory);
    EXPECT_FALSE(b.Allocate(std::numeric_limits<int32_t>::max(), 2, ie24RGB));
    EXPECT_EQ(b.GetWidth(), 0);
    EXPECT_EQ(b.GetHeight(), 0);
    EXPECT_EQ(b.GetRowLen(), 0);
    EXPECT_EQ(b.GetScanLine(0), nullptr) << "an empty memory picture has no rows";
}

TEST(TIEBitmap, PixelAccessAndTheFullFlag) {
    TIEBitmap b;
    b.Allocate(10, 2, ie8g);
    b.Fill(255);
    EXPECT_TRUE(b.GetFull());
    b.SetPixels_ie8(3, 1, 254);
    EXPECT_FALSE(b.GetFull());
    EXPECT_EQ(b.GetPixels(3, 1), (TRGB{254, 254, 254}));

    b.Allocate(10, 1, ie1g);
    b.Fill(0);
    b.SetPixels_ie1g(9, 0, true);
    EXPECT_EQ(static_cast<uint8_t*>(b.GetScanLine(0))[1], 0x40);
    EXPECT_TRUE(b.GetPixels_ie1g(9, 0));
    EXPECT_EQ(b.GetPixels(9, 0), (TRGB{255, 255, 255}));

    b.Allocate(2, 1, ie16g);
    b.Fill(0x12FF);
    EXPECT_EQ(b.GetPixels_ie16g(1, 0), 0x12FF);
    EXPECT_EQ(b.GetPixels(1, 0), (TRGB{0x12, 0x12, 0x12}));

    b.Allocate(2, 2, ie24RGB);
    b.Fill(0x00FFFFFF);
    EXPECT_TRUE(b.GetFull());
    b.SetPixels_ie24RGB(0, 0, CreateRGB(1, 2, 3));
    EXPECT_FALSE(b.GetFull());
    EXPECT_EQ(b.GetPixels(0, 0), CreateRGB(1, 2, 3));

    b.Allocate(2, 2, ie8p);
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
    b.GetAlphaChannel();
    b.SetWidth(4);
    EXPECT_EQ(b.GetWidth(), 4);
    EXPECT_EQ(b.GetRowLen(), 12);
    EXPECT_FALSE(b.GetHasAlphaChannel());
    EXPECT_TRUE(SamePattern(b, 5, 12));
    b.SetHeight(3);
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
    EXPECT_TRUE(SamePattern(b, 4, 4));
}

TEST(TIEBitmap, AlphaChannelIsCreatedOnDemandWithTheSameSize) {
    TIEBitmap b;
    b.Allocate(6, 4, ie24RGB);
    EXPECT_FALSE(b.GetHasAlphaChannel());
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
    b.Assign(&a);
    EXPECT_EQ(b.GetPixelFormat(), ie8p);
    EXPECT_TRUE(SamePattern(b, 3, 8));
    EXPECT_EQ(b.GetPalette(3), CreateRGB(1, 2, 3));
    EXPECT_EQ(b.GetAlpha(1, 1), 99);
}
