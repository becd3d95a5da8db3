// A quick pass of every effect over tiny and small pictures at the edges of the progress; the full
// sweep (every progress, a 641 x 479 picture) is the separate program transition_fx_sweep.
#include <gtest/gtest.h>

#include "FxFixtures.h"

using namespace fxtest;

TEST(StageFxSweep, EveryEffectLeavesNoClipAndTheNewPictureUnchanged) {
    const std::vector<int32_t> progresses{1, 2, 49, 50, 98, 99}, steps{1, 4, 100};
    const struct { int32_t W, H; } sizes[] = {{0, 0}, {1, 1}, {3, 2}, {2, 3}, {40, 30}, {30, 41}};
    for (int32_t no = 1; no <= 150; ++no)
        for (const auto& s : sizes) {
            const std::string failure = SweepEffect(no, s.W, s.H, progresses, steps);
            ASSERT_EQ(failure, "");
        }
}
