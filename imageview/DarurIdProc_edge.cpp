// The Shen-Castan edge detector: the grey picture, repeated periodically across a 27-pixel border, is
// smoothed by a recursive exponential filter; where the smoothed picture lies above the original (the
// band-limited Laplacian) and its slope crosses zero, an adaptive gradient marks a candidate edge; the
// strongest candidates are traced with hysteresis into a 1-bit picture of black edges on white.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"

using namespace imageview::proc;

namespace {

constexpr int32_t kBorder = 27;
// The interior's distance from the embedded picture's edges: L and G stay 0 outside it.
constexpr int32_t kInterior = 25;

void ReportStep(TProgressRec& Progress, int32_t Step) {
    if (Progress.OnProgress) Progress.OnProgress(Progress.Sender, int32_t(Trunc(100.0 / 6 * Step)));
}

// The embedded grey picture as singles: embedded (x, y) is picture ((x - 27) mod W, (y - 27) mod H), a
// true modulo, so that pictures smaller than the border repeat as larger ones do.
void Embed(TBitmap* Source, TIEWorkBitmap& X) {
    const int32_t W = Source->GetWidth(), H = Source->GetHeight();
    std::vector<uint8_t> grey(size_t(W) * size_t(H));
    for (int32_t y = 0; y < H; ++y) {
        const TRGB* row = Row24(Source, y);
        for (int32_t x = 0; x < W; ++x)
            grey[size_t(y) * size_t(W) + size_t(x)] = uint8_t(_RGBToGray(row[x]));
    }
    auto wrap = [](int32_t v, int32_t n) { return ((v - kBorder) % n + n) % n; };
    for (int32_t r = 0; r < X.Height; ++r) {
        const uint8_t* g = grey.data() + size_t(wrap(r, H)) * size_t(W);
        float* out = X.GetPSingle(r, 0);
        for (int32_t c = 0; c < X.Width; ++c)
            out[c] = g[wrap(c, W)];
    }
}

// The two recursive passes over n values spaced Stride apart, in place: causal A(i) = a0 X(i) + b A(i-1),
// anti-causal B(i) = a1 X(i) + b B(i+1), result A(i) + B(i+1) (A(n-1) for the last). Buffer holds n.
void SmoothLine(float* Values, ptrdiff_t Stride, int32_t n, float a0, float a1, double b,
                std::vector<float>& B) {
    B[size_t(n - 1)] = float(a1 * double(Values[(n - 1) * Stride]));
    for (int32_t i = n - 2; i >= 0; --i)
        B[size_t(i)] = float(a1 * double(Values[i * Stride]) + b * B[size_t(i + 1)]);
    float a = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double x = Values[i * Stride];
        a = i == 0 ? float(a0 * x) : float(a0 * x + b * a);
        Values[i * Stride] = i < n - 1 ? a + B[size_t(i + 1)] : a;
    }
}

// S: X smoothed down every column, then along every row.
void Smooth(TIEWorkBitmap& X, TIEWorkBitmap& S, double b) {
    const double a0d = (1 - b) / (1 + b);
    const float a0 = float(a0d), a1 = float(b * a0d);
    std::memcpy(S.Bits, X.Bits, size_t(S.RowLen) * size_t(S.Height));
    std::vector<float> buffer(size_t(std::max(S.Width, S.Height)));
    // Rows lie bottom-up in the plane: a column runs from the top row downward, one row length back.
    const ptrdiff_t down = -ptrdiff_t(S.RowLen / 4);
    for (int32_t c = 0; c < S.Width; ++c)
        SmoothLine(S.GetPSingle(0, c), down, S.Height, a0, a1, b, buffer);
    for (int32_t r = 0; r < S.Height; ++r)
        SmoothLine(S.GetPSingle(r, 0), 1, S.Width, a0, a1, b, buffer);
}

struct EdgeRun {
    TIEWorkBitmap& S;
    TIEWorkBitmap& L;
    TIEWorkBitmap& G;
    int32_t M, N;

    float s(int32_t r, int32_t c) { return *S.GetPSingle(r, c); }
    bool on(int32_t r, int32_t c) { return *L.GetPByte(r, c) != 0; }
    float& g(int32_t r, int32_t c) { return *G.GetPSingle(r, c); }
    bool interior(int32_t r, int32_t c) const {
        return r >= kInterior && r <= N - 1 - kInterior && c >= kInterior && c <= M - 1 - kInterior;
    }

    // A zero crossing: the first of the four neighbours (below, right, above, left) off the Laplacian
    // decides by the sign of the smoothed picture's slope across the pixel.
    bool Candidate(int32_t r, int32_t c) {
        if (!on(r, c)) return false;
        if (!on(r + 1, c)) return s(r + 1, c) - s(r - 1, c) > 0;
        if (!on(r, c + 1)) return s(r, c + 1) - s(r, c - 1) > 0;
        if (!on(r - 1, c)) return s(r + 1, c) - s(r - 1, c) < 0;
        if (!on(r, c - 1)) return s(r, c + 1) - s(r, c - 1) < 0;
        return false;
    }

    // The mean of S off the Laplacian minus the mean on it, over the window of half size h; a mean
    // whose sum is 0 counts as 0.
    float Gradient(int32_t r, int32_t c, int32_t h) {
        double sumOn = 0, sumOff = 0;
        int32_t countOn = 0, countOff = 0;
        for (int32_t i = r - h; i <= r + h; ++i)
            for (int32_t j = c - h; j <= c + h; ++j) {
                if (on(i, j)) {
                    sumOn += s(i, j);
                    ++countOn;
                } else {
                    sumOff += s(i, j);
                    ++countOff;
                }
            }
        const double meanOff = sumOff != 0 ? sumOff / countOff : 0, meanOn = sumOn != 0 ? sumOn / countOn : 0;
        return float(meanOff - meanOn);
    }
};

// The high threshold: walking down a 256-bin histogram of the interior's gradients from the top until
// Ratio of the embedded picture's pixel count is reached.
double HighThreshold(TIEWorkBitmap& G, double Ratio) {
    const int32_t M = G.Width, N = G.Height;
    double smallest = 0, largest = 0;
    for (int32_t r = kInterior; r <= N - 1 - kInterior; ++r)
        for (int32_t c = kInterior; c <= M - 1 - kInterior; ++c) {
            smallest = std::min<double>(smallest, *G.GetPSingle(r, c));
            largest = std::max<double>(largest, *G.GetPSingle(r, c));
        }
    const double scale = 256 / (largest - smallest + 1);
    int64_t histogram[256] = {};
    for (int32_t r = kInterior; r <= N - 1 - kInterior; ++r)
        for (int32_t c = kInterior; c <= M - 1 - kInterior; ++c)
            ++histogram[std::clamp<int64_t>(Trunc((*G.GetPSingle(r, c) - smallest) * scale), 0, 255)];
    const double t = N * Ratio * M;
    // A ratio that is not a number walks nowhere, as a negative one does.
    const int64_t target =
        std::isnan(t) ? std::numeric_limits<int64_t>::min() : Trunc(std::clamp(t, -9e18, 9e18));
    int32_t bin = 255;
    int64_t count = histogram[bin];
    while (count < target) {
        if (--bin < 0) break;
        count += histogram[bin];
    }
    return bin / scale + smallest;
}

// Traces from (r, c), marking E with 1 above Low and 255 at or below it. Every pixel the walk enters
// carries it on, so a trace never backs up: it is one path, each pixel continuing into the first of
// its eight neighbours (right, left, below right, below, below left, above left, above, above right)
// that is inside, unmarked and has a gradient. With ThinFactor above 1 every pixel of the path but each
// ThinFactor-th and the last is marked 255 (dropped) once the walk has passed it.
void Trace(EdgeRun& e, TIEWorkBitmap& E, int32_t r, int32_t c, double Low, int32_t ThinFactor) {
    static constexpr int32_t kNext[8][2] = {{0, 1},  {0, -1},  {1, 1},  {1, 0},
                                            {1, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    auto enterable = [&](int32_t i, int32_t j) {
        return i >= 0 && i < e.N && j >= 0 && j < e.M && *E.GetPByte(i, j) == 0 && e.g(i, j) != 0;
    };
    if (!enterable(r, c)) return;
    auto mark = [&](int32_t i, int32_t j) { *E.GetPByte(i, j) = e.g(i, j) > Low ? 1 : 255; };
    mark(r, c);
    for (int64_t level = 0;; ++level) {
        const int32_t* next = nullptr;
        for (const auto& n : kNext)
            if (enterable(r + n[0], c + n[1])) {
                next = n;
                break;
            }
        if (!next) return;
        if (level > 0 && ThinFactor > 0 && level % ThinFactor != 0) *E.GetPByte(r, c) = 255;
        r += next[0];
        c += next[1];
        mark(r, c);
    }
}

// Dest, W x H and 1-bit: white everywhere but the edges of the embedded picture's rows 27 .. H + 25
// and columns 28 .. W + 26; column 0 and the last row stay white.
void WriteEdges(TIEWorkBitmap& E, TBitmap* Dest, int32_t W, int32_t H) {
    Dest->SetPixelFormat(pf1bit);
    Dest->SetSize(1, 1);
    Dest->SetSize(W, H);
    for (int32_t y = 0; y < H; ++y) {
        uint8_t* row = RowBytes(Dest, y);
        std::memset(row, 0xFF, size_t(W + 7) / 8);
        if (y == H - 1) continue;
        const uint8_t* marks = E.GetPByte(y + kBorder, kBorder);
        for (int32_t x = 1; x < W; ++x)
            if (marks[x] == 1) _SetPixelbw(row, x, 0);
    }
}

} // namespace

void _IEEdgeDetect_ShenCastan(TBitmap* Source, TBitmap* Dest, double Ratio, double Smoothing,
                              int32_t WindowSize, int32_t ThinFactor, bool Hysteresis,
                              TProgressRec& Progress) {
    if (!Is24(Source) || !(Smoothing > 0 && Smoothing < 1)) return;
    const int32_t W = Source->GetWidth(), H = Source->GetHeight();
    if (W < 1 || H < 1) return;
    const int32_t M = W + 2 * kBorder, N = H + 2 * kBorder;
    TIEWorkBitmap X(M, N, 32);
    Embed(Source, X);
    ReportStep(Progress, 1);
    TIEWorkBitmap S(M, N, 32);
    Smooth(X, S, Smoothing);
    ReportStep(Progress, 2);
    TIEWorkBitmap L(M, N, 8);
    std::memset(L.Bits, 0, size_t(L.RowLen) * size_t(N));
    EdgeRun e{S, L, X, M, N};
    for (int32_t r = kInterior; r <= N - 1 - kInterior; ++r)
        for (int32_t c = kInterior; c <= M - 1 - kInterior; ++c)
            *L.GetPByte(r, c) = *S.GetPSingle(r, c) - *X.GetPSingle(r, c) > 0 ? 1 : 0;
    ReportStep(Progress, 3);
    // G takes X's place: the candidates read only S and L.
    std::memset(X.Bits, 0, size_t(X.RowLen) * size_t(N));
    // Larger windows would read outside the embedded picture.
    const int32_t h = std::clamp(WindowSize, 1, 51) / 2;
    for (int32_t r = kInterior; r <= N - 1 - kInterior; ++r)
        for (int32_t c = kInterior; c <= M - 1 - kInterior; ++c)
            if (e.Candidate(r, c)) e.g(r, c) = e.Gradient(r, c, h);
    ReportStep(Progress, 4);
    S.FreeBits();
    L.FreeBits();
    const double high = HighThreshold(X, Ratio), low = Hysteresis ? high / 2 : high;
    TIEWorkBitmap E(M, N, 8);
    std::memset(E.Bits, 0, size_t(E.RowLen) * size_t(N));
    for (int32_t r = kInterior; r <= N - 1 - kInterior; ++r)
        for (int32_t c = kInterior; c <= M - 1 - kInterior; ++c)
            if (e.g(r, c) > high) Trace(e, E, r, c, low, ThinFactor);
    ReportStep(Progress, 5);
    X.FreeBits();
    ReportStep(Progress, 6);
    WriteEdges(E, Dest, W, H);
}

// The picture becomes its 1-bit edge picture, whatever is selected. Only a 24-bit picture with a
// smoothing factor the filter can use is touched, and only then is an undo copy saved.
void TDarurIdProc::EdgeDetect_ShenCastan(double Ratio, double Smooth, int32_t WindowSize, int32_t ThinFactor,
                                         bool DoHysteresis) {
    if (!(Smooth > 0 && Smooth < 1)) return;
    ApplyToWhole("EdgeDetect", Only24Bit, [&](TProgressRec& p) {
        _IEEdgeDetect_ShenCastan(FIEBitmap, FIEBitmap, Ratio, Smooth, WindowSize, ThinFactor, DoHysteresis,
                                 p);
    });
}
