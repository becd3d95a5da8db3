// iecli wand: the magic wand's three selections of a picture, so that independent flood fills can be
// compared with them: the outline's vertices, or the mask as a PGM file.
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "imagecore/iemask.h"
#include "imageview/DarurId.h"
#include "tools/iecli/Iecli.h"
#include "tools/iecli/Ppm.h"

namespace iecli {
namespace {

int RunWand(const Args& args);
const Command kWand{
    "wand", "IN X Y TOLERANCE inclusive|exclusive|global [--dilate] OUT|-",
    "selects the pixels of IN close to the colour at X, Y: inclusive prints the outline's "
    "vertices (\"x,y\" a line) to OUT or standard output (-); exclusive (the connected region) "
    "and global (every similar pixel) write the mask to OUT as a PGM, 255 where selected",
    RunWand};
const Register regWand{kWand};

void WriteMask(const TIEMask& Mask, const std::string& Path) {
    RawImage raw;
    raw.width = Mask.GetWidth();
    raw.height = Mask.GetHeight();
    raw.channels = 1;
    // One byte a pixel; the product is taken in size_t so that width times height cannot overflow
    // int.
    raw.pixels.resize(size_t(raw.width) * size_t(raw.height));
    for (int32_t y = 0; y < raw.height; ++y)
        for (int32_t x = 0; x < raw.width; ++x)
            raw.Row(y)[x] = Mask.GetPixel(x, y) ? 255 : 0;
    WritePnm(Path, raw);
}

void WritePoints(const std::vector<TPoint>& Points, const std::string& Path) {
    // "-" means standard output, which is never closed.
    std::FILE* f = Path == "-" ? stdout : std::fopen(Path.c_str(), "w");
    if (!f) throw std::runtime_error("cannot write " + Path);
    for (const TPoint& p : Points)
        std::fprintf(f, "%d,%d\n", p.X, p.Y);
    if (f != stdout && std::fclose(f) != 0) throw std::runtime_error("cannot write " + Path);
}

int RunWand(const Args& args) {
    Args rest;
    bool dilate = false;
    // --dilate may stand anywhere; the six remaining arguments are positional.
    for (const std::string& a : args)
        if (a == "--dilate")
            dilate = true;
        else
            rest.push_back(a);
    if (rest.size() != 6) return Usage(kWand);
    const std::string in = rest[0], mode = rest[4], out = rest[5];
    const int32_t x = std::stoi(rest[1]), y = std::stoi(rest[2]), tolerance = std::stoi(rest[3]);
    if (mode != "inclusive" && mode != "exclusive" && mode != "global") return Usage(kWand);
    std::unique_ptr<TDarurId, void (*)(TDarurId*)> view(new TDarurId(nullptr),
                                                        [](TDarurId* v) { v->Free(); });
    view->LoadFromFile(in);
    if (view->GetAborting()) throw std::runtime_error("cannot read " + in);
    TBitmap* picture = view->GetFBitmap();
    if (mode == "inclusive") {
        int32_t count = 0;
        // Only the points are written; count is filled by the call but not used.
        WritePoints(_MakeMagicWandPoints(picture, x, y, dilate, tolerance, count), out);
        return 0;
    }
    TIEMask mask;
    // The mask is one bit a pixel and sized to the picture; WriteMask turns any set pixel into
    // 255.
    mask.AllocateBits(picture->GetWidth(), picture->GetHeight(), 1);
    if (mode == "exclusive")
        _MakeMagicWandPointsEx(picture, x, y, dilate, tolerance, &mask);
    else
        _MakeMagicWandPointsEx2(picture, x, y, tolerance, &mask);
    // With "-" the mask modes write nothing at all.
    if (out != "-") WriteMask(mask, out);
    return 0;
}

} // namespace
} // namespace iecli
