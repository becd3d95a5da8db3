// Hidden data in the low bits, fill, marks, gamma, density profiles, image comparison, and the
// operation pattern's selection and undo as every operation uses them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "imagecore/iemask.h"
#include "imageview/DarurId.h"
#include "tests/imageview/ProcFixtures.h"
#include "tests/imageview/ViewFixtures.h"

using namespace proctest;
using viewtest::Hosted;

namespace {

// The carrier as the stored format lays it out, read independently of the component: the first
// 3 x width - 2 colour bytes of each row, top row first.
std::vector<uint8_t*> CarrierBytes(TBitmap* b) {
    // Carrier bytes are listed row by row. Each row contributes its first 3 x width - 2 bytes,
    // which for a 100-wide picture is 298.
    std::vector<uint8_t*> bytes;
    for (int32_t y = 0; y < b->GetHeight(); ++y)
        for (int32_t i = 0; i < 3 * b->GetWidth() - 2; ++i)
            bytes.push_back(static_cast<uint8_t*>(b->GetScanLine(y)) + i);
    return bytes;
}

// Message byte k from carrier bytes 8k..8k+7, least significant bit first.
std::vector<uint8_t> CarriedBytes(TBitmap* b, size_t Count) {
    // Needs 8 x Count carrier bytes: one bit of message per carrier byte.
    const std::vector<uint8_t*> carrier = CarrierBytes(b);
    std::vector<uint8_t> out(Count);
    for (size_t k = 0; k < Count; ++k)
        for (int32_t bit = 0; bit < 8; ++bit)
            out[k] = uint8_t(out[k] | (*carrier[k * 8 + size_t(bit)] & 1) << bit);
    return out;
}

// Writes Message straight into the low bits, without the component. Only the first Message.size()
// x 8 carrier bytes change, which is how the test below forges headers over a stored message.
void Carry(TBitmap* b, const std::vector<uint8_t>& Message) {
    const std::vector<uint8_t*> carrier = CarrierBytes(b);
    for (size_t k = 0; k < Message.size(); ++k)
        for (int32_t bit = 0; bit < 8; ++bit) {
            uint8_t& c = *carrier[k * 8 + size_t(bit)];
            // Bit 0 is cleared, then set to the message bit. The other seven bits are kept.
            c = uint8_t((c & ~1) | ((Message[k] >> bit) & 1));
        }
}

} // namespace

TEST(HiddenData, TextGoesIntoTheCarrierAsLaidOutAndComesBack) {
    TDarurId view(nullptr);
    MakeNoise(view.GetFBitmap(), 100, 100);
    TBitmap before;
    IECopyBitmap(view.GetFBitmap(), &before);
    // 298 carrier bytes per row times 100 rows is 29800 bits, or 3725 bytes. Taking off the 8-byte
    // header leaves 3717.
    EXPECT_EQ(view.GetHiddenDataSpace(), 3717);
    view.WriteHiddenText("abc");
    EXPECT_EQ(view.GetUndoCaptions(0), "WriteHiddenData");
    // The eight header bytes are four zeros and then the length 3 with the low byte first. The
    // three text bytes follow.
    EXPECT_EQ(CarriedBytes(view.GetFBitmap(), 11),
              (std::vector<uint8_t>{0, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(view.ReadHiddenText(), "abc");
    // A null buffer of size 0 still returns the stored length.
    EXPECT_EQ(view.ReadHiddenData(nullptr, 0), 3);
    char two[2] = {};
    EXPECT_EQ(view.ReadHiddenData(two, 2), 3) << "the stored length, whatever fits";
    EXPECT_EQ(std::string(two, 2), "ab");
    // Hiding the data may change each channel of every pixel by at most 1.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
            for (int32_t c = 0; c < 3; ++c) {
                const int32_t now =
                    reinterpret_cast<uint8_t*>(static_cast<TRGB*>(view.GetFBitmap()->GetScanLine(y)) + x)[c];
                const int32_t was =
                    reinterpret_cast<uint8_t*>(static_cast<TRGB*>(before.GetScanLine(y)) + x)[c];
                ASSERT_LE(std::abs(now - was), 1);
            }
    EXPECT_EQ(PixelOf(view.GetFBitmap(), 99, 0) & 0xFFFF00u, PixelOf(&before, 99, 0) & 0xFFFF00u)
        << "the last pixel's green and red are never used";
}

TEST(HiddenData, CarrierBytesMoveUpExceptTwoHundredFiftyFive) {
    // One pixel wide: one carrier byte (blue) per row; 8 x 9 rows carry the header and one byte.
    TDarurId view(nullptr);
    // On a one-pixel-wide picture, 3 x 1 - 2 = 1 carrier byte per row. Row r carries bit r mod 8
    // of byte r / 8, so row 32 is bit 0 of the length, and rows 64 and 65 are bits 0 and 1 of the
    // data byte.
    MakePicture(view.GetFBitmap(), 1, 72, [](int32_t, int32_t y) {
        const uint8_t blue = y == 0 ? 255 : y == 32 ? 254 : y == 64 ? 0 : y == 65 ? 3 : 10;
        return CreateRGB(200, 201, blue);
    });
    // 72 rows carry 72 bits, which is 9 bytes. The 8-byte header leaves room for 1.
    EXPECT_EQ(view.GetHiddenDataSpace(), 1);
    const uint8_t data = 1;
    // When a carrier byte's low bit must change, the byte goes up by one. Only 255 goes down
    // instead, to 254, as the checks below show.
    EXPECT_EQ(view.WriteHiddenData(&data, 1), 1);
    TBitmap* b = view.GetFBitmap();
    EXPECT_EQ(At(b, 0, 0).b, 254) << "255 carrying a 0";
    EXPECT_EQ(At(b, 0, 32).b, 255) << "254 carrying a 1 (the length's lowest bit)";
    EXPECT_EQ(At(b, 0, 64).b, 1) << "0 carrying a 1";
    EXPECT_EQ(At(b, 0, 65).b, 4) << "3 carrying a 0 moves up";
    // Red and green are not carrier bytes here, so row 70 keeps red 200.
    EXPECT_EQ(At(b, 0, 70).r, 200);
    uint8_t back = 0;
    EXPECT_EQ(view.ReadHiddenData(&back, 1), 1);
    EXPECT_EQ(back, 1);
}

// Decision: the space is never negative; a message larger than the space is refused whole; a header
// that this layout never writes reads as no message.
TEST(HiddenData, RefusesWhatDoesNotFitAndHeadersItNeverWrote) {
    TDarurId view(nullptr);
    MakeNoise(view.GetFBitmap(), 1, 10);
    // 1 x 10 gives 10 carrier bits, one byte, which is less than the header. The space is 0 rather
    // than negative.
    EXPECT_EQ(view.GetHiddenDataSpace(), 0);
    EXPECT_EQ(view.ReadHiddenData(nullptr, 0), 0) << "fewer than the eight header bytes";
    MakeNoise(view.GetFBitmap(), 10, 10);
    const int32_t space = view.GetHiddenDataSpace();
    // 3 x 10 - 2 = 28 carrier bytes per row. 280 bits over 10 rows is 35 bytes, and 35 - 8 = 27.
    ASSERT_EQ(space, 10 * 28 / 8 - 8);
    TBitmap before;
    IECopyBitmap(view.GetFBitmap(), &before);
    const std::string big(size_t(space + 1), 'x');
    // 28 bytes is one more than fits. The write returns 0, the picture stays unchanged and no undo
    // copy is made.
    EXPECT_EQ(view.WriteHiddenData(big.data(), space + 1), 0);
    EXPECT_TRUE(SameRows(view.GetFBitmap(), &before));
    EXPECT_EQ(view.GetUndoCount(), 0);
    const std::string fits(size_t(space), 'y');
    // A message exactly the size of the space is accepted whole.
    EXPECT_EQ(view.WriteHiddenData(fits.data(), space), space);
    EXPECT_EQ(view.ReadHiddenText(), fits);
    struct Header {
        std::vector<uint8_t> bytes;
        const char* what;
    } headers[] = {{{1, 0, 0, 0, 3, 0, 0, 0}, "first four bytes not zero"},
                   {{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "negative length"},
                   {{0, 0, 0, 0, uint8_t(space + 1), 0, 0, 0}, "longer than the space"}};
    for (const Header& h : headers) {
        // Only the header's carrier bytes are overwritten; the 27 stored bytes stay in place after
        // them. Each forged header must still read as no message.
        Carry(view.GetFBitmap(), h.bytes);
        EXPECT_EQ(view.ReadHiddenData(nullptr, 0), 0) << h.what;
        EXPECT_EQ(view.ReadHiddenText(), "") << h.what;
    }
    // An 8-bit picture has no space, and a write to it returns 0.
    view.GetFBitmap()->SetPixelFormat(pf8bit);
    EXPECT_EQ(view.GetHiddenDataSpace(), 0);
    EXPECT_EQ(view.WriteHiddenData("a", 1), 0);
}

TEST(Fill, PaintsTwentyFourAndOneBitRectangles) {
    TBitmap b;
    MakeNoise(&b, 8, 6);
    // x2 = 30 reaches past the 8-wide picture and is cut at its edge. Rows 1 and 2 are filled,
    // from column 2 onward.
    _Fill(&b, 2, 1, 30, 3, CreateRGB(1, 2, 3), nullptr, nullptr);
    EXPECT_EQ(PixelOf(&b, 7, 2), 0x010203u);
    // (1, 2) lies left of x1, and (7, 3) lies on y2, which is excluded.
    EXPECT_NE(PixelOf(&b, 1, 2), 0x010203u);
    EXPECT_NE(PixelOf(&b, 7, 3), 0x010203u);
    TBitmap bw;
    MakeOneBit(&bw, 10, 4, [](int32_t x, int32_t) { return x % 2 == 0; });
    // On a 1-bit picture only red decides: any nonzero red sets the bit.
    _Fill(&bw, 0, 0, 10, 2, CreateRGB(255, 0, 0), nullptr, nullptr);
    EXPECT_TRUE(BitAt(&bw, 1, 1)) << "red not 0: white";
    _Fill(&bw, 0, 0, 10, 2, CreateRGB(0, 255, 255), nullptr, nullptr);
    EXPECT_FALSE(BitAt(&bw, 0, 0)) << "red 0: black, whatever green and blue say";
    // Row 3 is outside the filled rows and keeps its even-column bits.
    EXPECT_TRUE(BitAt(&bw, 0, 3));
}

TEST(PaintMark, PaintsEveryOtherSpacingPlusOnePixel) {
    TDarurId view(nullptr);
    MakeUniform(view.GetFBitmap(), 6, 6, CreateRGB(0, 0, 0));
    // Spacing 2 steps by 3, so on 6 x 6 only x and y in {0, 3} are painted: four pixels.
    view.GetDarurIdProc()->PaintMark(2, CreateRGB(255, 255, 255));
    int32_t painted = 0;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            if (PixelOf(view.GetFBitmap(), x, y)) {
                ++painted;
                EXPECT_TRUE(x % 3 == 0 && y % 3 == 0) << x << "," << y;
            }
    EXPECT_EQ(painted, 4);
    view.GetDarurIdProc()->PaintMark(0, CreateRGB(9, 9, 9));
    EXPECT_EQ(PixelOf(view.GetFBitmap(), 5, 5), 0x090909u) << "spacing 0 paints every pixel";
    // A negative spacing would step by 0 or backwards: nothing is painted.
    view.GetDarurIdProc()->PaintMark(-1, CreateRGB(1, 1, 1));
    view.GetDarurIdProc()->PaintMark(-5, CreateRGB(1, 1, 1));
    EXPECT_EQ(PixelOf(view.GetFBitmap(), 0, 0), 0x090909u);
}

TEST(GammaCorrect, MapsTheChosenChannels) {
    TDarurId view(nullptr);
    MakeUniform(view.GetFBitmap(), 4, 7, CreateRGB(64, 64, 200));
    Recorder r;
    view.GetDarurIdProc()->OnProgress = r.Handler();
    // Only red is remapped, from 64 to 128. Green 64 and blue 200 stay put.
    view.GetDarurIdProc()->GammaCorrect(2.0, {iecRed});
    EXPECT_EQ(PixelOf(view.GetFBitmap(), 3, 6), 0x8040C8u) << "red 64 to 128, green and blue kept";
    EXPECT_EQ(r.Values.back(), 85) << "(7 - 1) x 100 / 7";
    // Rows of an odd number of bytes: the last byte goes through the map on its own.
    MakeUniform(view.GetFBitmap(), 3, 2, CreateRGB(64, 255, 0));
    view.GetDarurIdProc()->GammaCorrect(2.0, {iecRed, iecGreen, iecBlue});
    // All three channels go through gamma 2.0, and the last pixel's red still moves from 64 to
    // 128. Green 255 and blue 0 stay where they are.
    EXPECT_EQ(PixelOf(view.GetFBitmap(), 2, 1), 0x80FF00u);
    TBitmap before;
    MakeNoise(view.GetFBitmap(), 9, 9);
    IECopyBitmap(view.GetFBitmap(), &before);
    // A gamma of 1.0 must leave every byte as it was.
    view.GetDarurIdProc()->GammaCorrect(1.0, {iecRed, iecGreen, iecBlue});
    EXPECT_TRUE(SameRows(view.GetFBitmap(), &before));
    // Decision: no curve for a gamma of 0 or below, and none for other formats; no undo copy either.
    view.ClearUndo();
    view.GetDarurIdProc()->GammaCorrect(0, {iecRed});
    view.GetDarurIdProc()->GammaCorrect(-2, {iecRed});
    // The refused calls record no undo copy, and the picture is unchanged.
    EXPECT_EQ(view.GetUndoCount(), 0);
    EXPECT_TRUE(SameRows(view.GetFBitmap(), &before));
}

TEST(CalcDensityHistogram, ProfilesRowsAndColumnsScaledToTheirLargest) {
    TDarurId view(nullptr);
    MakePicture(view.GetFBitmap(), 7, 5,
                [](int32_t x, int32_t) { return x == 3 ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0); });
    std::vector<int32_t> rows, columns;
    // Every row holds one white pixel, so the rows are all equal and scale to 100. Only column 3
    // holds white.
    view.GetDarurIdProc()->CalcDensityHistogram(rows, columns, 100, 100);
    EXPECT_EQ(rows, std::vector<int32_t>(5, 100));
    EXPECT_EQ(columns, (std::vector<int32_t>{0, 0, 0, 100, 0, 0, 0}));
    // Decision: a black picture gives zeros rather than dividing by zero.
    MakeUniform(view.GetFBitmap(), 3, 2, CreateRGB(0, 0, 0));
    view.GetDarurIdProc()->CalcDensityHistogram(rows, columns, 100, 50);
    EXPECT_EQ(rows, std::vector<int32_t>(2, 0));
    EXPECT_EQ(columns, std::vector<int32_t>(3, 0));
    // 1-bit: white counts 1.
    MakeOneBit(view.GetFBitmap(), 4, 4, [](int32_t x, int32_t y) { return x <= y; });
    // Row y holds y + 1 white pixels, with a largest count of 4, so rows scale to (y + 1) x 8 / 4.
    // Column x holds 4 - x white pixels, scaled by 4 / 4. The first scale goes to rows, the second
    // to columns.
    view.GetDarurIdProc()->CalcDensityHistogram(rows, columns, 8, 4);
    EXPECT_EQ(rows, (std::vector<int32_t>{2, 4, 6, 8}));
    EXPECT_EQ(columns, (std::vector<int32_t>{4, 3, 2, 1}));
}

TEST(ComputeImageEquality, MeasuresPerChannelAndSeesAnyDifference) {
    TDarurId view(nullptr);
    MakeNoise(view.GetFBitmap(), 10, 10);
    TBitmap other;
    IECopyBitmap(view.GetFBitmap(), &other);
    double v[10];
    auto compare = [&](TBitmap* o) {
        // Every output is reset to -1 before each call, so any output a call leaves alone is
        // visible.
        std::fill(v, v + 10, -1.0);
        return view.GetDarurIdProc()->ComputeImageEquality(o, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                                                           v[8], v[9]);
    };
    // An identical copy gives True, with all ten outputs 0.
    EXPECT_TRUE(compare(&other));
    for (double x : v)
        EXPECT_EQ(x, 0);
    // Blue brighter by one everywhere.
    MakeUniform(view.GetFBitmap(), 10, 10, CreateRGB(50, 50, 50));
    MakeUniform(&other, 10, 10, CreateRGB(50, 50, 51));
    EXPECT_FALSE(compare(&other));
    EXPECT_EQ(v[0], 0) << "smallest PSNR: the equal channels";
    // 48.1308 is 10 x log10(255 x 255 / 1), the PSNR of a mean squared error of 1 in the blue
    // channel.
    EXPECT_NEAR(v[1], 48.1308, 1e-4);
    EXPECT_EQ(v[3], 1);
    EXPECT_EQ(v[7], 1);
    EXPECT_EQ(v[9], 1);
    // Decision: a picture darker everywhere is not equal, though its largest positive difference is 0.
    MakeUniform(&other, 10, 10, CreateRGB(40, 40, 40));
    EXPECT_FALSE(compare(&other));
    EXPECT_EQ(v[7], 0);
    EXPECT_EQ(v[2], 100);
    EXPECT_EQ(v[8], 10);
    // Other sizes and formats: False, outputs untouched.
    MakeUniform(&other, 10, 9, CreateRGB(50, 50, 50));
    EXPECT_FALSE(compare(&other));
    EXPECT_EQ(v[0], -1);
    other.SetSize(10, 10);
    other.SetPixelFormat(pf8bit);
    EXPECT_FALSE(compare(&other));
    EXPECT_EQ(v[5], -1);
}

// Every operation of the pattern, on a triangle: the box copy goes through the worker whole, but only
// the pixels under the mask come back; and one undo restores the picture byte for byte.
TEST(TDarurIdProc, PatternOperationsChangeNothingOutsideTheMaskAndUndoRestores) {
    // Each entry runs one operation on the current image through the view or its processing
    // component.
    const std::vector<std::pair<const char*, std::function<void(TDarurId&)>>> operations = {
        {"ApplyFilterPreset", [](TDarurId& v) { v.ApplyFilterPreset(fpEdge); }},
        {"HSLvar", [](TDarurId& v) { v.HSLvar(90, 10, 10); }},
        {"HSVvar", [](TDarurId& v) { v.HSVvar(90, 10, 10); }},
        {"Contrast", [](TDarurId& v) { v.Contrast(40); }},
        {"IntensityRGBall", [](TDarurId& v) { v.IntensityRGBall(40, -40, 40); }},
        {"Negative", [](TDarurId& v) { v.Negative(); }},
        {"ConvertToGray", [](TDarurId& v) { v.ConvertToGray(); }},
        {"Threshold",
         [](TDarurId& v) {
             v.Threshold(CreateRGB(100, 100, 100), CreateRGB(150, 150, 150), CreateRGB(0, 0, 0),
                         CreateRGB(255, 255, 255));
         }},
        {"CastColorRange",
         [](TDarurId& v) {
             v.CastColorRange(CreateRGB(0, 0, 0), CreateRGB(200, 200, 200), CreateRGB(1, 2, 3));
         }},
        {"Merge",
         [](TDarurId& v) {
             TBitmap other;
             MakeUniform(&other, 3, 3, CreateRGB(255, 0, 0));
             v.Merge(&other, 30);
         }},
        {"HistAutoEqualize", [](TDarurId& v) { v.HistAutoEqualize(); }},
        {"HistEqualize",
         [](TDarurId& v) { v.HistEqualize(CreateRGB(60, 60, 60), CreateRGB(200, 200, 200)); }},
        {"Lens", [](TDarurId& v) { v.Lens(10, 10, 20, 20, 3); }},
        {"Wave", [](TDarurId& v) { v.Wave(4, 3, 0, false); }},
        {"BumpMapping", [](TDarurId& v) { v.BumpMapping(8, 8, 10, 10, 40, CreateRGB(255, 255, 0)); }},
        {"Fill", [](TDarurId& v) { v.GetDarurIdProc()->Fill(CreateRGB(1, 2, 3)); }},
        {"PaintMark", [](TDarurId& v) { v.GetDarurIdProc()->PaintMark(1, CreateRGB(1, 2, 3)); }},
        {"GammaCorrect",
         [](TDarurId& v) {
             v.GetDarurIdProc()->GammaCorrect(2.5, {iecRed, iecGreen, iecBlue});
         }},
    };
    for (const auto& [name, run] : operations) {
        Hosted<TDarurId> h(60, 60);
        MakeNoise(h.View->GetFBitmap(), 40, 30);
        // The existing note gives the reason for this update.
        h.View->Update(); // the view sizes its selection mask to the new picture
        TBitmap before;
        IECopyBitmap(h.View->GetFBitmap(), &before);
        // The points are given in bitmap coordinates. The triangle lies inside the 40 x 30
        // picture.
        h.View->SetSelectionBase(iesbBitmap);
        h.View->AddSelPoint(4, 2);
        h.View->AddSelPoint(34, 6);
        h.View->AddSelPoint(12, 27);
        h.View->EndSelect();
        TIEMask* mask = h.View->GetSelectionMask();
        run(*h.View);
        int32_t changedInside = 0;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const bool changed = PixelOf(h.View->GetFBitmap(), x, y) != PixelOf(&before, x, y);
                // A changed pixel outside the mask fails at once. Inside the mask, changes are
                // only counted.
                if (!mask->IsPointInside(x, y))
                    ASSERT_FALSE(changed) << name << " at " << x << "," << y;
                else
                    changedInside += changed;
            }
        // Each operation must change at least one pixel under the mask.
        EXPECT_GT(changedInside, 0) << name;
        // A single undo must restore the whole picture, byte for byte.
        h.View->Undo();
        EXPECT_TRUE(SameRows(h.View->GetFBitmap(), &before)) << name;
    }
}
