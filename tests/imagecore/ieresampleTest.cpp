/*
 * Tests the resamplers: _ResampleEx with every kernel against a Python model and ImageMagick, its
 * stretch fallback for one-pixel and non-24-bit pictures, and its progress calls. It also covers
 * the linear _ResampleLinearEx, the box-filtered 1-bit shrinks, and the TBitmap entry points,
 * which must match the TIEBitmap results. Pictures come from Busy and Smooth through Fill24, or
 * from the two Fill1 helpers. Most 24-bit results go through Resample, which clears the
 * destination before the kernel runs. The iecli tests drive the command-line resampler and check
 * sizes and pixel counts with ImageMagick.
 */
#include "imagecore/ieresample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imagecore/iemask.h"
#include "platform/vcl/Graphics.h"
#include "tests/imagecore/PictureFiles.h"

using namespace testpics;

namespace {

// Hard edges, stripes and noise, so that negative lobes, clamping and mirroring all show.
TRGB Busy(int32_t x, int32_t y) {
    // Red flips between 5 and 250 every 3 columns and 2 rows, green is a steep ramp wrapping at
    // 256, and blue is a hash of x and y modulo 251 acting as noise.
    const uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
    return CreateRGB(uint8_t(((x / 3 + y / 2) & 1) ? 250 : 5), uint8_t((x * 37 + y * 11) & 255), uint8_t(h % 251));
}

// Slow sines and a gentle ramp keep neighbours close, so kernels that differ only in detail stay
// near ImageMagick.
TRGB Smooth(int32_t x, int32_t y) {
    return CreateRGB(uint8_t(128 + 100 * std::sin(x / 37.0) * std::cos(y / 29.0)), uint8_t(x * 255 / 400),
                     uint8_t(64 + 60 * std::sin((x + y) / 53.0)));
}

void Resample(TIEBitmap& src, TIEBitmap& dst, int32_t w, int32_t h, TResampleFilter f) {
    // Clearing to 0 first makes any pixel the kernel leaves unwritten show as black rather than as
    // leftover memory.
    dst.SetLocation(ieMemory);
    dst.Allocate(w, h, ie24RGB);
    dst.Fill(0);
    _ResampleEx(&src, &dst, f, nullptr, nullptr);
}

// name is the job name passed to the Python model, and magick is the ImageMagick filter name;
// linear and triangle are both compared with ImageMagick's Triangle.
const struct {
    TResampleFilter filter;
    const char* name;
    const char* magick;
} kFilters[] = {
    {rfTriangle, "triangle", "Triangle"}, {rfHermite, "hermite", "Hermite"},  {rfBell, "bell", "Quadratic"},
    {rfBSpline, "bspline", "Spline"},     {rfLanczos3, "lanczos3", "Lanczos"}, {rfMitchell, "mitchell", "Mitchell"},
    {rfNearest, "nearest", "Box"},        {rfLinear, "linear", "Triangle"},
};

}  // namespace

// Each filter at five sizes, growing, shrinking and collapsing a side to 1, must match the model
// sample for sample.
TEST(_ResampleEx, EveryKernelEqualsTheIndependentModelExactly) {
    ScratchDir dir("resample-model");
    TIEBitmap src;
    Fill24(src, 23, 17, Busy);
    WritePpm(src, dir / "src.ppm");
    const struct {
        int32_t w, h;
    } sizes[] = {{41, 29}, {9, 7}, {23, 5}, {4, 30}, {1, 3}};
    // All 40 jobs go to a single run of the model as name:w:h, and the model writes name-w-h.ppm
    // for each into the scratch directory.
    std::string jobs;
    for (const auto& f : kFilters)
        for (const auto& s : sizes) jobs += " " + std::string(f.name) + ":" + std::to_string(s.w) + ":" + std::to_string(s.h);
    RunCommand("python3 " + SourceDir() + "/tests/imagecore/resample_model.py " + dir / "src.ppm" + " " +
               dir.Path.string() + jobs);
    for (const auto& f : kFilters)
        for (const auto& s : sizes) {
            const std::string job = std::string(f.name) + "-" + std::to_string(s.w) + "-" + std::to_string(s.h);
            SCOPED_TRACE(job);
            TIEBitmap ours, model;
            Resample(src, ours, s.w, s.h, f.filter);
            ReadPpm(dir / (job + ".ppm"), model);
            EXPECT_EQ(DifferentSamples(ours, model), 0);
        }
}

TEST(_ResampleEx, KernelsStayCloseToImageMagickOnSmoothPictures) {
    ScratchDir dir("resample-magick");
    TIEBitmap src;
    Fill24(src, 200, 150, Smooth);
    WritePpm(src, dir / "src.ppm");
    for (const auto& f : kFilters)
        for (const auto& size : {std::string("320x240"), std::string("75x56")}) {
            SCOPED_TRACE(std::string(f.name) + " " + size);
            const int32_t w = std::stoi(size), h = std::stoi(size.substr(size.find('x') + 1));
            TIEBitmap ours;
            Resample(src, ours, w, h, f.filter);
            WritePpm(ours, dir / "ours.ppm");
            RunCommand("convert " + dir / "src.ppm" + " -filter " + f.magick + " -resize " + size + "! " + dir / "ref.ppm");
            // compare prints "absolute (normalised)" and exits 1 when the pictures differ at all.
            const std::string out = RunCommand("(compare -metric MAE " + dir / "ours.ppm" + " " + dir / "ref.ppm" +
                                               " null: 2>&1 || true)");
            // The figure after the opening bracket is the mean absolute error scaled to 0..1, and
            // it must stay below 0.02.
            const double normalised = std::stod(out.substr(out.find('(') + 1));
            EXPECT_LT(normalised, 0.02) << out;
        }
}

// At the same size these three kernels must give the source back sample for sample; smoothing
// kernels such as B-spline blend even then, as the next test shows.
TEST(_ResampleEx, SameSizeReproducesTheSourceWithInterpolatingKernels) {
    TIEBitmap src;
    Fill24(src, 31, 19, Busy);
    for (auto f : {rfTriangle, rfLanczos3, rfNearest}) {
        TIEBitmap dst;
        Resample(src, dst, 31, 19, f);
        EXPECT_EQ(DifferentSamples(src, dst), 0) << int(f);
    }
}

TEST(_ResampleEx, BSplineKeepsFlatPicturesFlatAndSoftensEdges) {
    TIEBitmap flat, dst;
    Fill24(flat, 12, 9, [](int32_t, int32_t) { return CreateRGB(77, 77, 77); });
    Resample(flat, dst, 12, 9, rfBSpline);
    // A flat picture of 77 stays 77 in every pixel; only green is checked.
    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 12; ++x) EXPECT_EQ(dst.GetPixels_ie24RGB(x, y).g, 77);
    TIEBitmap edge;
    // Weights 43, 171, 43 (total 257): a white column between black ones becomes 255 * 171 div 257
    // and its neighbours 255 * 43 div 257.
    Fill24(edge, 5, 3, [](int32_t x, int32_t) { return x == 2 ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0); });
    Resample(edge, dst, 5, 3, rfBSpline);
    // The divisions truncate: 43,605 / 257 is 169.7 and 10,965 / 257 is 42.7.
    EXPECT_EQ(dst.GetPixels_ie24RGB(2, 1).r, 169);
    EXPECT_EQ(dst.GetPixels_ie24RGB(1, 1).r, 42);
}

// The interpolating kernels; the smoothing ones (bell, B-spline, Mitchell) blend even there.
TEST(_ResampleEx, EnlargingKeepsTheOuterPixels) {
    TIEBitmap src, dst;
    Fill24(src, 2, 2, [](int32_t x, int32_t y) { return CreateRGB(uint8_t(x * 200 + 10), uint8_t(y * 90), 3); });
    // Growing 2 x 2 to 4 x 4, the top-left and bottom-right corners must keep the source corner
    // colours exactly.
    for (auto f : {rfTriangle, rfHermite, rfLanczos3, rfNearest, rfLinear}) {
        Resample(src, dst, 4, 4, f);
        EXPECT_EQ(dst.GetPixels_ie24RGB(0, 0), src.GetPixels_ie24RGB(0, 0)) << int(f);
        EXPECT_EQ(dst.GetPixels_ie24RGB(3, 3), src.GetPixels_ie24RGB(1, 1)) << int(f);
    }
}

// Growing 100 x 50 to 200 x 100 gives 50 + 200 = 250 calls, the first reporting 0 and the last 99.
TEST(_ResampleEx, ProgressIsReportedOncePerSourceRowAndDestinationColumn) {
    TIEBitmap src, dst;
    Fill24(src, 100, 50, Busy);
    dst.SetLocation(ieMemory);
    dst.Allocate(200, 100, ie24RGB);
    std::vector<int32_t> reports;
    _ResampleEx(&src, &dst, rfMitchell, [&](TObject*, int32_t per) { reports.push_back(per); }, nullptr);
    ASSERT_EQ(reports.size(), 250u);
    EXPECT_EQ(reports.front(), 0);
    EXPECT_EQ(reports.back(), 99);
}

// A single pixel, or a picture of another format, is stretched rather than left blank.
TEST(_ResampleEx, PicturesTheKernelsCannotTakeAreStretched) {
    TIEBitmap one, dst;
    Fill24(one, 1, 1, [](int32_t, int32_t) { return CreateRGB(9, 8, 7); });
    // 1 x 1 to 3 x 2 with Lanczos: the far corner takes the lone colour.
    Resample(one, dst, 3, 2, rfLanczos3);
    EXPECT_EQ(dst.GetPixels_ie24RGB(2, 1), CreateRGB(9, 8, 7));

    TIEBitmap grey, greyDst;
    grey.SetLocation(ieMemory);
    grey.Allocate(4, 4, ie8g);
    grey.Fill(123);
    greyDst.SetLocation(ieMemory);
    greyDst.Allocate(8, 2, ie8g);
    // An 8-bit grey source, 4 x 4 to 8 x 2, is stretched, so the far corner keeps 123.
    _ResampleEx(&grey, &greyDst, rfTriangle, nullptr, nullptr);
    EXPECT_EQ(greyDst.GetPixels_ie8(7, 1), 123);
}

TEST(_ResampleLinearEx, EnlargingInterpolatesWithFlooring) {
    TIEBitmap src, dst;
    Fill24(src, 2, 1, [](int32_t x, int32_t) { return CreateRGB(uint8_t(x * 100), uint8_t(10 - x * 10), 0); });
    dst.SetLocation(ieMemory);
    dst.Allocate(4, 1, ie24RGB);
    std::vector<int32_t> reports;
    _ResampleLinearEx(&src, &dst, [&](TObject*, int32_t per) { reports.push_back(per); }, nullptr);
    // Red 0 and 100 spread over four columns as 0, 50, 100, 100, and green 10 to 0 as 10, 5, 0, 0;
    // the columns past the last source step repeat it.
    const uint8_t red[] = {0, 50, 100, 100};
    const uint8_t green[] = {10, 5, 0, 0};
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(dst.GetPixels_ie24RGB(x, 0).r, red[x]);
        EXPECT_EQ(dst.GetPixels_ie24RGB(x, 0).g, green[x]);
    }
    EXPECT_EQ(reports.front(), 0);
}

TEST(_ResampleLinearEx, DownwardInterpolationFloors) {
    TIEBitmap src, dst;
    // 10 to 0 at fraction 0.3: 10 + floor(-10 * 0.3) = 7.
    Fill24(src, 10, 1, [](int32_t x, int32_t) { return CreateRGB(x == 0 ? 10 : 0, 0, 0); });
    dst.SetLocation(ieMemory);
    dst.Allocate(100, 1, ie24RGB);
    _ResampleLinearEx(&src, &dst, nullptr, nullptr);
    EXPECT_EQ(dst.GetPixels_ie24RGB(3, 0).r, 7);
}

// Each output column averages its own run of source columns: none is dropped, none counted twice.
TEST(_ResampleLinearEx, ShrinkingAveragesDisjointRunsAndKeepsAnUnchangedSide) {
    TIEBitmap src, dst;
    Fill24(src, 4, 3, [](int32_t x, int32_t y) { return CreateRGB(uint8_t(x * 40 + y), 0, 0); });
    dst.SetLocation(ieMemory);
    dst.Allocate(2, 3, ie24RGB);
    _ResampleLinearEx(&src, &dst, nullptr, nullptr);
    for (int32_t y = 0; y < 3; ++y) {
        // Columns 0 and 1 average to 20 and columns 2 and 3 to 100, each plus the row's y; the
        // rows are not blended because the height is unchanged.
        EXPECT_EQ(dst.GetPixels_ie24RGB(0, y).r, (0 + 40) / 2 + y);
        EXPECT_EQ(dst.GetPixels_ie24RGB(1, y).r, (80 + 120) / 2 + y);
    }
    TIEBitmap tall;
    tall.SetLocation(ieMemory);
    tall.Allocate(4, 6, ie24RGB);
    _ResampleLinearEx(&src, &tall, nullptr, nullptr);
    EXPECT_EQ(tall.GetPixels_ie24RGB(3, 0).r, 120);  // width unchanged: columns copied, not blended
}

TEST(_ResampleLinearEx, EqualSizeCopies) {
    TIEBitmap src, dst;
    Fill24(src, 7, 5, Busy);
    dst.SetLocation(ieMemory);
    dst.Allocate(7, 5, ie24RGB);
    _ResampleLinearEx(&src, &dst, nullptr, nullptr);
    EXPECT_EQ(DifferentSamples(src, dst), 0);
}

namespace {

// Builds a 1-bit memory bitmap, one SetPixels_ie1g call per pixel.
void Fill1(TIEBitmap& b, int32_t w, int32_t h, const std::function<bool(int32_t, int32_t)>& set) {
    b.SetLocation(ieMemory);
    b.Allocate(w, h, ie1g);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) b.SetPixels_ie1g(x, y, set(x, y));
}

}  // namespace

TEST(_SubResample1bitFilteredEx, GreysAreTheShareOfSetBitsPerBox) {
    TIEBitmap src, dst;
    Fill1(src, 8, 8, [](int32_t x, int32_t) { return x < 4; });
    dst.SetLocation(ieMemory);
    dst.Allocate(2, 2, ie24RGB);
    _SubResample1bitFilteredEx(&src, 0, 0, 7, 7, &dst);
    // Boxes of 4 centred on each step overlap: (0, 0) covers columns 0..2, (1, 1) columns 2..6.
    EXPECT_EQ(dst.GetPixels_ie24RGB(0, 0).r, 255);
    // The box at (1, 1) spans columns 2..6 and rows 2..6, 25 pixels, of which columns 2 and 3 are
    // set, 10 in all: 255 * 10 / 25 = 102.
    EXPECT_EQ(dst.GetPixels_ie24RGB(1, 1).r, 255 * 10 / 25);
}

// Boxes near the rectangle's edges stay inside it, even when the rectangle is a part of the picture.
TEST(_SubResample1bitFilteredEx, BoxesStayInsideTheRectangle) {
    TIEBitmap src, dst;
    Fill1(src, 16, 16, [](int32_t x, int32_t y) { return x >= 4 && x < 8 && y >= 4 && y < 8; });
    dst.SetLocation(ieMemory);
    dst.Allocate(2, 2, ie24RGB);
    // The rectangle 4..7 is exactly the set square; every output staying 255 shows that no box
    // reached the clear pixels around it.
    _SubResample1bitFilteredEx(&src, 4, 4, 7, 7, &dst);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) EXPECT_EQ(dst.GetPixels_ie24RGB(x, y).r, 255) << x << "," << y;
}

TEST(_SubResample1bitFilteredDIB, ReturnsBottomUpRowsOrNothing) {
    // Null bits give an empty result.
    EXPECT_TRUE(_SubResample1bitFilteredDIB(nullptr, 8, 8, 0, 0, 7, 7, 0, 3).empty());
    // 8x2, top row set, bottom row clear; rows stored bottom-up, 4 bytes each.
    const uint8_t bits[8] = {0x00, 0, 0, 0, 0xFF, 0, 0, 0};
    // The destination is 1 x 2: one 24-bit pixel per row padded to four bytes, 8 bytes in all. The
    // stored bottom row is 0x00 and the top row 0xFF.
    const auto out = _SubResample1bitFilteredDIB(bits, 8, 2, 0, 0, 7, 1, 1, 2);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[4], 255);  // the top row, stored second, covers source row 0 only
    EXPECT_EQ(out[0], 127);  // the next box spans both source rows
}

namespace {

// Copies 3 * width bytes per row, so the TBitmap holds the same pixel bytes as the TIEBitmap.
void FillTBitmap24(TBitmap& b, TIEBitmap& from) {
    b.SetPixelFormat(pf24bit);
    b.SetSize(from.GetWidth(), from.GetHeight());
    for (int32_t y = 0; y < from.GetHeight(); ++y)
        std::memcpy(b.GetScanLine(y), from.GetScanLine(y), size_t(from.GetWidth()) * 3);
}

// Compares only the 3 * width pixel bytes of each row, never any row padding.
bool SameAs(TBitmap& b, TIEBitmap& ie) {
    for (int32_t y = 0; y < ie.GetHeight(); ++y)
        if (std::memcmp(b.GetScanLine(y), ie.GetScanLine(y), size_t(ie.GetWidth()) * 3) != 0) return false;
    return true;
}

// Sets or clears bit 7 - (x & 7) of byte x / 8, most significant bit first, leaving the byte's
// other bits as they were.
void Fill1(TBitmap& b, int32_t w, int32_t h, const std::function<bool(int32_t, int32_t)>& set) {
    b.SetPixelFormat(pf1bit);
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(b.GetScanLine(y));
        for (int32_t x = 0; x < w; ++x)
            row[x >> 3] = uint8_t(set(x, y) ? row[x >> 3] | (0x80 >> (x & 7)) : row[x >> 3] & ~(0x80 >> (x & 7)));
    }
}

}  // namespace

// b is given only a size, and _Resample must make it 24-bit with the same pixels as _ResampleEx.
// rfFastLinear must likewise equal _ResampleLinearEx.
TEST(_Resample, FrameworkBitmapsGiveTheSamePixelsAsLibraryBitmaps) {
    TIEBitmap src, ref;
    Fill24(src, 37, 21, Busy);
    Resample(src, ref, 50, 13, rfMitchell);
    TBitmap a, b;
    FillTBitmap24(a, src);
    b.SetSize(50, 13);
    _Resample(&a, &b, rfMitchell, nullptr, nullptr);
    EXPECT_EQ(b.GetPixelFormat(), pf24bit);
    EXPECT_TRUE(SameAs(b, ref));

    TIEBitmap lin;
    lin.SetLocation(ieMemory);
    lin.Allocate(50, 13, ie24RGB);
    _ResampleLinearEx(&src, &lin, nullptr, nullptr);
    _Resample(&a, &b, rfFastLinear, nullptr, nullptr);
    EXPECT_TRUE(SameAs(b, lin));
}

TEST(_Resample, OneBitSourcesAreStretchedNotLeftBlank) {
    TBitmap src, dst;
    Fill1(src, 4, 4, [](int32_t x, int32_t) { return x >= 2; });
    dst.SetSize(8, 8);
    _Resample(&src, &dst, rfLanczos3, nullptr, nullptr);
    EXPECT_EQ(dst.GetPixelFormat(), pf1bit);
    // Columns 2 and 3 set, doubled to 8 wide, give columns 4..7 set, the low nibble 0x0F of the
    // row's first byte, and the result stays 1-bit.
    EXPECT_EQ(static_cast<uint8_t*>(dst.GetScanLine(5))[0], 0x0F);
}

// A single source pixel fills the whole destination, whatever the filter: framework bitmaps of any
// depth, 1-bit pictures into grey and alpha masks alike.
TEST(_Resample, SinglePixelsFillTheDestination) {
    TBitmap grey8, dst;
    grey8.SetPixelFormat(pf8bit);
    grey8.SetSize(1, 1);
    grey8.GetCanvas()->SetPixels(0, 0, 0x000000);
    dst.SetPixelFormat(pf24bit);
    dst.SetSize(3, 2);
    // The destination starts as 0x090909, so a pixel left unwritten would not read as 0.
    dst.GetCanvas()->GetBrush()->SetColor(0x090909);
    dst.GetCanvas()->FillRect(Rect(0, 0, 3, 2));
    _Resample(&grey8, &dst, rfMitchell, nullptr, nullptr);
    EXPECT_EQ(dst.GetCanvas()->GetPixels(2, 1), 0) << "an 8-bit source is stretched";

    TBitmap bit, grey;
    Fill1(bit, 1, 1, [](int32_t, int32_t) { return true; });
    grey.SetPixelFormat(pf24bit);
    grey.SetSize(4, 3);
    // A single set bit must turn the whole 4 x 3 destination white.
    _Resample1bit(&bit, &grey, rfLanczos3);
    EXPECT_EQ(grey.GetCanvas()->GetPixels(3, 2), 0xFFFFFF);

    TIEMask alpha, big;
    alpha.AllocateBits(1, 1, 8);
    alpha.SetPixel(0, 0, 77);
    big.AllocateBits(5, 4, 8);
    // A 1 x 1 mask of 77 must fill all 20 mask pixels with 77.
    _ResampleAlpha(&alpha, &big, rfBSpline);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(big.GetPixel(x, y), 77) << x << "," << y;
}

// Each bit is expanded to 0 or 255 in all channels and run through the bell kernel; the 1-bit path
// must match that byte for byte.
TEST(_Resample1bit, GreyResultEqualsTheKernelOnTheExpandedPicture) {
    TBitmap src, dst;
    Fill1(src, 19, 11, [](int32_t x, int32_t y) { return ((x * 7 + y * 3) % 5) < 2; });
    TIEBitmap grey, ref;
    Fill24(grey, 19, 11, [&](int32_t x, int32_t y) {
        const uint8_t v = (static_cast<uint8_t*>(src.GetScanLine(y))[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        return CreateRGB(v, v, v);
    });
    Resample(grey, ref, 30, 7, rfBell);
    dst.SetPixelFormat(pf24bit);
    dst.SetSize(30, 7);
    _Resample1bit(&src, &dst, rfBell);
    EXPECT_TRUE(SameAs(dst, ref));
}

TEST(_ResampleLinear1Bit, ShrinkingBothWaysTakesTheFilteredShrinkOtherwiseInterpolates) {
    TBitmap src, dst, ref;
    Fill1(src, 8, 8, [](int32_t x, int32_t) { return x < 4; });
    dst.SetPixelFormat(pf24bit);
    dst.SetSize(2, 2);
    _ResampleLinear1Bit(&src, &dst, nullptr, nullptr);
    ref.SetSize(2, 2);
    _SubResample1bitFiltered(&src, 0, 0, 7, 7, &ref);
    // When both sides shrink, the first 6 bytes of row 1 (two pixels) must equal
    // _SubResample1bitFiltered. Byte 3, the second pixel, is 102, as in the 1-bit box test.
    EXPECT_EQ(std::memcmp(dst.GetScanLine(1), ref.GetScanLine(1), 6), 0);
    EXPECT_EQ(static_cast<uint8_t*>(dst.GetScanLine(1))[3], 255 * 10 / 25);

    dst.SetSize(16, 4);  // wider, lower: interpolated both ways
    _ResampleLinear1Bit(&src, &dst, nullptr, nullptr);
    const auto* row = static_cast<uint8_t*>(dst.GetScanLine(0));
    EXPECT_EQ(row[0], 255);
    // 127 is half of 255, truncated.
    EXPECT_EQ(row[7 * 3], 127);  // halfway between columns 3 (set) and 4 (clear)
    EXPECT_EQ(row[15 * 3], 0);
}

namespace {

// identify prints the size as width x height.
std::string SizeOf(const std::string& file) { return RunCommand("identify -format '%wx%h' " + file); }

}  // namespace

TEST(IecliResample, MinusOneKeepsTheAspectAndNoSideBecomesZero) {
    ScratchDir dir("iecli-resample");
    RunCommand("convert -size 400x300 gradient:white-navy " + dir / "in.ppm");
    const std::string iecli = BinDir() + "/iecli resample " + dir / "in.ppm";
    RunCommand(iecli + " 200 -1 lanczos3 " + dir / "a.ppm");
    // 400 x 300 with width 200 and -1 keeps 4:3 and gives 150. Height 100 gives 400 * 100 / 300 =
    // 133.3, cut to 133. Width 1 gives 0.75, which becomes 1 rather than 0. An unknown filter name
    // makes the command fail, which RunCommand reports by throwing.
    EXPECT_EQ(SizeOf(dir / "a.ppm"), "200x150");
    RunCommand(iecli + " -1 100 fastlinear " + dir / "b.ppm");
    EXPECT_EQ(SizeOf(dir / "b.ppm"), "133x100");
    RunCommand(iecli + " 1 -1 triangle " + dir / "c.ppm");
    EXPECT_EQ(SizeOf(dir / "c.ppm"), "1x1");
    EXPECT_THROW(RunCommand(iecli + " 10 10 sharpest " + dir / "d.ppm"), std::runtime_error);
}

// The none mode must match ImageMagick's -sample pixel for pixel when shrinking and growing, with
// sample:offset set to 0.001; AE counts the pixels that differ.
TEST(IecliResample, NoneEqualsImageMagicksSample) {
    ScratchDir dir("iecli-sample");
    RunCommand("convert -size 400x300 -seed 7 plasma:fractal -depth 8 " + dir / "in.ppm");
    for (const std::string size : {"333x200", "640x480", "1366x768"}) {
        const std::string w = size.substr(0, size.find('x')), h = size.substr(size.find('x') + 1);
        RunCommand(BinDir() + "/iecli resample " + dir / "in.ppm" + " " + w + " " + h + " none " + dir / "ours.ppm");
        RunCommand("convert " + dir / "in.ppm" + " -define sample:offset=0.001 -sample " + size + "! " + dir / "ref.ppm");
        EXPECT_EQ(RunCommand("(compare -metric AE " + dir / "ours.ppm" + " " + dir / "ref.ppm" + " null: 2>&1 || true)"),
                  "0")
            << size;
    }
}
