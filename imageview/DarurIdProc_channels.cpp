// Channel extraction: grey pictures of one or all channels of a 24-bit picture, in the RGB model or in
// the integer HSV model. The current image and the selection are not touched.
#include <array>

#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"
#include "platform/rtl/System.h"

using namespace imageview::proc;

namespace {

// Makes each given target a 24-bit picture of Source's size whose pixels take, in all three bytes, the
// grey value Values gives for the source pixel (one value per target). Progress after each row r
// counted from 0: r x 100 / height.
template <size_t N, typename Fn>
void ExtractGrey(TBitmap* Source, const std::array<TBitmap*, N>& Targets, Fn Values,
                 const TIEProgressEvent& OnProgress, TObject* Sender) {
    const int32_t w = Source->GetWidth(), h = Source->GetHeight();
    for (TBitmap* t : Targets) {
        if (!t) continue;
        t->SetSize(1, 1);
        t->SetPixelFormat(pf24bit);
        t->SetSize(w, h);
    }
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    for (int32_t y = 0; y < h; ++y) {
        const TRGB* row = Row24(Source, y);
        std::array<TRGB*, N> out{};
        for (size_t t = 0; t < N; ++t)
            out[t] = Targets[t] ? Row24(Targets[t], y) : nullptr;
        for (int32_t x = 0; x < w; ++x) {
            const std::array<uint8_t, N> v = Values(row[x]);
            for (size_t t = 0; t < N; ++t)
                if (out[t]) out[t][x] = TRGB{v[t], v[t], v[t]};
        }
        ReportRow(progress, y, h);
    }
}

std::array<uint8_t, 3> HSVLevels(TRGB c) {
    int32_t h, s, v;
    RGB2HSV(c, h, s, v);
    return {uint8_t(Trunc(h / 359.0 * 255)), uint8_t(Trunc(s / 99.0 * 255)), uint8_t(Trunc(v / 99.0 * 255))};
}

} // namespace

TBitmap* _GetRGBChannel(TBitmap* Source, int32_t Channel, const TIEProgressEvent& OnProgress,
                        TObject* Sender) {
    // A negative channel would address a byte before the pixel.
    if (!Is24(Source) || Channel < 0) return nullptr;
    const size_t byte = Channel >= 2 ? 2 : size_t(Channel);
    auto* result = new TBitmap;
    ExtractGrey<1>(
        Source, {result},
        [byte](TRGB c) { return std::array<uint8_t, 1>{reinterpret_cast<const uint8_t*>(&c)[byte]}; },
        OnProgress, Sender);
    return result;
}

TBitmap* _GetHSVChannel(TBitmap* Source, int32_t Channel, const TIEProgressEvent& OnProgress,
                        TObject* Sender) {
    if (!Is24(Source)) return nullptr;
    const size_t level = Channel == 1 || Channel == 2 ? size_t(Channel) : 0;
    auto* result = new TBitmap;
    ExtractGrey<1>(
        Source, {result}, [level](TRGB c) { return std::array<uint8_t, 1>{HSVLevels(c)[level]}; }, OnProgress,
        Sender);
    return result;
}

void _GetRGBChannelAll(TBitmap* Source, TBitmap* BitmapR, TBitmap* BitmapG, TBitmap* BitmapB,
                       const TIEProgressEvent& OnProgress, TObject* Sender) {
    if (!Is24(Source)) return;
    ExtractGrey<3>(
        Source, {BitmapR, BitmapG, BitmapB},
        [](TRGB c) {
            return std::array<uint8_t, 3>{c.r, c.g, c.b};
        },
        OnProgress, Sender);
}

void _GetHSVChannelAll(TBitmap* Source, TBitmap* BitmapH, TBitmap* BitmapS, TBitmap* BitmapV,
                       const TIEProgressEvent& OnProgress, TObject* Sender) {
    if (!Is24(Source)) return;
    ExtractGrey<3>(Source, {BitmapH, BitmapS, BitmapV}, HSVLevels, OnProgress, Sender);
}

TBitmap* TDarurIdProc::GetRGBChannel(int32_t Channel) {
    return Is24(FIEBitmap) ? _GetRGBChannel(FIEBitmap, Channel, OnProgress, this) : nullptr;
}

TBitmap* TDarurIdProc::GetHSVChannel(int32_t Channel) {
    return Is24(FIEBitmap) ? _GetHSVChannel(FIEBitmap, Channel, OnProgress, this) : nullptr;
}

void TDarurIdProc::GetRGBChannelAll(TBitmap* BitmapR, TBitmap* BitmapG, TBitmap* BitmapB) {
    if (Is24(FIEBitmap)) _GetRGBChannelAll(FIEBitmap, BitmapR, BitmapG, BitmapB, OnProgress, this);
}

void TDarurIdProc::GetHSVChannelAll(TBitmap* BitmapH, TBitmap* BitmapS, TBitmap* BitmapV) {
    if (Is24(FIEBitmap)) _GetHSVChannelAll(FIEBitmap, BitmapH, BitmapS, BitmapV, OnProgress, this);
}
