// iecli wand against ImageMagick's flood fill and colour replacement, and iecli clip-copy and clip-paste
// exchanging pictures with xclip on a virtual X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageview/ViewFixtures.h"
#include "tools/iecli/Ppm.h"

using viewtest::DifferentPixels;
using viewtest::Iecli;
using viewtest::Shell;
using viewtest::TempPath;

namespace {

// A plasma picture posterised to few colours, so that regions of equal colour are large; grey makes
// all three channels equal.
std::string Posterised(bool Grey) {
    // The -seed value makes the plasma the same on every run. -type truecolor keeps the grey
    // picture as three-channel PPM, so the same three-byte reader applies to it.
    const std::string path = TempPath(Grey ? "grey.ppm" : "f.ppm");
    EXPECT_EQ(Shell("convert-im6.q16 -seed 11 -size 160x120 plasma:fractal -depth 8 " +
                    std::string(Grey ? "-colorspace gray -posterize 6 -type truecolor " : "-posterize 3 ") +
                    path),
              0);
    return path;
}

// Formats a pixel as ImageMagick's "rgb(r,g,b)" colour, used as the target of -floodfill and
// -opaque. It assumes three bytes per pixel.
std::string Rgb(const iecli::RawImage& Image, int32_t X, int32_t Y) {
    const uint8_t* p = Image.Row(Y) + 3 * X;
    return "rgb(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ")";
}

// 255 where ImageMagick's command changed the picture.
std::vector<uint8_t> Changed(const std::string& In, const std::string& Operation) {
    // ImageMagick repaints with rgb(1,2,3), and the result is compared byte by byte with the
    // input. The mask uses one byte per pixel, 0 or 255, so it can be compared with the wand's PGM
    // pixels as whole vectors.
    const std::string ref = TempPath("ref.ppm");
    EXPECT_EQ(Shell("convert-im6.q16 " + In + " -fill 'rgb(1,2,3)' " + Operation + " " + ref), 0);
    const iecli::RawImage a = iecli::ReadPnm(In), b = iecli::ReadPnm(ref);
    std::vector<uint8_t> changed(size_t(a.width) * size_t(a.height), 0);
    for (size_t i = 0; i < changed.size(); ++i)
        if (std::memcmp(&a.pixels[3 * i], &b.pixels[3 * i], 3) != 0) changed[i] = 255;
    return changed;
}

// Builds the command as: input, seed x and y, tolerance, mode, an optional --dilate, and the
// output PGM path. The returned vector is that mask's pixel bytes.
std::vector<uint8_t> Wand(const std::string& In, int32_t X, int32_t Y, int32_t Tolerance,
                          const std::string& Mode, bool Dilate = false) {
    const std::string out = TempPath("mask.pgm");
    EXPECT_EQ(Shell(Iecli() + " wand " + In + " " + std::to_string(X) + " " + std::to_string(Y) + " " +
                    std::to_string(Tolerance) + " " + Mode + (Dilate ? " --dilate " : " ") + out),
              0);
    return iecli::ReadPnm(out).pixels;
}

// Writes to "-" with standard output redirected into a file, then returns the whole text: one
// "x,y" line per outline point, found at tolerance 0 in inclusive mode.
std::string Vertices(const std::string& In, int32_t X, int32_t Y) {
    const std::string out = TempPath("points.txt");
    EXPECT_EQ(Shell(Iecli() + " wand " + In + " " + std::to_string(X) + " " + std::to_string(Y) +
                    " 0 inclusive - > " + out),
              0);
    std::ifstream f(out);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The 3 x 3 neighbourhood of every set pixel, within the picture.
std::vector<uint8_t> Dilated(const std::vector<uint8_t>& Mask, int32_t Width, int32_t Height) {
    std::vector<uint8_t> grown(Mask.size(), 0);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            if (Mask[size_t(y * Width + x)])
                for (int32_t v = std::max(y - 1, 0); v <= std::min(y + 1, Height - 1); ++v)
                    for (int32_t u = std::max(x - 1, 0); u <= std::min(x + 1, Width - 1); ++u)
                        grown[size_t(v * Width + u)] = 255;
    return grown;
}

} // namespace

TEST(IecliWand, MasksEqualImageMagicksFloodFillAndColourReplacement) {
    const std::string f = Posterised(false);
    const iecli::RawImage image = iecli::ReadPnm(f);
    // The seeds cover two opposite corners, the centre and an interior point. Flood fills that
    // start on the border are included.
    for (const TPoint seed : {TPoint{0, 0}, TPoint{80, 60}, TPoint{159, 119}, TPoint{37, 90}}) {
        const std::string colour = Rgb(image, seed.X, seed.Y);
        const std::string at =
            " +" + std::to_string(seed.X) + "+" + std::to_string(seed.Y) + " '" + colour + "'";
        const std::vector<uint8_t> flood = Changed(f, "-floodfill" + at);
        // Exclusive mode at tolerance 0 is compared with -floodfill, which fills only the
        // connected region of the seed's colour. Global mode is compared with -opaque, which
        // repaints that colour everywhere.
        EXPECT_EQ(Wand(f, seed.X, seed.Y, 0, "exclusive"), flood) << colour;
        EXPECT_EQ(Wand(f, seed.X, seed.Y, 0, "global"), Changed(f, "-opaque '" + colour + "'")) << colour;
        EXPECT_EQ(Wand(f, seed.X, seed.Y, 0, "exclusive", true), Dilated(flood, image.width, image.height));
    }
}

// On grey pictures ImageMagick's colour distance is the channels' common difference.
TEST(IecliWand, ToleranceOnGreyPicturesEqualsImageMagicksFuzz) {
    const std::string g = Posterised(true);
    const iecli::RawImage image = iecli::ReadPnm(g);
    for (const int32_t tolerance : {20, 51, 120}) {
        // Multiplying by 257 moves an 8-bit tolerance onto ImageMagick's 16-bit scale (255 x 257 =
        // 65535). Tolerance 20, for example, becomes -fuzz 5140.
        const std::string fuzz = "-fuzz " + std::to_string(tolerance * 257) + " ";
        const std::string at = " +50+40 '" + Rgb(image, 50, 40) + "'";
        EXPECT_EQ(Wand(g, 50, 40, tolerance, "exclusive"), Changed(g, fuzz + "-floodfill" + at)) << tolerance;
        EXPECT_EQ(Wand(g, 50, 40, tolerance, "global"),
                  Changed(g, fuzz + "-opaque '" + Rgb(image, 50, 40) + "'"))
            << tolerance;
    }
}

TEST(IecliWand, OutlinesOfAPixelAndARingAndASeedOutside) {
    const std::string in = TempPath("shapes.ppm");
    iecli::RawImage shapes;
    shapes.width = 12;
    shapes.height = 12;
    shapes.pixels.assign(12 * 12 * 3, 0);
    // The picture is 12 x 12 black with two white shapes: a single pixel at (5, 7) and an 8-pixel
    // ring around the black (1, 1) in the top-left corner.
    auto white = [&](int32_t x, int32_t y) { std::memset(shapes.Row(y) + 3 * x, 255, 3); };
    white(5, 7);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            if (x != 1 || y != 1) white(x, y);
    iecli::WritePnm(in, shapes);
    // Each side of the outline is printed as its two end corners. The pixel at (5, 7) is thus
    // bounded by the square from (5, 7) to (6, 8).
    EXPECT_EQ(Vertices(in, 5, 7), "5,7\n6,7\n6,7\n6,8\n6,8\n5,8\n5,8\n5,7\n");
    // The ring's outline is the outer square from (0, 0) to (3, 3) only. Its black centre adds no
    // inner edge.
    EXPECT_EQ(Vertices(in, 0, 0), "0,0\n3,0\n3,0\n3,3\n3,3\n0,3\n0,3\n0,0\n");
    // Column 12 is one past the last column, so the seed is outside the picture. It yields no
    // outline and, even at tolerance 255, all-zero masks.
    EXPECT_EQ(Vertices(in, 12, 0), "");
    EXPECT_EQ(Wand(in, 12, 0, 255, "exclusive"), std::vector<uint8_t>(144, 0));
    EXPECT_EQ(Wand(in, 12, 0, 255, "global"), std::vector<uint8_t>(144, 0));
}

// Each side waits for the other through the clipboard itself: the reader retries until an owner serves
// the picture, and the paste starts once xclip offers it.
TEST(IecliClip, PicturesTravelToAndFromOtherProgramsThroughTheClipboard) {
    const std::string p = TempPath("p.ppm"), c = TempPath("c.png"), q = TempPath("q.png"),
                      o = TempPath("o.ppm");
    ASSERT_EQ(Shell("convert-im6.q16 -seed 3 -size 61x47 plasma:fractal -depth 8 " + p), 0);
    ASSERT_EQ(Shell("convert-im6.q16 -seed 4 -size 33x21 plasma:fractal -depth 8 " + q), 0);
    // The tests run offscreen; the programs here must use the X server's clipboard.
    const std::string copy = "export QT_QPA_PLATFORM=xcb; " + Iecli() + " clip-copy " + p +
                             " --hold 60 & pid=$!; " +
                             "for i in $(seq 300); do xclip -selection clipboard -t image/png -o > " + c +
                             " 2>/dev/null && [ -s " + c + " ] && break; sleep 0.1; done; kill $pid";
    ASSERT_EQ(Shell(testpics::XvfbOwn() + " sh -c '" + copy + "'"), 0);
    EXPECT_EQ(DifferentPixels(p, c), "0");

    // xclip -i serves q from the background. Polling TARGETS until image/png is listed ensures
    // clip-paste does not start before the clipboard has an owner.
    const std::string paste =
        "export QT_QPA_PLATFORM=xcb; xclip -selection clipboard -t image/png -i " + q + "; " +
        "for i in $(seq 300); do xclip -selection clipboard -t TARGETS -o 2>/dev/null | " +
        "grep -q image/png && break; sleep 0.1; done; " + Iecli() + " clip-paste " + o;
    ASSERT_EQ(Shell(testpics::XvfbOwn() + " sh -c '" + paste + "'"), 0);
    EXPECT_EQ(DifferentPixels(q, o), "0");
    // Text is no picture.
    EXPECT_NE(
        Shell(testpics::XvfbOwn() + " sh -c 'export QT_QPA_PLATFORM=xcb; echo hi | xclip -selection clipboard -i; " +
              Iecli() + " clip-paste " + o + " 2>/dev/null'"),
        0);
}
