// The input/output subcommands of iecli end to end against the reference tools: loading JPEG files of
// every common kind as djpeg decodes them, scaled decoding, CMYK, a file cut short, detection, and
// writing a description without re-encoding.
#include <gtest/gtest.h>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

std::string Iecli(const std::string& args) { return RunCommand(BinDir() + "/iecli " + args); }

int IecliStatus(const std::string& args) {
    return WEXITSTATUS(std::system((BinDir() + "/iecli " + args + " >/dev/null 2>&1").c_str()));
}

// A photo-like picture with detail in every channel, as a PPM file.
std::string SourcePpm(const ScratchDir& dir) {
    const std::string path = dir / "src.ppm";
    RunCommand("convert -seed 7 -size 67x45 plasma:fractal " + path);
    return path;
}

int64_t PixelsDiffering(const std::string& a, const std::string& b, int32_t tolerance = 0) {
    TIEBitmap bitmap;
    const Pnm ours = ReadPnm(a), theirs = ReadPnm(b);
    if (ours.Width != theirs.Width || ours.Height != theirs.Height) return INT64_MAX;
    int64_t n = 0;
    for (int32_t y = 0; y < ours.Height; ++y)
        for (int32_t x = 0; x < ours.Width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                if (std::abs(ours.At(x, y, ours.Channels < 3 ? 0 : c) -
                             theirs.At(x, y, theirs.Channels < 3 ? 0 : c)) > tolerance) {
                    ++n;
                    break;
                }
    return n;
}

} // namespace

TEST(IecliLoad, JpegKindsDecodeAsDjpegDoes) {
    ScratchDir dir("iecli-jpeg");
    const std::string src = SourcePpm(dir);
    const char* kinds[] = {"",    "-progressive", "-grayscale", "-sample 2x2", "-sample 2x1", "-sample 1x1",
                           "-rgb"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const std::string jpg = dir / "k.jpg";
        RunCommand(std::string("cjpeg ") + kind + " " + src + " > " + jpg);
        RunCommand("djpeg -dct int -ppm " + jpg + " > " + dir / "ref.ppm");
        Iecli("load " + jpg + " " + dir / "ours.ppm");
        EXPECT_EQ(PixelsDiffering(dir / "ours.ppm", dir / "ref.ppm"), 0);
    }
    const std::string jpg = dir / "s.jpg";
    RunCommand("cjpeg " + src + " > " + jpg);
    const struct {
        const char* scale;
        const char* djpeg;
    } scales[] = {{"ioJPEG_HALF", "1/2"}, {"ioJPEG_QUARTER", "1/4"}, {"ioJPEG_EIGHTH", "1/8"}};
    for (const auto& s : scales) {
        RunCommand(std::string("djpeg -dct int -scale ") + s.djpeg + " -ppm " + jpg + " > " +
                   dir / "ref.ppm");
        Iecli("load " + jpg + " " + dir / "ours.ppm --set JPEG_Scale=" + s.scale);
        EXPECT_EQ(PixelsDiffering(dir / "ours.ppm", dir / "ref.ppm"), 0) << s.scale;
    }
}

TEST(IecliLoad, CmykAndCutShortFiles) {
    ScratchDir dir("iecli-cmyk");
    const std::string src = SourcePpm(dir);
    RunCommand("convert " + src + " -colorspace CMYK " + dir / "cmyk.jpg");
    RunCommand("convert " + dir / "cmyk.jpg" + " -colorspace sRGB " + dir / "ref.ppm");
    Iecli("load " + dir / "cmyk.jpg" + " " + dir / "ours.ppm");
    EXPECT_EQ(PixelsDiffering(dir / "ours.ppm", dir / "ref.ppm", 6), 0);

    RunCommand("cjpeg " + src + " > " + dir / "full.jpg");
    Bytes jpeg = ReadBytes(dir / "full.jpg");
    jpeg.resize(jpeg.size() * 2 / 3);
    WriteBytes(dir / "cut.jpg", jpeg);
    EXPECT_EQ(IecliStatus("load " + dir / "cut.jpg" + " " + dir / "cut.ppm"), 0);
    RunCommand("djpeg -dct int -ppm " + dir / "cut.jpg" + " > " + dir / "ref.ppm; test -s " +
               dir / "ref.ppm"); // djpeg exits 2 on warnings
    EXPECT_EQ(PixelsDiffering(dir / "cut.ppm", dir / "ref.ppm"), 0);
}

TEST(IecliLoad, FailuresExitWithOne) {
    ScratchDir dir("iecli-fail");
    WriteBytes(dir / "junk.jpg", Bytes(300, 0x55));
    EXPECT_EQ(IecliStatus("load " + dir / "junk.jpg" + " " + dir / "o.ppm"), 1);
    EXPECT_EQ(IecliStatus("load " + dir / "missing.jpg" + " " + dir / "o.ppm"), 1);
    EXPECT_EQ(IecliStatus("load " + dir / "x.jpg" + " " + dir / "o.ppm --set NoSuchField=1"), 1);
    EXPECT_EQ(IecliStatus("load " + dir / "x.jpg" + " " + dir / "o.ppm --set JPEG_Scale=ioJPEG_TINY"), 1);
}

TEST(IecliDetect, TypeCodesByContent) {
    ScratchDir dir("iecli-detect");
    const std::string src = SourcePpm(dir);
    RunCommand("cjpeg " + src + " > " + dir / "a.png"); // a JPEG, whatever its name says
    RunCommand("convert " + src + " " + dir / "b.gif");
    RunCommand("convert " + src + " " + dir / "c.bmp");
    RunCommand("convert " + src + " " + dir / "d.tif");
    EXPECT_EQ(Iecli("detect " + dir / "a.png"), "3\n");
    EXPECT_EQ(Iecli("detect " + dir / "b.gif"), "2\n");
    EXPECT_EQ(Iecli("detect " + dir / "c.bmp"), "5\n");
    EXPECT_EQ(Iecli("detect " + dir / "d.tif"), "1\n");
    EXPECT_EQ(Iecli("detect " + src), "0\n"); // no PNM test until its codec exists
}

TEST(IecliDescription, JpegCaptionWithoutReencoding) {
    ScratchDir dir("iecli-desc");
    const std::string src = SourcePpm(dir);
    const std::string jpg = dir / "a.jpg";
    RunCommand("convert " + src + " " + jpg);
    RunCommand("exiftool -q -overwrite_original -EXIF:Artist=Someone -IPTC:Keywords=kept " + jpg);
    const std::string before = RunCommand("jpegtran -copy none " + jpg + " | md5sum");
    Iecli("set-description " + jpg + " Hi");
    EXPECT_EQ(RunCommand("exiftool -s3 -IPTC:Caption-Abstract " + jpg), "Hi\n");
    EXPECT_EQ(RunCommand("exiftool -s3 -EXIF:Artist " + jpg), "Someone\n");
    EXPECT_EQ(RunCommand("jpegtran -copy none " + jpg + " | md5sum"), before);
    EXPECT_EQ(Iecli("get-description " + jpg), "Hi\n");

    // A JPEG with none of APP0, APP1 and APP13 gets its block after the start of image.
    RunCommand("jpegtran -copy none " + jpg + " > " + dir / "bare.jpg");
    Bytes bare = ReadBytes(dir / "bare.jpg");
    ASSERT_EQ(bare[3], 0xE0); // jpegtran writes JFIF: take it out
    const size_t app0 = 2 + 2 + (size_t(bare[4]) << 8 | bare[5]);
    bare.erase(bare.begin() + 2, bare.begin() + long(app0));
    WriteBytes(dir / "bare.jpg", bare);
    Iecli("set-description " + dir / "bare.jpg" + " Plain");
    EXPECT_EQ(RunCommand("exiftool -s3 -IPTC:Caption-Abstract " + dir / "bare.jpg"), "Plain\n");
}
