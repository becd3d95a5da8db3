// SANE's test backend as the process's only scanner, for the tests that scan in process.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/imagecore/PictureFiles.h"

namespace sanetest {

// SANE unloads its backends when it ends, and a leak of the test backend's own (the buffer of a reader
// thread stopped with the scan) then has no module name for the sanitizers' suppressions to match: the
// backend is loaded once more here, never to be unloaded.
inline void KeepTheTestBackendLoaded() {
    static const bool loaded = [] {
        for (const char* dir : {"/usr/lib/x86_64-linux-gnu/sane", "/usr/lib/sane", "/usr/lib64/sane"})
            if (dlopen((std::string(dir) + "/libsane-test.so.1").c_str(), RTLD_NOW | RTLD_NODELETE))
                return true;
        return false;
    }();
    (void)loaded;
}

// The backend, never unloaded, keeps the configuration folder it read first for the rest of the process:
// one folder, written once, serves every test.
inline const std::filesystem::path& ConfigFolder() {
    static const testpics::ScratchDir dir{"imscan"};
    static const bool written = [] {
        std::ofstream(dir / "dll.conf") << "test\n";
        std::ofstream(dir / "test.conf") << "number_of_devices 2\nresolution 75\nmode Color\n";
        return true;
    }();
    (void)written;
    return dir.Path;
}

// SANE's test backend as the only scanner, with its two devices.
class TestScanner : public testing::Test {
  protected:
    void SetUp() override {
        KeepTheTestBackendLoaded();
        setenv("SANE_CONFIG_DIR", ConfigFolder().c_str(), 1);
    }
};

} // namespace sanetest
