// TIEFtImage, the two-dimensional discrete Fourier transform of a picture: one complex plane for each
// of red, green and blue, or one for grey, over the picture centred on black in a square whose side is
// a power of two. The processing component builds one from its picture and writes one back as the
// spectrum or as the inverse transform; the processing preview dialog edits one in the frequency domain.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "imagecore/iedefs.h"
#include "platform/rtl/Types.h"

class TBitmap;

enum TIEFtImageType : uint8_t { ieitUnknown, ieitRGB, ieitGrayscale };

// The largest side of the square: a row holds at most 16385 singles, the real and the imaginary parts.
inline constexpr int32_t IEFtMaxSize = 8192;

// One complex plane of side N in one block of N x 2N singles: row y holds the real parts of its N
// coefficients, then their imaginary parts. Rows and columns count from the top-left of the square.
struct TIEComplexPlane {
    int32_t Size = 0;
    std::unique_ptr<float[]> Block;

    // Raises std::bad_alloc when the block cannot be had.
    explicit TIEComplexPlane(int32_t N);
    float* Row(int32_t y) { return Block.get() + size_t(y) * 2 * size_t(Size); }
    size_t Count() const { return size_t(Size) * 2 * size_t(Size); }
};

// The addresses of the coefficient at one position in every plane held (nil for the absent planes), in
// this order: red, blue, green, then the grey imaginary part before the grey real part.
struct TIEFtCoefficientRefs {
    float* real_Red = nullptr;
    float* imag_Red = nullptr;
    float* real_Blue = nullptr;
    float* imag_Blue = nullptr;
    float* real_Green = nullptr;
    float* imag_Green = nullptr;
    float* imag_gray = nullptr;
    float* real_gray = nullptr;
};

class TIEFtImage : public TObject {
  public:
    TIEFtImage() = default;
    ~TIEFtImage() override = default;
    TIEFtImage(const TIEFtImage&) = delete;
    TIEFtImage& operator=(const TIEFtImage&) = delete;

    // Frees the four planes.
    void FreeAll();
    // A deep copy of Source's planes, size, offsets, picture size, progress handler and type.
    void Assign(TIEFtImage* Source);
    // The forward transform of a 24-bit bitmap. False, with no planes held, for another pixel format, an
    // empty bitmap, a larger side above IEFtMaxSize, or planes that cannot be allocated.
    bool BuildFT(TBitmap* Bitmap, TIEFtImageType ImageType);
    // Makes Bitmap 24-bit, N x N, holding the log-magnitude spectrum of each plane.
    void GetFTImage(TBitmap* Bitmap);
    // Makes Bitmap 24-bit, FOrigWidth x FOrigHeight, holding the inverse transform, each channel
    // stretched to 0..255 over the whole square.
    void BuildBitmap(TBitmap* Bitmap);
    // The coefficient at column X, row Y; null references outside the square.
    TIEFtCoefficientRefs GetComplexImage(int32_t X, int32_t Y);
    // Zeroes every coefficient whose distance from (N div 2, N div 2), truncated, is at most Radius
    // (HiPass) or greater than Radius (LoPass).
    void HiPass(int32_t Radius);
    void LoPass(int32_t Radius);
    // Zeroes the coefficients of columns X1..X2 and rows Y1..Y2, inclusive, clipped to the square.
    void ClearZone(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

    // sin(2 pi k / N), the bit reversals of k over log2(N) bits, and 2 to the power k (k = 0..log2(N)).
    std::vector<double> FSines;
    std::vector<int32_t> FBitRev;
    std::vector<int32_t> FPow2;
    // The N the three tables were built for, and its logarithm.
    int32_t FLength = 0;
    int32_t FLog2Length = 0;
    // -1 forward, +1 inverse.
    float FDirection = -1;
    // 1 / sqrt(N), applied after every one-dimensional transform.
    double FNorm = 0;
    // The side of the planes, 0 until a transform was built.
    int32_t FSize = 0;
    // Set only while BuildFT runs: channel values are divided by their plane's maximum.
    bool FNormalize = false;
    std::unique_ptr<TIEComplexPlane> FRed, FGreen, FBlue, FGray;
    // Where the picture lies in the square, and its size.
    int32_t FOffsetX = 0;
    int32_t FOffsetY = 0;
    int32_t FOrigWidth = 0;
    int32_t FOrigHeight = 0;
    TIEProgressEvent FOnProgress;
    TIEFtImageType FImageType = ieitUnknown;

    // Builds the tables for N.
    void fftinit(int32_t N);
    // The one-dimensional transform of the N complex values in Data (N real parts, then N imaginary
    // parts), forward for a Direction other than 1.
    void fft(float* Data, int32_t Direction);

  private:
    void _fft(float* Re, float* Im, int32_t Level, int32_t Index);
    // Rows in place, then every column through a work buffer; progress after each column, Pass of Passes.
    void Transform2D(TIEComplexPlane& Plane, int32_t Direction, int32_t Pass, int32_t Passes);
    // Channel 0 blue, 1 green, 2 red, 3 grey, of the padded picture.
    void FillPlane(TIEComplexPlane& Plane, TBitmap* Bitmap, int32_t Channel);
    // The planes held with the byte of a 24-bit pixel each fills (3: all three).
    std::vector<std::pair<TIEComplexPlane*, int32_t>> Planes();
    // Zeroes the coefficient at (x, y) of every plane held wherever Zero(x, y) holds.
    void ZeroWhere(const std::function<bool(int32_t x, int32_t y)>& Zero);
};
