// The Fourier image: the one-dimensional transform against a direct sum, the padded square, the round
// trip, the frequency-domain edits, the spectrum, and the processing component's three calls.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

#include "imageview/DarurIdProc.h"
#include "imageview/iefft.h"
#include "tests/imageview/ProcFixtures.h"

using namespace proctest;

namespace {

// Fills a noise picture of the given size and builds its transform; the EXPECT records a failed
// build, but the object is still handed back, so the caller's own checks go on running.
std::unique_ptr<TIEFtImage> Built(int32_t Width, int32_t Height, TIEFtImageType Type = ieitRGB) {
    TBitmap b;
    MakeNoise(&b, Width, Height);
    auto ft = std::make_unique<TIEFtImage>();
    EXPECT_TRUE(ft->BuildFT(&b, Type));
    return ft;
}

} // namespace

// Each size gets its own fftinit before fft. The buffer holds the N real parts first and then the
// N imaginary parts, so direction -1 is checked against a direct sum and direction 1 must restore
// the input.
TEST(TIEFtImage, OneDimensionalTransformIsTheScaledDiscreteSumBothWays) {
    TIEFtImage ft;
    for (int32_t N : {4, 8, 32}) {
        ft.fftinit(N);
        std::vector<float> data(size_t(2 * N));
        std::vector<std::complex<double>> x(static_cast<size_t>(N));
        for (int32_t k = 0; k < N; ++k) {
            // Both parts vary with k and are nonzero for most k, so a swap of the real and
            // imaginary halves, or a wrong sign, would show.
            x[size_t(k)] = {std::sin(k * 1.3) * 5, std::cos(k * 0.7) - k};
            data[size_t(k)] = float(x[size_t(k)].real());
            data[size_t(N + k)] = float(x[size_t(k)].imag());
        }
        const std::vector<float> input = data;
        ft.fft(data.data(), -1);
        for (int32_t k = 0; k < N; ++k) {
            std::complex<double> sum;
            for (int32_t n = 0; n < N; ++n)
                sum += x[size_t(n)] * std::polar(1.0, -2 * std::numbers::pi * k * n / N);
            // Both directions scale by 1/sqrt(N); for N = 4 the sum is halved. That is why running
            // forward and then inverse gives the input back with no other factor.
            sum /= std::sqrt(double(N));
            EXPECT_NEAR(data[size_t(k)], sum.real(), 1e-4) << N << " " << k;
            EXPECT_NEAR(data[size_t(N + k)], sum.imag(), 1e-4) << N << " " << k;
        }
        ft.fft(data.data(), 1);
        for (int32_t k = 0; k < 2 * N; ++k)
            EXPECT_NEAR(data[size_t(k)], input[size_t(k)], 1e-4) << N << " " << k;
    }
}

// FSize is the smallest power of two at or above the larger side, and never less than 4. Each
// offset is (FSize - side) / 2 in integer division: for 640 x 480 that is (1024-640)/2 = 192 and
// (1024-480)/2 = 272; for 2 x 3 it is 1 and 0.
TEST(TIEFtImage, PadsToThePowerOfTwoAndCentresThePicture) {
    struct Case {
        int32_t W, H, N, OffsetX, OffsetY;
    };
    // Sides of 1 and 2 are padded to 4: the butterflies need two levels.
    const Case cases[] = {
        {640, 480, 1024, 192, 272}, {64, 64, 64, 0, 0}, {1, 1, 4, 1, 1}, {2, 3, 4, 1, 0}, {5, 3, 8, 1, 2}};
    for (const Case& c : cases) {
        auto ft = Built(c.W, c.H, ieitGrayscale);
        EXPECT_EQ(ft->FSize, c.N) << c.W << "x" << c.H;
        EXPECT_EQ(ft->FOffsetX, c.OffsetX);
        EXPECT_EQ(ft->FOffsetY, c.OffsetY);
        EXPECT_FALSE(ft->FNormalize);
        // A grayscale build fills only the gray plane; the three colour planes stay unset.
        EXPECT_TRUE(ft->FGray && !ft->FRed && !ft->FGreen && !ft->FBlue);
        TBitmap out;
        // BuildBitmap crops back to the original width and height and always yields 24 bits.
        ft->BuildBitmap(&out);
        EXPECT_EQ(out.GetWidth(), c.W);
        EXPECT_EQ(out.GetHeight(), c.H);
        EXPECT_EQ(out.GetPixelFormat(), pf24bit);
    }
}

TEST(TIEFtImage, RefusesPicturesItCannotHold) {
    TIEFtImage ft;
    TBitmap tooWide, grey, empty;
    // One column more than 8192 is refused, and so are an 8-bit picture and an empty one.
    MakeUniform(&tooWide, 8193, 1, CreateRGB(1, 2, 3));
    EXPECT_FALSE(ft.BuildFT(&tooWide, ieitRGB));
    grey.SetPixelFormat(pf8bit);
    grey.SetSize(8, 8);
    EXPECT_FALSE(ft.BuildFT(&grey, ieitRGB));
    MakeUniform(&empty, 0, 0, CreateRGB(1, 2, 3));
    EXPECT_FALSE(ft.BuildFT(&empty, ieitRGB));
    EXPECT_FALSE(ft.FRed);
}

// Forward and inverse give each channel back stretched over the padded square: the black border makes
// the smallest value 0, so a channel comes back as value x 255 / its largest value.
TEST(TIEFtImage, RoundTripStretchesEachChannelOverTheSquare) {
    TBitmap b;
    MakePicture(&b, 12, 10, [](int32_t x, int32_t y) {
        return CreateRGB(uint8_t(10 * x + y), uint8_t(100 - 5 * y), uint8_t(x * y));
    });
    TIEFtImage ft;
    ASSERT_TRUE(ft.BuildFT(&b, ieitRGB));
    TBitmap out;
    ft.BuildBitmap(&out);
    // Worked largest values: red 10x+y peaks at (11,9) as 119, green 100-5y peaks at y=0 as 100,
    // and blue x*y peaks at 99.
    const double largest[3] = {99 * 1.0, 100, 119}; // blue x y, green, red
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            const auto* in = reinterpret_cast<const uint8_t*>(static_cast<TRGB*>(b.GetScanLine(y)) + x);
            const auto* got = reinterpret_cast<const uint8_t*>(static_cast<TRGB*>(out.GetScanLine(y)) + x);
            // c walks the bytes in memory order. Example: red at (5,5) is 55, so the expected
            // value is 55*255/119 ≈ 117.9; the 1.01 tolerance absorbs rounding.
            for (int32_t c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], in[c] * 255 / largest[c], 1.01) << x << "," << y << " " << c;
        }
}

TEST(TIEFtImage, HiPassAndLoPassAroundTheCentreCoefficient) {
    auto hi = Built(16, 16), lo = std::make_unique<TIEFtImage>();
    lo->Assign(hi.get());
    // With radius 0, HiPass zeroes only the centre coefficient (8,8) and LoPass zeroes every
    // coefficient but it. The checks sample different planes, so all of them must be affected.
    hi->HiPass(0);
    lo->LoPass(0);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const bool centre = x == 8 && y == 8;
            const TIEFtCoefficientRefs h = hi->GetComplexImage(x, y), l = lo->GetComplexImage(x, y);
            EXPECT_EQ(*h.real_Red == 0 && *h.imag_Green == 0, centre) << x << "," << y;
            EXPECT_EQ(*l.real_Blue == 0 && *l.imag_Blue == 0, !centre) << x << "," << y;
        }
    // The truncated distance: (9, 9) lies 1.41 from the centre, inside radius 1.
    auto disc = Built(16, 16, ieitGrayscale);
    disc->LoPass(1);
    EXPECT_NE(*disc->GetComplexImage(9, 9).real_gray, 0);
    EXPECT_EQ(*disc->GetComplexImage(10, 8).real_gray, 0);
}

TEST(TIEFtImage, ClearZoneIsInclusiveAndClippedToTheSquare) {
    auto ft = Built(8, 8, ieitGrayscale);
    auto copy = std::make_unique<TIEFtImage>();
    copy->Assign(ft.get());
    // An inverted zone leaves every coefficient untouched, as the comparison with the unchanged
    // copy shows.
    ft->ClearZone(5, 5, 4, 7); // X2 < X1
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(*ft->GetComplexImage(x, y).real_gray, *copy->GetComplexImage(x, y).real_gray);
    // The bounds are clipped to 0..7 and are inclusive, so x 6..7 by y 0..1 is cleared: four
    // coefficients.
    ft->ClearZone(6, -100, 100000, 1);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            const bool cleared = x >= 6 && y <= 1;
            const TIEFtCoefficientRefs r = ft->GetComplexImage(x, y);
            EXPECT_EQ(*r.real_gray == 0 && *r.imag_gray == 0, cleared) << x << "," << y;
        }
}

TEST(TIEFtImage, CoefficientReferencesFollowTheirOrderAndStayInsideTheSquare) {
    auto ft = Built(8, 8);
    const TIEFtCoefficientRefs r = ft->GetComplexImage(3, 5);
    // On an 8-square, a plane row holds 8 reals followed by 8 imaginaries, so the imaginary part
    // of column 3 sits at Row+8+3.
    EXPECT_EQ(r.real_Red, ft->FRed->Row(5) + 3);
    EXPECT_EQ(r.imag_Red, ft->FRed->Row(5) + 8 + 3);
    EXPECT_EQ(r.real_Blue, ft->FBlue->Row(5) + 3);
    EXPECT_EQ(r.imag_Green, ft->FGreen->Row(5) + 8 + 3);
    // An RGB build has no gray plane, so its gray references are null.
    EXPECT_EQ(r.real_gray, nullptr);
    // One step outside the square on any side gives null references instead of pointers past a
    // row.
    for (auto [x, y] : {std::pair{-1, 0}, {0, 8}, {8, 0}, {0, -1}}) {
        const TIEFtCoefficientRefs out = ft->GetComplexImage(x, y);
        EXPECT_TRUE(!out.real_Red && !out.imag_Red && !out.real_Blue && !out.real_Green) << x << "," << y;
    }
    // Assign is deep: the copy's planes are its own.
    TIEFtImage copy;
    copy.Assign(ft.get());
    EXPECT_NE(copy.FRed->Block.get(), ft->FRed->Block.get());
    EXPECT_EQ(*copy.GetComplexImage(3, 5).real_Red, *r.real_Red);
    EXPECT_EQ(copy.FLength, 8);
}

TEST(TIEFtImage, SpectrumIsCentredAndBlackForEqualCoefficients) {
    auto ft = Built(16, 16, ieitGrayscale);
    TBitmap spectrum;
    ft->GetFTImage(&spectrum);
    EXPECT_EQ(spectrum.GetWidth(), 16);
    EXPECT_EQ(spectrum.GetPixelFormat(), pf24bit);
    // The mean of a noise picture outweighs every other frequency (the scale's rounding may leave 254).
    const TRGB centre = At(&spectrum, 8, 8);
    // Only the red channel is bounded; the green check confirms the spectrum is grey.
    EXPECT_GE(centre.r, 254);
    EXPECT_EQ(centre.g, centre.r);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            *ft->GetComplexImage(x, y).real_gray = 3;
            *ft->GetComplexImage(x, y).imag_gray = 4;
        }
    ft->GetFTImage(&spectrum);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const TRGB p = At(&spectrum, x, y);
            EXPECT_TRUE(p.r == 0 && p.g == 0 && p.b == 0) << x << "," << y;
        }
}

TEST(TIEFtImage, ProgressRunsPerColumnAcrossThePlanes) {
    TBitmap b;
    MakeNoise(&b, 8, 8);
    TIEFtImage ft;
    Recorder rec;
    ft.FOnProgress = rec.Handler();
    ASSERT_TRUE(ft.BuildFT(&b, ieitRGB));
    // 24 calls are three planes times the eight columns of the 8-square. Each value is index * 100
    // / 24, truncated.
    ASSERT_EQ(rec.Values.size(), 24u);
    EXPECT_EQ(rec.Values[0], 0);
    EXPECT_EQ(rec.Values[1], 4);   // 100 / 24 x 1
    EXPECT_EQ(rec.Values[8], 33);  // the second plane's first column
    EXPECT_EQ(rec.Values[23], 95); // 100 / 24 x 23
}

TEST(TDarurIdProc, FourierImageOfTheCurrentPicture) {
    TDarurIdProc proc(nullptr);
    TBitmap b;
    MakeNoise(&b, 400, 300);
    proc.SetAttachedBitmap(&b);
    // Width 100 with height -1 keeps the aspect: 300*100/400 = 75. The square is 128, the smallest
    // power of two at or above 100.
    std::unique_ptr<TIEFtImage> ft(proc.FTCreateImage(ieitGrayscale, 100, -1));
    ASSERT_TRUE(ft);
    EXPECT_EQ(ft->FOrigWidth, 100);
    EXPECT_EQ(ft->FOrigHeight, 75);
    EXPECT_EQ(ft->FSize, 128);
    // Height 60 gives width 400*60/300 = 80. Creating the transform leaves nothing to undo.
    ft.reset(proc.FTCreateImage(ieitRGB, -1, 60));
    EXPECT_EQ(ft->FOrigWidth, 80);
    EXPECT_FALSE(proc.GetCanUndo());
    // Displaying replaces the attached picture with the whole padded square; converting then crops
    // it back to 80 x 60.
    proc.FTDisplayFrom(ft.get());
    EXPECT_EQ(b.GetWidth(), 128);
    EXPECT_EQ(b.GetHeight(), 128);
    proc.FTConvertFrom(ft.get());
    EXPECT_EQ(b.GetWidth(), 80);
    EXPECT_EQ(b.GetHeight(), 60);
    EXPECT_FALSE(proc.GetCanUndo());
    EXPECT_FALSE(proc.FTCreateImage(ieitRGB, 9000, -1)) << "larger than the square can be";
    // An 8-bit attached picture is refused, just as BuildFT refuses one directly.
    b.SetPixelFormat(pf8bit);
    EXPECT_FALSE(proc.FTCreateImage(ieitRGB, -1, -1));
}
