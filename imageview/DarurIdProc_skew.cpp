// Skew detection of scanned pages: the picture reduced to a 1-bit edge picture (optionally at a smaller
// width), the Hough transform of its black pixels over line angles around the horizontal, and the angle
// of the strongest line less 90 degrees.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imagecore/iepixel.h"
#include "imagecore/ieresample.h"
#include "imagecore/iestretch.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"

using namespace imageview::proc;

namespace {

constexpr int32_t kAngles = 1800;
constexpr int32_t kFixedOne = 131072;
// The degree in radians as the tables have always been built with.
constexpr double kDegree = 0.017453292519444445;

// P / 131072 rounded to the nearest integer, halves away from zero.
inline int32_t FixedRound(int64_t P) {
    return P >= 0 ? int32_t((P + kFixedOne / 2) >> 17) : -int32_t((-P + kFixedOne / 2) >> 17);
}

// sin and cos of the angles l / f degrees in 17-bit fixed point, truncated; each angle adds its step to
// the one before, in double precision.
void AngleTables(int32_t f, std::vector<int32_t>& Sin, std::vector<int32_t>& Cos) {
    Sin.resize(kAngles);
    Cos.resize(kAngles);
    const double step = (1.0 / f) * kDegree;
    double theta = 0;
    for (int32_t l = 0; l < kAngles; ++l) {
        Sin[size_t(l)] = int32_t(Trunc(std::sin(theta) * kFixedOne));
        Cos[size_t(l)] = int32_t(Trunc(std::cos(theta) * kFixedOne));
        theta += step;
    }
}

// The settings the skew detection gives the edge detector.
void EdgePicture(TBitmap* Source, TBitmap* Dest) {
    TProgressRec silent;
    _IEEdgeDetect_ShenCastan(Source, Dest, 0.99, 0.9, 7, 0, true, silent);
}

} // namespace

double _iehough(TBitmap* Bitmap, TProgressRec& Progress, int32_t AngleRange, double Precision) {
    if (!Bitmap || Bitmap->GetPixelFormat() != pf1bit) return 0;
    // The precision keeps one decimal, 0.1 to 1.
    const double tenths = Precision * 10;
    if (!(tenths >= 1 && tenths < 11) || AngleRange < 0 || AngleRange > 180) return 0;
    const int32_t f = int32_t(Round(1 / (Trunc(tenths) / 10.0)));
    const int32_t W = Bitmap->GetWidth(), H = Bitmap->GetHeight();
    const int32_t n = AngleRange * f / 2, g = 90 * f;
    if (W < 1 || H < 1 || n == 0) return 0;
    const int32_t d = int32_t(Trunc(std::sqrt(double(W) * W + double(H) * H) / 2));
    std::vector<int32_t> sinT, cosT;
    AngleTables(f, sinT, cosT);
    // Only the rows searched, angle indices g - n .. g + n - 1, are kept; the votes go to all but the
    // last of them.
    const int32_t first = g - n, votingRows = 2 * n - 1, columns = 2 * d + 1;
    TIEWorkBitmap accumulator(columns, 2 * n, 32);
    std::memset(accumulator.Bits, 0, size_t(accumulator.RowLen) * size_t(accumulator.Height));
    std::vector<int32_t> rowTerm(static_cast<size_t>(votingRows));
    for (int32_t y = 0; y < H; ++y) {
        const int64_t dy = y - H / 2;
        for (int32_t i = 0; i < votingRows; ++i)
            rowTerm[size_t(i)] = FixedRound(dy * sinT[size_t(first + i)]) + d;
        const uint8_t* row = RowBytes(Bitmap, y);
        for (int32_t byte = 0; byte * 8 < W; ++byte) {
            if (row[byte] == 0xFF) continue;
            for (int32_t x = byte * 8; x < std::min(W, byte * 8 + 8); ++x) {
                if (_GetPixelbw(row, x)) continue;
                const int64_t dx = x - W / 2;
                for (int32_t i = 0; i < votingRows; ++i) {
                    // The two terms are rounded apart, so near the corners a vote can fall one cell
                    // outside the accumulator: it is dropped.
                    const int32_t r = FixedRound(dx * cosT[size_t(first + i)]) + rowTerm[size_t(i)];
                    if (r >= 0 && r < columns) ++*accumulator.GetPInteger(i, r);
                }
            }
        }
        ReportRow(Progress, y, H);
    }
    int32_t best = 0, bestRow = -1;
    for (int32_t i = 0; i < 2 * n; ++i) {
        const int32_t* counts = accumulator.GetPInteger(i, 0);
        for (int32_t r = 0; r < columns; ++r)
            if (counts[r] > best) {
                best = counts[r];
                bestRow = i;
            }
    }
    // Without a single vote there is no line: 0, not the -90 of a page turned by a right angle.
    if (bestRow < 0) return 0;
    return double(first + bestRow) / f - 90;
}

double TDarurIdProc::SkewDetection(int32_t ResampleWidth, int32_t AngleRange, double Precision,
                                   bool DetectEdges) {
    if (!FIEBitmap) return 0;
    const int32_t w = FIEBitmap->GetWidth(), h = FIEBitmap->GetHeight();
    if (w < 1 || h < 1) return 0;
    const bool oneBit = FIEBitmap->GetPixelFormat() == pf1bit;
    // Formats other than 1 and 24 bits are read through a 24-bit copy: the edge detector reads 24-bit rows.
    std::unique_ptr<TBitmap> rows24;
    TBitmap* colour = oneBit ? nullptr : IE1or24BitRows(FIEBitmap, rows24);
    TBitmap edges, resized;
    TBitmap* picture = FIEBitmap;
    if (ResampleWidth < 1 || ResampleWidth == w) {
        if (!oneBit) {
            EdgePicture(colour, &edges);
            picture = &edges;
        } else if (DetectEdges) {
            TProgressRec silent;
            _Conv1to24(FIEBitmap, &resized, silent);
            EdgePicture(&resized, &edges);
            picture = &edges;
        }
    } else {
        const auto height = int32_t(int64_t(ResampleWidth) * h / w);
        if (height < 1) return 0;
        resized.SetPixelFormat(oneBit && !DetectEdges ? pf1bit : pf24bit);
        resized.SetSize(ResampleWidth, height);
        if (!oneBit)
            _Resample(colour, &resized, rfFastLinear, {}, nullptr);
        else if (DetectEdges)
            _Resample1bit(FIEBitmap, &resized, rfFastLinear);
        else
            _IEBmpStretch(FIEBitmap, &resized);
        picture = &resized;
        // A colour picture is always edge-detected, as it is at its own width.
        if (!oneBit || DetectEdges) {
            EdgePicture(&resized, &edges);
            picture = &edges;
        }
    }
    TProgressRec progress = MakeProgress();
    return _iehough(picture, progress, AngleRange, Precision);
}
