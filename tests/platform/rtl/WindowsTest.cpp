// The global memory blocks that the clipboard and the scanner hand over.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/rtl/Windows.h"

TEST(GlobalMemory, ABlockIsZeroedSizedLockedAndFreedOnce) {
    HGLOBAL block = GlobalAlloc(GHND, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 100u);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(bytes[i], 0);
    std::memset(bytes, 7, 100);
    EXPECT_EQ(GlobalLock(block), bytes) << "a locked block never moves";
    EXPECT_EQ(GlobalUnlock(block), TRUE) << "still locked once";
    EXPECT_EQ(GlobalUnlock(block), FALSE);
    EXPECT_EQ(GlobalUnlock(block), FALSE) << "not locked at all";
    EXPECT_EQ(GlobalFree(block), nullptr);
    // A handle that is no longer a block is refused everywhere rather than touching freed memory.
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalUnlock(block), FALSE);
}

TEST(GlobalMemory, AnEmptyBlockStillHasAnAddressAndAForeignPointerIsRefused) {
    HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    EXPECT_NE(GlobalLock(empty), nullptr);
    GlobalUnlock(empty);
    EXPECT_EQ(GlobalFree(empty), nullptr);
    int local = 0;
    EXPECT_EQ(GlobalLock(&local), nullptr);
}
