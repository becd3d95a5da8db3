// The EXIF block of JPEG files written by exiftool: the values of IFD 0 and the EXIF IFD, an EXIF APP1
// that follows an XMP one, the resolution taken from EXIF, and the thumbnail of IFD 1.
#include <gtest/gtest.h>

#include "imagecore/iebitmap.h"
#include "imageio/DarurIdIO.h"
#include "imageio/Tiffilt.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/IecliFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

// A JPEG with JFIF density 1 x 1 and no unit, as cjpeg writes it.
std::string PlainJpeg(const ScratchDir& dir, const std::string& name) {
    // The 48x32 red-to-blue gradient goes through standard output as PPM, and cjpeg compresses it
    // into the named file inside the scratch directory.
    RunCommand("convert -size 48x32 gradient:red-blue ppm:- | cjpeg > " + dir / name);
    return dir / name;
}

void Exiftool(const std::string& args, const std::string& file) {
    // The arguments are joined into the shell line as given, so callers quote values that hold
    // spaces themselves; -overwrite_original edits the file in place without leaving a backup
    // beside it.
    RunCommand("exiftool -q -overwrite_original " + args + " " + file);
}

// The marker segments (marker byte, bytes from FF to the segment's end) before the scan.
std::vector<std::pair<uint8_t, Bytes>> Segments(const Bytes& jpeg) {
    std::vector<std::pair<uint8_t, Bytes>> out;
    // Scanning starts at 2 to skip the FF D8 start marker, and it stops at the start of scan (FF
    // DA), at a byte that is not FF, or when fewer than four bytes remain.
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xDA) {
        // The big-endian length counts its own two bytes but not the FF and marker bytes, so an
        // APP1 whose length reads 0x0010 spans 18 bytes from its FF.
        const size_t length = size_t(jpeg[pos + 2] << 8 | jpeg[pos + 3]);
        out.emplace_back(jpeg[pos + 1], Bytes(jpeg.begin() + std::ptrdiff_t(pos),
                                              jpeg.begin() + std::ptrdiff_t(pos + 2 + length)));
        pos += 2 + length;
    }
    return out;
}

bool IsExif(const Bytes& segment) {
    // Bytes 0 to 3 are FF, the marker and the length, so the six-byte identifier "Exif" plus two
    // zero bytes is compared from offset 4.
    return segment.size() > 10 && std::equal(segment.begin() + 4, segment.begin() + 10, "Exif\0\0");
}

} // namespace

TEST(ExifLoader, ValuesOfACameraStyleBlock) {
    ScratchDir dir("exif-camera");
    const std::string jpg = PlainJpeg(dir, "camera.jpg");
    // A '#' after a tag name makes exiftool write the raw number rather than a converted value; an
    // ExposureTime of 1/250 is expected back as 0.004.
    Exiftool("-Make=Maker -Model='Model 7' -Software=Ours -Artist=me -SubSecTime=42 -ExposureTime=1/250 "
             "-FNumber=5.6 -ExposureProgram#=2 -ISO=400 -DateTimeOriginal='2024:05:06 07:08:09' "
             "-FocalLength=35 -ExifIFD:Flash#=16 -MeteringMode#=5 -ExposureCompensation=-0.5 -ColorSpace#=1 "
             "-ExifImageWidth=48 -ExifImageHeight=32 -UserComment=hello -ImageDescription=scene",
             jpg);
    const std::string info = Iecli("info " + jpg);
    for (const char* line :
         {"EXIF_HasEXIFData=1", "EXIF_Make=Maker", "EXIF_Model=Model 7", "EXIF_Software=Ours",
          "EXIF_SubsecTime=42", "EXIF_ExposureTime=0.004", "EXIF_FNumber=5.6", "EXIF_ExposureProgram=2",
          "EXIF_DateTimeOriginal=2024:05:06 07:08:09", "EXIF_FocalLength=35", "EXIF_Flash=16",
          "EXIF_MeteringMode=5", "EXIF_ExposureBiasValue=-0.5", "EXIF_ColorSpace=1", "EXIF_ExifImageWidth=48",
          "EXIF_ExifImageHeight=32", "EXIF_UserComment=hello", "EXIF_ImageDescription=scene"})
        EXPECT_NE(info.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << info;
    TDarurIdIO io(nullptr);
    io.ParamsFromFile(jpg);
    // The ISO value and the user comment's character code are checked on the parameters directly,
    // because info output is matched only for the lines listed above.
    EXPECT_EQ(io.GetIOParams().GetEXIF_ISOSpeedRatings(0), 400);
    // The comment's eight-byte character code is "ASCII" followed by three zero bytes, so the
    // string is built with an explicit length of 8.
    EXPECT_EQ(io.GetIOParams().EXIF_UserCommentCode, std::string("ASCII\0\0\0", 8));
}

TEST(ExifLoader, AnExifBlockAfterAnXmpBlockIsRead) {
    ScratchDir dir("exif-xmp");
    const std::string exif = PlainJpeg(dir, "exif.jpg"), xmp = PlainJpeg(dir, "xmp.jpg");
    Exiftool("-SubSecTime=42 -ExposureTime=1/60", exif);
    Exiftool("-XMP-dc:Title=x", xmp);
    // xmp.jpg's segments with exif.jpg's EXIF APP1 placed after the XMP APP1.
    const Bytes source = ReadBytes(xmp);
    Bytes exifSegment;
    // Only an APP1 whose identifier is EXIF is taken from exif.jpg; when there are several, the
    // last one wins.
    for (const auto& s : Segments(ReadBytes(exif)))
        if (s.first == 0xE1 && IsExif(s.second)) exifSegment = s.second;
    ASSERT_FALSE(exifSegment.empty());
    Bytes joined(source.begin(), source.begin() + 2);
    size_t used = 2;
    // Each segment of xmp.jpg is copied, with the EXIF segment inserted after each APP1, and none
    // of xmp.jpg's own segments may already be EXIF.
    for (const auto& s : Segments(source)) {
        EXPECT_FALSE(s.first == 0xE1 && IsExif(s.second));
        joined.insert(joined.end(), s.second.begin(), s.second.end());
        used += s.second.size();
        if (s.first == 0xE1) joined.insert(joined.end(), exifSegment.begin(), exifSegment.end());
    }
    // The variable used counts the start marker and every copied segment, so the scan and
    // everything after it are appended unchanged.
    joined.insert(joined.end(), source.begin() + std::ptrdiff_t(used), source.end());
    const std::string both = dir / "both.jpg";
    WriteBytes(both, joined);
    const auto order = Segments(joined);
    ASSERT_GE(order.size(), 3u);
    EXPECT_NE(RunCommand("exiftool -XMP-dc:Title " + both).find("x"), std::string::npos);
    const std::string info = Iecli("info " + both);
    EXPECT_NE(info.find("EXIF_SubsecTime=42\n"), std::string::npos) << info;
    // The XMP block alone is no EXIF block: the loader answers false and changes nothing.
    for (const auto& s : order)
        if (s.first == 0xE1 && !IsExif(s.second)) {
            TIOParamsVals p;
            p.EXIF_Make = "kept";
            // The buffer starts past the FF, the marker and the length, at the identifier, and its
            // size drops by those 4 bytes.
            EXPECT_FALSE(LoadEXIFFromStandardBuffer(s.second.data() + 4, int32_t(s.second.size() - 4), p));
            EXPECT_EQ(p.EXIF_Make, "kept");
            EXPECT_FALSE(p.EXIF_HasEXIFData);
        }
}

TEST(ExifLoader, ResolutionFromExifWhenJfifSaysOneByOne) {
    ScratchDir dir("exif-dpi");
    const std::string jpg = PlainJpeg(dir, "dpi.jpg");
    Exiftool("-XResolution=72 -YResolution=72 -ResolutionUnit=cm", jpg);
    const std::string info = Iecli("info " + jpg);
    // A ResolutionUnit in cm gives 72 per cm times 2.54, which is 182.88 dpi, and the expected 182
    // drops the fraction.
    EXPECT_NE(info.find("DpiX=182\n"), std::string::npos) << info;
    EXPECT_NE(info.find("DpiY=182\n"), std::string::npos);
    TDarurIdIO io(nullptr);
    io.LoadFromFile(jpg);
    EXPECT_EQ(io.GetIOParams().DpiX, 182);
}

TEST(ExifLoader, TheThumbnailOfIfd1) {
    ScratchDir dir("exif-thumb");
    const std::string jpg = PlainJpeg(dir, "photo.jpg");
    RunCommand("convert -size 16x12 gradient:white-black " + dir / "thumb.jpg");
    // With '<=' exiftool takes the ThumbnailImage value from the named file, so the 16x12
    // white-to-black JPEG becomes the IFD 1 thumbnail.
    Exiftool("-Make=Maker '-ThumbnailImage<=" + dir / "thumb.jpg" + "'", jpg);
    TDarurIdIO io(nullptr);
    io.ParamsFromFile(jpg);
    TIOParamsVals& p = io.GetIOParams();
    ASSERT_TRUE(p.EXIF_Bitmap);
    EXPECT_EQ(p.EXIF_Bitmap->GetWidth(), 16);
    EXPECT_EQ(p.EXIF_Bitmap->GetHeight(), 12);
    // The white-to-black gradient runs top to bottom, so row 0 is bright and row 11, the last one,
    // is dark.
    EXPECT_GT(p.EXIF_Bitmap->GetPixels(0, 0).r, 200);
    EXPECT_LT(p.EXIF_Bitmap->GetPixels(0, 11).r, 60);
    // Without IFD 1 the thumbnail stays empty.
    const std::string bare = PlainJpeg(dir, "bare.jpg");
    Exiftool("-Make=Maker", bare);
    TDarurIdIO other(nullptr);
    other.ParamsFromFile(bare);
    EXPECT_TRUE(other.GetIOParams().EXIF_HasEXIFData);
    // bare.jpg has EXIF data but no IFD 1, so either a null bitmap or one of width 0 is accepted.
    EXPECT_TRUE(!other.GetIOParams().EXIF_Bitmap || other.GetIOParams().EXIF_Bitmap->GetWidth() == 0);
}
