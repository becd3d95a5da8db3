// Message dialogs (MessageDlg, ShowMessage), the open and save file dialogs (a form of ours around Qt's
// non-native file dialog), the colour, font and video compression dialogs. Tests answer them through
// platform/vcl/TestHooks.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/QtDialogs.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = Set<TMsgDlgBtn>;
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// Caption by type ("Warning", "Error", "Information", "Confirmation"; the application title for
// mtCustom); buttons in the order of TMsgDlgBtn; the default is OK, else Yes, else the first; Escape
// answers Cancel, else No, else OK. Returns the modal result of the button.
TModalResult MessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx);
void ShowMessage(const std::string& Msg);

enum TOpenOption : uint8_t {
    ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
    ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
    ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
    ofEnableIncludeNotify, ofEnableSizing,
};
using TOpenOptions = Set<TOpenOption>;
// The name field: a plain edit, or an edit with a drop-down list of the history entries.
enum TFileEditStyle : uint8_t { fsEdit, fsComboBox };

// A caller's layout around the file area, in dialog units of its font (a horizontal unit is a quarter of
// the font's average character width, a vertical one an eighth of its height): the whole dialog and the
// place of the file area within it. The dialog keeps the room the layout gives beside and below the
// file area for the caller's own controls.
struct TFileDialogTemplate {
    int32_t Width = 0, Height = 0;
    TRect FileArea;
    std::string FontName;
    int32_t FontSize = 8;
};

namespace platform::detail {
class TFileDialogForm;
}

// The open file dialog: a form of the framework around the platform's file area, shown modally. While it
// is open (from OnShow to OnClose) the dialog window can parent the caller's controls, and the selection,
// the folder, the file type and the accept button are reported as they happen. Tests drive it through
// platform/vcl/TestHooks.h (a scripted answer, or steps run on the shown dialog).
//
// Events, all raised while the dialog window exists:
//   shown                        OnShow (after the window is built, before it is visible)
//   the list's current item      OnSelectionChange
//   another folder listed        OnFolderChange
//   a file type chosen           OnTypeChange
//   accept button                OnCanClose with the names in Files (false keeps the dialog open)
//   Help button (ofShowHelp)     OnHelp
//   the dialog ends              OnClose
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;

    // "caption|patterns|caption|patterns", patterns separated by ';'.
    const std::string& GetFilter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }
    // The stored index; while the dialog is open, the file type in use.
    int32_t GetFilterIndex() const;
    void SetFilterIndex(int32_t Value) { FFilterIndex = Value; }
    const std::string& GetDefaultExt() const { return FDefaultExt; }
    // Without its leading dot; while the dialog is open it applies to names typed from then on.
    void SetDefaultExt(const std::string& Value);
    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    const std::string& GetInitialDir() const { return FInitialDir; }
    void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    TStrings* GetFiles() const { return FFiles.get(); }
    TOpenOptions GetOptions() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }
    TFileEditStyle GetFileEditStyle() const { return FFileEditStyle; }
    void SetFileEditStyle(TFileEditStyle Value) { FFileEditStyle = Value; }
    // The names the name field's list offers with fsComboBox, in order.
    TStrings* GetHistoryList() const { return FHistoryList.get(); }
    void SetHistoryList(const TStrings* Value) { FHistoryList->Assign(Value); }
    // The list of places beside the files.
    bool GetShowPlacesBar() const { return FShowPlacesBar; }
    void SetShowPlacesBar(bool Value) { FShowPlacesBar = Value; }
    // Null (the default) for the file area alone; the template must outlive Execute.
    const TFileDialogTemplate* GetTemplate() const { return FTemplate; }
    void SetTemplate(const TFileDialogTemplate* Value) { FTemplate = Value; }

    // Shows the dialog; true when the user accepted. FileName, Files and FilterIndex then hold the
    // choice; a name without an extension gets DefaultExt (an open dialog only when the name as typed
    // is no file).
    virtual bool Execute();

    // --- while the dialog is open (nil, empty or "" otherwise) --------------------------------------
    // The dialog window, which can parent the caller's controls until OnClose.
    TWinControl* GetDialogWindow() const;
    // The file area's rectangle in the dialog window's client area.
    TRect GetFileAreaRect() const;
    // The full path of the file the name field names (the list's current item when it names none).
    std::string GetCurrentPath() const;
    // The name field, read and written.
    std::string GetNameText() const;
    void SetNameText(const std::string& Value);

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;
    TNotifyEvent OnSelectionChange;
    TNotifyEvent OnFolderChange;
    TNotifyEvent OnTypeChange;
    std::function<void(TObject* Sender, bool& CanClose)> OnCanClose;
    TNotifyEvent OnHelp;

protected:
    virtual bool IsSaveDialog() const { return false; }
    // Raise OnShow, OnClose and OnSelectionChange; a descendant adds what its own controls do then.
    virtual void DoShow();
    virtual void DoClose();
    virtual void DoSelectionChange();

private:
    friend class platform::detail::TFileDialogForm;
    platform::qt::FileDialogRequest Request() const;
    // The accepted names with the default extension where they need it.
    std::vector<std::string> WithDefaultExt(const std::vector<std::string>& Files) const;
    // The accept button: the overwrite question and OnCanClose; true when the dialog closes.
    bool Accept(const std::vector<std::string>& Files);
    void TakeFiles(const std::vector<std::string>& Files);

    std::string FFilter;
    int32_t FFilterIndex = 1;
    std::string FDefaultExt;
    std::string FTitle;
    std::string FInitialDir;
    std::string FFileName;
    std::unique_ptr<TStringList> FFiles;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
    TFileEditStyle FFileEditStyle = fsEdit;
    std::unique_ptr<TStringList> FHistoryList;
    bool FShowPlacesBar = true;
    const TFileDialogTemplate* FTemplate = nullptr;
    platform::detail::TFileDialogForm* FForm = nullptr;
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool IsSaveDialog() const override { return true; }
};

class TImage;
class TLabel;
class TPanel;
class TSpeedButton;

// The open dialog with a picture panel beside the file area: the selected file read through TPicture
// (every registered class), shrunk to fit and centred, with its size ("W x H") above it, "(None)" when no
// readable picture is selected, and a button that shows the picture at full size in a window of its own.
// The filter starts as TPicture::GraphicFilter().
class TOpenPictureDialog : public TOpenDialog {
  public:
    explicit TOpenPictureDialog(TComponent* AOwner);

    // The preview button: a modal window as large as the picture (within the screen), closed with Esc.
    void PreviewClick(TObject* Sender);

    // The panel's controls, owned by the dialog; they sit in the dialog window while it is open.
    TPanel* PicturePanel;
    TLabel* PictureLabel;
    TSpeedButton* PreviewButton;
    TPanel* PaintPanel;
    TImage* ImageCtrl;

  protected:
    void DoShow() override;
    void DoClose() override;
    void DoSelectionChange() override;

  private:
    void ShowPicture(const std::string& FileName);
};

// The save dialog with the same picture panel.
class TSavePictureDialog : public TOpenPictureDialog {
  public:
    using TOpenPictureDialog::TOpenPictureDialog;

  protected:
    bool IsSaveDialog() const override { return true; }
};

namespace platform::detail {
// Splits a dialog filter into (caption, patterns) pairs; a trailing caption without patterns is dropped.
std::vector<std::pair<std::string, std::string>> ParseDialogFilter(const std::string& Filter);
}  // namespace platform::detail

// The colour and font dialogs over Qt's. Execute shows the dialog and returns true when the user
// confirmed; Color and Font then hold the choice, and stay as they were otherwise. Tests script the
// answers through platform/vcl/TestHooks.h.
enum TColorDialogOption : uint8_t { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = Set<TColorDialogOption>;

class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* AOwner);
    ~TColorDialog() override;
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TStrings* GetCustomColors() const { return FCustomColors.get(); }
    TColorDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TColorDialogOptions Value) { FOptions = Value; }
    bool Execute();

private:
    TColor FColor = clBlack;
    std::unique_ptr<TStringList> FCustomColors;
    TColorDialogOptions FOptions;
};

enum TFontDialogOption : uint8_t { fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
                                   fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel,
                                   fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton };
using TFontDialogOptions = Set<TFontDialogOption>;

// The chosen face, size and style replace the font's; its colour stays (Qt's font dialog has none).
class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* AOwner);
    ~TFontDialog() override;
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TFontDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TFontDialogOptions Value) { FOptions = Value; }
    bool Execute();

private:
    std::unique_ptr<TFont> FFont;
    TFontDialogOptions FOptions{fdEffects};
};

// The printer setup dialog over Qt's page setup: Execute shows the process's Printer() settings (its
// printer, the PDF printer's paper, the orientation) and, when the user confirms, changes that printer
// and returns true. Tests script the answer through platform/vcl/TestHooks.h.
class TPrinterSetupDialog : public TComponent {
  public:
    using TComponent::TComponent;
    bool Execute();
};

// The video compression dialog of the video file service, for the streams of a file being written:
// "Full Frames (Uncompressed)" or "Motion JPEG" with a quality from 0 to 100, starting from the first
// options record. OK fills every record (type "vids", the handler "DIB " or "MJPG", the quality on the
// service's scale, 0 to ICQUALITY_HIGH) and answers TRUE; Cancel answers FALSE and leaves them as they
// were. Tests script it through platform/vcl/TestHooks.h.
struct AVICOMPRESSOPTIONS;
struct IAVIStream;
BOOL AVISaveOptions(HWND Wnd, UINT Flags, int32_t Streams, IAVIStream** StreamList,
                    AVICOMPRESSOPTIONS** Options);

class TComboBox;
class TTrackBar;
class TButton;

namespace platform::detail {
// The form behind AVISaveOptions: a list of the two compressors and the quality's track bar, which only
// Motion JPEG uses.
class TCompressionForm : public TForm {
  public:
    TCompressionForm(TComponent* AOwner, uint32_t Handler, int32_t Quality);
    uint32_t GetHandler() const;
    int32_t GetQuality() const;

    TComboBox* ComboCompressor;
    TLabel* LabelQuality;
    TTrackBar* TrackQuality;
    TButton* ButtonOK;
    TButton* ButtonCancel;

  private:
    void CompressorChange(TObject* Sender);
    void QualityChange(TObject* Sender);
};
} // namespace platform::detail
