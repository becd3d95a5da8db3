// The five builders of the clip regions the reveal effects draw through: sliding 5-pixel bars, jittered
// shreds, a front with a speckled fringe, a triangle and a pie slice. Many-piece regions are collected
// first and joined in one pass.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rtl/System.h"
#include "transition/StageFx.h"
#include "transition/StageFx_Detail.h"

using stagefx::TRectBatch;

namespace {

// The pieces of one direction are written for rows; the columns are the same pieces with the axes
// exchanged. add(extent, side, across, kind, put) emits them through put(left, top, right, bottom).
template <typename Add>
HRGN RowsAndColumns(int32_t A, int32_t B, int32_t W, int32_t H, int32_t RowKind, int32_t ColKind, Add add) {
    TRectBatch batch;
    add(A, W, H, RowKind, [&](int32_t l, int32_t t, int32_t r, int32_t b) { batch.Add(l, t, r, b); });
    add(B, H, W, ColKind, [&](int32_t t, int32_t l, int32_t b, int32_t r) { batch.Add(l, t, r, b); });
    return batch.Build();
}

// One direction of the bars: bands of 10 across the side of length `along`; the pieces are given as
// (position in the band direction, extent direction) and mapped by `put` onto rows or columns.
template <typename Put> void AddBars(int32_t A, int32_t W, int32_t H, int32_t S, int32_t Kind, Put put) {
    if (A > W) {
        for (int32_t i = 5; i < H + 5; i += 10) {
            put(0, i - 5, W, i);
            if (Kind == 1 || Kind == 4) put(2 * W - A, i, W, i + 5);
            if (Kind == 2 || Kind == 5) put(0, i, A - W, i + 5);
        }
        return;
    }
    if (A + S > W) A = W;
    for (int32_t i = 0; i < H + 5; i += 10) {
        switch (Kind) {
        case 1:
        case 5:
            put(W - A, i, W, i + 5);
            break;
        case 2:
        case 4:
            put(0, i, A, i + 5);
            break;
        case 3:
            put(0, i + 5, A, i + 10);
            put(W - A, i, W, i + 5);
            break;
        default:
            break;
        }
    }
}

} // namespace

HRGN CreateBarsRgn(int32_t A, int32_t B, int32_t W, int32_t H, int32_t S, int32_t RowKind, int32_t ColKind) {
    return RowsAndColumns(
        A, B, W, H, RowKind, ColKind,
        [S](int32_t a, int32_t w, int32_t h, int32_t kind, auto put) { AddBars(a, w, h, S, kind, put); });
}

namespace {

// One direction of the shreds in row terms; every strip draws its four jitters, also when J is 0, so
// that the generator advances the same way whatever the extent.
template <typename Put> void AddShreds(int32_t A, int32_t W, int32_t H, int32_t Kind, Put put) {
    if (Kind == 0) return;
    const int32_t J = A < W ? W / 7 : 0;
    for (int32_t i = 0; i < H; i += 5) {
        const int32_t bottom = i + 5 + H % 5;
        const int32_t r1 = Random(J), r2 = Random(J), r3 = Random(J), r4 = Random(J);
        switch (Kind) {
        case 1:
            put(W - A + r1 - r2, i, W, bottom);
            break;
        case 2:
            put(0, i, A + r1 - r2, bottom);
            break;
        case 3:
            put((W - A + r1 - r2) / 2, i, W / 2, bottom);
            put(W / 2, i, (W + A + r3 - r4) / 2, bottom);
            break;
        default:
            put(W - (A + r1 - r2) / 2, i, W, bottom);
            put(0, i, (A + r3 - r4) / 2, bottom);
        }
    }
}

} // namespace

HRGN CreateShredRgn(int32_t A, int32_t B, int32_t W, int32_t H, int32_t RowKind, int32_t ColKind) {
    return RowsAndColumns(A, B, W, H, RowKind, ColKind, [](auto... args) { AddShreds(args...); });
}

namespace {

// One direction of the speckled front in row terms. Cells are drawn for k from N down to 1.
template <typename Put> void AddSpeckles(int32_t A, int32_t W, int32_t H, int32_t Kind, Put put) {
    if (Kind == 0) return;
    const int32_t band = A < W ? W / 10 : 0;
    const int32_t c = std::max(band / 20, 2);
    const int32_t N = band / c, T = ((3 * band) / c) / 4;
    for (int32_t y = 0; y < H; y += c / 2) {
        if (Kind == 1)
            put(W - A, y, W, y + c);
        else
            put(0, y, A, y + c);
        for (int32_t k = N; k >= 1; --k) {
            const int32_t t = T >= k ? 1 : 0;
            if (Random(k) > t) continue;
            if (Kind == 1)
                put(W - A - k * c, y, W - A - k * c + c, y + c);
            else
                put(A + k * c - c, y, A + k * c, y + c);
        }
    }
}

} // namespace

HRGN CreateSpeckleRgn(int32_t A, int32_t B, int32_t W, int32_t H, int32_t RowKind, int32_t ColKind) {
    return RowsAndColumns(A, B, W, H, RowKind, ColKind, [](auto... args) { AddSpeckles(args...); });
}

HRGN CreateTriangleRgn(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3) {
    const TPoint points[3] = {{X1, Y1}, {X2, Y2}, {X3, Y3}};
    return CreatePolygonRgn(points, 3, WINDING);
}

// The last point lies one step short of EndAngle. A count below 1 has no slice and gives an empty region.
HRGN CreateArcRgn(int32_t Cx, int32_t Cy, int32_t Radius, long double StartAngle, long double EndAngle,
                  int32_t Count) {
    if (Count < 1) return CreateRectRgn(0, 0, 0, 0);
    std::vector<TPoint> points(size_t(Count) + 1);
    points[0] = {Cx, Cy};
    const long double delta = (EndAngle - StartAngle) / Count;
    long double a = StartAngle;
    for (int32_t i = 1; i <= Count; ++i) {
        points[size_t(i)] = {Cx + int32_t(Round(Radius * std::cos(a))),
                             Cy + int32_t(Round(Radius * std::sin(a)))};
        a += delta;
    }
    return CreatePolygonRgn(points.data(), Count + 1, WINDING);
}
