// iecli end to end on BMP, icon, cursor, PNM, PCX and Targa files: loads against the reference decoders,
// saves read back by them, and the descriptions Targa and PNM files keep.
#include <gtest/gtest.h>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/IecliFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

// Runs a command (a pipeline too) with its standard output into Out and its messages dropped.
void RunInto(const std::string& Command, const std::string& Out) {
    RunCommand("{ { " + Command + "; } 2>/dev/null; } > " + Out);
}

// Pixels whose colour or alpha differ where the reference shows something (alpha above 0); every pixel
// when the sizes differ. Grey pictures count as their three equal channels.
int64_t VisibleDifferences(const Pnm& ours, const Pnm& ref) {
    if (ours.Width != ref.Width || ours.Height != ref.Height) return INT64_MAX;
    auto at = [](const Pnm& p, int32_t x, int32_t y, int32_t c) {
        if (c == 3) return p.Channels == 2 || p.Channels == 4 ? p.At(x, y, p.Channels - 1) : uint8_t(255);
        return p.At(x, y, p.Channels < 3 ? 0 : c);
    };
    int64_t n = 0;
    for (int32_t y = 0; y < ref.Height; ++y)
        for (int32_t x = 0; x < ref.Width; ++x) {
            if (at(ref, x, y, 3) == 0) continue;
            for (int32_t c = 0; c < 4; ++c)
                if (at(ours, x, y, c) != at(ref, x, y, c)) {
                    ++n;
                    break;
                }
        }
    return n;
}

} // namespace

TEST(IecliLoad, BmpIconPnmPcxAndTargaFilesDecodeAsTheReferenceToolsDo) {
    ScratchDir dir("iecli-codecs");
    const std::string photo = PhotoPpm(dir), pam = PhotoPam(dir);
    const struct {
        const char* file;
        std::string make, reference; // commands that make FILE, and a PAM of it on their output
    } cases[] = {
        {"t.bmp", "convert " + photo + " -colors 100 -type palette -compress RLE BMP3:",
         "convert FILE -depth 8 pam:-"},
        {"t.ico", "convert " + pam + " -resize 48x40!", "convert FILE -depth 8 pam:-"},
        {"t.pgm", "pamdepth 15 " + photo + " | ppmtopgm >", "pamdepth 255 FILE | pamtopam"},
        {"t.pcx", "ppmtopcx " + photo + " >", "pcxtoppm FILE | pamtopam"},
        {"t.tga", "convert " + pam + " -compress RLE", "convert FILE -auto-orient -depth 8 pam:-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = dir / c.file;
        RunCommand("{ " + c.make + (c.make.back() == ':' ? "" : " ") + file + "; } 2>/dev/null");
        std::string reference = c.reference;
        reference.replace(reference.find("FILE"), 4, file);
        RunInto(reference, dir / "ref.pam");
        Iecli("load " + file + " " + dir / "ours.pam");
        EXPECT_EQ(VisibleDifferences(ReadPnm(dir / "ours.pam"), ReadPnm(dir / "ref.pam")), 0);
    }
}

// Our BMP, PCX (101 pixels wide), Targa and PNM files are read by netpbm's decoders as the picture we
// saved.
TEST(IecliSave, NetpbmReadsOurFiles) {
    ScratchDir dir("iecli-codec-save");
    RunCommand("convert -seed 3 -size 101x37 plasma:fractal -depth 8 " + dir / "src.ppm");
    const struct {
        const char* file;
        const char* decoder;
    } cases[] = {{"o.bmp", "bmptopnm"}, {"o.pcx", "pcxtoppm"}, {"o.tga", "tgatoppm"}, {"o.ppm", "pnmtopnm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Iecli("save " + dir / "src.ppm" + " " + dir / c.file);
        RunInto(std::string(c.decoder) + " " + dir / c.file, dir / "back.ppm");
        EXPECT_EQ(VisibleDifferences(ReadPnm(dir / "back.ppm"), ReadPnm(dir / "src.ppm")), 0);
    }
}

// A Targa file keeps its description as its identification, with its picture and alpha: saving it twice
// leaves the file's size; a PNM file keeps it as its first comment line, right after the magic, its
// raster as it was.
TEST(IecliDescription, TargaAndPnmFilesKeepTheirDescription) {
    ScratchDir dir("iecli-codec-desc");
    const std::string photo = PhotoPpm(dir), tga = dir / "a.tga", pgm = dir / "a.pgm";
    RunCommand("convert " + PhotoPam(dir) + " " + tga);
    Iecli("load " + tga + " " + dir / "before.pam");
    Iecli("set-description " + tga + " 'A beach'");
    const auto size = std::filesystem::file_size(tga);
    Iecli("set-description " + tga + " 'A beach'");
    EXPECT_EQ(std::filesystem::file_size(tga), size);
    EXPECT_EQ(Iecli("get-description " + tga), "A beach\n");
    Iecli("load " + tga + " " + dir / "after.pam");
    EXPECT_EQ(VisibleDifferences(ReadPnm(dir / "after.pam"), ReadPnm(dir / "before.pam")), 0);

    RunCommand("ppmtopgm " + photo + " > " + pgm);
    Iecli("set-description " + pgm + " 'Low tide'");
    EXPECT_EQ(RunCommand("head -c 20 " + pgm), "P5\n# Low tide\n83 61\n");
    EXPECT_EQ(Iecli("get-description " + pgm), "Low tide\n");
    RunCommand("ppmtopgm " + photo + " > " + dir / "ref.pgm");
    EXPECT_EQ(RunCommand("pnmtopnm " + pgm + " | cmp - " + dir / "ref.pgm" + " && echo same"), "same\n");
}
