// TDarurIdProc, the processing component: it edits the current image (the bitmap of an attached view,
// or a bitmap handed over), keeps bounded undo and redo stacks of captioned copies, carries the
// pattern every operation follows (undo copy, the view's selection, work on a rectangle or on a box
// copy merged back through the mask, update), resamples and clears. The geometric operations (flips,
// canvas size, rotation) are in DarurIdProc_geom.cpp, over the bitmap workers of iegeom; the operations
// of later units are declared here and do nothing yet (DarurIdProc_pending.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imagecore/iedefs.h"
#include "imagecore/iegeom.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Graphics.h"

class TIEBitmap;
class TIEMask;
class TIEView;
class TForm;
class TIEFtImage;

enum TPRPreviewsParamsItems : uint8_t { prppDefaultLockPreview };
using TPRPreviewsParams = Set<TPRPreviewsParamsItems>;
using TIEPreviewEvent = std::function<void(TObject* Sender, TForm* PreviewForm)>;
enum TPreviewEffectsItems : uint8_t {
    peAll,
    peContrast,
    peHSV,
    peHSL,
    peRGB,
    peUserFilt,
    peEqualize,
    peBumpMap,
    peLens,
    peWave,
    peMorph,
    peRotate,
    peFFT
};
using TPreviewEffects = Set<TPreviewEffectsItems>;
enum TIEChannelsItems : uint8_t { iecRed, iecGreen, iecBlue };
using TIEChannels = Set<TIEChannelsItems>;

// A 3 x 3 convolution kernel, row above, own row, row below, then the divisor (0 taken as 1).
struct TGraphFilter {
    int32_t Values[3][3] = {};
    int32_t Divisor = 0;
};
enum TIEFilterPresets : uint8_t {
    fpNone,
    fpBlur,
    fpEdge,
    fpEmboss,
    fpHighPass1,
    fpHighPass2,
    fpHighPass3,
    LowPass1,
    LowPass2
};
// Counts of one level: red, green, blue, grey.
struct THistogramItem {
    uint32_t R = 0, G = 0, B = 0, Gray = 0;
};
using THistogram = THistogramItem[256];
enum TIEFtImageType : uint8_t { ieitUnknown, ieitRGB, ieitGrayscale };

class TDarurIdProc : public TComponent {
  public:
    explicit TDarurIdProc(TComponent* AOwner);
    ~TDarurIdProc() override;

    // Attachment and image.
    TIEView* GetAttachedDarurId() const { return FAttachedDarurId; }
    void SetAttachedDarurId(TIEView* Value);
    void SetAttachedBitmap(TBitmap* Value);
    TBitmap* GetAttachedBitmap() const { return FIEBitmap; }
    TIEMask* GetAlphaChannel();
    // Repaints the attached view (and tells it the image changed), or marks the bitmap modified.
    void Update();
    TColor GetReBackground() const;
    void SetReBackground(TColor Value);

    // Undo and redo; index 0 is the newest entry.
    virtual void SaveUndo();
    virtual void Undo();
    virtual void UndoAt(int32_t Index);
    virtual void ClearRedo();
    virtual void Redo();
    virtual void RedoAt(int32_t Index);
    virtual void SaveRedo();
    void SaveUndoCaptioned(const std::string& Caption);
    void SaveRedoCaptioned(const std::string& Caption);
    void ClearUndo();
    void ClearUndoAt(int32_t Index);
    void ClearAllUndo();
    void ClearAllRedo();
    bool GetCanUndo() const { return !FUndoList.empty(); }
    int32_t GetUndoCount() const { return int32_t(FUndoList.size()); }
    int32_t GetRedoCount() const { return int32_t(FRedoList.size()); }
    std::string GetUndoCaptions(int32_t Index) const;
    std::string GetRedoCaptions(int32_t Index) const;
    void SetUndoCaptions(int32_t Index, const std::string& Caption);
    int32_t GetUndoLimit() const { return FUndoLimit; }
    void SetUndoLimit(int32_t Value) { FUndoLimit = Value; }
    bool GetAutoUndo() const { return FAutoUndo; }
    void SetAutoUndo(bool Value) { FAutoUndo = Value; }
    TIELocation UndoLocation = ieFile;

    // The selection of the attached view: its rectangle (x2, y2 exclusive), polygon and mask. False
    // without a display control or without a selection.
    virtual bool GetReSel(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, TPoint*& PolySel,
                          int32_t& PolySelCount, TIEMask*& Mask);

    // Operations on the whole picture.
    void Resample(int32_t NewWidth, int32_t NewHeight, TResampleFilter Filter);
    void Clear();
    bool DoPreviews(TPreviewEffects Effects);
    void Flip(TFlipDir Dir);
    void ImageResize(int32_t NewWidth, int32_t NewHeight);
    void Rotate(double Angle, bool Antialias);

    // Operations of later units, declared for the combined view's forwards; they change nothing yet.
    void ClearSel();
    void CropSel();
    void Merge(TBitmap* Bitmap, int32_t Percent);
    void Negative();
    void HSLvar(int32_t Hue, int32_t Sat, int32_t Lum);
    void HSVvar(int32_t Hue, int32_t Sat, int32_t Val);
    void IntensityRGBall(int32_t r, int32_t g, int32_t b);
    void Contrast(int32_t Value);
    void ConvertToGray();
    void CastColorRange(TRGB BeginColor, TRGB EndColor, TRGB CastColor);
    void Threshold(TRGB DownLimit, TRGB UpLimit, TRGB DownVal, TRGB UpVal);
    void HistEqualize(TRGB LoThreshold, TRGB HiThreshold);
    void HistAutoEqualize();
    void ConvertTo(int32_t NColors);
    void ConvertToBWOrdered();
    void ConvertToBWThreshold(int32_t Threshold);
    void ConvertTo24Bit();
    void ApplyFilter(TGraphFilter Filter);
    void ApplyFilterPreset(TIEFilterPresets Preset);
    void BumpMapping(int32_t LeftX, int32_t TopY, int32_t Width, int32_t Height, int32_t Mixing, TRGB Color);
    void Lens(int32_t x, int32_t y, int32_t Width, int32_t Height, double Refraction);
    void Wave(int32_t Amplitude, int32_t WaveLength, int32_t Phase, bool Reflective);
    void Maximum(int32_t WinSize);
    void Minimum(int32_t WinSize);
    void Opening(int32_t WinSize);
    void Closing(int32_t WinSize);
    void EdgeDetect_ShenCastan(double Ratio, double Smooth, int32_t WindowSize, int32_t ThinFactor,
                               bool DoHysteresis);
    void GetHistogram(THistogramItem* Histogram);
    void CalcImagePalette(TRGB* Palette, int32_t MaxCol, int32_t Reserved);
    int32_t CalcImageNumColors();
    TBitmap* GetHSVChannel(int32_t Channel);
    void GetHSVChannelAll(TBitmap* BitmapH, TBitmap* BitmapS, TBitmap* BitmapV);
    TBitmap* GetRGBChannel(int32_t Channel);
    void GetRGBChannelAll(TBitmap* BitmapR, TBitmap* BitmapG, TBitmap* BitmapB);
    void CopyToClipboard();
    void PasteFromClipboard();
    void SelCopyToClip();
    void SelCutToClip();
    void SelPasteFromClipStretch();
    void PointPasteFromClip(int32_t x, int32_t y);
    void WriteHiddenText(const std::string& Text);
    void WriteHiddenData(const void* Data, int32_t Size);
    std::string ReadHiddenText();
    int32_t ReadHiddenData(void* Data, int32_t Size);
    int32_t GetHiddenDataSpace();
    TIEFtImage* FTCreateImage(TIEFtImageType ImageType, int32_t NewWidth, int32_t NewHeight);
    void FTConvertFrom(TIEFtImage* FtImage);
    void FTDisplayFrom(TIEFtImage* FtImage);

    TMsgLanguage GetMsgLanguage() const { return FMsgLanguage; }
    void SetMsgLanguage(TMsgLanguage Value) { FMsgLanguage = Value; }
    TPRPreviewsParams GetPreviewsParams() const { return FPreviewsParams; }
    void SetPreviewsParams(TPRPreviewsParams Value) { FPreviewsParams = Value; }
    TFont* GetPreviewFont() const { return FPreviewFont.get(); }
    void SetPreviewFont(TFont* Value) { FPreviewFont->Assign(Value); }

    TIEProgressEvent OnProgress;
    TIEPreviewEvent OnPreview;

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void OnBitmapChange(TObject* Sender, bool Destroying);

    // The operation pattern: an undo copy captioned Caption (with AutoUndo), then Worker on the
    // current image limited to the selected rectangle, or on a copy of the mask's box merged back
    // through the mask; then Update. Worker gets the bitmap, the rectangle (x2, y2 exclusive) and a
    // progress record carrying OnProgress.
    using TWorker = std::function<void(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                       TProgressRec& Progress)>;
    void ApplyToSelection(const std::string& Caption, const TWorker& Worker);

  private:
    void ForgetView();
    void SaveCopy(std::vector<std::unique_ptr<TIEBitmap>>& List, std::vector<std::string>& Captions);
    void RestoreCopy(std::vector<std::unique_ptr<TIEBitmap>>& List, int32_t Index);
    void RotateTo(double Angle, bool Antialias);

    bool FAutoUndo = true;
    TIEView* FAttachedDarurId = nullptr;
    int32_t FChangeHandle = -1;
    TColor FBackground = 0;
    TMsgLanguage FMsgLanguage = msSystem;
    TPRPreviewsParams FPreviewsParams;
    std::unique_ptr<TFont> FPreviewFont;
    // Not owned: the alpha channel of the attached view.
    TIEMask* FAlphaChannel = nullptr;
    std::vector<std::unique_ptr<TIEBitmap>> FUndoList; // oldest first
    std::vector<std::string> FUndoCaptions;
    std::vector<std::unique_ptr<TIEBitmap>> FRedoList;
    std::vector<std::string> FRedoCaptions;
    int32_t FUndoLimit = 1;
    // The current image, never owned; FImageOwner is the component it belongs to (none for a bitmap
    // handed over), so that the image is dropped when its owner goes.
    TBitmap* FIEBitmap = nullptr;
    TComponent* FImageOwner = nullptr;
};

// The magic wand's selection of pixels close to the seed's colour; they come with the wand's own unit
// and select nothing yet.
std::vector<TPoint> _MakeMagicWandPoints(TBitmap* Bitmap, int32_t X, int32_t Y, bool Dilate,
                                         int32_t Tolerance, int32_t& Count);
void _MakeMagicWandPointsEx(TBitmap* Bitmap, int32_t X, int32_t Y, bool Dilate, int32_t Tolerance,
                            TIEMask* Mask);
void _MakeMagicWandPointsEx2(TBitmap* Bitmap, int32_t X, int32_t Y, int32_t Tolerance, TIEMask* Mask);
