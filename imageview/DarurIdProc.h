// TDarurIdProc, the processing component: it edits the current image (the bitmap of an attached view,
// or a bitmap handed over), keeps bounded undo and redo stacks of captioned copies, carries the
// pattern every operation follows (undo copy, the view's selection, work on a rectangle or on a box
// copy merged back through the mask, update), resamples and clears. Each operation family has its own
// file beside DarurIdProc.cpp: _geom (flips, canvas size, rotation), _filter (convolution and the filter
// file), _colour (HSL and HSV), _tone, _hist (histograms and equalisation), _depth (colour depth),
// _effects (lens, wave, bump mapping), _channels, _hidden (data in the low bits), _fill (fill, marks,
// gamma) and _measure (density profiles, comparison); _fft (the Fourier image, with iefft), _morph
// (morphology), _edge (edge detection), _skew (skew detection) and _noise (cleaning 1-bit pictures).
// Each operation also exists as a free worker on a framework bitmap, which the preview dialogs call
// directly. The operations of later units do nothing yet (DarurIdProc_pending.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imagecore/iedefs.h"
#include "imagecore/iegeom.h"
#include "imageview/iefft.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Graphics.h"

class TIEBitmap;
class TIEMask;
class TIEView;
class TDarurIdView;
class TForm;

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

    // Filters (DarurIdProc_filter.cpp).
    void ApplyFilter(TGraphFilter Filter);
    void ApplyFilterPreset(TIEFilterPresets Preset);

    // Colour models and tone (DarurIdProc_colour.cpp, DarurIdProc_tone.cpp).
    void HSLvar(int32_t Hue, int32_t Sat, int32_t Lum);
    void HSVvar(int32_t Hue, int32_t Sat, int32_t Val);
    void Contrast(int32_t Value);
    void IntensityRGBall(int32_t r, int32_t g, int32_t b);
    void Negative();
    void ConvertToGray();
    void Threshold(TRGB DownLimit, TRGB UpLimit, TRGB DownVal, TRGB UpVal);
    void CastColorRange(TRGB BeginColor, TRGB EndColor, TRGB CastColor);
    void Merge(TBitmap* Bitmap, int32_t Percent);

    // Histograms and colour statistics (DarurIdProc_hist.cpp). GetHistogram fills 256 items.
    void GetHistogram(THistogramItem* Histogram);
    int32_t CalcImageNumColors();
    // Fills at most PaletteCount entries of Palette with up to MaxCol main colours of the picture.
    void CalcImagePalette(TRGB* Palette, int32_t MaxCol, int32_t PaletteCount);
    void HistAutoEqualize();
    void HistEqualize(TRGB LoThreshold, TRGB HiThreshold);

    // Colour depth, always on the whole picture (DarurIdProc_depth.cpp).
    void ConvertTo(int32_t NColors);
    // As ConvertTo; the palette used goes into the caller's PaletteCount entries.
    void ConvertToPalette(int32_t NColors, TRGB* Palette, int32_t PaletteCount);
    void ConvertToBWOrdered();
    void ConvertToBWThreshold(int32_t Threshold);
    void ConvertTo24Bit();

    // Lens, wave and bump mapping (DarurIdProc_effects.cpp).
    void Lens(int32_t x, int32_t y, int32_t Width, int32_t Height, double Refraction);
    void Wave(int32_t Amplitude, int32_t WaveLength, int32_t Phase, bool Reflective);
    void BumpMapping(int32_t LeftX, int32_t TopY, int32_t Width, int32_t Height, int32_t Mixing, TRGB Color);

    // Channel extraction (DarurIdProc_channels.cpp): new bitmaps that belong to the caller, or the
    // caller's bitmaps filled; the current image is not changed.
    TBitmap* GetRGBChannel(int32_t Channel);
    TBitmap* GetHSVChannel(int32_t Channel);
    void GetRGBChannelAll(TBitmap* BitmapR, TBitmap* BitmapG, TBitmap* BitmapB);
    void GetHSVChannelAll(TBitmap* BitmapH, TBitmap* BitmapS, TBitmap* BitmapV);

    // Data in the low bits of the colour bytes (DarurIdProc_hidden.cpp).
    int32_t WriteHiddenData(const void* Data, int32_t Size);
    int32_t ReadHiddenData(void* Data, int32_t Size);
    void WriteHiddenText(const std::string& Text);
    std::string ReadHiddenText();
    int32_t GetHiddenDataSpace();

    // Fill, marks and gamma (DarurIdProc_fill.cpp).
    void Fill(TRGB Colour);
    void PaintMark(int32_t Spacing, TRGB Colour);
    void GammaCorrect(double Gamma, TIEChannels Channels);

    // Measurements, which change nothing and save no undo copy (DarurIdProc_measure.cpp).
    void CalcDensityHistogram(std::vector<int32_t>& RowProfile, std::vector<int32_t>& ColumnProfile,
                              int32_t RowScale, int32_t ColumnScale);
    bool ComputeImageEquality(TBitmap* Other, double& psnr_min, double& psnr_max, double& mse_min,
                              double& mse_max, double& rmse_min, double& rmse_max, double& maxdiff_min,
                              double& maxdiff_max, double& mae_min, double& mae_max);

    // The Fourier image (DarurIdProc_fft.cpp): a new transform of the picture (nil when it is not
    // 24-bit, or too large), owned by the caller; its spectrum or its inverse into the picture.
    TIEFtImage* FTCreateImage(TIEFtImageType ImageType, int32_t NewWidth, int32_t NewHeight);
    void FTConvertFrom(TIEFtImage* FtImage);
    void FTDisplayFrom(TIEFtImage* FtImage);

    // Morphology on the grey value, moving whole colours (DarurIdProc_morph.cpp).
    void Maximum(int32_t WinSize);
    void Minimum(int32_t WinSize);
    void Opening(int32_t WinSize);
    void Closing(int32_t WinSize);

    // Edges, skew and noise of scanned pages (DarurIdProc_edge.cpp, _skew.cpp, _noise.cpp). The edge
    // detector makes the picture 1-bit; the skew, in degrees, changes nothing.
    void EdgeDetect_ShenCastan(double Ratio, double Smooth, int32_t WindowSize, int32_t ThinFactor,
                               bool DoHysteresis);
    double SkewDetection(int32_t ResampleWidth, int32_t AngleRange, double Precision, bool DetectEdges);
    void RemoveIsolatedPixels(int32_t Colour, int32_t MaxCount);
    void RemoveNoise(int32_t Iterations, bool Invert);

    // Operations of later units, declared for the combined view's forwards; they change nothing yet.
    void ClearSel();
    void CropSel();
    void CopyToClipboard();
    void PasteFromClipboard();
    void SelCopyToClip();
    void SelCutToClip();
    void SelPasteFromClipStretch();
    void PointPasteFromClip(int32_t x, int32_t y);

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

    // The pixel formats an operation handles: on a current image of any other format it does nothing
    // and saves no undo copy.
    using TProcFormats = Set<TPixelFormat>;
    static constexpr TProcFormats Only24Bit{pf24bit};
    static constexpr TProcFormats AnyFormat{pfDevice, pf1bit,  pf4bit,  pf8bit,  pf15bit,
                                            pf16bit,  pf24bit, pf32bit, pfCustom};

    // The operation pattern: when the current image has one of Formats, an undo copy captioned Caption
    // (with AutoUndo), then Worker on the current image limited to the selected rectangle, or on a copy
    // of the mask's box merged back through the mask; then Update. Worker gets the bitmap, the
    // rectangle (x2, y2 exclusive) and a progress record carrying OnProgress.
    using TWorker = std::function<void(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                       TProgressRec& Progress)>;
    void ApplyToSelection(const std::string& Caption, TProcFormats Formats, const TWorker& Worker);
    // The operations on the whole picture: the undo copy (when the current image has one of Formats),
    // Worker on the current image, Update. False, with nothing done, on another format.
    bool ApplyToWhole(const std::string& Caption, TProcFormats Formats,
                      const std::function<void(TProgressRec& Progress)>& Worker);
    // The rectangle the measuring operations read: the selection's box, or the whole picture.
    void GetSelectionBox(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2);
    // A progress record carrying OnProgress with the component as Sender.
    TProgressRec MakeProgress();

  private:
    void ForgetView();
    // The preview dialog's result (Source's picture) brought back into the current image: merged through
    // the selection's mask, or drawn at x1, y1.
    void BringBackPreviews(TDarurIdView* Source, TIEMask* Mask, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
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

// ---- the free workers ------------------------------------------------------------------------------
// Rectangles are x1, y1 to x2, y2 with x2 and y2 exclusive, clipped to the picture. The workers handle
// 24-bit framework bitmaps (the negative and the fill also 1-bit ones) and leave other formats alone.

// Convolution filters and the user filter file (43 bytes: 1, 3, 3, then the record's ten little-endian
// values).
extern const TGraphFilter IEFiltPres[9];
void _ApplyFilter(TBitmap* Bitmap, const TGraphFilter& Filter, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  TProgressRec& Progress);
// Raises EFOpenError for a file that cannot be opened and EReadError for one that is no filter file.
TGraphFilter LoadFilterFromFile(const std::string& FileName);
// Writes a temporary file beside FileName and renames it over FileName (EFCreateError on failure).
void SaveFilterToFile(const std::string& FileName, const TGraphFilter& Filter);

// Colour models: HSL on reals 0..1 (hue 0 and 1 both red); HSV with hue 0..359 and saturation and value
// 0..99.
void RGB2HSL(TRGB Pixel, double& Hue, double& Sat, double& Lum);
void HSL2RGB(TRGB& Pixel, double Hue, double Sat, double Lum);
void RGB2HSV(TRGB Pixel, int32_t& Hue, int32_t& Sat, int32_t& Val);
void HSV2RGB(TRGB& Pixel, int32_t Hue, int32_t Sat, int32_t Val);
void _HSLvar(TBitmap* Bitmap, int32_t Hue, int32_t Sat, int32_t Lum, int32_t x1, int32_t y1, int32_t x2,
             int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender);
void _HSVvar(TBitmap* Bitmap, int32_t Hue, int32_t Sat, int32_t Val, int32_t x1, int32_t y1, int32_t x2,
             int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender);

// Tone and colour adjustments.
void _ContrastRGB(TBitmap* Bitmap, int32_t Contrast, int32_t MeanR, int32_t MeanG, int32_t MeanB, int32_t x1,
                  int32_t y1, int32_t x2, int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender);
// The mean colour of the whole picture: row means (integer division by the width) averaged over the
// rows; 128 each when the picture is empty.
void _GetMediaContrastRGB(TBitmap* Bitmap, int32_t& MeanR, int32_t& MeanG, int32_t& MeanB);
void _IntensityRGBall(TBitmap* Bitmap, int32_t r, int32_t g, int32_t b, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender);
void _Negative(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
               const TIEProgressEvent& OnProgress, TObject* Sender);
void _NegativeBuffer(void* Buffer, int32_t Length);
// Inverts every bit of a whole 1-bit bitmap.
void _Negative1Bit(TBitmap* Bitmap);
void _ConvertToGray(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    const TIEProgressEvent& OnProgress, TObject* Sender);
void _Threshold(TBitmap* Bitmap, TRGB DownLimit, TRGB UpLimit, TRGB DownVal, TRGB UpVal, int32_t x1,
                int32_t y1, int32_t x2, int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender);
void _CastColorRange(TBitmap* Bitmap, TRGB BeginColor, TRGB EndColor, TRGB CastColor, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender);
// Blends Other, stretched over the rectangle, into it: Percent is the weight of Bitmap itself.
void _Merge(TBitmap* Bitmap, TBitmap* Other, int32_t Percent, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
            const TIEProgressEvent& OnProgress, TObject* Sender);

// Histograms and equalisation.
void _GetHistogram(TBitmap* Bitmap, THistogramItem* Histogram, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2);
int32_t _GetImageNumColors(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void _HistAutoEqualize(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                       const TIEProgressEvent& OnProgress, TObject* Sender);
void _HistEqualize(TBitmap* Bitmap, TRGB LoThreshold, TRGB HiThreshold, int32_t x1, int32_t y1, int32_t x2,
                   int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender);

// Colour depth. _ConvertTo reduces a 24-bit picture to at most NColors colours (at most 256), through
// the caller's palette of PaletteCount entries (then as many colours as it holds at most) or, with a
// nil palette, one of its own.
void _ConvertTo(TBitmap* Bitmap, int32_t NColors, TRGB* Palette, int32_t PaletteCount,
                const TIEProgressEvent& OnProgress, TObject* Sender);
// 1-bit: bit 0 where the grey level is below Threshold (-1: the grey of the mean colour).
void _ConvertToBWThreshold(TBitmap* Bitmap, int32_t Threshold, TProgressRec& Progress);
// A new 1-bit bitmap of a 24-bit picture of exactly two colours (Color1, the darker, at bit 0); else nil.
TBitmap* _ConvertTo1bit(TBitmap* Bitmap, TRGB& Color1, TRGB& Color2);
// A palette of Count entries; the handle belongs to the caller.
HPALETTE _CreateWinPalette(const TRGB* Palette, int32_t Count);

// The unit's mathematical functions in extended precision.
long double ArcTan2(long double y, long double x);
long double ArcSin(long double x);
long double ArcCos(long double x);
long double Tan(long double x);
long double Log10(long double x);

// Lens, wave and bump mapping. The lens and the wave work on the whole bitmap.
void _lens(TBitmap* Bitmap, int32_t x, int32_t y, int32_t Width, int32_t Height, double Refraction,
           TProgressRec& Progress);
void _wave(TBitmap* Bitmap, int32_t Amplitude, int32_t WaveLength, int32_t Phase, bool Reflective,
           TProgressRec& Progress);
void _BumpMapping(TBitmap* Bitmap, int32_t LeftX, int32_t TopY, int32_t Width, int32_t Height, int32_t Mixing,
                  TRGB Color, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TProgressRec& Progress);

// Channel extraction into grey 24-bit bitmaps. The RGB channel counts bytes in memory order: 0 blue,
// 1 green, 2 and above red; a negative channel gives nil. The HSV channel: 1 saturation, 2 value, any
// other the hue.
TBitmap* _GetRGBChannel(TBitmap* Source, int32_t Channel, const TIEProgressEvent& OnProgress,
                        TObject* Sender);
TBitmap* _GetHSVChannel(TBitmap* Source, int32_t Channel, const TIEProgressEvent& OnProgress,
                        TObject* Sender);
void _GetRGBChannelAll(TBitmap* Source, TBitmap* BitmapR, TBitmap* BitmapG, TBitmap* BitmapB,
                       const TIEProgressEvent& OnProgress, TObject* Sender);
void _GetHSVChannelAll(TBitmap* Source, TBitmap* BitmapH, TBitmap* BitmapS, TBitmap* BitmapV,
                       const TIEProgressEvent& OnProgress, TObject* Sender);

// Fill and gamma. The fill paints a 1-bit picture white where the colour's red is not 0, else black.
void _Fill(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TRGB Colour,
           const TIEProgressEvent& OnProgress, TObject* Sender);
void _IEGammaCorrect(TBitmap* Bitmap, double Gamma, TIEChannels Channels, const TIEProgressEvent& OnProgress,
                     TObject* Sender);

// Measurements. The profiles get one entry per row and per column of the clipped rectangle, scaled so
// that the largest entry becomes RowScale (resp. ColumnScale); a profile of zeros stays zeros.
void _CalcDensityHistogram(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           const TIEProgressEvent& OnProgress, TObject* Sender,
                           std::vector<int32_t>& RowProfile, std::vector<int32_t>& ColumnProfile,
                           int32_t RowScale, int32_t ColumnScale);
// Per channel, d = Other's byte minus Current's: MSE, RMSE, PSNR (0 for equal channels), the largest d
// and MAE, each as the smallest and the largest over the three channels. Equal is False when any byte
// differs.
void _IEComputeDiff(TBitmap* Current, TBitmap* Other, double& psnr_min, double& psnr_max, double& mse_min,
                    double& mse_max, double& rmse_min, double& rmse_max, double& maxdiff_min,
                    double& maxdiff_max, double& mae_min, double& mae_max, bool& Equal);

// Morphology: Op 0 maximum, 1 minimum, 2 opening (minimum, then maximum), 3 closing (maximum, then
// minimum) over windows of (2 WindowSize + 1) pixels a side clamped to the rectangle; each pixel takes the
// colour of the first pixel in row-major order of the brightest (darkest) grey value of its window.
void _MorphFilter(TBitmap* Bitmap, int32_t WindowSize, int32_t Op, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, const TIEProgressEvent& OnProgress, TObject* Sender);

// The Shen-Castan edges of a 24-bit Source as a 1-bit Dest of its size, black on white (Source and Dest
// may be one bitmap). A Smoothing outside 0 < b < 1 leaves Dest alone; WindowSize is taken within 1..51.
void _IEEdgeDetect_ShenCastan(TBitmap* Source, TBitmap* Dest, double Ratio, double Smoothing,
                              int32_t WindowSize, int32_t ThinFactor, bool Hysteresis,
                              TProgressRec& Progress);
// The skew of a 1-bit picture's lines in degrees, by the Hough transform of its black pixels over the
// angles AngleRange around the horizontal in steps of Precision (one decimal, 0.1 to 1); 0 when the
// input is refused or nothing voted.
double _iehough(TBitmap* Bitmap, TProgressRec& Progress, int32_t AngleRange, double Precision);

// 1-bit pictures. Pixels of the colour Colour (0 black, else white) with at most MaxCount pixels of
// their colour in their 3 x 3 neighbourhood (themselves included) take the other colour.
void _IERemoveIsolatedPixels1Bit(TBitmap* Bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                 int32_t Colour, int32_t MaxCount);
// The kFill filter over the whole picture with windows of side 3 to Window (at most 5; below 3 nothing
// is tried); the outermost rows and columns never change.
void _kf_kfill(TBitmap* Bitmap, bool CheckConnectivity, bool FullRingBlack, int32_t MaxPasses, int32_t Window,
               bool Invert);

// The magic wand's selection of pixels close to the seed's colour; they come with the wand's own unit
// and select nothing yet.
std::vector<TPoint> _MakeMagicWandPoints(TBitmap* Bitmap, int32_t X, int32_t Y, bool Dilate,
                                         int32_t Tolerance, int32_t& Count);
void _MakeMagicWandPointsEx(TBitmap* Bitmap, int32_t X, int32_t Y, bool Dilate, int32_t Tolerance,
                            TIEMask* Mask);
void _MakeMagicWandPointsEx2(TBitmap* Bitmap, int32_t X, int32_t Y, int32_t Tolerance, TIEMask* Mask);
