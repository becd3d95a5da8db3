// iecli print and print-preview end to end: the PDF printer's page as pdfinfo reports it and as pdftoppm
// renders it (placement, lossless pixels, gamma, sizes), and the preview's size.
#include <gtest/gtest.h>

#include "tests/imagecore/PictureFiles.h"
#include "tests/imageio/CodecFiles.h"
#include "tests/imageio/IecliFiles.h"

using namespace codectest;
using namespace testpics;

namespace {

// The PDF's first page rendered at Dpi.
Pnm Render(const ScratchDir& dir, const std::string& pdf, int32_t dpi) {
    RunCommand("pdftoppm -r " + std::to_string(dpi) + " -singlefile " + pdf + " " + dir / "page");
    return ReadPnm(dir / "page.ppm");
}

// Only pixel (x, y) of the page rendered at 300 dots per inch, as a 1 x 1 picture.
Pnm Render300(const ScratchDir& dir, const std::string& pdf, int32_t x, int32_t y) {
    RunCommand("pdftoppm -r 300 -x " + std::to_string(x) + " -y " + std::to_string(y) +
               " -W 1 -H 1 -singlefile " + pdf + " " + dir / "pixel");
    return ReadPnm(dir / "pixel.ppm");
}

bool Near(const Pnm& p, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t tolerance) {
    return std::abs(p.At(x, y, 0) - r) <= tolerance && std::abs(p.At(x, y, 1) - g) <= tolerance &&
           std::abs(p.At(x, y, 2) - b) <= tolerance;
}

// The rectangle of pixels darker than near-white.
TRect Inked(const Pnm& p) {
    TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < p.Height; ++y)
        for (int32_t x = 0; x < p.Width; ++x)
            if (!Near(p, x, y, 255, 255, 255, 8))
                r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                     std::max(r.Bottom, y + 1)};
    return r;
}

} // namespace

TEST(IecliPrint, ARedPictureOnAnA4PageAtItsOwnResolution) {
    ScratchDir dir("iecli-print");
    RunCommand("convert -size 300x150 xc:red " + dir / "red.ppm");
    Iecli("print " + dir / "red.ppm " +
          dir / "o.pdf --set DpiX=150 --set DpiY=150 --margins 1,1,1,1 "
                "--pos left,top --size normal --title Hello");
    EXPECT_EQ(PdfInfo(dir / "o.pdf", "Pages"), "1");
    EXPECT_EQ(PdfInfo(dir / "o.pdf", "Page size"), "595 x 842 pts (A4)");
    EXPECT_EQ(PdfInfo(dir / "o.pdf", "Title"), "Hello");
    const Pnm page = Render(dir, dir / "o.pdf", 100);
    for (auto [x, y] : {std::pair{101, 101}, {298, 198}, {101, 198}, {298, 101}, {200, 150}})
        EXPECT_TRUE(Near(page, x, y, 255, 0, 0, 2)) << x << "," << y;
    for (auto [x, y] : {std::pair{98, 98}, {301, 201}, {301, 101}, {101, 201}})
        EXPECT_TRUE(Near(page, x, y, 255, 255, 255, 2)) << x << "," << y;
    // Without the lossless hint the page would be a JPEG and the red not exact.
    EXPECT_TRUE(Near(Render300(dir, dir / "o.pdf", 600, 450), 0, 0, 255, 0, 0, 0));
}

TEST(IecliPrint, GammaBrightensTheMidTones) {
    ScratchDir dir("iecli-gamma");
    RunCommand("convert -size 300x150 xc:'gray(64)' -depth 8 " + dir / "grey.ppm");
    for (auto [gamma, level] : {std::pair{"2", 128}, {"1", 64}, {"0", 64}}) {
        Iecli("print " + dir / "grey.ppm " +
              dir / "g.pdf --dpi 100 --set DpiX=150 --set DpiY=150 --margins 1,1,1,1 --gamma " + gamma);
        EXPECT_TRUE(Near(Render300(dir, dir / "g.pdf", 600, 450), 0, 0, level, level, level, 0)) << gamma;
    }
}

// At 100 dots per inch the A4 page is 827 x 1170 pixels; inside one-inch margins the area is 627 x 970.
TEST(IecliPrint, SizesAndPositionsFillTheAreaInsideTheMargins) {
    ScratchDir dir("iecli-sizes");
    RunCommand("convert -size 300x150 xc:blue " + dir / "blue.ppm");
    struct Case {
        const char* options;
        TRect expected;
    };
    const Case cases[] = {
        {"--size fit --pos center,center", {100, 428, 727, 741}}, // touches the side margins
        {"--size stretch", {100, 100, 727, 1070}},
        {"--pos right,bottom", {527, 970, 727, 1070}},
        {"--size 3x2 --pos center,top", {263, 100, 563, 300}},
    };
    for (const Case& c : cases) {
        Iecli("print " + dir / "blue.ppm " +
              dir / "s.pdf --dpi 100 --set DpiX=150 --set DpiY=150 "
                    "--margins 1,1,1,1 " +
              c.options);
        const TRect r = Inked(Render(dir, dir / "s.pdf", 100));
        EXPECT_NEAR(r.Left, c.expected.Left, 1) << c.options;
        EXPECT_NEAR(r.Top, c.expected.Top, 1) << c.options;
        EXPECT_NEAR(r.Right, c.expected.Right, 1) << c.options;
        EXPECT_NEAR(r.Bottom, c.expected.Bottom, 1) << c.options;
    }
    EXPECT_EQ(IecliStatus("print " + dir / "blue.ppm " + dir / "x.pdf --pos middle,top"), 1);
    EXPECT_EQ(IecliStatus("print " + dir / "blue.ppm " + dir / "blue.ppm/x.pdf"), 1);
}

TEST(IecliPrintPreview, ThePreviewOfTheA4PageFitsTheBox) {
    ScratchDir dir("iecli-preview");
    RunCommand("convert -size 300x150 xc:red " + dir / "p.ppm");
    Iecli("print-preview " + dir / "p.ppm 400 400 " + dir / "o.ppm --margins 1,1,1,1");
    const Pnm p = ReadPnm(dir / "o.ppm");
    EXPECT_EQ(p.Width, 279);
    EXPECT_EQ(p.Height, 395);
    EXPECT_TRUE(Near(p, 5, 5, 255, 255, 255, 0));
    EXPECT_TRUE(Near(p, 250, 380, 255, 255, 255, 0));
    Iecli("print-preview " + dir / "p.ppm 600 400 " + dir / "l.ppm --page Letter");
    EXPECT_EQ(ReadPnm(dir / "l.ppm").Height, 395);
}
