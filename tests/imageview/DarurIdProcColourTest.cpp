// Colour models, HSL and HSV variation, and the tone and colour adjustments.
#include <gtest/gtest.h>

#include <cmath>

#include "imageview/DarurId.h"
#include "tests/imageview/ProcFixtures.h"
#include "tests/imageview/ViewFixtures.h"

using namespace proctest;
using viewtest::Hosted;

TEST(ColourModels, ConvertKnownColours) {
    double h, s, l;
    RGB2HSL(CreateRGB(255, 0, 0), h, s, l);
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_DOUBLE_EQ(s, 1);
    EXPECT_DOUBLE_EQ(l, 0.5);
    RGB2HSL(CreateRGB(128, 128, 128), h, s, l);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    RGB2HSL(CreateRGB(0, 0, 255), h, s, l);
    EXPECT_DOUBLE_EQ(h, 2.0 / 3);

    // Integer HSV: hue in degrees from 0 to 359, saturation and value on a 0 to 99 scale. (255, 0,
    // 128) lies between magenta at 300 and red at 360, about halfway, which gives 330.
    struct HsvCase {
        TRGB in;
        int32_t h, s, v;
    } hsv[] = {{CreateRGB(255, 255, 255), 0, 0, 99},
               {CreateRGB(0, 0, 255), 240, 99, 99},
               {CreateRGB(0, 0, 0), 0, 0, 0},
               {CreateRGB(255, 0, 128), 330, 99, 99}};
    for (const HsvCase& c : hsv) {
        int32_t hh, ss, vv;
        RGB2HSV(c.in, hh, ss, vv);
        EXPECT_EQ(hh, c.h) << bitmaptest::Rgb(c.in);
        EXPECT_EQ(ss, c.s);
        EXPECT_EQ(vv, c.v);
    }

    // Hues of 360 and 1000 must give the colour of hue 359, so out-of-range hues are clamped
    // rather than wrapped. Wrapping would turn 1000 into 280, a different colour.
    TRGB out, at359;
    HSV2RGB(at359, 359, 99, 99);
    for (int32_t hue : {360, 1000}) {
        HSV2RGB(out, hue, 99, 99);
        EXPECT_EQ(out, at359) << "hue " << hue << " is the colour of hue 359";
    }
    // With saturation 0 the hue does not matter, and a value of 99 maps to 255 in each channel.
    HSV2RGB(out, 0, 0, 99);
    EXPECT_EQ(out, CreateRGB(255, 255, 255));
    // The middle of each sector of 60 degrees: 99 x 99 x 30 / 5940 = 49, so p = 0 and q = t = 50 (129).
    const TRGB middles[6] = {CreateRGB(255, 129, 0), CreateRGB(129, 255, 0), CreateRGB(0, 255, 129),
                             CreateRGB(0, 129, 255), CreateRGB(129, 0, 255), CreateRGB(255, 0, 129)};
    for (int32_t sector = 0; sector < 6; ++sector) {
        HSV2RGB(out, sector * 60 + 30, 99, 99);
        EXPECT_EQ(out, middles[sector]) << "hue " << sector * 60 + 30;
    }
}

// Decision: HSL2RGB rounds, and hue changes wrap around; with truncation a no-op variation lowered most
// colours by one level, and a change of 360 degrees turned every picture red.
TEST(HSLvar, NoChangeAndAFullTurnLeaveEveryColourAsItWas) {
    // Each of the 4096 x 4096 pixels gets its own 24-bit colour c = y x 4096 + x, with red as the
    // top byte; for example x = 5, y = 1 gives c = 0x001005, which is (0, 16, 5). The picture
    // therefore holds every colour exactly once.
    TBitmap all, before;
    MakePicture(&all, 4096, 4096, [](int32_t x, int32_t y) {
        const uint32_t c = uint32_t(y) * 4096 + uint32_t(x);
        return CreateRGB(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    });
    // A copy taken before any change, so that SameRows can compare each variation with the
    // untouched colours.
    IECopyBitmap(&all, &before);
    _HSLvar(&all, 0, 0, 0, 0, 0, 4096, 4096, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&all, &before)) << "HSLvar 0 0 0 over all 16.7 million colours";
    // 360 and -720 are whole turns, so the hue wrap has to bring every hue back to exactly where
    // it started.
    _HSLvar(&all, 360, 0, 0, 0, 0, 4096, 4096, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&all, &before)) << "HSLvar 360 0 0 over all 16.7 million colours";
    _HSLvar(&all, -720, 0, 0, 0, 0, 4096, 4096, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&all, &before)) << "HSLvar -720 0 0";
}

TEST(HSLvar, ShiftsHueAndClampsSaturationAndLightness) {
    TBitmap b;
    MakeUniform(&b, 3, 2, CreateRGB(255, 0, 0));
    // Red has hue 0, and 0 + 120 is green.
    _HSLvar(&b, 120, 0, 0, 0, 0, 3, 2, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 1, 1), 0x00FF00u) << "red turned by 120 degrees";
    // Green at 120 minus 240 is -120, which wraps to 240, blue.
    _HSLvar(&b, -240, 0, 0, 0, 0, 3, 2, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 1, 1), 0x0000FFu) << "green turned back by 240 degrees wraps to blue";
    // Lightness starts at 0.5, and +100 pushes it past 1, where it is clamped, so the result is
    // white.
    _HSLvar(&b, 0, 0, 100, 0, 0, 3, 2, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 0, 0), 0xFFFFFFu) << "lightness clamps at 1";
    // (200, 50, 50) has lightness (200 + 50) / 2 / 255 = 0.490. Saturation -300 clamps to 0,
    // leaving grey at 0.490 x 255 = 125 (0x7D).
    MakeUniform(&b, 3, 2, CreateRGB(200, 50, 50));
    _HSLvar(&b, 0, -300, 0, 0, 0, 3, 2, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 0, 0), 0x7D7D7Du) << "saturation clamps at 0: the lightness as grey";
}

TEST(HSVvar, AFullTurnEqualsNoTurn) {
    TBitmap a, b;
    MakeNoise(&a, 40, 30);
    // The test relies on MakeNoise giving both pictures the same pixels, so that any difference
    // comes from the turn alone.
    MakeNoise(&b, 40, 30);
    _HSVvar(&a, 0, 0, 0, 0, 0, 40, 30, nullptr, nullptr);
    _HSVvar(&b, 360, 0, 0, 0, 0, 40, 30, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&a, &b));
    MakeUniform(&a, 2, 2, CreateRGB(255, 0, 0));
    // Value -200 clamps to 0, which is black whatever the hue turn.
    _HSVvar(&a, -120, 0, -200, 0, 0, 2, 2, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&a, 1, 1), 0u) << "value clamps at 0";
    MakeUniform(&a, 2, 2, CreateRGB(255, 0, 0));
    // Red at hue 0 minus 120 is -120, which wraps to 240, blue.
    _HSVvar(&a, -120, 0, 0, 0, 0, 2, 2, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&a, 1, 1), 0x0000FFu) << "red turned back by 120 degrees wraps to blue";
}

// Every operation of the pattern: its caption, and whether it leaves an undo copy on a picture it does
// not handle (an 8-bit one): only Negative and Fill do.
TEST(TDarurIdProc, OperationsSaveTheirCaptionsAndSkipFormatsTheyDoNotHandle) {
    // The caption each operation must leave as its first undo entry, and whether it still saves an
    // undo copy when the picture is 8-bit.
    struct Case {
        const char* caption;
        std::function<void(TDarurId&)> run;
        bool savesOn8Bit;
    };
    // The second picture that the Merge case blends in.
    TBitmap other;
    MakeNoise(&other, 5, 5);
    const TRGB black = CreateRGB(0, 0, 0), white = CreateRGB(255, 255, 255), grey = CreateRGB(99, 99, 99);
    const Case cases[] = {
        {"ApplyFilter", [](TDarurId& v) { v.ApplyFilterPreset(fpBlur); }, false},
        {"ApplyFilter", [](TDarurId& v) { v.ApplyFilter(IEFiltPres[fpEdge]); }, false},
        {"HSLvar 10,0,-5", [](TDarurId& v) { v.HSLvar(10, 0, -5); }, false},
        {"HSVvar -1,2,3", [](TDarurId& v) { v.HSVvar(-1, 2, 3); }, false},
        {"Contrast 20", [](TDarurId& v) { v.Contrast(20); }, false},
        {"IntensityRGBall 1,2,3", [](TDarurId& v) { v.IntensityRGBall(1, 2, 3); }, false},
        {"Negative", [](TDarurId& v) { v.Negative(); }, true},
        {"ConvertToGray", [](TDarurId& v) { v.ConvertToGray(); }, false},
        {"Threshold", [&](TDarurId& v) { v.Threshold(grey, grey, black, white); }, false},
        {"CastColorRange", [&](TDarurId& v) { v.CastColorRange(black, grey, white); }, false},
        {"Merge 40", [&](TDarurId& v) { v.Merge(&other, 40); }, false},
        {"HistAutoEqualize", [](TDarurId& v) { v.HistAutoEqualize(); }, false},
        {"HistEqualize", [&](TDarurId& v) { v.HistEqualize(grey, white); }, false},
        {"ConvertTo 16", [](TDarurId& v) { v.ConvertTo(16); }, false},
        {"ConvertToPalette",
         [](TDarurId& v) {
             // An 8-colour buffer that receives the palette ConvertToPalette builds.
             TRGB palette[8];
             v.GetDarurIdProc()->ConvertToPalette(8, palette, 8);
         },
         false},
        {"ConvertToBWOrdered", [](TDarurId& v) { v.ConvertToBWOrdered(); }, false},
        {"ConvertToBWThreshold -1", [](TDarurId& v) { v.ConvertToBWThreshold(-1); }, false},
        {"Lens", [](TDarurId& v) { v.Lens(10, 10, 8, 8, 2); }, false},
        {"Wave", [](TDarurId& v) { v.Wave(3, 5, 0, false); }, false},
        {"BumpMapping", [&](TDarurId& v) { v.BumpMapping(5, 5, 10, 10, 50, white); }, false},
        {"WriteHiddenData", [](TDarurId& v) { v.WriteHiddenText("x"); }, false},
        {"Fill", [&](TDarurId& v) { v.GetDarurIdProc()->Fill(white); }, true},
        {"PaintMark", [&](TDarurId& v) { v.GetDarurIdProc()->PaintMark(2, white); }, false},
        {"GammaCorrect", [](TDarurId& v) { v.GetDarurIdProc()->GammaCorrect(2, {iecRed}); }, false},
    };
    // Each case runs on a fresh 20 x 20 noise picture. The first run must leave exactly one undo
    // entry with its caption. The second run, on the same view switched to 8-bit, leaves an entry
    // only for the operations that still save one.
    for (const Case& c : cases) {
        TDarurId view(nullptr);
        MakeNoise(view.GetFBitmap(), 20, 20);
        c.run(view);
        EXPECT_EQ(view.GetUndoCount(), 1) << c.caption;
        EXPECT_EQ(view.GetUndoCaptions(0), c.caption);
        view.GetFBitmap()->SetPixelFormat(pf8bit);
        // Undo is cleared after the format change, so the count that follows reflects only the
        // second run.
        view.ClearUndo();
        c.run(view);
        EXPECT_EQ(view.GetUndoCount(), c.savesOn8Bit ? 1 : 0) << c.caption << " on an 8-bit picture";
    }
}

TEST(Contrast, ScalesTheDistanceFromTheWholePicturesMean) {
    Hosted<TDarurId> h(40, 40);
    // Left half 50, right half 150: the mean is 100.
    MakePicture(h.View->GetFBitmap(), 10, 4,
                [](int32_t x, int32_t) { return x < 5 ? CreateRGB(50, 50, 50) : CreateRGB(150, 150, 150); });
    TBitmap before;
    IECopyBitmap(h.View->GetFBitmap(), &before);
    // Contrast 0 must leave every pixel as it was.
    h.View->Contrast(0);
    EXPECT_TRUE(SameRows(h.View->GetFBitmap(), &before));
    // Contrast 10 doubles each pixel's distance from the mean of 100: 100 - 2 x 50 = 0, and 100 +
    // 2 x 50 = 200 (0xC8).
    h.View->Contrast(10);
    EXPECT_EQ(PixelOf(h.View->GetFBitmap(), 0, 0), 0x000000u) << "100 - 2 x 50";
    EXPECT_EQ(PixelOf(h.View->GetFBitmap(), 9, 0), 0xC8C8C8u) << "100 + 2 x 50";
    // Undo restores the 50/150 picture before the selection test.
    h.View->Undo();
    // Only the left half selected: still about the whole picture's mean, so it darkens to the mean's far
    // side.
    h.View->SetSelectionBase(iesbBitmap);
    // The selection covers columns 0 and 1 of rows 0 to 2, so column 3 lies outside it.
    h.View->Select(0, 0, 2, 3, iespReplace);
    // Contrast -100 gives factor 0: selected pixels become the whole picture's mean of 100 (0x64),
    // while pixel 3,0 keeps its 50 (0x32).
    h.View->Contrast(-100);
    EXPECT_EQ(PixelOf(h.View->GetFBitmap(), 0, 0), 0x646464u) << "factor 0 gives the mean";
    EXPECT_EQ(PixelOf(h.View->GetFBitmap(), 3, 0), 0x323232u) << "outside the selection";
}

TEST(ToneWorkers, ChangeTheRectangleAsTheirRulesSay) {
    TBitmap b;
    // A steep contrast pushes each side of the mean to its end, without the products overflowing.
    MakePicture(&b, 2, 1,
                [](int32_t x, int32_t) { return x ? CreateRGB(101, 101, 101) : CreateRGB(99, 99, 99); });
    // The mean is 100 in each channel. 99 lies one level below it and goes to 0; 101 lies one
    // level above it and goes to 255.
    _ContrastRGB(&b, 2000000000, 100, 100, 100, 0, 0, 2, 1, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 0, 0), 0x000000u);
    EXPECT_EQ(PixelOf(&b, 1, 0), 0xFFFFFFu);
    MakeUniform(&b, 4, 3, CreateRGB(10, 128, 250));
    // Starting from (10, 128, 250): red + 300 clamps to 255, green stays at 128, and blue - 300
    // clamps to 0, giving 0xFF8000.
    _IntensityRGBall(&b, 300, 0, -300, 0, 0, 4, 3, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 3, 2), 0xFF8000u);
    // Starting from (255, 128, 0): INT32_MAX keeps red at 255, INT32_MIN takes green to 0, and
    // blue stays 0.
    _IntensityRGBall(&b, INT32_MAX, INT32_MIN, 0, 0, 0, 4, 3, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 3, 2), 0xFF0000u) << "the extreme changes do not wrap";
    MakeUniform(&b, 4, 3, CreateRGB(0, 255, 0));
    _ConvertToGray(&b, 0, 0, 4, 3, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 0, 0), 0xB5B5B5u) << "green gives grey 181";
    // Channels at or below the low limit of 100 take the low colour, channels above the high limit
    // of 200 take the high colour, and the rest stay. So (100, 150, 201) becomes (0, 150, 255).
    MakeUniform(&b, 4, 3, CreateRGB(100, 150, 201));
    const TRGB limitLow = CreateRGB(100, 100, 100), limitHigh = CreateRGB(200, 200, 200);
    _Threshold(&b, limitLow, limitHigh, CreateRGB(0, 0, 0), CreateRGB(255, 255, 255), 0, 0, 4, 3, nullptr,
               nullptr);
    EXPECT_EQ(PixelOf(&b, 0, 0), 0x0096FFu);
    MakeUniform(&b, 4, 3, CreateRGB(100, 150, 201));
    _Threshold(&b, CreateRGB(0, 0, 0), CreateRGB(255, 255, 255), CreateRGB(1, 1, 1), CreateRGB(2, 2, 2), 0, 0,
               4, 3, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 0, 0), 0x6496C9u) << "limits black and white change nothing";
    // The reds are 0, 50, 100 and 150, each with green and blue at 60. Pixels with every channel
    // inside the inclusive range (50, 60, 0) to (100, 60, 60) become (1, 2, 3). Red 0 falls below
    // the range and red 150 falls above it.
    MakePicture(&b, 4, 1, [](int32_t x, int32_t) { return CreateRGB(uint8_t(x * 50), 60, 60); });
    _CastColorRange(&b, CreateRGB(50, 60, 0), CreateRGB(100, 60, 60), CreateRGB(1, 2, 3), 0, 0, 4, 1, nullptr,
                    nullptr);
    EXPECT_EQ(PixelOf(&b, 0, 0), 0x003C3Cu);
    EXPECT_EQ(PixelOf(&b, 1, 0), 0x010203u);
    EXPECT_EQ(PixelOf(&b, 2, 0), 0x010203u);
    EXPECT_EQ(PixelOf(&b, 3, 0), 0x963C3Cu);
}

TEST(Negative, InvertsTwentyFourAndOneBitRectangles) {
    TBitmap b, before;
    MakeNoise(&b, 9, 7);
    IECopyBitmap(&b, &before);
    // The rectangle from 2,1 to 20,5 is cut at the picture's width of 9, and its end is exclusive.
    // So 3,2 is inverted, while 1,2 (left of the rectangle) and 3,5 (its end row) are not.
    _Negative(&b, 2, 1, 20, 5, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 3, 2), PixelOf(&before, 3, 2) ^ 0xFFFFFFu);
    EXPECT_EQ(PixelOf(&b, 1, 2), PixelOf(&before, 1, 2));
    EXPECT_EQ(PixelOf(&b, 3, 5), PixelOf(&before, 3, 5));
    _Negative(&b, 2, 1, 20, 5, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&b, &before)) << "twice restores";
    TBitmap bw;
    MakeOneBit(&bw, 20, 3, [](int32_t x, int32_t) { return x % 3 == 0; });
    // Bits 5 to 12 of rows 0 and 1 flip. Row 2 is the exclusive end and keeps its pattern.
    _Negative(&bw, 5, 0, 13, 2, nullptr, nullptr);
    for (int32_t x = 0; x < 20; ++x) {
        EXPECT_EQ(BitAt(&bw, x, 0), (x % 3 == 0) != (x >= 5 && x < 13)) << x;
        EXPECT_EQ(BitAt(&bw, x, 2), x % 3 == 0);
    }
    // _Negative1Bit inverts the whole picture. Bit 0,2 was set because 0 % 3 == 0, and it clears;
    // bit 19,2 was clear and it sets.
    _Negative1Bit(&bw);
    EXPECT_EQ(BitAt(&bw, 0, 2), false);
    EXPECT_EQ(BitAt(&bw, 19, 2), true);
}

TEST(Merge, WeighsThePictureAgainstTheOtherStretched) {
    TBitmap b, before, other;
    MakeNoise(&b, 6, 4);
    IECopyBitmap(&b, &before);
    MakeUniform(&other, 3, 2, CreateRGB(10, 20, 30));
    // At 100 percent the picture is kept alone.
    _Merge(&b, &other, 100, 0, 0, 6, 4, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&b, &before));
    // At 0 percent each pixel takes the 3 x 2 picture's colour, stretched to 6 x 4. The other
    // picture is uniform, so every pixel shows 0x0A141E.
    _Merge(&b, &other, 0, 0, 0, 6, 4, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 5, 3), 0x0A141Eu) << "0 percent: the other picture, stretched";
    MakeUniform(&b, 2, 2, CreateRGB(1, 2, 3));
    MakeUniform(&other, 2, 2, CreateRGB(2, 2, 4));
    _Merge(&b, &other, 50, 0, 0, 2, 2, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 0, 0), 0x020204u) << "halves round to even: 1.5 to 2, 3.5 to 4";
}
