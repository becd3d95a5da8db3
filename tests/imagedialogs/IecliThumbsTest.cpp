// iecli thumbs: sheets of a real thumbnail view compared with ImageMagick's pictures of the same cells.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/imagecore/ExternalTools.h"

using imagecore_test::Iecli;
using imagecore_test::Shell;
using imagecore_test::TempPath;

namespace {

const std::string kFlat = " --style flat --background 000080 --thumb-background FFFF00";

// What a command prints (its first line), or "" when it fails.
std::string Output(const std::string& Command) {
    const std::string out = TempPath("out.txt");
    if (Shell(Command + " > " + out + " 2>&1") != 0) return "";
    char line[256] = {};
    std::FILE* f = std::fopen(out.c_str(), "r");
    if (f) {
        if (!std::fgets(line, sizeof line, f)) line[0] = 0;
        std::fclose(f);
    }
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// compare's figure for the metric (AE: differing pixels, PSNR: decibels).
double Metric(const std::string& Metric, const std::string& A, const std::string& B) {
    const std::string out = TempPath("metric.txt");
    Shell("compare-im6.q16 -metric " + Metric + " " + A + " " + B + " null: 2> " + out);
    double v = -1;
    std::FILE* f = std::fopen(out.c_str(), "r");
    if (f) {
        if (std::fscanf(f, "%lf", &v) != 1) v = -1;
        std::fclose(f);
    }
    return v;
}

std::string Make(const std::string& Name, const std::string& Spec) {
    const std::string path = TempPath(Name);
    EXPECT_EQ(Shell("convert-im6.q16 " + Spec + " " + path), 0);
    return path;
}

} // namespace

// Three columns of 100 x 100 cells: a 400 x 100 picture fills a 100 x 25 band, a 50 x 20 one is enlarged
// to 100 x 40, a 100 x 100 one fills its cell; the cells are yellow around them, the rest navy.
TEST(IecliThumbs, CellsMatchImageMagicksRectangles) {
    const std::string red = Make("red.png", "-size 400x100 xc:red");
    const std::string green = Make("green.png", "-size 50x20 xc:lime");
    const std::string blue = Make("blue.png", "-size 100x100 xc:blue");
    const std::string ref =
        Make("ref.ppm", "-size 320x240 xc:'#000080' -fill yellow -draw 'rectangle 4,4 103,103' "
                        "-draw 'rectangle 108,4 207,103' -fill red -draw 'rectangle 4,41 103,65' "
                        "-fill lime -draw 'rectangle 108,34 207,73' -fill blue "
                        "-draw 'rectangle 212,4 311,103'");
    for (const char* pool : {"0", "5"}) {
        const std::string out = TempPath(std::string("sheet") + pool + ".ppm");
        EXPECT_EQ(Output(Iecli() + " thumbs " + out + " " + red + " " + green + " " + blue +
                         " --client 320x240 --grid -1 --cell 100x100 --store thumb --pool " + pool + kFlat),
                  "images=3");
        EXPECT_EQ(Metric("AE", out, ref), 0) << pool;
    }
}

// An unreadable file is an empty cell in the cells' colour, or no cell with --remove-corrupted, read on
// the painting thread or by the pool alike.
TEST(IecliThumbs, AnUnreadableFileIsAnEmptyCellOrNone) {
    const std::string red = Make("red.png", "-size 100x100 xc:red");
    const std::string bad = TempPath("bad.png");
    ASSERT_EQ(Shell("head -c 2000 /dev/urandom > " + bad), 0);
    const std::string withCell =
        Make("withcell.ppm", "-size 320x240 xc:'#000080' -fill red -draw 'rectangle 4,4 103,103' "
                             "-draw 'rectangle 212,4 311,103' -fill yellow "
                             "-draw 'rectangle 108,4 207,103'");
    const std::string without =
        Make("without.ppm", "-size 320x240 xc:'#000080' -fill red -draw 'rectangle 4,4 103,103' "
                            "-draw 'rectangle 108,4 207,103'");
    for (const char* pool : {"0", "5"})
        for (bool remove : {false, true}) {
            SCOPED_TRACE(std::string(pool) + (remove ? " removing" : ""));
            const std::string out = TempPath("sheet.ppm");
            EXPECT_EQ(Output(Iecli() + " thumbs " + out + " " + red + " " + bad + " " + red +
                             " --grid -1 --pool " + pool + kFlat + (remove ? " --remove-corrupted" : "")),
                      remove ? "images=2" : "images=3");
            EXPECT_EQ(Metric("AE", out, remove ? without : withCell), 0);
        }
}

// A 1600 x 1200 photo decoded at a reduced scale and resampled to 100 x 75 looks like ImageMagick's
// resize; several photos give the same sheet from the painting thread and from the pool.
TEST(IecliThumbs, PhotosAreReducedLikeImageMagicksResize) {
    std::string photos;
    for (int i = 0; i < 6; ++i)
        photos += " " + Make("photo" + std::to_string(i) + ".jpg",
                             "-size 400x300 -seed " + std::to_string(i + 1) +
                                 " plasma:fractal -blur 0x2 -resize 1600x1200! -quality 90");
    const std::string first = photos.substr(1, photos.find(' ', 1) - 1);
    const std::string one = TempPath("one.ppm"), ref = TempPath("ref.ppm"), cell = TempPath("cell.ppm");
    ASSERT_EQ(Output(Iecli() + " thumbs " + one + " " + first + " --store thumb" + kFlat), "images=1");
    ASSERT_EQ(Shell("convert-im6.q16 " + first + " -resize 100x100 " + ref), 0);
    ASSERT_EQ(Shell("convert-im6.q16 " + one + " -crop 100x75+4+16 +repage " + cell), 0);
    EXPECT_GE(Metric("PSNR", cell, ref), 30);
    const std::string serial = TempPath("serial.ppm"), pooled = TempPath("pooled.ppm");
    ASSERT_EQ(Output(Iecli() + " thumbs " + serial + photos + " --grid -1 --store thumb --pool 0"),
              "images=6");
    ASSERT_EQ(Output(Iecli() + " thumbs " + pooled + photos + " --grid -1 --store thumb --pool 5"),
              "images=6");
    EXPECT_EQ(Metric("AE", serial, pooled), 0);
}

TEST(IecliThumbs, RefusesArgumentsThatDescribeNoView) {
    EXPECT_NE(Shell(Iecli() + " thumbs 2>/dev/null"), 0);
    EXPECT_NE(Shell(Iecli() + " thumbs out.ppm 2>/dev/null"), 0);
    EXPECT_NE(Shell(Iecli() + " thumbs out.ppm a.png --store huge 2>/dev/null"), 0);
    EXPECT_NE(Shell(Iecli() + " thumbs out.ppm a.png --client 0x10 2>/dev/null"), 0);
}
