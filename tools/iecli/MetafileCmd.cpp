// iecli metafile-import and metafile-merge: the input/output component's metafile operations.
#include <cstdio>
#include <stdexcept>

#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// Declared ahead so the Command objects below can name them before their bodies appear.
int RunImport(const Args& args);
int RunMerge(const Args& args);

// Usage and help for metafile-import: four positional arguments, with the two options allowed
// anywhere among them.
const Command kImport{
    "metafile-import", "FILE W H OUT.ppm [--initial IN.ppm] [--background RRGGBB]",
    "ImportMetafile(FILE, W, H) into a buffer holding IN (when given) with Background the colour given; "
    "writes the buffer and prints Width, Height, FileType, DpiX, DpiY; exit 1 when Aborting",
    RunImport};
const Command kMerge{"metafile-merge", "IN.ppm FILE X Y W H OUT.ppm",
                     "MergeMetafile(FILE, X, Y, W, H) over the picture IN; exit 1 when Aborting", RunMerge};
// A static array, so a Register is built for each of the two commands when the program starts.
const Register regs[] = {Register{kImport}, Register{kMerge}};

// The component over a bitmap of our own.
struct Session {
    // Declared before io, so it is built before io is attached to it and destroyed only after io
    // is gone.
    TIEBitmap bitmap;
    TDarurIdIO io{nullptr};
    // Attaching the bitmap makes ImportMetafile and MergeMetafile draw into this Session's own
    // bitmap.
    Session() { io.SetAttachedIEBitmap(&bitmap); }
};

// Takes exactly six hex digits as RRGGBB; for example "FF8000" gives v = 0xFF8000, so red 0xFF,
// green 0x80 and blue 0x00.
TColor ParseColour(const std::string& hex) {
    if (hex.size() != 6) throw std::invalid_argument(hex);
    const uint32_t v = uint32_t(std::stoul(hex, nullptr, 16));
    return TColor(RGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)));
}

// Writes OUT only when the bitmap has a non-zero size, so a run that leaves it empty writes no
// file; the exit code depends on the aborting flag alone.
int Finish(Session& s, const std::string& out) {
    if (s.bitmap.GetWidth() > 0 && s.bitmap.GetHeight() > 0) SavePnmBitmap(out, s.bitmap);
    return s.io.GetAborting() ? 1 : 0;
}

// Pulls the two options out of the arguments first; anything else, including an option given last
// with no value after it, stays positional and must add up to FILE W H OUT.
int RunImport(const Args& given) {
    Args args;
    Session s;
    for (size_t i = 0; i < given.size(); ++i) {
        if ((given[i] == "--initial" || given[i] == "--background") && i + 1 < given.size()) {
            // The initial picture is loaded while parsing, before ImportMetafile, so the import
            // works over it.
            if (given[i] == "--initial")
                LoadPnmBitmap(given[i + 1], s.bitmap);
            else
                s.io.SetBackground(ParseColour(given[i + 1]));
            ++i;
        } else {
            args.push_back(given[i]);
        }
    }
    // Options are already applied by now, so a wrong count still returns Usage and writes nothing.
    if (args.size() != 4) return Usage(kImport);
    // W and H go through std::stoi, which throws on text that is not a number.
    s.io.ImportMetafile(args[0], std::stoi(args[1]), std::stoi(args[2]));
    // The parameters are read after the import, so they describe what it found.
    const TIOParamsVals& p = s.io.GetIOParams();
    std::printf("Width=%d\nHeight=%d\nFileType=%d\nDpiX=%d\nDpiY=%d\n", p.Width, p.Height, p.FileType, p.DpiX,
                p.DpiY);
    return Finish(s, args[3]);
}

// Needs exactly IN FILE X Y W H OUT, and loads IN before merging so the metafile is drawn over
// that picture at X, Y with size W x H.
int RunMerge(const Args& args) {
    if (args.size() != 7) return Usage(kMerge);
    Session s;
    LoadPnmBitmap(args[0], s.bitmap);
    s.io.MergeMetafile(args[1], std::stoi(args[2]), std::stoi(args[3]), std::stoi(args[4]),
                       std::stoi(args[5]));
    return Finish(s, args[6]);
}

} // namespace
} // namespace iecli
