/*
 * Tests IEJpegInjectIPTC, which copies a JPEG from one stream to another with an IPTC caption
 * placed in an APP13 segment. Inject builds a one-item list (record 2, dataset 120, the caption)
 * and returns the function's answer together with everything written to the output stream. The
 * helpers make a JPEG with cjpeg, build marker segments, swap out the APP0, and count byte
 * patterns. exiftool reads the caption back, and jpegtran with -copy none drops the other markers,
 * so its digest compares only the image data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imagecore/ieiptc.h"
#include "imageio/Jpegfilt.h"
#include "platform/rtl/Classes.h"
#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

struct Injected {
    bool Result;
    Bytes Out;
};

Injected Inject(const Bytes& in, const std::string& caption) {
    TMemoryStream src, dst;
    Fill(src, in);
    TIEIPTCInfoList iptc;
    iptc.AddStringItem(2, 120, caption);
    // The output stream is returned even on failure, so tests can check that nothing was written.
    const bool ok = IEJpegInjectIPTC(&src, &dst, &iptc);
    return {ok, Contents(dst)};
}

// A small photo-like JPEG made by cjpeg (JFIF APP0, no other APP segment).
std::string MakeJpeg(const ScratchDir& dir, const std::string& name) {
    TIEBitmap b;
    Fill24(b, 40, 24,
           [](int32_t x, int32_t y) { return CreateRGB(uint8_t(x * 6), uint8_t(y * 10), uint8_t(x ^ y)); });
    WritePpm(b, dir / (name + ".ppm"));
    // The JPEG is written under the given name, next to the PPM it comes from, and its path is
    // returned.
    RunCommand("cjpeg -quality 90 -outfile " + dir / name + " " + dir / (name + ".ppm"));
    return dir / name;
}

Bytes Segment(uint8_t marker, const Bytes& data) {
    // The length field counts its own two bytes: 4 data bytes give 00 06.
    Bytes s{0xFF, marker, uint8_t((data.size() + 2) >> 8), uint8_t(data.size() + 2)};
    s.insert(s.end(), data.begin(), data.end());
    return s;
}

// The JPEG with its APP0 removed and the given segments put right after the start of image.
Bytes WithSegments(const Bytes& jpeg, const std::vector<Bytes>& segments) {
    size_t app0End = 2;
    // An APP0 length covers its own two bytes, so the segment ends at 4 + length; e.g. length 16
    // ends at 20. Without an APP0 nothing is removed.
    if (jpeg[2] == 0xFF && jpeg[3] == 0xE0) app0End = 4 + (size_t(jpeg[4]) << 8 | jpeg[5]);
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    for (const Bytes& s : segments)
        out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), jpeg.begin() + ptrdiff_t(app0End), jpeg.end());
    return out;
}

std::string Caption(const std::string& file) {
    return RunCommand("exiftool -s3 -IPTC:Caption-Abstract " + file);
}

std::string EntropyDigest(const std::string& file) {
    return RunCommand("jpegtran -copy none " + file + " | md5sum");
}

size_t Count(const Bytes& b, const Bytes& what) {
    size_t n = 0;
    // Advancing one byte past each match counts overlapping occurrences too.
    for (auto it = b.begin(); (it = std::search(it, b.end(), what.begin(), what.end())) != b.end(); ++it)
        ++n;
    return n;
}

} // namespace

TEST(IEJpegInjectIPTC, WritesACaptionThatExiftoolReadsWithoutReencoding) {
    ScratchDir dir("inject-caption");
    const std::string jpg = MakeJpeg(dir, "a.jpg");
    const Bytes original = ReadBytes(jpg);
    const auto r = Inject(original, "Hi");
    ASSERT_TRUE(r.Result);
    const std::string out = dir / "out.jpg";
    WriteBytes(out, r.Out);
    EXPECT_EQ(Caption(out), "Hi\n");
    // Equal digests show that the image data was copied and not re-encoded.
    EXPECT_EQ(EntropyDigest(out), EntropyDigest(jpg));
    // Right after the JFIF APP0, which stays first.
    const size_t app0End = 4 + (size_t(original[4]) << 8 | original[5]);
    // The original bytes up to the end of the APP0 must come through unchanged, with the APP13
    // marker right after them.
    EXPECT_TRUE(std::equal(original.begin(), original.begin() + ptrdiff_t(app0End), r.Out.begin()));
    EXPECT_EQ(r.Out[app0End], 0xFF);
    EXPECT_EQ(r.Out[app0End + 1], 0xED);
}

// An APP13 holding Photoshop's resolution resource before the IPTC records, and EXIF written by
// exiftool: the injection replaces the IPTC records only, and drops a second APP13.
TEST(IEJpegInjectIPTC, KeepsExifAndTheOtherImageResourcesOfTheFirstApp13) {
    ScratchDir dir("inject-keep");
    const std::string jpg = MakeJpeg(dir, "a.jpg");
    RunCommand("exiftool -q -overwrite_original -EXIF:Artist=Ann " + jpg);
    TIEIPTCInfoList old;
    old.AddStringItem(2, 25, "old");
    old.AddStringItem(2, 120, "Old");
    // The IPTC list's standard buffer gives the 14-byte header that the new APP13 reuses; its IPTC
    // records follow the resolution resource.
    const Bytes iptc = old.SaveToStandardBuffer();
    // Resource 0x03ED: 300 dpi (16.16 fixed point) in both directions.
    Bytes app13(iptc.begin(), iptc.begin() + 14);
    const Bytes resolution{'8', 'B', 'I', 'M', 0x03, 0xED, 0,    0,    0, 0, 0, 16, 0x01, 0x2C,
                           0,   0,   0,   1,   0,    1,    0x01, 0x2C, 0, 0, 0, 1,  0,    1};
    app13.insert(app13.end(), resolution.begin(), resolution.end());
    app13.insert(app13.end(), iptc.begin() + 14, iptc.end());
    // The stray segment carries only the 14-byte header, making a second, empty APP13.
    const Bytes stray = Segment(0xED, Bytes(iptc.begin(), iptc.begin() + 14));
    Bytes input = ReadBytes(jpg);
    // The first APP13 after the EXIF APP1, the second one before the quantisation tables.
    const Bytes dqt{0xFF, 0xDB};
    input.insert(std::search(input.begin(), input.end(), dqt.begin(), dqt.end()), stray.begin(), stray.end());
    const Bytes exifMarker{0xFF, 0xE1};
    auto at = std::search(input.begin(), input.end(), exifMarker.begin(), exifMarker.end());
    ASSERT_NE(at, input.end());
    // Skips the APP1: two marker bytes plus its length, which counts the length field itself.
    at += 2 + (size_t(at[2]) << 8 | at[3]);
    const Bytes first = Segment(0xED, app13);
    input.insert(at, first.begin(), first.end());
    WriteBytes(dir / "in.jpg", input);
    // The input must show the resolution and the old keyword before injection; afterwards the
    // keyword is gone and the resolution remains.
    ASSERT_EQ(RunCommand("exiftool -s3 -Photoshop:XResolution -IPTC:Keywords " + dir / "in.jpg"),
              "300\nold\n");

    const auto r = Inject(input, "Hi");
    ASSERT_TRUE(r.Result);
    const std::string out = dir / "out.jpg";
    WriteBytes(out, r.Out);
    EXPECT_EQ(Caption(out), "Hi\n");
    EXPECT_EQ(RunCommand("exiftool -s3 -EXIF:Artist -Photoshop:XResolution -IPTC:Keywords " + out),
              "Ann\n300\n");
    // Only one APP13 marker may remain in the output.
    EXPECT_EQ(Count(r.Out, {0xFF, 0xED}), 1u);
    EXPECT_EQ(EntropyDigest(out), EntropyDigest(jpg));
}

TEST(IEJpegInjectIPTC, PutsTheBlockAfterTheStartOfImageWhenThereIsNoApplicationSegment) {
    ScratchDir dir("inject-bare");
    // Passing no segments removes the APP0, leaving no application segment at all.
    const Bytes bare = WithSegments(ReadBytes(MakeJpeg(dir, "a.jpg")), {});
    const auto r = Inject(bare, "Bare");
    ASSERT_TRUE(r.Result);
    EXPECT_EQ(Bytes(r.Out.begin(), r.Out.begin() + 4), (Bytes{0xFF, 0xD8, 0xFF, 0xED}));
    WriteBytes(dir / "out.jpg", r.Out);
    EXPECT_EQ(Caption(dir / "out.jpg"), "Bare\n");
}

// An APP1 alone: the block goes right before it.
TEST(IEJpegInjectIPTC, PutsTheBlockBeforeAnApp1) {
    ScratchDir dir("inject-app1");
    const Bytes app1 = Segment(0xE1, {'X', 'M', 'P', 0});
    const auto r = Inject(WithSegments(ReadBytes(MakeJpeg(dir, "a.jpg")), {app1}), "x");
    ASSERT_TRUE(r.Result);
    EXPECT_EQ(r.Out[3], 0xED);
    // The APP1 must start right after the APP13: 2 bytes of start of image, 2 of marker, then the
    // APP13 length.
    EXPECT_EQ(std::search(r.Out.begin(), r.Out.end(), app1.begin(), app1.end()) - r.Out.begin(),
              ptrdiff_t(4 + r.Out[4] * 256 + r.Out[5]));
}

TEST(IEJpegInjectIPTC, RefusesStreamsThatAreNoMarkerStreamWritingNothing) {
    ScratchDir dir("inject-refuse");
    const Bytes jpeg = ReadBytes(MakeJpeg(dir, "a.jpg"));
    const struct {
        const char* what;
        Bytes input;
    } cases[] = {
        {"segment length below 2", WithSegments(jpeg, {{0xFF, 0xE2, 0x00, 0x01}})},
        {"fill byte FF before a marker", WithSegments(jpeg, {{0xFF, 0xFF, 0xE2, 0x00, 0x02}})},
        {"marker code 02 to BF", WithSegments(jpeg, {{0xFF, 0x80, 0x00, 0x02}})},
    };
    for (const auto& c : cases) {
        const auto r = Inject(c.input, "x");
        EXPECT_FALSE(r.Result) << c.what;
        EXPECT_TRUE(r.Out.empty()) << c.what;
    }
}

TEST(IEJpegInjectIPTC, RefusesABlockLargerThanOneSegment) {
    ScratchDir dir("inject-large");
    const Bytes jpeg = ReadBytes(MakeJpeg(dir, "a.jpg"));
    // 26 header bytes, a 9-byte record header and the caption, padded to an even size: 65,532 bytes
    // fit in a segment, one more byte makes 65,534.
    EXPECT_TRUE(Inject(jpeg, std::string(65532 - 35, 'x')).Result);
    // The first call succeeds; one more caption byte must be refused with nothing written.
    const auto r = Inject(jpeg, std::string(65533 - 35, 'x'));
    EXPECT_FALSE(r.Result);
    EXPECT_TRUE(r.Out.empty());
}

// No SOI, no application segment: a full copy, answered false.
TEST(IEJpegInjectIPTC, AStreamWithoutAnyPlaceForTheBlockIsCopiedAndAnsweredFalse) {
    // The bytes hold no start of image, and their FF 00 is not a marker.
    const Bytes junk{'a', 'b', 0xFF, 0x00, 'c'};
    const auto r = Inject(junk, "x");
    EXPECT_FALSE(r.Result);
    EXPECT_EQ(r.Out, junk);
}
