// The image library's open and save dialogs over the platform's file dialog: the filter built from the
// format registry (formats with a reader for opening, with a writer for saving, then AVI and an appended
// filter), the chosen names, the live events of the open dialog, and the save dialog's parameter pages
// ("Advanced"), its backup of the parameters restored on cancel and the extension that follows the chosen
// file type. Beside the file list the open dialog shows a preview panel (IEOpenSaveDlg_preview.cpp): the
// picture, or every frame of a multi-frame file in a frame strip, with its size, colours, resolution,
// file type, file size and memory need.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imagecore/iedefs.h"
#include "imageio/DarurIdIO.h"
#include "imageio/iedialogslots.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Dialogs.h"

class TButton;
class TCheckBox;
class TComboBox;
class TDarurIdMIO;
class TDarurIdMView;
class TDarurIdView;
class TLabel;
class TPanel;
class TProgressBar;
class TSpeedButton;

enum TIEDBorderStyle : uint8_t { iepsDefault, iepsCropped, iepsCropShadow };

// The part every image file dialog shares: the language of its own words, the help context and the
// show and close events.
class TIECommonDialog : public TComponent {
  public:
    explicit TIECommonDialog(TComponent* AOwner);

    virtual bool Execute() = 0;

    TMsgLanguage GetMsgLanguage() const { return FMsgLanguage; }
    void SetMsgLanguage(TMsgLanguage Value) { FMsgLanguage = Value; }
    // Kept for layouts that set it; it changes nothing.
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value) { FCtl3D = Value; }
    // The dialog's Help button (ofShowHelp) shows this topic through the application; 0: nothing.
    int32_t GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int32_t Value) { FHelpContext = Value; }
    bool GetShowPlacesBar() const { return FShowPlacesBar; }
    void SetShowPlacesBar(bool Value) { FShowPlacesBar = Value; }
    // Off: the information panel below the file list is left out, and with it the picture labels.
    bool GetExtendedDialog() const { return FExtendedDialog; }
    void SetExtendedDialog(bool Value) { FExtendedDialog = Value; }

    TNotifyEvent OnClose;
    TNotifyEvent OnShow;

  protected:
    virtual void DoClose();
    virtual void DoShow();
    void HelpRequested();

  private:
    TMsgLanguage FMsgLanguage = msSystem;
    bool FCtl3D = true;
    int32_t FHelpContext = 0;
    bool FShowPlacesBar = true;
    bool FExtendedDialog = true;
};

class TOpenDarurIdDialog : public TIECommonDialog {
  public:
    explicit TOpenDarurIdDialog(TComponent* AOwner);
    ~TOpenDarurIdDialog() override;

    // Shows the dialog modally (rebuilding the filter first when AutoSetFilter is on); true when the
    // user chose a file, which FileName and Files then hold.
    bool Execute() override;
    // The filter of every registry format this dialog can handle, "All graphics" first for opening.
    std::string BuildStrFilter();

    const std::string& GetFilter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }
    // While the dialog is open, the file type in use.
    int32_t GetFilterIndex() const;
    void SetFilterIndex(int32_t Value) { FFilterIndex = Value; }
    bool GetAutoSetFilter() const { return FAutoSetFilter; }
    void SetAutoSetFilter(bool Value) { FAutoSetFilter = Value; }
    const std::string& GetInitialDir() const { return FInitialDir; }
    // Stored without one trailing delimiter, except for the root folder itself.
    void SetInitialDir(const std::string& Value);
    // While the dialog is open, the full path of the file it names (the selection or the typed name).
    std::string GetFileName() const;
    void SetFileName(const std::string& Value) { FFileName = Value; }
    // While the dialog is open, the name field's text; else FileName.
    std::string GetFileName2() const;
    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    const std::string& GetDefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
    TOpenOptions GetOptions() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }
    TStrings* GetFiles() const { return FFiles.get(); }
    TStrings* GetHistoryList() const { return FHistoryList.get(); }
    void SetHistoryList(const TStrings* Value) { FHistoryList->Assign(Value); }
    const std::string& GetAppendedFilter() const { return FAppendedFilter; }
    void SetAppendedFilter(const std::string& Value) { FAppendedFilter = Value; }

    // The pattern half of the filter entry in use ("*.jpg;*.jpeg;*.jpe").
    std::string CurrentFilterPattern() const;
    // The file area's rectangle in the open dialog (its whole client area for an old-style dialog);
    // empty while closed.
    virtual TRect GetStaticRect() const;

    // --- the preview panel ---------------------------------------------------------------------------
    // Multi-frame GIF and AVI files play at once, and the play button is hidden.
    bool GetAlwaysAnimate() const { return FAlwaysAnimate; }
    void SetAlwaysAnimate(bool Value) { FAlwaysAnimate = Value; }
    bool GetAutoAdjustDPI() const { return FAutoAdjustDPI; }
    void SetAutoAdjustDPI(bool Value) { FAutoAdjustDPI = Value; }
    bool GetFilteredAdjustDPI() const { return FFilteredAdjustDPI; }
    void SetFilteredAdjustDPI(bool Value) { FFilteredAdjustDPI = Value; }
    TIEDBorderStyle GetPreviewBorderStyle() const { return FPreviewBorderStyle; }
    void SetPreviewBorderStyle(TIEDBorderStyle Value);
    TResampleFilter GetZoomFilter() const;
    void SetZoomFilter(TResampleFilter Value);
    // The zoom list's entry applied to the preview view: "Fit" fits, the others are percentages.
    virtual void SetZoom();
    // The five information lines from the parameters; nil empties them.
    void ShowIOParams(TIOParamsVals* Params);

    // The panel's handlers.
    void PreviewClick(TObject* Sender);
    void PlayClick(TObject* Sender);
    void PreviewKeyPress(TObject* Sender, char& Key);
    void ZoomComboChange(TObject* Sender);
    void DarurIdIOProgress(TObject* Sender, int32_t per);
    void ImageSelect(TObject* Sender, int32_t idx);
    void DoCheckPreview(TObject* Sender);

    // The panel's controls and components, owned by the dialog.
    TPanel* InfoPanel;
    TLabel* InfoLabel1;
    TLabel* InfoLabel2;
    TButton* AdvancedButton;
    TCheckBox* PreviewCheck;
    TPanel* PicturePanel;
    TLabel* PicLabel1;
    TLabel* PicLabel2;
    TLabel* PicLabel3;
    TComboBox* ZoomCombo;
    TSpeedButton* PreviewButton;
    TSpeedButton* PlayButton;
    TDarurIdView* DarurIdView;
    TDarurIdIO* DarurIdIO;
    TDarurIdMView* DarurIdMView;
    TDarurIdMIO* DarurIdMIO;
    TProgressBar* ProgressBar;

    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnFolderChange;
    TNotifyEvent OnTypeChange;
    std::function<void(TObject* Sender, bool& CanClose)> OnCanClose;

  protected:
    virtual bool IsSaveDialog() const { return false; }
    // Runs the platform's dialog with this dialog's settings and template; true when confirmed.
    bool DoExecute();
    // The accept button: the chosen names in Files while OnCanClose answers.
    bool CanClose();
    virtual bool DoCanClose();
    virtual void DoSelectionChange();
    virtual void DoFolderChange();
    virtual void DoTypeChange();
    void DoShow() override;
    void DoClose() override;

    // Set by Execute: the layout around the file area, and whether the panel previews.
    const TFileDialogTemplate* FTemplate = nullptr;
    bool FPreviewFlag = true;
    // The platform's dialog while it is open.
    TOpenDialog* FDialog = nullptr;

  private:
    void CreatePanel();
    // The file type chosen in the open dialog.
    void TypeChanged();
    void GetFileNames();
    // Each false when nothing could be read of the file.
    bool PreviewFile(const std::string& FileName);
    bool PreviewSingle(const std::string& FileName);
    bool PreviewFrames(const std::string& FileName, const std::string& Ext);
    void EmptyPreview();

    std::string FFilter;
    int32_t FFilterIndex = 1;
    int32_t FFilterIndexInUse = 1;
    bool FAutoSetFilter = true;
    std::string FInitialDir;
    std::string FFileName;
    std::string FTitle;
    std::string FDefaultExt;
    TOpenOptions FOptions{ofHideReadOnly};
    std::unique_ptr<TStringList> FFiles;
    std::unique_ptr<TStringList> FHistoryList;
    std::string FAppendedFilter;
    bool FAlwaysAnimate = false;
    bool FAutoAdjustDPI = false;
    bool FFilteredAdjustDPI = false;
    TIEDBorderStyle FPreviewBorderStyle = iepsDefault;
    bool FBusy = false;
    int64_t FFileSize = 0;
    int32_t FFrames = 1;
};

enum TSaveDialogExOptionsItem : uint8_t { sdShowPreview, sdShowAdvanced };
using TSaveDialogExOptions = Set<TSaveDialogExOptionsItem>;

class TSaveDarurIdDialog : public TOpenDarurIdDialog {
  public:
    explicit TSaveDarurIdDialog(TComponent* AOwner);
    ~TSaveDarurIdDialog() override;

    // As the open dialog; a cancel undoes parameter changes made through "Advanced", and a name
    // without an extension gets the first one of the chosen file type. Attached to a multi-image
    // component without frames it answers False without showing.
    bool Execute() override;
    // The "Advanced" button: the parameters dialog of the pages the file name's extension chooses.
    void DoAdvanced(TObject* Sender = nullptr);
    // The name (the name field while open) cut before its first "." with the first extension of the
    // chosen file type.
    virtual void SetFileNameExt();

    TSaveDialogExOptions GetExOptions() const { return FExOptions; }
    void SetExOptions(TSaveDialogExOptions Value) { FExOptions = Value; }
    TComponent* GetAttachedDarurIdIO() const { return FAttached; }
    // An input/output or multi-image component; anything else (nil included) leaves the attachment.
    void SetAttachedDarurIdIO(TComponent* Value);

  protected:
    bool IsSaveDialog() const override { return true; }
    void DoTypeChange() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    // The parameters the dialog works on: the component's, or those of the multi-image component's
    // frame 0; nil without an attachment or frames.
    TIOParamsVals* AttachedParams() const;

    TSaveDialogExOptions FExOptions{sdShowPreview, sdShowAdvanced};
    TComponent* FAttached = nullptr;
    std::unique_ptr<TIOParamsVals> FBackup;
};

// The parameter pages for a file name's extension (lower case, leading "." ignored); GIF only while the
// GIF coder is installed.
TPreviewParams IEPreviewPagesForExtension(const std::string& Extension);
// The first extension of a filter pattern, from its first "." to its first ";" (".jpg" of
// "*.jpg;*.jpeg"); empty when it has none.
std::string IEFirstPatternExtension(const std::string& Pattern);
// The information lines' number forms: a byte count from 1024 on in whole Kb ("35156 Kb"), else in
// bytes ("59 bytes"); the colour count of a depth ("2", "16777216", "2^48").
std::string IEByteCountStr(int64_t Bytes);
std::string IEColorCountStr(int32_t BitsPerSample, int32_t SamplesPerPixel);

// The dialog of the input/output component's ExecuteOpenDialog (Save false) and ExecuteSaveDialog: owned
// by IO (the save dialog also attached to it), with the settings and the cropped-shadow preview border;
// the caller frees it.
TOpenDarurIdDialog* IENewFileDialog(TDarurIdIO* IO, bool Save, const TIEFileDialogSettings& Settings);
// Runs that dialog and frees it: the chosen file, or "" when cancelled.
std::string IEExecuteFileDialog(TDarurIdIO* IO, bool Save, const TIEFileDialogSettings& Settings);
