// The image library's open and save dialogs over the framework's file dialog: the filter built from the
// format registry (formats with a reader for opening, with a writer for saving, then AVI and an appended
// filter), the chosen names, and the save dialog's parameter pages ("Advanced"), its backup of the
// parameters restored on cancel and the extension that follows the chosen file type. The preview panel
// beside the file list comes with the thumbnail view.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imagecore/iedefs.h"
#include "imageio/DarurIdIO.h"
#include "imageio/iedialogslots.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Dialogs.h"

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
    int32_t GetHelpContext() const { return FHelpContext; }
    void SetHelpContext(int32_t Value) { FHelpContext = Value; }
    bool GetShowPlacesBar() const { return FShowPlacesBar; }
    void SetShowPlacesBar(bool Value) { FShowPlacesBar = Value; }
    bool GetExtendedDialog() const { return FExtendedDialog; }
    void SetExtendedDialog(bool Value) { FExtendedDialog = Value; }

    TNotifyEvent OnClose;
    TNotifyEvent OnShow;

  protected:
    virtual void DoClose();
    virtual void DoShow();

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
    int32_t GetFilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int32_t Value) { FFilterIndex = Value; }
    bool GetAutoSetFilter() const { return FAutoSetFilter; }
    void SetAutoSetFilter(bool Value) { FAutoSetFilter = Value; }
    const std::string& GetInitialDir() const { return FInitialDir; }
    // Stored without one trailing delimiter, except for the root folder itself.
    void SetInitialDir(const std::string& Value);
    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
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
    // The preview panel's settings, kept for when it is shown.
    bool GetAlwaysAnimate() const { return FAlwaysAnimate; }
    void SetAlwaysAnimate(bool Value) { FAlwaysAnimate = Value; }
    bool GetAutoAdjustDPI() const { return FAutoAdjustDPI; }
    void SetAutoAdjustDPI(bool Value) { FAutoAdjustDPI = Value; }
    bool GetFilteredAdjustDPI() const { return FFilteredAdjustDPI; }
    void SetFilteredAdjustDPI(bool Value) { FFilteredAdjustDPI = Value; }
    TIEDBorderStyle GetPreviewBorderStyle() const { return FPreviewBorderStyle; }
    void SetPreviewBorderStyle(TIEDBorderStyle Value) { FPreviewBorderStyle = Value; }

    // The pattern half of the filter entry in use ("*.jpg;*.jpeg;*.jpe").
    std::string CurrentFilterPattern() const;

    TNotifyEvent OnTypeChange;

  protected:
    virtual bool IsSaveDialog() const { return false; }
    // Runs the framework's dialog with this dialog's settings; true when confirmed.
    bool DoExecute();
    virtual void DoTypeChange();

  private:
    std::string FFilter;
    int32_t FFilterIndex = 1;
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
};

enum TSaveDialogExOptionsItem : uint8_t { sdShowPreview, sdShowAdvanced };
using TSaveDialogExOptions = Set<TSaveDialogExOptionsItem>;

class TSaveDarurIdDialog : public TOpenDarurIdDialog {
  public:
    explicit TSaveDarurIdDialog(TComponent* AOwner);
    ~TSaveDarurIdDialog() override;

    // As the open dialog; a cancel undoes parameter changes made through "Advanced", and a name
    // without an extension gets the first one of the chosen file type.
    bool Execute() override;
    // The "Advanced" button: the parameters dialog of the pages the file name's extension chooses.
    void DoAdvanced();
    // The file name cut before its first "." with the first extension of the chosen file type.
    void SetFileNameExt();

    TSaveDialogExOptions GetExOptions() const { return FExOptions; }
    void SetExOptions(TSaveDialogExOptions Value) { FExOptions = Value; }
    TDarurIdIO* GetAttachedDarurIdIO() const { return FAttachedDarurIdIO; }
    // Anything but an input/output component leaves the attachment as it was.
    void SetAttachedDarurIdIO(TComponent* Value);

  protected:
    bool IsSaveDialog() const override { return true; }
    void DoTypeChange() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    TSaveDialogExOptions FExOptions{sdShowPreview, sdShowAdvanced};
    TDarurIdIO* FAttachedDarurIdIO = nullptr;
    std::unique_ptr<TIOParamsVals> FBackup;
};

// The parameter pages for a file name's extension (lower case, leading "." ignored); GIF only while the
// GIF coder is installed.
TPreviewParams IEPreviewPagesForExtension(const std::string& Extension);
// The first extension of a filter pattern, from its first "." to its first ";" (".jpg" of
// "*.jpg;*.jpeg"); empty when it has none.
std::string IEFirstPatternExtension(const std::string& Pattern);

// The dialog of the input/output component's ExecuteOpenDialog (Save false) and ExecuteSaveDialog: owned
// by IO (the save dialog also attached to it), with the settings and the cropped-shadow preview border;
// the caller frees it.
TOpenDarurIdDialog* IENewFileDialog(TDarurIdIO* IO, bool Save, const TIEFileDialogSettings& Settings);
// Runs that dialog and frees it: the chosen file, or "" when cancelled.
std::string IEExecuteFileDialog(TDarurIdIO* IO, bool Save, const TIEFileDialogSettings& Settings);
