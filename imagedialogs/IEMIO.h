// TDarurIdMIO, the multi-image input/output component: attached to a thumbnail view, it keeps one
// parameters object per image of the view, in the view's order, in step with the view's insertions,
// deletions and moves (the view reports each as its last operation inside its bitmap-change event). It
// reads every frame of a GIF file, every page of a TIFF file and every frame of an AVI file into the view
// and writes the view's images out as such a file. The attachment and the parameters are in IEMIO.cpp,
// reading and writing in IEMIO_files.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imagecore/iedefs.h"
#include "platform/rtl/Types.h"
#include "imageio/DarurIdIO.h"
#include "imageio/IOParamsVals.h"
#include "platform/vcl/Component.h"

class TIEView;
class TDarurIdMView;
class TFont;
class TStream;

class TDarurIdMIO : public TComponent {
  public:
    explicit TDarurIdMIO(TComponent* Owner);
    ~TDarurIdMIO() override;

    TIEView* GetAttachedMView() const;
    // Only a thumbnail view can be attached; anything else leaves the component without a view. The
    // list becomes as long as the view's count of images.
    void SetAttachedMView(TIEView* Value);

    // The parameters of image idx; nil outside the list.
    TIOParamsVals* GetParams(int32_t idx) const;
    int32_t GetParamsCount() const { return int32_t(fParams.size()); }

    // A copy of the parameters now at idx (of the last ones at or past the end, defaults for an empty
    // list) inserted at idx; then every object's image indices are set to its position.
    void InsertIOParam(int32_t idx);
    void RemoveIOParam(int32_t idx);
    // The parameters of an image moved from From to To go with it.
    void MoveIOParam(int32_t From, int32_t To);

    // --- reading and writing: the frames go in from max(the view's selected image, 0) on; each
    // operation clears the abort flag first, and a failure sets it (images read before stay) ----------
    // By the extension, in any case: ".gif", ".tif" or ".tiff", ".avi"; any other does nothing.
    void LoadFromFile(const std::string& FileName);
    // Writes a temporary file beside FileName and puts it in its place only when the whole file was
    // written; nothing without a view or without images.
    void SaveToFile(const std::string& FileName);
    void LoadFromFileGif(const std::string& FileName);
    void LoadFromStreamGif(TStream* Stream);
    // Loops for ever, with the frames' extent as logical screen.
    void SaveToFileGif(const std::string& FileName);
    void SaveToStreamGif(TStream* Stream);
    void LoadFromFileTIFF(const std::string& FileName);
    void LoadFromStreamTIFF(TStream* Stream);
    void SaveToFileTIFF(const std::string& FileName);
    void SaveToStreamTIFF(TStream* Stream);
    void LoadFromFileAVI(const std::string& FileName);
    // Frames at the rate of the first image's delay, through the compressor the user chooses in the
    // platform's dialog (cancelling it writes nothing). An image of another size than the first is
    // written as the last image of the first size. Raises "unable to create AVI file".
    void SaveToFileAVI(const std::string& FileName);

    // The save-parameters dialog for the parameters of image idx over the view's selected picture;
    // answers whether it closed with OK (False without a view or a selected picture). Afterwards the
    // image indices are renumbered and the view updated.
    bool DoPreviews(int32_t idx, TPreviewParams Pages);
    // Scanner pages, each inserted into the attached view with parameters of its own, from the selected
    // image on (after the last image when none is selected), 100 ms apart: Acquire takes the pages
    // modally and answers False when anything raises (True at once while a modeless scan is open);
    // AcquireOpen starts a modeless scan that ends with AcquireClose or the source's close request.
    // OnAcquireBitmap may take a page instead.
    bool Acquire();
    bool AcquireOpen();
    void AcquireClose();
    // The source the user chooses is selected; answers whether one was chosen (a cancel changes nothing).
    bool SelectAcquireSource();
    // IOParams comes with the page's values; the page's resolution is evened out with them (AutoAdjustDPI)
    // and IOParams then points at the new image's parameters, which take them.
    virtual void TWMultiCallBack(TIEBitmap* Bitmap, TIOParamsVals*& IOParams);
    virtual void TWCloseCallBack();
    bool GetAcquiring() const { return fAcquisition != nullptr; }

    // The attached view's Update and ImageChange.
    void Update();

    bool GetAborting() const { return fAborting; }
    void SetAborting(bool Value) { fAborting = Value; }
    bool GetAutoAdjustDPI() const { return fAutoAdjustDPI; }
    void SetAutoAdjustDPI(bool Value) { fAutoAdjustDPI = Value; }
    bool GetFilteredAdjustDPI() const { return fFilteredAdjustDPI; }
    void SetFilteredAdjustDPI(bool Value) { fFilteredAdjustDPI = Value; }
    TMsgLanguage GetMsgLanguage() const { return fMsgLanguage; }
    void SetMsgLanguage(TMsgLanguage Value) { fMsgLanguage = Value; }
    TFont* GetPreviewFont() const { return fPreviewFont.get(); }
    // Copies the font.
    void SetPreviewFont(TFont* Value);
    TIOPreviewsParams GetPreviewsParams() const { return fPreviewsParams; }
    void SetPreviewsParams(TIOPreviewsParams Value) { fPreviewsParams = Value; }
    // Nil while no scanner support is installed.
    TIETWainParams* GetTWainParams() const { return fTWainParams.get(); }

    TIEProgressEvent OnProgress;
    TIEAcquireBitmapEvent OnAcquireBitmap;

  protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    using TFrameReader = std::function<void(TIEBitmap* Bitmap, int32_t& Count, TIOParamsVals& Params,
                                            TProgressRec& Progress)>;
    using TFrameWriter = std::function<void(TStream* Stream, bool First, TIEBitmap* Bitmap,
                                            TIOParamsVals& Params, TProgressRec& Progress)>;
    void OnBitmapChange(TObject* Sender, bool Destroying);
    void Detach();
    void Renumber();
    void Progress(int32_t Done, int32_t Count);
    // Frames f = 0, 1, ... of the stream, each read from the stream's start, inserted from the
    // selected image on; Stored gives each image stored its delay (and background) from its parameters.
    void ReadFrames(TStream* Stream, TIEFileTypeCode FileType, const TFrameReader& Read,
                    const std::function<void(int32_t idx, const TIOParamsVals& Params)>& Stored);
    // Image idx of the view as the writers take it (1 or 24 bits); false, with the abort flag set, when
    // the view has no picture for it.
    bool CopyOut(int32_t idx, TIEBitmap& Bitmap);
    TSize WriteFrames(TStream* Stream, const TFrameWriter& Write);
    TSize WriteGifFrames(TStream* Stream);
    bool WriteAVI(const std::string& FileName);
    // Without a view or images nothing; else Save writes a temporary file beside FileName, which
    // replaces FileName when Save answers true and nothing was aborted. A stream error Save raises sets
    // the abort flag.
    void SaveReplacing(const std::string& FileName, const std::function<bool(const std::string& Temp)>& Save);
    // The rescaling that makes DpiX and DpiY agree, when AutoAdjustDPI is on.
    void AdjustDPI(TIEBitmap* Bitmap, TIOParamsVals& Params) const;
    // Where acquired pages go in: the selected image, else after the last one (0 without a view).
    int32_t AcquireInsertionIndex() const;

    TDarurIdMView* fMView = nullptr;
    int32_t fBitmapChangeHandle = -1;
    bool fAborting = false;
    TMsgLanguage fMsgLanguage = msSystem;
    std::unique_ptr<TFont> fPreviewFont;
    bool fAutoAdjustDPI = false;
    bool fFilteredAdjustDPI = false;
    std::vector<std::unique_ptr<TIOParamsVals>> fParams;
    std::shared_ptr<TIETWainParams> fTWainParams;
    int32_t fInsertionIndex = 0; // of the next acquired page
    TIEAcquisition fAcquisition = nullptr;
    TIOPreviewsParams fPreviewsParams;
};
