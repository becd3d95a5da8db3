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

// Run-length bitmaps drawn through the framework's picture class show what ImageMagick decodes: its own
// RLE8 files, our RLE4 files, and hand-made ones with deltas that skip pixels (colour 0, which is not
// black here), absolute runs of odd length and a run that ends at the row's edge. A file cut short after a
// run draws the runs it holds and colour 0 for the rest, as ImageMagick does with the data ended there.
TEST(IecliPictureDraw, RunLengthBitmapsDrawAsImageMagickDecodesThem) {
    ScratchDir dir("iecli-rle");
    const std::string photo = PhotoPpm(dir);
    std::vector<TRGB> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back(CreateRGB(uint8_t(200 - i * 12), uint8_t(180 - i * 7), uint8_t(20 + i * 14)));
    // Rows from the bottom: runs and an odd absolute run (padded); a delta two right and one up, so that a
    // whole row and two pixels are skipped; a full-width run; a delta along the row; end of line and of
    // bitmap, as writers end their data.
    const Bytes rle8 = {3, 1, 0,  5, 2, 3, 4, 5,  6,  0,  1,  7, 0, 0, 0, 2, 2, 1, 0, 3, 8, 9, 10, 0, 0,
                        0, 9, 11, 0, 0, 0, 4, 12, 13, 14, 15, 0, 2, 3, 0, 2, 1, 0, 0, 4, 5, 0, 0,  0, 1};
    const Bytes rle4 = {3, 0x12, 0, 5,    0x34, 0x56, 0x70, 0, 1,    0x80, 0, 0, 0, 2,    2,
                        1, 0,    3, 0x9A, 0xB0, 0,    0,    9, 0xCD, 0,    0, 0, 4, 0xEF, 0x12,
                        0, 2,    3, 0,    2,    0x33, 0,    0, 4,    0x45, 0, 0, 0, 1};
    const size_t cutAfter = 36; // past the fifth row's absolute run, before its delta
    Bytes cut8(rle8.begin(), rle8.begin() + ptrdiff_t(cutAfter)), ended8 = cut8;
    ended8.insert(ended8.end(), {0, 0, 0, 1, 0, 0}); // ImageMagick reads a word past the end of bitmap
    const Bytes cutFile = MakeBmp(9, 6, 8, 1, palette, cut8);
    Bytes cutShort = MakeBmp(9, 6, 8, 1, palette, rle8); // the header still counts the whole data
    cutShort.resize(cutFile.size());
    WriteBytes(dir / "hand8.bmp", MakeBmp(9, 6, 8, 1, palette, rle8));
    WriteBytes(dir / "hand4.bmp", MakeBmp(9, 6, 4, 2, palette, rle4));
    WriteBytes(dir / "cut.bmp", cutShort);
    WriteBytes(dir / "ended.bmp", MakeBmp(9, 6, 8, 1, palette, ended8));
    RunCommand("convert " + photo + " -colors 100 -type palette -compress RLE BMP3:" + dir / "magick8.bmp");
    Iecli("save " + photo + " " + dir / "ours4.bmp" +
          " --set BitsPerSample=4 --set SamplesPerPixel=1 --set BMP_Compression=ioBMP_RLE");
    const struct {
        const char *file, *reference;
    } cases[] = {{"magick8.bmp", "magick8.bmp"},
                 {"ours4.bmp", "ours4.bmp"},
                 {"hand8.bmp", "hand8.bmp"},
                 {"hand4.bmp", "hand4.bmp"},
                 {"cut.bmp", "ended.bmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RunCommand("convert " + dir / c.reference + " -depth 8 " + dir / "ref.ppm");
        EXPECT_EQ(Iecli("picture-draw " + dir / c.file + " " + dir / "ours.ppm").substr(0, 13),
                  "class=TBitmap");
        EXPECT_EQ(PixelsDiffering(dir / "ours.ppm", dir / "ref.ppm"), 0);
    }
}
