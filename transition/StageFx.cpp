// The effect table, the shared drawing routines of the effects, and the primitives the effect families
// are built from (see StageFx_Detail.h).
#include "transition/StageFx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/rtl/System.h"
#include "platform/rtl/Windows.h"
#include "platform/vcl/Graphics.h"
#include "transition/StageFx_Detail.h"

// Position k holds style k + 1, because TStageEffects::operator[] subtracts Low, so entries must
// stay in style order and match their Effect numbers. Names are not unique: "Expand from bottom"
// is both 18 and 33, and "Expand in from top" is both 25 and 34, so look styles up by number, not
// by name.
const TStageEffects StageEffects = {{
    {"Expand from right", Effect001},
    {"Expand from left", Effect002},
    {"Slide in from right", Effect003},
    {"Slide in from left", Effect004},
    {"Reveal from left", Effect005},
    {"Reveal from right", Effect006},
    {"Expand in from right", Effect007},
    {"Expand in from left", Effect008},
    {"Expand in to middle", Effect009},
    {"Expand out from middle", Effect010},
    {"Reveal out from middle", Effect011},
    {"Reveal in from sides", Effect012},
    {"Expand in from sides", Effect013},
    {"Unroll from left", Effect014},
    {"Unroll from right", Effect015},
    {"Build up from right", Effect016},
    {"Build up from left", Effect017},
    {"Expand from bottom", Effect018},
    {"Expand from top", Effect019},
    {"Slide in from bottom", Effect020},
    {"Slide in from top", Effect021},
    {"Reveal from top", Effect022},
    {"Reveal from bottom", Effect023},
    {"Expand in from bottom", Effect024},
    {"Expand in from top", Effect025},
    {"Expand in to middle (horiz)", Effect026},
    {"Expand out from middle (horiz)", Effect027},
    {"Reveal from middle (horiz)", Effect028},
    {"Slide in from top / bottom", Effect029},
    {"Expand in from top / bottom", Effect030},
    {"Unroll from top", Effect031},
    {"Unroll from bottom", Effect032},
    {"Expand from bottom", Effect033},
    {"Expand in from top", Effect034},
    {"Expand from bottom right", Effect035},
    {"Expand from top right", Effect036},
    {"Expand from top left", Effect037},
    {"Expand from bottom left", Effect038},
    {"Slide in from bottom right", Effect039},
    {"Slide in from top right", Effect040},
    {"Slide in from top left", Effect041},
    {"Slide in from bottom left", Effect042},
    {"Reveal from top left", Effect043},
    {"Reveal from bottom left", Effect044},
    {"Reveal from bottom right", Effect045},
    {"Reveal from top right", Effect046},
    {"Appear and Contract to top left", Effect047},
    {"Appear and Contract to bottom left", Effect048},
    {"Appear and Contract to bottom right", Effect049},
    {"Appear and Contract to top right", Effect050},
    {"Appear and Contract to middle", Effect051},
    {"Expand out from centre", Effect052},
    {"Reveal out from centre", Effect053},
    {"Reveal in to centre", Effect054},
    {"Quarters Reveal in to middle", Effect055},
    {"Quarters Expand to middle", Effect056},
    {"Quarters Slide in to middle", Effect057},
    {"Curved Reveal from left", Effect058},
    {"Curved Reveal from right", Effect059},
    {"Bars in from right", Effect060},
    {"Bars in from left", Effect061},
    {"Bars left then right", Effect062},
    {"Bars right then left", Effect063},
    {"Bars from both sides", Effect064},
    {"Uneven shred from right", Effect065},
    {"Uneven shred from left", Effect066},
    {"Uneven shred out from middle (horiz)", Effect067},
    {"Uneven shred in to middle (horiz)", Effect068},
    {"Curved Reveal from top", Effect069},
    {"Curved Reveal from bottom", Effect070},
    {"Bars from bottom", Effect071},
    {"Bars from top", Effect072},
    {"Bars top then bottom", Effect073},
    {"Bars bottom then top", Effect074},
    {"Bars from top and bottom", Effect075},
    {"Unven shred from bottom", Effect076},
    {"Uneven shred from top", Effect077},
    {"Uneven shred from horizon", Effect078},
    {"Uneven shred in to horizon", Effect079},
    {"Curved reveal from top left", Effect080},
    {"Curved reveal from top right", Effect081},
    {"Curved reveal from bottom left", Effect082},
    {"Curved reveal from bottom right", Effect083},
    {"Circular reveal from centre", Effect084},
    {"Circular reveal to centre", Effect085},
    {"Criss Cross reveal from bottom right", Effect086},
    {"Criss Cross reveal from top right", Effect087},
    {"Criss Cross reveal from bottom left", Effect088},
    {"Criss Cross reveal from top left", Effect089},
    {"Criss Cross reveal bounce from top left", Effect090},
    {"Criss Cross reveal bounce from bottom left", Effect091},
    {"Criss Cross reveal bounce from top right", Effect092},
    {"Criss Cross reveal bounce from bottom right", Effect093},
    {"Criss Cross reveal from right top and bottom", Effect094},
    {"Criss Cross reveal from left top and bottom", Effect095},
    {"Criss Cross reveal from left right and bottom", Effect096},
    {"Criss Cross reveal from left right and top", Effect097},
    {"Criss Cross reveal from top left right and bottom", Effect098},
    {"Criss Cross reveal from bottom left top right", Effect099},
    {"Uneven shred from bottom and right", Effect100},
    {"Uneven shred from top and right", Effect101},
    {"Uneven shred from bottom and left", Effect102},
    {"Uneven shred from top and left", Effect103},
    {"Uneven shred from horiz and right", Effect104},
    {"Uneven shred from horiz and left", Effect105},
    {"Uneven shred from bottom and vert middle", Effect106},
    {"Uneven shred from top and vert middle", Effect107},
    {"Uneven shred from centre", Effect108},
    {"Uneven shred to centre", Effect109},
    {"Reveal diagonal from top left", Effect110},
    {"Reveal diagonal from top right", Effect111},
    {"Reveal diagonal from bottom left", Effect112},
    {"Reveal diagonal from bottom right", Effect113},
    {"Diagonal sweep from top left bottom right anticlockwise", Effect114},
    {"Diagonal sweep from top left bottom right clockwise", Effect115},
    {"Starburst clockwise from center", Effect116},
    {"Triangular shred to top left", Effect117},
    {"Fade", Effect118},
    {"Pivot from top left", Effect119},
    {"Pivot from bottom left", Effect120},
    {"Pivot from top right", Effect121},
    {"Pivot from bottom right", Effect122},
    {"Speckle appear from right", Effect123},
    {"Speckle appear from left", Effect124},
    {"Speckle appear from bottom", Effect125},
    {"Speckle appear from top", Effect126},
    {"Random squares appear", Effect127},
    {"Push right", Effect128},
    {"Push left", Effect129},
    {"Push and squeeze right", Effect130},
    {"Push and squeeze left", Effect131},
    {"Push down", Effect132},
    {"Push up", Effect133},
    {"Push and sqeeze down", Effect134},
    {"Push and sqeeze up", Effect135},
    {"Blind vertically", Effect136},
    {"Blind horizontally", Effect137},
    {"Uneven blind from left", Effect138},
    {"Uneven blind from right", Effect139},
    {"Uneven blind from top", Effect140},
    {"Uneven blind from bottom", Effect141},
    {"Rectangular shred", Effect142},
    {"Sweep clockwise", Effect143},
    {"Sweep anticlockwise", Effect144},
    {"Rectangles apear from left and disapear to right", Effect145},
    {"Rectangles apear from right and disapear to left", Effect146},
    {"Rectangles apear from up and disapear to bottom", Effect147},
    {"Rectangles apear from bottom and disapear to up", Effect148},
    {"Rotational rectangle", Effect149},
    {"Rotational star", Effect150},
}};

// Only the longer side is scaled by Progress, and the shorter one is derived from it so the
// growing shape keeps the rectangle's aspect ratio. For example, 200 x 100 at Progress 50 and Step
// 10 gives X = 100, Y = MulDiv(100, 100, 200) = 50 and S = MulDiv(200, 10, 90) = 22.
void CalcProgressExtent(const TRect& R, int32_t Step, int32_t Progress, int32_t& W, int32_t& H, int32_t& X,
                        int32_t& Y, int32_t& S) {
    W = R.Right - R.Left;
    H = R.Bottom - R.Top;
    if (W >= H) {
        X = MulDiv(W, Progress, 100);
        Y = MulDiv(X, H, W);
        S = MulDiv(W, Step, 90);
    } else {
        // For a portrait rectangle, 100 x 200 at Progress 25 gives Y = 50 and X = MulDiv(50, 100,
        // 200) = 25.
        Y = MulDiv(H, Progress, 100);
        X = MulDiv(Y, W, H);
        S = MulDiv(H, Step, 90);
    }
}

void MirrorCopyRect(TCanvas* Canvas, const TRect& Dest, TBitmap* Bitmap, const TRect& Source, bool MirrorHorz,
                    bool MirrorVert) {
    // The source is cut to the bitmap's bounds so StretchBlt never reads outside it. The
    // destination is not cut.
    TRect src{std::max(Source.Left, 0), std::max(Source.Top, 0), std::min(Source.Right, Bitmap->GetWidth()),
              std::min(Source.Bottom, Bitmap->GetHeight())};
    TRect dst = Dest;
    // The exchanged edges move one pixel outward, so a mirrored strip covers one column (row) more on
    // each side than the rectangle it was asked for.
    if (MirrorHorz) {
        // Exchanging the edges makes dst.Width() negative, which StretchBlt draws as a horizontal
        // mirror. For example, Dest 10..20 becomes Left 21, Right 9, width -12.
        dst.Left = Dest.Right + 1;
        dst.Right = Dest.Left - 1;
    }
    if (MirrorVert) {
        dst.Top = Dest.Bottom + 1;
        dst.Bottom = Dest.Top - 1;
    }
    // The clamped source is stretched to fill the whole, possibly mirrored, destination.
    StretchBlt(Canvas->GetHandle(), dst.Left, dst.Top, dst.Width(), dst.Height(),
               Bitmap->GetCanvas()->GetHandle(), src.Left, src.Top, src.Width(), src.Height(), SRCCOPY);
}

namespace {

// The blend and rotate routines index rows as 4-byte pixels, so they check for this format first.
bool Is32Bit(TBitmap* b) { return b->GetPixelFormat() == pf32bit; }

// Each byte of a row of 32-bit pixels becomes (d * q + s * p) div 100 with the weights of its place in
// the pixel: the colour bytes take 100 - Percent and Percent, the fourth byte 100 and 0, which gives it
// back unchanged. Every byte alike, so a block of bytes is blended at once in 16-bit lanes (the sums
// stay below 2^16, and the division truncates as the byte-wise one does). Returns the bytes done.
template <typename Bytes, typename Words>
__attribute__((always_inline)) inline int32_t BlendBlocks(uint8_t* d, const uint8_t* s, int32_t n,
                                                          uint16_t p) {
    constexpr int32_t N = sizeof(Bytes);
    Words wd, ws;
    // The weight pattern repeats every 4 lanes, so it lines up with the pixels only if the block
    // starts on a pixel boundary. BlendRow keeps that true because every block size is a multiple
    // of 4.
    for (int32_t k = 0; k < N; ++k)
        wd[k] = k % 4 == 3 ? 100 : uint16_t(100 - p), ws[k] = k % 4 == 3 ? 0 : p;
    int32_t i = 0;
    // Only whole N-byte blocks are done here. The remaining n mod N bytes are left to the caller,
    // which continues from the returned offset.
    for (; i + N <= n; i += N) {
        Bytes a, b;
        // memcpy loads and stores the blocks without any alignment demand on the scan lines.
        std::memcpy(&a, d + i, N);
        std::memcpy(&b, s + i, N);
        // The largest sum is 255 * 100 = 25500, well inside 16 bits. For example, d = 200, s = 100
        // at p = 25 gives 200 * 75 + 100 * 25 = 17500.
        const Words sum = __builtin_convertvector(a, Words) * wd + __builtin_convertvector(b, Words) * ws;
        // After the division every lane is at most 255, so narrowing back to bytes loses nothing.
        // The example above gives 175.
        const Bytes blended = __builtin_convertvector(sum / 100, Bytes);
        std::memcpy(d + i, &blended, N);
    }
    return i;
}

using TBytes8 = uint8_t __attribute__((vector_size(8)));
using TWords8 = uint16_t __attribute__((vector_size(16)));

#if defined(__x86_64__)
using TBytes16 = uint8_t __attribute__((vector_size(16)));
using TWords16 = uint16_t __attribute__((vector_size(32)));

// Sixteen bytes at a time where the processor has 256-bit integer lanes.
__attribute__((target("avx2"))) int32_t BlendBlocks16(uint8_t* d, const uint8_t* s, int32_t n, uint16_t p) {
    // The target attribute lets this one function use AVX2. BlendRow calls it only after a
    // run-time check, so the rest of the program needs no AVX2.
    return BlendBlocks<TBytes16, TWords16>(d, s, n, p);
}
#endif

void BlendRow(uint8_t* d, const uint8_t* s, int32_t n, uint16_t p) {
    int32_t i = 0;
#if defined(__x86_64__)
    // The processor check is made once, on the first call, and its result is reused for every row
    // after that.
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) i = BlendBlocks16(d, s, n, p);
#endif
    // After the 16-byte pass fewer than 16 bytes remain, so this pass does at most one 8-byte
    // block, or all of the row when AVX2 is absent.
    i += BlendBlocks<TBytes8, TWords8>(d + i, s + i, n - i, p);
    // The tail weights are picked by i % 4 counted from the start of the row, which is a pixel
    // boundary, so they match the block weights.
    const uint16_t wd[4] = {uint16_t(100 - p), uint16_t(100 - p), uint16_t(100 - p), 100},
                   ws[4] = {p, p, p, 0};
    // Because n = 4 * w, the tail here is 0 or 4 bytes. For example, n = 28 takes 16 + 8 in blocks
    // and 4 bytes here.
    for (; i < n; ++i)
        d[i] = uint8_t((d[i] * wd[i % 4] + s[i] * ws[i % 4]) / 100);
}

} // namespace

// Works on the area both bitmaps cover, and only on 32-bit rows: anything else would read or write
// past a row.
void MergeTransparent(TBitmap* Dest, TBitmap* Src, int32_t Percent) {
    if (!Is32Bit(Dest) || !Is32Bit(Src)) return;
    // A Percent outside 0..100 is clamped first, so 100 - p can never go negative in the weights.
    const auto p = uint16_t(std::clamp(Percent, 0, 100));
    // Only the common width and height are blended, so a smaller Src leaves the rest of Dest as it
    // was.
    const int32_t w = std::min(Src->GetWidth(), Dest->GetWidth());
    const int32_t h = std::min(Src->GetHeight(), Dest->GetHeight());
    // Rows are fetched one at a time through GetScanLine, so nothing is assumed about how rows are
    // spaced or ordered in memory.
    for (int32_t y = 0; y < h; ++y)
        BlendRow(static_cast<uint8_t*>(Dest->GetScanLine(y)),
                 static_cast<const uint8_t*>(Src->GetScanLine(y)), 4 * w, p);
}

// Inverse mapping in 16.16 fixed point. The products are taken in 64 bits, and a shifted offset outside
// the signed 16-bit range counts as outside the picture instead of wrapping onto some other pixel.
void MergeRotate(TBitmap* Dest, TBitmap* Src, int32_t Cx, int32_t Cy, long double Angle) {
    if (!Is32Bit(Dest) || !Is32Bit(Src)) return;
    const int32_t w = Src->GetWidth(), h = Src->GetHeight();
    // sin and cos are held as 16.16 fixed point. For example, an angle of pi/6 gives sinA = 32768.
    const int64_t sinA = int64_t(std::trunc(std::sin(Angle) * 65536.0L));
    const int64_t cosA = int64_t(std::trunc(std::cos(Angle) * 65536.0L));
    // The source row pointers are gathered once, so the pixel loop does not call GetScanLine for
    // every source pixel. max(h, 0) keeps a negative height from sizing the vector.
    std::vector<const uint32_t*> rows(size_t(std::max(h, 0)));
    for (int32_t y = 0; y < h; ++y)
        rows[size_t(y)] = static_cast<const uint32_t*>(Src->GetScanLine(y));
    // Only the part of Dest that Src could fill is visited.
    const int32_t dw = std::min(w, Dest->GetWidth()), dh = std::min(h, Dest->GetHeight());
    for (int32_t y = dh - 1; y >= 0; --y) {
        auto* d = static_cast<uint32_t*>(Dest->GetScanLine(y));
        const int64_t dy = y - Cy;
        for (int32_t x = dw - 1; x >= 0; --x) {
            const int64_t dx = x - Cx;
            // Each destination pixel looks up the source pixel that rotates onto it. For example,
            // at 90 degrees (cosA = 0, sinA = 65536) the offset dx = 10, dy = 0 reads the source
            // at Cx, Cy + 10.
            const int64_t ox = (dx * cosA - dy * sinA) >> 16, oy = (dx * sinA + dy * cosA) >> 16;
            if (ox < INT16_MIN || ox > INT16_MAX || oy < INT16_MIN || oy > INT16_MAX) continue;
            const int64_t sx = Cx + ox, sy = Cy + oy;
            // A destination pixel whose source falls outside Src keeps its old value, which is how
            // the old picture shows around the turned one.
            if (sx >= 0 && sx < w && sy >= 0 && sy < h) d[x] = rows[size_t(sy)][sx];
        }
    }
}

// High is the last index, not a count, so Points must have High + 1 entries, and High = -1 turns
// nothing.
void RotatePoints(TPoint* Points, int32_t High, int32_t Cx, int32_t Cy, long double Angle) {
    const long double c = std::cos(Angle), s = std::sin(Angle);
    for (int32_t i = 0; i <= High; ++i) {
        const long double dx = Points[i].X - Cx, dy = Points[i].Y - Cy;
        // With screen y pointing down, a point at (Cx + 10, Cy) turned by pi/2 lands on (Cx, Cy +
        // 10), below the centre, which is clockwise.
        Points[i].X = int32_t(Round(dx * c - dy * s)) + Cx;
        Points[i].Y = int32_t(Round(dx * s + dy * c)) + Cy;
    }
}

namespace stagefx {

// The device-context handles are taken once per frame, so every copy in the frame draws through
// the same two handles.
TFrame MakeFrame(TBitmap* Display, TBitmap* Image, const TRect& R, int32_t Step, int32_t Progress) {
    TFrame f;
    f.Display = Display;
    f.Image = Image;
    f.DisplayDC = Display->GetCanvas()->GetHandle();
    f.ImageDC = Image->GetCanvas()->GetHandle();
    f.P = Progress;
    CalcProgressExtent(R, Step, Progress, f.W, f.H, f.X, f.Y, f.S);
    return f;
}

TVars FrameVars(const TFrame& f) {
    TVars v;
    v.v[vW] = f.W;
    v.v[vH] = f.H;
    v.v[vX] = f.X;
    v.v[vY] = f.Y;
    // S is raised to at least 1 because copy rows divide by it (W/S). MulDiv(W, Step, 90) is 0
    // whenever W * Step < 45.
    v.v[vS] = std::max(f.S, 1);
    // The centre uses integer halves, so an odd width of 201 gives 100.
    v.v[vCx] = f.W / 2;
    v.v[vCy] = f.H / 2;
    return v;
}

// Dest and Source of equal size copy the new picture unscaled. Any other pair stretches it.
void CopyFromImage(const TFrame& f, const TRect& Dest, const TRect& Source) {
    StretchBlt(f.DisplayDC, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), f.ImageDC, Source.Left,
               Source.Top, Source.Width(), Source.Height(), SRCCOPY);
}

// Source and destination are the same display, which is how the pushes shift the old picture
// across the frame before the new part is drawn.
void CopyFromOwn(const TFrame& f, const TRect& Dest, const TRect& Source) {
    StretchBlt(f.DisplayDC, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), f.DisplayDC, Source.Left,
               Source.Top, Source.Width(), Source.Height(), SRCCOPY);
}

// Reveal takes over Rgn and deletes it, so the caller must not use or delete it after this call.
void Reveal(const TFrame& f, HRGN Rgn) {
    SelectClipRgn(f.DisplayDC, Rgn);
    BitBlt(f.DisplayDC, 0, 0, f.Image->GetWidth(), f.Image->GetHeight(), f.ImageDC, 0, 0, SRCCOPY);
    // The clip is removed again before returning, otherwise later drawing on this display would
    // stay limited to the region.
    SelectClipRgn(f.DisplayDC, nullptr);
    DeleteObject(Rgn);
}

namespace {

// A spare list kept per thread, so successive batches reuse its allocated storage instead of
// allocating a new one every frame.
thread_local std::vector<TRect> tBatchList;

} // namespace

// The batch takes the spare's storage and clears it. A batch made while another is alive gets the
// moved-from spare, which still works, only without the saved capacity.
TRectBatch::TRectBatch() : Rects(std::move(tBatchList)) { Rects.clear(); }

TRectBatch::~TRectBatch() {
    // Only the larger buffer is handed back, so nested batches leave the bigger of their two
    // allocations as the spare.
    if (Rects.capacity() > tBatchList.capacity()) tBatchList = std::move(Rects);
}

// Empty or inverted rectangles are dropped, so Add(5, 0, 5, 10) adds nothing.
void TRectBatch::Add(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
    if (Left < Right && Top < Bottom) Rects.push_back({Left, Top, Right, Bottom});
}

// Build is const and keeps the list, so it can be called more than once, and each call returns a
// new region for the caller to release.
HRGN TRectBatch::Build() const { return CreateRgnFromRects(Rects); }

// Each input region is deleted after it is combined, so the caller gives up every region in the
// list. An empty list yields the empty starting region.
HRGN UnionRegions(const std::vector<HRGN>& regions) {
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    for (HRGN r : regions) {
        CombineRgn(result, result, r, RGN_OR);
        DeleteObject(r);
    }
    return result;
}

// The copies' rectangles joined in one pass: the pieces of the shape are copied, not the regions, so a
// grid of a thousand triangles costs the rectangles it is made of and never a join of large regions.
HRGN RepeatRgn(HRGN Shape, int32_t Count, int32_t Dx, int32_t Dy) {
    const std::vector<TRect> shape = GetRegionRects(Shape);
    TRectBatch copies;
    for (int32_t k = 0; k < Count; ++k)
        for (const TRect& r : shape)
            copies.Add(r.Left + k * Dx, r.Top + k * Dy, r.Right + k * Dx, r.Bottom + k * Dy);
    return copies.Build();
}

} // namespace stagefx
