// The file-name edit: a single-line edit with a small button in its right end. TEditButton is the
// embedded speed button; TCustomComboEdit places it, binds Alt+Down to it and picks its glyph;
// TFileDirEdit adds dropped files and the dialog events; TFilenameEdit runs a file dialog seeded from
// the text and puts the chosen name back.
//
// Events on programmatic changes:
//   Text := s, FileName := s     OnChange when the text changes
//   a name chosen in the dialog  OnBeforeDialog, the dialog, OnAfterDialog, then OnChange
//   a cancelled dialog           OnBeforeDialog, OnAfterDialog (Action false); the text stays
//   the button clicked           OnButtonClick (before the dialog)
//   files dropped                OnDropFiles
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/FcCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

class EComboEditError : public Exception {
  public:
    using Exception::Exception;
};

enum TGlyphKind : uint8_t { gkCustom, gkDefault, gkDropDown, gkEllipsis };
enum TFileDialogKind : uint8_t { dkOpen, dkSave, dkOpenPicture, dkSavePicture };
using TExecOpenDialogEvent = std::function<void(TObject* Sender, std::string& Name, bool& Action)>;

class TEditButton : public TFcSpeedButton {
  public:
    explicit TEditButton(TComponent* AOwner);
    void Click() override;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  private:
    bool FNoAction = false; // swallows the next click (only while a drop-down list is shown: never here)
};

class TCustomComboEdit : public TCustomMaskEdit {
  public:
    explicit TCustomComboEdit(TComponent* AOwner);
    ~TCustomComboEdit() override;

    TEditButton* GetButton() const { return FButton; }
    TWinControl* GetButtonHolder() const { return FBtnControl; }
    int32_t GetButtonWidth() const { return FButton->GetWidth(); }
    void SetButtonWidth(int32_t Value);
    TBitmap* GetGlyph() const { return FButton->GetGlyph(); }
    void SetGlyph(TBitmap* Value);
    TFcNumGlyphs GetNumGlyphs() const { return FButton->GetNumGlyphs(); }
    void SetNumGlyphs(TFcNumGlyphs Value);
    TGlyphKind GetGlyphKind() const { return FGlyphKind; }
    void SetGlyphKind(TGlyphKind Value);
    const std::string& GetButtonHint() const { return FButton->GetHint(); }
    void SetButtonHint(const std::string& Value) { FButton->SetHint(Value); }
    TShortCut GetClickKey() const { return FClickKey; }
    void SetClickKey(TShortCut Value) { FClickKey = Value; }
    // Typing is possible only with DirectInput on and ReadOnly off; cut and paste likewise.
    bool GetDirectInput() const { return FDirectInput; }
    void SetDirectInput(bool Value);
    // The combination's own read-only flag (it hides the edit's): no typing and no button.
    bool GetReadOnly() const { return FComboReadOnly; }
    void SetReadOnly(bool Value);
    void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
    // The smallest height the edit's font allows.
    int32_t MinHeight();
    // The glyph of gkEllipsis for a button of the given width (three 2 x 2 dots, monochrome).
    static std::unique_ptr<TBitmap> EllipsisGlyph(int32_t ButtonWidth);

    TNotifyEvent OnButtonClick;

  protected:
    // The glyph of gkDefault (not owned); null here.
    virtual TBitmap* DefaultGlyph() { return nullptr; }
    virtual void DoButtonClick();
    void ButtonPressed();
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoEnter() override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void RebuildGlyph();
    void PlaceButton();

    TEditButton* FButton = nullptr;
    TWinControl* FBtnControl = nullptr;
    TShortCut FClickKey = scAlt | VK_DOWN;
    bool FComboReadOnly = false;
    bool FDirectInput = true;
    TGlyphKind FGlyphKind = gkCustom;
    int32_t FDefNumGlyphs = 1;
};

class TFileDirEdit : public TCustomComboEdit {
  public:
    explicit TFileDirEdit(TComponent* AOwner);
    // On: files dropped from the desktop are taken (the first, or all with multiple names).
    bool GetAcceptFiles() const { return FAcceptFiles; }
    void SetAcceptFiles(bool Value);
    // The dropped names, as a drop hands them over (tests use it as the drop itself).
    void DropFiles(const std::vector<std::string>& Files) override;
    virtual std::string GetLongName() = 0;
    virtual std::string GetShortName() = 0;

    TNotifyEvent OnDropFiles;
    TExecOpenDialogEvent OnBeforeDialog;
    TExecOpenDialogEvent OnAfterDialog;

  protected:
    TBitmap* DefaultGlyph() override;
    virtual void BeforeDialog(std::string& Name, bool& Action);
    virtual void AfterDialog(std::string& Name, bool& Action);
    virtual void AcceptDroppedName(const std::string& Name) = 0;
    virtual void ClearDroppedNames() {}
    bool FMultipleNames = false;

  private:
    bool FAcceptFiles = false;
};

class TFilenameEdit : public TFileDirEdit {
  public:
    explicit TFilenameEdit(TComponent* AOwner);

    // The text when a file of that name exists; otherwise the first token of the text read as a command
    // line (quotes dropped, nothing after the first unquoted blank).
    std::string ReadFileName();
    // Raises EComboEditError "Invalid file name - %s" for a name that is no valid file name; otherwise
    // the text becomes Value (in double quotes when it holds a blank) and the dropped names are cleared.
    void WriteFileName(const std::string& Value);
    std::string GetFileName() { return ReadFileName(); }
    void SetFileName(const std::string& Value) { WriteFileName(Value); }
    void WriteFilter(const std::string& Value) { FDialog->SetFilter(Value); }
    std::string GetLongName() override;
    std::string GetShortName() override;

    TOpenDialog* GetDialog() const { return FDialog; }
    TFileDialogKind GetDialogKind() const { return FDialogKind; }
    void SetDialogKind(TFileDialogKind Value);
    const std::string& GetFilter() const { return FDialog->GetFilter(); }
    void SetFilter(const std::string& Value) { FDialog->SetFilter(Value); }
    int32_t GetFilterIndex() const { return FDialog->GetFilterIndex(); }
    void SetFilterIndex(int32_t Value) { FDialog->SetFilterIndex(Value); }
    const std::string& GetDefaultExt() const { return FDialog->GetDefaultExt(); }
    void SetDefaultExt(const std::string& Value) { FDialog->SetDefaultExt(Value); }
    const std::string& GetInitialDir() const { return FDialog->GetInitialDir(); }
    void SetInitialDir(const std::string& Value) { FDialog->SetInitialDir(Value); }
    const std::string& GetDialogTitle() const { return FDialog->GetTitle(); }
    void SetDialogTitle(const std::string& Value) { FDialog->SetTitle(Value); }
    TFileEditStyle GetFileEditStyle() const { return FDialog->GetFileEditStyle(); }
    void SetFileEditStyle(TFileEditStyle Value) { FDialog->SetFileEditStyle(Value); }
    TStrings* GetHistoryList() const { return FDialog->GetHistoryList(); }
    void SetHistoryList(const TStrings* Value) { FDialog->SetHistoryList(Value); }
    TOpenOptions GetDialogOptions() const { return FDialog->GetOptions(); }
    void SetDialogOptions(TOpenOptions Value);

  protected:
    void DoButtonClick() override;
    void AcceptDroppedName(const std::string& Name) override;
    void ClearDroppedNames() override;

  private:
    void CreateDialogOfKind(TFileDialogKind Kind);
    TOpenDialog* FDialog = nullptr;
    TFileDialogKind FDialogKind = dkOpen;
};

// "FEDITBMP": the file edits' default glyph, a 14 x 12 open folder on fuchsia, made on first use and
// kept for the life of the program.
TBitmap* FileEditGlyph();
