// Running iecli and the reference tools (ImageMagick) from the image core's tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace imagecore_test {

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

inline std::string Iecli() {
    const char* bin = std::getenv("BIN_DIR");
    return std::string(bin ? bin : "build/bin") + "/iecli";
}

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

} // namespace imagecore_test
