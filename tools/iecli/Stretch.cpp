// iecli stretch: the nearest-pixel stretch that fits the slides, on a framework bitmap.
#include <string>

#include "imagecore/iebitmap.h"
#include "imagecore/iestretch.h"
#include "platform/vcl/Graphics.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"

namespace {

int Run(const iecli::Args& args);
const iecli::Command kCommand{"stretch", "IN W H OUT",
                              "stretches picture IN (PNM) to W x H with _IEBmpStretch and writes OUT (PPM)",
                              Run};
const iecli::Register reg{kCommand};

int Run(const iecli::Args& args) {
    // Exactly four arguments are accepted. std::stoi throws on a non-numeric size instead of
    // reaching the usage check below.
    if (args.size() != 4) return iecli::Usage(kCommand);
    const int32_t w = std::stoi(args[1]), h = std::stoi(args[2]);
    if (w <= 0 || h <= 0) return iecli::Usage(kCommand);
    TIEBitmap picture;
    iecli::LoadPnmBitmap(args[0], picture);
    // Both bitmaps are 24-bit: the source through this conversion before CopyToTBitmap, and the
    // destination through SetPixelFormat(pf24bit).
    picture.SetPixelFormat(ie24RGB);
    TBitmap source, destination;
    picture.CopyToTBitmap(&source);
    destination.SetPixelFormat(pf24bit);
    destination.SetSize(w, h);
    // The output size comes from the destination's preset size, not from an argument. For example,
    // IN at 100x50 with W=200 H=100 yields a 200x100 OUT.
    _IEBmpStretch(&source, &destination);
    TIEBitmap result;
    result.EncapsulateTBitmap(&destination);
    iecli::SavePnmBitmap(args[3], result);
    return 0;
}

} // namespace
