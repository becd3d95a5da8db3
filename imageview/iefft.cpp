// The Fourier transform image: radix-2 butterflies in single precision over look-up tables built once
// per side, rows then columns, each one-dimensional transform scaled by 1 / sqrt(N), so that forward
// followed by inverse gives the input back.
#include "imageview/iefft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "imagecore/iepixel.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Graphics.h"

namespace {

// Single precision as the planes hold it: every intermediate result of a butterfly is rounded to it.
struct Twiddle {
    // re holds the cosine of the twiddle's angle and im its sine multiplied by FDirection, so the
    // inverse transform uses the conjugate twiddle.
    float re, im;
};

void MakeBitmap24(TBitmap* Bitmap, int32_t Width, int32_t Height) {
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(Width, Height);
}

uint8_t* Row24Bytes(TBitmap* Bitmap, int32_t y) { return static_cast<uint8_t*>(Bitmap->GetScanLine(y)); }

// Writes Value into byte Channel of the pixel, or into all three bytes for channel 3 (grey).
void PutChannel(uint8_t* Pixel, int32_t Channel, uint8_t Value) {
    if (Channel == 3)
        Pixel[0] = Pixel[1] = Pixel[2] = Value;
    else
        Pixel[Channel] = Value;
}

} // namespace

// The block is left uninitialised: FillPlane zeroes it before filling, and Assign and BuildBitmap
// copy over all Count() singles.
TIEComplexPlane::TIEComplexPlane(int32_t N)
    : Size(N), Block(std::make_unique_for_overwrite<float[]>(Count())) {}

// ---- tables and the one-dimensional transform ------------------------------------------------------

void TIEFtImage::fftinit(int32_t N) {
    FLength = N;
    // Rounding guards against the quotient of logarithms falling just below an integer: for N = 8
    // a result of 2.9999 still gives 3.
    FLog2Length = int32_t(Trunc(std::log(double(N)) / std::log(2.0) + 0.5));
    FNorm = 1 / std::sqrt(double(N));
    FPow2.assign(size_t(FLog2Length) + 1, 0);
    for (int32_t k = 0; k <= FLog2Length; ++k)
        FPow2[size_t(k)] = int32_t(Trunc(std::pow(2.0, k) + 0.5));
    FSines.assign(size_t(N), 0);
    FBitRev.assign(size_t(N), 0);
    for (int32_t k = 0; k < N; ++k) {
        // The cosine is read from this same table a quarter turn later, because sin(theta + pi/2)
        // = cos(theta). For N = 8, FSines[2] = sin(pi/2) = 1.
        FSines[size_t(k)] = std::sin(k * 2 * std::numbers::pi / N);
        int32_t reversed = 0;
        for (int32_t bit = 0; bit < FLog2Length; ++bit)
            reversed |= ((k >> bit) & 1) << (FLog2Length - 1 - bit);
        FBitRev[size_t(k)] = reversed;
    }
}

// The butterflies of level Level on the block at Index (half size b), then the two halves one level
// down. The twiddle's angle is 2 pi t / N with t the bit reversal of Index div b.
void TIEFtImage::_fft(float* Re, float* Im, int32_t Level, int32_t Index) {
    // b is N / 2^Level, so level 1 pairs the two halves of the array and the last level pairs
    // neighbours (b = 1).
    const int32_t b = FPow2[size_t(FLog2Length - Level)];
    // Example for N = 8, level 2, Index 4: b = 2, Index div b = 2, t = bitrev(2) = 2, so the angle
    // is pi/2.
    const int32_t t = FBitRev[size_t(Index / b)];
    // The modulo wraps the quarter-turn offset. For N = 8 and t = 7, index (7 + 2) mod 8 = 1 gives
    // sin(pi/4) = cos(7 pi/4).
    const Twiddle w{float(FSines[size_t((t + FLength / 4) % FLength)]),
                    float(FDirection * FSines[size_t(t)])};
    float* ur = Re + Index;
    float* ui = Im + Index;
    float* vr = ur + b;
    float* vi = ui + b;
    for (int32_t k = 0; k < b; ++k) {
        const float tr = vr[k] * w.re - vi[k] * w.im;
        const float ti = vr[k] * w.im + vi[k] * w.re;
        // v must be written from the old u before u is overwritten, since u' = u + w v and v' = u
        // - w v.
        vr[k] = ur[k] - tr;
        vi[k] = ui[k] - ti;
        ur[k] = ur[k] + tr;
        ui[k] = ui[k] + ti;
    }
    // The recursion goes depth first and stops at the last level, where b = 1, so each block
    // finishes before its sibling starts.
    if (Level < FLog2Length) {
        _fft(Re, Im, Level + 1, Index);
        _fft(Re, Im, Level + 1, Index + b);
    }
}

void TIEFtImage::fft(float* Data, int32_t Direction) {
    FDirection = Direction == 1 ? 1.0f : -1.0f;
    float* re = Data;
    float* im = Data + FLength;
    // The butterflies leave the results in bit-reversed order. The swap loop puts them back: each
    // pair k, j is swapped only at the larger of the two, and at k == j the swap does nothing.
    _fft(re, im, 1, 0);
    for (int32_t k = 0; k < FLength; ++k) {
        const int32_t j = FBitRev[size_t(k)];
        if (k >= j) {
            std::swap(re[k], re[j]);
            std::swap(im[k], im[j]);
        }
    }
    // With N = 256 each value is multiplied by 1/16. The product is taken in double precision and
    // then rounded to float.
    for (int32_t k = 0; k < 2 * FLength; ++k)
        Data[k] = float(Data[k] * FNorm);
}

// ---- the two-dimensional transform ----------------------------------------------------------------

void TIEFtImage::Transform2D(TIEComplexPlane& Plane, int32_t Direction, int32_t Pass, int32_t Passes) {
    const int32_t N = Plane.Size;
    for (int32_t y = 0; y < N; ++y)
        fft(Plane.Row(y), Direction);
    // The column is gathered in the same layout that fft expects: real parts in [0, N), imaginary
    // parts in [N, 2N).
    std::vector<float> work(2 * size_t(N) + 1);
    // Example with 3 passes and N = 256: each column adds 100/768 percent, so the second pass
    // starts at 33.
    const double percentPerColumn = 100.0 / (double(Passes) * N);
    for (int32_t x = 0; x < N; ++x) {
        for (int32_t y = 0; y < N; ++y) {
            work[size_t(y)] = Plane.Row(y)[x];
            work[size_t(N + y)] = Plane.Row(y)[N + x];
        }
        fft(work.data(), Direction);
        for (int32_t y = 0; y < N; ++y) {
            Plane.Row(y)[x] = work[size_t(y)];
            Plane.Row(y)[N + x] = work[size_t(N + y)];
        }
        // Progress is reported only during the column phase. The last report is truncated below
        // 100: with one pass and N = 4 it is 75.
        if (FOnProgress) FOnProgress(this, int32_t(Trunc(percentPerColumn * (x + double(Pass) * N))));
    }
}

// ---- building ---------------------------------------------------------------------------------------

void TIEFtImage::FillPlane(TIEComplexPlane& Plane, TBitmap* Bitmap, int32_t Channel) {
    const int32_t N = Plane.Size, w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    // Zeroes the padding around the picture and every imaginary part, because the constructor left
    // the block uninitialised.
    std::fill_n(Plane.Block.get(), Plane.Count(), 0.0f);
    int32_t largest = 0;
    for (int32_t y = 0; y < h; ++y) {
        const auto* src = static_cast<const TRGB*>(Bitmap->GetScanLine(y));
        // The offsets centre the picture in the square. For a width of 300 and N = 512, x starts
        // at 106.
        float* re = Plane.Row(y + FOffsetY) + FOffsetX;
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* px = reinterpret_cast<const uint8_t*>(src + x);
            const int32_t v = Channel == 3 ? _RGBToGray(src[x]) : px[Channel];
            re[x] = float(v);
            largest = std::max(largest, v);
        }
    }
    if (FNormalize) {
        // A black picture has a largest value of 0, so the divisor is clamped to 1. With a largest
        // value of 200, a pixel of 200 becomes 1.0.
        const double divisor = std::max(largest, 1);
        for (int32_t y = 0; y < N; ++y)
            for (float* re = Plane.Row(y); re < Plane.Row(y) + N; ++re)
                *re = float(*re / divisor);
    }
    // (-1)^(x + y) moves the zero frequency to the centre of the square.
    for (int32_t y = 0; y < N; ++y) {
        float* row = Plane.Row(y);
        // Even rows start at x = 1 and odd rows at x = 0, so exactly the coefficients where x + y
        // is odd are negated.
        for (int32_t x = (y & 1) ? 0 : 1; x < N; x += 2) {
            row[x] = -row[x];
            row[N + x] = -row[N + x];
        }
    }
}

bool TIEFtImage::BuildFT(TBitmap* Bitmap, TIEFtImageType ImageType) {
    FImageType = ImageType;
    // Planes are freed before the checks, so a call that fails holds no planes; the picture size
    // is still recorded.
    FreeAll();
    FOrigWidth = Bitmap ? Bitmap->GetWidth() : 0;
    FOrigHeight = Bitmap ? Bitmap->GetHeight() : 0;
    if (!Bitmap || Bitmap->GetPixelFormat() != pf24bit || FOrigWidth < 1 || FOrigHeight < 1) return false;
    // The butterflies need a side of 4 at least: for 2 the cosine's index N div 4 would read the sine.
    int32_t N = 4;
    // A 300 x 200 picture stops at N = 512. A side above IEFtMaxSize lets N reach twice the
    // maximum, which the next line rejects.
    while (N < std::max(FOrigWidth, FOrigHeight) && N <= IEFtMaxSize)
        N *= 2;
    if (N > IEFtMaxSize) return false;
    FOffsetX = (N - FOrigWidth) / 2;
    FOffsetY = (N - FOrigHeight) / 2;
    // FillPlane divides by the plane's maximum only while this flag is true.
    FNormalize = true;
    try {
        if (ImageType == ieitRGB) {
            FRed = std::make_unique<TIEComplexPlane>(N);
            FGreen = std::make_unique<TIEComplexPlane>(N);
            FBlue = std::make_unique<TIEComplexPlane>(N);
        } else if (ImageType == ieitGrayscale) {
            FGray = std::make_unique<TIEComplexPlane>(N);
        }
    } catch (const std::bad_alloc&) {
        // Releases any planes created before the allocation failed.
        FreeAll();
        FNormalize = false;
        return false;
    }
    const auto planes = Planes();
    for (size_t pass = 0; pass < planes.size(); ++pass) {
        // The tables are rebuilt only when the side differs from the one they were last built for.
        if (N != FLength) fftinit(N);
        FSize = N;
        FillPlane(*planes[pass].first, Bitmap, planes[pass].second);
        // Direction -1 selects the forward transform. The pass index and pass count let all the
        // planes share one 0..100 progress range.
        Transform2D(*planes[pass].first, -1, int32_t(pass), int32_t(planes.size()));
    }
    FNormalize = false;
    return true;
}

// The order is red, green, blue, grey. That order fixes the pass numbers used for progress, and
// each plane is paired with the pixel byte it fills.
std::vector<std::pair<TIEComplexPlane*, int32_t>> TIEFtImage::Planes() {
    std::vector<std::pair<TIEComplexPlane*, int32_t>> planes;
    if (FRed) planes.emplace_back(FRed.get(), 2);
    if (FGreen) planes.emplace_back(FGreen.get(), 1);
    if (FBlue) planes.emplace_back(FBlue.get(), 0);
    if (FGray) planes.emplace_back(FGray.get(), 3);
    return planes;
}

void TIEFtImage::FreeAll() {
    FRed.reset();
    FGreen.reset();
    FBlue.reset();
    FGray.reset();
}

void TIEFtImage::Assign(TIEFtImage* Source) {
    if (Source == this) return;
    FreeAll();
    FSize = Source->FSize;
    FNormalize = Source->FNormalize;
    // The tables are rebuilt for the copied side rather than copied from Source.
    if (FSize > 0) fftinit(FSize);
    FOffsetX = Source->FOffsetX;
    FOffsetY = Source->FOffsetY;
    FOrigWidth = Source->FOrigWidth;
    FOrigHeight = Source->FOrigHeight;
    FOnProgress = Source->FOnProgress;
    FImageType = Source->FImageType;
    auto copy = [](const std::unique_ptr<TIEComplexPlane>& From, std::unique_ptr<TIEComplexPlane>& To) {
        if (!From) return;
        To = std::make_unique<TIEComplexPlane>(From->Size);
        std::memcpy(To->Block.get(), From->Block.get(), From->Count() * sizeof(float));
    };
    copy(Source->FRed, FRed);
    copy(Source->FGreen, FGreen);
    copy(Source->FBlue, FBlue);
    copy(Source->FGray, FGray);
}

// ---- reading out ------------------------------------------------------------------------------------

void TIEFtImage::GetFTImage(TBitmap* Bitmap) {
    const int32_t N = FSize;
    MakeBitmap24(Bitmap, N, N);
    for (int32_t y = 0; y < N; ++y)
        std::memset(Bitmap->GetScanLine(y), 0, size_t(N) * 3);
    std::vector<float> s(size_t(N) * size_t(N));
    for (auto [plane, channel] : Planes()) {
        double largest = -1e20, smallest = 1e20;
        for (int32_t y = 0; y < N; ++y) {
            const float* row = plane->Row(y);
            for (int32_t x = 0; x < N; ++x) {
                const float m = std::sqrt(row[x] * row[x] + row[N + x] * row[N + x]);
                // log(sqrt(m)) equals half of log m, so m = e^2 (about 7.39) gives 1. A zero
                // magnitude gives 0 instead of minus infinity.
                const float v = m > 0 ? float(std::log(std::sqrt(double(m)))) : 0.0f;
                s[size_t(y) * size_t(N) + size_t(x)] = v;
                largest = std::max<double>(largest, v);
                smallest = std::min<double>(smallest, v);
            }
        }
        // Snaps a smallest value within 1e-5 of zero to exactly 0.
        if (smallest >= -0.00001 && smallest <= 0.00001) smallest = 0;
        // A flat spectrum gives a scale of 0 and so an all-black channel. With smallest 0 and
        // largest 5.1 the scale is 50, so 2.55 maps to 127.
        const double scale = largest == smallest ? 0 : 255 / (largest - smallest);
        for (int32_t y = 0; y < N; ++y) {
            uint8_t* out = Row24Bytes(Bitmap, y);
            for (int32_t x = 0; x < N; ++x) {
                const double v = (s[size_t(y) * size_t(N) + size_t(x)] - smallest) * scale;
                PutChannel(out + size_t(x) * 3, channel, uint8_t(std::clamp<int64_t>(Trunc(v), 0, 255)));
            }
        }
    }
}

void TIEFtImage::BuildBitmap(TBitmap* Bitmap) {
    MakeBitmap24(Bitmap, FOrigWidth, FOrigHeight);
    const auto planes = Planes();
    const int32_t N = FSize;
    for (size_t pass = 0; pass < planes.size(); ++pass) {
        // The inverse runs on a copy, so the held spectrum stays available for further edits and
        // further reads.
        TIEComplexPlane copy(N);
        std::memcpy(copy.Block.get(), planes[pass].first->Block.get(), copy.Count() * sizeof(float));
        Transform2D(copy, 1, int32_t(pass), int32_t(planes.size()));
        // The centring sign is not undone: the absolute values fold it (and a filter's negative
        // values) away.
        float largest = std::fabs(copy.Row(0)[0]), smallest = largest;
        for (int32_t y = 0; y < N; ++y)
            for (float* re = copy.Row(y); re < copy.Row(y) + N; ++re) {
                *re = std::fabs(*re);
                largest = std::max(largest, *re);
                smallest = std::min(smallest, *re);
            }
        // The range covers the whole square, padding included, although only the picture's own
        // area is written to the bitmap.
        const double range = double(largest) - smallest;
        for (int32_t y = 0; y < FOrigHeight; ++y) {
            const float* re = copy.Row(y + FOffsetY) + FOffsetX;
            uint8_t* out = Row24Bytes(Bitmap, y);
            for (int32_t x = 0; x < FOrigWidth; ++x) {
                // Example with smallest 2 and largest 10: a value of 6 gives 127.5, which is
                // truncated to 127.
                const float v = range == 0 ? 0.0f : float((re[x] - double(smallest)) * 255 / range);
                PutChannel(out + size_t(x) * 3, planes[pass].second,
                           uint8_t(std::clamp<int64_t>(Trunc(v), 0, 255)));
            }
        }
    }
}

TIEFtCoefficientRefs TIEFtImage::GetComplexImage(int32_t X, int32_t Y) {
    TIEFtCoefficientRefs refs;
    // Outside the square, every pointer stays null. Pointers returned inside it address the planes
    // directly and stay valid only while those planes are held.
    if (X < 0 || Y < 0 || X >= FSize || Y >= FSize) return refs;
    auto at = [&](const std::unique_ptr<TIEComplexPlane>& Plane, float*& Real, float*& Imag) {
        if (!Plane) return;
        Real = Plane->Row(Y) + X;
        Imag = Plane->Row(Y) + FSize + X;
    };
    at(FRed, refs.real_Red, refs.imag_Red);
    at(FBlue, refs.real_Blue, refs.imag_Blue);
    at(FGreen, refs.real_Green, refs.imag_Green);
    at(FGray, refs.real_gray, refs.imag_gray);
    return refs;
}

// ---- edits ----------------------------------------------------------------------------------------

void TIEFtImage::ZeroWhere(const std::function<bool(int32_t x, int32_t y)>& Zero) {
    const int32_t N = FSize;
    for (auto [plane, channel] : Planes())
        for (int32_t y = 0; y < N; ++y) {
            float* row = plane->Row(y);
            for (int32_t x = 0; x < N; ++x)
                if (Zero(x, y)) row[x] = row[N + x] = 0;
        }
}

namespace {
int64_t CentreDistance(int32_t x, int32_t y, int32_t N) {
    // Measured from (N div 2, N div 2), where the centring sign put the zero frequency. For N = 8,
    // the point (7, 7) has dx = dy = 3, sqrt(18) = 4.24, truncated to 4.
    const int64_t dx = x - N / 2, dy = y - N / 2;
    return Trunc(std::sqrt(double(dx * dx + dy * dy)));
}
} // namespace

void TIEFtImage::HiPass(int32_t Radius) {
    // A radius of 0 clears only the centre coefficient; a negative radius clears nothing.
    ZeroWhere([&](int32_t x, int32_t y) { return CentreDistance(x, y, FSize) <= Radius; });
}

void TIEFtImage::LoPass(int32_t Radius) {
    // A radius of 0 keeps only the centre coefficient.
    ZeroWhere([&](int32_t x, int32_t y) { return CentreDistance(x, y, FSize) > Radius; });
}

void TIEFtImage::ClearZone(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
    // A rectangle with inverted corners changes nothing. Corners outside the square simply match
    // no coefficient.
    if (X2 < X1 || Y2 < Y1) return;
    ZeroWhere([&](int32_t x, int32_t y) { return x >= X1 && x <= X2 && y >= Y1 && y <= Y2; });
}
