// Helpers of the image core tests that exchange pictures with independent tools: 24-bit bitmaps
// filled from formulas, binary PPM files, and running a command in a scratch folder.
#pragma once

#include <cstdint>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "tests/TestPaths.h"

namespace testpics {

inline std::string SourceDir() { return test_paths::SourceDir(); }

// Runs what follows on a virtual X screen of its own, whatever other tests do at the same time.
inline std::string XvfbOwn() { return SourceDir() + "/scripts/xvfb-own"; }

inline std::string BinDir() { return test_paths::BinDir(); }

// The test folder's own files (its data/ folder).
inline std::string DataDir() { return test_paths::DataDir(); }

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name) {
        Path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(std::random_device{}()));
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~ScratchDir() { std::filesystem::remove_all(Path); }
    std::string operator/(const std::string& file) const { return (Path / file).string(); }
    std::filesystem::path Path;
};

// Runs a shell command and returns its standard output; throws when it exits with an error.
inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) throw std::runtime_error("cannot run " + command);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = ::pclose(p);
    if (status != 0) throw std::runtime_error(command + " failed: " + out);
    return out;
}

// The value of one "Name: value" line of pdfinfo's report on the PDF file.
inline std::string PdfInfo(const std::string& pdf, const std::string& name) {
    const std::string info = "\n" + RunCommand("pdfinfo '" + pdf + "'");
    const size_t at = info.find("\n" + name + ":");
    if (at == std::string::npos) return "(no " + name + ")";
    const size_t from = info.find_first_not_of(' ', at + name.size() + 2);
    return info.substr(from, info.find('\n', from) - from);
}

// Colour of pixel (x, y) as red, green, blue.
using PixelFn = std::function<TRGB(int32_t x, int32_t y)>;

inline void Fill24(TIEBitmap& b, int32_t w, int32_t h, const PixelFn& f) {
    b.SetLocation(ieMemory);
    b.Allocate(w, h, ie24RGB);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = static_cast<TRGB*>(b.GetScanLine(y));
        for (int32_t x = 0; x < w; ++x) row[x] = f(x, y);
    }
}

inline void WritePpm(TIEBitmap& b, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << b.GetWidth() << " " << b.GetHeight() << "\n255\n";
    for (int32_t y = 0; y < b.GetHeight(); ++y) {
        const auto* row = static_cast<const TRGB*>(b.GetScanLine(y));
        for (int32_t x = 0; x < b.GetWidth(); ++x) {
            const char px[3] = {char(row[x].r), char(row[x].g), char(row[x].b)};
            f.write(px, 3);
        }
    }
}

// Reads a binary P6 file with maxval 255 into an ie24RGB bitmap.
inline void ReadPpm(const std::string& path, TIEBitmap& b) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    f >> magic >> w >> h >> maxval;
    f.get();
    if (magic != "P6" || maxval != 255 || w <= 0 || h <= 0) throw std::runtime_error("not a P6 file: " + path);
    std::vector<char> px(size_t(w) * size_t(h) * 3);
    f.read(px.data(), std::streamsize(px.size()));
    b.SetLocation(ieMemory);
    b.Allocate(w, h, ie24RGB);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = static_cast<TRGB*>(b.GetScanLine(y));
        for (int32_t x = 0; x < w; ++x) {
            const char* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
            row[x] = CreateRGB(uint8_t(p[0]), uint8_t(p[1]), uint8_t(p[2]));
        }
    }
}

// Number of differing samples between two pictures of the same size (all of them when sizes differ).
inline int64_t DifferentSamples(TIEBitmap& a, TIEBitmap& b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return INT64_MAX;
    int64_t n = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y) {
        const auto* ra = static_cast<const uint8_t*>(a.GetScanLine(y));
        const auto* rb = static_cast<const uint8_t*>(b.GetScanLine(y));
        for (int32_t i = 0; i < a.GetWidth() * 3; ++i) n += ra[i] != rb[i];
    }
    return n;
}

}  // namespace testpics
