// Libraries loaded on the first call: what a call finds, the error when a library or a name is missing,
// and that the programs no longer load the sound and video libraries when they start.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/os/LazyLibrary.h"
#include "platform/rtl/SysUtils.h"

using platform::detail::LazySymbol;

namespace {

std::string ErrorOf(const char* File, const char* Name) {
    try {
        LazySymbol(File, Name);
    } catch (const Exception& e) {
        return e.Message;
    }
    return "";
}

} // namespace

TEST(LazySymbol, FindsANameAndNamesWhatIsMissing) {
    using Version = const char* (*)();
    const auto version = reinterpret_cast<Version>(LazySymbol("libz.so.1", "zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version()[0], '1');
    EXPECT_EQ(LazySymbol("libz.so.1", "zlibVersion"), reinterpret_cast<void*>(version));
    EXPECT_NE(ErrorOf("libnothere.so.7", "f").find("Cannot load libnothere.so.7"), std::string::npos);
    EXPECT_EQ(ErrorOf("libz.so.1", "nothere"), "Cannot find nothere in libz.so.1");
}

// This test program links the platform library as every program does: the loader's list of what it needs
// at start holds neither SDL nor FFmpeg.
TEST(LazySymbol, ProgramsStartWithoutTheSoundAndVideoLibraries) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::FILE* ldd = popen(("ldd '" + self + "'").c_str(), "r");
    ASSERT_NE(ldd, nullptr);
    std::string list;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, ldd)) > 0;)
        list.append(buffer, n);
    EXPECT_EQ(pclose(ldd), 0);
    EXPECT_NE(list.find("libQt6Gui"), std::string::npos) << list;
    for (const char* lib : {"libSDL2", "libavformat", "libavcodec", "libswscale", "libavutil"})
        EXPECT_EQ(list.find(lib), std::string::npos) << lib;
}
