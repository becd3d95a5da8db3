// iecli view-snap, rotate and flip against ImageMagick.
#include <gtest/gtest.h>

#include "tests/imageview/ViewFixtures.h"
#include "tools/iecli/Ppm.h"

using viewtest::DifferentPixels;
using viewtest::Iecli;
using viewtest::Shell;
using viewtest::TempPath;

namespace {

// Packs the first three channel bytes at (x, y) as 0xRRGGBB; pure red reads 0xFF0000. There is no
// bounds check, and the image needs at least three channels.
uint32_t RgbAt(const iecli::RawImage& image, int32_t x, int32_t y) {
    const uint8_t* p = image.Row(y) + x * image.channels;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

} // namespace

TEST(IecliViewSnap, ZoomOfABlockyPictureEqualsImageMagicksSample) {
    const std::string in = TempPath("blocky.ppm"), out = TempPath("snap.ppm"), ref = TempPath("ref.ppm");
    const std::string crop = TempPath("crop.ppm");
    ASSERT_EQ(Shell("convert -size 16x12 -seed 5 plasma:fractal -depth 8 " + in), 0);
    // 16×12 at 200 % is 32×24. That fits in the 40×30 view and leaves a background strip right and
    // below.
    ASSERT_EQ(Shell(Iecli() + " view-snap " + in + " --zoom 200 --size 40x30 " + out + " 2>/dev/null"), 0);
    ASSERT_EQ(Shell("convert " + in + " -sample 200% " + ref), 0);
    // Only the top-left 32×24 holds the picture, so the crop is what can match ImageMagick's 200 %
    // sample.
    ASSERT_EQ(Shell("convert " + out + " -crop 32x24+0+0 +repage " + crop), 0);
    EXPECT_EQ(DifferentPixels(crop, ref), "0");
    const iecli::RawImage shown = iecli::ReadPnm(out);
    // (35, 27) is past both the 32-pixel width and the 24-pixel height.
    EXPECT_EQ(RgbAt(shown, 35, 27), 0xFFFFFFu) << "the background beyond the picture";
}

TEST(IecliViewSnap, CenteredPictureLiesInTheMiddle) {
    const std::string in = TempPath("red.ppm"), out = TempPath("snap.ppm");
    ASSERT_EQ(Shell("convert -size 100x50 xc:red " + in), 0);
    // Centring gives x = (301 − 100)/2 = 100.5, which the expected pixels show landing at 100, and
    // y = (200 − 50)/2 = 75. The red therefore covers x 100..199 and y 75..124.
    ASSERT_EQ(
        Shell(Iecli() + " view-snap " + in + " --zoom 100 --size 301x200 --center " + out + " 2>/dev/null"),
        0);
    const iecli::RawImage shown = iecli::ReadPnm(out);
    ASSERT_EQ(shown.width, 301);
    ASSERT_EQ(shown.height, 200);
    EXPECT_EQ(RgbAt(shown, 100, 75), 0xFF0000u);
    EXPECT_EQ(RgbAt(shown, 199, 124), 0xFF0000u);
    // Each of these four pixels sits one step outside the red block's corner pixels checked above.
    EXPECT_EQ(RgbAt(shown, 99, 75), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(shown, 100, 74), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(shown, 200, 124), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(shown, 199, 125), 0xFFFFFFu);
}

TEST(IecliViewSnap, ASelectionShowsItsOutlineAndGrips) {
    const std::string in = TempPath("grey.ppm"), out = TempPath("snap.ppm");
    ASSERT_EQ(Shell("convert -size 60x40 xc:gray50 " + in), 0);
    // The selection spans (10, 10) to (39, 29) on a plain grey picture, so any black or white
    // pixel must come from the overlay.
    ASSERT_EQ(Shell(Iecli() + " view-snap " + in + " --zoom 100 --size 60x40 --select 10,10,39,29 " + out +
                    " 2>/dev/null"),
              0);
    const iecli::RawImage shown = iecli::ReadPnm(out);
    EXPECT_EQ(RgbAt(shown, 10, 10), 0xFFFFFFu) << "a grip's white inside at the corner";
    EXPECT_EQ(RgbAt(shown, 25, 20), 0x7F7F7Fu) << "the picture inside";
    int32_t dashes = 0;
    // Column 40 is just right of the selection's last column 39. Counting both black and white
    // accepts either dash colour, and the grey picture can match neither.
    for (int32_t y = 16; y < 24; ++y)
        dashes += RgbAt(shown, 40, y) == 0 || RgbAt(shown, 40, y) == 0xFFFFFF;
    EXPECT_GT(dashes, 0) << "the right edge of the outline, between the grips";
}

TEST(IecliViewSnap, HalfTransparentPictureOverWhiteMatchesFlattening) {
    const std::string png = TempPath("half.png"), out = TempPath("snap.ppm"), ref = TempPath("ref.ppm");
    ASSERT_EQ(
        Shell("convert -size 64x48 -seed 9 plasma:fractal -alpha set -channel A -evaluate set 50% +channel " +
              png),
        0);
    // With --alpha the half-transparent picture is shown over white, the same as ImageMagick's
    // flatten onto a white background.
    ASSERT_EQ(
        Shell(Iecli() + " view-snap " + png + " --zoom 100 --size 64x48 --alpha " + out + " 2>/dev/null"), 0);
    ASSERT_EQ(Shell("convert " + png + " -background white -flatten " + ref), 0);
    // One level of 255 is 0.39 %.
    EXPECT_EQ(DifferentPixels(out, ref, "0.4"), "0");
    // The zero-tolerance mismatch shows the pictures really differ, so the 0.4 match above is not
    // an empty test.
    EXPECT_NE(DifferentPixels(out, ref, "0"), "0") << "the reference is not trivially equal";
}

TEST(IecliOrientation, FlipsAndQuarterTurnsEqualImageMagick) {
    const std::string in = TempPath("in.ppm"), ours = TempPath("ours.ppm"), step = TempPath("step.ppm");
    const std::string ref = TempPath("ref.ppm");
    // 7×5 is not square, so a quarter turn changes the size and a turn the wrong way cannot pass.
    ASSERT_EQ(Shell("convert -size 7x5 -seed 2 plasma:fractal -depth 8 " + in), 0);
    // Each orientation of a TIFF page: our steps, as the reader takes them, and ImageMagick's.
    struct Case {
        int orientation;
        const char* name; // ImageMagick's name of the orientation
        std::vector<std::string> steps;
        const char* magick;
    } cases[] = {
        {2, "TopRight", {"flip h"}, "-flop"},
        {3, "BottomRight", {"flip v", "flip h"}, "-rotate 180"},
        {4, "BottomLeft", {"flip v"}, "-flip"},
        {5, "LeftTop", {"rotate -90", "flip h"}, "-rotate 90 -flop"},
        {6, "RightTop", {"rotate -90"}, "-rotate 90"},
        {7, "RightBottom", {"rotate 90", "flip h"}, "-rotate 270 -flop"},
        {8, "LeftBottom", {"rotate 90"}, "-rotate 270"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Shell("cp " + in + " " + ours), 0);
        for (const std::string& s : c.steps) {
            // "rotate -90" splits into verb "rotate" and argument "-90". The tool is called as
            // verb, input, argument, output.
            const std::string verb = s.substr(0, s.find(' ')), arg = s.substr(s.find(' ') + 1);
            ASSERT_EQ(Shell(Iecli() + " " + verb + " " + ours + " " + arg + " " + step), 0) << s;
            // The result replaces `ours`, so the next step works on it.
            ASSERT_EQ(Shell("mv " + step + " " + ours), 0);
        }
        ASSERT_EQ(Shell("convert " + in + " " + c.magick + " " + ref), 0);
        EXPECT_EQ(DifferentPixels(ours, ref), "0") << "orientation " << c.orientation;
        // This second reference uses ImageMagick's own reading of the orientation, which checks
        // the table's `magick` column too.
        ASSERT_EQ(Shell("convert " + in + " -orient " + c.name + " -auto-orient " + ref), 0);
        EXPECT_EQ(DifferentPixels(ours, ref), "0")
            << "orientation " << c.orientation << " by ImageMagick's reading";
    }
}

TEST(IecliOrientation, BadArgumentsAreRefused) {
    const std::string in = TempPath("in.ppm");
    ASSERT_EQ(Shell("convert -size 4x4 xc:gray " + in), 0);
    // "x" is not a flip direction.
    EXPECT_NE(Shell(Iecli() + " flip " + in + " x " + TempPath("o.ppm") + " 2>/dev/null"), 0);
    EXPECT_NE(
        Shell(Iecli() + " flip " + TempPath("missing.ppm") + " h " + TempPath("o.ppm") + " 2>/dev/null"), 0);
    EXPECT_NE(
        Shell(Iecli() + " view-snap " + in + " --zoom 0 --size 4x4 " + TempPath("o.ppm") + " 2>/dev/null"),
        0);
}

// The whole window is written with its frame: the sunken edge (dark top and left, light bottom and
// right) and the picture at (2, 2), a plain line and the picture at (1, 1), or no frame at all. A fitted
// picture fills the inside of the frame.
TEST(IecliViewSnap, TheFrameSurroundsThePicture) {
    const std::string in = TempPath("green.ppm"), out = TempPath("snap.ppm");
    ASSERT_EQ(Shell("convert -size 30x20 xc:lime " + in), 0);
    // Each case gives the frame width and the colours expected at the window's corners. With no
    // frame, the top-left corner is the picture and the bottom-right is background.
    const struct {
        const char* frame;
        int32_t width;
        uint32_t topLeft, bottomRight;
    } cases[] = {{"single3d", 2, 0x808080, 0xFFFFFF}, {"single", 1, 0x000000, 0x000000}, {"none", 0, 0x00FF00, 0xFFFFFF}};
    for (const auto& c : cases) {
        ASSERT_EQ(Shell(Iecli() + " view-snap " + in + " --zoom 100 --size 100x80 --frame " + c.frame + " " + out +
                        " 2>/dev/null"),
                  0);
        const iecli::RawImage shown = iecli::ReadPnm(out);
        ASSERT_EQ(shown.width, 100);
        ASSERT_EQ(shown.height, 80);
        EXPECT_EQ(RgbAt(shown, 0, 0), c.topLeft) << c.frame;
        EXPECT_EQ(RgbAt(shown, 99, 79), c.bottomRight) << c.frame;
        const int32_t f = c.width;
        // The picture starts at (f, f) and its 30×20 pixels end at (f + 29, f + 19); one column
        // further is background.
        EXPECT_EQ(RgbAt(shown, f, f), 0x00FF00u) << c.frame;
        EXPECT_EQ(RgbAt(shown, f + 29, f + 19), 0x00FF00u) << c.frame;
        EXPECT_EQ(RgbAt(shown, f + 30, f + 19), 0xFFFFFFu) << c.frame;
        // The pixel diagonally before the picture belongs to the frame.
        if (f > 0) EXPECT_NE(RgbAt(shown, f - 1, f - 1), 0x00FF00u) << c.frame;
    }
    // The inside of the frame is 96×76. Fitting 30×20 into it scales by 96/30 = 3.2, giving 96×64,
    // drawn from (2, 2) to (97, 65).
    ASSERT_EQ(Shell(Iecli() + " view-snap " + in + " --fit --size 100x80 --frame single3d " + out + " 2>/dev/null"),
              0);
    const iecli::RawImage fitted = iecli::ReadPnm(out);
    EXPECT_EQ(RgbAt(fitted, 2, 2), 0x00FF00u);
    EXPECT_EQ(RgbAt(fitted, 97, 65), 0x00FF00u) << "96 wide, 64 high inside the frame";
    EXPECT_EQ(RgbAt(fitted, 97, 66), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(fitted, 98, 40), 0xDFDFDFu) << "the edge, not the picture";
}
