// iecli transform: the lossless JPEG transforms of the input/output unit on files.
#include <cstdio>
#include <string>

#include "imageio/DarurIdIO.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

int RunTransform(const Args& args);

// Register's constructor appends the command to the registry that main searches, during static
// initialization, so defining reg is all that makes the subcommand reachable.
const Command kTransform{
    "transform", "IN.jpg OP OUT.jpg [--grey] [--copy none|comments|all]",
    "turns, mirrors or cuts a JPEG without re-encoding it; OP: rotate90, rotate180, rotate270 (clockwise), "
    "flip (top-bottom), mirror (left-right), transpose, transverse, grey, none or crop:WxH+X+Y",
    RunTransform};
const Register reg{kTransform};

struct Operation {
    const char* Name;
    TIEJpegTransform Transform;
};
// "grey" maps to the same transform as "none"; the greying itself comes from the grey flag that
// RunTransform sets for this name.
constexpr Operation kOperations[] = {
    {"none", jtNone},           {"grey", jtNone},           {"rotate90", jtRotate90},
    {"rotate180", jtRotate180}, {"rotate270", jtRotate270}, {"flip", jtVertFlip},
    {"mirror", jtHorizFlip},    {"transpose", jtTranspose}, {"transverse", jtTransverse},
};

// "crop:WxH+X+Y" into the inclusive rectangle the unit takes.
bool ParseCrop(const std::string& Op, TRect& Rect) {
    // %n stores how many characters were read but is not counted in sscanf's result, so end equals
    // the length only when nothing trails the four numbers. For example, "crop:100x50+10+20" gives
    // w 100, h 50, x 10, y 20 and the rectangle {10, 20, 109, 69}.
    int w = 0, h = 0, x = 0, y = 0, end = 0;
    if (std::sscanf(Op.c_str(), "crop:%dx%d+%d+%d%n", &w, &h, &x, &y, &end) != 4 || size_t(end) != Op.size())
        return false;
    Rect = {x, y, x + w - 1, y + h - 1};
    return true;
}

int RunTransform(const Args& given) {
    Args args;
    bool grey = false;
    TIEJpegCopyMarkers copy = jcCopyNone;
    // Options may stand anywhere among the three positional arguments. A trailing "--copy" with no
    // value is kept as a positional argument, which makes the count wrong and leads to the usage
    // text.
    for (size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "--grey") {
            grey = true;
        } else if (given[i] == "--copy" && i + 1 < given.size()) {
            const std::string& what = given[++i];
            if (what == "none")
                copy = jcCopyNone;
            else if (what == "comments")
                copy = jcCopyComments;
            else if (what == "all")
                copy = jcCopyAll;
            else
                return Usage(kTransform);
        } else {
            args.push_back(given[i]);
        }
    }
    if (args.size() != 3) return Usage(kTransform);
    const std::string& op = args[1];
    // jtCut stays only on the crop path; the other operations overwrite it, and cut is filled only
    // by ParseCrop.
    TIEJpegTransform transform = jtCut;
    TRect cut;
    if (op.rfind("crop:", 0) == 0) {
        if (!ParseCrop(op, cut)) return Usage(kTransform);
    } else {
        bool found = false;
        for (const Operation& o : kOperations)
            if (op == o.Name) transform = o.Transform, found = true;
        if (!found) return Usage(kTransform);
        grey = grey || op == "grey";
    }
    // A failed transform exits with 1, while argument errors exit with Usage's 2.
    if (!JpegLosslessTransform(args[0], args[2], transform, grey, copy, cut)) {
        std::fprintf(stderr, "iecli transform: cannot transform %s into %s\n", args[0].c_str(),
                     args[2].c_str());
        return 1;
    }
    return 0;
}

} // namespace
} // namespace iecli
