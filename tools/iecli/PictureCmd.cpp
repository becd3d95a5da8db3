// iecli picture-draw, picture-filter and reduce: the framework's picture class with its registered
// graphic classes, and the colour reduction of framework bitmaps.
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "controls/ColorReduction.h"
#include "platform/vcl/Graphics.h"
#include "tools/iecli/FrameworkBitmap.h"
#include "tools/iecli/Iecli.h"

namespace iecli {
namespace {

// Options after FILE and OUT come in pairs, so fewer than two arguments or an odd count is a usage
// error.
int RunDraw(const Args& args);
int RunFilter(const Args& args);
int RunReduce(const Args& args);
const Command kDraw{"picture-draw", "FILE OUT.ppm [--size WxH] [--background RRGGBB]",
                    "loads FILE through the picture class (by extension), prints its class and size and "
                    "stretch-draws it onto a bitmap filled with the background (default white)",
                    RunDraw};
const Command kFilter{"picture-filter", "", "prints the picture class's graphic filter", RunFilter};
const Command kReduce{
    "reduce", "IN (--method histogram|mediancut|cube784|cube666|tripel|grey | --colors N) OUT.bmp",
    "reduces a picture (PPM/PGM as 24-bit, BMP as it is) to 8 bits with a mapping method, or "
    "to the depth of a colour count, and writes the bitmap file image",
    RunReduce};
const Register reg1{kDraw}, reg2{kFilter}, reg3{kReduce};

int RunDraw(const Args& args) {
    if (args.size() < 2 || args.size() % 2 != 0) return Usage(kDraw);
    TPicture picture;
    picture.LoadFromFile(args[0]);
    TGraphic* g = picture.GetGraphic();
    // The output size starts as the graphic's own size and changes only when a --size pair scans
    // both numbers; if the scan fails, the pair falls through to Usage.
    int32_t w = g->GetWidth(), h = g->GetHeight();
    uint32_t background = 0xFFFFFF;
    for (size_t i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--size" && std::sscanf(args[i + 1].c_str(), "%dx%d", &w, &h) == 2) continue;
        if (args[i] == "--background") {
            // The background is parsed as hexadecimal RRGGBB; std::stoul throws on text that is
            // not hexadecimal.
            background = uint32_t(std::stoul(args[i + 1], nullptr, 16));
            continue;
        }
        return Usage(kDraw);
    }
    // The printed size is the graphic's own, not the --size given.
    std::printf("class=%s width=%d height=%d\n", g->ClassName().c_str(), g->GetWidth(), g->GetHeight());
    TBitmap out;
    out.SetPixelFormat(pf24bit);
    out.GetCanvas()->GetBrush()->SetColor(
        TColor(((background >> 16) & 0xFF) | (background & 0xFF00) | ((background & 0xFF) << 16)));
    out.SetSize(w, h);
    out.GetCanvas()->StretchDraw(TRect{0, 0, w, h}, g);
    // The bitmap is 24-bit, so the raw image has three channels and is written as P6.
    WritePnm(args[1], TBitmapToRaw(out));
    return 0;
}

int RunFilter(const Args& args) {
    if (!args.empty()) return Usage(kFilter);
    std::printf("%s\n", TPicture::GraphicFilter().c_str());
    return 0;
}

int RunReduce(const Args& args) {
    // The only accepted shape is IN, one option, its value and OUT.
    if (args.size() != 4) return Usage(kReduce);
    // A name's position in this table is the method number passed to ConvertBitmapToDIB, so the
    // order must not change.
    static const char* const kMethods[] = {"histogram", "mediancut", "cube784", "cube666", "tripel", "grey"};
    TBitmap bitmap;
    LoadTBitmap(args[0], bitmap);
    std::unique_ptr<TMemoryStream> image;
    if (args[1] == "--colors") {
        image.reset(ConvertBitmapToColorCount(&bitmap, std::stoi(args[2])));
    } else if (args[1] == "--method") {
        int32_t m = 0;
        while (m < 6 && args[2] != kMethods[m])
            ++m;
        // A name that matches none of the six leaves m at 6.
        if (m == 6) return Usage(kReduce);
        image.reset(ConvertBitmapToDIB(&bitmap, pf8bit, uint8_t(m)));
    } else {
        return Usage(kReduce);
    }
    // Both accepted branches set image before it is used here.
    image->SaveToFile(args[3]);
    return 0;
}

} // namespace
} // namespace iecli
