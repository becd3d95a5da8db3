// Running iecli and the reference tools (ImageMagick) from the image core's tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include "tests/TestPaths.h"

namespace imagecore_test {

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

inline std::string Iecli() { return test_paths::Iecli(); }

// A folder of this process's own under the temporary folder (other worktrees run the same tests at
// the same time), removed with its contents at exit.
class ProcessTempDir {
  public:
    ProcessTempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("imagecore." + std::to_string(random()) + "." + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~ProcessTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string Path() const { return path_.string() + "/"; }

  private:
    std::filesystem::path path_;
};

// A path in the process's temporary folder, named after the running test.
inline std::string TempPath(const std::string& name) {
    static ProcessTempDir dir;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return dir.Path() + (test ? std::string(test->test_suite_name()) + "." + test->name() : "") + "_" + name;
}

// ImageMagick's count of differing pixels is 0.
inline bool SamePixels(const std::string& a, const std::string& b) {
    return Shell("compare -metric AE " + a + " " + b + " null: 2>/dev/null") == 0;
}

struct PictureSize {
    int32_t w, h;
};

// iecli's stretch of a noise picture of each source size to three screen sizes gives the same pixels as
// ImageMagick's point sample.
inline void ExpectStretchMatchesImageMagicksSample(std::initializer_list<PictureSize> sources) {
    for (PictureSize s : sources) {
        const std::string in = TempPath("stretch_in.ppm");
        ASSERT_EQ(Shell("convert -size " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                        " xc:gray +noise Random -depth 8 " + in),
                  0);
        for (PictureSize d : {PictureSize{1366, 768}, PictureSize{1920, 1080}, PictureSize{333, 200}}) {
            const std::string size = std::to_string(d.w) + "x" + std::to_string(d.h);
            const std::string ours = TempPath("stretch_ours.ppm"), ref = TempPath("stretch_ref.ppm");
            ASSERT_EQ(Shell(Iecli() + " stretch " + in + " " + std::to_string(d.w) + " " +
                            std::to_string(d.h) + " " + ours),
                      0);
            ASSERT_EQ(Shell("convert " + in + " -define sample:offset=0.001 -sample " + size + "! " + ref),
                      0);
            EXPECT_TRUE(SamePixels(ours, ref)) << s.w << "x" << s.h << " -> " << size;
        }
    }
}

} // namespace imagecore_test
