// iecli proc-preview end to end: the processing preview dialog opened by DoPreviews, driven by dialog
// actions and closed with OK or Cancel, compared pixel by pixel with ImageMagick, with small models of the
// tone workers and with iecli fft; its captions and its bad arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/imagecore/ExternalTools.h"
#include "tests/imagedialogs/IecliOutput.h"

using dialogtest::IecliOutput;
using imagecore_test::Shell;
using imagecore_test::TempPath;

namespace {

// A P6 picture: width, height and RGB bytes in row order.
struct Rgb {
    // px holds w * h * 3 bytes, three per pixel in red, green, blue order.
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px;
    // The byte for channel c of pixel (x, y), with c from 0 to 2; in a 90 wide picture At(2, 1, 1)
    // is px[(1 * 90 + 2) * 3 + 1] = px[277]. Callers keep x < w, y < h and c < 3.
    uint8_t& At(int32_t x, int32_t y, int32_t c) { return px[size_t((y * w + x) * 3 + c)]; }
};

void Write(const Rgb& P, const std::string& Path) {
    std::FILE* f = std::fopen(Path.c_str(), "wb");
    // The header gives maxval 255, so each byte of px is written as one sample.
    std::fprintf(f, "P6\n%d %d\n255\n", P.w, P.h);
    std::fwrite(P.px.data(), 1, P.px.size(), f);
    std::fclose(f);
}

Rgb Read(const std::string& Path) {
    Rgb p;
    std::FILE* f = std::fopen(Path.c_str(), "rb");
    // A file that can't be opened gives an empty picture, 0 x 0 with no bytes, which compares
    // unequal to any real picture.
    if (!f) return p;
    int max = 0;
    // The format skips whitespace between fields; fgetc then consumes the single byte after
    // maxval, so fread starts at the first pixel byte.
    if (std::fscanf(f, "P6 %d %d %d", &p.w, &p.h, &max) == 3 && std::fgetc(f) != EOF) {
        p.px.resize(size_t(p.w) * size_t(p.h) * 3);
        // A short file trims px to the bytes actually read, so a cut picture fails the byte
        // comparisons in the tests.
        p.px.resize(std::fread(p.px.data(), 1, p.px.size(), f));
    }
    std::fclose(f);
    return p;
}

// A 90 x 60 picture of soft ramps and hard edges.
std::string Photo() {
    Rgb p{90, 60, std::vector<uint8_t>(90 * 60 * 3)};
    for (int32_t y = 0; y < p.h; ++y)
        for (int32_t x = 0; x < p.w; ++x) {
            // Red runs from 30 to 30 + 89 * 2 = 208 across the picture and green from 20 to 20 +
            // 59 * 3 = 197 down it, so neither wraps past 255.
            p.At(x, y, 0) = uint8_t(30 + x * 2);
            p.At(x, y, 1) = uint8_t(20 + y * 3);
            // A 10 x 10 checkerboard in blue; at (15, 3), (1 + 0) % 2 is 1, giving 210.
            p.At(x, y, 2) = uint8_t((x / 10 + y / 10) % 2 ? 210 : 70);
        }
    const std::string path = TempPath("pp_photo.ppm");
    Write(p, path);
    return path;
}

// Each channel's new value from its old one and the channel's mean over the whole picture (row means by
// integer division, averaged over the rows).
Rgb Model(Rgb P, const std::function<int32_t(int32_t Value, int32_t Mean)>& Map) {
    // P is taken by value, so the caller's picture is left as it was.
    for (int32_t c = 0; c < 3; ++c) {
        int64_t sum = 0;
        for (int32_t y = 0; y < P.h; ++y) {
            int64_t row = 0;
            for (int32_t x = 0; x < P.w; ++x)
                row += P.At(x, y, c);
            // Each row's mean is truncated before it is added; a row sum of 1000 over 90 pixels
            // adds 11.
            sum += row / P.w;
        }
        const int32_t mean = int32_t(sum / P.h);
        for (int32_t y = 0; y < P.h; ++y)
            for (int32_t x = 0; x < P.w; ++x)
                P.At(x, y, c) = uint8_t(std::clamp(Map(P.At(x, y, c), mean), 0, 255));
    }
    return P;
}

std::string AE(const std::string& A, const std::string& B) {
    const std::string out = TempPath("pp_ae.txt");
    // ImageMagick's AE metric counts the pixels that differ and prints the count on stderr, which
    // is captured here.
    Shell("compare-im6.q16 -metric AE " + A + " " + B + " null: 2>" + out);
    char text[64] = {};
    if (std::FILE* f = std::fopen(out.c_str(), "r")) {
        // An empty or unreadable report returns "", so the tests' comparisons with "0" fail.
        if (!std::fgets(text, sizeof text, f)) text[0] = 0;
        std::fclose(f);
    }
    return text;
}

} // namespace

TEST(IecliProcPreview, FlipOnTheRotatePageEqualsImageMagicksFlopAndCancelKeepsThePicture) {
    const std::string p = Photo(), o = TempPath("pp_flop.ppm"), ref = TempPath("pp_flop_ref.ppm");
    EXPECT_EQ(
        IecliOutput("proc-preview " + p + " " + o + " --pages rotate --do SpeedButtonFlipHor:click --ok"),
        "DoPreviews=1\npages=TabSheet11\nactive=TabSheet11\n");
    ASSERT_EQ(Shell("convert-im6.q16 " + p + " -flop " + ref), 0);
    EXPECT_EQ(AE(o, ref), "0");
    EXPECT_EQ(
        IecliOutput("proc-preview " + p + " " + o + " --pages rotate --do SpeedButtonFlipHor:click --cancel"),
        "DoPreviews=0\npages=TabSheet11\nactive=TabSheet11\n");
    // Cancel still writes the output file, and it holds the source unchanged.
    EXPECT_EQ(AE(o, p), "0");
    // With every page the Rotate tab lies beyond the control's width: the harness scrolls the tab row
    // with its arrows, as a person does, and clicks the tab.
    const std::string out =
        IecliOutput("proc-preview " + p + " " + o +
                    " --pages all --do PageControl1=Rotate --do SpeedButtonFlipHor:click --ok");
    EXPECT_NE(out.find("active=TabSheet11\n"), std::string::npos) << out;
    EXPECT_EQ(AE(o, ref), "0");
}

TEST(IecliProcPreview, ContrastAndIntensityEqualTheirModelsAndCopyToSourceResetsThePages) {
    const std::string p = Photo(), o = TempPath("pp_tone.ppm");
    const Rgb source = Read(p);
    auto contrast = [](double Factor) {
        // Distance from the mean scaled and truncated toward zero: with mean 100, value 130 and
        // factor 2 the result is 160.
        return [Factor](int32_t v, int32_t m) { return m + int32_t((v - m) * Factor); };
    };
    struct Case {
        const char* args;
        Rgb expected;
    } cases[] = {
        {"--pages contrast --ok", source},
        {"--pages contrast --do Edit1=10 --ok", Model(source, contrast(2))},
        {"--pages contrast --do Edit1=50 --do Button6:click --cancel", source},
        {"--pages contrast --do Edit1=50 --do Button6:click --ok", Model(source, contrast(6))},
        {"--pages contrast --lock --do Edit21=-30 --ok",
         Model(source, [](int32_t v, int32_t) { return v - 30; })},
    };
    for (const Case& c : cases) {
        IecliOutput("proc-preview " + p + " " + o + " " + c.args);
        EXPECT_TRUE(Read(o).px == c.expected.px) << c.args;
    }
    Rgb red = source;
    for (int32_t y = 0; y < red.h; ++y)
        for (int32_t x = 0; x < red.w; ++x)
            red.At(x, y, 0) = uint8_t(std::min(red.At(x, y, 0) + 40, 255));
    IecliOutput("proc-preview " + p + " " + o + " --pages rgb --do Edit7=40 --ok");
    EXPECT_TRUE(Read(o).px == red.px);
    // Only the selected rectangle (both corners included) changes.
    Rgb selected = source;
    // Corners (5, 10) and (44, 29) inclusive: a 40 x 20 rectangle.
    for (int32_t y = 10; y <= 29; ++y)
        for (int32_t x = 5; x <= 44; ++x)
            selected.At(x, y, 0) = red.At(x, y, 0);
    IecliOutput("proc-preview " + p + " " + o + " --pages rgb --select 5,10,44,29 --do Edit7=40 --ok");
    EXPECT_TRUE(Read(o).px == selected.px);
}

TEST(IecliProcPreview, OKOnTheFrequencyPageEqualsTheForwardAndInverseTransformOfTheWholeSource) {
    const std::string p = Photo(), o = TempPath("pp_fft.ppm"), ref = TempPath("pp_fft_ref.ppm");
    const std::string preview = TempPath("pp_fft_preview.ppm");
    EXPECT_EQ(IecliOutput("proc-preview " + p + " " + o + " --pages fft --dump-result " + preview + " --ok"),
              "DoPreviews=1\npages=TabSheet12\nactive=TabSheet12\n");
    // The reference is iecli fft's grey forward and inverse transform of the whole source, not of
    // the preview.
    IecliOutput("fft " + p + " --type gray --inverse " + ref);
    EXPECT_EQ(AE(o, ref), "0");
    const Rgb shown = Read(preview);
    // The dumped preview is 128 x 85, a size other than the 90 x 60 source, while OK still
    // transforms the full picture.
    EXPECT_EQ(shown.w, 128);
    EXPECT_EQ(shown.h, 85);
    // CheckBox1 switches the page to the RGB transform, compared with fft --type rgb.
    IecliOutput("proc-preview " + p + " " + o + " --pages fft --do CheckBox1:click --ok");
    IecliOutput("fft " + p + " --type rgb --inverse " + ref);
    EXPECT_EQ(AE(o, ref), "0");
}

TEST(IecliProcPreview, TheExtraActionsToggleARowStepAnUpDownAndClickAView) {
    const std::string p = Photo(), o = TempPath("pp_extra.ppm"), plain = TempPath("pp_plain.ppm");
    // The lens page's output with no actions, the baseline for the comparisons below.
    IecliOutput("proc-preview " + p + " " + plain + " --pages lens --ok");
    const std::string out =
        IecliOutput("proc-preview " + p + " " + o +
                    " --pages lens --do Edit31:up --do Edit31:down --do Edit31:down --texts --ok");
    EXPECT_NE(Read(o).px, Read(plain).px); // refraction 1.6 instead of 1.7
    IecliOutput("proc-preview " + p + " " + o + " --pages lens --do UpDown31:down --ok");
    const Rgb once = Read(o);
    IecliOutput("proc-preview " + p + " " + o + " --pages lens --do Edit31=6 --ok");
    // One step down on the up-down control gives the same pixels as typing 6 into its edit.
    EXPECT_TRUE(Read(o).px == once.px);
    // The threshold with only red checked leaves green and blue alone.
    IecliOutput("proc-preview " + p + " " + o +
                " --pages equalize --do CheckListBox1:check=3 --do CheckListBox1:check=0 --ok");
    EXPECT_TRUE(Read(o).px == Read(p).px);
    // A click in the result on the lens page moves the lens.
    IecliOutput("proc-preview " + p + " " + o + " --pages lens --do DarurId2:mouse=20,30 --ok");
    EXPECT_NE(Read(o).px, Read(plain).px);
    int status = 0;
    // An action naming a control that doesn't exist makes the command fail.
    IecliOutput("proc-preview " + p + " " + o + " --pages lens --do NoSuchEdit:up --ok", status);
    EXPECT_NE(status, 0);
}

TEST(IecliProcPreview, EnglishCaptionsAndTheListsRows) {
    const std::string p = Photo(), o = TempPath("pp_texts.ppm");
    const std::string out =
        IecliOutput("proc-preview " + p + " " + o + " --language english --texts --cancel");
    for (const char* line :
         {"caption=Preview\n", "Label1=Original:\n", "Label3=Contrast\n", "Label22=Brightness:\n",
          "Button6.Hint=Copy Result to Original\n", "CheckListBox1.Items=Red,Green,Blue,Gray\n",
          "ListBox2.Items=Maximum,Minimum,Opening,Closing\n", "pages=TabSheet1,TabSheet5,"})
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

TEST(IecliProcPreview, BadArgumentsAreRefused) {
    const std::string p = Photo(), o = TempPath("pp_bad.ppm"), files = p + " " + o + " ";
    for (const std::string& args :
         {std::string(), std::string("--ok"), p + " --ok", files + "--pages sepia --ok",
          files + "--select 1,2,3 --ok", files + "--ok --cancel", files + "--pages lens",
          files + "--do Edit1 --ok", files + "--do CheckListBox1:check=x --ok"}) {
        int status = 0;
        IecliOutput("proc-preview " + args, status);
        EXPECT_NE(status, 0) << args;
    }
}
