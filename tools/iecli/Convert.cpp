// iecli convert: pixel-format conversion of a picture through TIEBitmap.
#include <cstdio>
#include <string>

#include "imagecore/iebitmap.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"

namespace {

// Pairs a command-line format name with the pixel format it selects; the name must match exactly,
// case included.
struct FormatName {
    const char* name;
    TIEPixelFormat format;
};

// The only names convert accepts; any other FORMAT ends the command with exit status 2 before IN
// is read.
constexpr FormatName kFormats[] = {
    {"ie1g", ie1g}, {"ie8p", ie8p}, {"ie8g", ie8g}, {"ie16g", ie16g}, {"ie24RGB", ie24RGB}};

int Run(const iecli::Args& args);
const iecli::Command kCommand{"convert", "IN FORMAT OUT",
                              "converts IN (PNM) to FORMAT (ie1g, ie8p, ie8g, ie16g, ie24RGB) and writes OUT "
                              "(grey formats as PGM, the others as PPM)",
                              Run};
const iecli::Register reg{kCommand};

int Run(const iecli::Args& args) {
    if (args.size() != 3) return iecli::Usage(kCommand);
    const FormatName* target = nullptr;
    // Scans the whole table with no early exit; the names are distinct, so at most one entry
    // matches.
    for (const auto& f : kFormats)
        if (args[1] == f.name) target = &f;
    if (!target) {
        std::fprintf(stderr, "iecli convert: unknown format '%s'\n", args[1].c_str());
        return 2;
    }
    TIEBitmap bitmap;
    iecli::LoadPnmBitmap(args[0], bitmap);
    // SetPixelFormat does the conversion itself, in place.
    bitmap.SetPixelFormat(target->format);
    iecli::SavePnmBitmap(args[2], bitmap);
    return 0;
}

} // namespace
