// The processing preview dialog's engine: the preview pass that captures what the source view shows,
// the re-preview that always starts again from that untouched capture, and applyAct, which runs the
// active page's worker on the preview or, for OK and "<<", on the whole source. Previews never touch the
// whole picture: they work on the capture (at most the view's client size) and on a frequency copy whose
// larger side is 128 pixels.
#include <algorithm>

#include "imagedialogs/HistogramBox.h"
#include "imagedialogs/Previews.h"
#include "imageview/DarurIdView.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr int32_t kFrequencySide = 128;

// A 24-bit copy of Source whose larger side is 128 pixels (the other by integer division, at least 1).
void ReducedCopy(TBitmap* Source, TBitmap& Copy) {
    const int32_t w = Source->GetWidth(), h = Source->GetHeight();
    int32_t cw = kFrequencySide, ch = kFrequencySide;
    if (w > h)
        ch = std::max(h * kFrequencySide / w, 1);
    else
        cw = std::max(w * kFrequencySide / h, 1);
    Copy.SetPixelFormat(pf24bit);
    Copy.SetSize(cw, ch);
    HDC dc = Copy.GetCanvas()->GetHandle();
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchBlt(dc, 0, 0, cw, ch, Source->GetCanvas()->GetHandle(), 0, 0, w, h, SRCCOPY);
}

int32_t Scaled(double Value, double Zoom) { return int32_t(Round(Value * Zoom)); }

} // namespace

void TfPreviews::CopyOrg() {
    DarurId2->LockPaint();
    TBitmap* capture = DarurId2->GetBitmap();
    capture->SetPixelFormat(pf24bit);
    capture->SetSize(DarurId1->GetVisibleWidth(), DarurId1->GetVisibleHeight());
    DarurId1->DrawTo(capture->GetCanvas());
    DarurId2->GetDarurIdProc()->SaveUndo();
    if (!FrequencyImage) {
        FrequencyImage = std::make_unique<TIEFtImage>();
        FrequencyImage->FOnProgress = DarurIdProc2->OnProgress;
    }
    BuildFrequencyImage();
    applyAct(DarurId2);
    DarurId2->UnLockPaint();
    if (ActiveTag() == 6) HistogramBox1->Update();
}

void TfPreviews::BuildFrequencyImage() {
    TBitmap* source = DarurId1->GetBitmap();
    // A source without pixels has no transform: the FFT page then leaves the pictures alone.
    if (source->GetWidth() <= 0 || source->GetHeight() <= 0) {
        FrequencyImage->FreeAll();
        FrequencyImage->FSize = 0;
        return;
    }
    TBitmap copy;
    ReducedCopy(source, copy);
    FrequencyImage->BuildFT(&copy, CheckBox1->GetChecked() ? ieitGrayscale : ieitRGB);
    ProgressBar1->SetPosition(0);
}

void TfPreviews::Repreview() {
    DarurId2->GetDarurIdProc()->Undo();
    applyAct(DarurId2);
    DarurId2->Paint();
}

void TfPreviews::LockedPreview() {
    if (SpeedButton1->GetDown()) Repreview();
}

void TfPreviews::applyAct(TDarurIdView* View) {
    TProgressRec progress = FinalRun ? CallerProgress : TProgressRec{};
    const TIEProgressEvent& onProgress = progress.OnProgress;
    TObject* sender = progress.Sender;
    TBitmap* bmp = View->GetBitmap();
    const int32_t w = bmp->GetWidth(), h = bmp->GetHeight();
    // The stored places are in source pixels; a preview shows the source at DarurId1's zoom and scroll.
    const bool source = View == DarurId1;
    const double z = DarurId1->GetZoom() / 100;
    auto placeX = [&](int32_t v) { return source ? v : int32_t(Round(v * z - DarurId1->GetViewX())); };
    auto placeY = [&](int32_t v) { return source ? v : int32_t(Round(v * z - DarurId1->GetViewY())); };
    auto size = [&](int32_t v) { return source ? v : Scaled(v, z); };
    switch (ActiveTag()) {
    case 1:
        _ContrastRGB(bmp, Contrast, ContrastMeanR, ContrastMeanG, ContrastMeanB, 0, 0, w, h, onProgress,
                     sender);
        _IntensityRGBall(bmp, Brightness, Brightness, Brightness, 0, 0, w, h, onProgress, sender);
        break;
    case 2:
        _HSLvar(bmp, HSLHue, HSLSat, HSLLum, 0, 0, w, h, onProgress, sender);
        break;
    case 3:
        _IntensityRGBall(bmp, Red, Green, Blue, 0, 0, w, h, onProgress, sender);
        break;
    case 4:
        _ApplyFilter(bmp, UserFilter, 0, 0, w, h, progress);
        break;
    case 5:
        _HSVvar(bmp, HSVHue, HSVSat, HSVVal, 0, 0, w, h, onProgress, sender);
        break;
    case 6:
        _Threshold(bmp, ThresholdLow, ThresholdHigh, CreateRGB(0, 0, 0), CreateRGB(255, 255, 255), 0, 0, w, h,
                   onProgress, sender);
        _HistEqualize(bmp, EqualizeLow, EqualizeHigh, 0, 0, w, h, onProgress, sender);
        if (SpeedButton3->GetDown()) _HistAutoEqualize(bmp, 0, 0, w, h, onProgress, sender);
        break;
    case 7:
        _BumpMapping(bmp, placeX(LightLeft), placeY(LightTop), size(LightWidth), size(LightHeight),
                     SourceQuantity, LightColor, 0, 0, w, h, progress);
        break;
    case 8:
        _lens(bmp, placeX(LensLeft), placeY(LensTop), size(LensWidth), size(LensHeight), Refraction,
              progress);
        break;
    case 9:
        _wave(bmp, size(Amplitude), size(WaveLength), Phase, Reflective, progress);
        break;
    case 10:
        _MorphFilter(bmp, MorphWindow, MorphFilter, 0, 0, w, h, onProgress, sender);
        break;
    case 11: {
        TDarurIdProc* proc = View->GetDarurIdProc();
        if (SpeedButtonFlipHor->GetDown()) proc->Flip(fdHorizontal);
        if (SpeedButtonFlipVer->GetDown()) proc->Flip(fdVertical);
        if (Angle != 0) proc->Rotate(Angle, true);
        break;
    }
    case 12:
        ApplyFFT(View);
        break;
    }
    SetSourceMouseMode();
}

void TfPreviews::ApplyFFT(TDarurIdView* View) {
    if (!FrequencyImage || FrequencyImage->FSize == 0) return;
    if (View != DarurId1) {
        // The spectrum is edited on a copy: each preview clears only the zone selected now.
        TIEFtImage untouched;
        untouched.Assign(FrequencyImage.get());
        if (DarurIdView1->GetSelected())
            FrequencyImage->ClearZone(DarurIdView1->GetSelX1(), DarurIdView1->GetSelY1(),
                                      DarurIdView1->GetSelX2(), DarurIdView1->GetSelY2());
        DarurIdProc2->FTDisplayFrom(FrequencyImage.get());
        DarurIdView1->Fit();
        View->GetDarurIdProc()->FTConvertFrom(FrequencyImage.get());
        ProgressBar1->SetPosition(0);
        FrequencyImage->Assign(&untouched);
        return;
    }
    const int32_t oldSide = FrequencyImage->FSize;
    // A source too large for a transform is left as it is rather than replaced by an empty picture.
    if (!FrequencyImage->BuildFT(View->GetBitmap(), CheckBox1->GetChecked() ? ieitGrayscale : ieitRGB)) {
        DarurIdView1->DeSelect();
        return;
    }
    const double ratio = double(FrequencyImage->FSize) / oldSide;
    if (DarurIdView1->GetSelected())
        FrequencyImage->ClearZone(
            Scaled(DarurIdView1->GetSelX1(), ratio), Scaled(DarurIdView1->GetSelY1(), ratio),
            Scaled(DarurIdView1->GetSelX2(), ratio), Scaled(DarurIdView1->GetSelY2(), ratio));
    DarurIdView1->DeSelect();
    View->GetDarurIdProc()->FTConvertFrom(FrequencyImage.get());
    ProgressBar1->SetPosition(0);
}
