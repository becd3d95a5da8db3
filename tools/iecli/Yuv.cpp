// iecli yuv: a raw video frame in a YUV layout converted to a picture.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/ieyuv.h"
#include "tools/iecli/BitmapPnm.h"
#include "tools/iecli/Iecli.h"

namespace {

int Run(const iecli::Args& args);
const iecli::Command kCommand{"yuv", "LAYOUT W H IN.raw OUT.ppm",
                              "converts a raw frame (LAYOUT: UYVY, UYNV, cyuv, YUY2, YUNV, YVYU, Y211, IYU1, IYU2, "
                              "Y41P, CLJR, I420, IYUV, YV12, YVU9), first row on top",
                              Run};
const iecli::Register reg{kCommand};

int Run(const iecli::Args& args) {
    // The layout must be a four-character code.
    if (args.size() != 5 || args[0].size() != 4) return iecli::Usage(kCommand);
    const int32_t w = std::stoi(args[1]), h = std::stoi(args[2]);
    // The frame size is 0 for a layout that IEYUVFrameSize does not know, which leads to the usage
    // text.
    const int64_t size = IEYUVFrameSize(args[0].c_str(), w, h);
    if (size == 0 || w <= 0 || h <= 0) return iecli::Usage(kCommand);
    std::ifstream f(args[3], std::ios::binary);
    if (!f) throw std::runtime_error("cannot open " + args[3]);
    // The whole file is read; a file longer than the frame is accepted, and a shorter one is
    // refused below.
    const std::vector<uint8_t> data(std::istreambuf_iterator<char>(f), {});
    if (int64_t(data.size()) < size)
        throw std::runtime_error("the frame needs " + std::to_string(size) + " bytes, the file has " +
                                 std::to_string(data.size()));
    TIEBitmap bitmap;
    // The bitmap is allocated at 24 bits before the conversion writes into it.
    if (!bitmap.Allocate(w, h, ie24RGB)) throw std::runtime_error("cannot allocate the picture");
    IECopyYUVToBitmap(args[0].c_str(), data.data(), &bitmap, true);
    iecli::SavePnmBitmap(args[4], bitmap);
    return 0;
}

}  // namespace
