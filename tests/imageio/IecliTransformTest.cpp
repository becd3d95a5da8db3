// iecli transform and the JPEG 2000 files of iecli load and save, end to end against jpegtran, djpeg and
// OpenJPEG's tools.
#include <gtest/gtest.h>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

// Runs the iecli binary from BinDir and returns what RunCommand gives back, which the test
// compares as text.
std::string Iecli(const std::string& args) { return RunCommand(BinDir() + "/iecli " + args); }

int IecliStatus(const std::string& args) {
    // All output is discarded; WEXITSTATUS takes iecli's exit code from the value returned by
    // std::system.
    return WEXITSTATUS(std::system((BinDir() + "/iecli " + args + " >/dev/null 2>&1").c_str()));
}

} // namespace

// 61 x 43 with 2x2 sampling leaves partial 16-pixel blocks (61 = 3 * 16 + 13, 43 = 2 * 16 + 11),
// hence -trim on jpegtran's rotations and flips. The two results are decoded by djpeg and compared
// by their md5 sums.
TEST(IecliTransform, EveryOperationMatchesJpegtran) {
    ScratchDir dir("iecli-transform");
    RunCommand("convert -seed 4 -size 61x43 plasma:fractal " + dir / "p.ppm");
    RunCommand("cjpeg -sample 2x2 -outfile " + dir / "in.jpg " + dir / "p.ppm");
    const struct {
        const char *op, *jpegtran;
    } cases[] = {
        {"rotate90", "-trim -rotate 90"},      {"rotate180", "-trim -rotate 180"},
        {"rotate270", "-trim -rotate 270"},    {"flip", "-trim -flip vertical"},
        {"mirror", "-trim -flip horizontal"},  {"transpose", "-trim -transpose"},
        {"transverse", "-trim -transverse"},   {"grey", "-grayscale"},
        {"crop:20x10+9+5", "-crop 20x10+9+5"},
    };
    for (const auto& c : cases) {
        Iecli("transform " + dir / "in.jpg " + c.op + " " + dir / "out.jpg");
        RunCommand(std::string("jpegtran ") + c.jpegtran + " -outfile " + dir / "ref.jpg " + dir / "in.jpg");
        EXPECT_EQ(RunCommand("djpeg " + dir / "out.jpg" + " | md5sum"),
                  RunCommand("djpeg " + dir / "ref.jpg" + " | md5sum"))
            << c.op;
    }
    // An unknown operation exits with 2, a crop 100 wide on a 61-wide picture exits with 1, and so
    // does a PPM given as input.
    EXPECT_EQ(IecliStatus("transform " + dir / "in.jpg rotate45 " + dir / "x.jpg"), 2);
    EXPECT_EQ(IecliStatus("transform " + dir / "in.jpg crop:100x10+0+0 " + dir / "x.jpg"), 1);
    EXPECT_EQ(IecliStatus("transform " + dir / "p.ppm rotate90 " + dir / "x.jpg"), 1);
}

TEST(IecliSave, Jpeg2000RateAndOrderReachTheFile) {
    ScratchDir dir("iecli-j2k");
    RunCommand("convert -seed 4 -size 160x120 plasma:fractal -depth 8 " + dir / "p.ppm");
    Iecli("save " + dir / "p.ppm " + dir / "lossless.jp2");
    RunCommand("opj_decompress -quiet -i " + dir / "lossless.jp2 -o " + dir / "back.ppm");
    // compare prints its count of differing pixels on stderr, hence 2>&1; "; true" makes the
    // shell's status zero whatever compare returns.
    EXPECT_EQ(RunCommand("compare -metric AE " + dir / "p.ppm " + dir / "back.ppm null: 2>&1; true"), "0");
    Iecli("save " + dir / "p.ppm " +
          dir / "small.j2k --set J2000_Rate=0.1 --set J2000_ScalableBy=ioJ2000_Resolution");
    // opj_dump must report progression order 0x1 for a file scaled by resolution.
    EXPECT_NE(RunCommand("opj_dump -i " + dir / "small.j2k").find("prg=0x1\n"), std::string::npos);
    // At rate 0.1 the file must stay within 10.5% of the raw size: 160 * 120 * 3 = 57600 bytes
    // gives a bound of 6048.
    EXPECT_LE(ReadBytes(dir / "small.j2k").size(), size_t(160 * 120 * 3 * 0.105));
    Iecli("load " + dir / "small.j2k " + dir / "ours.ppm");
    RunCommand("opj_decompress -quiet -i " + dir / "small.j2k -o " + dir / "ref.ppm");
    EXPECT_EQ(RunCommand("compare -metric AE " + dir / "ours.ppm " + dir / "ref.ppm null: 2>&1; true"), "0");
}
