// TDarurId, the all-in-one image component: a display control that creates its input/output and
// processing companions in its constructor and offers their methods as its own, each forwarding to
// the companion. The slide show keeps a hidden one as decoder and resampler and shows two as previews.
#pragma once

#include <string>

#include "imageio/DarurIdIO.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdView.h"

// Adds no fields to TDarurIdView: each forwarder fetches its companion through GetDarurIdIO or
// GetDarurIdProc on every call, so state reached here and state reached on the companions directly
// are the same.
class TDarurId : public TDarurIdView {
  public:
    // Both companions exist once this returns; every forwarder below uses a getter's result
    // without testing it for null.
    explicit TDarurId(TComponent* AOwner);

    // Loading and saving, forwarded to the input/output companion.
    virtual void LoadFromFile(const std::string& FileName) { GetDarurIdIO()->LoadFromFile(FileName); }
    // Only the six members from LoadFromFile to ParamsFromStreamFormat are virtual, so a derived
    // view can replace them; the stream loaders, SaveToStream and every per-format member after
    // them forward without that option.
    virtual void SaveToFile(const std::string& FileName) { GetDarurIdIO()->SaveToFile(FileName); }
    virtual void ParamsFromFile(const std::string& FileName) { GetDarurIdIO()->ParamsFromFile(FileName); }
    virtual void ParamsFromStream(TStream* Stream) { GetDarurIdIO()->ParamsFromStream(Stream); }
    // FileType is handed on unchanged; the codes are the format registry's, such as ioPNG or
    // ioGIF, with 0 for none.
    virtual void ParamsFromFileFormat(const std::string& FileName, int32_t FileType) {
        GetDarurIdIO()->ParamsFromFileFormat(FileName, FileType);
    }
    virtual void ParamsFromStreamFormat(TStream* Stream, int32_t FileType) {
        GetDarurIdIO()->ParamsFromStreamFormat(Stream, FileType);
    }
    void LoadFromStream(TStream* Stream) { GetDarurIdIO()->LoadFromStream(Stream); }
    void LoadFromFileFormat(const std::string& FileName, int32_t FileType) {
        GetDarurIdIO()->LoadFromFileFormat(FileName, FileType);
    }
    void LoadFromStreamFormat(TStream* Stream, int32_t FileType) {
        GetDarurIdIO()->LoadFromStreamFormat(Stream, FileType);
    }
    // The only saver here that takes a type code; the file savers get only a name, and the
    // per-format savers below need neither.
    void SaveToStream(TStream* Stream, int32_t FileType) { GetDarurIdIO()->SaveToStream(Stream, FileType); }

    // One format by file name or stream.
    void LoadFromFileJpeg(const std::string& FileName) { GetDarurIdIO()->LoadFromFileJpeg(FileName); }
    void SaveToFileJpeg(const std::string& FileName) { GetDarurIdIO()->SaveToFileJpeg(FileName); }
    // Of the per-format members only the GIF and TIFF loaders and inserters return a value, the
    // companion's int32_t passed back unchanged; all the others return nothing.
    int32_t LoadFromFileGif(const std::string& FileName) { return GetDarurIdIO()->LoadFromFileGif(FileName); }
    void SaveToFileGif(const std::string& FileName) { GetDarurIdIO()->SaveToFileGif(FileName); }
    // Insert exists only for GIF and TIFF, and only by file name; there is no stream form of it.
    int32_t InsertToFileGif(const std::string& FileName) { return GetDarurIdIO()->InsertToFileGif(FileName); }
    int32_t LoadFromFileTIFF(const std::string& FileName) {
        return GetDarurIdIO()->LoadFromFileTIFF(FileName);
    }
    void SaveToFileTIFF(const std::string& FileName) { GetDarurIdIO()->SaveToFileTIFF(FileName); }
    int32_t InsertToFileTIFF(const std::string& FileName) {
        return GetDarurIdIO()->InsertToFileTIFF(FileName);
    }
    void LoadFromFileBMP(const std::string& FileName) { GetDarurIdIO()->LoadFromFileBMP(FileName); }
    void SaveToFileBMP(const std::string& FileName) { GetDarurIdIO()->SaveToFileBMP(FileName); }
    void LoadFromFilePCX(const std::string& FileName) { GetDarurIdIO()->LoadFromFilePCX(FileName); }
    void SaveToFilePCX(const std::string& FileName) { GetDarurIdIO()->SaveToFilePCX(FileName); }
    // ICO and CUR can be loaded, by file or by stream, but this class offers no saver for either.
    void LoadFromFileICO(const std::string& FileName) { GetDarurIdIO()->LoadFromFileICO(FileName); }
    void LoadFromFileCUR(const std::string& FileName) { GetDarurIdIO()->LoadFromFileCUR(FileName); }
    void LoadFromFilePNG(const std::string& FileName) { GetDarurIdIO()->LoadFromFilePNG(FileName); }
    void SaveToFilePNG(const std::string& FileName) { GetDarurIdIO()->SaveToFilePNG(FileName); }
    void LoadFromFileTGA(const std::string& FileName) { GetDarurIdIO()->LoadFromFileTGA(FileName); }
    void SaveToFileTGA(const std::string& FileName) { GetDarurIdIO()->SaveToFileTGA(FileName); }
    void LoadFromFilePXM(const std::string& FileName) { GetDarurIdIO()->LoadFromFilePXM(FileName); }
    void SaveToFilePXM(const std::string& FileName) { GetDarurIdIO()->SaveToFilePXM(FileName); }
    // The stream forms list the same formats as the file forms above, apart from Insert; the
    // stream is handed over as given, with no position set or reset here.
    void LoadFromStreamJpeg(TStream* Stream) { GetDarurIdIO()->LoadFromStreamJpeg(Stream); }
    void SaveToStreamJpeg(TStream* Stream) { GetDarurIdIO()->SaveToStreamJpeg(Stream); }
    int32_t LoadFromStreamGif(TStream* Stream) { return GetDarurIdIO()->LoadFromStreamGif(Stream); }
    void SaveToStreamGif(TStream* Stream) { GetDarurIdIO()->SaveToStreamGif(Stream); }
    int32_t LoadFromStreamTIFF(TStream* Stream) { return GetDarurIdIO()->LoadFromStreamTIFF(Stream); }
    void SaveToStreamTIFF(TStream* Stream) { GetDarurIdIO()->SaveToStreamTIFF(Stream); }
    void LoadFromStreamBMP(TStream* Stream) { GetDarurIdIO()->LoadFromStreamBMP(Stream); }
    void SaveToStreamBMP(TStream* Stream) { GetDarurIdIO()->SaveToStreamBMP(Stream); }
    void LoadFromStreamPCX(TStream* Stream) { GetDarurIdIO()->LoadFromStreamPCX(Stream); }
    void SaveToStreamPCX(TStream* Stream) { GetDarurIdIO()->SaveToStreamPCX(Stream); }
    void LoadFromStreamICO(TStream* Stream) { GetDarurIdIO()->LoadFromStreamICO(Stream); }
    void LoadFromStreamCUR(TStream* Stream) { GetDarurIdIO()->LoadFromStreamCUR(Stream); }
    void LoadFromStreamPNG(TStream* Stream) { GetDarurIdIO()->LoadFromStreamPNG(Stream); }
    void SaveToStreamPNG(TStream* Stream) { GetDarurIdIO()->SaveToStreamPNG(Stream); }
    void LoadFromStreamTGA(TStream* Stream) { GetDarurIdIO()->LoadFromStreamTGA(Stream); }
    void SaveToStreamTGA(TStream* Stream) { GetDarurIdIO()->SaveToStreamTGA(Stream); }
    void LoadFromStreamPXM(TStream* Stream) { GetDarurIdIO()->LoadFromStreamPXM(Stream); }
    void SaveToStreamPXM(TStream* Stream) { GetDarurIdIO()->SaveToStreamPXM(Stream); }

    // Descriptions, acquisition, printing and the dialogs.
    bool InjectJpegIPTC(const std::string& FileName) { return GetDarurIdIO()->InjectJpegIPTC(FileName); }
    // The stream form of InjectJpegIPTC; both return the companion's bool unchanged.
    bool InjectJpegIPTCStream(TStream* In, TStream* Out) {
        return GetDarurIdIO()->InjectJpegIPTCStream(In, Out);
    }
    // Acquire and SelectAcquireSource return the companion's bool unchanged.
    bool Acquire() { return GetDarurIdIO()->Acquire(); }
    bool SelectAcquireSource() { return GetDarurIdIO()->SelectAcquireSource(); }
    void CaptureFromScreen(TIECSSource Source, TCursor MouseCursor) {
        GetDarurIdIO()->CaptureFromScreen(Source, MouseCursor);
    }
    // Width and Height reach the companion as given; no scaling or check happens in this class.
    void ImportMetafile(const std::string& FileName, int32_t Width, int32_t Height) {
        GetDarurIdIO()->ImportMetafile(FileName, Width, Height);
    }
    // Positions, sizes and Gamma are doubles passed through untouched, so their units are whatever
    // the companion expects.
    void PrintImagePos(TCanvas* Canvas, double x, double y, double Width, double Height, double Gamma) {
        GetDarurIdIO()->PrintImagePos(Canvas, x, y, Width, Height, Gamma);
    }
    // The margins, placement and SpecWidth/SpecHeight go through in the order declared; nothing is
    // checked or converted here, unlike PointPasteFromClip below.
    void PrintImage(TCanvas* Canvas, double MarginLeft, double MarginTop, double MarginRight,
                    double MarginBottom, TIEVerticalPos VerticalPos, TIEHorizontalPos HorizontalPos,
                    TIESize Size, double SpecWidth, double SpecHeight, double Gamma) {
        GetDarurIdIO()->PrintImage(Canvas, MarginLeft, MarginTop, MarginRight, MarginBottom, VerticalPos,
                                   HorizontalPos, Size, SpecWidth, SpecHeight, Gamma);
    }
    // Bitmap and Printer are the caller's objects, handed over as pointers together with the same
    // layout arguments as PrintImage.
    void PreviewPrintImage(TBitmap* Bitmap, int32_t MaxWidth, int32_t MaxHeight, TPrinter* Printer,
                           double MarginLeft, double MarginTop, double MarginRight, double MarginBottom,
                           TIEVerticalPos VerticalPos, TIEHorizontalPos HorizontalPos, TIESize Size,
                           double SpecWidth, double SpecHeight, double Gamma) {
        GetDarurIdIO()->PreviewPrintImage(Bitmap, MaxWidth, MaxHeight, Printer, MarginLeft, MarginTop,
                                          MarginRight, MarginBottom, VerticalPos, HorizontalPos, Size,
                                          SpecWidth, SpecHeight, Gamma);
    }
    // DialogType and TaskName pass straight through; the result is the companion's bool.
    bool DoPrintPreviewDialog(TIEDialogType DialogType, const std::string& TaskName) {
        return GetDarurIdIO()->DoPrintPreviewDialog(DialogType, TaskName);
    }
    // Named apart from DoPreviews further down, which opens the processing companion's dialog with
    // TPreviewEffects; this one opens the input/output companion's with TPreviewParams.
    bool DoIOPreviews(TPreviewParams Pages) { return GetDarurIdIO()->DoPreviews(Pages); }
    // Both dialog members return the companion's string unchanged; InitialDir, FilterIndex and
    // ExtendedFilters reach it as given.
    std::string ExecuteOpenDialog(const std::string& InitialDir, const std::string& InitialFileName,
                                  bool AlwaysAnimate, int32_t FilterIndex,
                                  const std::string& ExtendedFilters) {
        return GetDarurIdIO()->ExecuteOpenDialog(InitialDir, InitialFileName, AlwaysAnimate, FilterIndex,
                                                 ExtendedFilters);
    }
    std::string ExecuteSaveDialog(const std::string& InitialDir, const std::string& InitialFileName,
                                  bool AlwaysAnimate, int32_t FilterIndex,
                                  const std::string& ExtendedFilters) {
        return GetDarurIdIO()->ExecuteSaveDialog(InitialDir, InitialFileName, AlwaysAnimate, FilterIndex,
                                                 ExtendedFilters);
    }

    // Properties kept by the input/output companion.
    TIOParamsVals& GetIOParams() { return GetDarurIdIO()->GetIOParams(); }
    // GetIOParams above returns a reference into the companion, so changes made through it need no
    // setter; this pointer is likewise the companion's own return value.
    TIETWainParams* GetTWainParams() { return GetDarurIdIO()->GetTWainParams(); }
    // The abort flag lives on the companion; this class keeps no copy, so setting it here is the
    // same as setting it there.
    bool GetAborting() { return GetDarurIdIO()->GetAborting(); }
    void SetAborting(bool Value) { GetDarurIdIO()->SetAborting(Value); }
    // Named with IO to stay apart from GetProcPreviewsParams, which reads the processing
    // companion's settings of another type.
    TIOPreviewsParams GetIOPreviewsParams() { return GetDarurIdIO()->GetPreviewsParams(); }
    void SetIOPreviewsParams(TIOPreviewsParams Value) { GetDarurIdIO()->SetPreviewsParams(Value); }
    bool GetStreamHeaders() { return GetDarurIdIO()->GetStreamHeaders(); }
    void SetStreamHeaders(bool Value) { GetDarurIdIO()->SetStreamHeaders(Value); }
    // OnIOPreview is a public field of the companion, read and assigned directly, so no setter
    // logic runs when it changes.
    TIEIOPreviewEvent GetOnIOPreview() { return GetDarurIdIO()->OnIOPreview; }
    void SetOnIOPreview(TIEIOPreviewEvent Value) { GetDarurIdIO()->OnIOPreview = Value; }
    TIEDialogsMeasureUnit GetDialogsMeasureUnit() { return GetDarurIdIO()->GetDialogsMeasureUnit(); }
    void SetDialogsMeasureUnit(TIEDialogsMeasureUnit Value) { GetDarurIdIO()->SetDialogsMeasureUnit(Value); }

    // The parameters of another combined view or input/output component, then the view's own copy.
    void AssignIOParams(TObject* Source);
    // A Source that is neither kind still reaches TDarurIdView::Assign; only the parameter copy is
    // skipped.
    void Assign(TObject* Source) override;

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
    // UndoLocation, like OnPreview, is a public field of the processing companion, so it is read
    // and set without any companion setter.
    TIELocation GetUndoLocation() { return GetDarurIdProc()->UndoLocation; }
    void SetUndoLocation(TIELocation Value) { GetDarurIdProc()->UndoLocation = Value; }
    int32_t GetUndoCount() { return GetDarurIdProc()->GetUndoCount(); }
    std::string GetUndoCaptions(int32_t Index) { return GetDarurIdProc()->GetUndoCaptions(Index); }
    bool GetCanUndo() { return GetDarurIdProc()->GetCanUndo(); }

    // Geometry and size. Clear is the processing companion's (with its undo copy); the view's own code
    // keeps using TDarurIdView::Clear.
    void Rotate(double Angle, bool Antialias) { GetDarurIdProc()->Rotate(Angle, Antialias); }
    void Flip(TFlipDir Dir) { GetDarurIdProc()->Flip(Dir); }
    // ImageResize takes no filter, while Resample passes its TResampleFilter on; both hand Width
    // and Height over unchanged.
    void ImageResize(int32_t Width, int32_t Height) { GetDarurIdProc()->ImageResize(Width, Height); }
    void Resample(int32_t Width, int32_t Height, TResampleFilter Filter) {
        GetDarurIdProc()->Resample(Width, Height, Filter);
    }
    void Clear() { GetDarurIdProc()->Clear(); }
    void ClearSel() { GetDarurIdProc()->ClearSel(); }
    void CropSel() { GetDarurIdProc()->CropSel(); }
    // Bitmap is the caller's; Percent reaches the companion as given, with no range check here.
    void Merge(TBitmap* Bitmap, int32_t Percent) { GetDarurIdProc()->Merge(Bitmap, Percent); }

    // Colour.
    void Negative() { GetDarurIdProc()->Negative(); }
    void HSLvar(int32_t Hue, int32_t Sat, int32_t Lum) { GetDarurIdProc()->HSLvar(Hue, Sat, Lum); }
    void HSVvar(int32_t Hue, int32_t Sat, int32_t Val) { GetDarurIdProc()->HSVvar(Hue, Sat, Val); }
    // The r, g and b amounts go through unchanged, like the Hue, Sat, Lum and Val amounts above.
    void IntensityRGBall(int32_t r, int32_t g, int32_t b) { GetDarurIdProc()->IntensityRGBall(r, g, b); }
    void Contrast(int32_t Value) { GetDarurIdProc()->Contrast(Value); }
    void ConvertToGray() { GetDarurIdProc()->ConvertToGray(); }
    void CastColorRange(TRGB Begin, TRGB End, TRGB Cast) {
        GetDarurIdProc()->CastColorRange(Begin, End, Cast);
    }
    // The four TRGB values go through unchanged in the order given.
    void Threshold(TRGB DownLimit, TRGB UpLimit, TRGB DownVal, TRGB UpVal) {
        GetDarurIdProc()->Threshold(DownLimit, UpLimit, DownVal, UpVal);
    }
    void HistEqualize(TRGB Lo, TRGB Hi) { GetDarurIdProc()->HistEqualize(Lo, Hi); }
    void HistAutoEqualize() { GetDarurIdProc()->HistAutoEqualize(); }
    // NColors is passed on as given; no colour count is checked here.
    void ConvertTo(int32_t NColors) { GetDarurIdProc()->ConvertTo(NColors); }
    void ConvertToBWOrdered() { GetDarurIdProc()->ConvertToBWOrdered(); }
    void ConvertToBWThreshold(int32_t Value) { GetDarurIdProc()->ConvertToBWThreshold(Value); }
    void ConvertTo24Bit() { GetDarurIdProc()->ConvertTo24Bit(); }

    // Filters and effects.
    void ApplyFilter(TGraphFilter Filter) { GetDarurIdProc()->ApplyFilter(Filter); }
    void ApplyFilterPreset(TIEFilterPresets Preset) { GetDarurIdProc()->ApplyFilterPreset(Preset); }
    // The rectangle, Mixing and Color reach the companion as given; this class does no clipping.
    void BumpMapping(int32_t LeftX, int32_t TopY, int32_t Width, int32_t Height, int32_t Mixing, TRGB Color) {
        GetDarurIdProc()->BumpMapping(LeftX, TopY, Width, Height, Mixing, Color);
    }
    void Lens(int32_t x, int32_t y, int32_t Width, int32_t Height, double Refraction) {
        GetDarurIdProc()->Lens(x, y, Width, Height, Refraction);
    }
    void Wave(int32_t Amplitude, int32_t WaveLength, int32_t Phase, bool Reflective) {
        GetDarurIdProc()->Wave(Amplitude, WaveLength, Phase, Reflective);
    }
    // The window sizes of Maximum, Minimum, Opening and Closing reach the companion unchanged.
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
    // Palette is the caller's array; this member neither sizes nor allocates it, and MaxCol and
    // PaletteCount go through untouched.
    void CalcImagePalette(TRGB* Palette, int32_t MaxCol, int32_t PaletteCount) {
        GetDarurIdProc()->CalcImagePalette(Palette, MaxCol, PaletteCount);
    }
    int32_t CalcImageNumColors() { return GetDarurIdProc()->CalcImageNumColors(); }
    // The channel getters hand back the companion's bitmap pointers as they come; the All forms
    // take bitmaps the caller supplies.
    TBitmap* GetHSVChannel(int32_t Channel) { return GetDarurIdProc()->GetHSVChannel(Channel); }
    void GetHSVChannelAll(TBitmap* H, TBitmap* S, TBitmap* V) { GetDarurIdProc()->GetHSVChannelAll(H, S, V); }
    TBitmap* GetRGBChannel(int32_t Channel) { return GetDarurIdProc()->GetRGBChannel(Channel); }
    void GetRGBChannelAll(TBitmap* R, TBitmap* G, TBitmap* B) { GetDarurIdProc()->GetRGBChannelAll(R, G, B); }

    // Clipboard; the point is given in client coordinates.
    void CopyToClipboard() { GetDarurIdProc()->CopyToClipboard(); }
    // The clipboard members take no arguments; which part of the image they copy or replace is
    // left to the companion.
    void PasteFromClipboard() { GetDarurIdProc()->PasteFromClipboard(); }
    void SelCopyToClip() { GetDarurIdProc()->SelCopyToClip(); }
    void SelCutToClip() { GetDarurIdProc()->SelCutToClip(); }
    void SelPasteFromClipStretch() { GetDarurIdProc()->SelPasteFromClipStretch(); }
    // The only member that converts its arguments: x and y pass through the view's XScr2Bmp and
    // YScr2Bmp, so the companion's PointPasteFromClipBitmap gets bitmap coordinates.
    void PointPasteFromClip(int32_t x, int32_t y) {
        GetDarurIdProc()->PointPasteFromClipBitmap(XScr2Bmp(x), YScr2Bmp(y));
    }

    // Hidden data and the Fourier transform.
    void WriteHiddenText(const std::string& Text) { GetDarurIdProc()->WriteHiddenText(Text); }
    // The int32_t results of the hidden-data members are the companion's, passed back unchanged;
    // Data and Size are handed over as given.
    int32_t WriteHiddenData(const void* Data, int32_t Size) {
        return GetDarurIdProc()->WriteHiddenData(Data, Size);
    }
    std::string ReadHiddenText() { return GetDarurIdProc()->ReadHiddenText(); }
    int32_t ReadHiddenData(void* Data, int32_t Size) { return GetDarurIdProc()->ReadHiddenData(Data, Size); }
    int32_t GetHiddenDataSpace() { return GetDarurIdProc()->GetHiddenDataSpace(); }
    // FTCreateImage returns the companion's pointer as it comes; FTConvertFrom and FTDisplayFrom
    // take such an image back.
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
    // Reads the input/output companion, the opposite of GetMsgLanguage; SetPreviewFont writes the
    // same font pointer to both.
    TFont* GetPreviewFont();
    void SetPreviewFont(TFont* Value);
};
