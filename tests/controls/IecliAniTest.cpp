// iecli's icon, animated cursor and icon list commands against independent tools: icons drawn as
// ImageMagick flattens them, cursors packed by a script from ImageMagick icons and handed to GIF images
// (read back by gifsicle and netpbm) and bitmap strips, and the icon list's stored form checked in Python.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/controls/IecliRun.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

using namespace iecli_run;

// The command that runs the packing script, which builds animated cursor files from icon files.
std::string Pack() { return Python("ani_pack.py"); }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search restarts one character past each hit, so overlapping matches are counted too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Three 32 x 32 icons with transparent corners, as ImageMagick writes them.
void MakeIcons(const std::string& dir, const std::string& colors) {
    // Icon i has red channel i*70 in its rectangle, the rectangle from (i,i) to (20,28), and a
    // yellow circle of radius 12-i around the centre. Icon 1, for example, has red 70 and radius
    // 11, so the three frames differ.
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        // Each icon is first drawn as a transparent PNG, then reduced to the given colour count
        // while it is written as an icon.
        ASSERT_EQ(Shell("convert-im6.q16 -size 32x32 xc:none +antialias -fill 'rgb(" + std::to_string(i * 70) +
                        ",40,200)' -draw 'rectangle " + n + "," + n + " 20,28' -fill yellow -draw 'circle 16,16 16," +
                        std::to_string(4 + i) + "' PNG32:" + dir + "t" + n + ".png && convert-im6.q16 " + dir + "t" +
                        n + ".png -colors " + colors + " " + dir + "i" + n + ".ico"),
                  0);
    }
}

} // namespace

TEST(IecliAni, IconsDrawAsImageMagickFlattensThem) {
    TempDir d;
    const std::string dir = d.Path();
    const std::string shape = " -size 32x32 xc:none +antialias -fill red -draw 'circle 16,16 16,4' -fill blue "
                              "-draw 'rectangle 2,2 10,10' ";
    // The cases are a 16-colour icon, a 256-colour icon without dithering, an icon with alpha, and
    // a 256 x 256 icon stored as PNG.
    struct Case {
        const char* name;
        std::string make;
    } cases[] = {
        {"four.ico", shape + "-colors 16"},
        {"eight.ico", " -size 32x32 plasma:fractal -colors 256 +dither"},
        {"alpha.ico", shape + "-define icon:auto-resize=32"},
        {"png.ico", " -size 256x256 xc:none +antialias -fill green -draw 'circle 128,128 128,20' -define "
                    "icon:format=png"},
    };
    for (const Case& c : cases) {
        const std::string ico = dir + c.name;
        ASSERT_EQ(Shell("convert-im6.q16" + c.make + " " + ico), 0) << c.name;
        // picture-draw draws onto magenta, and its report must name TIcon exactly once.
        EXPECT_EQ(Count(Merged(Bin() + " picture-draw " + ico + " " + dir + "o.ppm --background FF00FF"), "class=TIcon"),
                  1u)
            << c.name;
        ASSERT_EQ(Shell("convert-im6.q16 " + ico + " -background '#FF00FF' -flatten -depth 8 " + dir + "r.ppm"), 0);
        // ImageMagick flattens the same icon onto the same magenta, and Ae of the two pictures
        // must be "0".
        EXPECT_EQ(Ae(dir + "o.ppm", dir + "r.ppm"), "0") << c.name;
    }
}

TEST(IecliAni, CursorFramesBecomeGIFFramesAndAStrip) {
    TempDir d;
    const std::string dir = d.Path(), ani = dir + "x.ani";
    MakeIcons(dir, "16");
    // Every frame is given a rate of 10.
    ASSERT_EQ(Shell(Pack() + " " + ani + " --rate 10 " + dir + "i1.ico " + dir + "i2.ico " + dir + "i3.ico"), 0);
    const std::string info = Merged(Bin() + " ani-info " + ani);
    EXPECT_NE(info.find("Frames=3\n"), std::string::npos) << info;
    // The reported source colour count is the 16 the icons were reduced to.
    EXPECT_NE(info.find("SourceColors=16\n"), std::string::npos) << info;
    // Each frame keeps its index as its number, has rate 10 and a 32 x 32 icon, and has its hot
    // spot at 16,16.
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(info.find("Frame=" + std::to_string(k) + " Number=" + std::to_string(k) +
                            " Rate=10 Icon=32x32 IsIcon=1 HotSpot=16,16\n"),
                  std::string::npos)
            << info;

    ASSERT_EQ(Shell(Bin() + " ani-gif " + ani + " " + dir + "o.gif"), 0);
    const std::string gif = Merged("gifsicle --info " + dir + "o.gif");
    EXPECT_NE(gif.find("3 images"), std::string::npos) << gif;
    // A rate of 10 sixtieths of a second, about 0.167 s, appears on each of the three GIF frames
    // as a delay of 16 hundredths.
    EXPECT_EQ(Count(gif, "delay 0.16s"), 3u) << gif;
    EXPECT_EQ(Count(gif, "transparent"), 3u) << gif;
    for (int k = 1; k <= 3; ++k) {
        const std::string n = std::to_string(k);
        // giftopnm counts images from 1, so frame k of the loop is image k.
        ASSERT_EQ(Shell("giftopnm -image=" + n + " " + dir + "o.gif 2>/dev/null > " + dir + "g.ppm"), 0);
        ASSERT_EQ(Shell("convert-im6.q16 " + dir + "i" + n + ".ico -background '#FF00FF' -flatten -depth 8 " + dir +
                        "r.ppm"),
                  0);
        EXPECT_EQ(Ae(dir + "g.ppm", dir + "r.ppm"), "0") << "frame " << k;
    }

    // The strip: 4 bits, each pixel the nearest of the 16 standard colours to the icons flattened on white.
    ASSERT_EQ(Shell(Bin() + " ani-strip " + ani + " " + dir + "s.bmp"), 0);
    // Offset 28 of a bitmap file holds the bits per pixel as an unsigned 16-bit number, and 4 is
    // expected here.
    EXPECT_EQ(Merged("od -An -tu2 -j28 -N2 " + dir + "s.bmp"), "     4\n");
    // The 16 colours the strip should use, as a one-row picture that -remap can take.
    d.Write("pal.ppm", "P3\n16 1\n255\n0 0 0 128 0 0 0 128 0 128 128 0 0 0 128 128 0 128 0 128 128 128 128 128 "
                       "192 192 192 255 0 0 0 255 0 255 255 0 0 0 255 255 0 255 0 255 255 255 255 255\n");
    std::string flat;
    for (int k = 1; k <= 3; ++k)
        flat += " \\( " + dir + "i" + std::to_string(k) + ".ico -background white -flatten \\)";
    ASSERT_EQ(Shell("convert-im6.q16" + flat + " +append +dither -remap " + dir + "pal.ppm -depth 8 " + dir +
                    "ref.ppm && convert-im6.q16 " + dir + "s.bmp -depth 8 " + dir + "s.ppm"),
              0);
    // Three 32 x 32 frames side by side make a 96 x 32 strip.
    EXPECT_EQ(Merged("identify-im6.q16 -format %wx%h " + dir + "s.bmp"), "96x32");
    EXPECT_EQ(Ae(dir + "s.ppm", dir + "ref.ppm"), "0");

    // 256-colour icons (80 colours each, so that the strip needs no reduction) give an 8-bit strip equal to
    // the icons.
    for (int k = 1; k <= 3; ++k)
        ASSERT_EQ(Shell("convert-im6.q16 -seed " + std::to_string(k) + " -size 32x32 plasma:fractal -colors 80 "
                        "+dither " + dir + "i" + std::to_string(k) + ".ico"),
                  0);
    // The frames are packed again from the 80-colour icons; three times 80 is 240 colours, which
    // is within 256.
    ASSERT_EQ(Shell(Pack() + " " + ani + " " + dir + "i1.ico " + dir + "i2.ico " + dir + "i3.ico"), 0);
    ASSERT_EQ(Shell(Bin() + " ani-strip " + ani + " " + dir + "s.bmp"), 0);
    // With no more than 256 colours the strip uses 8 bits per pixel.
    EXPECT_EQ(Merged("od -An -tu2 -j28 -N2 " + dir + "s.bmp"), "     8\n");
    // The reference is the plain flattening with no remap, since no colour had to be dropped.
    ASSERT_EQ(Shell("convert-im6.q16" + flat + " +append -depth 8 " + dir + "ref.ppm && convert-im6.q16 " + dir +
                    "s.bmp -depth 8 " + dir + "s.ppm"),
              0);
    EXPECT_EQ(Ae(dir + "s.ppm", dir + "ref.ppm"), "0");
}

TEST(IecliAni, CursorsTitlesAndFilesWithoutHeader) {
    TempDir d;
    const std::string dir = d.Path(), ani = dir + "x.ani";
    MakeIcons(dir, "16");
    ASSERT_EQ(Shell(Pack() + " " + ani + " --cursor 5,9 --title @300 --author me " + dir + "i1.ico"), 0);
    std::string info = Merged(Bin() + " ani-info " + ani);
    // The title given as @300 is reported cut to 255 characters.
    EXPECT_NE(info.find("Title=" + std::string(255, 'T') + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Author=me\n"), std::string::npos) << info;
    // A frame packed with a hot spot counts as a cursor, so IsIcon is 0 and the hot spot is 5,9.
    EXPECT_NE(info.find("IsIcon=0 HotSpot=5,9\n"), std::string::npos) << info;
    ASSERT_EQ(Shell(Pack() + " " + ani + " --no-anih " + dir + "i1.ico " + dir + "i2.ico"), 0);
    info = Merged(Bin() + " ani-info " + ani);
    // Without the anih chunk, the second frame reports number -1 and rate 0.
    EXPECT_NE(info.find("Frame=1 Number=-1 Rate=0 "), std::string::npos) << info;
    ASSERT_EQ(Shell(Pack() + " " + ani + " --flags 0 " + dir + "i1.ico"), 0);
    // With flags 0, ani-info exits with status 1, which WEXITSTATUS takes out of the shell's
    // status.
    EXPECT_EQ(WEXITSTATUS(Shell(Bin() + " ani-info " + ani + " >/dev/null 2>&1")), 1);
    // The message printed on that failure is the stream read error.
    EXPECT_NE(Merged(Bin() + " ani-info " + ani).find("Stream read error"), std::string::npos);
}

TEST(IecliAni, IconListStoredFormRoundTrips) {
    TempDir d;
    const std::string dir = d.Path();
    MakeIcons(dir, "16");
    const std::string a = dir + "i1.ico", b = dir + "i2.ico";
    // The "-" between the two icons stands for an empty entry, so three entries are stored.
    ASSERT_EQ(Shell(Bin() + " iconlist-store " + dir + "l.bin " + a + " - " + b), 0);
    // The check expects a signed 32-bit count of 3, then for each entry an unsigned 32-bit length
    // followed by the file bytes, with length 0 and no bytes for the empty entry, all
    // little-endian.
    const std::string check =
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read();a=open(sys.argv[2],'rb').read();b=open(sys.argv[3],'rb').read()\n"
        "want=struct.pack('<iI',3,len(a))+a+struct.pack('<I',0)+struct.pack('<I',len(b))+b\n"
        "sys.exit(0 if d==want else 1)\n";
    d.Write("check.py", check);
    EXPECT_EQ(Shell("python3 " + dir + "check.py " + dir + "l.bin " + a + " " + b), 0);
    // The count read back includes the empty entry.
    EXPECT_EQ(Merged(Bin() + " iconlist-load " + dir + "l.bin " + dir + "back"), "Count=3\n");
    // The loaded entries are written as indexed files equal to the inputs, and the empty entry at
    // index 1 writes no file.
    EXPECT_EQ(Shell("cmp -s " + a + " " + dir + "back0.ico && cmp -s " + b + " " + dir + "back2.ico && test ! -e " +
                    dir + "back1.ico"),
              0);
}
