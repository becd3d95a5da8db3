/*
 * Checks the numeric helpers of the runtime: Round, Trunc and Frac, MulDiv, the seeded random
 * generator, GetTickCount with Sleep, and ParamStr. The generator keeps one shared seed that
 * SetRandSeed sets and each Random call advances. Its output is compared with Model, a local loop
 * that states the generator's formula, and with the numbers the iecli program prints when run
 * through popen.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/rtl/Windows.h"
#include "tests/TestPaths.h"

TEST(Round, TiesGoToTheEvenNeighbour) {
    const struct {
        long double x;
        int64_t expected;
    } cases[] = {{0.5, 0},   {1.5, 2},     {2.5, 2},   {-0.5, 0},         {-1.5, -2},          {-2.5, -2},
                 {0.49, 0},  {0.51, 1},    {-0.51, -1}, {1e10 + 0.5, 10000000000}, {2147483647.5, 2147483648},
                 {3.0, 3}};
    for (const auto& c : cases) {
        // Both the long double and the double overloads must give the same result, e.g. 2.5 and
        // 2147483647.5 go to their even neighbours 2 and 2147483648.
        EXPECT_EQ(Round(c.x), c.expected) << double(c.x);
        EXPECT_EQ(Round(double(c.x)), c.expected) << double(c.x);
    }
    // Float and integer arguments are accepted too.
    EXPECT_EQ(Round(2.5f), 2);
    EXPECT_EQ(Round(7), 7);
}

TEST(Round, IgnoresARoundingModeLeftByALibrary) {
    std::fesetround(FE_UPWARD);
    // The results are taken while the mode is upward, and the mode is restored before any check,
    // so the rest of the test program runs in the default mode whatever the results.
    const int64_t a = Round(0.5), b = Round(0.5L), c = Round(-2.5);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, -2);
}

TEST(Trunc, GoesTowardZero) {
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Trunc(-0.1), 0);
    // Frac keeps the sign of its argument.
    EXPECT_DOUBLE_EQ(double(Frac(-2.25)), -0.25);
}

TEST(MulDiv, RoundsHalvesAwayFromZeroWithA64BitProduct) {
    const struct {
        int32_t a, b, c, expected;
    } cases[] = {
        {5, 1, 2, 3},     {-5, 1, 2, -3},    {5, -1, 2, -3},     {-5, -1, 2, 3},   {7, 1, 3, 2},
        {8, 1, 3, 3},     {-8, 1, 3, -3},    {10, 3, -4, -8},    {1, 1, 0, -1},    {0, 5, 0, -1},
        {100000, 100000, 100000, 100000},  {2000000000, 2, 4, 1000000000},   {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {2000000000, 2, 1, -1},  // does not fit 32 bits
    };
    // Traced: 5*1/2 = 2.5 gives 3, 8*1/3 ≈ 2.67 gives 3, and 10*3/-4 = -7.5 gives -8. A zero
    // divisor gives -1, as does 2000000000*2/1 = 4e9. INT32_MAX squared needs the 64-bit product.
    for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

namespace {
// The generator as written down: seed := seed * 134775813 + 1 mod 2^32; value = high 32 bits of seed * N.
std::vector<uint32_t> Model(uint32_t seed, uint32_t n, int count) {
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i) {
        // The product is taken in 64 bits, and the cast back to 32 bits keeps it modulo 2^32.
        seed = uint32_t(uint64_t(seed) * 134775813u + 1u);
        // For seed 1 and n = 100, 100 >> 32 is 0. The next seed, 134775814, gives 13477581400 >>
        // 32 = 3.
        out.push_back(uint32_t((uint64_t(seed) * n) >> 32));
    }
    return out;
}
}  // namespace

TEST(Random, FollowsTheLinearCongruentialModel) {
    // The edge seeds 0 and 0xFFFFFFFF are included, and each Random(1000) call must move the
    // shared seed in step with the model.
    for (uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
        SetRandSeed(seed);
        for (uint32_t v : Model(seed, 1000, 50)) EXPECT_EQ(uint32_t(Random(1000)), v);
    }
}

TEST(Random, ZeroRangeGivesZeroAndStillAdvances) {
    SetRandSeed(7);
    EXPECT_EQ(Random(0), 0);
    // Even a zero range moves the seed by one step.
    EXPECT_EQ(GetRandSeed(), 7u * 134775813u + 1u);
}

TEST(RandomRange, StaysWithinLowAndBelowHigh) {
    SetRandSeed(99);
    bool sawLow = false, sawTop = false;
    // Seed 99 fixes the sequence, and 20000 draws are expected to reach both ends, 1 and 126, of
    // the range.
    for (int i = 0; i < 20000; ++i) {
        const int32_t v = RandomRange(1, 127);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 126);
        sawLow |= v == 1;
        sawTop |= v == 126;
    }
    EXPECT_TRUE(sawLow && sawTop);
}

TEST(Iecli, RandomPrintsWhatTheFiveLineModelGives) {
    const std::string cmd = test_paths::Iecli() + " random 0 100 3";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<uint32_t> printed;
    unsigned v;
    while (std::fscanf(p, "%u", &v) == 1) printed.push_back(v);
    // pclose gives the program's exit status, which must be 0.
    EXPECT_EQ(pclose(p), 0);
    EXPECT_EQ(printed, Model(0, 100, 3));
    // These are the model's first three values for seed 0 and range 100, the same three numbers
    // the command line passes.
    EXPECT_EQ(printed, (std::vector<uint32_t>{0, 3, 86}));
}

TEST(GetTickCount, AdvancesWithSleep) {
    const DWORD start = GetTickCount();
    Sleep(20);
    // Unsigned difference: correct across the 2^32 wrap.
    EXPECT_GE(DWORD(GetTickCount() - start), 20u);
}

TEST(ParamStr, ZeroIsTheProgramAndOutOfRangeIsEmpty) {
    // ParamStr(0) names the running test program.
    EXPECT_NE(ParamStr(0).find("platform_rtl_tests"), std::string::npos);
    EXPECT_EQ(ParamStr(ParamCount() + 1), "");
}
