// The input/output component: moves one image at a time between a file or stream and an image buffer
// (its own TIEBitmap, an attached one, a framework bitmap or a view's), keeps the image's parameters,
// reports progress and the abort flag, and runs operations on worker threads in asynchronous mode.
// Also the content detection of formats and the optional 12-byte stream headers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imagecore/iedefs.h"
#include "imagecore/ieview.h"
#include "imageio/IOParamsVals.h"
#include "imageio/JpegTransform.h"
#include "imageio/ieformats.h"
#include "platform/os/Vfw.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

class TIEBitmap;
class TIEMask;
class TCustomForm;
class TIEIOThread;
class TIETWainParams;
class TImage;
class TPrinter;
class TStream;

// The stream header written before JPEG, PCX and TIFF data when StreamHeaders is on: the signature
// padded with NULs to 8 bytes, then the signed length of the data that follows.
#pragma pack(push, 1)
struct TStreamJpegHeader {
    char dim[8];
    int32_t length;
};
#pragma pack(pop)
using PCXSHead = TStreamJpegHeader;
using TIFFSHead = TStreamJpegHeader;
static_assert(sizeof(TStreamJpegHeader) == 12);

// The type code of the image at the stream's position by its content (0 when nothing matches); the
// stream is left where it was. Never raises.
int32_t FindStreamFormat(TStream* Stream);
// The type code of a file's content; with VerifyExtension the extension must name the same format
// (icons and cursors take the extension's code). 0 for a missing file. Never raises.
int32_t FindFileFormat(const std::string& FileName, bool VerifyExtension);

// Frames of a GIF file: DeleteGifIm removes frame Index and rewrites the file, answering the frames kept
// (file errors reach the caller); EnumGifIm counts the frames (0 when the file cannot be read);
// CheckAniGif tells whether the file carries the looping block (false when it cannot be read).
int32_t DeleteGifIm(const std::string& FileName, int32_t Index);
int32_t EnumGifIm(const std::string& FileName);
bool CheckAniGif(const std::string& FileName);

// Pages of a TIFF file (the TIFF page functions of Tiffilt on files): EnumTIFFIm counts them and
// EnumTIFFStream counts those of the TIFF at a stream's position; DeleteTIFFIm removes page Index and
// answers the pages the file had. ExtractTIFFImageFile writes page Index of SourceFile as DestFile;
// InsertTIFFImageFile writes SourceFile's pages with all of InsertingFile's before page Index as DestFile.
// Every file written is written beside the old one and renamed over it on success (DestFile may be a
// source); file errors reach the caller.
int32_t EnumTIFFIm(const std::string& FileName);
int32_t EnumTIFFStream(TStream* Stream);
int32_t DeleteTIFFIm(const std::string& FileName, int32_t Index);
void ExtractTIFFImageFile(const std::string& SourceFile, const std::string& DestFile, int32_t Index);
int32_t ExtractTIFFImageStream(TStream* SourceStream, TStream* DestStream, int32_t Index);
void InsertTIFFImageFile(const std::string& SourceFile, const std::string& InsertingFile, const std::string& DestFile,
                         int32_t Index);
int32_t InsertTIFFImageStream(TStream* SourceStream, TStream* InsertingStream, TStream* DestStream, int32_t Index);

// Starts the platform's video file service the first time the library needs it (gAVIFILEinit records
// it); IEExitAVIFile, which the library's end calls, shuts it down again when it was started.
void IEInitAVIFile();
void IEExitAVIFile();
// BitsPerSample and SamplesPerPixel of a video frame by its bit count: 1, 4 and 8 are one sample of that
// many bits, 15 three of 5, 16, 24 and 32 three of 8; other counts leave both as they were.
void IESetSamplesByBitCount(TIOParamsVals& Params, int32_t BitCount);

enum TIOPreviewsParamsItems : uint8_t { ioppDefaultLockPreview, ioppApplyButton };
using TIOPreviewsParams = Set<TIOPreviewsParamsItems>;
enum TIEDialogsMeasureUnit : uint8_t { ieduInches, ieduCm, ieduSelectableDefInches, ieduSelectableDefCm };
enum TPreviewParamsItems : uint8_t {
    ppALL,
    ppAUTO,
    ppJPEG,
    ppTIFF,
    ppGIF,
    ppBMP,
    ppPCX,
    ppPNG,
    ppTGA,
    ppJ2000
};
using TPreviewParams = Set<TPreviewParamsItems>;
enum TIEVerticalPos : uint8_t { ievpTOP, ievpCENTER, ievpBOTTOM };
enum TIEHorizontalPos : uint8_t { iehpLEFT, iehpCENTER, iehpRIGHT };
enum TIESize : uint8_t { iesNORMAL, iesFITTOPAGE, iesFITTOPAGESTRETCH, iesSPECIFIEDSIZE };
enum TIEDialogType : uint8_t { iedtDialog, iedtMaxi };
enum TIECSSource : uint8_t { iecsScreen, iecsForegroundWindow, iecsForegroundWindowClient };

using TIEDoPreviewsEvent = std::function<void(TObject* Sender, bool& Handled)>;
using TIEIOPreviewEvent = std::function<void(TObject* Sender, TObject* PreviewForm)>;
using TIEAcquireBitmapEvent = std::function<void(TObject* Sender, TIEBitmap* ABitmap, bool& Handled)>;
// A modeless scanner acquisition: each page scanned, with a parameters reference the callback may point
// at its own parameters; the end of the acquisition from the scanner's side; an open acquisition.
using TIETWMultiCallBack = std::function<void(TIEBitmap* Bitmap, TIOParamsVals*& IOParams)>;
using TIETWCloseCallBack = std::function<void()>;
using TIEAcquisition = void*;

class TDarurIdIO : public TComponent {
  public:
    explicit TDarurIdIO(TComponent* Owner);
    // Waits for the component's asynchronous operations to end first.
    ~TDarurIdIO() override;

    // --- general entries: by extension, type code or content -----------------------------------------
    virtual void LoadFromFile(const std::string& FileName);
    virtual void SaveToFile(const std::string& FileName);
    virtual void LoadFromFileFormat(const std::string& FileName, int32_t FileType);
    virtual void LoadFromStream(TStream* Stream);
    virtual void LoadFromStreamFormat(TStream* Stream, int32_t FileType);
    virtual void SaveToStream(TStream* Stream, int32_t FileType);

    // --- parameters without the picture (no progress, no Update, never raise) -------------------------
    virtual void ParamsFromFile(const std::string& FileName);
    virtual void ParamsFromFileFormat(const std::string& FileName, int32_t FileType);
    virtual void ParamsFromStream(TStream* Stream);
    virtual void ParamsFromStreamFormat(TStream* Stream, int32_t FileType);

    // --- per-format methods (-1 from the counting ones when handed to a thread) ----------------------
    int32_t LoadFromFileGif(const std::string& FileName);
    int32_t LoadFromStreamGif(TStream* Stream);
    void SaveToFileGif(const std::string& FileName);
    void SaveToStreamGif(TStream* Stream);
    int32_t LoadFromFileTIFF(const std::string& FileName);
    int32_t LoadFromStreamTIFF(TStream* Stream);
    void SaveToFileTIFF(const std::string& FileName);
    void SaveToStreamTIFF(TStream* Stream);
    void LoadFromFileJpeg(const std::string& FileName);
    void LoadFromStreamJpeg(TStream* Stream);
    void SaveToFileJpeg(const std::string& FileName);
    void SaveToStreamJpeg(TStream* Stream);
    void LoadFromFilePCX(const std::string& FileName);
    void LoadFromStreamPCX(TStream* Stream);
    void SaveToFilePCX(const std::string& FileName);
    void SaveToStreamPCX(TStream* Stream);
    void LoadFromFileBMP(const std::string& FileName);
    void LoadFromStreamBMP(TStream* Stream);
    void SaveToFileBMP(const std::string& FileName);
    void SaveToStreamBMP(TStream* Stream);
    void LoadFromFileICO(const std::string& FileName);
    void LoadFromStreamICO(TStream* Stream);
    void LoadFromFileCUR(const std::string& FileName);
    void LoadFromStreamCUR(TStream* Stream);
    void LoadFromFilePNG(const std::string& FileName);
    void LoadFromStreamPNG(TStream* Stream);
    void SaveToFilePNG(const std::string& FileName);
    void SaveToStreamPNG(TStream* Stream);
    void LoadFromFileTGA(const std::string& FileName);
    void LoadFromStreamTGA(TStream* Stream);
    void SaveToFileTGA(const std::string& FileName);
    void SaveToStreamTGA(TStream* Stream);
    void LoadFromFilePXM(const std::string& FileName);
    void LoadFromStreamPXM(TStream* Stream);
    void SaveToFilePXM(const std::string& FileName);
    void SaveToStreamPXM(TStream* Stream);
    void LoadFromFileJP2(const std::string& FileName);
    void LoadFromFileJ2K(const std::string& FileName);
    void LoadFromStreamJP2(TStream* Stream);
    void LoadFromStreamJ2K(TStream* Stream);
    void SaveToFileJP2(const std::string& FileName);
    void SaveToFileJ2K(const std::string& FileName);
    void SaveToStreamJP2(TStream* Stream);
    void SaveToStreamJ2K(TStream* Stream);

    // --- metafiles: a WMF or EMF picture of Width x Height pixels (negative: keeping the aspect ratio,
    // both negative: its own size; 0: nothing happens), at most 2800 on its larger side --------------
    // The picture, on the Background colour; a file that is no metafile sets Aborting.
    void ImportMetafile(const std::string& FileName, int32_t Width, int32_t Height);
    // The metafile drawn over the picture with its top left at (x, y), cut at the picture's edges.
    void MergeMetafile(const std::string& FileName, int32_t x, int32_t y, int32_t Width, int32_t Height);

    // --- frames and pages of multi-image files -----------------------------------------------------------
    // Inserts the image as frame IOParams.GIF_ImageIndex of an existing GIF and makes it loop for ever;
    // the frames afterwards (-1 when handed to a thread).
    int32_t InsertToFileGif(const std::string& FileName);
    int32_t InsertToFileTIFF(const std::string& FileName);
    int32_t OpenAVIFile(const std::string& FileName);
    // The stream information of the open AVI file (zeros while none is open).
    const AVISTREAMINFOA& GetAVIStreamInfo() const { return fAVIStreamInfo; }
    void LoadFromAVI(int32_t FrameIndex);
    void CloseAVIFile();

    // --- printing (lengths in inches) -------------------------------------------------------------------
    // Draws the picture into the rectangle (x, y, Width, Height) of the canvas at DpiX x DpiY, through a
    // tiled copy: 1-bit pictures as they are, others in 24 bits with the gamma correction (not for 1,
    // nor 0 or below). The picture itself is left as it was.
    void PrintImagePosEx(TCanvas* Canvas, int32_t DpiX, int32_t DpiY, double x, double y, double Width,
                         double Height, double GammaCorrection);
    // The same at the canvas device's resolution.
    void PrintImagePos(TCanvas* Canvas, double x, double y, double Width, double Height,
                       double GammaCorrection);
    // Places the picture inside the margins of a page of PageWidth x PageHeight: at its own resolution
    // (the view's, else the parameters', else the screen's), fitted keeping its proportions, stretched
    // over the area or at SpecWidth x SpecHeight; left, centre or right and top, centre or bottom.
    void PrintImageEx(TCanvas* Canvas, int32_t DpiX, int32_t DpiY, double PageWidth, double PageHeight,
                      double MarginLeft, double MarginTop, double MarginRight, double MarginBottom,
                      TIEVerticalPos VerticalPos, TIEHorizontalPos HorizontalPos, TIESize Size,
                      double SpecWidth, double SpecHeight, double GammaCorrection);
    // The same on the canvas device's page.
    void PrintImage(TCanvas* Canvas, double MarginLeft, double MarginTop, double MarginRight,
                    double MarginBottom, TIEVerticalPos VerticalPos, TIEHorizontalPos HorizontalPos,
                    TIESize Size, double SpecWidth, double SpecHeight, double GammaCorrection);
    // Makes Bitmap a white 24-bit picture of the printer's page (nil: the process's printer) within
    // MaxBitmapWidth - 5 x MaxBitmapHeight - 5, prints the picture on it as PrintImage would on the
    // page and outlines the margins with a dashed line that inverts what lies under it.
    void PreviewPrintImage(TBitmap* Bitmap, int32_t MaxBitmapWidth, int32_t MaxBitmapHeight,
                           TPrinter* Printer, double MarginLeft, double MarginTop, double MarginRight,
                           double MarginBottom, TIEVerticalPos VerticalPos, TIEHorizontalPos HorizontalPos,
                           TIESize Size, double SpecWidth, double SpecHeight, double GammaCorrection);
    // Shows the print dialog or the print preview; true when it closed with OK.
    bool DoPrintPreviewDialog(TIEDialogType DialogType, const std::string& Unused = {});

    // --- screen capture, dialogs and scanning -------------------------------------------------------------
    // Replaces the picture by the screen, the foreground window or its client area, with the arrow
    // cursor drawn where the mouse is unless MouseCursor is crNone. Nothing captured (no foreground
    // window, a screen that can't be read) leaves the picture as it was and sets Aborting.
    void CaptureFromScreen(TIECSSource Source, TCursor MouseCursor);
    // The open and save dialogs (the save dialog works on this component's parameters); the chosen file,
    // or "" when cancelled.
    std::string ExecuteOpenDialog(const std::string& InitialDir, const std::string& InitialFileName,
                                  bool AlwaysAnimate, int32_t FilterIndex,
                                  const std::string& ExtendedFilters);
    std::string ExecuteSaveDialog(const std::string& InitialDir, const std::string& InitialFileName,
                                  bool AlwaysAnimate, int32_t FilterIndex,
                                  const std::string& ExtendedFilters);
    // The parameters preview dialog on the picture and IOParams (edited in place): true when an
    // OnDoPreviews handler took over or the dialog closed with OK. Neither Aborting nor OnFinishWork.
    virtual bool DoPreviews(TPreviewParams Pages);
    // One picture from the scanner: true when one came, or while a modeless acquisition is open, or when
    // handed to a thread.
    bool Acquire();
    bool SelectAcquireSource();
    // The modeless acquisition into the attached view: false without a view or when one is open.
    bool AcquireOpen();
    void AcquireClose();
    // Each page of the modeless acquisition: OnAcquireBitmap may take it, else it becomes the picture.
    virtual void TWMultiCallBack(TIEBitmap* Bitmap, TIOParamsVals*& IOParams);
    // The scanner ended the acquisition.
    virtual void TWCloseCallBack();
    // Nil while no scanner support is installed.
    TIETWainParams* GetTWainParams() const { return fTWainParams.get(); }

    // --- other operations -----------------------------------------------------------------------------
    // Resizes the picture so that DpiX and DpiY agree (the smaller side grows).
    void AdjustDPI();
    // Rewrites a JPEG file with a new APP13 block from IOParams.IPTC_Info, without re-encoding; the file
    // is left untouched when the injection fails. OnFinishWork is called.
    bool InjectJpegIPTC(const std::string& FileName);
    bool InjectJpegIPTCStream(TStream* InStream, TStream* OutStream);
    void Update();
    // Copies the parameters of another component or a TIOParamsVals; anything else is ignored.
    void AssignParams(TObject* Source);
    // True on one of this component's running asynchronous threads.
    bool IsInsideAsyncThreads() const;
    int32_t GetAsyncRunning() const;
    TIEMask* GetAlphaChannel();

    // --- attachments ----------------------------------------------------------------------------------
    TIEBitmap* GetIEBitmap() const { return fIEBitmap; }
    void SetIEBitmap(TIEBitmap* Value);
    TIEBitmap* GetAttachedIEBitmap() const { return fIEBitmap; }
    void SetAttachedIEBitmap(TIEBitmap* Value);
    TBitmap* GetBitmap() const { return fBitmap; }
    void SetBitmap(TBitmap* Value);
    TBitmap* GetAttachedBitmap() const { return fBitmap; }
    void SetAttachedBitmap(TBitmap* Value);
    TIEView* GetAttachedDarurId() const { return fAttachedView; }
    void SetAttachedDarurId(TIEView* Value);
    TImage* GetAttachedTImage() const { return fAttachedTImage; }
    void SetAttachedTImage(TImage* Value);

    // --- properties -----------------------------------------------------------------------------------
    TIOParamsVals& GetIOParams() { return *fIOParams; }
    bool GetAborting() const { return fAborting; }
    void SetAborting(bool Value) { fAborting = Value; }
    // The attached view's background while a view is attached (setting is then ignored).
    TColor GetBackground() const;
    void SetBackground(TColor Value);
    bool GetStreamHeaders() const { return fStreamHeaders; }
    void SetStreamHeaders(bool Value) { fStreamHeaders = Value; }
    bool GetAutoAdjustDPI() const { return fAutoAdjustDPI; }
    void SetAutoAdjustDPI(bool Value) { fAutoAdjustDPI = Value; }
    bool GetFilteredAdjustDPI() const { return fFilteredAdjustDPI; }
    void SetFilteredAdjustDPI(bool Value) { fFilteredAdjustDPI = Value; }
    bool GetAsyncMode() const { return fAsyncMode; }
    void SetAsyncMode(bool Value) { fAsyncMode = Value; }
    TMsgLanguage GetMsgLanguage() const { return fMsgLanguage; }
    void SetMsgLanguage(TMsgLanguage Value) { fMsgLanguage = Value; }
    TIOPreviewsParams GetPreviewsParams() const { return fPreviewsParams; }
    void SetPreviewsParams(TIOPreviewsParams Value) { fPreviewsParams = Value; }
    bool GetSimplifiedParamsDialogs() const { return fSimplifiedParamsDialogs; }
    void SetSimplifiedParamsDialogs(bool Value) { fSimplifiedParamsDialogs = Value; }
    TIEDialogsMeasureUnit GetDialogsMeasureUnit() const { return fDialogsMeasureUnit; }
    void SetDialogsMeasureUnit(TIEDialogsMeasureUnit Value) { fDialogsMeasureUnit = Value; }
    TFont* GetPreviewFont() const { return fPreviewFont.get(); }
    void SetPreviewFont(TFont* Value);

    TIEProgressEvent OnProgress;
    TNotifyEvent OnFinishWork;
    TIEDoPreviewsEvent OnDoPreviews;
    TIEIOPreviewEvent OnIOPreview;
    TIEAcquireBitmapEvent OnAcquireBitmap;

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Raises OnAcquireBitmap.
    virtual void DoAcquireBitmap(TIEBitmap* Bitmap, bool& Handled);

  private:
    friend class TIEIOThread;
    enum class TAlpha { Drop, Handshake };
    using TCodec = std::function<void(TProgressRec& Progress)>;
    using TAlphaCodec = std::function<void(TProgressRec& Progress, TIEMask*& Mask)>;

    // The operation pattern. Each returns false when the call was handed to a worker thread.
    bool StartAsync(std::function<void()> Operation);
    TProgressRec NewProgress();
    void Rewrap();
    void RunLoad(const std::string& FileName, TIEFileTypeCode Type, bool PassDpiToView, TAlpha Alpha,
                 const TAlphaCodec& Codec);
    void RunLoadFile(const std::string& FileName, TIEFileTypeCode Type, TAlpha Alpha,
                     const std::function<void(TStream*, TProgressRec&, TIEMask*&)>& Codec);
    void RunSave(const TCodec& Codec);
    void RunSaveFile(const std::string& FileName, const std::function<void(TStream*, TProgressRec&)>& Codec);
    void AfterLoad(bool PassDpiToView);
    void FinishWork();
    void WithFinishWork(const std::function<void()>& Work);
    void PrepareForSave();
    void RemoveOrFillAlphaChannel();
    void CheckAlphaChannel(TIEMask* Previous, TIEMask*& Mask);
    // Runs Writer with the mask the savers with transparency get.
    void WithSaveMask(const std::function<void(TIEMask*)>& Writer);
    void JpegMetadataAfterLoad();
    void LoadByRegistry(const PIEFileFormatInfo Info, TStream* Stream, const std::string& FileName);
    void SaveByRegistry(const PIEFileFormatInfo Info, TStream* Stream, const std::string& FileName);
    void LoadStreamByCode(TStream* Stream, int32_t FileType);
    void ReadParams(TStream* Stream, int32_t FileType, int64_t DataSize);
    void RunParams(int32_t FileType, const std::function<void()>& Read);
    void WriteWithStreamHeader(TStream* Stream, const char* Signature, bool SkipWhenAborting,
                               const std::function<void()>& Write);
    void DetachView();
    void LetGoOfBitmap();
    void ForgetAttachments();
    void OnBitmapChange(TObject* Sender, bool Destroying);
    void ReleaseThreads(bool All);
    std::string ExecuteFileDialog(bool Save, const std::string& InitialDir,
                                  const std::string& InitialFileName, bool AlwaysAnimate, int32_t FilterIndex,
                                  const std::string& ExtendedFilters);
    // Calls OnIOPreview, shows the form modally and frees it; true when it closed with OK.
    bool ShowDialogForm(TCustomForm* Form);

    TBitmap* fBitmap = nullptr;
    TIEBitmap* fIEBitmap = nullptr;
    bool fIEBitmapCreated = true;
    TIEView* fAttachedView = nullptr;
    TImage* fAttachedTImage = nullptr;
    int32_t fViewRegistration = -1;
    TColor fBackground = 0;
    TMsgLanguage fMsgLanguage = msSystem;
    TIOPreviewsParams fPreviewsParams;
    bool fSimplifiedParamsDialogs = true;
    bool fStreamHeaders = false;
    std::unique_ptr<TFont> fPreviewFont;
    TIEMask* fAlphaMask = nullptr;
    TIEDialogsMeasureUnit fDialogsMeasureUnit = ieduInches;
    bool fAutoAdjustDPI = false;
    bool fFilteredAdjustDPI = false;
    bool fAsyncMode = false;
    // The scanner's parameters, made through the dialogs' slots (which know the class).
    std::shared_ptr<TIETWainParams> fTWainParams;
    // The print switch: the tiled copy of a 1-bit picture shrinks with filtering.
    bool fPrintFiltered = true;
    TIEAcquisition fAcquisition = nullptr;
    std::unique_ptr<TIOParamsVals> fIOParams;
    bool fAborting = false;

    // AVI reading state: the open file, its first video stream and the frame reader (null while closed),
    // the stream's information and the file's size in bytes.
    PAVIFILE fAVIFile = nullptr;
    PAVISTREAM fAVIStream = nullptr;
    PGETFRAME fAVIGetFrame = nullptr;
    AVISTREAMINFOA fAVIStreamInfo{};
    int64_t fAVIFileBytes = 0;

    // Asynchronous operations: every thread made, the ones still running, and the turn that serialises
    // them in the order they were started.
    mutable std::mutex fThreadsLock;
    std::condition_variable fThreadsChanged;
    std::vector<std::unique_ptr<TIEIOThread>> fThreads;
    std::vector<uint32_t> fThreadIds; // threads that have started and not yet ended
    int32_t fActiveThreads = 0;       // threads created and not yet ended
    uint64_t fNextTicket = 0;
    uint64_t fServing = 0;
};

// Runs one operation of a component on its own thread. The component starts the threads of its
// asynchronous calls one per call and lets them run one at a time, in the order the calls were made.
class TIEIOThread : public TThread {
  public:
    TIEIOThread(TDarurIdIO* Owner, std::function<void()> Operation, uint64_t Ticket);

  protected:
    void Execute() override;

  private:
    TDarurIdIO* fOwner;
    std::function<void()> fOperation;
    uint64_t fTicket;
};

// Lossless JPEG transforms (see IEJpegLosslessTransform); true on success. The file form writes DestFile
// (which may be SourceFile) as a temporary file beside it and renames it over DestFile only on success;
// a file that can't be opened or created answers false, never raises.
bool JpegLosslessTransform(const std::string& SourceFile, const std::string& DestFile, TIEJpegTransform Transform,
                           bool GrayScale, TIEJpegCopyMarkers CopyMarkers, const TRect& CutRect);
bool JpegLosslessTransformStream(TStream* SourceStream, TStream* DestStream, TIEJpegTransform Transform,
                                 bool GrayScale, TIEJpegCopyMarkers CopyMarkers, const TRect& CutRect);

namespace imageio::detail {
// The density unit of the JPEG at the stream's position (0 when it has no JFIF segment); the position
// is left as it was.
int32_t JfifDensityUnit(TStream* Stream);
// The steps after a JPEG read: IPTC from APP13, EXIF from the "Exif" APP1, and the resolution rules.
void JpegMetadataAfterRead(TIOParamsVals& IOParams, int32_t DensityUnit);
// Milliseconds an AVI frame lasts by its stream's rate and scale: trunc(1 / (rate / scale) * 1000), and 0
// when either is 0.
int32_t AVIFrameDelay(const AVISTREAMINFOA& Info);

// Test seam: when set, every file save of the component writes through the stream this returns for the
// temporary file's stream, so that a save can be made to fail part way.
extern std::function<std::unique_ptr<TStream>(TStream* File)> SaveStreamWrapper;
} // namespace imageio::detail
