// TIFF files through iecli against libtiff's tools: every layout the reader decodes loads as tifftopnm
// shows it, pages and orientations, the layouts it refuses, and the LZW hook installed at start.
#include <gtest/gtest.h>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/IecliFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

// The sources every fixture is made from: colour, grey, palette, bilevel, 16-bit colour and colour with
// alpha, with detail in every channel and widths that are not multiples of 8 or of the tile size.
class TiffSources : public testing::Test {
  protected:
    // Runs once before the suite, so every test shares these fixtures. Order matters: rgb.ppm must
    // exist before rgb16.ppm, rgb.tif, grey and pal are made from it, bw.pbm before bw.tif, and
    // rgba16.tif reads photo.pam after the line that passes the directory to PhotoPam. The fixed
    // seeds make the plasma and noise the same on every run, so a failure reproduces.
    static void SetUpTestSuite() {
        dir = new ScratchDir("iecli-tiff");
        const ScratchDir& d = *dir;
        // 83 is not a multiple of 8, nor of the 32-wide tiles used later (83 = 2 * 32 + 19), so
        // rows end in partial bytes and partial tiles.
        RunCommand("convert -seed 3 -size 83x61 plasma:fractal -depth 8 " + d / "rgb.ppm");
        RunCommand("convert " + d / "rgb.ppm" + " -depth 16 -evaluate multiply 0.9 " + d / "rgb16.ppm");
        // The parentheses run the redirection in a subshell; -truecolor makes pnmtotiff write RGB
        // samples whatever the number of colours.
        RunCommand("(pnmtotiff -truecolor " + d / "rgb.ppm" + " > " + d / "rgb.tif)");
        RunCommand("convert " + d / "rgb.ppm" + " -colorspace gray -depth 8 -compress none " +
                   d / "grey.tif");
        RunCommand("convert " + d / "rgb.ppm" + " -colors 90 -type palette -depth 8 -compress none " +
                   d / "pal.tif");
        // 301 = 37 * 8 + 5, so each bilevel row packs into 38 bytes with 3 padding bits, and the
        // fax codings see rows that do not end on a byte.
        RunCommand("convert -seed 5 -size 301x97 xc:gray50 +noise Random -blur 0x2 -monochrome " +
                   d / "bw.pbm");
        RunCommand("(pnmtotiff " + d / "bw.pbm" + " > " + d / "bw.tif)");
        RunCommand("convert " + d / "rgb16.ppm" + " -compress none " + d / "rgb16.tif");
        RunCommand("convert " + PhotoPam(d) + " -depth 8 -compress none " + d / "rgba.tif");
        RunCommand("convert " + d / "photo.pam" + " -depth 16 -compress none " + d / "rgba16.tif");
        RunCommand("convert " + d / "rgb16.ppm" + " -colorspace gray -compress none " + d / "grey16.tif");
    }
    // Frees the shared directory object and resets the pointer, so a later set-up starts again
    // from null.
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    // tiffcp with the given options from a source.
    static std::string Copy(const std::string& source, const std::string& options, const std::string& name) {
        // Writes Name into the shared directory and returns its path; empty options copy the
        // source as it is.
        RunCommand("tiffcp " + options + " " + *dir / source + " " + *dir / name);
        return *dir / name;
    }

    // tifftopnm's view of the file.
    static std::string Reference(const std::string& tif, const std::string& options) {
        // The reference sits beside its TIFF as Tif.ref.pnm, so a second call for the same file
        // overwrites it.
        RunCommand("(tifftopnm " + options + " " + tif + " > " + tif + ".ref.pnm)");
        return tif + ".ref.pnm";
    }

    // Alpha values of our PAM that differ from tifftopnm's alpha output.
    static int64_t AlphaDiffering(const std::string& ours, const std::string& tif,
                                  const std::string& options) {
        // -alphaout writes tifftopnm's alpha as a separate PGM and its colour goes to /dev/null. A
        // size mismatch or a picture without 4 channels returns INT64_MAX, so the caller's check
        // against 0 fails instead of comparing pixels that do not line up. Otherwise it counts
        // pixels whose channel 3 differs from the PGM's one channel; an 83 x 61 picture gives at
        // most 5063.
        RunCommand("tifftopnm " + options + " -alphaout=" + tif + ".alpha.pgm " + tif + " > /dev/null");
        const Pnm a = ReadPnm(ours), b = ReadPnm(tif + ".alpha.pgm");
        if (a.Width != b.Width || a.Height != b.Height || a.Channels != 4) return INT64_MAX;
        int64_t n = 0;
        for (int32_t y = 0; y < a.Height; ++y)
            for (int32_t x = 0; x < a.Width; ++x)
                n += a.At(x, y, 3) != b.At(x, y, 0);
        return n;
    }

    // Set by SetUpTestSuite and null outside the suite; every helper and test reads its files
    // through it.
    static ScratchDir* dir;
};

ScratchDir* TiffSources::dir = nullptr;

} // namespace

// Each case is copied by tiffcp into its own caseN.tif, loaded by iecli into a PAM and compared
// channel by channel with tifftopnm's decoding of the same file.
TEST_F(TiffSources, EveryDecodedLayoutLoadsAsTifftopnmShowsIt) {
    const struct {
        const char* source;
        const char* tiffcp; // options; "-" takes the source as it is
        const char* reference;
    } cases[] = {
        // colour, grey and palette in every compression the reader knows
        {"rgb.tif", "-c none", ""},
        {"rgb.tif", "-c lzw", ""},
        {"rgb.tif", "-c lzw:2", ""},
        {"rgb.tif", "-c packbits", ""},
        {"grey.tif", "-c none", ""},
        {"grey.tif", "-c lzw", ""},
        {"grey.tif", "-c lzw:2", ""},
        {"grey.tif", "-c packbits", ""},
        {"pal.tif", "-c none", ""},
        {"pal.tif", "-c lzw", ""},
        {"pal.tif", "-c lzw:2", ""},
        {"pal.tif", "-c packbits", ""},
        // 16 bits by their high byte, with alpha, both byte orders
        {"rgb16.tif", "-", "-byrow"},
        {"rgb16.tif", "-B", "-byrow"},
        {"rgb16.tif", "-B -c lzw:2", "-byrow"},
        {"grey16.tif", "-", "-byrow"},
        {"grey16.tif", "-B", "-byrow"},
        // bilevel in every compression
        {"bw.tif", "-c none", ""},
        {"bw.tif", "-c packbits", ""},
        {"bw.tif", "-c lzw", ""},
        {"bw.tif", "-c g3", ""},
        {"bw.tif", "-c g3:2d", ""},
        {"bw.tif", "-c g4", ""},
        {"bw.tif", "-c g3:2d:fill", ""},
        {"bw.tif", "-c g4 -f lsb2msb", ""},
        {"bw.tif", "-B -c g3 -r 9", ""},
        // big-endian, strips, tiles and planes
        {"rgb.tif", "-B -c lzw:2", ""},
        {"rgb.tif", "-r 7", ""},
        {"rgb.tif", "-t -w 32 -l 16", ""},
        {"rgb.tif", "-B -t -w 32 -l 16 -c lzw:2", ""},
        {"bw.tif", "-t -w 64 -l 32 -c g4", ""},
        {"rgb.tif", "-p separate", ""},
        {"rgb.tif", "-p separate -c lzw:2 -r 9", ""},
        {"rgb.tif", "-B -p separate -c packbits", ""},
    };
    // A running index gives each case a distinct file name, so no case overwrites another's TIFF
    // or references.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.tiffcp);
        const std::string name = "case" + std::to_string(n++) + ".tif";
        const std::string tif =
            std::string(c.tiffcp) == "-" ? *dir / c.source : Copy(c.source, c.tiffcp, name);
        const std::string ours = tif + ".pam";
        // ASSERT ends the test at the first failed load, since comparing a PAM that was not
        // written would mean nothing.
        ASSERT_EQ(IecliStatus("load " + tif + " " + ours), 0);
        // Only the 16-bit cases pass -byrow to tifftopnm; the others use its defaults.
        EXPECT_EQ(RgbaDiffering(ours, Reference(tif, c.reference)), 0);
    }
}

TEST_F(TiffSources, AlphaLoadsAsTifftopnmSeparatesIt) {
    // tifftopnm blends the colour of translucent pixels, so colour is checked against the source.
    const struct {
        const char* source;
        const char* tiffcp;
        const char* reference;
    } cases[] = {{"rgba.tif", "-c none", ""},
                 {"rgba.tif", "-c lzw:2", ""},
                 {"rgba16.tif", "-c none", "-byrow"},
                 {"rgba16.tif", "-B -c lzw:2", "-byrow"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.tiffcp);
        // The alphaN names keep these copies apart from the caseN files of the test above.
        const std::string tif = Copy(c.source, c.tiffcp, "alpha" + std::to_string(n++) + ".tif");
        const std::string ours = tif + ".pam";
        ASSERT_EQ(IecliStatus("load " + tif + " " + ours), 0);
        // The 16-bit cases also compare against the 8-bit photo.pam, so their samples must come
        // back to the exact 8-bit values they were widened from.
        EXPECT_EQ(RgbaDiffering(ours, *dir / "photo.pam"), 0);
        // Alpha alone is checked against libtiff, through the PGM that tifftopnm separates out.
        EXPECT_EQ(AlphaDiffering(ours, tif, c.reference), 0);
    }
}

TEST_F(TiffSources, LowBitDepthsAndCmyk) {
    // 4-bit grey spans 0..255 (white stays white), palettes of 1, 2 and 4 bits, CMYK.
    const struct {
        const char* convert;
        const char* name;
        int32_t tolerance;
    } cases[] = {
        {"-colorspace gray -depth 4", "grey4.tif", 0},
        {"-colors 2 -type palette -depth 1", "pal1.tif", 0},
        {"-colors 4 -type palette -depth 2", "pal2.tif", 0},
        {"-colors 16 -type palette -depth 4", "pal4.tif", 0},
        {"-colorspace CMYK -depth 8", "cmyk.tif", 1},
    };
    // These files come straight from convert rather than tiffcp; CMYK alone is allowed a tolerance
    // of 1, every other layout must match exactly.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tif = *dir / c.name;
        RunCommand("convert " + *dir / "rgb.ppm" + " " + c.convert + " -compress none " + tif);
        // The reference is written under the same Tif.ref.pnm name that Reference uses.
        RunCommand("(tifftopnm " + tif + " > " + tif + ".ref.pnm)");
        ASSERT_EQ(IecliStatus("load " + tif + " " + tif + ".ppm"), 0);
        EXPECT_EQ(PixelsDiffering(tif + ".ppm", tif + ".ref.pnm", c.tolerance), 0);
    }
}

// rgb, grey and a G4 bilevel page are joined by tiffcp into one file, so the pages differ in
// layout as well as in content.
TEST_F(TiffSources, EveryPageOfAThreePageFileLoads) {
    const std::string multi = *dir / "multi.tif";
    RunCommand("tiffcp " + *dir / "rgb.tif" + " " + *dir / "grey.tif" + " " +
               Copy("bw.tif", "-c g4", "g4.tif") + " " + multi);
    // info must report three images before the pages are loaded one by one.
    EXPECT_NE(Iecli("info " + multi).find("TIFF_ImageCount=3\n"), std::string::npos);
    // tiffsplit names its pages from the prefix relative to the working directory, hence the cd;
    // the pages come out as page_aaa, page_aab and page_aac in file order.
    RunCommand("cd " + dir->Path.string() + " && tiffsplit multi.tif page_");
    const char* pages[] = {"page_aaa.tif", "page_aab.tif", "page_aac.tif"};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string ours = *dir / ("multi" + std::to_string(i) + ".pam");
        // TIFF_ImageIndex counts from 0, so index i matches the i-th split page.
        ASSERT_EQ(IecliStatus("load " + multi + " " + ours + " --set TIFF_ImageIndex=" + std::to_string(i)),
                  0);
        EXPECT_EQ(RgbaDiffering(ours, Reference(*dir / pages[i], "")), 0);
    }
    // Index 3 is one past the last page and must fail with status 1.
    EXPECT_EQ(IecliStatus("load " + multi + " " + *dir / "none.pam --set TIFF_ImageIndex=3"), 1);
}

TEST_F(TiffSources, OrientationsLoadUprightAsAutoOrientShowsThem) {
    // Three sources times eight values give 24 files, each with its own name built from the value
    // and the source.
    for (const char* source : {"rgb.tif", "bw.tif", "rgba.tif"})
        for (int32_t orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(source) + " " + std::to_string(orientation));
            const std::string tif = Copy(source, "", "turned" + std::to_string(orientation) + source);
            // tiffset writes the loop's value, 1 to 8, into tag 274 of the copy in place.
            RunCommand("tiffset -s 274 " + std::to_string(orientation) + " " + tif);
            // ImageMagick's -auto-orient gives the upright reference; -depth 8 keeps it comparable
            // with iecli's 8-bit PAM.
            RunCommand("convert " + tif + " -auto-orient -depth 8 " + tif + ".ref.pam");
            ASSERT_EQ(IecliStatus("load " + tif + " " + tif + ".pam"), 0);
            EXPECT_EQ(RgbaDiffering(tif + ".pam", tif + ".ref.pam"), 0);
        }
}

TEST_F(TiffSources, LayoutsTheReaderDoesNotDecodeFail) {
    const struct {
        const char* source;
        const char* tiffcp;
        const char* tag; // tiffset arguments applied afterwards, or ""
    } cases[] = {
        {"rgb.tif", "-c zip", ""},
        {"rgb.tif", "-c jpeg", ""},
        {"rgb.tif", "-c none", "-s 262 6"}, // YCbCr
        {"rgb.tif", "-t -w 32 -l 32 -p separate", ""},
        {"grey16.tif", "-c lzw", ""}, // 16-bit grey is decoded uncompressed only
        {"grey16.tif", "-c packbits", ""},
        {"grey.tif", "-c lzw:2", "-s 317 3"}, // a floating-point predictor
        {"pal.tif", "-c none", "-s 262 4"},   // a transparency mask
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.tiffcp + " " + c.tag);
        const std::string tif = Copy(c.source, c.tiffcp, "refused" + std::to_string(n++) + ".tif");
        // *c.tag is false for the empty string, so tiffset runs only for the cases that give
        // arguments.
        if (*c.tag) RunCommand("tiffset " + std::string(c.tag) + " " + tif);
        // Every layout here must make load exit with status 1.
        EXPECT_EQ(IecliStatus("load " + tif + " " + tif + ".ppm"), 1);
    }
}

TEST_F(TiffSources, LzwPagesNeedTheHookInstalledAtStart) {
    const std::string lzw = Copy("rgb.tif", "-c lzw", "hook.tif");
    // The LZW copy loads by default, fails with status 1 under --no-lzw-hooks, while rgb.tif as
    // pnmtotiff wrote it still loads with the flag, so the flag alone does not make every load
    // fail.
    EXPECT_EQ(IecliStatus("load " + lzw + " " + *dir / "hook.ppm"), 0);
    EXPECT_EQ(IecliStatus("--no-lzw-hooks load " + lzw + " " + *dir / "nohook.ppm"), 1);
    EXPECT_EQ(IecliStatus("--no-lzw-hooks load " + *dir / "rgb.tif" + " " + *dir / "plain.ppm"), 0);
}

TEST_F(TiffSources, EveryCompressionWritesWhatLibtiffReads) {
    // The bilevel saves start from a PPM copy of bw.pbm, and their output is compared with bw.pbm
    // itself.
    RunCommand("convert " + *dir / "bw.pbm" + " " + *dir / "bw.ppm");
    const struct {
        const char* source;
        const char* set;
        const char* reference; // "ours": the file read back by our reader; else the picture to match
        int32_t tolerance;
    } cases[] = {
        {"rgb.ppm", "TIFF_Compression=ioTIFF_UNCOMPRESSED", "rgb.ppm", 0},
        {"rgb.ppm", "TIFF_Compression=ioTIFF_LZW", "rgb.ppm", 0},
        {"rgb.ppm", "TIFF_Compression=ioTIFF_PACKBITS", "rgb.ppm", 0},
        {"bw.ppm", "BitsPerSample=1 --set SamplesPerPixel=1 --set TIFF_Compression=ioTIFF_UNCOMPRESSED",
         "bw.pbm", 0},
        {"bw.ppm", "BitsPerSample=1 --set SamplesPerPixel=1 --set TIFF_Compression=ioTIFF_CCITT1D", "bw.pbm",
         0},
        {"bw.ppm", "BitsPerSample=1 --set SamplesPerPixel=1 --set TIFF_Compression=ioTIFF_G3FAX1D", "bw.pbm",
         0},
        {"bw.ppm", "BitsPerSample=1 --set SamplesPerPixel=1 --set TIFF_Compression=ioTIFF_G3FAX2D", "bw.pbm",
         0},
        {"bw.ppm", "BitsPerSample=1 --set SamplesPerPixel=1 --set TIFF_Compression=ioTIFF_G4FAX", "bw.pbm",
         0},
        {"bw.ppm", "BitsPerSample=1 --set SamplesPerPixel=1 --set TIFF_Compression=ioTIFF_LZW", "bw.pbm", 0},
        {"bw.ppm", "BitsPerSample=1 --set SamplesPerPixel=1 --set TIFF_Compression=ioTIFF_PACKBITS", "bw.pbm",
         0},
        {"rgb.ppm", "BitsPerSample=8 --set SamplesPerPixel=1 --set TIFF_Compression=ioTIFF_LZW", "ours", 0},
        {"rgb.ppm", "BitsPerSample=4 --set SamplesPerPixel=1 --set TIFF_Compression=ioTIFF_PACKBITS", "ours",
         0},
        {"rgb.ppm", "TIFF_PhotometInterpret=ioTIFF_CMYK", "rgb.ppm", 1},
        {"rgb.ppm", "TIFF_PhotometInterpret=ioTIFF_CIELAB --set TIFF_Compression=ioTIFF_LZW", "", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const std::string tif = *dir / ("written" + std::to_string(n++) + ".tif");
        // The save's output is ignored; a file that is missing or malformed shows up in tiffinfo's
        // report below.
        Iecli("save " + *dir / c.source + " " + tif + " --set " + c.set);
        const std::string info = RunCommand("tiffinfo -D " + tif + " 2>&1");
        // "arning" and "rror" match both capitalised and lower-case messages.
        EXPECT_EQ(info.find("arning"), std::string::npos) << info;
        EXPECT_EQ(info.find("rror"), std::string::npos) << info;
        if (!*c.reference) continue; // CIELab: libtiff's tools convert it their own way
        RunCommand("(tifftopnm " + tif + " > " + tif + ".ref.pnm)");
        std::string expected = *dir / c.reference;
        // A reduction to 8 or 4 bits of one sample has no fixed picture to match, so libtiff's
        // decoding is compared with what iecli's own reader makes of the same file.
        if (std::string(c.reference) == "ours") {
            expected = tif + ".ours.ppm";
            Iecli("load " + tif + " " + expected);
        }
        EXPECT_EQ(PixelsDiffering(tif + ".ref.pnm", expected, c.tolerance), 0);
    }
}

TEST_F(TiffSources, DescriptionsAndTheMissingLzwEncoder) {
    const std::string tif = *dir / "described.tif";
    Iecli("save " + *dir / "rgb.ppm" + " " + tif + " --set TIFF_Compression=ioTIFF_LZW");
    // Setting the description afterwards must keep the LZW compression, which the check on the
    // compression scheme confirms.
    Iecli("set-description " + tif + " ab");
    const std::string info = RunCommand("tiffinfo " + tif);
    EXPECT_NE(info.find("ImageDescription: ab\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos);
    // Without the encoder hook a file asked for LZW is written uncompressed.
    Iecli("--no-lzw-hooks save " + *dir / "rgb.ppm" + " " + tif + " --set TIFF_Compression=ioTIFF_LZW");
    EXPECT_NE(RunCommand("tiffinfo " + tif).find("Compression Scheme: None"), std::string::npos);
}

TEST_F(TiffSources, PagesInsertedExtractedAndDeleted) {
    const std::string three = *dir / "three.tif", two = *dir / "two.tif", five = *dir / "five.tif";
    RunCommand("tiffcp " + *dir / "rgb.tif" + " " + *dir / "grey.tif" + " " +
               Copy("bw.tif", "-c g4", "bwg4.tif") + " " + three);
    RunCommand("tiffcp " + Copy("pal.tif", "-c lzw", "pallzw.tif") + " " + *dir / "rgb16.tif" + " " + two);
    // Inserting two.tif at 0 gives five pages in this order: pal, rgb16, rgb, grey, bw.
    Iecli("tiff-insert " + three + " " + two + " " + five + " 0");
    const std::string info = RunCommand("tiffinfo -D " + five + " 2>&1");
    int32_t directories = 0;
    // Searching again from at + 1 moves past each match, so every directory header is counted
    // once.
    for (size_t at = info.find("TIFF Directory at"); at != std::string::npos;
         at = info.find("TIFF Directory at", at + 1))
        ++directories;
    EXPECT_EQ(directories, 5) << info;
    EXPECT_EQ(info.find("arning"), std::string::npos) << info;
    EXPECT_EQ(Iecli("tiff-pages " + five), "5\n");
    // Page 3 (three.tif's grey page) extracted equals tiffsplit's page.
    RunCommand("cd " + dir->Path.string() + " && tiffsplit five.tif split_");
    const std::string page = *dir / "page3.tif";
    // Page 3 counts from 0, so it is the fourth page, grey, which tiffsplit writes as split_aad.
    Iecli("tiff-extract " + five + " " + page + " 3");
    EXPECT_EQ(RunCommand("tiffinfo -D " + page + " 2>&1").find("arning"), std::string::npos);
    // Both sides go through tifftopnm, so libtiff's decoding of the extracted page is compared
    // with its decoding of tiffsplit's page.
    EXPECT_EQ(RgbaDiffering(Reference(page, ""), Reference(*dir / "split_aad.tif", "")), 0);
    // Deleting a page leaves a file that libtiff reads without complaint.
    EXPECT_EQ(Iecli("tiff-delete " + five + " 1"), "5\n");
    const std::string after = RunCommand("tiffinfo -D " + five + " 2>&1");
    EXPECT_EQ(after.find("arning"), std::string::npos) << after;
    EXPECT_EQ(Iecli("tiff-pages " + five), "4\n");
}

TEST_F(TiffSources, ExifTravelsWithCopiedPages) {
    const std::string exif = *dir / "exif.tif", merged = *dir / "merged.tif", single = *dir / "single.tif";
    RunCommand("cp " + *dir / "rgb.tif" + " " + exif);
    // exiftool writes exposure, sub-second and GPS tags into a copy of rgb.tif, and that copy is
    // the page carried into the other files.
    RunCommand("exiftool -q -overwrite_original -ExposureTime=1/100 -SubSecTime=42 -GPSLatitude=45.5 "
               "-GPSLatitudeRef=N " +
               exif);
    // exif.tif's page goes in at position 1 of grey.tif, and extracting page 1 of the result gives
    // a file with that page alone.
    Iecli("tiff-insert " + *dir / "grey.tif" + " " + exif + " " + merged + " 1");
    Iecli("tiff-extract " + merged + " " + single + " 1");
    for (const std::string& f : {merged, single}) {
        SCOPED_TRACE(f);
        const std::string validate = RunCommand("exiftool -validate -warning -error -a " + f);
        EXPECT_EQ(validate.find("Error"), std::string::npos) << validate;
        const std::string tags = RunCommand("exiftool -s -ExposureTime -SubSecTime -GPSLatitude " + f);
        EXPECT_NE(tags.find("1/100"), std::string::npos) << tags;
        EXPECT_NE(tags.find("42"), std::string::npos) << tags;
        // 45.5 degrees is 45 degrees and 30 minutes, which is the form exiftool prints.
        EXPECT_NE(tags.find("45 deg 30"), std::string::npos) << tags;
    }
}
