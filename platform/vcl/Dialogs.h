// Message dialogs (MessageDlg, ShowMessage) and the open and save file dialogs, shown through Qt's
// non-native file dialog. Tests answer them through platform/qt/TestHooks.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;

    // "caption|patterns|caption|patterns", patterns separated by ';'.
    const std::string& GetFilter() const { return FFilter; }
    void SetFilter(const std::string& Value) { FFilter = Value; }
    int32_t GetFilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int32_t Value) { FFilterIndex = Value; }
    const std::string& GetDefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const std::string& Value) { FDefaultExt = Value; }
    const std::string& GetTitle() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    const std::string& GetInitialDir() const { return FInitialDir; }
    void SetInitialDir(const std::string& Value) { FInitialDir = Value; }
    const std::string& GetFileName() const { return FFileName; }
    void SetFileName(const std::string& Value) { FFileName = Value; }
    TStrings* GetFiles() const { return FFiles.get(); }
    TOpenOptions GetOptions() const { return FOptions; }
    void SetOptions(TOpenOptions Value) { FOptions = Value; }

    // Shows the dialog; true when the user accepted. FileName, Files and FilterIndex then hold the
    // choice; a name without an extension gets DefaultExt.
    virtual bool Execute();

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    virtual bool IsSaveDialog() const { return false; }

private:
    std::string FFilter;
    int32_t FFilterIndex = 1;
    std::string FDefaultExt;
    std::string FTitle;
    std::string FInitialDir;
    std::string FFileName;
    std::unique_ptr<TStringList> FFiles;
    TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool IsSaveDialog() const override { return true; }
};

namespace platform::detail {
// Splits a dialog filter into (caption, patterns) pairs; a trailing caption without patterns is dropped.
std::vector<std::pair<std::string, std::string>> ParseDialogFilter(const std::string& Filter);
}  // namespace platform::detail

// The colour and font dialogs over Qt's. Execute shows the dialog and returns true when the user
// confirmed; Color and Font then hold the choice, and stay as they were otherwise. Tests script the
// answers through platform/qt/TestHooks.h.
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

// The video compression dialog of the video file service, for the streams of a file being written:
// "Full Frames (Uncompressed)" or "Motion JPEG" with a quality from 0 to 100, starting from the first
// options record. OK fills every record (type "vids", the handler "DIB " or "MJPG", the quality on the
// service's scale, 0 to ICQUALITY_HIGH) and answers TRUE; Cancel answers FALSE and leaves them as they
// were. Tests script it through platform/qt/TestHooks.h.
struct AVICOMPRESSOPTIONS;
struct IAVIStream;
BOOL AVISaveOptions(HWND Wnd, UINT Flags, int32_t Streams, IAVIStream** StreamList,
                    AVICOMPRESSOPTIONS** Options);

class TComboBox;
class TLabel;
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
