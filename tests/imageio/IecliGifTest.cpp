// GIF files through iecli end to end: every frame of the reference tools' files loads as giftopnm
// decodes it, the frame count matches identify's, descriptions are written into GIF files (animations
// keep their frames), minimum code sizes from 2 to 9 are read, and without the LZW hooks nothing is read or
// written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/GifFixtures.h"
#include "tests/imageio/IecliFiles.h"

using namespace codectest;
using namespace testpics;
using namespace giftest;

namespace {

// The value of one Name=value line of iecli info.
std::string Info(const std::string& gif, const std::string& name) {
    const std::string text = Iecli("info " + gif);
    const size_t at = text.find("\n" + name + "=");
    if (at == std::string::npos) return "(missing)";
    const size_t start = at + name.size() + 2;
    return text.substr(start, text.find('\n', start) - start);
}

bool SamePpm(const std::string& a, const std::string& b) {
    return RunCommand("ppmtoppm < " + a + " | cmp - " + b + " && echo same") == "same\n";
}

} // namespace

TEST(IecliGif, EveryFrameLoadsAsGiftopnmDecodesItAndInfoCountsThem) {
    ScratchDir dir("iecli-gif");
    for (const GifFixture& fixture : MakeGifFixtures(dir)) {
        SCOPED_TRACE(fixture.What);
        const int32_t frames = IdentifyCount(fixture.Path);
        EXPECT_EQ(Info(fixture.Path, "GIF_ImageCount"), std::to_string(frames));
        for (int32_t k = 0; k < frames; ++k) {
            SCOPED_TRACE(k);
            Iecli("load " + fixture.Path + " " + dir / "ours.ppm --set GIF_ImageIndex=" + std::to_string(k));
            EXPECT_TRUE(SamePpm(dir / "ours.ppm", GiftopnmFrame(fixture.Path, k, dir)));
        }
        EXPECT_EQ(IecliStatus("load " + fixture.Path + " " +
                              dir / "ours.ppm --set GIF_ImageIndex=" + std::to_string(frames)),
                  1);
    }
}

// The netpbm writer gathers rows in a 1 MiB buffer: a picture of 1.35 MB crosses it at a row's middle.
TEST(IecliGif, PictureLargerThanTheWritersBufferLoadsAsGiftopnmDecodesIt) {
    ScratchDir dir("iecli-gif-big");
    const std::string gif = dir / "big.gif";
    RunCommand("convert -seed 3 -size 900x500 plasma:fractal +dither -colors 256 " + gif);
    Iecli("load " + gif + " " + dir / "ours.ppm");
    EXPECT_TRUE(SamePpm(dir / "ours.ppm", GiftopnmFrame(gif, 0, dir)));
}

TEST(IecliGif, WithoutTheLzwHooksNothingIsReadOrWritten) {
    ScratchDir dir("iecli-gif-hooks");
    const std::string gif = dir / "a.gif", ppm = PhotoPpm(dir);
    RunCommand("convert " + ppm + " " + gif);
    EXPECT_EQ(IecliStatus("--no-lzw-hooks load " + gif + " " + dir / "o.ppm"), 1);
    EXPECT_EQ(IecliStatus("--no-lzw-hooks save " + ppm + " " + dir / "b.gif"), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.gif"));
    EXPECT_EQ(IecliStatus("load " + gif + " " + dir / "o.ppm"), 0);
    EXPECT_EQ(IecliStatus("save " + ppm + " " + dir / "b.gif"), 0);
}

TEST(IecliGif, SavedFilesPassTheToolsAndInterlacingShows) {
    ScratchDir dir("iecli-gif-save");
    const std::string ppm = PhotoPpm(dir);
    Iecli("save " + ppm + " " + dir / "i.gif --set GIF_Interlaced=1 --set 'GIF_Comments=one|two'");
    EXPECT_NE(RunCommand("identify -verbose " + dir / "i.gif").find("Interlace: GIF"), std::string::npos);
    RunCommand("giftopnm " + dir / "i.gif > /dev/null");
    EXPECT_EQ(RunCommand("gifsicle --info " + dir / "i.gif").find("warning"), std::string::npos);
    EXPECT_EQ(Info(dir / "i.gif", "GIF_Comments"), "one|two");
    EXPECT_EQ(Info(dir / "i.gif", "GIF_Interlaced"), "1");
}

TEST(IecliGif, DescriptionsGoIntoOneFrameAndAnimatedFiles) {
    ScratchDir dir("iecli-gif-description");
    const std::string still = dir / "still.gif", anim = dir / "anim.gif", long300(300, 'w');
    RunCommand("convert " + PhotoPpm(dir) + " " + still);
    RunCommand("convert -size 20x10 xc:red xc:lime xc:blue -loop 0 -delay 10 " + anim);
    for (const std::string& gif : {still, anim}) {
        SCOPED_TRACE(gif);
        const int32_t frames = IdentifyCount(gif);
        Iecli("set-description " + gif + " 'Harbour at dawn'");
        EXPECT_EQ(Iecli("get-description " + gif), "Harbour at dawn\n");
        EXPECT_EQ(RunCommand("exiftool -s3 -Comment " + gif), "Harbour at dawn\n");

        Iecli("set-description " + gif + " ''");
        EXPECT_EQ(Iecli("get-description " + gif), "\n");
        RunCommand("giftopnm -image=all " + gif + " > /dev/null");

        Iecli("set-description " + gif + " " + long300);
        Iecli("set-description " + gif + " " + long300);
        EXPECT_EQ(Iecli("get-description " + gif), long300 + "\n");
        EXPECT_EQ(Info(gif, "GIF_Comments"), long300);
        EXPECT_EQ(IdentifyCount(gif), frames);
        EXPECT_EQ(RunCommand("gifsicle --info " + gif).find("warning"), std::string::npos);
    }
}

// Minimum code size 9 (clear 512, first codes 10 bits wide, the table filled and cleared): the picture
// loads as ImageMagick decodes it and as the script coded it. Sizes 10, 1 and 0 are refused.
TEST(IecliGif, MinimumCodeSizeNineLoadsAsImageMagickDecodesItAndOtherSizesAreRefused) {
    ScratchDir dir("iecli-gif-code-size");
    RunCommand("python3 " + DataDir() + "/make_gif_code_sizes.py " + dir.Path.string());
    Iecli("load " + dir / "size9.gif " + dir / "ours.ppm");
    RunCommand("convert " + dir / "size9.gif ppm:" + dir / "magick.ppm");
    EXPECT_EQ(PixelsDiffering(dir / "ours.ppm", dir / "magick.ppm"), 0);
    EXPECT_EQ(PixelsDiffering(dir / "ours.ppm", dir / "size9.ppm"), 0);
    for (const char* refused : {"size10.gif", "size1.gif", "size0.gif"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(IecliStatus("load " + dir / refused + " " + dir / "o.ppm"), 1);
    }
}
