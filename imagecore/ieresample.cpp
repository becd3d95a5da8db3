/*
 * Resizes 24-bit pictures, 1-bit pictures (read as grey and written as 24-bit grey) and 8-bit
 * alpha masks to the size their destination already has. Each public entry first checks formats
 * and sizes, and either returns or falls back to the nearest-pixel stretch. Otherwise it wraps
 * source and destination in Plane callbacks and runs one of three engines: a weighted-kernel
 * resize, a linear or box resize, or a box-averaging shrink of 1-bit data. The first two work in
 * two passes: each source row is resized horizontally into an intermediate buffer of destination
 * width by source height, then columns are resized vertically into the destination.
 */
#include "imagecore/ieresample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "imagecore/iemask.h"
#include "imagecore/iestretch.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Graphics.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Returns sin(pi t) / (pi t), with the value 1 at t = 0 so that no division by zero happens.
double Sinc(double t) {
    if (t == 0) return 1;
    t *= kPi;
    return std::sin(t) / t;
}

// Rows of a picture as bytes of Channels samples per pixel. Read may expand packed pixels into
// Scratch; Write stores Count pixels from column X0 of row Y.
struct Plane {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Channels = 3;
    // Returns the start of row y. Byte planes ignore Scratch and return the scan line itself,
    // while the 1-bit plane fills Scratch, which must hold Width * Channels bytes.
    std::function<const uint8_t*(int32_t y, uint8_t* Scratch)> Read;
    std::function<void(int32_t y, int32_t X0, int32_t Count, const uint8_t* Samples)> Write;
};

uint8_t Clamp255(int64_t v) { return uint8_t(std::clamp<int64_t>(v, 0, 255)); }

// Rows of whole bytes per sample: a TIEBaseBitmap or framework bitmap of 24 bits, or an 8-bit mask.
template <typename Rows> Plane BytePlane(Rows* Bitmap, int32_t Channels) {
    // Read hands out the scan line in place; Write copies n * Channels bytes to byte offset x0 *
    // Channels of the row.
    Plane p;
    p.Width = Bitmap->GetWidth();
    p.Height = Bitmap->GetHeight();
    p.Channels = Channels;
    p.Read = [Bitmap](int32_t y, uint8_t*) { return static_cast<const uint8_t*>(Bitmap->GetScanLine(y)); };
    p.Write = [Bitmap, Channels](int32_t y, int32_t x0, int32_t n, const uint8_t* s) {
        std::memcpy(static_cast<uint8_t*>(Bitmap->GetScanLine(y)) + size_t(x0) * Channels, s,
                    size_t(n) * Channels);
    };
    return p;
}

template <typename Rows> Plane Rgb24Plane(Rows* Bitmap) { return BytePlane(Bitmap, 3); }

// A 1-bit picture read as grey bytes (a set bit is 255) and written as 24-bit grey.
Plane BitsToGreyPlane(TBitmap* Source, TBitmap* Dest) {
    // Only one of Source and Dest is given. The plane built from Source is only read, the one
    // built from Dest is only written, and its size comes from whichever bitmap is given.
    Plane p;
    p.Width = Source ? Source->GetWidth() : Dest->GetWidth();
    p.Height = Source ? Source->GetHeight() : Dest->GetHeight();
    p.Channels = 1;
    const int32_t w = p.Width;
    // The leftmost pixel sits in the highest bit of each byte: byte 0x80 gives 255 for pixel 0 and
    // 0 for pixels 1 to 7.
    p.Read = [Source, w](int32_t y, uint8_t* scratch) {
        const auto* bits = static_cast<const uint8_t*>(Source->GetScanLine(y));
        for (int32_t x = 0; x < w; ++x)
            scratch[x] = (bits[x >> 3] & (0x80u >> (x & 7))) ? 255 : 0;
        return static_cast<const uint8_t*>(scratch);
    };
    // Each grey sample fills all three bytes of its 24-bit pixel.
    p.Write = [Dest](int32_t y, int32_t x0, int32_t n, const uint8_t* s) {
        auto* row = static_cast<uint8_t*>(Dest->GetScanLine(y)) + size_t(x0) * 3;
        for (int32_t x = 0; x < n; ++x)
            std::memset(row + size_t(x) * 3, s[x], 3);
    };
    return p;
}

Plane MaskPlane(TIEMask* Mask) { return BytePlane(Mask, 1); }

// Only masks of 8 bits per pixel with at least one pixel take part; the alpha entries leave any
// other pair untouched.
bool Alpha8(TIEMask* Mask) {
    return Mask->GetBitsPerPixel() == 8 && Mask->GetWidth() > 0 && Mask->GetHeight() > 0;
}

// ---- Two-pass kernel resize ----

struct Contributor {
    int32_t Index;  // already mirrored and clamped into 0..n-1
    int32_t Weight; // 8 fractional bits
};

// Sums stay far inside 32 bits: the weights' magnitudes add up to a few hundred whatever the scale.
struct ContributorList {
    std::vector<Contributor> Items;
    // The divisor for this pixel's weighted sum, so that the weights need not add up to exactly
    // 256.
    int32_t Total = 0;
};

// Unlike plain truncation, FloorOf(-1.5) gives -2, and CeilOf(-1.5) gives -1.
int32_t FloorOf(double x) {
    const double t = std::trunc(x);
    return int32_t(t) - (x - t < 0 ? 1 : 0);
}

int32_t CeilOf(double x) {
    const double t = std::trunc(x);
    return int32_t(t) + (x - t > 0 ? 1 : 0);
}

// The first and last destination pixels map onto the first and last source pixels.
double ScaleOf(int32_t d, int32_t s) { return (s == 1 || d == 1) ? double(d) / s : double(d - 1) / (s - 1); }

// For each destination pixel i the source centre is c = i / s. Example: 5 pixels from 3 gives s =
// 2, so i = 4 has c = 2. With the triangle only j = 2 gets a weight (256), so the last pixels line
// up.
std::vector<ContributorList> BuildContributors(TResampleFilter Filter, int32_t dn, int32_t n, double s) {
    const double support = IEFilterSupport(Filter);
    std::vector<ContributorList> lists(static_cast<size_t>(dn));
    // The half-width in source pixels. When shrinking, the kernel is stretched by 1/s so that it
    // covers every source pixel that falls into one destination pixel.
    const double w = s >= 1 ? support : support / s;
    const double fs = 1 / s;
    for (int32_t i = 0; i < dn; ++i) {
        const double c = i / s;
        ContributorList& list = lists[size_t(i)];
        for (int32_t j = FloorOf(c - w); j <= CeilOf(c + w); ++j) {
            // When shrinking, the kernel is read at (c - j) * s and scaled by s. For example, with
            // s = 0.5 and the triangle, a distance of 1 gives 0.5 * 256 * 0.5 = 64.
            const double k = s >= 1 ? IEFilterKernel(Filter, c - j) * 256
                                    : IEFilterKernel(Filter, (c - j) / fs) * 256 / fs;
            const int32_t weight = int32_t(Round(k));
            if (weight == 0) continue;
            // Positions past an edge are mirrored (-2 becomes 2, n + 1 becomes n - 2). The clamp
            // catches mirrors that still fall outside, as with n = 1 or a support wider than the
            // row.
            int32_t index = j < 0 ? -j : j >= n ? 2 * n - 1 - j : j;
            index = std::clamp(index, 0, n - 1);
            list.Items.push_back({index, weight});
            list.Total += weight;
        }
    }
    return lists;
}

// A pixel's weights summing to 0 (possible with negative lobes) give the sum shifted down by the
// weights' 8 fractional bits, sign kept, then clamped.
uint8_t Normalise(int32_t sum, int32_t total) {
    // Integer division truncates toward zero: a sum of 51200 over 256 gives 200, and -300 over 256
    // gives -1, clamped to 0.
    return total != 0 ? Clamp255(sum / total) : Clamp255(sum >> 8);
}

void KernelResize(const Plane& src, const Plane& dst, TResampleFilter Filter,
                  const TIEProgressEvent& OnProgress, TObject* Sender) {
    const int32_t sw = src.Width, sh = src.Height, dw = dst.Width, dh = dst.Height, ch = src.Channels;
    // Progress runs over the sh rows of the first pass, then the dw columns of the second; the
    // added half keeps the last value below 100.
    const double f = 100 / (sh + dw + 0.5);
    const size_t stride = size_t(dw) * ch;
    // This buffer holds the first pass: dw pixels for each of the sh source rows.
    std::vector<uint8_t> inter(stride * size_t(sh));
    std::vector<uint8_t> scratch(size_t(sw) * ch + 4);
    {
        // The block ends the life of the horizontal lists before the vertical ones are built.
        const auto lists = BuildContributors(Filter, dw, sw, ScaleOf(dw, sw));
        for (int32_t y = 0; y < sh; ++y) {
            const uint8_t* row = src.Read(y, scratch.data());
            uint8_t* out = inter.data() + stride * size_t(y);
            for (int32_t i = 0; i < dw; ++i) {
                const ContributorList& list = lists[size_t(i)];
                // Three sums are enough because planes have at most 3 channels.
                int32_t sum[3] = {0, 0, 0};
                for (const Contributor& c : list.Items) {
                    const uint8_t* px = row + size_t(c.Index) * ch;
                    for (int32_t k = 0; k < ch; ++k)
                        sum[k] += c.Weight * px[k];
                }
                for (int32_t k = 0; k < ch; ++k)
                    out[size_t(i) * ch + k] = Normalise(sum[k], list.Total);
            }
            if (OnProgress) OnProgress(Sender, int32_t(Trunc((y + 1) * f)));
        }
    }
    const auto lists = BuildContributors(Filter, dh, sh, ScaleOf(dh, sh));
    // Columns are finished in blocks, walking the intermediate rows in memory order.
    constexpr int32_t kBlock = 256;
    std::vector<int32_t> acc(size_t(kBlock) * ch);
    std::vector<uint8_t> out(size_t(kBlock) * ch);
    // For each block of up to 256 columns, every destination row accumulates its contributing
    // intermediate rows into acc, then is normalised and written as one slice of the row.
    for (int32_t x0 = 0; x0 < dw; x0 += kBlock) {
        const int32_t n = std::min(kBlock, dw - x0);
        for (int32_t r = 0; r < dh; ++r) {
            const ContributorList& list = lists[size_t(r)];
            std::fill(acc.begin(), acc.begin() + std::ptrdiff_t(n) * ch, 0);
            for (const Contributor& c : list.Items) {
                const uint8_t* px = inter.data() + stride * size_t(c.Index) + size_t(x0) * ch;
                const int32_t weight = c.Weight;
                int32_t* a = acc.data();
                for (int32_t k = 0; k < n * ch; ++k)
                    a[k] += weight * px[k];
            }
            for (int32_t k = 0; k < n * ch; ++k)
                out[size_t(k)] = Normalise(acc[size_t(k)], list.Total);
            dst.Write(r, x0, n, out.data());
        }
        // Progress is reported per column only after its whole block is done, continuing after the
        // sh values of the first pass.
        if (OnProgress)
            for (int32_t x = x0; x < x0 + n; ++x)
                OnProgress(Sender, int32_t(Trunc((x + sh + 1) * f)));
    }
}

// ---- Linear and box resize ----

// One destination position along an axis: interpolation between source Lo and Lo + 1 at Frac / 2^17
// (growing), or the average of source First..Last (shrinking).
struct AxisStep {
    int32_t Lo = 0;
    // Frac has 17 fractional bits, so 65536 means halfway between Lo and Lo + 1.
    int32_t Frac = 0;
    int32_t First = 0;
    int32_t Last = 0;
};

enum AxisMode { amCopy, amGrow, amShrink };

// Equal sizes copy, larger destinations interpolate, smaller ones average.
AxisMode ModeOf(int32_t d, int32_t s) { return d == s ? amCopy : d > s ? amGrow : amShrink; }

// Growing positions follow i / scale in a double; shrinking ones split the source into dn runs of whole
// pixels, so every source pixel counts exactly once.
std::vector<AxisStep> BuildAxis(int32_t dn, int32_t n) {
    std::vector<AxisStep> steps(static_cast<size_t>(dn));
    // Example of growing 2 pixels to 5: scale is 2.5, and i = 3 gives pos 1.2, Lo 1 and Frac
    // 26214. Example of shrinking 5 pixels to 2: the runs are 0..1 and 2..4. When growing, First
    // can exceed Last, but only the shrinking mode reads those fields.
    const double scale = double(dn) / n;
    for (int32_t i = 0; i < dn; ++i) {
        AxisStep& s = steps[size_t(i)];
        const double pos = i / scale;
        s.Lo = int32_t(Trunc(pos));
        s.Frac = int32_t(Trunc((pos - s.Lo) * 131072));
        s.First = int32_t(int64_t(i) * n / dn);
        s.Last = int32_t(int64_t(i + 1) * n / dn) - 1;
    }
    return steps;
}

// Halfway from 0 to 255 (frac 65536) gives 127, because the shift drops the half.
int32_t Lerp(int32_t a, int32_t b, int32_t frac) { return a + int32_t((int64_t(b - a) * frac) >> 17); }

void LinearRow(const uint8_t* in, uint8_t* out, int32_t sw, int32_t dw, int32_t ch, AxisMode mode,
               const std::vector<AxisStep>& cols) {
    if (mode == amCopy) {
        std::memcpy(out, in, size_t(dw) * ch);
        return;
    }
    for (int32_t i = 0; i < dw; ++i) {
        const AxisStep& s = cols[size_t(i)];
        for (int32_t k = 0; k < ch; ++k) {
            if (mode == amGrow) {
                const int32_t a = in[size_t(s.Lo) * ch + k],
                              b = in[size_t(std::min(s.Lo + 1, sw - 1)) * ch + k];
                out[size_t(i) * ch + k] = uint8_t(Lerp(a, b, s.Frac));
            } else {
                int32_t sum = 0;
                for (int32_t x = s.First; x <= s.Last; ++x)
                    sum += in[size_t(x) * ch + k];
                // The average is truncated: a run of 2, 3 averages to 2.
                out[size_t(i) * ch + k] = uint8_t(sum / (s.Last - s.First + 1));
            }
        }
    }
}

// Interpolate (the 1-bit variant) makes both axes interpolate whatever their direction.
void LinearResize(const Plane& src, const Plane& dst, const TIEProgressEvent& OnProgress, TObject* Sender,
                  bool Interpolate = false) {
    const int32_t sw = src.Width, sh = src.Height, dw = dst.Width, dh = dst.Height, ch = src.Channels;
    const double p = 100 / (sh + dh + 0.5);
    const auto cols = BuildAxis(dw, sw);
    const auto rows = BuildAxis(dh, sh);
    // In the 1-bit variant even a shrinking or equal axis interpolates, using the Lo and Frac that
    // BuildAxis fills for every position.
    const AxisMode xmode = Interpolate ? amGrow : ModeOf(dw, sw),
                   ymode = Interpolate ? amGrow : ModeOf(dh, sh);
    const size_t stride = size_t(dw) * ch;
    std::vector<uint8_t> inter(stride * size_t(sh));
    std::vector<uint8_t> scratch(size_t(sw) * ch + 4);
    for (int32_t y = 0; y < sh; ++y) {
        LinearRow(src.Read(y, scratch.data()), inter.data() + stride * size_t(y), sw, dw, ch, xmode, cols);
        if (OnProgress) OnProgress(Sender, int32_t(Trunc(p * y)));
    }
    std::vector<uint8_t> out(stride);
    std::vector<int32_t> sum(stride);
    for (int32_t r = 0; r < dh; ++r) {
        const AxisStep& s = rows[size_t(r)];
        // In copy mode dh equals sh, so intermediate row r is exactly destination row r.
        if (ymode == amCopy) {
            std::memcpy(out.data(), inter.data() + stride * size_t(r), stride);
        } else if (ymode == amGrow) {
            const uint8_t* u = inter.data() + stride * size_t(s.Lo);
            const uint8_t* v = inter.data() + stride * size_t(std::min(s.Lo + 1, sh - 1));
            for (size_t k = 0; k < stride; ++k)
                out[k] = uint8_t(Lerp(u[k], v[k], s.Frac));
        } else {
            std::fill(sum.begin(), sum.end(), 0);
            for (int32_t y = s.First; y <= s.Last; ++y) {
                const uint8_t* u = inter.data() + stride * size_t(y);
                for (size_t k = 0; k < stride; ++k)
                    sum[k] += u[k];
            }
            const int32_t count = s.Last - s.First + 1;
            for (size_t k = 0; k < stride; ++k)
                out[k] = uint8_t(sum[k] / count);
        }
        dst.Write(r, 0, dw, out.data());
        if (OnProgress) OnProgress(Sender, int32_t(Trunc(p * (sh + r))));
    }
}

bool Same24(TIEBaseBitmap* Source, TIEBaseBitmap* Dest) {
    return Source->GetPixelFormat() == ie24RGB && Dest->GetPixelFormat() == ie24RGB;
}

// The box kernel picks the nearest source pixel; it stands in for rfNone and for a single source pixel,
// which the other kernels leave alone, so that the destination never stays blank.
TResampleFilter KernelFor(TResampleFilter Filter, int32_t sw, int32_t sh) {
    // Example: a 1 x 1 source with any filter, or any source with rfNone, gets rfNearest.
    return Filter == rfNone || (sw < 2 && sh < 2) ? rfNearest : Filter;
}

// The nearest-pixel stretch stands in wherever the kernels leave a picture alone.
void StretchInstead(TIEBaseBitmap* Source, TIEBaseBitmap* Dest) {
    // Both formats must match and not be ienull, and both pictures must be non-empty; otherwise
    // Dest is left as it is.
    if (Source->GetPixelFormat() == Dest->GetPixelFormat() && Source->GetPixelFormat() != ienull &&
        Source->GetWidth() > 0 && Source->GetHeight() > 0 && Dest->GetWidth() > 0 && Dest->GetHeight() > 0)
        _IEBmpStretchEx(Source, Dest);
}

// ---- Filtered 1-bit shrink ----

bool BitAt(const uint8_t* row, int32_t x) { return row[x >> 3] & (0x80u >> (x & 7)); }

// Calls Emit(j, i, grey) for every destination pixel; Row(y) gives source row y (top-down).
// The rectangle is first kept inside the source, and every box inside the rectangle.
template <typename RowFn, typename EmitFn>
void FilteredShrink(RowFn Row, int32_t SW, int32_t SH, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t W, int32_t H, EmitFn Emit) {
    // After the clip, an empty rectangle produces no output and Emit is never called.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, SW - 1);
    y2 = std::min(y2, SH - 1);
    if (x1 > x2 || y1 > y2) return;
    // fx and fy are source pixels per destination pixel.
    const double fx = double(x2 - x1 + 1) / W, fy = double(y2 - y1 + 1) / H;
    const int32_t ty = int32_t(Trunc(fy));
    std::vector<int32_t> left(static_cast<size_t>(W)), right(static_cast<size_t>(W));
    for (int32_t j = 0; j < W; ++j) {
        // The box for destination column j spans fx around j * fx. Example: 100 pixels into 10
        // gives fx = 10, so column 3 covers 25..35 and column 0 is clamped to 0..5.
        left[size_t(j)] = std::clamp(x1 + int32_t(Trunc(j * fx - fx / 2)), x1, x2);
        right[size_t(j)] = std::clamp(x1 + int32_t(Trunc(j * fx + fx / 2)), x1, x2);
    }
    for (int32_t i = 0; i < H; ++i) {
        const int32_t top = std::clamp(y1 + int32_t(Trunc(i * fy - fy / 2)), y1, y2);
        const int32_t bottom = std::clamp(y1 + int32_t(Trunc(i * fy + ty / 2.0)), y1, y2);
        for (int32_t j = 0; j < W; ++j) {
            int32_t set = 0;
            for (int32_t y = top; y <= bottom; ++y) {
                const uint8_t* row = Row(y);
                for (int32_t x = left[size_t(j)]; x <= right[size_t(j)]; ++x)
                    set += BitAt(row, x);
            }
            // Left never exceeds right and top never exceeds bottom, so a box holds at least one
            // pixel. A box of 4 pixels with 1 set gives 63.
            const int32_t pixels = (bottom - top + 1) * (right[size_t(j)] - left[size_t(j)] + 1);
            Emit(j, i, uint8_t(255 * set / pixels));
        }
    }
}

} // namespace

// Half-width of each kernel in source pixels. Any filter not listed gets 0 here and 0 from
// IEFilterKernel, so its contributor lists stay empty and Normalise writes 0.
double IEFilterSupport(TResampleFilter Filter) {
    switch (Filter) {
    case rfTriangle:
    case rfHermite:
    case rfNearest:
    case rfLinear:
        return 1.0;
    case rfBell:
        return 1.5;
    case rfBSpline:
    case rfMitchell:
        return 2.0;
    case rfLanczos3:
        return 3.0;
    default:
        return 0;
    }
}

// rfNearest is 1 on (-0.5, 0.5], so each centre picks one pixel. rfLinear equals the triangle, but
// is written on the signed x. Hermite falls from 1 at 0 to 0 at 1.
double IEFilterKernel(TResampleFilter Filter, double x) {
    const double a = std::fabs(x);
    switch (Filter) {
    case rfTriangle:
        return a < 1 ? 1 - a : 0;
    case rfHermite:
        return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
    case rfBell:
        if (a < 0.5) return 0.75 - a * a;
        if (a < 1.5) return 0.5 * (a - 1.5) * (a - 1.5);
        return 0;
    case rfBSpline:
        if (a < 1) return 0.5 * a * a * a - a * a + 2.0 / 3.0;
        if (a < 2) return (2 - a) * (2 - a) * (2 - a) / 6;
        return 0;
    case rfLanczos3:
        return a < 3 ? Sinc(a) * Sinc(a / 3) : 0;
    case rfMitchell:
        if (a < 1) return (7 * a * a * a - 12 * a * a + 16.0 / 3.0) / 6;
        if (a < 2) return (-7.0 / 3.0 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3.0) / 6;
        return 0;
    case rfNearest:
        return (x > -0.5 && x <= 0.5) ? 1 : 0;
    case rfLinear:
        if (x >= -1 && x < 0) return x + 1;
        if (x >= 0 && x < 1) return 1 - x;
        return 0;
    default:
        return 0;
    }
}

void _Resample(TBitmap* Source, TBitmap* Dest, TResampleFilter Filter, TIEProgressEvent OnProgress,
               TObject* Sender) {
    // rfFastLinear goes to the linear path, whatever the picture's size.
    if (Filter == rfFastLinear) {
        _ResampleLinear(Source, Dest, OnProgress, Sender);
        return;
    }
    const int32_t sw = Source->GetWidth(), sh = Source->GetHeight();
    // Not 24-bit, empty, a single pixel or rfNone: the framework stretch runs instead, and only
    // when both bitmaps have content.
    if (Filter == rfNone || Source->GetPixelFormat() != pf24bit || sw == 0 || sh == 0 || (sw < 2 && sh < 2)) {
        if (!Source->GetEmpty() && !Dest->GetEmpty()) _IEBmpStretch(Source, Dest);
        return;
    }
    // Dest becomes 24-bit but keeps its size, which the resize reads as its target.
    Dest->SetPixelFormat(pf24bit);
    KernelResize(Rgb24Plane(Source), Rgb24Plane(Dest), Filter, OnProgress, Sender);
}

void _Resample1bit(TBitmap* Source, TBitmap* Dest, TResampleFilter Filter) {
    if (Filter == rfFastLinear) {
        _ResampleLinear1Bit(Source, Dest, nullptr, nullptr);
        return;
    }
    const int32_t sw = Source->GetWidth(), sh = Source->GetHeight();
    // Dest must already be a non-empty 24-bit bitmap; this entry never changes its format, and no
    // progress is reported.
    if (Source->GetPixelFormat() != pf1bit || Dest->GetPixelFormat() != pf24bit || sw == 0 || sh == 0 ||
        Dest->GetEmpty())
        return;
    KernelResize(BitsToGreyPlane(Source, nullptr), BitsToGreyPlane(nullptr, Dest), KernelFor(Filter, sw, sh),
                 nullptr, nullptr);
}

void _ResampleEx(TIEBaseBitmap* Source, TIEBaseBitmap* Dest, TResampleFilter Filter,
                 TIEProgressEvent OnProgress, TObject* Sender) {
    if (Filter == rfFastLinear) {
        _ResampleLinearEx(Source, Dest, OnProgress, Sender);
        return;
    }
    const int32_t sw = Source->GetWidth(), sh = Source->GetHeight();
    // Both pictures must be ie24RGB for the kernel path; any other case, and rfNone, goes to the
    // nearest-pixel stretch.
    if (Filter == rfNone || !Same24(Source, Dest) || sw == 0 || sh == 0 || (sw < 2 && sh < 2)) {
        StretchInstead(Source, Dest);
        return;
    }
    KernelResize(Rgb24Plane(Source), Rgb24Plane(Dest), Filter, OnProgress, Sender);
}

void _ResampleLinearEx(TIEBaseBitmap* Source, TIEBaseBitmap* Dest, TIEProgressEvent OnProgress,
                       TObject* Sender) {
    if (!Same24(Source, Dest) || Source->GetWidth() == 0 || Source->GetHeight() == 0) {
        StretchInstead(Source, Dest);
        return;
    }
    // Equal sizes are copied whole instead of being resampled.
    if (Source->GetWidth() == Dest->GetWidth() && Source->GetHeight() == Dest->GetHeight()) {
        Dest->Assign(Source);
        return;
    }
    LinearResize(Rgb24Plane(Source), Rgb24Plane(Dest), OnProgress, Sender);
}

void _ResampleLinear(TBitmap* Source, TBitmap* Dest, TIEProgressEvent OnProgress, TObject* Sender) {
    if (Source->GetPixelFormat() != pf24bit || Source->GetEmpty() || Dest->GetEmpty()) return;
    Dest->SetPixelFormat(pf24bit);
    LinearResize(Rgb24Plane(Source), Rgb24Plane(Dest), OnProgress, Sender);
}

void _ResampleLinear1Bit(TBitmap* Source, TBitmap* Dest, TIEProgressEvent OnProgress, TObject* Sender) {
    if (Source->GetPixelFormat() != pf1bit || Source->GetEmpty() || Dest->GetEmpty()) return;
    Dest->SetPixelFormat(pf24bit);
    const int32_t sw = Source->GetWidth(), sh = Source->GetHeight();
    // Only when both axes shrink does the box average of the whole source run; a destination
    // narrower but taller interpolates grey instead.
    if (Dest->GetWidth() < sw && Dest->GetHeight() < sh) {
        _SubResample1bitFiltered(Source, 0, 0, sw - 1, sh - 1, Dest);
        return;
    }
    LinearResize(BitsToGreyPlane(Source, nullptr), BitsToGreyPlane(nullptr, Dest), OnProgress, Sender, true);
}

void _ResampleAlpha(TIEMask* Source, TIEMask* Dest, TResampleFilter Filter) {
    if (Filter == rfFastLinear) {
        _ResampleLinearAlpha(Source, Dest, nullptr, nullptr);
        return;
    }
    // The kernel path for masks runs only when both are 8-bit and non-empty; a 1 x 1 mask or
    // rfNone uses the nearest-pixel box.
    if (!Alpha8(Source) || !Alpha8(Dest)) return;
    KernelResize(MaskPlane(Source), MaskPlane(Dest),
                 KernelFor(Filter, Source->GetWidth(), Source->GetHeight()), nullptr, nullptr);
}

void _ResampleLinearAlpha(TIEMask* Source, TIEMask* Dest, TIEProgressEvent OnProgress, TObject* Sender) {
    if (!Alpha8(Source) || !Alpha8(Dest)) return;
    if (Source->GetWidth() == Dest->GetWidth() && Source->GetHeight() == Dest->GetHeight()) {
        Dest->Assign(Source);
        return;
    }
    LinearResize(MaskPlane(Source), MaskPlane(Dest), OnProgress, Sender);
}

void _SubResample1bitFiltered(TBitmap* Source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              TBitmap* Dest) {
    const int32_t W = Dest->GetWidth(), H = Dest->GetHeight();
    // Dest is switched to 24-bit after the size check, and row i of Dest receives destination row
    // i.
    if (Source->GetEmpty() || W == 0 || H == 0 || Source->GetPixelFormat() != pf1bit) return;
    Dest->SetPixelFormat(pf24bit);
    FilteredShrink([&](int32_t y) { return static_cast<const uint8_t*>(Source->GetScanLine(y)); },
                   Source->GetWidth(), Source->GetHeight(), x1, y1, x2, y2, W, H,
                   [&](int32_t j, int32_t i, uint8_t v) {
                       std::memset(static_cast<uint8_t*>(Dest->GetScanLine(i)) + size_t(j) * 3, v, 3);
                   });
}

void _SubResample1bitFilteredEx(TIEBaseBitmap* Source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                TIEBaseBitmap* Dest) {
    const int32_t W = Dest->GetWidth(), H = Dest->GetHeight();
    // No formats are checked here: Source rows are read as 1-bit and Dest rows written as three
    // equal bytes per pixel.
    if (Source->GetWidth() == 0 || Source->GetHeight() == 0 || W == 0 || H == 0) return;
    FilteredShrink([&](int32_t y) { return static_cast<const uint8_t*>(Source->GetScanLine(y)); },
                   Source->GetWidth(), Source->GetHeight(), x1, y1, x2, y2, W, H,
                   [&](int32_t j, int32_t i, uint8_t v) {
                       std::memset(static_cast<uint8_t*>(Dest->GetScanLine(i)) + size_t(j) * 3, v, 3);
                   });
}

std::vector<uint8_t> _SubResample1bitFilteredDIB(const uint8_t* Bits, int32_t SourceWidth,
                                                 int32_t SourceHeight, int32_t x1, int32_t y1, int32_t x2,
                                                 int32_t y2, int32_t DestWidth, int32_t DestHeight) {
    // Any size below 1 yields an empty vector.
    if (DestWidth < 1 || DestHeight < 1 || SourceWidth < 1 || SourceHeight < 1) return {};
    // Rows are padded to _BitmapRowLen, and both buffers are stored bottom-up: picture row 0 of a
    // 4-row source is read from stored row 3, and output row i goes to stored row DestHeight - 1 -
    // i.
    const size_t srcLen = size_t(_BitmapRowLen(SourceWidth, 1)),
                 dstLen = size_t(_BitmapRowLen(DestWidth, 24));
    std::vector<uint8_t> out(dstLen * size_t(DestHeight));
    FilteredShrink([&](int32_t y) { return Bits + srcLen * size_t(SourceHeight - 1 - y); }, SourceWidth,
                   SourceHeight, x1, y1, x2, y2, DestWidth, DestHeight,
                   [&](int32_t j, int32_t i, uint8_t v) {
                       std::memset(out.data() + dstLen * size_t(DestHeight - 1 - i) + size_t(j) * 3, v, 3);
                   });
    return out;
}
