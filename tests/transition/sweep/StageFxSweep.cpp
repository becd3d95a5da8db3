// The full safety sweep of the transition effects, too slow for every test run: every effect on a pair
// of patterned pictures at 1 x 1, 3 x 2 and 40 x 30 for every progress 1 to 99, and at 641 x 479 for
// progress 1, 2, 50, 98 and 99, each for Step 1, 4 and 100. Build it with sanitizers to catch reads and
// writes out of bounds. Prints each failure and exits 1 when there is one.
#include <cstdio>

#include "../FxFixtures.h"

int main() {
    std::vector<int32_t> every;
    for (int32_t p = 1; p <= 99; ++p)
        every.push_back(p);
    const std::vector<int32_t> steps{1, 4, 100}, edges{1, 2, 50, 98, 99};
    const struct {
        int32_t W, H;
        const std::vector<int32_t>& Progresses;
    } sizes[] = {{0, 0, edges}, {1, 1, every}, {3, 2, every}, {40, 30, every}, {641, 479, edges}};
    int failures = 0;
    for (int32_t no = 1; no <= 150; ++no) {
        for (const auto& s : sizes) {
            const std::string failure = fxtest::SweepEffect(no, s.W, s.H, s.Progresses, steps);
            if (failure.empty()) continue;
            std::printf("%s\n", failure.c_str());
            ++failures;
        }
        std::fflush(stdout);
    }
    std::printf("%d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
