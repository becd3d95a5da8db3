/*
 * Checks the memory-status and block-allocation calls. GlobalMemoryStatus must give figures that
 * stay within a signed 32-bit range. VirtualAlloc must give zeroed blocks on 2 MB boundaries,
 * which VirtualFree releases only from a block's start and only once.
 */
#include <gtest/gtest.h>

#include "platform/os/MemoryStatus.h"

TEST(GlobalMemoryStatus, ReportsAvailableMemoryWithinTheSigned32BitRange) {
    MEMORYSTATUS ms;
    GlobalMemoryStatus(&ms);
    EXPECT_GT(ms.dwTotalPhys, 0u);
    EXPECT_GT(ms.dwAvailPhys, 0u);
    EXPECT_LE(ms.dwAvailPhys, 0x7FFFFFFFu);
    EXPECT_LE(ms.dwTotalPhys, 0x7FFFFFFFu);
    EXPECT_LE(ms.dwAvailPhys, ms.dwTotalPhys);
    EXPECT_LE(ms.dwMemoryLoad, 100u);
    // Read as a signed 32-bit number, as the image core does, it is never negative.
    EXPECT_GT(int32_t(ms.dwAvailPhys), 0);
}

TEST(VirtualAlloc, GivesZeroedLargePageAlignedBlocksUntilTheyAreReleased) {
    // Sizes of 1 byte, 3 MB and 75 MB; each block must start on a 2 MB boundary whatever its size.
    for (size_t size : {size_t(1), size_t(3) << 20, size_t(75) << 20}) {
        auto* p = static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (size_t(2) << 20), 0u);
        EXPECT_EQ(p[0], 0);
        // The last byte of the requested size is reachable and zero.
        EXPECT_EQ(p[size - 1], 0);
        p[size - 1] = 7;
        EXPECT_EQ(VirtualFree(p + 1, 0, MEM_RELEASE), FALSE); // not a block's start
        EXPECT_EQ(VirtualFree(p, 0, MEM_RELEASE), TRUE);
        EXPECT_EQ(VirtualFree(p, 0, MEM_RELEASE), FALSE); // already released
    }
    // A size of zero gives no block.
    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
}
