// Running iecli and the reference tools (ImageMagick) from the image core's tests.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace imagecore_test {

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

inline std::string Iecli() {
    const char* bin = std::getenv("BIN_DIR");
    return std::string(bin ? bin : "build/bin") + "/iecli";
}

// A path in the temporary folder, named after the running test so that tests running at the same
// time never share a file.
inline std::string TempPath(const std::string& name) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "imagecore_" + (test ? std::string(test->test_suite_name()) + "." + test->name() : "") +
           "_" + name;
}

// ImageMagick's count of differing pixels is 0.
inline bool SamePixels(const std::string& a, const std::string& b) {
    return Shell("compare -metric AE " + a + " " + b + " null: 2>/dev/null") == 0;
}

}  // namespace imagecore_test
