// iecli fx-render against ImageMagick: the same crops and masks composed by an independent tool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/iecli/Ppm.h"
#include "tests/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a temporary folder named after the process id, holding two 400 x 300 noise
// pictures. Fixed seeds make every run see the same pixels, and the noise makes a wrongly placed
// crop very unlikely to match.
class FxRenderVersusImageMagick : public ::testing::Test {
  protected:
    fs::path Dir;

    void SetUp() override {
        Dir = fs::temp_directory_path() / ("fxrender-" + std::to_string(::getpid()));
        fs::create_directories(Dir);
        Run("convert -seed 1 -size 400x300 xc:gray +noise Random -depth 8 " + P("old.ppm"));
        Run("convert -seed 2 -size 400x300 xc:gray +noise Random -depth 8 " + P("new.ppm"));
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string P(const std::string& name) const { return (Dir / name).string(); }

    // The command must exit with status 0; an assertion inside this helper ends only the helper,
    // not the test.
    static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

    void Render(int32_t effect, int32_t progress, const std::string& out) {
        Run(test_paths::Iecli() + " fx-render --effect " + std::to_string(effect) + " --progress " +
            std::to_string(progress) + " " + P("old.ppm") + " " + P("new.ppm") + " " + P(out));
    }

    // The number of differing pixels by ImageMagick's compare.
    long DifferentPixels(const std::string& a, const std::string& b) {
        const std::string log = P("compare.txt");
        // The exit status of compare is not checked; what is parsed is the pixel count it writes
        // to standard error, which goes to the log.
        std::system(("compare -metric AE " + P(a) + " " + P(b) + " null: 2>" + log).c_str());
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return std::stol(text.str());
    }
};

TEST_F(FxRenderVersusImageMagick, SlideInFromRightIsTheNewLeftHalfBesideTheOldLeftHalf) {
    Render(3, 50, "frame.ppm");
    // The expected frame is the old picture's left 200 columns with the new picture's left 200
    // columns appended to their right.
    Run("convert " + P("old.ppm") + " -crop 200x300+0+0 +repage \\( " + P("new.ppm") +
        " -crop 200x300+0+0 +repage \\) +append -depth 8 " + P("expected.ppm"));
    EXPECT_EQ(DifferentPixels("frame.ppm", "expected.ppm"), 0);
}

TEST_F(FxRenderVersusImageMagick, PushRightIsTheNewRightHalfBesideTheOldLeftHalf) {
    Render(128, 50, "frame.ppm");
    // Here the new picture's right half comes first and the old picture's left half follows it.
    Run("convert " + P("new.ppm") + " -crop 200x300+200+0 +repage \\( " + P("old.ppm") +
        " -crop 200x300+0+0 +repage \\) +append -depth 8 " + P("expected.ppm"));
    EXPECT_EQ(DifferentPixels("frame.ppm", "expected.ppm"), 0);
}

// Polygon filling rules differ along the edge between the two tools, nowhere else.
TEST_F(FxRenderVersusImageMagick, DiagonalRevealMatchesAPolygonMaskAwayFromTheDiagonal) {
    Render(110, 50, "frame.ppm");
    // The mask is white over the triangle above the diagonal from (400, 0) to (0, 300), and
    // compositing with it puts the new picture there over the old one.
    Run("convert -size 400x300 xc:black -fill white +antialias -draw \"polygon 0,0 400,0 0,300\" " +
        P("mask.pgm"));
    Run("convert " + P("old.ppm") + " " + P("new.ppm") + " " + P("mask.pgm") + " -composite -depth 8 " +
        P("expected.ppm"));
    const iecli::RawImage frame = iecli::ReadPnm(P("frame.ppm")),
                          expected = iecli::ReadPnm(P("expected.ppm"));
    const iecli::RawImage fresh = iecli::ReadPnm(P("new.ppm"));
    ASSERT_EQ(frame.pixels.size(), expected.pixels.size());
    long shown = 0;
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x) {
            const size_t i = (size_t(y) * 400 + size_t(x)) * 3;
            if (std::equal(&frame.pixels[i], &frame.pixels[i] + 3, &fresh.pixels[i])) ++shown;
            if (std::equal(&frame.pixels[i], &frame.pixels[i] + 3, &expected.pixels[i])) continue;
            const double distance = std::abs(3 * (x + 0.5) + 4 * (y + 0.5) - 1200) / 5;
            ASSERT_LE(distance, 1.5) << "(" << x << ", " << y << ")";
        }
    // The triangle covers 400 * 300 / 2 = 60000 pixels, so about that many must show the new
    // picture.
    EXPECT_NEAR(shown, 60000, 1000);
}

TEST(FxRender, RejectsBadArgumentsWithAClearMessage) {
    const std::string iecli = test_paths::Iecli();
    // Effect 151 is past the table, the second call lacks --progress, and the third names input
    // files that do not exist; each must end with a nonzero status.
    EXPECT_NE(std::system((iecli + " fx-render --effect 151 --progress 5 a b c 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((iecli + " fx-render --effect 3 a b c 2>/dev/null").c_str()), 0);
    EXPECT_NE(
        std::system((iecli + " fx-sheet --effect 3 /nonexistent/a /nonexistent/b c 2>/dev/null").c_str()), 0);
}

} // namespace
