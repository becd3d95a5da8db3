#include "platform/rtl/ZeroedBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

// Small blocks and large ones are zeroed and writable to their last byte, a block moves with its memory,
// and memory handed out again is zeroed again.
TEST(TZeroedBlock, BlocksOfEverySizeAreZeroedAndMoveWithTheirMemory) {
    for (size_t bytes : {size_t(1), size_t(4096), (size_t(2) << 20) - 1, size_t(2) << 20, size_t(9) << 20}) {
        SCOPED_TRACE(bytes);
        TZeroedBlock block(bytes);
        ASSERT_TRUE(block);
        EXPECT_TRUE(std::all_of(block.get(), block.get() + bytes, [](uint8_t b) { return b == 0; }));
        block.get()[bytes - 1] = 7;
        uint8_t* memory = block.get();
        TZeroedBlock moved(std::move(block));
        EXPECT_FALSE(block);
        EXPECT_EQ(moved.get(), memory);
        TZeroedBlock assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.get()[bytes - 1], 7);
        assigned.reset();
        EXPECT_FALSE(assigned);
        // Memory given back and handed out again is zeroed again, also after a block asked for without
        // Clear (which a caller fills itself) held it.
        TZeroedBlock unclear(bytes, false);
        ASSERT_TRUE(unclear);
        std::fill(unclear.get(), unclear.get() + bytes, uint8_t(9));
        unclear.reset();
        TZeroedBlock again(bytes);
        EXPECT_TRUE(std::all_of(again.get(), again.get() + bytes, [](uint8_t b) { return b == 0; }));
    }
}
