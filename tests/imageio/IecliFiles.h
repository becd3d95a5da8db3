// Running iecli from the codec tests and comparing the pictures it writes with the reference tools'.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"

namespace codectest {

inline std::string Iecli(const std::string& args) {
    return testpics::RunCommand(testpics::BinDir() + "/iecli " + args);
}

inline int IecliStatus(const std::string& args) {
    return WEXITSTATUS(std::system((testpics::BinDir() + "/iecli " + args + " >/dev/null 2>&1").c_str()));
}

struct IecliRun {
    int Status = -1;
    long PeakKiB = 0; // the child's largest resident set
};

// Runs iecli with Args as a child of its own (output discarded), so that its peak memory is its own.
inline IecliRun IecliMeasured(const std::vector<std::string>& args) {
    const std::string program = testpics::BinDir() + "/iecli";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    IecliRun run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.PeakKiB = usage.ru_maxrss;
    }
    return run;
}

// What a run of iecli held beyond what iecli holds for a tiny picture: the memory a file made us take,
// without the program's own (which a sanitizer build multiplies).
inline long IecliPeakBeyondBaselineKiB(const IecliRun& run) {
    static const long baseline = [] {
        const testpics::ScratchDir dir("iecli-baseline");
        const std::string tiny = dir / "tiny.ppm";
        if (FILE* f = std::fopen(tiny.c_str(), "wb")) {
            std::fputs("P6 1 1 255\n\x01\x02\x03", f);
            std::fclose(f);
        }
        return IecliMeasured({"load", tiny, dir / "out.ppm"}).PeakKiB;
    }();
    return run.PeakKiB - baseline;
}

// Pixels whose colour differs by more than Tolerance in some channel (grey pictures compared in each
// channel); every pixel when the sizes differ.
inline int64_t PixelsDiffering(const std::string& a, const std::string& b, int32_t tolerance = 0) {
    const Pnm ours = ReadPnm(a), theirs = ReadPnm(b);
    if (ours.Width != theirs.Width || ours.Height != theirs.Height) return INT64_MAX;
    int64_t n = 0;
    for (int32_t y = 0; y < ours.Height; ++y)
        for (int32_t x = 0; x < ours.Width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                if (std::abs(ours.At(x, y, ours.Channels < 3 ? 0 : c) -
                             theirs.At(x, y, theirs.Channels < 3 ? 0 : c)) > tolerance) {
                    ++n;
                    break;
                }
    return n;
}

// Colour and alpha of a PAM or PNM picture, whatever its channels (grey, grey and alpha, RGB, RGBA); 16-bit
// samples by their high byte.
inline std::array<int32_t, 4> Rgba(const Pnm& p, int32_t x, int32_t y) {
    const bool grey = p.Channels < 3, alpha = p.Channels == 2 || p.Channels == 4;
    const int32_t g = grey ? p.At(x, y, 0) : 0;
    return {grey ? g : p.At(x, y, 0), grey ? g : p.At(x, y, 1), grey ? g : p.At(x, y, 2),
            alpha ? p.At(x, y, p.Channels - 1) : 255};
}

inline int64_t RgbaDiffering(const std::string& a, const std::string& b) {
    const Pnm ours = ReadPnm(a), theirs = ReadPnm(b);
    if (ours.Width != theirs.Width || ours.Height != theirs.Height) return INT64_MAX;
    int64_t n = 0;
    for (int32_t y = 0; y < ours.Height; ++y)
        for (int32_t x = 0; x < ours.Width; ++x)
            n += Rgba(ours, x, y) != Rgba(theirs, x, y);
    return n;
}

} // namespace codectest
