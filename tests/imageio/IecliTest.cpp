// The input/output subcommands of iecli end to end against the reference tools: loading JPEG files of
// every common kind as djpeg decodes them, scaled decoding, CMYK, a file cut short, detection, and
// writing a description without re-encoding, the lossless transforms against jpegtran, and JPEG 2000
// files against OpenJPEG's tools.
#include <gtest/gtest.h>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/IecliFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

// A photo-like picture with detail in every channel, as a PPM file.
std::string SourcePpm(const ScratchDir& dir) {
    const std::string path = dir / "src.ppm";
    // A fixed seed makes every run draw the same 67 x 45 picture, and -depth 8 keeps its samples
    // to one byte each so the comparisons that read it back match sample for sample.
    RunCommand("convert -seed 7 -size 67x45 plasma:fractal -depth 8 " + path);
    return path;
}

} // namespace

// Each cjpeg kind (defaults, progressive, grey, 2x2, 2x1 and 1x1 sampling, RGB) must decode to
// djpeg's exact pixels, and each scaled load to djpeg's pixels at the same fraction.
TEST(IecliLoad, JpegKindsDecodeAsDjpegDoes) {
    ScratchDir dir("iecli-jpeg");
    const std::string src = SourcePpm(dir);
    const char* kinds[] = {"",    "-progressive", "-grayscale", "-sample 2x2", "-sample 2x1", "-sample 1x1",
                           "-rgb"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const std::string jpg = dir / "k.jpg";
        RunCommand(std::string("cjpeg ") + kind + " " + src + " > " + jpg);
        // -dct int pins djpeg to its integer inverse transform; the comparison below allows no
        // difference at all.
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
    // Up to 6 per channel is allowed against ImageMagick's CMYK to sRGB conversion; the cut file
    // below is held to an exact match.
    EXPECT_EQ(PixelsDiffering(dir / "ours.ppm", dir / "ref.ppm", 6), 0);

    RunCommand("cjpeg " + src + " > " + dir / "full.jpg");
    Bytes jpeg = ReadBytes(dir / "full.jpg");
    // Two thirds of the bytes are kept, so the file ends partway through its entropy-coded data.
    // iecli must still exit 0 and draw what djpeg draws from the same bytes.
    jpeg.resize(jpeg.size() * 2 / 3);
    WriteBytes(dir / "cut.jpg", jpeg);
    EXPECT_EQ(IecliStatus("load " + dir / "cut.jpg" + " " + dir / "cut.ppm"), 0);
    // Ending with test -s makes the command's status depend only on ref.ppm being non-empty, not
    // on djpeg's exit code.
    RunCommand("djpeg -dct int -ppm " + dir / "cut.jpg" + " > " + dir / "ref.ppm; test -s " +
               dir / "ref.ppm"); // djpeg exits 2 on warnings
    EXPECT_EQ(PixelsDiffering(dir / "cut.ppm", dir / "ref.ppm"), 0);
}

TEST(IecliLoad, FailuresExitWithOne) {
    ScratchDir dir("iecli-fail");
    // 300 bytes of 0x55 with no JPEG markers at all.
    WriteBytes(dir / "junk.jpg", Bytes(300, 0x55));
    EXPECT_EQ(IecliStatus("load " + dir / "junk.jpg" + " " + dir / "o.ppm"), 1);
    EXPECT_EQ(IecliStatus("load " + dir / "missing.jpg" + " " + dir / "o.ppm"), 1);
    EXPECT_EQ(IecliStatus("load " + dir / "x.jpg" + " " + dir / "o.ppm --set NoSuchField=1"), 1);
    EXPECT_EQ(IecliStatus("load " + dir / "x.jpg" + " " + dir / "o.ppm --set JPEG_Scale=ioJPEG_TINY"), 1);
}

// A picture written out that the disc can't take (here a 16 KB file-size limit on a 60 KB picture) exits
// 1, leaves no part of a new file and keeps a file it was to write over; without the limit the old file
// is replaced, and nothing else is left in the folder.
TEST(IecliLoad, AWriteCutShortLeavesNoPartOfANewFileAndKeepsTheOldOne) {
    ScratchDir dir("iecli-cut-write");
    RunCommand("convert -size 200x100 xc:navy " + dir / "in.png");
    WriteBytes(dir / "old.ppm", Bytes(5, 'x'));
    // trap '' XFSZ ignores the signal, so writing past the ulimit -f cap fails with an error
    // instead of killing iecli. The command line is left open so that each call below appends its
    // own target.
    const std::string limited = "trap '' XFSZ; ulimit -f 16; " + BinDir() + "/iecli load " + dir / "in.png ";
    // new.ppm does not exist before this call; after the refused write it must still not exist.
    EXPECT_EQ(WEXITSTATUS(std::system((limited + dir / "new.ppm 2>/dev/null").c_str())), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.ppm"));
    EXPECT_EQ(WEXITSTATUS(std::system((limited + dir / "old.ppm 2>/dev/null").c_str())), 1);
    EXPECT_EQ(ReadBytes(dir / "old.ppm"), Bytes(5, 'x'));
    EXPECT_EQ(IecliStatus("load " + dir / "in.png " + dir / "old.ppm"), 0);
    // 200 x 100 pixels x 3 bytes is 60000 bytes of raster, plus the 15-byte header "P6\n200
    // 100\n255\n".
    EXPECT_EQ(ReadBytes(dir / "old.ppm").size(), 60000u + 15);
    size_t files = 0;
    // Counting every entry shows that the refused writes left no scratch file behind.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path)) ++files;
    EXPECT_EQ(files, 2u) << "in.png and old.ppm";
}

TEST(IecliDetect, TypeCodesByContent) {
    ScratchDir dir("iecli-detect");
    const std::string src = SourcePpm(dir);
    // The file is named .png but holds JPEG data, so the code printed must follow the content and
    // match what a .jpg would give.
    RunCommand("cjpeg " + src + " > " + dir / "a.png"); // a JPEG, whatever its name says
    RunCommand("convert " + src + " " + dir / "b.gif");
    RunCommand("convert " + src + " " + dir / "c.bmp");
    RunCommand("convert " + src + " " + dir / "d.tif");
    RunCommand("convert " + src + " " + dir / "e.png");
    EXPECT_EQ(Iecli("detect " + dir / "a.png"), "3\n");
    EXPECT_EQ(Iecli("detect " + dir / "b.gif"), "2\n");
    EXPECT_EQ(Iecli("detect " + dir / "c.bmp"), "5\n");
    EXPECT_EQ(Iecli("detect " + dir / "d.tif"), "1\n");
    EXPECT_EQ(Iecli("detect " + dir / "e.png"), "8\n");
    EXPECT_EQ(Iecli("detect " + src), "12\n");
}

TEST(IecliDescription, JpegCaptionWithoutReencoding) {
    ScratchDir dir("iecli-desc");
    const std::string src = SourcePpm(dir);
    const std::string jpg = dir / "a.jpg";
    RunCommand("convert " + src + " " + jpg);
    // An EXIF and an IPTC field are added so the test can check that writing the caption keeps the
    // other metadata.
    RunCommand("exiftool -q -overwrite_original -EXIF:Artist=Someone -IPTC:Keywords=kept " + jpg);
    // jpegtran -copy none drops every marker segment and keeps the coded image. Equal checksums
    // before and after therefore show that the scan data was not re-encoded.
    const std::string before = RunCommand("jpegtran -copy none " + jpg + " | md5sum");
    Iecli("set-description " + jpg + " Hi");
    EXPECT_EQ(RunCommand("exiftool -s3 -IPTC:Caption-Abstract " + jpg), "Hi\n");
    EXPECT_EQ(RunCommand("exiftool -s3 -EXIF:Artist " + jpg), "Someone\n");
    EXPECT_EQ(RunCommand("jpegtran -copy none " + jpg + " | md5sum"), before);
    EXPECT_EQ(Iecli("get-description " + jpg), "Hi\n");

    // A JPEG with none of APP0, APP1 and APP13 gets its block after the start of image.
    RunCommand("jpegtran -copy none " + jpg + " > " + dir / "bare.jpg");
    Bytes bare = ReadBytes(dir / "bare.jpg");
    // Bytes 0 and 1 are SOI and byte 2 is 0xFF, so byte 3 is the first segment's marker code.
    ASSERT_EQ(bare[3], 0xE0); // jpegtran writes JFIF: take it out
    // The big-endian length at bytes 4 and 5 counts itself but not the marker. With a 16-byte JFIF
    // segment, app0 = 2 + 2 + 16 = 20, and bytes 2 to 19 are erased.
    const size_t app0 = 2 + 2 + (size_t(bare[4]) << 8 | bare[5]);
    bare.erase(bare.begin() + 2, bare.begin() + long(app0));
    WriteBytes(dir / "bare.jpg", bare);
    Iecli("set-description " + dir / "bare.jpg" + " Plain");
    EXPECT_EQ(RunCommand("exiftool -s3 -IPTC:Caption-Abstract " + dir / "bare.jpg"), "Plain\n");
}

TEST(IecliLoad, PngKindsDecodeAsImageMagickDoes) {
    ScratchDir dir("iecli-png");
    const std::string src = SourcePpm(dir);
    const std::string ramp = "-size 67x45 gradient:black-white";
    // A reversed gradient is copied in as opacity, giving alpha that runs from opaque to clear
    // across the rows.
    const std::string alpha =
        "\\( -size 67x45 gradient:white-black \\) -alpha off -compose copy_opacity -composite";
    const struct {
        const char* name;
        std::string make;
    } kinds[] = {
        {"interlaced", "convert " + src + " -interlace PNG "},
        {"16-bit", "convert " + src + " -depth 16 "},
        {"grey-alpha", "convert " + ramp + " " + alpha + " -colorspace Gray "},
        {"rgba-interlaced", "convert " + src + " " + alpha + " -interlace PNG "},
        {"palette-transparent", "convert " + src + " -colors 16 -transparent \"$(convert " + src +
                                    " -colors 16 -format '%[pixel:p{0,0}]' info:)\" PNG8:"},
        {"1-bit", "convert " + src + " -monochrome "},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        const std::string png = dir / (std::string(k.name) + ".png");
        RunCommand(k.make + png); // each command ends with a blank or with an output prefix
        // Converting to PAM keeps the alpha channel, which RgbaDiffering compares along with
        // colour.
        RunCommand("convert " + png + " " + dir / "ref.pam");
        Iecli("load " + png + " " + dir / "ours.pam");
        EXPECT_EQ(RgbaDiffering(dir / "ours.pam", dir / "ref.pam"), 0);
    }
}

TEST(IecliSave, PngWithInterlaceAndResolutionPassesPngcheck) {
    ScratchDir dir("iecli-pngsave");
    const std::string src = SourcePpm(dir);
    Iecli("save " + src + " " + dir / "o.png" + " --set PNG_Interlaced=1 --set DpiX=300 --set DpiY=300");
    const std::string report = RunCommand("pngcheck -v " + dir / "o.png");
    // 300 dots per inch is 300 / 0.0254 = 11811.02 pixels per metre, which is stored as 11811.
    EXPECT_NE(report.find("11811x11811 pixels/meter"), std::string::npos) << report;
    EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
    EXPECT_NE(report.find("interlaced"), std::string::npos) << report;
    Iecli("load " + dir / "o.png" + " " + dir / "back.ppm");
    // A reload must match the source exactly, since PNG is lossless.
    EXPECT_EQ(PixelsDiffering(dir / "back.ppm", src), 0);
}

// A palette file whose transparency table holds alphas between 0 and 255 keeps every alpha through a
// save, as a palette when each colour has one alpha, else with an alpha channel.
TEST(IecliSave, PngPaletteAlphaSurvivesASave) {
    ScratchDir dir("iecli-pngalpha");
    // A top-to-bottom gradient rotated 90 degrees gives a 40 x 30 picture whose colour changes
    // along x, so each column has one colour.
    RunCommand("convert -size 30x40 gradient:red-blue -rotate 90 -depth 8 " + dir / "rgb.ppm");
    const struct {
        const char* name;
        std::string alpha; // ImageMagick's arguments for a 40 x 30 alpha picture
        const char* layout;
    } cases[] = {
        {"per-colour", "-size 10x30 xc:'#FFF' xc:'#CCC' xc:'#808080' xc:'#000' +append", "8-bit palette"},
        {"per-pixel", "-size 40x15 xc:'#CCC' xc:'#808080' -append", "32-bit RGB+alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunCommand("convert " + c.alpha + " -depth 8 " + dir / "a.pgm");
        // pnmtopng writes the colours with the PGM as alpha; the ASSERT confirms the input file
        // really carries a tRNS chunk.
        RunCommand("pnmtopng -alpha=" + dir / "a.pgm " + dir / "rgb.ppm > " + dir / "p.png");
        ASSERT_NE(RunCommand("pngcheck -v " + dir / "p.png").find("tRNS"), std::string::npos);
        Iecli("save " + dir / "p.png " + dir / "o.png");
        EXPECT_NE(RunCommand("pngcheck -v " + dir / "o.png").find(c.layout), std::string::npos);
        const auto differing = [&](const std::string& how) {
            RunCommand("convert " + dir / "p.png " + how + " " + dir / "in.pam");
            RunCommand("convert " + dir / "o.png " + how + " " + dir / "out.pam");
            // compare prints its AE count on standard error, hence 2>&1; the trailing true hides
            // compare's non-zero status when the pictures differ.
            return RunCommand("compare -metric AE " + dir / "in.pam " + dir / "out.pam null: 2>&1; true");
        };
        EXPECT_EQ(differing("-alpha extract"), "0");
        // Colour wherever a pixel shows at all.
        EXPECT_EQ(differing("-background black -alpha remove"), "0");
    }
}

TEST(IecliTransform, EveryOperationMatchesJpegtran) {
    ScratchDir dir("iecli-transform");
    RunCommand("convert -seed 4 -size 61x43 plasma:fractal " + dir / "p.ppm");
    // 2x2 sampling gives 16-pixel MCUs, which 61 x 43 does not fill. -trim makes jpegtran drop the
    // partial edge blocks, and iecli must do the same.
    RunCommand("cjpeg -sample 2x2 -outfile " + dir / "in.jpg " + dir / "p.ppm");
    const struct {
        const char *op, *jpegtran;
    } cases[] = {
        {"rotate90", "-trim -rotate 90"},      {"rotate180", "-trim -rotate 180"},
        {"rotate270", "-trim -rotate 270"},    {"flip", "-trim -flip vertical"},
        {"mirror", "-trim -flip horizontal"},  {"transpose", "-trim -transpose"},
        {"transverse", "-trim -transverse"},   {"grey", "-grayscale"},
        {"crop:20x10+9+5", "-crop 20x10+9+5"},
    };
    for (const auto& c : cases) {
        Iecli("transform " + dir / "in.jpg " + c.op + " " + dir / "out.jpg");
        RunCommand(std::string("jpegtran ") + c.jpegtran + " -outfile " + dir / "ref.jpg " + dir / "in.jpg");
        // Decoded pixels are compared through their checksums rather than the files' bytes.
        EXPECT_EQ(RunCommand("djpeg " + dir / "out.jpg" + " | md5sum"),
                  RunCommand("djpeg " + dir / "ref.jpg" + " | md5sum"))
            << c.op;
    }
    // An unknown operation exits 2. A crop wider than the 61-pixel picture and a non-JPEG input
    // both exit 1.
    EXPECT_EQ(IecliStatus("transform " + dir / "in.jpg rotate45 " + dir / "x.jpg"), 2);
    EXPECT_EQ(IecliStatus("transform " + dir / "in.jpg crop:100x10+0+0 " + dir / "x.jpg"), 1);
    EXPECT_EQ(IecliStatus("transform " + dir / "p.ppm rotate90 " + dir / "x.jpg"), 1);
}

TEST(IecliSave, Jpeg2000RateAndOrderReachTheFile) {
    ScratchDir dir("iecli-j2k");
    RunCommand("convert -seed 4 -size 160x120 plasma:fractal -depth 8 " + dir / "p.ppm");
    // The default save is lossless: opj_decompress must return the source with no differing
    // pixels.
    Iecli("save " + dir / "p.ppm " + dir / "lossless.jp2");
    RunCommand("opj_decompress -quiet -i " + dir / "lossless.jp2 -o " + dir / "back.ppm");
    EXPECT_EQ(RunCommand("compare -metric AE " + dir / "p.ppm " + dir / "back.ppm null: 2>&1; true"), "0");
    Iecli("save " + dir / "p.ppm " +
          dir / "small.j2k --set J2000_Rate=0.1 --set J2000_ScalableBy=ioJ2000_Resolution");
    // prg=0x1 is RLCP in OpenJPEG's numbering, the order asked for by ioJ2000_Resolution.
    EXPECT_NE(RunCommand("opj_dump -i " + dir / "small.j2k").find("prg=0x1\n"), std::string::npos);
    // Rate 0.1 of the 57600 raw bytes is 5760; the 0.105 bound (6048 bytes) leaves a little room
    // for headers.
    EXPECT_LE(ReadBytes(dir / "small.j2k").size(), size_t(160 * 120 * 3 * 0.105));
    Iecli("load " + dir / "small.j2k " + dir / "ours.ppm");
    RunCommand("opj_decompress -quiet -i " + dir / "small.j2k -o " + dir / "ref.ppm");
    // iecli's decoding of the lossy file must match OpenJPEG's own pixel for pixel.
    EXPECT_EQ(RunCommand("compare -metric AE " + dir / "ours.ppm " + dir / "ref.ppm null: 2>&1; true"), "0");
}
