#include "imagecore/iedib.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The reference: one bit at a time.
void SlowCopyBits(uint8_t* d, const uint8_t* s, int dp, int sp, int n) {
    for (int i = 0; i < n; ++i) {
        int sb = sp + i, db = dp + i;
        bool bit = s[sb / 8] & (0x80 >> (sb % 8));
        if (bit)
            d[db / 8] |= uint8_t(0x80 >> (db % 8));
        else
            d[db / 8] &= uint8_t(~(0x80 >> (db % 8)));
    }
}

}  // namespace

TEST(iedib, CopyBitsChangesOnlyTheRun) {
    uint8_t dest[2] = {0, 0};
    const uint8_t src[2] = {0xFF, 0xFF};
    _CopyBits(dest, src, 6, 3, 5, 2);
    EXPECT_EQ(dest[0], 0x03);
    EXPECT_EQ(dest[1], 0xE0);
}

TEST(iedib, CopyBitsMatchesABitByBitCopyAtEveryAlignment) {
    std::vector<uint8_t> src(12);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 73 + 19);
    for (int sp = 0; sp < 16; ++sp)
        for (int dp = 0; dp < 16; ++dp)
            for (int n : {1, 5, 8, 9, 17, 40, 60}) {
                std::vector<uint8_t> fast(12, 0xA5), slow(12, 0xA5);
                _CopyBits(fast.data(), src.data(), dp, sp, n, 12);
                SlowCopyBits(slow.data(), src.data(), dp, sp, n);
                ASSERT_EQ(fast, slow) << "sp=" << sp << " dp=" << dp << " n=" << n;
            }
}

TEST(iedib, CopyBitsReadsNothingBeyondTheSourceRow) {
    const uint8_t src[1] = {0xFF};
    uint8_t dest[3] = {0, 0, 0};
    _CopyBits(dest, src, 3, 2, 6, 1);  // bits 2..7 of the only source byte
    EXPECT_EQ(dest[0], 0x1F);
    EXPECT_EQ(dest[1], 0x80);
}
