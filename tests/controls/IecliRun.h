// Running iecli and the reference tools from the controls' command tests and reading what they print.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include "tests/TestPaths.h"

namespace iecli_run {

inline std::string Bin() { return test_paths::Iecli(); }

// A python script of tests/controls.
inline std::string Python(const std::string& Script) {
    return "python3 " + test_paths::SourceDir() + "/tests/controls/" + Script;
}

inline int Shell(const std::string& command) { return std::system(command.c_str()); }

// The command's standard output (and its error output when Merge is set).
inline std::string Output(const std::string& command, bool Merge = false) {
    std::string out;
    FILE* p = popen((command + (Merge ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    pclose(p);
    return out;
}

// Standard and error output together.
inline std::string Merged(const std::string& command) { return Output(command, true); }

inline int Status(const std::string& command) { return WEXITSTATUS(Shell(command + " >/dev/null 2>&1")); }

// ImageMagick's count of differing pixels, as it prints it.
inline std::string Ae(const std::string& a, const std::string& b) {
    return Merged("compare-im6.q16 -metric AE " + a + " " + b + " null:");
}

} // namespace iecli_run
