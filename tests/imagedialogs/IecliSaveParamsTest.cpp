// iecli save-params end to end: the save-parameters dialog opened by DoPreviews and driven as a person
// would; the pages it shows, the sizes and result pictures of its previews against the reference tools
// and the files written, the rules its controls follow, the lock, Apply and Cancel, and its captions.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/imagecore/ExternalTools.h"

using imagecore_test::Iecli;
using imagecore_test::SamePixels;
using imagecore_test::Shell;
using imagecore_test::TempPath;

namespace {

// Reads the whole file in 4096-byte chunks, appending only the n bytes each fread returned; a file
// that cannot be opened gives an empty string and no error, so the caller then finds no values.
std::string ReadText(const std::string& Path) {
    std::string text;
    if (std::FILE* f = std::fopen(Path.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The Name=value lines the command prints (the first of each name).
std::map<std::string, std::string> SaveParams(const std::string& Arguments) {
    // Runs the command with stdout captured in a temporary file and stderr dropped; a non-zero
    // exit is recorded as a failure without stopping the test, and whatever was printed is still
    // parsed.
    const std::string out = TempPath("save_params.txt");
    EXPECT_EQ(Shell(Iecli() + " save-params " + Arguments + " > " + out + " 2>/dev/null"), 0) << Arguments;
    std::map<std::string, std::string> values;
    std::string text = ReadText(out);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line with no trailing newline is still taken in.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        // Lines are split at the first '=', so "nested= cells=2" gives the name "nested" and the
        // value " cells=2", leading blank included; lines with no '=' are skipped, and emplace
        // leaves an existing name alone, which keeps the first value.
        if (eq != std::string::npos) values.emplace(line.substr(0, eq), line.substr(eq + 1));
        start = end + 1;
    }
    return values;
}

// Returns -1 when stat fails, so a file that was never written cannot match an expected size.
int64_t FileSize(const std::string& Path) {
    struct stat s {};
    return stat(Path.c_str(), &s) == 0 ? int64_t(s.st_size) : -1;
}

// '%k' makes identify print the number of distinct colours; atoi turns empty or failed output into
// 0.
int32_t Colours(const std::string& Path) {
    const std::string out = TempPath("colours.txt");
    EXPECT_EQ(Shell("identify-im6.q16 -format '%k' " + Path + " > " + out), 0);
    return std::atoi(ReadText(out).c_str());
}

// A 120 x 80 picture of many colours.
std::string Picture() {
    const std::string p = TempPath("p.ppm");
    EXPECT_EQ(Shell("convert-im6.q16 -size 120x80 plasma:fractal -seed 7 -depth 8 " + p + " 2>/dev/null"), 0);
    return p;
}

} // namespace

TEST(IecliSaveParams, JpegPreviewIsTheFileTheWriterWritesAndDecodesAsDjpegDoes) {
    const std::string p = Picture(), o = TempPath("o.jpg"), r = TempPath("r.ppm");
    auto v = SaveParams(p + " --pages jpeg --full --lock --do Edit22=75 --ok --save " + o + " --dump-result " + r);
    // The "compressed" figure the dialog reports must equal the byte size of the file actually
    // saved.
    EXPECT_EQ(v["compressed"], std::to_string(FileSize(o)) + " bytes");
    EXPECT_EQ(v["JPEG_Quality"], "75");
    const std::string decoded = TempPath("d.ppm"), reference = TempPath("c.ppm");
    ASSERT_EQ(Shell("djpeg -ppm " + o + " > " + decoded), 0);
    // The reference is the same picture put through cjpeg at quality 75 and decoded, so equal
    // pixels tie the writer to libjpeg's own encoder at that quality.
    ASSERT_EQ(Shell("cjpeg -quality 75 " + p + " | djpeg -ppm > " + reference), 0);
    EXPECT_TRUE(SamePixels(decoded, r));
    EXPECT_TRUE(SamePixels(decoded, reference));
}

TEST(IecliSaveParams, BmpAtSixteenColoursWritesFourBitsAndReducesTheResult) {
    const std::string p = Picture(), o = TempPath("o.bmp"), r = TempPath("r.ppm");
    auto v = SaveParams(p + " --pages bmp --do ComboBox7=16 --lock --ok --save " + o + " --dump-result " + r);
    // A 4-bit BMP: 14 bytes of file header, 40 of info header and 16 palette entries of 4 bytes
    // make 118; each row is 4 × 120 = 480 bits, padded to (480 + 31) / 32 = 15 words of 4 bytes,
    // so 60 bytes × 80 rows = 4800 and 4918 in all.
    const int64_t expected = 118 + 80 * ((4 * 120 + 31) / 32) * 4;
    EXPECT_EQ(FileSize(o), expected);
    EXPECT_EQ(v["compressed"], std::to_string(expected) + " bytes");
    EXPECT_LE(Colours(r), 16);
    EXPECT_EQ(v["BitsPerSample"], "4");
    EXPECT_EQ(v["SamplesPerPixel"], "1");
    // "16M" changes no pixel.
    SaveParams(p + " --pages bmp --do ComboBox7=16M --lock --cancel --dump-result " + r);
    EXPECT_TRUE(SamePixels(p, r));
}

TEST(IecliSaveParams, PagesShownByTheSetAndTheMode) {
    const std::string p = Picture(), jpeg = TempPath("p.jpg");
    ASSERT_EQ(Shell("cjpeg " + p + " > " + jpeg), 0);
    // For a PPM source, "auto" reports shown=0 and DoPreviews=0.
    auto v = SaveParams(p + " --pages auto --ok");
    EXPECT_EQ(v["shown"], "0");
    EXPECT_EQ(v["DoPreviews"], "0");
    EXPECT_EQ(SaveParams(jpeg + " --pages auto --ok")["pages"], "TabSheetJPEG2");
    // With --full a JPEG source is shown on TabSheetJPEG1 instead of TabSheetJPEG2.
    EXPECT_EQ(SaveParams(jpeg + " --pages auto --full --ok")["pages"], "TabSheetJPEG1");
    v = SaveParams(p + " --pages all --ok");
    EXPECT_EQ(v["pages"], "TabSheetJPEG2,TabSheetTIFF2,TabSheetGIF2,TabSheetBMP1,TabSheetPCX1,TabSheetPNG1,"
                          "TabSheetTGA1,TabSheetJ20001");
    EXPECT_EQ(v["active"], "TabSheetJPEG2");
    const std::string o = TempPath("none.jpg");
    // With "none" the dialog is shown (shown=1) but has no pages and no active page.
    v = SaveParams(p + " --pages none --ok --save " + o);
    EXPECT_EQ(v["shown"], "1");
    EXPECT_EQ(v["pages"], "");
    EXPECT_EQ(v["active"], "");
}

TEST(IecliSaveParams, OriginalSizeOfTwentyFourAndOneBitPictures) {
    const std::string rgb = TempPath("s.ppm"), bw = TempPath("s.pbm");
    ASSERT_EQ(Shell("convert-im6.q16 -size 100x10 xc:red -depth 8 " + rgb), 0);
    ASSERT_EQ(Shell("convert-im6.q16 -size 100x10 pattern:checkerboard -monochrome " + bw), 0);
    // The uncompressed size counts rows padded to 4 bytes: 100 × 3 = 300 bytes × 10 rows = 3000;
    // 100 one-bit pixels are 13 bytes, padded to 16, × 10 = 160.
    EXPECT_EQ(SaveParams(rgb + " --pages bmp --ok")["original"], "3000 bytes");
    EXPECT_EQ(SaveParams(bw + " --pages bmp --ok")["original"], "160 bytes");
}

TEST(IecliSaveParams, ResultLooksByFormatAndTheirPalettes) {
    const std::string p = Picture(), r = TempPath("r.ppm");
    // CMYK TIFF keeps the result's pixels equal to the source, with 4 samples of 8 bits.
    auto v = SaveParams(p + " --pages tiff --full --lock --do ComboBox3=CMYK --ok --dump-result " + r);
    EXPECT_TRUE(SamePixels(p, r));
    EXPECT_EQ(v["BitsPerSample"], "8");
    EXPECT_EQ(v["SamplesPerPixel"], "4");

    v = SaveParams(p + " --pages tiff --full --lock --do ComboBox4=256 --do ComboBox3=RGBPALETTE --cancel --dump-result " + r);
    EXPECT_LE(Colours(r), 256);
    EXPECT_EQ(v["preview_palette"], "256");

    v = SaveParams(p + " --pages gif --full --lock --do ComboBox5=B/W --do Panel3:click --do CheckBox4:click "
                "--do Panel3:click --cancel --dump-result " + r);
    EXPECT_LE(Colours(r), 2);
    EXPECT_EQ(v["nested"], " cells=2");

    // No "nested" line is printed here, so the count of that name is 0.
    v = SaveParams(p + " --pages png --lock --do ComboBox10=16M --do Panel1:click --cancel --full");
    EXPECT_EQ(v["preview_palette"], "0");
    EXPECT_EQ(v["color_dialogs"], "1");
    EXPECT_EQ(v.count("nested"), 0u);
}

// The control rules, each as the command prints them after OK.
TEST(IecliSaveParams, ControlRules) {
    const std::string p = Picture();
    // Each case is run with --ok appended and compared only on the names it lists: a non-numeric
    // quality gives 50, a non-numeric rate gives 1, TrackBar1 at 250 gives a rate of 0.25, and
    // choosing 256 colours after CCITT1D returns TIFF to uncompressed.
    struct Case {
        const char* arguments;
        std::vector<std::pair<const char*, const char*>> expected;
    } cases[] = {
        {"--pages jpeg --full --do Edit22=x", {{"JPEG_Quality", "50"}}},
        {"--pages jpeg --do Edit16=x", {{"JPEG_Quality", "50"}}},
        {"--pages j2000 --do Edit15=x", {{"J2000_Rate", "1"}}},
        {"--pages j2000 --full --do TrackBar1=250", {{"J2000_Rate", "0.25"}}},
        {"--pages bmp --do ComboBox7=16M (32bit)", {{"BitsPerSample", "8"}, {"SamplesPerPixel", "3"}}},
        {"--pages tiff --do ComboBox16=CCITT1D",
         {{"TIFF_Compression", "ioTIFF_CCITT1D"}, {"BitsPerSample", "1"}, {"TIFF_PhotometInterpret", "ioTIFF_BLACKISZERO"}}},
        {"--pages tiff --do ComboBox16=CCITT1D --do ComboBox17=256",
         {{"TIFF_Compression", "ioTIFF_UNCOMPRESSED"}, {"BitsPerSample", "8"}, {"SamplesPerPixel", "1"}}},
        {"--pages gif --full --do ComboBox5=16", {{"BitsPerSample", "4"}, {"SamplesPerPixel", "3"}}},
        {"--pages gif,tiff --full --do PageControl1=TabSheetGIF1 --do ComboBox5=16 --do PageControl1=TabSheetTIFF1 "
         "--do PageControl1=TabSheetGIF1",
         {{"BitsPerSample", "8"}}},
        {"--pages pcx --do ComboBox8=UNCOMPRESSED --do ComboBox9=B/W",
         {{"PCX_Compression", "ioPCX_UNCOMPRESSED"}, {"BitsPerSample", "1"}}},
    };
    // operator[] yields an empty string for a name that was not printed, so a missing line shows
    // up as a mismatch against "".
    for (const Case& c : cases) {
        std::string arguments = c.arguments;
        // A list item with a blank is one argument.
        if (arguments.find("16M (32bit)") != std::string::npos)
            arguments.replace(arguments.find("16M (32bit)"), 11, "'16M (32bit)'");
        auto v = SaveParams(p + " " + arguments + " --ok");
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(v[name], value) << c.arguments << ": " << name;
    }
}

// With the lock up the result view keeps its picture until Preview; with it down each change previews.
TEST(IecliSaveParams, LockPreviewAndApply) {
    const std::string p = Picture(), before = TempPath("before.ppm"), after = TempPath("after.ppm");
    // Without --lock, choosing B/W leaves the result view unchanged; only Button3 or --lock makes
    // the dumped result at most two colours.
    SaveParams(p + " --pages bmp --cancel --dump-result " + before);
    SaveParams(p + " --pages bmp --do ComboBox7=B/W --cancel --dump-result " + after);
    EXPECT_TRUE(SamePixels(before, after));
    auto v = SaveParams(p + " --pages bmp --do ComboBox7=B/W --do Button3:click --cancel --dump-result " + after);
    EXPECT_LE(Colours(after), 2);
    v = SaveParams(p + " --pages bmp --lock --do ComboBox7=B/W --cancel --dump-result " + after);
    EXPECT_LE(Colours(after), 2);

    // Apply writes and stays open; Cancel then writes nothing more; Cancel alone writes nothing.
    v = SaveParams(p + " --pages bmp --apply-button --do ComboBox7=B/W --apply");
    EXPECT_EQ(v["BitsPerSample"], "1");
    EXPECT_EQ(v["DoPreviews"], "0");
    v = SaveParams(p + " --pages bmp --do ComboBox7=B/W --cancel");
    EXPECT_EQ(v["BitsPerSample"], "8");
}

TEST(IecliSaveParams, EnglishCaptionsAndThePaletteDialogsCancelButton) {
    const std::string p = Picture();
    // Panel4 opens the palette dialog, whose cancel button caption is reported as nested_button.
    auto v = SaveParams(p + " --pages gif --full --lock --language english --texts --do ComboBox5=B/W --do Panel4:click --cancel");
    EXPECT_EQ(v["caption"], "Parameters Preview");
    EXPECT_EQ(v["Label1"], "Original:");
    EXPECT_EQ(v["Label2"], "Result:");
    EXPECT_EQ(v["CheckBox6"], "Interlaced");
    EXPECT_EQ(v["CheckBox5"], "Interlaced:");
    EXPECT_EQ(v["SpeedButton1.Hint"], "Lock preview");
    EXPECT_EQ(v["nested_button"], "&Cancel");
}

TEST(IecliSaveParams, BadArgumentsAndUnknownComponents) {
    const std::string p = Picture();
    for (const char* arguments : {"", "--ok", "x.ppm", " --pages jpg --ok", " --do Edit22 --ok", " --ok --cancel"}) {
        // An entry beginning with a blank gets the picture path put in front of it; the others run
        // as they are, with no picture or with a file name of their own.
        const std::string a = std::string(arguments).empty() || arguments[0] != ' ' ? arguments : p + arguments;
        EXPECT_NE(Shell(Iecli() + " save-params " + a + " > /dev/null 2>&1"), 0) << arguments;
    }
    // An action on a component the dialog does not have, or does not show, is an error, and the dialog
    // is closed all the same.
    EXPECT_NE(Shell(Iecli() + " save-params " + p + " --pages bmp --do Nothing:click --ok > /dev/null 2>&1"), 0);
    // Edit22 is on the JPEG page, which --pages bmp does not show, so acting on it must fail.
    EXPECT_NE(Shell(Iecli() + " save-params " + p + " --pages bmp --do Edit22=5 --ok > /dev/null 2>&1"), 0);
    // "17" is not an item of ComboBox7, so selecting it must fail.
    EXPECT_NE(Shell(Iecli() + " save-params " + p + " --pages bmp --do ComboBox7=17 --ok > /dev/null 2>&1"), 0);
}
