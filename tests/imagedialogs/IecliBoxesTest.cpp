// iecli hist-box, hsv-box, ruler-box and palette-dialog end to end: what they print, the pixels they
// write as ImageMagick counts them, and the exit status for bad arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/imagecore/ExternalTools.h"
#include "tests/imagedialogs/IecliOutput.h"

using imagecore_test::Iecli;
using imagecore_test::Shell;
using imagecore_test::TempPath;

using dialogtest::IecliOutput;

// Half black, half white: columns 0 and 255 full height, every other column only the base of an empty
// bar on the bottom row: 105 + 105 + 254 black pixels.
TEST(IecliBoxes, HistBoxOfAHalfBlackHalfWhitePicture) {
    // The two 32 x 32 squares set side by side give a 64 x 32 picture, half at level 0 and half at
    // level 255.
    const std::string half = TempPath("half.ppm"), shown = TempPath("half_hist.ppm");
    ASSERT_EQ(Shell("convert-im6.q16 -size 32x32 xc:black xc:white +append " + half), 0);
    // One column per level and 105 rows, with no labels or comparison bar, so the written picture
    // is the bars alone: 256 x 105 = 26880 pixels.
    EXPECT_EQ(IecliOutput("hist-box " + half + " " + shown + " --labels none --no-compbar --size 256x105"),
              "HistogramLeft=0\n");
    const std::string counts = TempPath("half_counts.txt");
    // ImageMagick prints each colour with its pixel count, one per line, as in "464: (0,0,0)".
    ASSERT_EQ(Shell("convert-im6.q16 " + shown + " -format %c histogram:info:- > " + counts), 0);
    std::string histogram;
    // If the counts file can't be opened, histogram stays empty and both checks below fail,
    // printing that empty text.
    if (std::FILE* f = std::fopen(counts.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            histogram += line;
        std::fclose(f);
    }
    // 105 + 105 + 254 = 464 black pixels, and 26880 - 464 = 26416 white.
    EXPECT_NE(histogram.find("464: (0,0,0)"), std::string::npos) << histogram;
    EXPECT_NE(histogram.find("26416: (255,255,255)"), std::string::npos) << histogram;
}

TEST(IecliBoxes, HsvBoxClicksAndClampedSetters) {
    const std::string shown = TempPath("hsv.ppm");
    // A click reports one change; the setters below report none.
    EXPECT_EQ(IecliOutput("hsv-box " + shown + " --click 79,0"), "OnChange=1\n0 99 99 255 0 0\n");
    // Hue 400 is clamped to 359 and saturation -5 to 0, and with saturation 0 the three RGB values
    // are equal.
    EXPECT_EQ(IecliOutput("hsv-box " + shown + " --hue 400 --sat -5 --val 50"),
              "OnChange=0\n359 0 50 129 129 129\n");
}

TEST(IecliBoxes, RulerBoxLimitsFitAndGripClick) {
    const std::string shown = TempPath("ruler.ppm");
    // Grip 0 asked to move to 300 stops at 255, the view's upper limit.
    EXPECT_EQ(IecliOutput("ruler-box " + shown + " --view 0,255 --grip 0=300"),
              "change 0 255\nchange 0 255\ngrip 0 255\nDotPerUnit=1\nViewPos=-45\n");
    // Fitting 255 units into 300 dots gives 300 / 255 = 1.17647... dots per unit.
    EXPECT_EQ(IecliOutput("ruler-box " + shown + " --size 300x40 --view 0,255 --fit"),
              "grip 0 0\nDotPerUnit=1.17647058823529\nViewPos=0\n");
    // A press and release at the same point on a grip is reported as a grip click, not a plain
    // click.
    EXPECT_EQ(IecliOutput("ruler-box " + shown + " --press 2,35 --release 2,35"),
              "gripclick 0\ngrip 0 0\nDotPerUnit=1\nViewPos=0\n");
    // At 2 dots per unit, a press 100 dots along the vertical ruler is the value 100 / 2 = 50.
    EXPECT_EQ(
        IecliOutput("ruler-box " + shown + " --vertical --size 40x300 --dpu 2 --press 5,100 --release 5,100"),
        "click 50\ngrip 0 0\nDotPerUnit=2\nViewPos=0\n");
}

TEST(IecliBoxes, PaletteDialogHoverClickAndEsc) {
    const std::string palette = TempPath("palette.ppm"), shown = TempPath("palette_shown.ppm");
    // Eight 1 x 1 colours appended into an 8 x 1 palette file.
    ASSERT_EQ(Shell("convert-im6.q16 -size 1x1 xc:red xc:lime xc:blue xc:yellow xc:cyan xc:magenta "
                    "xc:white xc:gray +append " +
                    palette),
              0);
    EXPECT_EQ(IecliOutput("palette-dialog " + palette + " " + shown +
                          " --hover 88,8 --hover 600,180 --click 300,170"),
              "Execute=1\nchosen=FF00FF\n");
    // Hovering without a click ends with Execute=0.
    EXPECT_EQ(IecliOutput("palette-dialog " + palette + " " + shown + " --hover 88,8"), "Execute=0\n");
    EXPECT_EQ(IecliOutput("palette-dialog " + palette + " " + shown +
                          " --count 2 --hover 24,8 --hover 40,8 --click 1,150"),
              "Execute=1\nchosen=00FF00\n");
}

TEST(IecliBoxes, BadArgumentsExitWithOne) {
    const std::string out = TempPath("bad.ppm");
    // Each is refused: a missing file argument, an unknown kind or label mode, a malformed click,
    // view, grip or hover, a zero size, a press without a release, or an input that can't be read.
    const char* bad[] = {"hist-box only-one.ppm",
                         "hist-box a.ppm b.ppm --kind purple",
                         "hist-box a.ppm b.ppm --labels x",
                         "hsv-box",
                         "hsv-box b.ppm --click 3",
                         "hsv-box b.ppm --size 0x10",
                         "ruler-box b.ppm --view 1",
                         "ruler-box b.ppm --grip 0",
                         "ruler-box b.ppm --press 1,1",
                         "palette-dialog a.ppm",
                         "palette-dialog a.ppm b.ppm --hover x,y",
                         "hist-box /nonexistent/in.ppm b.ppm"};
    for (const char* arguments : bad) {
        int status = 0;
        // Only the exit status is checked; the printed text is ignored.
        IecliOutput(arguments, status);
        EXPECT_NE(status, 0) << arguments;
    }
}
