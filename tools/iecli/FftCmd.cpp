// iecli fft: the Fourier image of a picture made by a processing component, edited in the frequency
// domain in the order the options are given, and written back as its spectrum or its inverse.
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imageview/DarurIdProc.h"
#include "imageview/iefft.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// Width and height default to -1, which reaches FTCreateImage unchanged when --size is not given.
struct Options {
    std::string in, out;
    bool spectrum = false;
    TIEFtImageType type = ieitRGB;
    int32_t width = -1, height = -1;
    // Each --hipass, --lopass or --clear becomes a closure, and the closures run in command-line
    // order.
    std::vector<std::function<void(TIEFtImage&)>> edits;
};

// Splits a comma list into exactly four integers: "10,20,30,40" gives 10, 20, 30, 40, while
// "1,2,3" throws invalid_argument.
std::vector<int32_t> Corners(const std::string& List) {
    std::vector<int32_t> v;
    // The bound is start <= size, so a trailing comma produces an empty final field, and stoi
    // throws on it.
    for (size_t start = 0; start <= List.size();) {
        // When no comma remains, find returns npos, and min clamps it to the end so that the last
        // field is taken whole.
        const size_t comma = std::min(List.find(',', start), List.size());
        v.push_back(std::stoi(List.substr(start, comma - start)));
        start = comma + 1;
    }
    if (v.size() != 4) throw std::invalid_argument(List);
    return v;
}

bool Parse(const Args& args, Options& o) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--type" && more) {
            const std::string t = args[++i];
            if (t != "rgb" && t != "gray") return false;
            o.type = t == "rgb" ? ieitRGB : ieitGrayscale;
        } else if (a == "--size" && i + 2 < args.size()) {
            o.width = std::stoi(args[++i]);
            o.height = std::stoi(args[++i]);
        } else if (a == "--hipass" && more) {
            const int32_t r = std::stoi(args[++i]);
            o.edits.push_back([r](TIEFtImage& f) { f.HiPass(r); });
        } else if (a == "--lopass" && more) {
            const int32_t r = std::stoi(args[++i]);
            o.edits.push_back([r](TIEFtImage& f) { f.LoPass(r); });
        } else if (a == "--clear" && more) {
            const std::vector<int32_t> c = Corners(args[++i]);
            o.edits.push_back([c](TIEFtImage& f) { f.ClearZone(c[0], c[1], c[2], c[3]); });
        } else if ((a == "--spectrum" || a == "--inverse") && more && o.out.empty()) {
            o.spectrum = a == "--spectrum";
            o.out = args[++i];
        } else if (a.rfind("--", 0) != 0 && o.in.empty()) {
            o.in = a;
        } else {
            return false;
        }
    }
    return !o.in.empty() && !o.out.empty();
}

int RunFft(const Args& args);
const Command kFft{
    "fft",
    "IN [--type rgb|gray] [--size W H] [--hipass R] [--lopass R] [--clear X1,Y1,X2,Y2]... "
    "(--spectrum OUT.ppm | --inverse OUT.ppm)",
    "transforms IN (resized to W x H first, -1 keeping the aspect ratio), applies the edits in "
    "order, writes the spectrum or the inverse transform, and prints N, OffsetX and OffsetY",
    RunFft};
const Register regFft{kFft};

int RunFft(const Args& args) {
    Options o;
    if (!Parse(args, o)) return Usage(kFft);
    const std::unique_ptr<TBitmap> picture = LoadBitmap(o.in);
    TDarurIdProc proc(nullptr);
    proc.SetAttachedBitmap(picture.get());
    // FTCreateImage works from the attached picture; a null result ends the command with status 1.
    std::unique_ptr<TIEFtImage> image(proc.FTCreateImage(o.type, o.width, o.height));
    if (!image) {
        std::fprintf(stderr, "iecli fft: the picture cannot be transformed\n");
        return 1;
    }
    for (const auto& edit : o.edits)
        edit(*image);
    // Both branches write their result back into the attached bitmap, which is why the output
    // below is copied from picture.
    if (o.spectrum)
        proc.FTDisplayFrom(image.get());
    else
        proc.FTConvertFrom(image.get());
    // N, OffsetX and OffsetY come from the transform image's fields after the edits have run.
    std::printf("N=%d\nOffsetX=%d\nOffsetY=%d\n", image->FSize, image->FOffsetX, image->FOffsetY);
    TIEBitmap result;
    result.CopyFromTBitmap(picture.get());
    SavePnmBitmap(o.out, result);
    return 0;
}

} // namespace
} // namespace iecli
