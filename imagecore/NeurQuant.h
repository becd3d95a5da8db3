// The NeuQuant quantizer: a self-organising map of n colour neurons trained on a sample of a 24-bit
// picture, read out as an n-entry palette, with a lookup by a green-sorted index. All integer.
#pragma once

#include <cstdint>
#include <vector>

#include "imagecore/iedefs.h"

class TNeuQuant {
public:
    // Learns from Picture (24 bits per pixel) with sampling factor 1 (every pixel) to 30 and writes
    // NColors entries of ColorMap.
    TNeuQuant(TIEBaseBitmap* Picture, TRGB* ColorMap, int32_t NColors, int32_t SamplingFactor);
    int32_t Lookup(TRGB Color) const;

    // 1 below 2000 pixels, else grows with the pixel count up to 30.
    static int32_t SamplingFactorForSize(int64_t Pixels);
    static int32_t SamplingFactorForQuality(int32_t Quality);

private:
    struct Neuron {
        int32_t c[4];  // blue, green, red, palette index
    };
    void Learn(TIEBaseBitmap* Picture, int32_t SamplingFactor);
    int32_t Contest(int32_t b, int32_t g, int32_t r);
    void AlterSingle(int32_t alpha, int32_t j, const int32_t* target);
    void AlterNeighbours(int32_t rad, int32_t j, const int32_t* target);
    void ComputeRadPower(int32_t rad, int32_t alpha);
    void BuildGreenIndex();

    int32_t N;
    std::vector<Neuron> Net;
    std::vector<int32_t> Bias, Freq, RadPower;
    int32_t GreenIndex[256] = {};
};
