// Reading the binary PPM files (P6, one byte a sample) that the reference tool writes for the drawing
// tests to compare against.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PpmFile {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb; // three bytes a pixel, top row first

    // False when the file is missing, not a P6 file of one byte a sample, or shorter than its size says.
    bool Read(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        int w = 0, h = 0, maxv = 0;
        bool ok = std::fscanf(f, "P6 %d %d %d", &w, &h, &maxv) == 3 && w > 0 && h > 0 && maxv == 255;
        if (ok) {
            std::fgetc(f);
            width = w, height = h;
            rgb.resize(size_t(w) * size_t(h) * 3);
            ok = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
        }
        std::fclose(f);
        return ok;
    }
    const uint8_t* At(int32_t x, int32_t y) const {
        return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    }
};
