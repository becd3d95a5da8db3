// iecli resample and quantize: the library's resizing filters and its colour quantizer on PNM files.
#include <algorithm>
#include <cstdio>
#include <string>

#include "imagecore/iebitmap.h"
#include "imagecore/iequantizer.h"
#include "imagecore/ieresample.h"
#include "imagecore/iestretch.h"
#include "imageview/DarurId.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Filters.h"
#include "tools/iecli/Iecli.h"

namespace {

// -1 keeps the aspect ratio; a side that comes out as 0 becomes 1.
int32_t Side(const std::string& arg, int32_t own, int32_t otherNew, int32_t otherOld) {
    int64_t v = std::stoll(arg);
    // A negative side scales its own old length by the other side's new-to-old ratio, so with
    // own=600, otherNew=200 and otherOld=400 it becomes 300; callers pass 1 and 1 when the side
    // was given, and a positive value is then kept as it is.
    if (v < 0) v = int64_t(own) * otherNew / otherOld;
    // A given 0, or a scaled length that rounds down to 0 (own=1, ratio 1/400), becomes 1, so a
    // side is never empty.
    return int32_t(std::max<int64_t>(v, 1));
}

int RunResample(const iecli::Args& args);
const iecli::Command kResample{"resample", "IN W H FILTER OUT",
                               "resizes IN (PNM) to W x H (-1 keeps the aspect) with FILTER: none, triangle, "
                               "hermite, bell, bspline, lanczos3, mitchell, nearest, linear, fastlinear",
                               RunResample};
const iecli::Register regResample{kResample};

int RunResample(const iecli::Args& args) {
    if (args.size() != 5) return iecli::Usage(kResample);
    TResampleFilter filter;
    if (!iecli::ParseFilter(args[3], filter)) {
        std::fprintf(stderr, "iecli resample: unknown filter '%s'\n", args[3].c_str());
        return 2;
    }
    TIEBitmap src, dst;
    iecli::LoadPnmBitmap(args[0], src);
    const int32_t sw = src.GetWidth(), sh = src.GetHeight();
    // With both sides negative there is no given side to take the aspect ratio from.
    if (std::stoll(args[1]) < 0 && std::stoll(args[2]) < 0) return iecli::Usage(kResample);
    // When W is negative, w stays 0 for now, because it can be scaled only once h is known.
    int32_t w = std::stoll(args[1]) < 0 ? 0 : Side(args[1], sw, 1, 1);
    // When H is negative, W was given, so h follows w: a 400x300 source resized with W=200 and
    // H=-1 gives h = 300*200/400 = 150.
    int32_t h = std::stoll(args[2]) < 0 ? Side(args[2], sh, w, sw) : Side(args[2], sh, 1, 1);
    // This is the mirror case: when W is negative, h was given, so a 400x300 source with H=150
    // gives w = 400*150/300 = 200.
    if (w == 0) w = Side(args[1], sw, h, sh);
    // The combined view's resample, as the slide show resizes each slide.
    TDarurId view(nullptr);
    // The pixels pass through the view's bitmap because the view resamples the bitmap it holds;
    // the result is then copied back into dst for saving.
    src.CopyToTBitmap(view.GetFBitmap());
    view.Resample(w, h, filter);
    dst.CopyFromTBitmap(view.GetFBitmap());
    iecli::SavePnmBitmap(args[4], dst);
    return 0;
}

int RunQuantize(const iecli::Args& args);
const iecli::Command kQuantize{"quantize", "IN.ppm N OUT.ppm",
                               "reduces IN to at most N colours (1..256) with the library's quantizer", RunQuantize};
const iecli::Register regQuantize{kQuantize};

int RunQuantize(const iecli::Args& args) {
    if (args.size() != 3) return iecli::Usage(kQuantize);
    const int32_t n = std::stoi(args[1]);
    // The palette below has 256 entries, so N is kept within 1..256.
    if (n < 1 || n > 256) return iecli::Usage(kQuantize);
    TIEBitmap src;
    iecli::LoadPnmBitmap(args[0], src);
    // The image is forced to 24-bit so that each scanline can be read as an array of TRGB.
    src.SetPixelFormat(ie24RGB);
    // The array has room for the largest allowed N.
    TRGB palette[256];
    TIEQuantizer q(&src, palette, n);
    for (int32_t y = 0; y < src.GetHeight(); ++y) {
        auto* row = static_cast<TRGB*>(src.GetScanLine(y));
        // Each pixel is replaced in place by the palette colour at the index the quantizer gives
        // for it, so src is written out in its 24-bit format.
        for (int32_t x = 0; x < src.GetWidth(); ++x) row[x] = palette[q.GetRGBIndex(row[x])];
    }
    iecli::SavePnmBitmap(args[2], src);
    return 0;
}

}  // namespace
