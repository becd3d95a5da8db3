// Golden hashes of every effect's frames: each effect drawn over a wide and a tall picture at Steps 1, 4
// and 100 and progress 1 to 99 by 7, the shared generator seeded before each frame. Any change of a
// pixel of any frame changes the effect's hash; the frames are meant to stay exactly as they are, so a
// changed hash is a fault unless the change of the effect's rule was intended (then the failure prints
// the whole table to record).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "FxFixtures.h"
#include "platform/rtl/System.h"

using namespace fxtest;

namespace {

uint64_t Fnv(uint64_t h, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return h;
}

// The frames of one effect folded into one hash. 97 x 61 has 24-bit rows with padding; 45 x 83 takes the
// extents from the height.
uint64_t EffectHash(int32_t no) {
    uint64_t h = 1469598103934665603ull;
    const struct { int32_t W, H; } sizes[] = {{97, 61}, {45, 83}};
    for (const auto& s : sizes) {
        TFxFrame f(s.W, s.H, no);
        for (int32_t step : {1, 4, 100})
            for (int32_t p = 1; p <= 99; p += 7) {
                SetRandSeed(uint32_t(1000 * no + 100 * step + p));
                h = Fnv(h, RawBytes(f.Run(no, step, p)));
            }
    }
    return h;
}

// Recorded from the effects as they draw today, indexed by effect number - 1.
const uint64_t Golden[150] = {
    0x9097b3176b4224d3ull, 0x60ae1b344052cd5dull, 0x3605638e4155dc84ull, 0xc36fbc0c1cc8ececull,
    0x0429e1097ea96e1eull, 0xe3a82b8a8b685792ull, 0x0c0a9dab032a681dull, 0x7227ff72a91e306aull,
    0xd04baf8b5e65bab4ull, 0x067961f7fda35d8bull, 0xf1bc94213a3fcfaeull, 0x58d7354697b09b2eull,
    0xd49475f23d147b62ull, 0x8c1175e66723462cull, 0x093d1c1972396670ull, 0x7db70ef0b7c046ffull,
    0x5ad79e7983eb90bfull, 0x4984538a5e25437bull, 0x97b90a08353ef26bull, 0x5c4703d9ae56ad36ull,
    0x3078bd5387e10086ull, 0xcebd2db11e25e756ull, 0x98b2cc3b680dfcaaull, 0xf9a8b95154e06f2bull,
    0xdd75204f7165380bull, 0x9d42d63853356f3eull, 0x108f4306e452a9b6ull, 0x5debb1bb419b7e22ull,
    0x7e7c52c4d9e60c16ull, 0xc0190426c8d28477ull, 0xfeca51991e9c00b3ull, 0x8431a0a4a55e2fe1ull,
    0x369ec7b056ecbec2ull, 0xc3033726981c1a3aull, 0x107814a3a9b55dbfull, 0x78cd7ad434ad463full,
    0x77d0b1266895c891ull, 0xe933c20837a0d12dull, 0x4128f04a8a6fe7c0ull, 0x8a475513200365b4ull,
    0x1b83dfa225ba8274ull, 0x2c61ee77ae299e90ull, 0x811d31d9b051907eull, 0x481ab6ef5d3b7d6aull,
    0x1976f81d26d0284eull, 0x185b0f771bbf3f1aull, 0xb4d8f346cf5f063cull, 0x9746b33f50316658ull,
    0x915b8f6f1d26f7d7ull, 0x2d2ec6133fb5289bull, 0x9c8a70495f440e64ull, 0xbb4d6f95c0f45198ull,
    0x7503a3e9027f4d72ull, 0xfb739e2b986640f6ull, 0x95d1f118c2e2b17aull, 0x0b7680b1f65ba809ull,
    0x7199eeb8c57afa92ull, 0xaaea6e806ffe28aeull, 0xdbeb0e55adb6deaaull, 0xc88ea303cde49216ull,
    0xd99ca041c9c1392eull, 0x04410ad9f082a3ceull, 0x467840ac466129b6ull, 0x1b80fb1331f723faull,
    0x707a515413d3820aull, 0x18b4a80078660a16ull, 0xf7b87c4f07971946ull, 0x5a960cb7900577e6ull,
    0x1550f49c32e712e6ull, 0x995764e6e368ecfeull, 0x0655d2ba526db32aull, 0xc3c2befc1b63961aull,
    0x263dc880cfefc33aull, 0xd4e99b726c12ea4aull, 0x853c8e42cd28e4aeull, 0xdcd68a0143440652ull,
    0x28e9c10ca66d4382ull, 0x356284250d6b5246ull, 0xeac708dea5c90d9eull, 0x61ac2186094c6dd2ull,
    0xce68893ba68f3a9aull, 0x3745ed83f6d56422ull, 0x59ca0d574e76e62aull, 0x6c55c9908d05a42eull,
    0xa5af6b541cb0ae56ull, 0x1c994cef206adf8aull, 0x36020a5c29c3fb4aull, 0xa3af2442d73c9456ull,
    0x935d8d9b24a34ae2ull, 0x7946a42a21eebf1aull, 0xe6c2fac2b848bdcaull, 0x187dbff78962e276ull,
    0x875977598ebb8172ull, 0x53aba455e434fbd6ull, 0x4008032c216334a6ull, 0x12bb3ece43d87dbaull,
    0xf2fda17bcde0d32aull, 0x360a17d54a1d5e0eull, 0xcb33d98e8c28b832ull, 0x088d8f3f12685fdeull,
    0x5d07ef4976881b4aull, 0x0ca209225e130186ull, 0x8508d81fd00a716aull, 0x9f11cc0789b99c56ull,
    0x584e363617ac69d2ull, 0x066729e8d20a70caull, 0x7ea7c4225f515202ull, 0xe18f62bd3376dce6ull,
    0xf48526febc173ae6ull, 0x6939665e1cdaa57aull, 0x7ca88acbecf8cc8eull, 0x7e435915541292f2ull,
    0x936a4a58733fd1ceull, 0x14fa7b778ae29652ull, 0x956561b4c5f6a6aaull, 0xed67ce5d2a885d56ull,
    0xf8e0ea355ba7c9aaull, 0x303015ed2600a3caull, 0xee8dcffc551298f9ull, 0x1ed673b5eb3dc70aull,
    0xbc0fac4d1fc32b27ull, 0xb6529cc594845ca2ull, 0xe6efb362093dfbe2ull, 0x81f49a8448253feeull,
    0x4e21acaa5b3198ceull, 0xd27b46e5e5cba6ceull, 0x7eeb3d922a21968aull, 0xb3726e48d68ba902ull,
    0x2ff7c9d999d628f6ull, 0xdc33ea774433f28bull, 0xe3d84dd7afa7a6e1ull, 0x6083255e8d5becbeull,
    0xf6f35fcaa56d08e6ull, 0x729d7a3ffc435db9ull, 0xd0662eaa1aaec6d1ull, 0x40815f846dfe392aull,
    0x1e9d5f5754e036daull, 0x03ed53e0e0bfdf0eull, 0x94557f2cfe22ede6ull, 0x0cc4e479c923c40aull,
    0x052931818787a8a2ull, 0x2d11b67c863e3b12ull, 0xfbcc028ad909155aull, 0xf0688c435f1c3e3eull,
    0x58bb62562bc95bbeull, 0x30b74042e26082aeull, 0xe20571f9625848caull, 0x058772305b743052ull,
    0x2ce96c2c84b1d5deull, 0x0c4a7a9e29a7a2a2ull,
};

} // namespace

TEST(StageFxGolden, EveryEffectDrawsTheRecordedFrames) {
    std::string table, changed;
    for (int32_t no = 1; no <= 150; ++no) {
        const uint64_t h = EffectHash(no);
        char line[64];
        std::snprintf(line, sizeof line, "0x%016" PRIx64 "ull,%s", h, no % 3 == 0 ? "\n" : " ");
        table += line;
        if (h != Golden[no - 1]) changed += " " + std::to_string(no);
    }
    EXPECT_EQ(changed, "") << "effects whose frames changed; the table of today's hashes:\n" << table;
}
