// Printing the component's picture: where and how large it lands on a page by position and size, the
// resolution it is printed at, its gamma correction, pictures of other depths, and the page preview.
#include <gtest/gtest.h>

#include "imagecore/iebitmap.h"
#include "imagecore/iedefs.h"
#include "imageio/DarurIdIO.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Printers.h"
#include "tests/imageio/ComponentFixtures.h"

using namespace iotest;

namespace {

// A white page of W x H pixels.
void WhitePage(TBitmap& page, int32_t w, int32_t h) {
    page.SetPixelFormat(pf24bit);
    page.SetSize(w, h);
    page.GetCanvas()->GetBrush()->SetColor(clWhite);
    page.GetCanvas()->FillRect(Rect(0, 0, w, h));
}

TRGB PixelAt(TBitmap& b, int32_t x, int32_t y) { return static_cast<TRGB*>(b.GetScanLine(y))[x]; }

// The rectangle of the page's pixels that are not white (empty when there are none).
TRect Printed(TBitmap& page) {
    TRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t y = 0; y < page.GetHeight(); ++y)
        for (int32_t x = 0; x < page.GetWidth(); ++x)
            if (PixelAt(page, x, y) != TRGB{255, 255, 255})
                r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1),
                     std::max(r.Bottom, y + 1)};
    return r.Left == INT32_MAX ? TRect{} : r;
}

// A picture of one colour, W x H, at 150 dots per inch.
void Picture(TDarurIdIO& io, int32_t w, int32_t h, TIEPixelFormat format, TRGB colour) {
    TIEBitmap* b = io.GetIEBitmap();
    b->Allocate(w, h, ie24RGB);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            b->SetPixels_ie24RGB(x, y, colour);
    if (format != ie24RGB) b->SetPixelFormat(format);
    io.GetIOParams().DpiX = io.GetIOParams().DpiY = 150;
}

} // namespace

// A Letter page at 100 dots per inch, margins of one inch: the area inside is 6.5 x 9 inches.
TEST(TDarurIdIO, PrintImageExPlacesAndSizesThePictureInsideTheMargins) {
    struct Case {
        TIESize size;
        TIEHorizontalPos h;
        TIEVerticalPos v;
        TRect expected;
    };
    const Case cases[] = {
        {iesNORMAL, iehpLEFT, ievpTOP, {100, 100, 300, 200}}, // 2 x 1 inches one inch from each edge
        {iesNORMAL, iehpRIGHT, ievpBOTTOM, {550, 900, 750, 1000}},
        {iesNORMAL, iehpCENTER, ievpCENTER, {325, 500, 525, 600}},
        {iesFITTOPAGE, iehpCENTER, ievpCENTER, {100, 387, 750, 712}}, // touches the side margins
        {iesFITTOPAGESTRETCH, iehpLEFT, ievpTOP, {100, 100, 750, 1000}},
        {iesSPECIFIEDSIZE, iehpRIGHT, ievpTOP, {450, 100, 750, 300}},
    };
    TDarurIdIO io(nullptr);
    Picture(io, 300, 150, ie24RGB, TRGB{0, 0, 255});
    for (const Case& c : cases) {
        TBitmap page;
        WhitePage(page, 850, 1100);
        io.PrintImageEx(page.GetCanvas(), 100, 100, 8.5, 11, 1, 1, 1, 1, c.v, c.h, c.size, 3, 2, 1);
        EXPECT_EQ(Printed(page), c.expected) << int(c.size) << " " << int(c.h) << " " << int(c.v);
        EXPECT_EQ(
            PixelAt(page, (c.expected.Left + c.expected.Right) / 2, (c.expected.Top + c.expected.Bottom) / 2),
            (TRGB{0, 0, 255}));
    }
}

TEST(TDarurIdIO, ThePicturesResolutionComesFromTheViewThenTheParametersThenTheScreen) {
    TBitmap page;
    TDarurIdIO io(nullptr);
    Picture(io, 300, 150, ie24RGB, TRGB{0, 0, 0});
    io.GetIOParams().DpiX = 0;
    io.GetIOParams().DpiY = 50;
    WhitePage(page, 850, 1100);
    io.PrintImageEx(page.GetCanvas(), 100, 100, 8.5, 11, 0, 0, 0, 0, ievpTOP, iehpLEFT, iesNORMAL, 0, 0, 1);
    EXPECT_EQ(Printed(page), Rect(0, 0, 300 * 100 / gSystemDPIX, 300));

    FakeView view; // its resolution is 72 x 72
    io.SetAttachedDarurId(&view);
    io.GetIEBitmap()->Allocate(144, 72, ie24RGB);
    io.GetIEBitmap()->Fill(0);
    WhitePage(page, 850, 1100);
    io.PrintImageEx(page.GetCanvas(), 100, 100, 8.5, 11, 0, 0, 0, 0, ievpTOP, iehpLEFT, iesNORMAL, 0, 0, 1);
    EXPECT_EQ(Printed(page), Rect(0, 0, 200, 100));
}

// t[i] = round(255 (i / 255)^(1 / gamma)), only for gammas other than 1 and above 0.
TEST(TDarurIdIO, TheGammaCorrectionBrightensOnlyThePrintedCopy) {
    struct Case {
        double gamma;
        uint8_t grey, printed;
    };
    const Case cases[] = {{2, 64, 128}, {1, 64, 64}, {0, 64, 64}, {-2, 64, 64}, {2, 1, 16}, {0.5, 128, 64}};
    for (const Case& c : cases) {
        TDarurIdIO io(nullptr);
        Picture(io, 30, 15, ie24RGB, TRGB{c.grey, c.grey, c.grey});
        TBitmap page;
        WhitePage(page, 100, 100);
        io.PrintImagePosEx(page.GetCanvas(), 100, 100, 0, 0, 0.3, 0.15, c.gamma);
        EXPECT_EQ(PixelAt(page, 10, 10), (TRGB{c.printed, c.printed, c.printed})) << c.gamma;
        EXPECT_EQ(io.GetIEBitmap()->GetPixels_ie24RGB(10, 10), (TRGB{c.grey, c.grey, c.grey}));
    }
}

TEST(TDarurIdIO, PicturesOfOtherDepthsArePrintedFromATwentyFourBitCopy) {
    for (TIEPixelFormat format : {ie8p, ie8g, ie1g}) {
        TDarurIdIO io(nullptr);
        Picture(io, 30, 15, format, TRGB{0, 0, 0});
        TBitmap page;
        WhitePage(page, 100, 100);
        io.PrintImagePosEx(page.GetCanvas(), 100, 100, 0.1, 0.1, 0.3, 0.15, 2);
        EXPECT_EQ(Printed(page), Rect(10, 10, 40, 25)) << format;
        EXPECT_EQ(io.GetIEBitmap()->GetPixelFormat(), format);
    }
    // A picture control's 8-bit bitmap, which the buffer can't wrap, becomes 24-bit.
    TImage image(nullptr);
    TBitmap* b = image.GetPicture()->GetBitmap();
    b->SetPixelFormat(pf8bit);
    b->SetSize(30, 15);
    b->GetCanvas()->GetBrush()->SetColor(clBlack);
    b->GetCanvas()->FillRect(Rect(0, 0, 30, 15));
    TDarurIdIO io(nullptr);
    io.SetAttachedTImage(&image);
    TBitmap page;
    WhitePage(page, 100, 100);
    io.PrintImageEx(page.GetCanvas(), 100, 100, 1, 1, 0, 0, 0, 0, ievpTOP, iehpLEFT, iesFITTOPAGESTRETCH, 0,
                    0, 1);
    EXPECT_EQ(b->GetPixelFormat(), pf24bit);
    EXPECT_EQ(Printed(page), Rect(0, 0, 100, 100));
}

// The PDF printer's A4 page at 300 dots per inch is 2479 x 3508 pixels: within 395 x 395 pixels the preview
// is 279 x 395 at 33 dots per inch.
TEST(TDarurIdIO, ThePreviewIsAWhitePageWithThePictureAndDashedMargins) {
    TPrinter printer;
    printer.SetPrinterIndex(printer.GetPrinters()->GetCount() - 1);
    TDarurIdIO io(nullptr);
    Picture(io, 300, 150, ie24RGB, TRGB{0, 0, 255});
    TBitmap preview;
    preview.SetPixelFormat(pf8bit);
    io.PreviewPrintImage(&preview, 400, 400, &printer, 1, 1, 1, 1, ievpTOP, iehpLEFT, iesNORMAL, 0, 0, 1);
    EXPECT_EQ(preview.GetWidth(), 279);
    EXPECT_EQ(preview.GetHeight(), 395);
    EXPECT_EQ(preview.GetPixelFormat(), pf24bit);
    EXPECT_EQ(PixelAt(preview, 2, 2), (TRGB{255, 255, 255}));
    EXPECT_EQ(PixelAt(preview, 200, 300), (TRGB{255, 255, 255}));
    // 2 x 1 inches at 33 dots per inch from (33, 33), the margin line inverting it where they meet.
    EXPECT_EQ(PixelAt(preview, 60, 50), (TRGB{0, 0, 255}));
    EXPECT_EQ(PixelAt(preview, 98, 50), (TRGB{0, 0, 255}));
    EXPECT_EQ(PixelAt(preview, 99, 50), (TRGB{255, 255, 255}));
    EXPECT_EQ(PixelAt(preview, 33, 40), (TRGB{255, 255, 0})); // the margin line over the picture
    int32_t dark = 0, light = 0;
    for (int32_t y = 120; y < 361; ++y)
        (PixelAt(preview, 245, y) == TRGB{0, 0, 0} ? dark : light)++;
    EXPECT_GT(dark, 50); // dashed: black and white in turn down the right margin
    EXPECT_GT(light, 50);

    // A box too small for one dot per inch gives a blank page rather than a division by zero.
    io.PreviewPrintImage(&preview, 10, 10, &printer, 1, 1, 1, 1, ievpTOP, iehpLEFT, iesNORMAL, 0, 0, 1);
    EXPECT_EQ(preview.GetWidth(), 3);
    EXPECT_EQ(PixelAt(preview, 1, 1), (TRGB{255, 255, 255}));
}
