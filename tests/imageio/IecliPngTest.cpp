// PNG through iecli's load and save end to end: ImageMagick's files come in with ImageMagick's pixels
// and alpha, and a save asked for interlacing and 300 DPI passes pngcheck.
#include <gtest/gtest.h>

#include "tests/imageio/CodecFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

// Count of pixels whose colour or alpha differs between two pictures of the same size.
int64_t DifferentRgba(const Pnm& a, const Pnm& b) {
    if (a.Width != b.Width || a.Height != b.Height) return INT64_MAX;
    auto sample = [](const Pnm& p, int32_t x, int32_t y, int32_t c) {
        const bool grey = p.Channels < 3, alpha = p.Channels == 2 || p.Channels == 4;
        if (c == 3) return alpha ? p.At(x, y, p.Channels - 1) : uint8_t(255);
        return p.At(x, y, grey ? 0 : c);
    };
    int64_t n = 0;
    for (int32_t y = 0; y < a.Height; ++y)
        for (int32_t x = 0; x < a.Width; ++x)
            for (int32_t c = 0; c < 4; ++c)
                if (sample(a, x, y, c) != sample(b, x, y, c)) {
                    ++n;
                    break;
                }
    return n;
}

std::string Iecli(const std::string& args) { return RunCommand(BinDir() + "/iecli " + args); }

}  // namespace

// 16-bit files are compared by the high byte of each sample, which is what the reader keeps.
TEST(IecliLoad, PngFilesLoadWithImageMagicksPixelsAndAlpha) {
    ScratchDir dir("iecli-png");
    const std::string rgb = PhotoPpm(dir), rgba = PhotoPam(dir);
    RunCommand("cp " + PhotoPam(dir, true) + " " + dir / "cut.pam");
    const struct {
        const char* what;
        std::string options;  // from an input picture to PNG
    } cases[] = {
        {"interlaced RGBA", rgba + " -depth 8 -interlace PNG PNG32:"},
        {"16-bit RGB", rgb + " -evaluate multiply 1.003 -depth 16 PNG48:"},
        {"grey with alpha", rgba + " -colorspace Gray -depth 8 -define png:color-type=4 "},
        {"palette with transparency", dir / "cut.pam" + " -depth 8 PNG8:"},
        {"1-bit grey", rgb + " -threshold 50% -type bilevel "},
    };
    for (const auto& c : cases) {
        RunCommand("convert " + c.options + dir / "t.png");
        RunCommand("convert " + dir / "t.png" + " -depth 16 " + dir / "ref.pam");
        Iecli("load " + dir / "t.png" + " " + dir / "ours.pam");
        EXPECT_EQ(DifferentRgba(ReadPnm(dir / "ours.pam"), ReadPnm(dir / "ref.pam")), 0) << c.what;
    }
}

TEST(IecliSave, InterlacedPngAt300DpiPassesPngcheck) {
    ScratchDir dir("iecli-png-save");
    const std::string rgba = PhotoPam(dir);
    Iecli("save " + rgba + " " + dir / "o.png" + " --set PNG_Interlaced=1 --set DpiX=300 --set DpiY=300");
    const std::string check = RunCommand("pngcheck -v " + dir / "o.png");
    EXPECT_NE(check.find("11811x11811 pixels/meter"), std::string::npos) << check;
    EXPECT_NE(check.find("RGB+alpha, interlaced"), std::string::npos) << check;
    RunCommand("convert " + dir / "o.png" + " -depth 8 " + dir / "back.pam");
    EXPECT_EQ(DifferentRgba(ReadPnm(dir / "back.pam"), ReadPnm(rgba)), 0);
}
