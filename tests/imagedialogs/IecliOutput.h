// Running an iecli subcommand from the dialog tests and reading what it printed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/imagecore/ExternalTools.h"

namespace dialogtest {

// Everything the command prints on stdout; Status gets its exit status.
inline std::string IecliOutput(const std::string& Arguments, int& Status) {
    const std::string out = imagecore_test::TempPath("iecli_out.txt");
    Status = imagecore_test::Shell(imagecore_test::Iecli() + " " + Arguments + " > " + out + " 2>/dev/null");
    std::string text;
    if (std::FILE* f = std::fopen(out.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The same for a command that must succeed.
inline std::string IecliOutput(const std::string& Arguments) {
    int status = 0;
    std::string text = IecliOutput(Arguments, status);
    EXPECT_EQ(status, 0) << Arguments;
    return text;
}

} // namespace dialogtest
