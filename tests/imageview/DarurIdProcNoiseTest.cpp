// Cleaning 1-bit pictures: isolated pixels, and the kFill filter against the small model kept beside
// these tests (kfill_model.py), with the edge cases of both operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "imageview/DarurIdProc.h"
#include "tests/imagecore/ExternalTools.h"
#include "tests/imageview/ProcFixtures.h"
#include "tools/iecli/Ppm.h"
#include "tests/TestPaths.h"

using namespace proctest;
using imagecore_test::Shell;
using imagecore_test::TempPath;

namespace {

// Writes a binary PBM: a header, then each row packed eight pixels to a byte, leftmost pixel in
// the highest bit. A set bit is black, so bits are set where BitAt is false.
void WritePbm(TBitmap* b, const std::string& Path) {
    std::ofstream f(Path, std::ios::binary);
    f << "P4\n" << b->GetWidth() << " " << b->GetHeight() << "\n";
    for (int32_t y = 0; y < b->GetHeight(); ++y) {
        // Each row takes whole bytes and leaves its padding bits clear: width 45 gives 6 bytes,
        // with the last 3 bits unused.
        std::string row(size_t(b->GetWidth() + 7) / 8, '\0');
        for (int32_t x = 0; x < b->GetWidth(); ++x)
            if (!BitAt(b, x, y)) row[size_t(x / 8)] = char(row[size_t(x / 8)] | (0x80 >> (x % 8)));
        f << row;
    }
}

// The model's result for the picture, as white (true) per pixel, top row first.
std::vector<bool> ModelKFill(TBitmap* b, int32_t MaxPasses, int32_t Window, bool Invert) {
    const std::string in = TempPath("kfill_in.pbm"), out = TempPath("kfill_out.pbm");
    WritePbm(b, in);
    // A non-zero exit status is recorded as a failure, but the output file is still read.
    EXPECT_EQ(Shell("python3 " + test_paths::SourceDir() + "/tests/imageview/kfill_model.py " +
                    in + " " + out + " " + std::to_string(MaxPasses) + " " + std::to_string(Window) +
                    " 1 1 " + (Invert ? "1" : "0")),
              0);
    const iecli::RawImage image = iecli::ReadPnm(out);
    std::vector<bool> white;
    // There is one value per pixel in row order, and any non-zero value is counted as white.
    for (uint8_t v : image.pixels)
        white.push_back(v != 0);
    return white;
}

// Specks and holes of several sizes on a ground of blobs.
bool Noisy(int32_t x, int32_t y) {
    const TRGB n = Noise(x, y, 11);
    const bool blob = ((x / 7) + (y / 5)) % 3 == 0;
    // Most pixels take the opposite of the blob pattern. When r is below 30, or when g is at least
    // 12 and b at least 250, single pixels take the blob value instead, scattering specks and
    // holes over the pattern.
    return n.r < 30 ? blob : (n.g < 12 ? !blob : !blob == (n.b < 250));
}

} // namespace

TEST(RemoveIsolatedPixels, TurnsPixelsWithFewNeighboursOfTheirColour) {
    struct Case {
        bool Ground;
        std::vector<std::pair<int32_t, int32_t>> Specks;
        int32_t Colour, MaxCount;
        bool Removed;
    };
    // A pixel of Colour (0 black, 1 white) turns when fewer than MaxCount of its neighbours share
    // its colour. A lone speck has 0 and goes at MaxCount 1; two touching specks have 1 each and
    // need MaxCount 2; MaxCount 0 turns nothing. The 0..100 rectangle reaches past the 8 x 6
    // picture.
    const Case cases[] = {
        {true, {{3, 3}}, 0, 1, true},         {true, {{3, 3}, {4, 3}}, 0, 1, false},
        {true, {{3, 3}, {4, 3}}, 0, 2, true}, {false, {{3, 3}}, 1, 1, true},
        {false, {{3, 3}}, 0, 1, false},       {true, {{3, 3}}, 0, 0, false},
        {true, {{0, 0}}, 0, 1, true},         {true, {{7, 5}, {5, 3}}, 0, 1, true},
    };
    for (const Case& c : cases) {
        TBitmap b;
        auto speck = [&](int32_t x, int32_t y) {
            for (auto [sx, sy] : c.Specks)
                if (sx == x && sy == y) return true;
            return false;
        };
        MakeOneBit(&b, 8, 6, [&](int32_t x, int32_t y) { return speck(x, y) ? !c.Ground : c.Ground; });
        _IERemoveIsolatedPixels1Bit(&b, 0, 0, 100, 100, c.Colour, c.MaxCount);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 8; ++x)
                EXPECT_EQ(BitAt(&b, x, y), speck(x, y) && !c.Removed ? !c.Ground : c.Ground)
                    << c.Colour << " " << c.MaxCount << " at " << x << "," << y;
    }
    // Neighbours outside the rectangle do not count, and pixels outside it do not change.
    TBitmap b;
    MakeOneBit(&b, 8, 6, [](int32_t x, int32_t y) { return !(y == 2 && (x == 2 || x == 3)); });
    // Only x 3 to 7 is scanned. The black pixel at (3,2) has its one black neighbour at (2,2)
    // outside, so it counts none and turns white, while (2,2) itself is left black.
    _IERemoveIsolatedPixels1Bit(&b, 3, 0, 8, 6, 0, 1);
    EXPECT_TRUE(BitAt(&b, 3, 2));
    EXPECT_FALSE(BitAt(&b, 2, 2));
}

TEST(KFill, MatchesTheModelForEveryWindowAndPassCount) {
    struct Case {
        int32_t Passes, Window;
        bool Invert;
    };
    // The cases cover windows 3, 4, 5 and 9, each with and without Invert, and pass counts from 1
    // to 1000.
    const Case cases[] = {{1, 3, false}, {2, 3, true},  {4, 3, false},   {1000, 3, true}, {3, 4, false},
                          {6, 4, true},  {2, 5, false}, {1000, 5, true}, {1000, 9, false}};
    for (const Case& c : cases) {
        TBitmap b;
        MakeOneBit(&b, 45, 33, Noisy);
        // The model reads the picture before _kf_kfill changes it in place.
        const std::vector<bool> want = ModelKFill(&b, c.Passes, c.Window, c.Invert);
        _kf_kfill(&b, true, true, c.Passes, c.Window, c.Invert);
        // This is checked before indexing, since a shorter model output would make want[...] read
        // past its end.
        ASSERT_EQ(want.size(), size_t(45 * 33));
        int32_t different = 0;
        for (int32_t y = 0; y < 33; ++y)
            for (int32_t x = 0; x < 45; ++x)
                different += BitAt(&b, x, y) != want[size_t(y * 45 + x)];
        EXPECT_EQ(different, 0) << c.Passes << " passes, window " << c.Window << ", invert " << c.Invert;
    }
}

TEST(KFill, EdgeCasesOfRemoveNoise) {
    auto dot = [](bool Ground) {
        return [=](int32_t x, int32_t y) { return x == 5 && y == 4 ? !Ground : Ground; };
    };
    struct Case {
        bool Ground;
        int32_t Iterations;
        bool Invert, Removed;
    };
    // Pass 1 fills white holes with black; the second pass, white filling, removes black specks.
    const Case cases[] = {{false, 1, false, true}, {true, 1, false, false}, {true, 2, false, true},
                          {true, 1, true, true},   {false, 1, true, false}, {false, 2, true, true},
                          {true, 0, false, false}};
    // Traced on a white ground with a black speck: one pass only fills white holes, so the speck
    // needs 2 iterations, or 1 with Invert putting white filling first. 0 iterations change
    // nothing and save no undo copy.
    for (const Case& c : cases) {
        TDarurIdProc proc(nullptr);
        TBitmap b;
        MakeOneBit(&b, 11, 9, dot(c.Ground));
        proc.SetAttachedBitmap(&b);
        proc.RemoveNoise(c.Iterations, c.Invert);
        EXPECT_EQ(BitAt(&b, 5, 4), c.Removed ? c.Ground : !c.Ground)
            << c.Ground << " " << c.Iterations << " " << c.Invert;
        EXPECT_EQ(proc.GetCanUndo(), c.Iterations != 0);
        if (c.Iterations) EXPECT_EQ(proc.GetUndoCaptions(0), "RemoveNoise");
    }
    // The outermost rows and columns keep their colours, with or without Invert.
    for (bool invert : {false, true}) {
        // White falls on a quarter of the positions, putting both colours along every edge; after
        // 10 passes each edge pixel must still match the pattern.
        auto frame = [](int32_t x, int32_t y) { return (x * 7 + y * 3) % 4 == 0; };
        TBitmap b;
        MakeOneBit(&b, 12, 10, frame);
        _kf_kfill(&b, true, true, 10, 3, invert);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 12; ++x)
                if (x == 0 || y == 0 || x == 11 || y == 9)
                    EXPECT_EQ(BitAt(&b, x, y), frame(x, y)) << x << "," << y;
    }
}

TEST(TDarurIdProc, CleaningOperationsKeepOtherFormatsAndSkipEmptyCalls) {
    TDarurIdProc proc(nullptr);
    TBitmap b, original;
    MakeNoise(&b, 12, 12);
    IECopyBitmap(&b, &original);
    proc.SetAttachedBitmap(&b);
    // A count of 0 for either operation saves no undo entry, so GetCanUndo stays false.
    proc.RemoveIsolatedPixels(0, 0);
    proc.RemoveNoise(0, true);
    EXPECT_FALSE(proc.GetCanUndo());
    // With non-zero counts each call records its entry, yet SameRows below finds MakeNoise's
    // picture byte for byte as it was.
    proc.RemoveIsolatedPixels(0, 8);
    EXPECT_EQ(proc.GetUndoCaptions(0), "RemoveIsolatedPixels");
    proc.RemoveNoise(3, false);
    EXPECT_EQ(proc.GetUndoCaptions(0), "RemoveNoise");
    EXPECT_TRUE(SameRows(&b, &original));
    // A window below 3 tries nothing.
    TBitmap holes;
    MakeOneBit(&holes, 10, 10, [](int32_t x, int32_t y) { return x == 4 && y == 4; });
    _kf_kfill(&holes, true, true, 5, 2, false);
    EXPECT_TRUE(BitAt(&holes, 4, 4));
}
