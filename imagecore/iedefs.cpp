// The process-wide variables of the image library's definitions and its pure format arithmetic.
#include "imagecore/iedefs.h"

#include <memory>

#include "platform/rtl/SyncObjs.h"
#include "platform/vcl/Graphics.h"

namespace {
// Created before main and freed at exit, after every user has finished.
std::unique_ptr<TCriticalSection> gThreadCSOwner = std::make_unique<TCriticalSection>();
} // namespace

// Users hold only this pointer; the object belongs to gThreadCSOwner, which is initialised just
// above.
TCriticalSection* gThreadCS = gThreadCSOwner.get();
bool gAVIFILEinit = false;
std::string DefTEMPPATH;
int32_t gSystemDPIX = 96;
int32_t gSystemDPIY = 96;

// Counter rises before the report, and the percentage is truncated: PercentPerUnit 0.5 with a new
// Counter of 3 reports 1.
void IEProgressStep(TProgressRec& Progress) {
    ++Progress.Counter;
    if (Progress.OnProgress)
        Progress.OnProgress(Progress.Sender,
                            static_cast<int32_t>(Progress.Counter * Progress.PercentPerUnit));
}

// Example: width 10 at 1 bit gives 10 + 31 = 41 bits, one word, so 4 bytes.
int32_t _BitmapRowLen(int32_t Width, int32_t BitCount) {
    uint32_t bits = static_cast<uint32_t>(Width) * static_cast<uint32_t>(BitCount) + 31u;
    return static_cast<int32_t>((bits >> 5) << 2);
}

// The loop looks for the highest set bit, so it ends for any nonzero input. 256 gives 8; 17 has
// high bit 4 and is no power of two, so it gives 5.
int32_t _NColToBitsPixel(int32_t NCol) {
    if (NCol == 0) return -1;
    uint32_t n = static_cast<uint32_t>(NCol);
    int32_t high = 31;
    while (!(n & (1u << high)))
        --high;
    return (n & (n - 1)) == 0 ? high : high + 1;
}

// 32 or more bits per sample give 0 colours and so a result of 0; the product wraps at 32 bits. 8
// bits and 3 samples give 2^24.
int32_t _GetNumCol(int32_t BitsPerSample, int32_t SamplePerPixel) {
    uint32_t result = 1;
    uint32_t colours = 1u << (static_cast<uint32_t>(BitsPerSample) & 31u);
    if (BitsPerSample >= 32) colours = 0;
    for (int32_t i = 0; i < SamplePerPixel; ++i)
        result *= colours;
    return static_cast<int32_t>(result);
}

// 0x07E0 has its lowest set bit at 5 and six set bits from there, giving 6; set bits above a gap
// are not counted.
int32_t _GetBitCount(uint32_t Mask) {
    if (Mask == 0) return 0;
    int32_t bit = 0;
    while (bit < 31 && !(Mask & (1u << bit)))
        ++bit;
    int32_t count = 0;
    while (bit < 32 && (Mask & (1u << bit))) {
        ++count;
        ++bit;
    }
    return count;
}

namespace {

struct FormatBits {
    TPixelFormat format;
    int32_t bits;
};

constexpr FormatBits kFormatBits[] = {{pf1bit, 1},   {pf4bit, 4},   {pf8bit, 8},  {pf15bit, 15},
                                      {pf16bit, 16}, {pf24bit, 24}, {pf32bit, 32}};

} // namespace

// Searches kFormatBits in order; unlisted formats give 0.
int32_t _Pixelformat2BitCount(TPixelFormat Format) {
    for (const FormatBits& f : kFormatBits)
        if (f.format == Format) return f.bits;
    return 0;
}

int32_t _PixelFormat2RowLen(int32_t Width, TPixelFormat Format) {
    return _BitmapRowLen(Width, _Pixelformat2BitCount(Format));
}

// The first entry with that bit count wins; the table holds each count once.
TPixelFormat _Bitcount2Pixelformat(int32_t BitCount) {
    for (const FormatBits& f : kFormatBits)
        if (f.bits == BitCount) return f.format;
    return pfCustom;
}
