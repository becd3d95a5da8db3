// iecli view-fx against ImageMagick, and view-transition's run of a real display control.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/imageview/ViewFixtures.h"
#include "tools/iecli/Ppm.h"

using viewtest::DifferentPixels;
using viewtest::Iecli;
using viewtest::Shell;
using viewtest::TempPath;

namespace {

// Two 400 x 300 pictures that differ everywhere.
struct Pair {
    // Both pictures go to fixed temporary names, so each Pair overwrites the last test's files.
    // The second has another seed and is negated, so no pixel is left equal between the two.
    std::string a = TempPath("a.ppm"), b = TempPath("b.ppm");
    Pair() {
        EXPECT_EQ(Shell("convert -size 400x300 -seed 3 plasma:fractal -depth 8 " + a), 0);
        EXPECT_EQ(Shell("convert -size 400x300 -seed 8 plasma:fractal -negate -depth 8 " + b), 0);
    }
};

// The output name carries effect and step, so the calls in one test don't overwrite each other.
// `extra` comes after the output path, as in " --background 336699". A failed command is only an
// EXPECT failure, so the path is still returned and the later comparison fails as well.
std::string ViewFx(const Pair& p, int effect, int step, const std::string& extra = "") {
    const std::string out = TempPath("fx" + std::to_string(effect) + "_" + std::to_string(step) + ".ppm");
    EXPECT_EQ(Shell(Iecli() + " view-fx --effect " + std::to_string(effect) + " --step " +
                    std::to_string(step) + " " + p.a + " " + p.b + " " + out + extra + " 2>/dev/null"),
              0);
    return out;
}

} // namespace

TEST(IecliViewFx, CrossDissolveWeighsTheTwoPicturesOutOf1024) {
    Pair p;
    // The steps cover both ends and the middle of the 1..1024 range.
    for (int s : {1, 300, 512, 1023}) {
        const std::string ref = TempPath("ref.ppm"), r = std::to_string(1024 - s);
        // u and v are scaled to bytes and weighed out of 1024, then floored. For s = 512 with a =
        // 100 and b = 200, that is (100·512 + 200·512)/1024 = 150. The +0.0001 keeps a float
        // result just under a whole number from flooring one level low.
        ASSERT_EQ(Shell("convert " + p.a + " " + p.b + " -fx 'floor((u*255*" + r + "+v*255*" +
                        std::to_string(s) + ")/1024+0.0001)/255' -depth 8 " + ref),
                  0);
        EXPECT_EQ(DifferentPixels(ViewFx(p, 1, s), ref), "0") << "step " << s;
    }
}

TEST(IecliViewFx, MovesCropsAndZoomsMatchImageMagick) {
    Pair p;
    const std::string ref = TempPath("ref.ppm");
    // MoveLeftRight1 at step 300: 300 x 400 >> 10 = 117 columns of the target's right edge push the source.
    ASSERT_EQ(Shell("convert \\( " + p.b + " -crop 117x300+283+0 +repage \\) \\( " + p.a +
                    " -crop 283x300+0+0 +repage \\) +append " + ref),
              0);
    // The reference is the target's last 117 columns (x 283..399) followed by the source's first
    // 283 columns. Together they are 400 wide again.
    EXPECT_EQ(DifferentPixels(ViewFx(p, 17, 300), ref), "0");
    // CenterZoom1 at step 300: the whole target sampled into the centred 117 x 87 rectangle at (142, 107).
    ASSERT_EQ(Shell("convert " + p.a + " \\( " + p.b + " -define sample:offset=0.001 -sample 117x87! \\) " +
                    "-geometry +142+107 -composite " + ref),
              0);
    EXPECT_EQ(DifferentPixels(ViewFx(p, 29, 300), ref), "0");
}

TEST(IecliViewFx, FadeOutInPassesThroughThePlainBackground) {
    Pair p;
    const std::string ref = TempPath("ref.ppm");
    ASSERT_EQ(Shell("convert -size 400x300 xc:'#336699' -depth 8 " + ref), 0);
    // At the midpoint step 512 the fade-out has ended and the fade-in not begun, so only the
    // background shows.
    EXPECT_EQ(DifferentPixels(ViewFx(p, 4, 512, " --background 336699"), ref), "0");
    ASSERT_EQ(Shell("convert -size 400x300 xc:white -depth 8 " + ref), 0);
    EXPECT_EQ(DifferentPixels(ViewFx(p, 4, 512), ref), "0") << "white unless given";
}

TEST(IecliViewFx, BadArgumentsAreRefused) {
    Pair p;
    const std::string out = TempPath("o.ppm");
    // Effects 0 and 31 are both refused, as is step 1025, which is past the top of the 1024 scale.
    // The last case leaves out --step entirely.
    for (const std::string& args :
         {"--effect 31 --step 0", "--effect 0 --step 5", "--effect 1 --step 1025", "--effect 1"})
        EXPECT_NE(Shell(Iecli() + " view-fx " + args + " " + p.a + " " + p.b + " " + out + " 2>/dev/null"), 0)
            << args;
    // The size mismatch is the only fault in this call; effect and step are valid.
    const std::string small = TempPath("small.ppm");
    ASSERT_EQ(Shell("convert -size 40x30 xc:red " + small), 0);
    EXPECT_NE(
        Shell(Iecli() + " view-fx --effect 1 --step 5 " + p.a + " " + small + " " + out + " 2>/dev/null"), 0)
        << "pictures of two sizes";
}

// A real display control runs the effect on its timer: the first tick shows SRC as the view showed it,
// the final repaint TGT.
TEST(IecliViewTransition, RunsFromTheSourceToTheTarget) {
    Pair p;
    for (int effect : {1, 13, 17, 25, 30}) {
        const std::string dir = TempPath("frames" + std::to_string(effect));
        std::filesystem::create_directories(dir);
        // Each frame is written as a .ppm into dir; stdout and stderr are both discarded.
        ASSERT_EQ(Shell(Iecli() + " view-transition --effect " + std::to_string(effect) + " --duration 150 " +
                        p.a + " " + p.b + " --frames " + dir + " >/dev/null 2>&1"),
                  0);
        int frames = 0;
        // Only .ppm entries are counted, so any other file in the directory is ignored.
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            frames += entry.path().extension() == ".ppm";
        ASSERT_GE(frames, 2) << effect;
        char last[32];
        // This relies on frames being numbered from 001 without gaps, so the count names the last
        // frame.
        std::snprintf(last, sizeof last, "/frame_%03d.ppm", frames);
        // The first and last frames must match exactly, with no tolerance.
        EXPECT_EQ(DifferentPixels(dir + "/frame_001.ppm", p.a), "0") << effect;
        EXPECT_EQ(DifferentPixels(dir + last, p.b), "0") << effect;
    }
}
