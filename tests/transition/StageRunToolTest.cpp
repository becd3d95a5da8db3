// iecli stage-run: a real control's run written frame by frame, the same in both modes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "tools/iecli/Ppm.h"
#include "tests/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Builds a picture of one colour as rows of 3-byte pixels, the first byte taking r.
iecli::RawImage SolidImage(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    iecli::RawImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < img.pixels.size(); i += 3)
        img.pixels[i] = r, img.pixels[i + 1] = g, img.pixels[i + 2] = b;
    return img;
}

uint32_t PixelAt(const iecli::RawImage& img, int32_t x, int32_t y) {
    const uint8_t* p = img.Row(y) + size_t(x) * 3;
    // The first byte goes highest, so a red pixel reads 0xFF0000 and can be compared with hex
    // literals.
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

class StageRunTool : public ::testing::Test {
  protected:
    // A random suffix keeps concurrent runs of the test from sharing a folder.
    fs::path Dir = fs::temp_directory_path() / ("stagerun-" + std::to_string(std::random_device{}()));

    void SetUp() override {
        fs::create_directories(Dir / "frames");
        iecli::WritePnm(P("old.ppm"), SolidImage(40, 30, 255, 0, 0));
        iecli::WritePnm(P("new.ppm"), SolidImage(40, 30, 0, 255, 0));
    }
    void TearDown() override { fs::remove_all(Dir); }
    std::string P(const std::string& name) const { return (Dir / name).string(); }

    int StageRun(const std::string& options, const std::string& folder) {
        const std::string command = test_paths::Iecli() + " stage-run " + options +
                                    " " + P("old.ppm") + " " + P("new.ppm") + " --frames " + folder +
                                    " >/dev/null 2>&1";
        // The tool's output is discarded; only the status returned by std::system is used.
        return std::system(command.c_str());
    }
};

TEST_F(StageRunTool, WritesEveryPaintedFrameInBothModes) {
    for (const char* threaded : {"0", "1"}) {
        fs::remove_all(Dir / "frames");
        fs::create_directories(Dir / "frames");
        // With step 25 the run writes frames up to frame_004, and a fifth file must not appear.
        ASSERT_EQ(StageRun(std::string("--style 3 --step 25 --threaded ") + threaded, P("frames")), 0);
        EXPECT_FALSE(fs::exists(Dir / "frames" / "frame_005.ppm"));
        // Slide in from right at 50: the old picture's left half, then the new picture's left half.
        const iecli::RawImage half = iecli::ReadPnm(P("frames/frame_002.ppm"));
        ASSERT_EQ(half.width, 40);
        // The old picture is red and the new one green, so halfway the left side is still red and
        // the right side green, and the last frame is all green.
        EXPECT_EQ(PixelAt(half, 5, 15), 0xFF0000u) << threaded;
        EXPECT_EQ(PixelAt(half, 35, 15), 0x00FF00u) << threaded;
        const iecli::RawImage last = iecli::ReadPnm(P("frames/frame_004.ppm"));
        EXPECT_EQ(PixelAt(last, 5, 15), 0x00FF00u) << threaded;
    }
}

TEST_F(StageRunTool, RefusesBadArgumentsAndMissingFolders) {
    // Style 151, threaded 2, a missing --threaded and a missing output folder are each refused,
    // and no call may leave a frame behind.
    EXPECT_NE(StageRun("--style 151 --step 4 --threaded 1", P("frames")), 0);
    EXPECT_NE(StageRun("--style 3 --step 4 --threaded 2", P("frames")), 0);
    EXPECT_NE(StageRun("--style 3 --step 4", P("frames")), 0);
    EXPECT_NE(StageRun("--style 3 --step 4 --threaded 1", P("missing/folder")), 0);
    EXPECT_TRUE(fs::is_empty(Dir / "frames"));
}

} // namespace
