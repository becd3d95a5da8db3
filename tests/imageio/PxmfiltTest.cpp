/*
 * Tests the PNM codec: PXMReadStream, PXMWriteStream, PXMReplaceDescription and TryPXM. Read
 * decodes bytes once at construction, and Encode collects what the writer produced, so each test
 * works on plain byte vectors. Reader results are checked against netpbm and ImageMagick output
 * through ReadPnm, or against hand-worked pixel values. Header rewriting is checked byte for byte
 * on memory streams, including that the raster after the header is left unchanged. Abort cases
 * check the abort flag, and also check that the bitmap left behind stays bounded.
 */
#include "imageio/Pxmfilt.h"

#include <gtest/gtest.h>

#include <string>

#include "imageio/IOParamsVals.h"
#include "platform/rtl/Classes.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace codectest;
using namespace testpics;

namespace {

// One byte per character with no terminating NUL, so a text header can be joined directly to raw
// raster bytes with the operator below.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Takes the left side by value and appends to that copy, so neither argument is modified.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Decodes in its constructor; tests read the resulting bitmap, parameters, abort flag and progress
// from the members inherited from Decoded.
struct Read : Decoded {
    explicit Read(const Bytes& pnm) {
        Decode(pnm, [&](TStream* s, TProgressRec& p) { PXMReadStream(s, &Bitmap, Params, p, false); });
    }
};

// Returns the bytes the writer put out; when Aborting is given it receives the abort flag set
// during the write.
Bytes Encode(TIEBitmap& b, TIOParamsVals& params, bool* aborting = nullptr) {
    return Encoded([&](TStream* s, TProgressRec& p) { PXMWriteStream(s, &b, params, p); }, aborting);
}

// netpbm's own reading of a file, brought to maxval 255 (rounded) as a PPM.
Pnm Netpbm(const ScratchDir& dir, const std::string& file) {
    // pamdepth brings any maximum to 255 and ppmtoppm turns PBM and PGM into PPM, so every kind
    // compares as colour; stderr is dropped.
    RunCommand("pamdepth 255 " + file + " 2>/dev/null | ppmtoppm > " + dir / "ref.ppm");
    return ReadPnm(dir / "ref.ppm");
}

} // namespace

// Plain and raw files of every kind and of maximum values 255, 15, 100 and 65535, as netpbm and ImageMagick
// read them: exactly where the maximum divides 255, within one level (we truncate, they round) elsewhere.
TEST(PXMReadStream, LoadsNetpbmFilesAsNetpbmDoes) {
    // The grey and bilevel sources are derived from the same photo, so every case has the same
    // width.
    ScratchDir dir("pnm-kinds");
    const std::string photo = PhotoPpm(dir), grey = dir / "grey.pgm", bw = dir / "bw.pbm";
    RunCommand("ppmtopgm " + photo + " > " + grey);
    RunCommand("pgmtopbm -threshold " + grey + " > " + bw);
    // Tolerance is 1 only for maximums 100 and 65535, where the reader's truncation and the tools'
    // rounding can differ by one level.
    const struct {
        const char* what;
        std::string command; // makes dir/t.pnm
        int32_t bits, samples, tolerance;
    } cases[] = {
        {"P1", "pnmtoplainpnm " + bw, 1, 1, 0},
        {"P4", "cat " + bw, 1, 1, 0},
        {"P2 255", "pnmtoplainpnm " + grey, 8, 1, 0},
        {"P2 15", "pamdepth 15 " + grey + " | pnmtoplainpnm", 8, 1, 0},
        {"P5 255", "cat " + grey, 8, 1, 0},
        {"P5 15", "pamdepth 15 " + grey, 8, 1, 0},
        {"P5 100", "pamdepth 100 " + grey, 8, 1, 1},
        {"P5 65535", "pamdepth 65535 " + grey, 8, 1, 1},
        {"P3 255", "pnmtoplainpnm " + photo, 8, 3, 0},
        {"P3 65535", "pamdepth 65535 " + photo + " | pnmtoplainpnm", 8, 3, 1},
        {"P6 255", "cat " + photo, 8, 3, 0},
        {"P6 15", "pamdepth 15 " + photo, 8, 3, 0},
        {"P6 100", "pamdepth 100 " + photo, 8, 3, 1},
        {"P6 65535", "pamdepth 65535 " + photo, 8, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The braces group a piped command so its whole output goes to t.pnm and its stderr is
        // dropped.
        RunCommand("{ " + c.command + " 2>/dev/null; } > " + dir / "t.pnm");
        Read r(ReadBytes(dir / "t.pnm"));
        EXPECT_FALSE(r.Aborting);
        // Only the two bilevel kinds read as ie1g; grey files read as 24-bit RGB like colour ones.
        EXPECT_EQ(r.Bitmap.GetPixelFormat(), c.bits == 1 ? ie1g : ie24RGB);
        EXPECT_EQ(DifferentPixels(r.Bitmap, Netpbm(dir, dir / "t.pnm"), c.tolerance), 0);
        // ImageMagick gives a second reference, converted to 8-bit PPM and held to the same
        // tolerance.
        RunCommand("convert " + dir / "t.pnm" + " -depth 8 ppm:" + dir / "im.ppm");
        EXPECT_EQ(DifferentPixels(r.Bitmap, ReadPnm(dir / "im.ppm"), c.tolerance), 0);
        EXPECT_EQ(r.Params.BitsPerSample, c.bits);
        EXPECT_EQ(r.Params.SamplesPerPixel, c.samples);
        // 83 is the width of the picture PhotoPpm writes, which is kept by every conversion above.
        EXPECT_EQ(r.Params.Width, 83);
        // PNM carries no resolution, so the reader falls back to the system DPI.
        EXPECT_EQ(r.Params.DpiX, gSystemDPIX);
        EXPECT_EQ(r.LastPercent, 100);
    }
}

// Raw samples are scaled by the maximum like plain ones (15 gives 255 everywhere, not a dark picture);
// two-byte samples are big-endian.
TEST(PXMReadStream, RawSamplesAreScaledByTheirMaximum) {
    // Maximum 15 gives single-byte samples scaled by 255/15: 15 → 255, 0 → 0, 7 → 7*255/15 = 119.
    Read p5(Text("P5 3 2 15\n") + Bytes{15, 0, 7, 15, 15, 0});
    EXPECT_FALSE(p5.Aborting);
    EXPECT_EQ(p5.Bitmap.GetPixels(0, 0), CreateRGB(255, 255, 255));
    EXPECT_EQ(p5.Bitmap.GetPixels(1, 0), CreateRGB(0, 0, 0));
    EXPECT_EQ(p5.Bitmap.GetPixels(2, 0), CreateRGB(119, 119, 119));
    EXPECT_EQ(p5.Bitmap.GetPixels(1, 1), CreateRGB(255, 255, 255));
    // Maximum 1000 needs two bytes per sample, read big-endian: 0x03E8 = 1000 → 255, 0x01F4 = 500
    // → 127 (127.5 truncated), 4 → 1.
    Read p6(Text("P6 1 1 1000\n") + Bytes{0x03, 0xE8, 0x01, 0xF4, 0, 4});
    EXPECT_EQ(p6.Bitmap.GetPixels(0, 0), CreateRGB(255, 127, 1));
}

// Comments may stand between the header's words; their text, trimmed, goes to PXM_Comments. Plain
// digits read the same whatever separates them.
TEST(PXMReadStream, CommentsAndPlainLayouts) {
    // Three comments are collected; the first loses its surrounding blanks and tab. With maximum
    // 10, sample 5 gives 5*255/10 = 127.5, truncated to 127.
    Read p2(Text("P2\n#  made by hand \t\n3 # width\n1\n# max next\n10\n0 5 10\n"));
    EXPECT_FALSE(p2.Aborting);
    ASSERT_EQ(p2.Params.PXM_Comments->GetCount(), 3);
    EXPECT_EQ(p2.Params.PXM_Comments->Get(0), "made by hand");
    EXPECT_EQ(p2.Params.PXM_Comments->Get(1), "width");
    EXPECT_EQ(p2.Bitmap.GetPixels(1, 0), CreateRGB(127, 127, 127));
    EXPECT_EQ(p2.Bitmap.GetPixels(2, 0), CreateRGB(255, 255, 255));

    // Both files hold the digits 01100 then 10011: once packed, once spread over blanks, tabs, CR
    // LF and empty lines.
    Read tight(Text("P1 5 2 0110010011")), loose(Text("P1\n5 2\n0 1\t1\n0\r\n 0 1 0\n\n0 1 1"));
    for (Read* r : {&tight, &loose}) {
        EXPECT_FALSE(r->Aborting);
        ASSERT_EQ(r->Bitmap.GetPixelFormat(), ie1g);
        for (int32_t x = 0; x < 5; ++x) {
            // In P1 a 0 digit is white, and GetPixels_ie1g returns true for white, so row 0 is
            // true at x 0, 3 and 4.
            EXPECT_EQ(r->Bitmap.GetPixels_ie1g(x, 0), x == 0 || x >= 3) << x; // "0" is white
            EXPECT_EQ(r->Bitmap.GetPixels_ie1g(x, 1), x == 1 || x == 2) << x;
        }
    }
}

// The first header comment is replaced, or a comment added after the magic; raster bytes that look like
// header text (a "#", line breaks) are never touched, nor are the other comments.
TEST(PXMReplaceDescription, ReplacesOrAddsTheFirstCommentAndKeepsTheRest) {
    // The raster holds a '#', line breaks and a digit, so a rewrite that ran past the header into
    // the data would show up in the comparison.
    const Bytes raster{'#', '\n', 0xFF, '\r', '2', 0};
    const struct {
        const char* what;
        std::string header, text, expected;
    } cases[] = {
        {"replaced", "P6\n# old one\n# second\n1 2\n255\n", "new", "P6\n# new\n# second\n1 2\n255\n"},
        {"added", "P5\n3 1\n65535\n", "new", "P5\n# new\n3 1\n65535\n"},
        {"added after a tight magic", "P4 9 1\n", "new", "P4\n# new\n 9 1\n"},
        {"between width and height", "P2 3 #old\n 1 255\n", "new", "P2 3 # new\n 1 255\n"},
        {"before the magic", "#old\r\nP6\r\n1 1\r\n255\n", "new", "# new\r\nP6\r\n1 1\r\n255\n"},
        {"line breaks", "P6 1 1 255\n", "a\nb\rc", "P6\n# a b c\n 1 1 255\n"},
        {"emptied", "P6\n# old\n1 1 255\n", "", "P6\n# \n1 1 255\n"},
    };
    // With no comment present, a "# text" line goes right after the magic, and the separator that
    // followed the magic is kept after it, hence "P4\n# new\n 9 1\n". Line breaks inside the text
    // become spaces.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream s;
        Fill(s, Text(c.header) + raster);
        ASSERT_TRUE(PXMReplaceDescription(s, c.text));
        EXPECT_TRUE(Contents(s) == Text(c.expected) + raster) << std::string(c.expected);
    }
    // The rewritten header reads back with the new text as the first of two comments.
    Read described(Text("P6\n# new\n# second\n1 2\n255\n") + raster);
    ASSERT_EQ(described.Params.PXM_Comments->GetCount(), 2);
    EXPECT_EQ(described.Params.PXM_Comments->Get(0), "new");
}

TEST(PXMReplaceDescription, RefusesFilesThatAreNoPnmAndLeavesThem) {
    // Refused inputs: empty, another format, P7, a header without height, width 0 and a maximum
    // above 65535. Each must come back unchanged.
    for (const std::string text : {"", "GIF89a", "P7\n1 1 255\n", "P6 1", "P5 0 1 255\n", "P5 1 1 70000\n"}) {
        TMemoryStream s;
        Fill(s, Text(text));
        EXPECT_FALSE(PXMReplaceDescription(s, "new")) << text;
        EXPECT_TRUE(Contents(s) == Text(text)) << text;
    }
}

TEST(TryPXM, KnowsTheSixKindsAndLeavesThePosition) {
    const struct {
        std::string text;
        bool pnm;
    } cases[] = {{"P6\n3 2\n255\n", true},  {"# comment\nP1 1 1", true}, {"P4 8 1 ", true},
                 {"P7\n3 2\n255\n", false}, {"P5 0 2 255", false},       {"P5 -3 2 255", true},
                 {"P3 2", false},           {"GIF89a", false},           {"", false}};
    // Two bytes sit before the candidate, so TryPXM has to probe from the current position and
    // leave the stream there.
    for (const auto& c : cases) {
        TMemoryStream s;
        const Bytes b = Text("xy" + c.text);
        Fill(s, b);
        s.SetPosition(2);
        EXPECT_EQ(TryPXM(&s), c.pnm) << c.text;
        EXPECT_EQ(s.GetPosition(), 2);
    }
}

// Headers without a size or maximum, unknown kinds, data cut short and sizes the data can't hold set the
// abort flag; what was read stays and the rest is black.
TEST(PXMReadStream, BadFilesSetTheAbortFlag) {
    // 1000 x 1000 RGB needs 3,000,000 bytes, and only 1,500,000 are given. That is exactly 500
    // rows of 3000 bytes, so rows 0 to 499 read 200 and row 500 onward stays black.
    const std::string big = "P6 1000 1000 255\n";
    Bytes cut = Text(big) + Bytes(1500000, 200);
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {{"maximum 0", Text("P5 2 2 0\n") + Bytes(4, 0)},
                 {"maximum above 65535", Text("P5 1 1 70000\n") + Bytes(2, 0)},
                 {"no height", Text("P6 4")},
                 {"width 0 only", Text("P4 0 0")},
                 {"unknown kind", Text("P8 2 2 255\n") + Bytes(12, 0)},
                 {"100000 x 100000", Text("P6 100000 100000 255\n") + Bytes(100, 0)},
                 {"2147483647 square", Text("P6 2147483647 2147483647 255\n") + Bytes(100, 0)},
                 {"raw cut short", cut},
                 {"plain cut short", Text("P3 2 2 255 1 2 3 4 5")},
                 {"P1 cut short", Text("P1 3 3 010 1")},
                 {"empty", {}}};
    for (const auto& c : cases) {
        Read r(c.data);
        EXPECT_TRUE(r.Aborting) << c.what;
        // Even for the declared 100000 x 100000 and 2147483647-square pictures, the bitmap left
        // behind must not exceed one million pixels.
        EXPECT_LE(int64_t(r.Bitmap.GetWidth()) * r.Bitmap.GetHeight(), 1000000) << c.what;
    }
    Read r(cut);
    EXPECT_EQ(r.Bitmap.GetPixels(0, 0), CreateRGB(200, 200, 200));
    EXPECT_EQ(r.Bitmap.GetPixels(0, 499), CreateRGB(200, 200, 200));
    EXPECT_EQ(r.Bitmap.GetPixels(0, 500), CreateRGB(0, 0, 0));
    EXPECT_EQ(r.Bitmap.GetPixels(999, 999), CreateRGB(0, 0, 0));
}

// P4 for 1-bit pictures (and one bit asked of a colour picture), P5 with the 21-71-8 grey, P6 otherwise;
// netpbm reads each as we read it back. Comment lines go between the magic and the size.
TEST(PXMWriteStream, WritesTheThreeRawKindsWithComments) {
    // The kind follows the picture as well as the parameters: the 1-bit picture gives P4 even when
    // 8 bits and 3 samples are asked, and 5-bit samples still give P6.
    ScratchDir dir("pnm-write");
    TIEBitmap photo, mono, two;
    Photo(photo);
    OneBitPicture(mono);
    TwoColours(two);
    const struct {
        const char* what;
        TIEBitmap* picture;
        int32_t bits, samples;
        const char* magic;
    } cases[] = {{"colour", &photo, 8, 3, "P6"},
                 {"grey", &photo, 8, 1, "P5"},
                 {"1-bit", &mono, 8, 3, "P4"},
                 {"two colours as 1 bit", &two, 1, 1, "P4"},
                 {"odd samples", &photo, 5, 3, "P6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TIOParamsVals params;
        params.BitsPerSample = c.bits;
        params.SamplesPerPixel = c.samples;
        params.PXM_Comments->Add("first line");
        params.PXM_Comments->Add("second\nline");
        const Bytes file = Encode(*c.picture, params);
        const std::string w = std::to_string(c.picture->GetWidth()),
                          h = std::to_string(c.picture->GetHeight());
        // The expected header is magic, blank, newline and the two comment lines, the second with
        // its newline made a space, then the size. P4 has no maximum.
        const std::string header = std::string(c.magic) + " \n# first line\n\n# second line\n" + w + " " + h +
                                   (c.magic[1] == '4' ? "\n" : " 255\n");
        EXPECT_EQ(std::string(file.begin(), file.begin() + ptrdiff_t(header.size())), header);
        WriteBytes(dir / "t.pnm", file);
        Read back(file);
        EXPECT_FALSE(back.Aborting);
        // netpbm must read the written file the same way this reader reads it back.
        EXPECT_EQ(DifferentPixels(back.Bitmap, Netpbm(dir, dir / "t.pnm")), 0);
        ASSERT_EQ(back.Params.PXM_Comments->GetCount(), 2);
        EXPECT_EQ(back.Params.PXM_Comments->Get(1), "second line");
    }
    // The grey is (red 21 + green 71 + blue 8) / 100, truncated.
    TIEBitmap one;
    // 200*21 + 100*71 + 50*8 = 11700, divided by 100 gives grey 117.
    Fill24(one, 1, 1, [](int32_t, int32_t) { return CreateRGB(200, 100, 50); });
    TIOParamsVals grey;
    grey.BitsPerSample = 8;
    grey.SamplesPerPixel = 1;
    EXPECT_EQ(Encode(one, grey), (Text("P5 1 1 255\n") + Bytes{117}));
    TIEBitmap twoColours;
    // 0x30 is bits 0011 in the first four pixels: the darker colour (5, 20, 90) at x 2 and 3
    // becomes black, and the padding bits are 0.
    Fill24(twoColours, 4, 1,
           [](int32_t x, int32_t) { return x < 2 ? CreateRGB(250, 240, 10) : CreateRGB(5, 20, 90); });
    grey.BitsPerSample = 1;
    EXPECT_EQ(Encode(twoColours, grey), (Text("P4 4 1\n") + Bytes{0x30})); // the darker colour is black
}

TEST(PXMWriteStream, AShortWriteOrNoFittingKindSetsTheAbortFlag) {
    TIEBitmap photo;
    Photo(photo);
    TIOParamsVals params;
    bool aborting = false;
    // FailingStream stops the write after 1000 bytes; the writer must notice the short write and
    // raise the flag.
    Encoded(
        [&](TStream* s, TProgressRec& p) {
            iotest::FailingStream cut(s, 1000);
            PXMWriteStream(&cut, &photo, params, p);
        },
        &aborting);
    EXPECT_TRUE(aborting);
    // A 16-bit grey picture with 16 bits asked fits no kind the writer makes, so nothing is
    // written and the flag is set.
    TIEBitmap grey16;
    grey16.Allocate(2, 2, ie16g);
    params.BitsPerSample = 16;
    params.SamplesPerPixel = 1;
    aborting = false;
    EXPECT_TRUE(Encode(grey16, params, &aborting).empty());
    EXPECT_TRUE(aborting);
}
