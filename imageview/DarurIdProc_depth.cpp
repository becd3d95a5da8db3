// Colour depth: a 24-bit picture reduced to a few colours (staying 24-bit), to black and white by
// ordered dithering or by a threshold (becoming 1-bit), and a 1-bit picture expanded to 24 bits; the
// two-colour test and the platform palette of an array of colours. Always on the whole picture.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "imagecore/iebitmap.h"
#include "imagecore/iedib.h"
#include "imagecore/iepixel.h"
#include "imagecore/iequantizer.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdProc_internal.h"

using namespace imageview::proc;

void _ConvertTo(TBitmap* Bitmap, int32_t NColors, TRGB* Palette, int32_t PaletteCount,
                const TIEProgressEvent& OnProgress, TObject* Sender) {
    const int32_t n = std::min({NColors, Palette ? PaletteCount : NColors, 256});
    if (!Is24(Bitmap) || n < 1) return;
    std::vector<TRGB> own;
    if (!Palette) {
        own.resize(size_t(n));
        Palette = own.data();
    }
    TIEQuantizer quantizer(Bitmap, Palette, n, -1, 0);
    const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    TProgressRec progress = ProgressOf(OnProgress, Sender);
    progress.PercentPerUnit = 100.0 / (h + 0.5);
    for (int32_t y = 0; y < h; ++y) {
        TRGB* row = Row24(Bitmap, y);
        for (int32_t x = 0; x < w; ++x)
            row[x] = Palette[std::min(quantizer.GetRGBIndex(row[x]), n - 1)];
        IEProgressStep(progress);
    }
}

void _ConvertToBWThreshold(TBitmap* Bitmap, int32_t Threshold, TProgressRec& Progress) {
    if (!Is24(Bitmap)) return;
    const int32_t w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    Progress.Counter = 0;
    Progress.PercentPerUnit = 100.0 / (h + 0.5);
    if (Threshold == -1) {
        int32_t r, g, b;
        _GetMediaContrastRGB(Bitmap, r, g, b);
        Threshold = _RGBToGray(CreateRGB(uint8_t(r), uint8_t(g), uint8_t(b)));
    }
    TBitmap bw;
    bw.SetPixelFormat(pf1bit);
    bw.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y) {
        const TRGB* row = Row24(Bitmap, y);
        uint8_t* out = RowBytes(&bw, y);
        for (int32_t x = 0; x < w; ++x)
            _SetPixelbw(out, x, _RGBToGray(row[x]) >= Threshold);
        IEProgressStep(Progress);
    }
    IECopyBitmap(&bw, Bitmap);
}

TBitmap* _ConvertTo1bit(TBitmap* Bitmap, TRGB& Color1, TRGB& Color2) {
    if (!Is24(Bitmap)) return nullptr;
    TIEBitmap lent;
    lent.EncapsulateTBitmap(Bitmap);
    std::unique_ptr<TIEBitmap> bw = _ConvertTo1bitEx(&lent, Color1, Color2);
    if (!bw) return nullptr;
    auto* result = new TBitmap;
    bw->CopyToTBitmap(result);
    return result;
}

HPALETTE _CreateWinPalette(const TRGB* Palette, int32_t Count) {
    const int32_t n = std::clamp(Count, 0, 65535);
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(std::max(n, 1)));
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = uint16_t(n);
    for (int32_t i = 0; i < n; ++i)
        logical->palPalEntry[i] = PALETTEENTRY{Palette[i].r, Palette[i].g, Palette[i].b, 0};
    return CreatePalette(logical);
}

namespace {

// More than two colours stay 24-bit through the quantizer; two or fewer become the 1-bit dither.
void ReduceColours(TBitmap* Bitmap, int32_t NColors, TRGB* Palette, int32_t PaletteCount,
                   TProgressRec& Progress) {
    if (NColors > 2)
        _ConvertTo(Bitmap, NColors, Palette, PaletteCount, Progress.OnProgress, Progress.Sender);
    else
        _ConvertToBWOrdered(Bitmap, Progress);
}

} // namespace

void TDarurIdProc::ConvertTo(int32_t NColors) {
    ApplyToWhole("ConvertTo " + std::to_string(NColors), Only24Bit,
                 [&](TProgressRec& p) { ReduceColours(FIEBitmap, NColors, nullptr, 0, p); });
}

// A palette of fewer entries than NColors means as many colours as it has entries.
void TDarurIdProc::ConvertToPalette(int32_t NColors, TRGB* Palette, int32_t PaletteCount) {
    const int32_t n = Palette ? std::min(NColors, PaletteCount) : 0;
    ApplyToWhole("ConvertToPalette", Only24Bit, [&](TProgressRec& p) {
        ReduceColours(FIEBitmap, n, Palette, PaletteCount, p);
        if (n > 2 || !Palette) return;
        const TRGB blackWhite[2] = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
        std::copy(blackWhite, blackWhite + std::clamp(PaletteCount, 0, 2), Palette);
    });
}

void TDarurIdProc::ConvertToBWOrdered() {
    ApplyToWhole("ConvertToBWOrdered", Only24Bit,
                 [&](TProgressRec& p) { _ConvertToBWOrdered(FIEBitmap, p); });
}

void TDarurIdProc::ConvertToBWThreshold(int32_t Threshold) {
    ApplyToWhole("ConvertToBWThreshold " + std::to_string(Threshold), Only24Bit,
                 [&](TProgressRec& p) { _ConvertToBWThreshold(FIEBitmap, Threshold, p); });
}

// Bits 1 become white and bits 0 black, whatever the 1-bit picture's palette says.
void TDarurIdProc::ConvertTo24Bit() {
    ApplyToWhole("ConvertTo24Bit", TProcFormats{pf1bit}, [&](TProgressRec& p) {
        TBitmap copy;
        IECopyBitmap(FIEBitmap, &copy);
        _Conv1to24(&copy, FIEBitmap, p);
    });
}
