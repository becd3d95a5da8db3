// iecli proc and flt against ImageMagick on two plasma pictures, and the selections, undo and outputs
// of the harness.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "tests/imageview/ViewFixtures.h"
#include "tools/iecli/Ppm.h"
#include "tests/TestPaths.h"

using viewtest::DifferentPixels;
using viewtest::Iecli;
using viewtest::Shell;
using viewtest::TempPath;

namespace {

// The output of a command line (standard output only).
std::string Output(const std::string& Command) {
    // A failing command yields "<failed>" rather than partial text, so comparisons against the
    // expected output fail. Standard error is not captured.
    const std::string out = TempPath("out.txt");
    if (Shell(Command + " > " + out) != 0) return "<failed>";
    std::ifstream f(out);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The two fixtures of the comparisons, made once per run.
const std::string& Plasma(uint32_t Seed) {
    // Caches one path per seed for the whole process. The returned reference points into the map,
    // and std::map insertions never invalidate references to existing elements.
    static std::map<uint32_t, std::string> made;
    auto it = made.find(Seed);
    if (it != made.end()) return it->second;
    const std::string path = TempPath("plasma" + std::to_string(Seed) + ".ppm");
    EXPECT_EQ(Shell("convert-im6.q16 -seed " + std::to_string(Seed) +
                    " -size 400x300 plasma:fractal -depth 8 " + path),
              0);
    return made[Seed] = path;
}
// P and Q are two different plasmas (seeds 7 and 9), used wherever two pictures are compared or
// merged.
const std::string& P() { return Plasma(7); }
const std::string& Q() { return Plasma(9); }

std::string Proc(const std::string& Arguments) { return Iecli() + " proc " + Arguments; }

// A metric of compare-im6 (written on its standard error) between two pictures.
double Metric(const std::string& Name, const std::string& a, const std::string& b) {
    // compare writes its metric on standard error and exits non-zero when the pictures differ, so
    // the exit status is ignored. The first number of the output is read. -1 remains if nothing
    // could be read.
    const std::string out = TempPath("metric1.txt");
    Shell("compare-im6.q16 -metric " + Name + " " + a + " " + b + " null: 2>" + out);
    std::ifstream f(out);
    double v = -1;
    f >> v;
    return v;
}

// ImageMagick's peak absolute error on its 16-bit scale.
double PeakError(const std::string& a, const std::string& b) { return Metric("PAE", a, b); }

// Sizes and channel counts must match as well as the bytes, so a bilevel file never equals an RGB
// one.
bool SameSamples(const std::string& a, const std::string& b) {
    const iecli::RawImage x = iecli::ReadPnm(a), y = iecli::ReadPnm(b);
    return x.width == y.width && x.height == y.height && x.channels == y.channels && x.pixels == y.pixels;
}

// "name: value (normalised)" lines of compare -verbose for the three colour channels.
std::map<std::string, std::pair<double, double>> ChannelDistortion(const std::string& Metric) {
    // Only lines that start with four spaces and a channel name are read. rfind(key, 0) == 0 is a
    // starts-with test. Each value is paired with the normalised figure in parentheses.
    const std::string out = TempPath("metric.txt");
    Shell("compare-im6.q16 -verbose -metric " + Metric + " " + P() + " " + Q() + " null: 2>" + out);
    std::ifstream f(out);
    std::map<std::string, std::pair<double, double>> values;
    for (std::string line; std::getline(f, line);) {
        for (const char* channel : {"red", "green", "blue"}) {
            const std::string key = std::string("    ") + channel + ": ";
            if (line.rfind(key, 0) != 0) continue;
            double v = 0, normalised = 0;
            std::sscanf(line.c_str() + key.size(), "%lf (%lf)", &v, &normalised);
            values[channel] = {v, normalised};
        }
    }
    return values;
}

// Reads "key=value" lines into numbers. Lines without '=' are skipped, while a value that is not a
// number makes std::stod throw.
std::map<std::string, double> KeyValues(const std::string& Text) {
    std::map<std::string, double> values;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);)
        if (const size_t eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = std::stod(line.substr(eq + 1));
    return values;
}

} // namespace

// Correlate applies the kernel unflipped, which matters for the asymmetric emboss. scale=1 keeps
// the raw weights, and edge virtual pixels repeat the border samples.
TEST(IecliProc, FilterPresetsEqualImageMagicksCorrelation) {
    const std::pair<const char*, const char*> presets[] = {{"fpHighPass2", "-1,-1,-1,-1,9,-1,-1,-1,-1"},
                                                           {"fpEdge", "1,1,1,1,-8,1,1,1,1"},
                                                           {"fpEmboss", "-1,0,1,-1,1,1,-1,0,1"},
                                                           {"fpHighPass1", "0,-1,0,-1,5,-1,0,-1,0"},
                                                           {"fpHighPass3", "1,-2,1,-2,5,-2,1,-2,1"}};
    const std::string ours = TempPath("o.ppm"), ref = TempPath("ref.ppm");
    for (const auto& [preset, kernel] : presets) {
        ASSERT_EQ(Shell(Proc(P() + " " + ours + " ApplyFilterPreset " + preset)), 0);
        ASSERT_EQ(Shell("convert-im6.q16 " + P() +
                        " -virtual-pixel edge -define convolve:scale=1 -morphology Correlate '3x3:" + kernel +
                        "' " + ref),
                  0);
        EXPECT_EQ(DifferentPixels(ours, ref), "0") << preset;
    }
}

TEST(IecliFlt, SavesLoadsAndRefusesOtherFiles) {
    const std::string f = TempPath("f.flt");
    ASSERT_EQ(Shell(Iecli() + " flt save " + f + " 1 2 3 4 5 6 7 8 9 0"), 0);
    // The dump shows 3 leading bytes, then ten 4-byte little-endian integers (1 to 9, then 0): 3 +
    // 40 = 43 bytes in all.
    EXPECT_EQ(
        Output("od -An -tx1 -w43 " + f),
        " 01 03 03 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 05 00 00 00 06 00 00 00 07 00 00 00 08 00 "
        "00 00 09 00 00 00 00 00 00 00\n");
    EXPECT_EQ(Output(Iecli() + " flt load " + f), "1 2 3 4 5 6 7 8 9 0\n");
    const std::string bad = TempPath("bad.flt"), err = TempPath("err.txt");
    // Two broken files are made. The first has three different leading bytes in front of the valid
    // file, cut back to 43 bytes. The second is the valid file cut to 42 bytes. Both must fail
    // with the same message.
    for (const std::string& make : {"printf '\\001\\003\\004' | cat - " + f + " | head -c 43 > " + bad,
                                    "head -c 42 " + f + " > " + bad}) {
        ASSERT_EQ(Shell(make), 0);
        EXPECT_EQ(Shell(Iecli() + " flt load " + bad + " 2>" + err), 1 << 8) << make;
        EXPECT_NE(Output("cat " + err).find("is not a filter file"), std::string::npos);
    }
}

TEST(IecliProc, PointOperationsEqualImageMagick) {
    const std::string ours = TempPath("o.ppm"), ref = TempPath("ref.ppm");
    // Grey is floor((21 R + 71 G + 8 B) / 100 + 0.001) on 8-bit values. The 0.001 guards against
    // exact integers that floating point computes just below their true value.
    const std::string grey = "-fx \"floor((255*r*21+255*g*71+255*b*8)/100+0.001)/255\"";
    struct Case {
        std::string operation, reference;
    } cases[] = {
        {"ConvertToGray", grey},
        {"Negative", "-negate"},
        {"IntensityRGBall 40 0 -300",
         "-channel R -evaluate Add 10280 -channel B -evaluate Subtract 77100 +channel"},
        {"GammaCorrect 2.0 iecRed", "-channel R -gamma 2 +channel"},
        {"ConvertToBWThreshold 128", grey + " -threshold 32767.5"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Shell(Proc(P() + " " + ours + " " + c.operation)), 0);
        ASSERT_EQ(Shell("convert-im6.q16 " + P() + " " + c.reference + " " + ref), 0);
        EXPECT_EQ(DifferentPixels(ours, ref), "0") << c.operation;
    }
    ASSERT_EQ(Shell(Proc(P() + " " + ours + " GetRGBChannel 2")), 0);
    ASSERT_EQ(Shell("convert-im6.q16 " + P() + " -channel R -separate " + ref), 0);
    EXPECT_EQ(DifferentPixels(ours, ref), "0") << "GetRGBChannel 2";
    // ImageMagick rounds halves up, we to even: within one level.
    for (const char* percent : {"50", "30"}) {
        ASSERT_EQ(Shell(Proc(P() + " " + ours + " Merge " + Q() + " " + percent)), 0);
        ASSERT_EQ(Shell("convert-im6.q16 " + Q() + " " + P() +
                        " -compose blend -define compose:args=" + percent + " -composite " + ref),
                  0);
        // 257 on the 16-bit scale is exactly one 8-bit level.
        EXPECT_LE(PeakError(ours, ref), 257) << percent;
    }
}

TEST(IecliProc, GammaMapEqualsImageMagicksOverAllLevels) {
    const std::string ramp = TempPath("ramp.ppm"), ours = TempPath("o.ppm"), ref = TempPath("ref.ppm");
    {
        // The file is closed at the end of this block, so the ramp is complete before proc reads
        // it. Red and blue run 0..255 while green runs backwards, so every level occurs in every
        // channel.
        std::ofstream f(ramp, std::ios::binary);
        f << "P6 256 1 255\n";
        for (int32_t v = 0; v < 256; ++v)
            f << char(v) << char(255 - v) << char(v);
    }
    for (const char* gamma : {"0.5", "1.7", "2", "3"}) {
        ASSERT_EQ(Shell(Proc(ramp + " " + ours + " GammaCorrect " + gamma + " iecRed+iecGreen+iecBlue")), 0);
        ASSERT_EQ(Shell("convert-im6.q16 " + ramp + " -gamma " + gamma + " " + ref), 0);
        EXPECT_EQ(DifferentPixels(ours, ref), "0") << gamma;
    }
}

TEST(IecliProc, MeasurementsAgreeWithImageMagick) {
    // The number of distinct colours must print exactly as identify's %k prints it.
    EXPECT_EQ(Output(Proc(P() + " - CalcImageNumColors")), Output("identify -format '%k\\n' " + P()));
    // The red column of the histogram.
    std::map<int32_t, uint32_t> reference;
    std::istringstream info(
        Output("convert-im6.q16 " + P() + " -channel R -separate -format %c histogram:info:-"));
    for (std::string line; std::getline(info, line);) {
        uint32_t count;
        int32_t level;
        // The red plane is separated as grey, so the first number in the parentheses is the red
        // level. Levels that ImageMagick omits count as 0 below.
        if (std::sscanf(line.c_str(), " %u: (%d", &count, &level) == 2) reference[level] = count;
    }
    std::istringstream ours(Output(Proc(P() + " - GetHistogram")));
    int32_t lines = 0;
    for (std::string line; std::getline(ours, line); ++lines) {
        int32_t level;
        uint32_t red, green, blue, grey;
        // Each of the 256 lines holds a level and the red, green, blue and grey counts.
        ASSERT_EQ(std::sscanf(line.c_str(), "%d %u %u %u %u", &level, &red, &green, &blue, &grey), 5);
        EXPECT_EQ(red, reference.count(level) ? reference[level] : 0u) << level;
    }
    EXPECT_EQ(lines, 256);
    // Per channel: MSE = normalised x 255 squared, MAE = normalised x 255, PSNR as printed.
    const auto values = KeyValues(Output(Proc(P() + " - ComputeImageEquality " + Q())));
    EXPECT_EQ(values.at("equal"), 0);
    struct Metric {
        const char *name, *ours;
        double scale;
        bool normalised;
    } metrics[] = {
        {"MSE", "mse", 255.0 * 255.0, true}, {"MAE", "mae", 255.0, true}, {"PSNR", "psnr", 1, false}};
    for (const Metric& m : metrics) {
        double lo = 1e300, hi = -1;
        for (const auto& [channel, v] : ChannelDistortion(m.name)) {
            // Normalised MSE is scaled by 255 squared and normalised MAE by 255. PSNR is taken as
            // printed. Each channel's minimum and maximum must match within 0.1 %.
            const double value = m.normalised ? v.second * m.scale : v.first;
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        }
        EXPECT_NEAR(values.at(std::string(m.ours) + "_min"), lo, lo * 1e-3) << m.name;
        EXPECT_NEAR(values.at(std::string(m.ours) + "_max"), hi, hi * 1e-3) << m.name;
    }
    const std::string column = TempPath("column.ppm");
    ASSERT_EQ(Shell("convert-im6.q16 -size 7x4 xc:black -fill white -draw 'line 2,0 2,3' " + column), 0);
    // A single white column at x = 2 in a 7 x 4 black picture gives the same value on all four
    // rows and a non-zero value in the third column only.
    EXPECT_EQ(Output(Proc(column + " - CalcDensityHistogram 100 100")),
              "rows: 100 100 100 100\ncolumns: 0 0 100 0 0 0 0\n");
}

// Decision: hue changes wrap and HSL2RGB rounds, so a no-op and a full turn keep the picture.
TEST(IecliProc, ColourVariationsWithoutEffectKeepThePicture) {
    const std::string ours = TempPath("o.ppm"), other = TempPath("o2.ppm");
    for (const char* change : {"0 0 0", "360 0 0"}) {
        ASSERT_EQ(Shell(Proc(P() + " " + ours + " HSLvar " + change)), 0);
        EXPECT_TRUE(SameSamples(ours, P())) << change;
    }
    ASSERT_EQ(Shell(Proc(P() + " " + ours + " HSVvar 0 0 0")), 0);
    // An HSV hue turn of 0 and one of 360 are required to match each other, not the original.
    ASSERT_EQ(Shell(Proc(P() + " " + other + " HSVvar 360 0 0")), 0);
    EXPECT_TRUE(SameSamples(ours, other));
}

TEST(IecliProc, ColourDepthConversions) {
    const std::string ours = TempPath("o.ppm");
    ASSERT_EQ(Shell(Proc(P() + " " + ours + " ConvertTo 16")), 0);
    // Asking for 16 colours allows fewer, never more.
    EXPECT_LE(std::stoi(Output("identify -format %k " + ours)), 16);
    const std::string bw = TempPath("bw.pbm"), colour = TempPath("colour.ppm"), back = TempPath("back.pbm");
    ASSERT_EQ(Shell("convert-im6.q16 " + P() + " -threshold 50% " + bw), 0);
    ASSERT_EQ(Shell(Proc(bw + " " + colour + " ConvertTo24Bit")), 0);
    EXPECT_EQ(iecli::ReadPnm(colour).channels, 3);
    ASSERT_EQ(Shell(Proc(colour + " " + back + " ConvertToBWThreshold 128")), 0);
    // A bilevel picture widened to 24 bits and thresholded back at 128 must give the same samples
    // again.
    EXPECT_TRUE(SameSamples(back, bw));
}

TEST(IecliProc, HiddenTextRoundTrip) {
    const std::string small = TempPath("p100.ppm"), hidden = TempPath("h.ppm"), tiny = TempPath("tiny.ppm");
    ASSERT_EQ(Shell("convert-im6.q16 " + P() + " -crop 100x100+0+0 +repage " + small), 0);
    // A 100 x 100 crop keeps the message test small.
    ASSERT_EQ(Shell(Proc(small + " " + hidden + " WriteHiddenText abc")), 0);
    EXPECT_EQ(Output(Proc(hidden + " - ReadHiddenText")), "abc\n");
    // Hiding the text may change each sample by at most one 8-bit level.
    EXPECT_LE(PeakError(small, hidden), 257);
    EXPECT_EQ(Output(Proc(small + " - GetHiddenDataSpace")), "3717\n");
    EXPECT_EQ(Output(Proc(small + " - ReadHiddenText")), "\n") << "an untouched photo holds no message";
    // A grey picture of 1 x 10 offers no space at all.
    ASSERT_EQ(Shell("convert-im6.q16 -size 1x10 xc:gray " + tiny), 0);
    EXPECT_EQ(Output(Proc(tiny + " - GetHiddenDataSpace")), "0\n");
}

TEST(IecliProc, SelectionsLimitTheOperationAndUndoRestores) {
    const std::string ours = TempPath("o.ppm");
    ASSERT_EQ(Shell(Proc("--select 10,20,59,49 " + P() + " " + ours + " Negative")), 0);
    const iecli::RawImage before = iecli::ReadPnm(P()), after = iecli::ReadPnm(ours);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 400; ++x) {
            // The rectangle is inclusive at both ends: columns 10..59 and rows 20..49. Inside it,
            // each byte must become 255 minus itself, and outside it must be untouched.
            const bool inside = x >= 10 && x <= 59 && y >= 20 && y <= 49;
            const uint8_t* a = before.Row(y) + x * 3;
            const uint8_t* b = after.Row(y) + x * 3;
            for (int32_t c = 0; c < 3; ++c)
                ASSERT_EQ(b[c], inside ? 255 - a[c] : a[c]) << x << "," << y;
        }
    ASSERT_EQ(Shell(Proc("--select-polygon 0,0,200,0,0,150 " + P() + " " + ours + " ConvertToGray")), 0);
    const iecli::RawImage grey = iecli::ReadPnm(ours);
    // Row 299 lies below the triangle (0,0)-(200,0)-(0,150). Its 400 x 3 = 1200 bytes must stay
    // untouched.
    EXPECT_EQ(std::vector<uint8_t>(grey.Row(299), grey.Row(299) + 1200),
              std::vector<uint8_t>(before.Row(299), before.Row(299) + 1200))
        << "below the triangle";
    const uint8_t* corner = grey.Row(5) + 5 * 3;
    EXPECT_TRUE(corner[0] == corner[1] && corner[1] == corner[2]) << "inside the triangle";
    for (const char* operation : {"HSLvar 30 10 0", "ApplyFilterPreset fpBlur", "Wave 3 4 0 0", "ConvertTo 8",
                                  "Resample 100 -1 rfLanczos3", "Flip fdVertical", "Rotate 30 1", "Clear"}) {
        // With --undo, each operation runs and is then reverted, so the output must equal the
        // input byte for byte. The list includes operations that change the picture's size and
        // colour depth.
        ASSERT_EQ(Shell(Proc("--undo " + P() + " " + ours + " " + operation)), 0);
        EXPECT_TRUE(SameSamples(ours, P())) << operation;
    }
}

TEST(IecliProc, ChannelSetsWriteNumberedFilesAndBadArgumentsAreRefused) {
    const std::string out = TempPath("ch.ppm");
    ASSERT_EQ(Shell(Proc(P() + " " + out + " GetHSVChannelAll")), 0);
    for (const char* n : {"1", "2", "3"}) {
        // The channel number goes in before the extension: the last four characters, ".ppm", are
        // removed, giving ch.1.ppm to ch.3.ppm.
        const std::string path = out.substr(0, out.size() - 4) + "." + n + ".ppm";
        EXPECT_EQ(iecli::ReadPnm(path).width, 400) << path;
    }
    // CalcImagePalette 3 must print exactly 24 characters.
    EXPECT_EQ(Output(Proc(P() + " - CalcImagePalette 3")).size(), 3u * 8);
    for (const char* bad : {"Fill red", "Wave 1 2 3 yes", "ApplyFilterPreset fpSharp", "Negative 1",
                            "Contrast", "NoSuchOperation"})
        EXPECT_EQ(Shell(Proc(P() + " - " + bad + " 2>/dev/null")), 2 << 8) << bad;
    EXPECT_EQ(Shell(Proc(TempPath("missing.ppm") + " - Negative 2>/dev/null")), 1 << 8);
}

namespace {

// A ruled page turned by Degrees, as a scanner gives it: 418 x 322 for 3 degrees.
std::string RuledPage(int32_t Degrees) {
    // +antialias keeps the lines hard-edged. The white background fills the corners that rotation
    // adds, and thresholding makes the page bilevel.
    const std::string page = TempPath("page" + std::to_string(Degrees) + ".pbm");
    EXPECT_EQ(
        Shell("convert-im6.q16 -size 400x300 xc:white -fill none -stroke black -strokewidth 1 +antialias "
              "-draw 'line 40,50 360,50' -draw 'line 40,120 360,120' -draw 'line 40,190 360,190' "
              "-background white -rotate " +
              std::to_string(Degrees) + " -threshold 50% -type bilevel " + page),
        0);
    return page;
}

} // namespace

TEST(IecliProc, MorphologyEqualsImageMagicksOnGreyPictures) {
    const std::string grey = TempPath("grey.ppm"), ours = TempPath("o.ppm"), ref = TempPath("ref.ppm");
    ASSERT_EQ(Shell("convert-im6.q16 " + P() + " -colorspace gray -type TrueColor -depth 8 " + grey), 0);
    const std::pair<const char*, const char*> ops[] = {
        {"Maximum", "Dilate"}, {"Minimum", "Erode"}, {"Opening", "Open"}, {"Closing", "Close"}};
    // ImageMagick's Square:r is a (2r + 1)-wide square, so k = 1 and k = 3 compare 3 x 3 and 7 x 7
    // neighbourhoods. With edge virtual pixels, the border pixels must match as well.
    for (const char* k : {"1", "3"})
        for (const auto& [op, peer] : ops) {
            ASSERT_EQ(Shell(Proc(grey + " " + ours + " " + op + " " + k)), 0);
            ASSERT_EQ(Shell("convert-im6.q16 " + grey + " -virtual-pixel edge -morphology " + peer +
                            " Square:" + k + " " + ref),
                      0);
            EXPECT_EQ(Metric("AE", ours, ref), 0) << op << " " << k;
        }
}

TEST(IecliFft, RoundTripSizesAndFilters) {
    const std::string p640 = TempPath("p640.ppm"), p256 = TempPath("p256.ppm"), ours = TempPath("o.ppm"),
                      ref = TempPath("ref.ppm");
    ASSERT_EQ(Shell("convert-im6.q16 -seed 3 -size 640x480 plasma:fractal -depth 8 " + p640), 0);
    ASSERT_EQ(Shell("convert-im6.q16 -seed 4 -size 256x256 plasma:fractal -depth 8 " + p256), 0);
    // 640 x 480 is padded to N = 1024 and centred: (1024 - 640) / 2 = 192 and (1024 - 480) / 2 =
    // 272.
    EXPECT_EQ(Output(Iecli() + " fft " + p640 + " --inverse " + ours), "N=1024\nOffsetX=192\nOffsetY=272\n");
    EXPECT_EQ(Output("head -c 15 " + ours), "P6\n640 480\n255\n");
    // Each channel comes back stretched to 0..255, as -auto-level stretches it (within one level).
    EXPECT_EQ(Output(Iecli() + " fft " + p256 + " --type rgb --inverse " + ours),
              "N=256\nOffsetX=0\nOffsetY=0\n");
    ASSERT_EQ(Shell("convert-im6.q16 " + p256 + " -separate -auto-level -combine " + ref), 0);
    EXPECT_GE(Metric("PSNR", ours, ref), 40);
    EXPECT_LE(PeakError(ours, ref), 257);
    // Only the mean left: equal magnitudes everywhere, so the stretched picture is black.
    ASSERT_EQ(Shell(Iecli() + " fft " + p256 + " --type gray --lopass 0 --inverse " + ours + " >/dev/null"),
              0);
    ASSERT_EQ(Shell("convert-im6.q16 -size 256x256 xc:black -depth 8 " + ref), 0);
    EXPECT_EQ(Metric("AE", ours, ref), 0);
    // --size 100 -1 keeps the aspect ratio: 400 x 300 becomes 100 x 75, so N = 128 and the offsets
    // are (128 - 100) / 2 = 14 and (128 - 75) / 2 = 26.
    EXPECT_EQ(
        Output(Iecli() + " fft " + P() + " --size 100 -1 --hipass 3 --clear 0,0,10,10 --spectrum " + ours),
        "N=128\nOffsetX=14\nOffsetY=26\n");
    EXPECT_EQ(Output("head -c 15 " + ours), "P6\n128 128\n255\n");
    // A --clear with three numbers instead of four is refused, and so is a size of 9000.
    EXPECT_NE(Shell(Iecli() + " fft " + P() + " --clear 1,2,3 --inverse " + ours + " 2>/dev/null"), 0);
    EXPECT_NE(Shell(Iecli() + " fft " + P() + " --size 9000 -1 --inverse " + ours + " 2>/dev/null"), 0);
}

TEST(IecliProc, SkewOfRuledPagesAgreesWithImageMagicksDeskew) {
    const std::string page = RuledPage(3);
    // The rotation enlarges the 400 x 300 page to 418 x 322.
    EXPECT_EQ(Output("head -c 11 " + page), "P4\n418 322\n");
    const std::pair<const char*, const char*> cases[] = {{"0 40 0.1 0", "3\n"},
                                                         {"0 10 1 0", "3\n"},
                                                         {"0 20 0.2 0", "3\n"},
                                                         {"0 40 0.1 1", "3\n"},
                                                         {"200 40 0.1 0", "2.9\n"}};
    for (const auto& [arguments, want] : cases)
        EXPECT_EQ(Output(Proc(page + " - SkewDetection " + arguments)), want) << arguments;
    EXPECT_EQ(Output(Proc(RuledPage(-2) + " - SkewDetection 0 40 0.1 0")), "-2\n");
    // ImageMagick gives the turn that corrects the skew: the opposite sign.
    const double deskew =
        std::stod(Output("convert-im6.q16 " + page + " -deskew 40% -format '%[deskew:angle]' info:"));
    EXPECT_NEAR(deskew, -3, 0.05);
}

TEST(IecliProc, EdgesOfASquareAreItsOutermostRing) {
    const std::string square = TempPath("square.ppm"), ring = TempPath("ring.pbm"), ours = TempPath("e.pbm");
    ASSERT_EQ(
        Shell("convert-im6.q16 -size 120x120 xc:white -fill black -draw 'rectangle 30,30 89,89' -depth 8 "
              "-type TrueColor " +
              square),
        0);
    // The reference is the black square with its inside painted white again, which leaves only the
    // 1-pixel ring from 30 to 89.
    ASSERT_EQ(
        Shell("convert-im6.q16 -size 120x120 xc:white -fill black -draw 'rectangle 30,30 89,89' -fill white "
              "-draw 'rectangle 31,31 88,88' -type bilevel " +
              ring),
        0);
    ASSERT_EQ(Shell(Proc(square + " " + ours + " EdgeDetect_ShenCastan 0.99 0.9 7 0 1")), 0);
    EXPECT_EQ(Metric("AE", ours, ring), 0);
}

TEST(IecliProc, RemoveNoiseEqualsTheModelOfTheFilter) {
    const std::string noisy = TempPath("noisy.pbm"), ours = TempPath("o.pbm"), model = TempPath("m.pbm");
    ASSERT_EQ(
        Shell(
            "convert-im6.q16 -seed 5 -size 48x32 plasma:fractal -colorspace gray -attenuate 3 +noise Impulse "
            "-threshold 55% -type bilevel " +
            noisy),
        0);
    const std::string script = test_paths::SourceDir() + "/tests/imageview/kfill_model.py";
    // Each combination of passes and inversion is compared with the Python model's output. It must
    // also differ from the noisy input, so a filter that did nothing cannot pass.
    for (const char* passes : {"1", "2", "4"})
        for (const char* invert : {"0", "1"}) {
            ASSERT_EQ(Shell(Proc(noisy + " " + ours + " RemoveNoise " + passes + " " + invert)), 0);
            ASSERT_EQ(
                Shell("python3 " + script + " " + noisy + " " + model + " " + passes + " 3 1 1 " + invert),
                0);
            EXPECT_EQ(Metric("AE", ours, model), 0) << passes << " passes, invert " << invert;
            EXPECT_GT(Metric("AE", ours, noisy), 0) << passes << " passes, invert " << invert;
        }
}
