// iecli's GIF and reduction commands against independent tools: frames decoded as netpbm's giftopnm does,
// frame fields as ImageMagick and gifsicle report them, raster data equal to a Python model of the
// encoder, copies that keep every frame's raster bytes, and the reduction's results.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/controls/IecliRun.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

using namespace iecli_run;

// The command that runs the Python model of the GIF raster, with raster, encode and images as its
// subcommands.
std::string Script() { return Python("gif_raster.py"); }

// Every frame the class decodes equals netpbm's decoding of it.
void ExpectFramesAsGiftopnm(const std::string& gif, int frames, const std::string& dir) {
    for (int k = 0; k < frames; ++k) {
        const std::string ours = dir + "ours.ppm", ref = dir + "ref.ppm";
        ASSERT_EQ(Shell(Bin() + " gifimage-frame " + gif + " " + std::to_string(k) + " " + ours), 0) << gif;
        ASSERT_EQ(Shell("giftopnm -image=" + std::to_string(k + 1) + " " + gif +
                        " 2>/dev/null | ppmtoppm > " + ref),
                  0);
        EXPECT_EQ(Ae(ours, ref), "0") << gif << " frame " << k;
    }
}

} // namespace

TEST(IecliGif, ReadsFilesOfImageMagickAndGifsicle) {
    TempDir d;
    const std::string dir = d.Path();
    // The fixtures are a GIF87 two-colour file, files of 16 and 256 colours, an interlaced copy, a
    // three-frame animation with delays 7, 7 and 12 and loop count 3, a file of two files' frames,
    // a frame placed at 10,5 on an 80 x 60 screen, and a file with blue transparent.
    struct Fixture {
        const char* name;
        std::string make;
    } fixtures[] = {
        {"two.gif", "convert -size 37x23 plasma:fractal -colors 2 GIF87:" + dir + "two.gif"},
        {"sixteen.gif", "convert -size 40x30 plasma:fractal -colors 16 " + dir + "sixteen.gif"},
        {"full.gif", "convert -size 64x48 plasma:fractal -colors 256 " + dir + "full.gif"},
        {"inter.gif", "gifsicle -i " + dir + "full.gif > " + dir + "inter.gif"},
        {"anim.gif",
         "convert -delay 7 -size 30x20 xc:red -size 30x20 plasma:fractal -colors 64 -delay 12 -size "
         "30x20 gradient:blue-yellow +map -loop 3 " +
             dir + "anim.gif"},
        {"local.gif", "gifsicle " + dir + "sixteen.gif " + dir + "full.gif > " + dir + "local.gif"},
        {"placed.gif", "gifsicle -S 80x60 -p 10,5 " + dir + "sixteen.gif > " + dir + "placed.gif"},
        {"transparent.gif", "convert -size 20x10 xc:red -fill blue -draw 'rectangle 0,0 9,9' " + dir +
                                "rb.gif && gifsicle -t '#0000FF' " + dir + "rb.gif > " + dir +
                                "transparent.gif"},
    };
    for (const Fixture& f : fixtures) {
        ASSERT_EQ(Shell(f.make), 0) << f.name;
        const std::string gif = dir + f.name, info = Output(Bin() + " gifimage-info " + gif);
        // The frame count comes from identify, which prints one line per frame.
        const int frames = std::stoi(Output("identify " + gif + " | wc -l"));
        EXPECT_NE(info.find("Frames=" + std::to_string(frames) + "\n"), std::string::npos) << f.name;
        ExpectFramesAsGiftopnm(gif, frames, dir);
        std::istringstream delays(Output("identify -format '%T\\n' " + gif));
        std::string line;
        for (int k = 0; std::getline(delays, line); ++k) {
            const size_t at = info.find("Frame=" + std::to_string(k) + " ");
            ASSERT_NE(at, std::string::npos);
            // identify gives delays in hundredths of a second while the info reports thousandths,
            // so 7 becomes 70.
            EXPECT_NE(info.find("Delay=" + std::to_string(std::stoi(line) * 10) + " ", at), std::string::npos)
                << f.name << " frame " << k;
        }
    }
    const std::string anim = Output(Bin() + " gifimage-info " + dir + "anim.gif");
    EXPECT_NE(anim.find("Delay=70 "), std::string::npos) << anim;
    EXPECT_NE(anim.find("Delay=120 "), std::string::npos) << anim;
    const std::string loops = Output("gifsicle --info " + dir + "anim.gif | grep -o 'loop count [0-9]*'");
    // grep leaves "loop count N", and the first 11 characters are "loop count ", so substr(11)
    // keeps N and what follows it.
    EXPECT_NE(anim.find("Looping=1\nRepeatCount=" + loops.substr(11)), std::string::npos) << anim << loops;
    EXPECT_NE(Output(Bin() + " gifimage-info " + dir + "placed.gif").find("Left=10 Top=5 "),
              std::string::npos);
    // gifsicle -i interlaces the copy, and the info must report it as interlaced.
    EXPECT_NE(Output(Bin() + " gifimage-info " + dir + "inter.gif").find("Interlaced=1"), std::string::npos);
    EXPECT_NE(Output(Bin() + " gifimage-info " + dir + "transparent.gif").find("Transparent=0000FF"),
              std::string::npos);

    ASSERT_EQ(Shell("gifsicle --loopcount=forever " + dir + "anim.gif > " + dir + "forever.gif"), 0);
    // A forever loop is reported as looping with a repeat count of 0.
    EXPECT_NE(Output(Bin() + " gifimage-info " + dir + "forever.gif").find("Looping=1\nRepeatCount=0\n"),
              std::string::npos);
    // The loop count patched to 0xFFFF is capped.
    ASSERT_EQ(
        Shell("python3 -c \"import sys; d=bytearray(open(sys.argv[1],'rb').read()); i=d.find(b'NETSCAPE2.0')+"
              "13; d[i:i+2]=b'\\xff\\xff'; open(sys.argv[2],'wb').write(d)\" " +
              dir + "forever.gif " + dir + "capped.gif"),
        0);
    // The patch writes 0xFFFF 13 bytes after the start of "NETSCAPE2.0": the 11 bytes of that
    // name, then the sub-block size and its id, then the 16-bit loop count. The value 65535 is
    // reported as 30000.
    EXPECT_NE(Output(Bin() + " gifimage-info " + dir + "capped.gif").find("RepeatCount=30000\n"),
              std::string::npos);
}

TEST(IecliGif, ReportsBadFilesWithTheClassMessages) {
    TempDir d;
    const std::string dir = d.Path();
    ASSERT_EQ(Shell("convert -size 200x150 plasma:fractal -colors 64 " + dir + "photo.gif"), 0);
    // Only the first 400 bytes of a 200 x 150 picture are kept, so the data ends early.
    ASSERT_EQ(Shell("head -c 400 " + dir + "photo.gif > " + dir + "cut.gif"), 0);
    EXPECT_EQ(Status(Bin() + " gifimage-frame " + dir + "cut.gif 0 " + dir + "o.ppm"), 1);
    // Decoding the cut file fails with exit status 1 and prints the stream read error.
    EXPECT_NE(Output(Bin() + " gifimage-frame " + dir + "cut.gif 0 " + dir + "o.ppm", true)
                  .find("Stream read error"),
              std::string::npos);
    ASSERT_EQ(Shell(": > " + dir + "empty.gif"), 0);
    // An empty file is not an error: the info reports zero frames.
    EXPECT_NE(Output(Bin() + " gifimage-info " + dir + "empty.gif").find("Frames=0"), std::string::npos);
    ASSERT_EQ(Shell("sed '1s/GIF89a/GIF90a/' " + dir + "photo.gif > " + dir + "v90.gif"), 0);
    // Changing the version in the header makes the info fail with "Unknown GIF version".
    EXPECT_EQ(Status(Bin() + " gifimage-info " + dir + "v90.gif"), 1);
    EXPECT_NE(Output(Bin() + " gifimage-info " + dir + "v90.gif", true).find("Unknown GIF version"),
              std::string::npos);
}

TEST(IecliGif, EncoderOutputIsPinnedByTheModel) {
    TempDir d;
    const std::string dir = d.Path();
    // A 1-bit picture, a 4-bit picture and an 8-bit noise picture, all as palette bitmaps.
    const std::string pictures[] = {
        "convert -size 45x31 pattern:checkerboard -monochrome -type Bilevel BMP3:" + dir + "m1.bmp",
        "convert -size 33x21 plasma:fractal -colors 16 -type Palette -compress none BMP3:" + dir + "p4.bmp",
        "convert -size 300x200 xc: +noise Random -colors 256 -type Palette -compress none BMP3:" + dir +
            "n8.bmp"};
    for (const char* name : {"m1", "p4", "n8"}) {
        const std::string bmp = dir + name + ".bmp", gif = dir + name + ".gif";
        // The command is picked by the first letter of the name: m, then p, otherwise the noise
        // picture.
        ASSERT_EQ(Shell(pictures[name[0] == 'm' ? 0 : name[0] == 'p' ? 1 : 2]), 0);
        ASSERT_EQ(Shell(Bin() + " gifimage-make " + gif + " " + bmp), 0);
        // The raster bytes of frame 0 must equal the model's encoding of the source bitmap, byte
        // for byte.
        EXPECT_EQ(Output(Script() + " raster " + gif + " 0"), Output(Script() + " encode " + bmp)) << name;
        ASSERT_EQ(Shell("giftopnm " + gif + " 2>/dev/null > " + dir + "g.ppm"), 0);
        // giftopnm's decoding must also equal the source pixels.
        EXPECT_EQ(Ae(dir + "g.ppm", bmp), "0") << name;
    }
    // A 24-bit picture of a few colours: its table by frequency, grey after, and the model's raster for the
    // histogram's indices.
    ASSERT_EQ(
        Shell("convert -size 10x6 xc:red -fill lime -draw 'rectangle 0,0 3,5' -fill blue -draw 'point 9,5' "
              "-depth 8 " +
              dir + "few.ppm"),
        0);
    // Of the 60 pixels, 24 are lime, 1 is blue and the remaining 35 are red.
    ASSERT_EQ(Shell(Bin() + " gifimage-make " + dir + "few.gif " + dir + "few.ppm"), 0);
    ASSERT_EQ(Shell(Bin() + " reduce " + dir + "few.ppm --method histogram " + dir + "few.bmp"), 0);
    // Equal rasters mean the GIF indexes the pixels as the histogram reduction does.
    EXPECT_EQ(Output(Script() + " raster " + dir + "few.gif 0"),
              Output(Script() + " encode " + dir + "few.bmp"));
    // After the 6-byte signature and the 7-byte screen descriptor, the global colour table starts
    // at offset 13; 15 bytes are its first five entries.
    const std::string table = Output("od -An -tx1 -j13 -N15 -v " + dir + "few.gif | tr -d ' \\n'");
    // Red with 35 pixels, lime with 24 and blue with 1 come in order of falling count.
    EXPECT_EQ(table, "ff000000ff000000ff808080808080");
}

TEST(IecliGif, MadeAndCopiedFilesAsOtherToolsSeeThem) {
    TempDir d;
    const std::string dir = d.Path();
    ASSERT_EQ(Shell("convert -size 40x30 plasma:fractal -colors 200 -depth 8 " + dir + "a.ppm"), 0);
    ASSERT_EQ(Shell("convert -size 40x30 gradient:red-blue -colors 100 -depth 8 " + dir + "b.ppm"), 0);
    const std::string o = dir + "o.gif";
    ASSERT_EQ(Shell(Bin() + " gifimage-make " + o + " " + dir + "a.ppm " + dir +
                    "b.ppm --delay 25 --loop 1 --comment hello"),
              0);
    const std::string info = Output("gifsicle --info " + o);
    for (const char* text : {"2 images", "loop count 1", "end comment hello"})
        EXPECT_NE(info.find(text), std::string::npos) << text << "\n" << info;
    const size_t second = info.find("+ image #1");
    ASSERT_NE(second, std::string::npos);
    // The first "local color table" lies after image #1's heading, so only the second image has
    // one.
    EXPECT_EQ(info.find("local color table"), info.find("local color table", second));
    EXPECT_NE(info.find("local color table", second), std::string::npos);
    // The value 25 given to --delay shows as 0.02 s, that is 2 hundredths, and find differing from
    // rfind means it appears on both images.
    EXPECT_NE(info.find("delay 0.02s"), info.rfind("delay 0.02s")) << "on both images";
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(Shell("convert-im6.q16 '" + o + "[" + std::to_string(k) + "]' " + dir + "f.ppm"), 0);
        // Each frame that ImageMagick reads must equal its source picture.
        EXPECT_EQ(Ae(dir + "f.ppm", dir + (k ? "b.ppm" : "a.ppm")), "0") << k;
    }
    ASSERT_EQ(Shell(Bin() + " gifimage-make " + dir + "one.gif --loop 2 " + dir + "a.ppm"), 0);
    // A one-frame file gets no loop extension even with --loop 2.
    EXPECT_EQ(Output("gifsicle --info " + dir + "one.gif").find("loop"), std::string::npos);

    ASSERT_EQ(Shell("convert -size 64x48 plasma:fractal -colors 256 " + dir + "full.gif && gifsicle -i " +
                    dir + "full.gif > " + dir + "inter.gif"),
              0);
    ASSERT_EQ(Shell("convert -delay 7 -size 30x20 xc:red -size 30x20 plasma:fractal -colors 64 -loop 0 " +
                    dir + "anim.gif"),
              0);
    for (const char* name : {"inter.gif", "anim.gif"}) {
        ASSERT_EQ(Shell(Bin() + " gifimage-copy " + dir + name + " " + dir + "copy.gif"), 0);
        // The copy must list the same raster bytes for every frame as the original.
        EXPECT_EQ(Output(Script() + " images " + dir + "copy.gif"),
                  Output(Script() + " images " + dir + name))
            << name;
    }
}

TEST(IecliGif, ReductionsAndThePictureClassRegistry) {
    TempDir d;
    const std::string dir = d.Path();
    ASSERT_EQ(Shell("convert -seed 5 -size 40x30 plasma:fractal -colors 200 -depth 8 " + dir + "in.ppm"), 0);
    ASSERT_EQ(Shell(Bin() + " reduce " + dir + "in.ppm --method histogram " + dir + "h.bmp"), 0);
    // The 200 colours fit within 256, so the histogram reduction keeps every pixel exact.
    EXPECT_EQ(Ae(dir + "h.bmp", dir + "in.ppm"), "0");
    // The reduced file uses 8 bits per pixel.
    EXPECT_EQ(std::stoi(Output("od -An -tu2 -j28 -N2 " + dir + "h.bmp")), 8);

    ASSERT_EQ(Shell(Bin() + " reduce " + dir + "in.ppm --method grey " + dir + "g.bmp"), 0);
    // (77 R + 150 G + 29 B) div 256 for every pixel, computed by ImageMagick's own arithmetic.
    ASSERT_EQ(
        Shell(
            "convert " + dir +
            "in.ppm -fx 'floor((77*round(r*255)+150*round(g*255)+29*round(b*255))/256)/255' -colorspace gray "
            "-depth 8 " +
            dir + "gref.pgm"),
        0);
    // The weights add up to 256, so white stays 255; pure red (255,0,0) gives 77*255/256 = 76.7,
    // floored to 76.
    EXPECT_EQ(Ae(dir + "g.bmp", dir + "gref.pgm"), "0");

    ASSERT_EQ(Shell(Bin() + " reduce " + dir + "in.ppm --colors 2 " + dir + "c2.bmp"), 0);
    // Reducing to 2 colours gives a 1-bit file.
    EXPECT_EQ(std::stoi(Output("od -An -tu2 -j28 -N2 " + dir + "c2.bmp")), 1);
    // Each pixel the nearer of black and white.
    ASSERT_EQ(Shell("convert " + dir + "in.ppm -fx '(r*r+g*g+b*b) > ((1-r)^2+(1-g)^2+(1-b)^2) ? 1 : 0' " +
                    dir + "c2ref.ppm"),
              0);
    // Each pixel must be whichever of black and white is nearer, as ImageMagick computes it.
    EXPECT_EQ(Ae(dir + "c2.bmp", dir + "c2ref.ppm"), "0");

    const std::string filter = Output(Bin() + " picture-filter");
    // The picture filter lists GIF among the registered classes.
    EXPECT_NE(filter.find("|CompuServe GIF Image (*.gif)|*.gif"), std::string::npos) << filter;
    ASSERT_EQ(Shell("convert " + dir + "in.ppm -colors 64 " + dir + "p.gif"), 0);
    // The registry picks TGIFImage for the file and reports its 40 x 30 size.
    EXPECT_EQ(Output(Bin() + " picture-draw " + dir + "p.gif " + dir + "drawn.ppm"),
              "class=TGIFImage width=40 height=30\n");
    ASSERT_EQ(Shell("giftopnm " + dir + "p.gif 2>/dev/null | ppmtoppm > " + dir + "pref.ppm"), 0);
    // The drawn picture must equal giftopnm's decoding of the same file.
    EXPECT_EQ(Ae(dir + "drawn.ppm", dir + "pref.ppm"), "0");
}
