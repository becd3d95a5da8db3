// Histograms, colour statistics, equalisation and the colour depth conversions.
#include <gtest/gtest.h>

#include <set>

#include "imagecore/iepixel.h"
#include "imageview/DarurId.h"
#include "tests/imageview/ProcFixtures.h"
#include "tests/imageview/ViewFixtures.h"

using namespace proctest;
using viewtest::Hosted;

namespace {

std::set<uint32_t> Colours(TBitmap* b) {
    // Holds each distinct packed colour once.
    std::set<uint32_t> s;
    for (int32_t y = 0; y < b->GetHeight(); ++y)
        for (int32_t x = 0; x < b->GetWidth(); ++x)
            s.insert(PixelOf(b, x, y));
    return s;
}

} // namespace

TEST(GetHistogram, CountsEachChannelAndGreyOverTheSelectionsBox) {
    Hosted<TDarurId> h(40, 40);
    // Columns 0..4 are pure green and columns 5..9 are (10, 20, 30), 50 pixels each.
    MakePicture(h.View->GetFBitmap(), 10, 10,
                [](int32_t x, int32_t) { return x < 5 ? CreateRGB(0, 255, 0) : CreateRGB(10, 20, 30); });
    h.View->Update();
    THistogramItem hist[256];
    h.View->GetHistogram(hist);
    EXPECT_EQ(hist[0].R, 50u);
    EXPECT_EQ(hist[10].R, 50u);
    EXPECT_EQ(hist[255].G, 50u);
    // The other colour's grey cannot exceed 30, so these 50 pixels at grey 181 are the green half.
    EXPECT_EQ(hist[181].Gray, 50u);
    // Level 1 is empty in every channel and in grey.
    EXPECT_EQ(hist[1].R + hist[1].G + hist[1].B + hist[1].Gray, 0u);
    // A triangle whose box spans columns 0..5: the box is counted, not the triangle.
    h.View->SetSelectionBase(iesbBitmap);
    h.View->AddSelPoint(0, 0);
    h.View->AddSelPoint(6, 0);
    h.View->AddSelPoint(0, 6);
    h.View->GetHistogram(hist);
    // 30 + 6 = 36 pixels is the full 6 x 6 box: 30 green ones from columns 0..4 and 6 from column
    // 5.
    EXPECT_EQ(hist[0].R, 30u);
    EXPECT_EQ(hist[10].R, 6u);
    EXPECT_EQ(h.View->CalcImageNumColors(), 2);
    // Measuring records no undo copy.
    EXPECT_EQ(h.View->GetUndoCount(), 0) << "measuring saves no undo copy";
}

TEST(CalcImageNumColors, CountsDistinctColoursAndAnswersTwoForOneBit) {
    TDarurId view(nullptr);
    MakePicture(view.GetFBitmap(), 64, 64,
                [](int32_t x, int32_t y) { return CreateRGB(uint8_t(x), uint8_t(y), 7); });
    // x and y each take 64 values with blue fixed, giving 64 x 64 = 4096 colours.
    EXPECT_EQ(view.CalcImageNumColors(), 4096);
    MakeOneBit(view.GetFBitmap(), 8, 8, [](int32_t, int32_t) { return false; });
    EXPECT_EQ(view.CalcImageNumColors(), 2) << "without looking at the pixels";
    view.GetFBitmap()->SetPixelFormat(pf8bit);
    // An 8-bit picture answers 0.
    EXPECT_EQ(view.CalcImageNumColors(), 0);
}

// Decision: the palette's entry count bounds what is written.
TEST(CalcImagePalette, FillsNoMoreEntriesThanThePaletteHolds) {
    TDarurId view(nullptr);
    MakeNoise(view.GetFBitmap(), 50, 50);
    TRGB palette[6];
    const TRGB guard = CreateRGB(1, 2, 3);
    std::fill(palette, palette + 6, guard);
    // 16 colours are asked for but only 4 entries are given, so entries 4 and 5 must keep the
    // guard.
    view.CalcImagePalette(palette, 16, 4);
    EXPECT_EQ(palette[4], guard);
    EXPECT_EQ(palette[5], guard);
    MakePicture(view.GetFBitmap(), 4, 4,
                [](int32_t x, int32_t) { return x < 2 ? CreateRGB(9, 9, 9) : CreateRGB(200, 0, 0); });
    std::fill(palette, palette + 6, guard);
    // The order of the two written colours is not fixed, so they are compared as a set. Entry 2
    // must stay untouched.
    view.CalcImagePalette(palette, 2, 6);
    EXPECT_EQ(std::set<uint32_t>({bitmaptest::Rgb(palette[0]), bitmaptest::Rgb(palette[1])}),
              (std::set<uint32_t>{0x090909u, 0xC80000u}));
    EXPECT_EQ(palette[2], guard);
}

TEST(HistEqualize, StretchesBetweenTheTwoColours) {
    TBitmap b, before;
    MakePicture(&b, 256, 1,
                [](int32_t x, int32_t) { return CreateRGB(uint8_t(x), uint8_t(x), uint8_t(255 - x)); });
    IECopyBitmap(&b, &before);
    // A range from black to white maps every level to itself.
    _HistEqualize(&b, CreateRGB(0, 0, 0), CreateRGB(255, 255, 255), 0, 0, 256, 1, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&b, &before));
    // Only red is checked. Red at or below 50 goes to 0, and the range 50..255 is stretched over
    // 0..255.
    _HistEqualize(&b, CreateRGB(50, 50, 50), CreateRGB(255, 255, 255), 0, 0, 256, 1, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 50, 0) >> 16, 0u);
    EXPECT_EQ(PixelOf(&b, 10, 0) >> 16, 0u);
    EXPECT_EQ(PixelOf(&b, 255, 0) >> 16, 255u);
    EXPECT_EQ(PixelOf(&b, 152, 0) >> 16, 127u) << "(152 - 50) / 205 x 255 = 126.9";
    IECopyBitmap(&before, &b);
    _HistEqualize(&b, CreateRGB(0, 0, 0), CreateRGB(0, 0, 0), 0, 0, 256, 1, nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 1, 0) >> 16, 255u) << "the high colour is raised to 1: level 1 is the top";
    IECopyBitmap(&before, &b);
    _HistEqualize(&b, CreateRGB(1, 1, 1), CreateRGB(0, 0, 0), 0, 0, 256, 1, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&b, &before)) << "equal after the raise: nothing happens";
}

TEST(HistAutoEqualize, LeavesUniformAndSmallPicturesAlone) {
    TBitmap b, before;
    MakeUniform(&b, 16, 16, CreateRGB(90, 120, 30));
    IECopyBitmap(&b, &before);
    // A uniform picture gives nothing to spread and is left unchanged.
    _HistAutoEqualize(&b, 0, 0, 16, 16, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&b, &before));
    // Decision: below 256 pixels the levels cannot be spread (the loop would never end).
    MakeNoise(&b, 15, 16);
    IECopyBitmap(&b, &before);
    _HistAutoEqualize(&b, 0, 0, 15, 16, nullptr, nullptr);
    EXPECT_TRUE(SameRows(&b, &before));
}

TEST(HistAutoEqualize, SpreadsADarkPictureOverTheLevels) {
    TBitmap b;
    // Left half black, right half grey 20: each level holds half the pixels.
    MakePicture(&b, 32, 16,
                [](int32_t x, int32_t) { return x < 16 ? CreateRGB(0, 0, 0) : CreateRGB(20, 20, 20); });
    _HistAutoEqualize(&b, 0, 0, 32, 16, nullptr, nullptr);
    // Black spans the output levels 0..127 and grey 20 the levels 127..255; inside the grey half the
    // neighbourhood mean is 20 itself, below 127: each channel takes low[20] = 127.
    EXPECT_EQ(PixelOf(&b, 31, 5), 0x7F7F7Fu);
    // The black half stays black.
    EXPECT_EQ(PixelOf(&b, 0, 5), 0x000000u);
}

TEST(ConvertTo, ReducesColoursOrDithersToOneBit) {
    TDarurId view(nullptr);
    MakeNoise(view.GetFBitmap(), 60, 40);
    // The colour count drops to at most 16 while the picture stays 24-bit.
    view.ConvertTo(16);
    EXPECT_EQ(view.GetFBitmap()->GetPixelFormat(), pf24bit);
    EXPECT_LE(Colours(view.GetFBitmap()).size(), 16u);
    EXPECT_GT(Colours(view.GetFBitmap()).size(), 8u);
    MakeNoise(view.GetFBitmap(), 60, 40);
    TBitmap expected;
    IECopyBitmap(view.GetFBitmap(), &expected);
    TProgressRec progress;
    // The reference dither runs on a copy of the same noise.
    _ConvertToBWOrdered(&expected, progress);
    view.ConvertTo(2);
    EXPECT_TRUE(SameRows(view.GetFBitmap(), &expected)) << "the image core's ordered dither";
    // The picture is already 1-bit, so nothing is done. The newest undo caption stays "ConvertTo
    // 2".
    view.ConvertTo(16);
    EXPECT_EQ(view.GetUndoCaptions(0), "ConvertTo 2") << "a 1-bit picture is not reduced again";
}

TEST(ConvertToPalette, WritesThePaletteUsedWithinItsEntries) {
    TDarurId view(nullptr);
    // Nine reds, 0 to 160 in steps of 20.
    MakePicture(view.GetFBitmap(), 9, 9, [](int32_t x, int32_t) { return CreateRGB(uint8_t(x * 20), 0, 0); });
    TRGB palette[12];
    const TRGB guard = CreateRGB(1, 2, 3);
    std::fill(palette, palette + 12, guard);
    // 32 colours with only 10 entries: the palette is capped at 10, and every pixel's colour must
    // be among them.
    view.GetDarurIdProc()->ConvertToPalette(32, palette, 10);
    EXPECT_EQ(palette[10], guard) << "as many colours as entries";
    std::set<uint32_t> inPalette;
    for (int32_t i = 0; i < 10; ++i)
        inPalette.insert(bitmaptest::Rgb(palette[i]));
    for (uint32_t c : Colours(view.GetFBitmap()))
        EXPECT_TRUE(inPalette.count(c)) << std::hex << c;
    MakeNoise(view.GetFBitmap(), 9, 9);
    std::fill(palette, palette + 12, guard);
    // Two colours with one entry make the picture 1-bit and write only black.
    view.GetDarurIdProc()->ConvertToPalette(2, palette, 1);
    EXPECT_EQ(view.GetFBitmap()->GetPixelFormat(), pf1bit);
    EXPECT_EQ(palette[0], CreateRGB(0, 0, 0));
    EXPECT_EQ(palette[1], guard) << "one entry: only black is written";
}

TEST(ConvertToBWThreshold, SplitsAtTheThresholdOrTheMeanGrey) {
    TDarurId view(nullptr);
    // Grey 127 and 129 in equal parts: the mean grey is 128.
    MakePicture(view.GetFBitmap(), 4, 2, [](int32_t x, int32_t) {
        return x < 2 ? CreateRGB(127, 127, 127) : CreateRGB(129, 129, 129);
    });
    // Row 0 reads 127, 127, 129, 129 and row 1 reads 127, 128, 128, 129. The mean is (3 x 127 + 2
    // x 128 + 3 x 129) / 8 = 1024 / 8 = 128.
    static_cast<TRGB*>(view.GetFBitmap()->GetScanLine(1))[1] = CreateRGB(128, 128, 128);
    static_cast<TRGB*>(view.GetFBitmap()->GetScanLine(1))[2] = CreateRGB(128, 128, 128);
    // A threshold of -1 means the mean grey, 128, is used.
    view.ConvertToBWThreshold(-1);
    TBitmap* b = view.GetFBitmap();
    ASSERT_EQ(b->GetPixelFormat(), pf1bit);
    EXPECT_FALSE(BitAt(b, 0, 0));
    EXPECT_TRUE(BitAt(b, 1, 1)) << "grey 128 reaches the threshold";
    EXPECT_TRUE(BitAt(b, 3, 0));
    // The undo caption carries the threshold argument.
    EXPECT_EQ(view.GetUndoCaptions(0), "ConvertToBWThreshold -1");
}

TEST(ConvertTo24Bit, ExpandsOneBitToBlackAndWhite) {
    TDarurId view(nullptr);
    MakeOneBit(view.GetFBitmap(), 13, 5, [](int32_t x, int32_t y) { return (x + y) % 3 == 0; });
    // A palette that says otherwise is not followed.
    RGBQUAD inverted[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    // The GDI colour table is inverted, but the conversion still treats a set bit as white.
    SetDIBColorTable(view.GetFBitmap()->GetCanvas()->GetHandle(), 0, 2, inverted);
    view.ConvertTo24Bit();
    ASSERT_EQ(view.GetFBitmap()->GetPixelFormat(), pf24bit);
    // (0, 0) has (x + y) mod 3 = 0, so it is set and becomes white. (1, 0) and (12, 4), where 16
    // mod 3 = 1, become black.
    EXPECT_EQ(PixelOf(view.GetFBitmap(), 0, 0), 0xFFFFFFu);
    EXPECT_EQ(PixelOf(view.GetFBitmap(), 1, 0), 0x000000u);
    EXPECT_EQ(PixelOf(view.GetFBitmap(), 12, 4), 0x000000u);
    // A threshold of 128 turns the black and white picture back into the same bit pattern.
    view.ConvertToBWThreshold(128);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 13; ++x)
            ASSERT_EQ(BitAt(view.GetFBitmap(), x, y), (x + y) % 3 == 0);
    view.ClearUndo();
    MakeNoise(view.GetFBitmap(), 4, 4);
    view.ConvertTo24Bit();
    EXPECT_EQ(view.GetUndoCount(), 0) << "a 24-bit picture is left alone";
}

TEST(ConvertTo1bit, AnswersTwoColourPicturesDarkerFirst) {
    TBitmap b;
    MakePicture(&b, 5, 3,
                [](int32_t x, int32_t) { return x == 0 ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0); });
    TRGB c1, c2;
    // The caller owns the returned bitmap. c1 receives the darker colour and c2 the brighter;
    // pixels of the brighter colour become set bits.
    std::unique_ptr<TBitmap> bw(_ConvertTo1bit(&b, c1, c2));
    ASSERT_TRUE(bw);
    EXPECT_EQ(c1, CreateRGB(0, 0, 0));
    EXPECT_EQ(c2, CreateRGB(255, 255, 255));
    EXPECT_TRUE(BitAt(bw.get(), 0, 0));
    EXPECT_FALSE(BitAt(bw.get(), 1, 0));
    MakeUniform(&b, 5, 3, CreateRGB(1, 1, 1));
    // A one-colour picture yields no bitmap.
    EXPECT_EQ(_ConvertTo1bit(&b, c1, c2), nullptr);
    MakePicture(&b, 5, 3, [](int32_t x, int32_t) { return CreateRGB(uint8_t(x % 3), 0, 0); });
    // x mod 3 gives three reds, so no 1-bit bitmap is returned either.
    EXPECT_EQ(_ConvertTo1bit(&b, c1, c2), nullptr);
}

TEST(CreateWinPalette, HoldsTheColours) {
    const TRGB colours[3] = {CreateRGB(1, 2, 3), CreateRGB(250, 0, 9), CreateRGB(7, 7, 7)};
    // A palette is built from the three colours and read back through GDI. DeleteObject releases
    // it at the end.
    HPALETTE palette = _CreateWinPalette(colours, 3);
    ASSERT_TRUE(palette);
    PALETTEENTRY entries[3];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 3, entries), 3u);
    EXPECT_EQ(entries[1].peRed, 250);
    EXPECT_EQ(entries[1].peBlue, 9);
    EXPECT_EQ(entries[2].peGreen, 7);
    DeleteObject(palette);
}
