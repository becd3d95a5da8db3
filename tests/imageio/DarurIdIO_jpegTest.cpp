// JPEG pictures through the component: resolution rules, IPTC after a load and before a save, reading
// the parameters alone, the IPTC injection into a file, and the framework's JPEG picture class.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "imagecore/ieiptc.h"
#include "imagecore/iemarkers.h"
#include "imageio/DarurIdIO.h"
#include "imageio/JPEGImage.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace codectest;
using namespace testpics;

namespace {

// A 40 x 30 picture written by ImageMagick with the given options (e.g. a density).
std::string MagickJpeg(const ScratchDir& dir, const std::string& name, const std::string& options) {
    const std::string path = dir / name;
    RunCommand("convert -size 40x30 gradient:red-blue " + options + " " + path);
    return path;
}

std::string CaptionOf(TIOParamsVals& p) {
    const int32_t i = p.IPTC_Info->IndexOf(2, 120);
    return i < 0 ? "" : p.IPTC_Info->GetStrings(i);
}

// A JPEG carrying EXIF, an IPTC caption and a comment.
std::string JpegWithMetadata(const ScratchDir& dir) {
    const std::string path = MagickJpeg(dir, "meta.jpg", "");
    RunCommand("exiftool -q -overwrite_original -IPTC:Caption-Abstract=Hello -EXIF:Make=Maker "
               "'-Comment=A comment' " +
               path);
    return path;
}

} // namespace

TEST(TDarurIdIOJpeg, ResolutionFollowsTheDensityUnit) {
    ScratchDir dir("io-jpeg-dpi");
    const std::string plain = dir / "plain.jpg";
    RunCommand("convert -size 40x30 gradient:red-blue ppm:- | cjpeg > " + plain); // unit 0, density 1 x 1
    const struct {
        std::string file;
        int32_t dpi;
    } cases[] = {
        {plain, gSystemDPIX},
        {MagickJpeg(dir, "inch.jpg", "-units PixelsPerInch -density 300"), 300},
        {MagickJpeg(dir, "cm.jpg", "-units PixelsPerCentimeter -density 28"), 71},
    };
    for (const auto& c : cases) {
        TDarurIdIO io(nullptr);
        io.LoadFromFile(c.file);
        EXPECT_FALSE(io.GetAborting());
        EXPECT_EQ(io.GetIOParams().DpiX, c.dpi) << c.file;
        EXPECT_EQ(io.GetIOParams().DpiY, c.dpi) << c.file;
        io.ParamsFromFile(c.file);
        EXPECT_EQ(io.GetIOParams().DpiX, c.dpi) << c.file;
    }
}

TEST(TDarurIdIOJpeg, IptcIsReadAfterALoadAndRebuiltOnlyWhenEdited) {
    ScratchDir dir("io-jpeg-iptc");
    const std::string src = MagickJpeg(dir, "src.jpg", "");
    TDarurIdIO io(nullptr);
    io.LoadFromFile(src);
    io.GetIOParams().IPTC_Info->AddStringItem(2, 120, "first caption");
    io.SaveToFile(dir / "a.jpg");
    ASSERT_FALSE(io.GetAborting());

    TDarurIdIO reader(nullptr);
    reader.LoadFromFile(dir / "a.jpg");
    EXPECT_EQ(CaptionOf(reader.GetIOParams()), "first caption");
    EXPECT_FALSE(reader.GetIOParams().IPTC_Info->GetEdited());
    const int32_t app13 = reader.GetIOParams().JPEG_MarkerList->IndexOf(0xED);
    ASSERT_GE(app13, 0);
    const int32_t length = reader.GetIOParams().JPEG_MarkerList->GetMarkerLength(app13);
    reader.SaveToFile(dir / "b.jpg"); // unedited: the marker goes out as it was read
    TDarurIdIO again(nullptr);
    again.LoadFromFile(dir / "b.jpg");
    EXPECT_EQ(again.GetIOParams().JPEG_MarkerList->GetMarkerLength(
                  again.GetIOParams().JPEG_MarkerList->IndexOf(0xED)),
              length);
    EXPECT_EQ(RunCommand("exiftool -s3 -IPTC:Caption-Abstract " + dir / "b.jpg"), "first caption\n");
}

TEST(TDarurIdIOJpeg, ParamsFromFileReadsWithoutThePicture) {
    ScratchDir dir("io-jpeg-params");
    const std::string src = MagickJpeg(dir, "src.jpg", "");
    RunCommand("exiftool -q -overwrite_original -IPTC:Caption-Abstract=Hello " + src);
    WriteBytes(dir / "wrong.png", ReadBytes(src));
    TDarurIdIO io(nullptr);
    std::string events;
    io.OnFinishWork = [&](TObject*) { events += "F"; };
    io.GetIEBitmap()->Allocate(7, 7, ie24RGB);
    io.ParamsFromFile(src);
    EXPECT_EQ(io.GetIOParams().FileType, ioJPEG);
    EXPECT_EQ(io.GetIOParams().Width, 40);
    EXPECT_EQ(CaptionOf(io.GetIOParams()), "Hello");
    EXPECT_EQ(io.GetIEBitmap()->GetWidth(), 7); // the picture stays
    io.ParamsFromFile(dir / "wrong.png");
    EXPECT_EQ(io.GetIOParams().FileType, 0);
    io.ParamsFromFile(dir / "missing.jpg");
    EXPECT_EQ(io.GetIOParams().FileType, 0);
    EXPECT_EQ(io.GetIOParams().FileName, dir / "missing.jpg");
    EXPECT_EQ(events, "FFF");

    TFileStream s(src, fmOpenRead);
    io.GetIOParams().FileName = "kept";
    io.ParamsFromStreamFormat(&s, ioJPEG);
    EXPECT_EQ(io.GetIOParams().FileName, "kept");
    EXPECT_EQ(io.GetIOParams().FileType, ioJPEG);
}

// A file that can't be opened (missing, a folder) leaves nothing of the last file's metadata behind, nor
// the failure of an earlier read: both are forgotten before the file is opened. Reading parameters
// swallows the open error and reports no failure; a load raises it and counts it as a failure.
TEST(TDarurIdIOJpeg, AFileThatCannotBeOpenedKeepsNoEarlierMetadataOrFailure) {
    ScratchDir dir("io-jpeg-unopened");
    const std::string jpeg = JpegWithMetadata(dir);
    WriteBytes(dir / "junk.jpg", Bytes{0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3});
    std::filesystem::create_directory(dir / "folder.jpg");
    const std::string missing = dir / "missing.jpg", folder = dir / "folder.jpg";
    const struct {
        const char* what;
        std::function<void(TDarurIdIO&)> read;
        std::string name; // the FileName and FileType afterwards: a load leaves the last file's
        int32_t type;
        bool aborting;
    } cases[] = {
        {"ParamsFromFile, a missing file", [&](TDarurIdIO& io) { io.ParamsFromFile(missing); }, missing, 0,
         false},
        {"ParamsFromFile, a folder", [&](TDarurIdIO& io) { io.ParamsFromFile(folder); }, folder, 0, false},
        {"ParamsFromFileFormat, a missing file",
         [&](TDarurIdIO& io) { io.ParamsFromFileFormat(missing, ioJPEG); }, missing, 0, false},
        {"LoadFromFile, a missing file",
         [&](TDarurIdIO& io) { EXPECT_THROW(io.LoadFromFile(missing), EFOpenError); }, jpeg, ioJPEG, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TDarurIdIO io(nullptr);
        io.ParamsFromFileFormat(dir / "junk.jpg", ioJPEG);
        ASSERT_TRUE(io.GetAborting());
        c.read(io);
        EXPECT_EQ(io.GetAborting(), c.aborting);

        io.ParamsFromFile(jpeg);
        TIOParamsVals& p = io.GetIOParams();
        ASSERT_EQ(CaptionOf(p), "Hello");
        ASSERT_EQ(p.EXIF_Make, "Maker");
        ASSERT_GE(p.JPEG_MarkerList->IndexOf(0xFE), 0);
        c.read(io);
        EXPECT_EQ(p.FileType, c.type);
        EXPECT_EQ(p.FileName, c.name);
        EXPECT_EQ(p.IPTC_Info->GetCount(), 0);
        EXPECT_FALSE(p.EXIF_HasEXIFData);
        EXPECT_EQ(p.EXIF_Make, "");
        EXPECT_EQ(p.JPEG_MarkerList->GetCount(), 0) << "the comment and the EXIF and IPTC blocks";
    }
}

TEST(TDarurIdIOJpeg, InjectionReplacesTheFileOnlyWhenItSucceeds) {
    ScratchDir dir("io-jpeg-inject");
    const std::string jpg = MagickJpeg(dir, "a.jpg", "");
    TDarurIdIO io(nullptr);
    int finished = 0;
    io.OnFinishWork = [&](TObject*) { ++finished; };
    io.GetIOParams().IPTC_Info->AddStringItem(2, 120, "Hi");
    EXPECT_TRUE(io.InjectJpegIPTC(jpg));
    EXPECT_EQ(RunCommand("exiftool -s3 -IPTC:Caption-Abstract " + jpg), "Hi\n");
    WriteBytes(dir / "not.jpg", Bytes{'n', 'o', 'p', 'e', 0xFF, 0x02});
    EXPECT_FALSE(io.InjectJpegIPTC(dir / "not.jpg"));
    EXPECT_EQ(ReadBytes(dir / "not.jpg"), (Bytes{'n', 'o', 'p', 'e', 0xFF, 0x02}));
    EXPECT_THROW(io.InjectJpegIPTC(dir / "missing.jpg"), EFOpenError);
    EXPECT_EQ(finished, 3);
}

// A disk that fills up while the new file is written (a file size limit stands for it) leaves the
// picture as it was, and the error names the picture, not the temporary file beside it.
TEST(TDarurIdIOJpeg, AnInjectionOntoAFullDiskNamesThePictureAndLeavesIt) {
    ScratchDir dir("io-jpeg-full");
    const std::string jpg = dir / "a.jpg";
    RunCommand("convert -size 300x200 plasma:fractal -quality 95 " + jpg);
    const Bytes before = ReadBytes(jpg);
    TDarurIdIO io(nullptr);
    io.GetIOParams().IPTC_Info->AddStringItem(2, 120, "Hi");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = before.size() / 2;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        io.InjectJpegIPTC(jpg);
    } catch (const Exception& e) {
        message = e.Message;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Cannot create file " + jpg);
    EXPECT_EQ(ReadBytes(jpg), before);
    EXPECT_EQ(RunCommand("ls -A " + dir.Path.string() + " | wc -l"), "1\n") << "no temporary file is left";
}

TEST(TDarurIdIOJpeg, FrameworkPictureLoadsJpegFiles) {
    ScratchDir dir("io-jpeg-picture");
    const std::string jpg = MagickJpeg(dir, "a.jpg", "");
    TPicture picture;
    picture.LoadFromFile(jpg);
    ASSERT_NE(dynamic_cast<TJPEGImage*>(picture.GetGraphic()), nullptr);
    EXPECT_EQ(picture.GetWidth(), 40);
    EXPECT_EQ(picture.GetHeight(), 30);
    WriteBytes(dir / "bad.jpeg", Bytes{1, 2, 3});
    EXPECT_THROW(picture.LoadFromFile(dir / "bad.jpeg"), EInvalidGraphic);
}

TEST(TDarurIdIOJpeg, AFileCutShortLoadsAtFullSizeAndCountsAWarning) {
    ScratchDir dir("io-jpeg-cut");
    RunCommand("convert -seed 3 -size 200x150 plasma:fractal ppm:- | cjpeg > " + dir / "full.jpg");
    Bytes jpeg = ReadBytes(dir / "full.jpg");
    jpeg.resize(jpeg.size() * 2 / 3);
    WriteBytes(dir / "cut.jpg", jpeg);
    TDarurIdIO io(nullptr);
    io.LoadFromFile(dir / "cut.jpg");
    EXPECT_FALSE(io.GetAborting());
    EXPECT_EQ(io.GetIEBitmap()->GetWidth(), 200);
    EXPECT_EQ(io.GetIEBitmap()->GetHeight(), 150);
    EXPECT_GE(io.GetIOParams().JPEG_Warnings, 1);
}

// A load into a framework bitmap (the hidden view's, in the show) writes every row: the rows decoded are
// djpeg's, and rows the decoder never reaches (here after the progress handler stopped it half-way) are
// black, whatever the bitmap held before.
TEST(TDarurIdIOJpeg, RowsTheDecoderNeverReachesAreBlackInAFrameworkBitmap) {
    ScratchDir dir("io-jpeg-rows");
    RunCommand("convert -seed 3 -size 200x150 plasma:fractal ppm:- | cjpeg > " + dir / "p.jpg");
    RunCommand("djpeg -dct int -ppm -outfile " + dir / "ref.ppm " + dir / "p.jpg");
    const Pnm ref = ReadPnm(dir / "ref.ppm");
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.GetCanvas()->GetBrush()->SetColor(clWhite);
    picture.SetSize(200, 150);
    TDarurIdIO io(nullptr);
    io.SetAttachedBitmap(&picture);
    io.OnProgress = [&](TObject*, int32_t Percent) {
        if (Percent >= 50) io.SetAborting(true);
    };
    io.LoadFromFile(dir / "p.jpg");
    ASSERT_TRUE(io.GetAborting());
    ASSERT_EQ(picture.GetWidth(), 200);
    ASSERT_EQ(picture.GetHeight(), 150);
    int32_t decoded = 0;
    for (int32_t y = 0; y < 150; ++y) {
        const auto* row = static_cast<const uint8_t*>(picture.GetScanLine(y));
        bool black = true, same = true;
        for (int32_t x = 0; x < 200; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                black = black && row[x * 3 + c] == 0;
                same = same && row[x * 3 + c] == ref.At(x, y, 2 - c);
            }
        if (y == decoded && same) ++decoded;
        EXPECT_TRUE(y < decoded || black) << "row " << y;
    }
    EXPECT_GE(decoded, 70);
    EXPECT_LE(decoded, 80);
}
