// TDarurId, the all-in-one image component: a display control that creates its input/output and
// processing companions in its constructor and offers their methods as its own, each forwarding to
// the companion. The slide show keeps a hidden one as decoder and resampler and shows two as previews.
#pragma once

#include <string>

#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdView.h"

class TDarurId : public TDarurIdView {
  public:
    explicit TDarurId(TComponent* AOwner);

    // Undo, forwarded to the processing companion.
    void SaveUndo() { GetDarurIdProc()->SaveUndo(); }
    void SaveUndoCaptioned(const std::string& Caption) { GetDarurIdProc()->SaveUndoCaptioned(Caption); }
    void ClearUndo() { GetDarurIdProc()->ClearUndo(); }
    void Undo() { GetDarurIdProc()->Undo(); }
    void UndoAt(int32_t Index) { GetDarurIdProc()->UndoAt(Index); }
    bool GetAutoUndo() { return GetDarurIdProc()->GetAutoUndo(); }
    void SetAutoUndo(bool Value) { GetDarurIdProc()->SetAutoUndo(Value); }
    int32_t GetUndoLimit() { return GetDarurIdProc()->GetUndoLimit(); }
    void SetUndoLimit(int32_t Value) { GetDarurIdProc()->SetUndoLimit(Value); }
    TIELocation GetUndoLocation() { return GetDarurIdProc()->UndoLocation; }
    void SetUndoLocation(TIELocation Value) { GetDarurIdProc()->UndoLocation = Value; }
    int32_t GetUndoCount() { return GetDarurIdProc()->GetUndoCount(); }
    std::string GetUndoCaptions(int32_t Index) { return GetDarurIdProc()->GetUndoCaptions(Index); }
    bool GetCanUndo() { return GetDarurIdProc()->GetCanUndo(); }

    // Geometry and size. Clear is the processing companion's (with its undo copy); the view's own code
    // keeps using TDarurIdView::Clear.
    void Rotate(double Angle, bool Antialias) { GetDarurIdProc()->Rotate(Angle, Antialias); }
    void Flip(TFlipDir Dir) { GetDarurIdProc()->Flip(Dir); }
    void ImageResize(int32_t Width, int32_t Height) { GetDarurIdProc()->ImageResize(Width, Height); }
    void Resample(int32_t Width, int32_t Height, TResampleFilter Filter) {
        GetDarurIdProc()->Resample(Width, Height, Filter);
    }
    void Clear() { GetDarurIdProc()->Clear(); }
    void ClearSel() { GetDarurIdProc()->ClearSel(); }
    void CropSel() { GetDarurIdProc()->CropSel(); }
    void Merge(TBitmap* Bitmap, int32_t Percent) { GetDarurIdProc()->Merge(Bitmap, Percent); }

    // Colour.
    void Negative() { GetDarurIdProc()->Negative(); }
    void HSLvar(int32_t Hue, int32_t Sat, int32_t Lum) { GetDarurIdProc()->HSLvar(Hue, Sat, Lum); }
    void HSVvar(int32_t Hue, int32_t Sat, int32_t Val) { GetDarurIdProc()->HSVvar(Hue, Sat, Val); }
    void IntensityRGBall(int32_t r, int32_t g, int32_t b) { GetDarurIdProc()->IntensityRGBall(r, g, b); }
    void Contrast(int32_t Value) { GetDarurIdProc()->Contrast(Value); }
    void ConvertToGray() { GetDarurIdProc()->ConvertToGray(); }
    void CastColorRange(TRGB Begin, TRGB End, TRGB Cast) {
        GetDarurIdProc()->CastColorRange(Begin, End, Cast);
    }
    void Threshold(TRGB DownLimit, TRGB UpLimit, TRGB DownVal, TRGB UpVal) {
        GetDarurIdProc()->Threshold(DownLimit, UpLimit, DownVal, UpVal);
    }
    void HistEqualize(TRGB Lo, TRGB Hi) { GetDarurIdProc()->HistEqualize(Lo, Hi); }
    void HistAutoEqualize() { GetDarurIdProc()->HistAutoEqualize(); }
    void ConvertTo(int32_t NColors) { GetDarurIdProc()->ConvertTo(NColors); }
    void ConvertToBWOrdered() { GetDarurIdProc()->ConvertToBWOrdered(); }
    void ConvertToBWThreshold(int32_t Value) { GetDarurIdProc()->ConvertToBWThreshold(Value); }
    void ConvertTo24Bit() { GetDarurIdProc()->ConvertTo24Bit(); }

    // Filters and effects.
    void ApplyFilter(TGraphFilter Filter) { GetDarurIdProc()->ApplyFilter(Filter); }
    void ApplyFilterPreset(TIEFilterPresets Preset) { GetDarurIdProc()->ApplyFilterPreset(Preset); }
    void BumpMapping(int32_t LeftX, int32_t TopY, int32_t Width, int32_t Height, int32_t Mixing, TRGB Color) {
        GetDarurIdProc()->BumpMapping(LeftX, TopY, Width, Height, Mixing, Color);
    }
    void Lens(int32_t x, int32_t y, int32_t Width, int32_t Height, double Refraction) {
        GetDarurIdProc()->Lens(x, y, Width, Height, Refraction);
    }
    void Wave(int32_t Amplitude, int32_t WaveLength, int32_t Phase, bool Reflective) {
        GetDarurIdProc()->Wave(Amplitude, WaveLength, Phase, Reflective);
    }
    void Maximum(int32_t WinSize) { GetDarurIdProc()->Maximum(WinSize); }
    void Minimum(int32_t WinSize) { GetDarurIdProc()->Minimum(WinSize); }
    void Opening(int32_t WinSize) { GetDarurIdProc()->Opening(WinSize); }
    void Closing(int32_t WinSize) { GetDarurIdProc()->Closing(WinSize); }
    void EdgeDetect_ShenCastan(double Ratio, double Smooth, int32_t WindowSize, int32_t ThinFactor,
                               bool Hysteresis) {
        GetDarurIdProc()->EdgeDetect_ShenCastan(Ratio, Smooth, WindowSize, ThinFactor, Hysteresis);
    }

    // Analysis.
    void GetHistogram(THistogramItem* Histogram) { GetDarurIdProc()->GetHistogram(Histogram); }
    void CalcImagePalette(TRGB* Palette, int32_t MaxCol, int32_t Reserved) {
        GetDarurIdProc()->CalcImagePalette(Palette, MaxCol, Reserved);
    }
    int32_t CalcImageNumColors() { return GetDarurIdProc()->CalcImageNumColors(); }
    TBitmap* GetHSVChannel(int32_t Channel) { return GetDarurIdProc()->GetHSVChannel(Channel); }
    void GetHSVChannelAll(TBitmap* H, TBitmap* S, TBitmap* V) { GetDarurIdProc()->GetHSVChannelAll(H, S, V); }
    TBitmap* GetRGBChannel(int32_t Channel) { return GetDarurIdProc()->GetRGBChannel(Channel); }
    void GetRGBChannelAll(TBitmap* R, TBitmap* G, TBitmap* B) { GetDarurIdProc()->GetRGBChannelAll(R, G, B); }

    // Clipboard; the point is given in client coordinates.
    void CopyToClipboard() { GetDarurIdProc()->CopyToClipboard(); }
    void PasteFromClipboard() { GetDarurIdProc()->PasteFromClipboard(); }
    void SelCopyToClip() { GetDarurIdProc()->SelCopyToClip(); }
    void SelCutToClip() { GetDarurIdProc()->SelCutToClip(); }
    void SelPasteFromClipStretch() { GetDarurIdProc()->SelPasteFromClipStretch(); }
    void PointPasteFromClip(int32_t x, int32_t y) {
        GetDarurIdProc()->PointPasteFromClip(XScr2Bmp(x), YScr2Bmp(y));
    }

    // Hidden data and the Fourier transform.
    void WriteHiddenText(const std::string& Text) { GetDarurIdProc()->WriteHiddenText(Text); }
    void WriteHiddenData(const void* Data, int32_t Size) { GetDarurIdProc()->WriteHiddenData(Data, Size); }
    std::string ReadHiddenText() { return GetDarurIdProc()->ReadHiddenText(); }
    int32_t ReadHiddenData(void* Data, int32_t Size) { return GetDarurIdProc()->ReadHiddenData(Data, Size); }
    int32_t GetHiddenDataSpace() { return GetDarurIdProc()->GetHiddenDataSpace(); }
    TIEFtImage* FTCreateImage(TIEFtImageType Type, int32_t Width, int32_t Height) {
        return GetDarurIdProc()->FTCreateImage(Type, Width, Height);
    }
    void FTConvertFrom(TIEFtImage* Image) { GetDarurIdProc()->FTConvertFrom(Image); }
    void FTDisplayFrom(TIEFtImage* Image) { GetDarurIdProc()->FTDisplayFrom(Image); }

    // The processing preview dialog.
    bool DoPreviews(TPreviewEffects Effects) { return GetDarurIdProc()->DoPreviews(Effects); }
    TPRPreviewsParams GetProcPreviewsParams() { return GetDarurIdProc()->GetPreviewsParams(); }
    void SetProcPreviewsParams(TPRPreviewsParams Value) { GetDarurIdProc()->SetPreviewsParams(Value); }
    TIEPreviewEvent GetOnPreview() { return GetDarurIdProc()->OnPreview; }
    void SetOnPreview(TIEPreviewEvent Value) { GetDarurIdProc()->OnPreview = Value; }

    // Shared by both companions: the setters write both, the getters read one.
    TMsgLanguage GetMsgLanguage() { return GetDarurIdProc()->GetMsgLanguage(); }
    void SetMsgLanguage(TMsgLanguage Value);
    TFont* GetPreviewFont();
    void SetPreviewFont(TFont* Value);
};
