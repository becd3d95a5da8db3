// Point operations on the tone and colours of a picture: contrast about its mean colour, a shift per
// channel, the negative, grey, a two-sided threshold, the replacement of a colour range and the blend
// with another picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "imagecore/iebitmap.h"
#include "imagecore/iepixel.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"
#include "platform/rtl/System.h"

using namespace imageview::proc;

void _GetMediaContrastRGB(TBitmap* Bitmap, int32_t& MeanR, int32_t& MeanG, int32_t& MeanB) {
    // Pictures that are not 24-bit, or that have no pixels, report 128 for every channel.
    MeanR = MeanG = MeanB = 128;
    const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    if (!Is24(Bitmap) || w <= 0 || h <= 0) return;
    int64_t r = 0, g = 0, b = 0;
    for (int32_t y = 0; y < h; ++y) {
        const TRGB* row = Row24(Bitmap, y);
        int64_t rr = 0, rg = 0, rb = 0;
        for (int32_t x = 0; x < w; ++x) {
            rr += row[x].r;
            rg += row[x].g;
            rb += row[x].b;
        }
        // Each row contributes its own truncated mean, and the result is the truncated mean of
        // those row means. Example: a row 1, 1, 2 contributes 4 / 3 = 1.
        r += rr / w;
        g += rg / w;
        b += rb / w;
    }
    MeanR = int32_t(r / h);
    MeanG = int32_t(g / h);
    MeanB = int32_t(b / h);
}

void _ContrastRGB(TBitmap* Bitmap, int32_t Contrast, int32_t MeanR, int32_t MeanG, int32_t MeanB, int32_t x1,
                  int32_t y1, int32_t x2, int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender) {
    // This is the contrast factor in 16.16 fixed point. Contrast 10 gives 2.0 (131072), 0 gives
    // 1.0, -25 gives 1 - 5/10 = 0.5, and -100 gives 0, which maps every value to the mean.
    const int64_t f = Contrast >= 0 ? Trunc((Contrast / 10.0 + 1) * 65536)
                                    : Trunc((1 - std::sqrt(-double(Contrast)) / 10) * 65536);
    // Each channel's new value depends only on its old one: one table per channel.
    std::array<std::array<uint8_t, 256>, 3> map;
    // The means are in B, G, R order, matching map's indices and the TRGB built below from b, g,
    // r.
    const int32_t means[3] = {MeanB, MeanG, MeanR};
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t v = 0; v < 256; ++v)
            map[size_t(c)][size_t(v)] =
                blimit(int32_t(std::clamp<int64_t>(means[c] + f * (v - means[c]) / 65536, -1, 256)));
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    ForEachPixel(Bitmap, x1, y1, x2, y2, progress, [&](TRGB& px) {
        px = TRGB{map[0][px.b], map[1][px.g], map[2][px.r]};
    });
}

void _IntensityRGBall(TBitmap* Bitmap, int32_t r, int32_t g, int32_t b, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender) {
    // The sum is formed in 64 bits and clamped to 0..255. Example: v 250 with d 10 gives 255, and
    // v 5 with d -10 gives 0.
    auto shift = [](int32_t v, int32_t d) { return uint8_t(std::clamp<int64_t>(int64_t(v) + d, 0, 255)); };
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    ForEachPixel(Bitmap, x1, y1, x2, y2, progress, [&](TRGB& px) {
        px = TRGB{shift(px.b, b), shift(px.g, g), shift(px.r, r)};
    });
}

void _NegativeBuffer(void* Buffer, int32_t Length) {
    auto* p = static_cast<uint8_t*>(Buffer);
    // A Length of 0 or less changes nothing.
    for (int32_t i = 0; i < Length; ++i)
        p[i] = uint8_t(255 - p[i]);
}

void _Negative1Bit(TBitmap* Bitmap) {
    // No rectangle is taken here; the work is done by _Negative1BitEx on a TIEBitmap wrapped
    // around Bitmap.
    TIEBitmap lent;
    lent.EncapsulateTBitmap(Bitmap);
    _Negative1BitEx(&lent);
}

void _Negative(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               const TIEProgressEvent& OnProgress, TObject* Sender) {
    const TPixelFormat format = Bitmap->GetPixelFormat();
    // Only 24-bit and 1-bit pictures change, and only inside the clipped rectangle.
    if ((format != pf24bit && format != pf1bit) || !ClipRect(Bitmap, x1, y1, x2, y2)) return;
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    StartRows(progress, y1, y2);
    for (int32_t y = y1; y < y2; ++y) {
        uint8_t* row = RowBytes(Bitmap, y);
        if (format == pf24bit) {
            // Each pixel is three bytes, and x1 is widened to 64 bits before the byte offset is
            // formed.
            _NegativeBuffer(row + int64_t(x1) * 3, (x2 - x1) * 3);
        } else {
            // Each pixel is one bit, flipped with the mask for its place in byte x >> 3. Pixels
            // outside the rectangle that share a byte keep their bits.
            for (int32_t x = x1; x < x2; ++x)
                row[x >> 3] ^= iebitmask1[x & 7];
        }
        IEProgressStep(progress);
    }
}

void _ConvertToGray(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    const TIEProgressEvent& OnProgress, TObject* Sender) {
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    ForEachPixel(Bitmap, x1, y1, x2, y2, progress, [](TRGB& px) {
        // All three channels take the pixel's grey value, and the pixel format is left as it is.
        const uint8_t grey = uint8_t(_RGBToGray(px));
        px = TRGB{grey, grey, grey};
    });
}

void _Threshold(TBitmap* Bitmap, TRGB DownLimit, TRGB UpLimit, TRGB DownVal, TRGB UpVal, int32_t x1,
                int32_t y1, int32_t x2, int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender) {
    // The full range on every channel returns at once, leaving every pixel as it is.
    if (DownLimit == CreateRGB(0, 0, 0) && UpLimit == CreateRGB(255, 255, 255)) return;
    // The lower test comes first, and its result is then tested against up too. Example: down 50,
    // up 200, downVal 0 and upVal 255 turn 30 into 0 and 220 into 255 and keep 100. With downVal
    // 210, 30 becomes 210 and then 255.
    auto limit = [](uint8_t v, uint8_t down, uint8_t up, uint8_t downVal, uint8_t upVal) {
        if (v <= down) v = downVal;
        return v > up ? upVal : v;
    };
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    ForEachPixel(Bitmap, x1, y1, x2, y2, progress, [&](TRGB& px) {
        px.r = limit(px.r, DownLimit.r, UpLimit.r, DownVal.r, UpVal.r);
        px.g = limit(px.g, DownLimit.g, UpLimit.g, DownVal.g, UpVal.g);
        px.b = limit(px.b, DownLimit.b, UpLimit.b, DownVal.b, UpVal.b);
    });
}

void _CastColorRange(TBitmap* Bitmap, TRGB BeginColor, TRGB EndColor, TRGB CastColor, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender) {
    // The bounds are inclusive on each channel. A channel whose begin lies above its end matches
    // nothing, so no pixel is cast.
    auto within = [](uint8_t v, uint8_t lo, uint8_t hi) { return v >= lo && v <= hi; };
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    ForEachPixel(Bitmap, x1, y1, x2, y2, progress, [&](TRGB& px) {
        if (within(px.r, BeginColor.r, EndColor.r) && within(px.g, BeginColor.g, EndColor.g) &&
            within(px.b, BeginColor.b, EndColor.b))
            px = CastColor;
    });
}

void _Merge(TBitmap* Bitmap, TBitmap* Other, int32_t Percent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
            const TIEProgressEvent& OnProgress, TObject* Sender) {
    if (!Is24(Bitmap) || !Other || !ClipRect(Bitmap, x1, y1, x2, y2)) return;
    // Other is drawn stretched to the rectangle's size into a 24-bit copy, so its size and the
    // rectangle's need not agree.
    TBitmap stretched;
    stretched.SetPixelFormat(pf24bit);
    stretched.SetSize(x2 - x1, y2 - y1);
    stretched.GetCanvas()->StretchDraw(Rect(0, 0, x2 - x1, y2 - y1), Other);
    // Both weighted terms depend on one byte each: c x a and o x b come from tables, their sum is rounded.
    const double a = Percent / 100.0, b = (100 - Percent) / 100.0;
    std::array<double, 256> own, other;
    for (int32_t v = 0; v < 256; ++v) {
        own[size_t(v)] = v * a;
        other[size_t(v)] = v * b;
    }
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    StartRows(progress, y1, y2);
    for (int32_t y = y1; y < y2; ++y) {
        uint8_t* row = RowBytes(Bitmap, y) + int64_t(x1) * 3;
        // The copy starts at the rectangle's corner, so its row is y - y1 and its bytes line up
        // with row from x1 on.
        const uint8_t* o = RowBytes(&stretched, y - y1);
        for (int32_t i = 0; i < (x2 - x1) * 3; ++i)
            row[i] = uint8_t(std::clamp<int64_t>(Round(own[row[i]] + other[o[i]]), 0, 255));
        IEProgressStep(progress);
    }
}

void TDarurIdProc::Contrast(int32_t Value) {
    // Only a picture with both sides under 2 pixels is skipped, so a 1 x 5 picture goes ahead.
    if (!Is24(FIEBitmap) || (FIEBitmap->GetWidth() < 2 && FIEBitmap->GetHeight() < 2)) return;
    // The mean of the whole picture, also when only a selection changes.
    int32_t r, g, b;
    _GetMediaContrastRGB(FIEBitmap, r, g, b);
    ApplyToSelection("Contrast " + std::to_string(Value), Only24Bit,
                     [&](TBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _ContrastRGB(bm, Value, r, g, b, x1, y1, x2, y2, p.OnProgress, p.Sender);
                     });
}

void TDarurIdProc::IntensityRGBall(int32_t r, int32_t g, int32_t b) {
    // The label joins the three shifts with commas, as in "IntensityRGBall 10,0,-5".
    ApplyToSelection(
        "IntensityRGBall " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b), Only24Bit,
        [&](TBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
            _IntensityRGBall(bm, r, g, b, x1, y1, x2, y2, p.OnProgress, p.Sender);
        });
}

// No format test: on a picture that is neither 24-bit nor 1-bit the undo copy is kept and nothing changes.
void TDarurIdProc::Negative() {
    ApplyToSelection("Negative", AnyFormat,
                     [](TBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _Negative(bm, x1, y1, x2, y2, p.OnProgress, p.Sender);
                     });
}

void TDarurIdProc::ConvertToGray() {
    ApplyToSelection("ConvertToGray", Only24Bit,
                     [](TBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _ConvertToGray(bm, x1, y1, x2, y2, p.OnProgress, p.Sender);
                     });
}

void TDarurIdProc::Threshold(TRGB DownLimit, TRGB UpLimit, TRGB DownVal, TRGB UpVal) {
    ApplyToSelection("Threshold", Only24Bit,
                     [&](TBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _Threshold(bm, DownLimit, UpLimit, DownVal, UpVal, x1, y1, x2, y2, p.OnProgress,
                                    p.Sender);
                     });
}

void TDarurIdProc::CastColorRange(TRGB BeginColor, TRGB EndColor, TRGB CastColor) {
    ApplyToSelection("CastColorRange", Only24Bit,
                     [&](TBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _CastColorRange(bm, BeginColor, EndColor, CastColor, x1, y1, x2, y2, p.OnProgress,
                                         p.Sender);
                     });
}

void TDarurIdProc::Merge(TBitmap* Bitmap, int32_t Percent) {
    // Without another picture this returns before ApplyToSelection is called.
    if (!Bitmap) return;
    ApplyToSelection("Merge " + std::to_string(Percent), Only24Bit,
                     [&](TBitmap* bm, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& p) {
                         _Merge(bm, Bitmap, Percent, x1, y1, x2, y2, p.OnProgress, p.Sender);
                     });
}
