// iecli random SEED N COUNT: the runtime's generator, seeded with SEED, drawing Random(N) COUNT times.
#include <cstdio>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "tools/iecli/Iecli.h"

namespace {

// Declared ahead of its body so that kRandom can name Run as its handler.
int Run(const iecli::Args& args);

const iecli::Command kRandom{"random", "SEED N COUNT", "prints COUNT values of Random(N), one per line, from RandSeed = SEED",
                             Run};
const iecli::Register reg{kRandom};

int Run(const iecli::Args& args) {
    if (args.size() != 3) return iecli::Usage(kRandom);
    int64_t seed, n, count;
    try {
        seed = StrToInt64(args[0]);
        n = StrToInt(args[1]);
        count = StrToInt(args[2]);
    } catch (const EConvertError&) {
        return iecli::Usage(kRandom);
    }
    // The seed may be written as a signed or an unsigned 32-bit number, and the uint32_t cast
    // wraps a negative one, so -1 and 4294967295 give the same seed; a negative COUNT prints
    // usage, while a COUNT of 0 prints nothing.
    if (seed < INT32_MIN || seed > UINT32_MAX || count < 0) return iecli::Usage(kRandom);
    SetRandSeed(uint32_t(seed));
    for (int64_t i = 0; i < count; ++i) std::printf("%d\n", Random(int32_t(n)));
    return 0;
}

}  // namespace
