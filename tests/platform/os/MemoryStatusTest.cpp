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
