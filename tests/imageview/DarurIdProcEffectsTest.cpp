// Lens, wave and bump mapping, the unit's mathematical functions, and the channel extraction.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "imagecore/iepixel.h"
#include "imageview/DarurId.h"
#include "tests/imageview/ProcFixtures.h"
#include "tests/imageview/ViewFixtures.h"

using namespace proctest;

namespace {

// The wave as written: rows numbered from the bottom, the source position's whole parts clamped to the
// last block, its fractions taken before the clamp (plus 1 below zero), each byte truncated.
void ModelWave(TBitmap* b, int32_t Amplitude, int32_t WaveLength, int32_t Phase, bool Reflective) {
    // The model reads from an unchanged copy while it writes into b, so no output pixel feeds
    // another.
    TBitmap src;
    IECopyBitmap(b, &src);
    const int32_t W = b->GetWidth(), H = b->GetHeight();
    // The phase is turned into radians, and the wavelength is doubled before it divides the
    // distance.
    const double pi = std::numbers::pi, phase = Phase * pi / 180, wl = WaveLength * 2.0;
    const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0, hw = W / 2.0, hh = H / 2.0;
    // The shorter half-side is stretched to match the longer one, so the ripples stay round. For
    // 15 x 6, the half-sides are 7.5 and 3, so sx = 1 and sy = 2.5.
    const double sx = hw < hh ? hh / hw : 1, sy = hw > hh ? hw / hh : 1;
    auto byteAt = [&](int32_t x, int32_t rowFromBottom, int32_t c) {
        return double(reinterpret_cast<const uint8_t*>(
            static_cast<TRGB*>(src.GetScanLine(H - 1 - rowFromBottom)) + x)[c]);
    };
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            const double dx = (x - cx) * sx, dy = (y - cy) * sy;
            const double w = std::sin(std::sqrt(dx * dx + dy * dy) / wl * 2 * pi + phase);
            const double s = Reflective ? std::fabs(w) * Amplitude : w * Amplitude;
            // A reflective wave scales the offset from the centre by |w| x Amplitude. Otherwise w
            // x Amplitude is added to the offset before it is scaled back.
            const double px = Reflective ? cx + s * dx / sx : cx + (s + dx) / sx;
            const double py = Reflective ? cy + s * dy / sy : cy + (s + dy) / sy;
            // For example, px = -0.3 truncates to 0 and its fraction -0.3 becomes 0.7, while ix is
            // clamped to 0.
            double fx = px - std::trunc(px), fy = py - std::trunc(py);
            if (fx < 0) fx += 1;
            if (fy < 0) fy += 1;
            // The clamp to W - 2 and H - 2 keeps ix + 1 and iy + 1 inside the picture. A 2 x 2
            // picture always reads block 0,0.
            const int32_t ix = std::clamp(int32_t(std::trunc(px)), 0, W - 2);
            const int32_t iy = std::clamp(int32_t(std::trunc(py)), 0, H - 2);
            auto* out = reinterpret_cast<uint8_t*>(static_cast<TRGB*>(b->GetScanLine(H - 1 - y)) + x);
            // Each of the three bytes is mixed bilinearly from the four neighbours and then
            // truncated, not rounded.
            for (int32_t c = 0; c < 3; ++c)
                out[c] = uint8_t(
                    std::trunc((1 - fy) * ((1 - fx) * byteAt(ix, iy, c) + fx * byteAt(ix + 1, iy, c)) +
                               fy * ((1 - fx) * byteAt(ix, iy + 1, c) + fx * byteAt(ix + 1, iy + 1, c))));
        }
}

// The position a pixel's colour encodes: red x, green y.
TRGB Position(int32_t x, int32_t y) { return CreateRGB(uint8_t(x), uint8_t(y), 0); }

} // namespace

TEST(MathFunctions, AreTheExtendedPrecisionForms) {
    const long double pi = std::numbers::pi_v<long double>;
    // Each function returns a long double and must match the known value to within 1e-15.
    EXPECT_NEAR(double(ArcTan2(1, 1)), double(pi / 4), 1e-15);
    EXPECT_NEAR(double(ArcSin(1)), double(pi / 2), 1e-15);
    EXPECT_NEAR(double(ArcSin(-0.5L)), double(-pi / 6), 1e-15);
    EXPECT_NEAR(double(ArcCos(-1)), double(pi), 1e-15);
    EXPECT_NEAR(double(ArcCos(1)), 0, 1e-15);
    EXPECT_NEAR(double(Tan(pi / 4)), 1, 1e-15);
    EXPECT_NEAR(double(Log10(1000)), 3, 1e-15);
}

TEST(Lens, RefractionOneKeepsThePictureAndMoreMagnifiesTheCentre) {
    TBitmap b, before;
    MakePicture(&b, 41, 31, Position);
    IECopyBitmap(&b, &before);
    TProgressRec progress;
    // A refraction of 1 bends no rays, so the picture must stay exactly the same.
    _lens(&b, 20, 15, 30, 20, 1.0, progress);
    EXPECT_TRUE(SameRows(&b, &before));
    Recorder r;
    progress.OnProgress = r.Handler();
    _lens(&b, 20, 15, 30, 20, 3.0, progress);
    // A 30-column area reports 30 progress values, the last being 100.
    EXPECT_EQ(r.Values.size(), 30u) << "once per column of the area";
    EXPECT_EQ(r.Values.back(), 100);
    // Pixels near the centre show pixels nearer still to it.
    for (int32_t dx : {-6, -3, 3, 6}) {
        // Red encodes the column, so a red closer to 20 than |dx| shows a pixel taken from nearer
        // the centre.
        const TRGB seen = At(&b, 20 + dx, 15);
        EXPECT_LT(std::abs(seen.r - 20), std::abs(dx)) << dx;
    }
    EXPECT_EQ(PixelOf(&b, 2, 2), PixelOf(&before, 2, 2)) << "outside the area";
}

TEST(Lens, IsCutToThePictureAndSkipsAreasWithoutWidth) {
    TBitmap b, before;
    MakePicture(&b, 30, 30, Position);
    IECopyBitmap(&b, &before);
    TProgressRec progress;
    // The 20 x 20 area centred at 0,0 reaches only from -10 to 10, and the part outside the
    // picture is cut off.
    _lens(&b, 0, 0, 20, 20, 2.0, progress);
    EXPECT_EQ(PixelOf(&b, 12, 12), PixelOf(&before, 12, 12)) << "the area ends at column and row 10";
    EXPECT_NE(PixelOf(&b, 6, 4), PixelOf(&before, 6, 4));
    // Decision: a lens of width 1 has no columns after the cut (half width 0 would divide by zero).
    IECopyBitmap(&before, &b);
    _lens(&b, 10, 10, 1, 9, 2.0, progress);
    // The centre at 40,40 lies outside the 30 x 30 picture, so nothing is changed.
    _lens(&b, 40, 40, 6, 6, 2.0, progress);
    EXPECT_TRUE(SameRows(&b, &before));
}

TEST(Wave, EqualsTheWaveAsWrittenOnEachShape) {
    struct Case {
        int32_t w, h, amplitude, wavelength, phase;
        bool reflective;
    } cases[] = {{9, 7, 3, 4, 0, false},
                 {6, 11, -2, 3, 45, false},
                 {12, 12, 5, 2, 90, true},
                 {2, 2, 1, 1, 0, true},
                 {15, 6, 40, 5, 30, false}};
    for (const Case& c : cases) {
        TBitmap ours, model;
        MakeNoise(&ours, c.w, c.h);
        MakeNoise(&model, c.w, c.h);
        TProgressRec progress;
        _wave(&ours, c.amplitude, c.wavelength, c.phase, c.reflective, progress);
        ModelWave(&model, c.amplitude, c.wavelength, c.phase, c.reflective);
        EXPECT_TRUE(SameRows(&ours, &model)) << c.w << "x" << c.h;
    }
}

TEST(Wave, DoesNothingWithoutAmplitudeOrOnPicturesTooSmall) {
    TBitmap b, before;
    MakeNoise(&b, 1, 9);
    IECopyBitmap(&b, &before);
    TProgressRec progress;
    _wave(&b, 5, 3, 0, false, progress); // Decision: the bilinear block needs two columns
    EXPECT_TRUE(SameRows(&b, &before));
    TDarurId view(nullptr);
    MakeNoise(view.GetFBitmap(), 8, 8);
    IECopyBitmap(view.GetFBitmap(), &before);
    // Amplitude 0 leaves every pixel as it was, but the view still records a Wave undo entry.
    view.Wave(0, 5, 0, false);
    EXPECT_TRUE(SameRows(view.GetFBitmap(), &before));
    EXPECT_EQ(view.GetUndoCaptions(0), "Wave") << "the undo copy is still made";
    Recorder r;
    view.GetDarurIdProc()->OnProgress = r.Handler();
    view.Wave(2, 5, 0, false);
    // Progress runs from 0 to 7 x 100 / 8 = 87.5, truncated to 87, so it never reports the final
    // 100.
    EXPECT_EQ(r.Values.front(), 0);
    EXPECT_EQ(r.Values.back(), 87) << "row 7 of 8";
}

TEST(BumpMapping, MixesTheLightIntoThePicture) {
    TBitmap b, before;
    MakeNoise(&b, 20, 20);
    IECopyBitmap(&b, &before);
    TProgressRec progress;
    // At 100 percent only the picture shows, so the light changes nothing.
    _BumpMapping(&b, 10, 10, 8, 8, 100, CreateRGB(255, 255, 255), 0, 0, 20, 20, progress);
    EXPECT_TRUE(SameRows(&b, &before)) << "100 percent: the picture alone";
    MakeUniform(&b, 40, 40, CreateRGB(90, 90, 90));
    // At 0 percent only the light shows: its full colour at 20,20, fading to black 10 pixels away,
    // where the width ends.
    _BumpMapping(&b, 20, 20, 10, 10, 0, CreateRGB(255, 0, 255), 0, 0, 40, 40, progress);
    EXPECT_EQ(PixelOf(&b, 20, 20), 0xFF00FFu) << "the light's full colour at its position";
    EXPECT_EQ(PixelOf(&b, 30, 20), 0x000000u) << "dark at the light's width";
    EXPECT_LT(PixelOf(&b, 25, 20) >> 16, 255u);
    EXPECT_GT(PixelOf(&b, 25, 20) >> 16, 0u);
    MakeNoise(&b, 20, 20);
    IECopyBitmap(&b, &before);
    _BumpMapping(&b, 1, 1, 0, 8, 0, CreateRGB(255, 255, 255), 0, 0, 20, 20, progress);
    EXPECT_TRUE(SameRows(&b, &before)) << "a light of width 0 lights nothing";
}

// Decision: the vertical gradient stops at the rectangle's first row, as the horizontal one at its first
// column: a rectangle from row 5 gives what its own copy gives.
TEST(BumpMapping, ARectangleBelowTheTopReadsOnlyItsOwnRows) {
    TBitmap whole, box, cut;
    MakeNoise(&whole, 20, 20);
    // The box copies the rectangle from 3,5 to 17,20, a 14 x 15 picture.
    _CopyBitmapRect(&whole, &box, 3, 5, 17, 20);
    TProgressRec progress;
    // The same light, counted from the picture's corner in one and from the box's in the other.
    _BumpMapping(&whole, 10, 17, 9, 9, 30, CreateRGB(200, 100, 50), 3, 5, 17, 20, progress);
    // The light at 10,17 in the whole picture sits at 7,12 in the box, since 10 - 3 = 7 and 17 - 5
    // = 12.
    _BumpMapping(&box, 7, 12, 9, 9, 30, CreateRGB(200, 100, 50), 0, 0, 14, 15, progress);
    _CopyBitmapRect(&whole, &cut, 3, 5, 17, 20);
    EXPECT_TRUE(SameRows(&cut, &box));
}

TEST(Channels, GreyPicturesOfOneOrAllChannels) {
    TDarurId view(nullptr);
    MakeUniform(view.GetFBitmap(), 5, 4, CreateRGB(255, 0, 0));
    // The caller owns the returned grey picture. For pure red, channel 2 is full, so it comes out
    // white.
    std::unique_ptr<TBitmap> c(view.GetRGBChannel(2));
    EXPECT_EQ(PixelOf(c.get(), 4, 3), 0xFFFFFFu);
    c.reset(view.GetRGBChannel(7));
    EXPECT_EQ(PixelOf(c.get(), 0, 0), 0xFFFFFFu) << "2 and above: red";
    c.reset(view.GetRGBChannel(0));
    // Channel 0 of pure red is empty, so it comes out black.
    EXPECT_EQ(PixelOf(c.get(), 0, 0), 0x000000u);
    EXPECT_EQ(view.GetRGBChannel(-1), nullptr) << "a negative channel addresses no byte";
    MakeUniform(view.GetFBitmap(), 5, 4, CreateRGB(0, 0, 255));
    c.reset(view.GetHSVChannel(5));
    EXPECT_EQ(PixelOf(c.get(), 0, 0), 0xAAAAAAu) << "hue 240 / 359 x 255 = 170";
    MakeUniform(view.GetFBitmap(), 5, 4, CreateRGB(128, 128, 128));
    c.reset(view.GetHSVChannel(1));
    EXPECT_EQ(PixelOf(c.get(), 2, 2), 0x000000u) << "grey has no saturation";
    c.reset(view.GetHSVChannel(2));
    // Grey 128 has value 50, and 50 / 99 x 255 truncates to 128 (0x80).
    EXPECT_EQ(PixelOf(c.get(), 2, 2), 0x808080u) << "value 50 / 99 x 255 = 128.8";
    TBitmap r, g, bl;
    MakePicture(view.GetFBitmap(), 6, 3,
                [](int32_t x, int32_t y) { return CreateRGB(uint8_t(x), uint8_t(y), 9); });
    // Each output receives one channel as grey. Pixel 5,2 holds red 5, green 2 and blue 9.
    view.GetRGBChannelAll(&r, &g, &bl);
    EXPECT_EQ(PixelOf(&r, 5, 2), 0x050505u);
    EXPECT_EQ(PixelOf(&g, 5, 2), 0x020202u);
    EXPECT_EQ(PixelOf(&bl, 5, 2), 0x090909u);
    // Extracting channels reads the picture without saving any undo entry.
    EXPECT_EQ(view.GetUndoCount(), 0);
}

TEST(Channels, LeaveOneBitPicturesAloneAndReportRowsFromZero) {
    TDarurId view(nullptr);
    MakeOneBit(view.GetFBitmap(), 5, 5, [](int32_t x, int32_t) { return x > 2; });
    // A 1-bit picture gives no channel picture at all.
    EXPECT_EQ(view.GetRGBChannel(1), nullptr);
    TBitmap h, s, v;
    MakeUniform(&h, 2, 2, CreateRGB(1, 2, 3));
    // On a 1-bit picture the outputs are left untouched, so h keeps its 2 x 2 size and colour.
    view.GetHSVChannelAll(&h, &s, &v);
    EXPECT_EQ(h.GetWidth(), 2);
    EXPECT_EQ(PixelOf(&h, 1, 1), 0x010203u);
    TBitmap source;
    MakeNoise(&source, 3, 3);
    Recorder r;
    // Progress on three rows is reported as row x 100 / 3 from row 0: 0, 33 and 66, never 100.
    std::unique_ptr<TBitmap> c(_GetHSVChannel(&source, 0, r.Handler(), nullptr));
    EXPECT_EQ(r.Values, (std::vector<int32_t>{0, 33, 66}));
}
