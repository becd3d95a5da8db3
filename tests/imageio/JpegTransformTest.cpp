/*
 * Checks the lossless JPEG transforms against the libjpeg command-line tools, working in a scratch
 * directory and calling cjpeg, djpeg, jpegtran, ImageMagick convert and exiftool through the
 * shell. Source JPEGs come from seeded plasma pictures with several sampling layouts. Each stream
 * transform result is decoded by djpeg and compared with jpegtran's output for the same options,
 * so the test checks pixels, not bytes. Marker tests compare the leading segments directly. Other
 * tests cover the code mapping, failing inputs and streams, and the file form's temporary file.
 */
#include "imageio/JpegTransform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "imageio/DarurIdIO.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace codectest;
using namespace testpics;

namespace {

// Pairs each transformation with jpegtran's option text so one loop can drive both tools; later
// tests take index 0 (no transform) and index 5 (90° turn).
struct Op {
    TIEJpegTransform transform;
    const char* jpegtran; // the same operation for jpegtran
};
const Op kOps[] = {
    {jtNone, ""},
    {jtHorizFlip, "-flip horizontal"},
    {jtVertFlip, "-flip vertical"},
    {jtTranspose, "-transpose"},
    {jtTransverse, "-transverse"},
    {jtRotate90, "-rotate 90"},
    {jtRotate180, "-rotate 180"},
    {jtRotate270, "-rotate 270"},
};

// Our transform of a file, through the stream function; empty when it failed.
Bytes Transform(const Bytes& jpeg, TIEJpegTransform t, bool grey = false,
                TIEJpegCopyMarkers copy = jcCopyNone, const TRect& cut = {}) {
    // Any failure comes back as an empty result, so callers test for failure with empty().
    TMemoryStream in, out;
    Fill(in, jpeg);
    if (!JpegLosslessTransformStream(&in, &out, t, grey, copy, cut)) return {};
    return Contents(out);
}

// djpeg's pixels (with its header) of a JPEG.
Bytes Djpeg(const ScratchDir& dir, const Bytes& jpeg) {
    // The fixed name d.pnm is overwritten on every call, and decoding first means files that
    // differ only in markers or entropy coding still compare equal.
    WriteBytes(dir / "d.jpg", jpeg);
    RunCommand("djpeg -outfile " + dir / "d.pnm " + dir / "d.jpg");
    return ReadBytes(dir / "d.pnm");
}

Bytes Jpegtran(const ScratchDir& dir, const std::string& source, const std::string& options) {
    // Each call overwrites ref.jpg, so the bytes are read back before the next call.
    RunCommand("jpegtran " + options + " -outfile " + dir / "ref.jpg " + source);
    return ReadBytes(dir / "ref.jpg");
}

// Source pictures whose MCUs are laid out differently, with partial MCUs at the right and bottom edges.
std::vector<std::string> SourceJpegs(const ScratchDir& dir) {
    // Fixed seeds keep the pictures repeatable: with 16-pixel MCUs, 100x75 leaves 4 extra columns
    // and 11 extra rows, and 13x7 is smaller than one MCU.
    const std::string ppm = dir / "p.ppm", small = dir / "small.ppm";
    RunCommand("convert -seed 5 -size 100x75 plasma:fractal -depth 8 " + ppm);
    RunCommand("convert -seed 6 -size 13x7 plasma:fractal -depth 8 " + small);
    // The kinds vary sampling, progressive coding, restart intervals and greyscale; later tests
    // rely on this order, taking [0] as 4:2:0, [1] as 4:2:2 and [3] as grey.
    const struct {
        const char *name, *options, *source;
    } kinds[] = {
        {"420.jpg", "-sample 2x2", "p.ppm"},
        {"422.jpg", "-sample 2x1 -progressive", "p.ppm"},
        {"440.jpg", "-sample 1x2 -restart 1", "p.ppm"},
        {"grey.jpg", "-grayscale", "p.ppm"},
        {"tiny.jpg", "-sample 2x2", "small.ppm"},
    };
    std::vector<std::string> files;
    for (const auto& k : kinds) {
        files.push_back(dir / k.name);
        RunCommand(std::string("cjpeg ") + k.options + " -outfile " + files.back() + " " + dir / k.source);
    }
    return files;
}

// The marker segments between the start of image and the first frame header.
std::vector<Bytes> LeadingMarkers(const Bytes& jpeg) {
    std::vector<Bytes> markers;
    // Starts after the two-byte start-of-image marker and stops when no 0xFF follows or fewer than
    // four bytes remain for the marker and its length.
    for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        const uint8_t m = jpeg[at + 1];
        // Quantisation or Huffman tables, a frame header in the C0–CF range, or a start of scan
        // end the leading segments.
        if (m == 0xDB || m == 0xC4 || (m >= 0xC0 && m <= 0xCF) || m == 0xDA) break;
        // The big-endian length counts itself but not the marker, so a length of 16 at offset 2
        // spans bytes 2 to 19 and the next marker is read at 20; truncated data is clamped to the
        // end.
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        markers.emplace_back(jpeg.begin() + long(at),
                             jpeg.begin() + long(std::min(jpeg.size(), at + 2 + length)));
        at += 2 + length;
    }
    return markers;
}

// Counts segments of the given marker whose payload, after the marker and length bytes, starts
// with the prefix; rfind with position 0 is a prefix test.
int32_t Count(const std::vector<Bytes>& markers, uint8_t marker, const std::string& start) {
    int32_t n = 0;
    for (const Bytes& m : markers)
        n += m[1] == marker && std::string(m.begin() + 4, m.end()).rfind(start, 0) == 0;
    return n;
}

std::string PnmSize(const Bytes& pnm) {
    // Reads only the first 20 bytes, so a header such as "P6\n100 75\n255\n" yields "100x75".
    std::istringstream in(std::string(pnm.begin(), pnm.begin() + 20));
    std::string magic, w, h;
    in >> magic >> w >> h;
    return w + "x" + h;
}

} // namespace

// The ordinals of the enumeration are not the codes: the cut comes second in the enumeration.
TEST(IEJpegTransformCode, MapsEveryTransformation) {
    // Codes 1 to 7 follow in this order, with none at IEJT_NONE and the cut at IEJT_CUT.
    const std::pair<TIEJpegTransform, int32_t> table[] = {
        {jtNone, IEJT_NONE}, {jtCut, IEJT_CUT}, {jtHorizFlip, 1}, {jtVertFlip, 2},  {jtTranspose, 3},
        {jtTransverse, 4},   {jtRotate90, 5},   {jtRotate180, 6}, {jtRotate270, 7},
    };
    for (const auto& [transform, code] : table)
        EXPECT_EQ(IEJpegTransformCode(transform), code) << int(transform);
    EXPECT_EQ(IEJT_NONE, 0);
}

// -trim makes jpegtran drop the edge blocks it cannot transform, which our output must match for
// every source, transform and grey setting.
TEST(IEJpegLosslessTransform, EveryTransformMatchesJpegtranTrim) {
    ScratchDir dir("jt-ops");
    for (const std::string& source : SourceJpegs(dir)) {
        const Bytes jpeg = ReadBytes(source);
        for (const Op& op : kOps)
            for (bool grey : {false, true}) {
                const std::string what = source + " " + op.jpegtran + (grey ? " grey" : "");
                const Bytes ours = Transform(jpeg, op.transform, grey);
                ASSERT_FALSE(ours.empty()) << what;
                const Bytes theirs =
                    Jpegtran(dir, source, std::string("-trim ") + (grey ? "-grayscale " : "") + op.jpegtran);
                EXPECT_EQ(Djpeg(dir, ours), Djpeg(dir, theirs)) << what;
            }
    }
}

// Worked case for the final check: with 16-pixel MCUs the rectangle 20,20 to 39,29 starts at
// 16,16, so it is 24 wide (16..39) and 14 high (16..29).
TEST(IEJpegLosslessTransform, CutMatchesJpegtranCrop) {
    ScratchDir dir("jt-cut");
    const std::vector<std::string> sources = SourceJpegs(dir);
    const struct {
        int32_t w, h, x, y;
    } cuts[] = {{50, 40, 0, 0}, {50, 40, 7, 9},   {10, 10, 17, 33},
                {1, 1, 99, 74}, {30, 20, 70, 55}, {100, 75, 0, 0}};
    // Uses the 4:2:0, progressive 4:2:2 and grey sources.
    for (const std::string& source : {sources[0], sources[1], sources[3]})
        for (const auto& c : cuts)
            for (bool grey : {false, true}) {
                const std::string spec = std::to_string(c.w) + "x" + std::to_string(c.h) + "+" +
                                         std::to_string(c.x) + "+" + std::to_string(c.y);
                // TRect is inclusive, so the right edge is x + w - 1.
                const Bytes ours = Transform(ReadBytes(source), jtCut, grey, jcCopyNone,
                                             {c.x, c.y, c.x + c.w - 1, c.y + c.h - 1});
                ASSERT_FALSE(ours.empty()) << source << " " << spec;
                const Bytes theirs = Jpegtran(dir, source, (grey ? "-grayscale -crop " : "-crop ") + spec);
                EXPECT_EQ(Djpeg(dir, ours), Djpeg(dir, theirs)) << source << " " << spec << grey;
            }
    // The top-left corner moves to the MCU boundary, the bottom-right one stays.
    EXPECT_EQ(
        PnmSize(Djpeg(dir, Transform(ReadBytes(sources[0]), jtCut, false, jcCopyNone, {20, 20, 39, 29}))),
        "24x14");
}

TEST(IEJpegLosslessTransform, CutsOutsideThePictureFail) {
    ScratchDir dir("jt-badcut");
    const Bytes jpeg = ReadBytes(SourceJpegs(dir)[0]); // 100 x 75
    const TRect bad[] = {
        {90, 60, 119, 79}, {-1, 0, 9, 9}, {0, 0, 100, 10}, {10, 10, 9, 20}, {100, 0, 100, 0}};
    for (const TRect& r : bad)
        EXPECT_TRUE(Transform(jpeg, jtCut, false, jcCopyNone, r).empty()) << r.Left << "," << r.Top;
}

TEST(IEJpegLosslessTransform, CopiesMarkersWithoutRepeatingJfifOrAdobe) {
    ScratchDir dir("jt-markers");
    const std::string source = SourceJpegs(dir)[0];
    // Adds an EXIF Artist, a comment segment and an XMP title so the source carries Exif, XMP and
    // comment segments to copy.
    RunCommand("exiftool -q -overwrite_original -EXIF:Artist=Ann -Comment=hello -XMP:Title=t " + source);
    // The CMYK file is expected to carry exactly one Adobe segment, checked in the loop.
    RunCommand("convert " + dir / "p.ppm" + " -colorspace CMYK " + dir / "cmyk.jpg");
    const struct {
        TIEJpegCopyMarkers copy;
        const char* option;
        int32_t comments, exif;
    } cases[] = {{jcCopyNone, "none", 0, 0}, {jcCopyComments, "comments", 1, 0}, {jcCopyAll, "all", 1, 1}};
    for (const auto& c : cases)
        for (const Op& op : {kOps[0], kOps[5]}) {
            const Bytes ours = Transform(ReadBytes(source), op.transform, false, c.copy);
            const std::vector<Bytes> markers = LeadingMarkers(ours);
            EXPECT_EQ(markers, LeadingMarkers(Jpegtran(
                                   dir, source, std::string("-trim -copy ") + c.option + " " + op.jpegtran)))
                << c.option;
            // Exactly one JFIF segment in every mode: copying all markers must not add a second
            // next to the one the writer emits.
            EXPECT_EQ(Count(markers, 0xE0, std::string("JFIF\0", 5)), 1) << c.option;
            EXPECT_EQ(Count(markers, 0xFE, "hello"), c.comments) << c.option;
            EXPECT_EQ(Count(markers, 0xE1, "Exif"), c.exif) << c.option;
            // The XMP segment is recognised by the "http" that begins its namespace.
            EXPECT_EQ(Count(markers, 0xE1, "http"), c.exif) << c.option;
            const std::vector<Bytes> cmyk =
                LeadingMarkers(Transform(ReadBytes(dir / "cmyk.jpg"), op.transform, false, c.copy));
            EXPECT_EQ(Count(cmyk, 0xEE, "Adobe"), 1) << c.option;
        }
    // exiftool reads back the artist and comment from a rotated copy; the lambda writes that copy
    // first and yields its path.
    EXPECT_EQ(RunCommand("exiftool -s3 -EXIF:Artist -Comment " +
                         [&] {
                             WriteBytes(dir / "out.jpg",
                                        Transform(ReadBytes(source), jtRotate90, false, jcCopyAll));
                             return dir / "out.jpg";
                         }()),
              "Ann\nhello\n");
}

TEST(IEJpegLosslessTransform, EdgeCases) {
    ScratchDir dir("jt-edges");
    const std::vector<std::string> sources = SourceJpegs(dir);
    const Bytes jpeg420 = ReadBytes(sources[0]);
    // A mirror trims the partial MCU column: 100 pixels of 4:2:0 become 96, and a second mirror gives
    // back the trimmed picture.
    const Bytes once = Transform(jpeg420, jtHorizFlip);
    EXPECT_EQ(PnmSize(Djpeg(dir, once)), "96x75");
    // After one mirror the picture is 96 wide, a whole number of MCUs, so a second mirror loses
    // nothing and equals cutting columns 0 to 95.
    EXPECT_EQ(Djpeg(dir, Transform(once, jtHorizFlip)),
              Djpeg(dir, Transform(jpeg420, jtCut, false, jcCopyNone, {0, 0, 95, 74})));
    // Four quarter turns of a picture of whole MCUs give back the same coefficients.
    RunCommand("convert -seed 9 -size 64x48 plasma:fractal " + dir / "w.ppm");
    RunCommand("cjpeg -sample 2x2 -outfile " + dir / "w.jpg " + dir / "w.ppm");
    Bytes turned = ReadBytes(dir / "w.jpg");
    for (int i = 0; i < 4; ++i)
        turned = Transform(turned, jtRotate90);
    // One turn swaps width and height.
    EXPECT_EQ(PnmSize(Djpeg(dir, Transform(ReadBytes(dir / "w.jpg"), jtRotate90))), "48x64");
    EXPECT_EQ(Djpeg(dir, turned), Djpeg(dir, ReadBytes(dir / "w.jpg")));
    // A code outside the table writes the picture untransformed.
    TMemoryStream in, out;
    Fill(in, jpeg420);
    bool aborting = false;
    TProgressRec p;
    p.Aborting = &aborting;
    // 8 lies past the seven codes mapped above; the abort flag staying false shows this is not
    // treated as a failure.
    IEJpegLosslessTransform(&in, &out, p, 8, false, jcCopyNone, {});
    EXPECT_FALSE(aborting);
    EXPECT_EQ(Djpeg(dir, Contents(out)), Djpeg(dir, jpeg420));
}

TEST(IEJpegLosslessTransform, FailuresSetTheAbortFlag) {
    ScratchDir dir("jt-fail");
    const Bytes jpeg = ReadBytes(SourceJpegs(dir)[0]);
    RunCommand("convert " + dir / "p.ppm" + " -colorspace CMYK " + dir / "cmyk.jpg");
    // A CMYK source cannot be turned grey, so this must fail.
    EXPECT_TRUE(Transform(ReadBytes(dir / "cmyk.jpg"), jtNone, true).empty()) << "grey from CMYK";
    EXPECT_TRUE(Transform(Bytes(200, 0x42), jtRotate90).empty()) << "no JPEG";
    EXPECT_TRUE(Transform(Bytes(jpeg.begin(), jpeg.begin() + 100), jtRotate90).empty()) << "header cut";
    Bytes huge = jpeg; // SOF0 declaring 60000 x 60000 pixels in a few kilobytes
    // In the frame header the marker, two length bytes and one precision byte come before the
    // height at +5 and the width at +7, both big-endian.
    const size_t sof = std::string(huge.begin(), huge.end()).find("\xFF\xC0");
    huge[sof + 5] = 0xEA, huge[sof + 6] = 0x60, huge[sof + 7] = 0xEA, huge[sof + 8] = 0x60;
    EXPECT_TRUE(Transform(huge, jtRotate90).empty()) << "declared size";

    TMemoryStream in, target;
    Fill(in, jpeg);
    iotest::FailingStream shortStream(&target, 500);
    EXPECT_FALSE(JpegLosslessTransformStream(&in, &shortStream, jtRotate90, false, jcCopyNone, {}));
    // The first run consumed the input, so it is rewound before the second wrapper is tried.
    in.SetPosition(0);
    iotest::FailingStream raising(&target, 500, true);
    EXPECT_FALSE(JpegLosslessTransformStream(&in, &raising, jtRotate90, false, jcCopyNone, {}));
}

// The file form writes a temporary file and renames it only on success, so it can transform a file in
// place and never leaves a partial destination.
TEST(JpegLosslessTransform, FilesGoThroughATemporaryFile) {
    ScratchDir dir("jt-files");
    const std::string source = SourceJpegs(dir)[0];
    const Bytes original = ReadBytes(source);
    const std::string copy = dir / "copy.jpg";
    WriteBytes(copy, original);
    // Source and destination are the same path, an in-place transform.
    ASSERT_TRUE(JpegLosslessTransform(copy, copy, jtRotate90, false, jcCopyNone, {}));
    EXPECT_EQ(ReadBytes(copy), Transform(original, jtRotate90));

    EXPECT_FALSE(
        JpegLosslessTransform(dir / "missing.jpg", dir / "out.jpg", jtRotate90, false, jcCopyNone, {}));
    // A missing source must not create the destination.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.jpg"));
    EXPECT_FALSE(
        JpegLosslessTransform(source, dir / "no/such/folder.jpg", jtRotate90, false, jcCopyNone, {}));
    EXPECT_FALSE(
        JpegLosslessTransform(source, source + "/under-a-file.jpg", jtRotate90, false, jcCopyNone, {}));

    WriteBytes(dir / "bad.jpg", Bytes(original.begin(), original.begin() + 100));
    WriteBytes(dir / "kept.jpg", {1, 2, 3});
    EXPECT_FALSE(JpegLosslessTransform(dir / "bad.jpg", dir / "kept.jpg", jtRotate90, false, jcCopyNone, {}));
    EXPECT_FALSE(JpegLosslessTransform(dir / "bad.jpg", dir / "new.jpg", jtRotate90, false, jcCopyNone, {}));
    // A failed transform leaves an existing destination unchanged and creates no new one.
    EXPECT_EQ(ReadBytes(dir / "kept.jpg"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.jpg"));
    // Any file whose name starts with a dot counts as a left-over temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left: " << entry.path();
}
