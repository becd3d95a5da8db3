// The file-name edit: the button's placement and glyph kinds, the keyboard short cut, dropped files and
// the file dialog run.
#include "controls/ToolEdit.h"

#include <algorithm>

#include "controls/FcCommon.h"
#include "controls/FcUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"

namespace {

// 'k' black, 'y' yellow, 'o' olive, 'w' white, '.' fuchsia (transparent).
constexpr const char* kFolder[] = {
    "..............", "..kkkk........", ".kyyyyk.......", "kyyyyyykkkkkk.",
    "kywwwwwwwwwwk.", "kywkkkkkkkkkkk", "kywkyyyyyyyyyk", "kykyyyyyyyyyk.",
    "kkyyyyyyyyyk..", "kkyyyyyyyyk...", "kkkkkkkkkkk...", "..............",
};

// Any letter outside the four listed falls to fuchsia, the transparent colour of the glyph.
TColor FolderColour(char ch) {
    switch (ch) {
    case 'k':
        return clBlack;
    case 'y':
        return clYellow;
    case 'o':
        return clOlive;
    case 'w':
        return clWhite;
    default:
        return clFuchsia;
    }
}

// The down arrow of a combo box's button: a 7 x 4 triangle on fuchsia.
std::unique_ptr<TBitmap> ComboArrowGlyph() {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(11, 6);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, 11, 6));
    // Row r (drawn at y = r + 1) spans x = 2 + r up to 8 - r, so the rows hold 7, 5, 3 and 1 black
    // pixels and narrow downward inside the 11 x 6 bitmap.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t x = 2 + row; x < 9 - row; ++x)
            c->SetPixels(x, 1 + row, clBlack);
    return b;
}

std::string Quoted(const std::string& Name) {
    // Quotes are added only when the name holds a blank and does not already start with a quote.
    // So C:\My Files\a.txt becomes "C:\My Files\a.txt", while a.txt and an already quoted name
    // come back unchanged.
    return Name.find(' ') != std::string::npos && (Name.empty() || Name[0] != '"') ? "\"" + Name + "\""
                                                                                   : Name;
}

TOpenDialog* NewDialogOfKind(TFileDialogKind Kind, TComponent* Owner) {
    // dkOpen and any kind not listed give a plain open dialog. All the kinds are returned as
    // TOpenDialog, the base they share, and Owner owns the result.
    switch (Kind) {
    case dkSave:
        return new TSaveDialog(Owner);
    case dkOpenPicture:
        return new TOpenPictureDialog(Owner);
    case dkSavePicture:
        return new TSavePictureDialog(Owner);
    default:
        return new TOpenDialog(Owner);
    }
}

} // namespace

TBitmap* FileEditGlyph() {
    // Built once on the first call (a function-local static) and then shared; callers get a
    // pointer they do not own.
    static std::unique_ptr<TBitmap> glyph = [] {
        auto b = std::make_unique<TBitmap>();
        b->SetPixelFormat(pf4bit);
        b->SetSize(14, 12);
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 14; ++x)
                b->GetCanvas()->SetPixels(x, y, FolderColour(kFolder[y][x]));
        return b;
    }();
    return glyph.get();
}

// --- TEditButton -------------------------------------------------------------------------------------

TEditButton::TEditButton(TComponent* AOwner) : TFcSpeedButton(AOwner) {
    // csReplicatable and ParentShowHint make the button take part in its parent's replication and
    // follow the parent's hint setting.
    FControlStyle += csReplicatable;
    SetParentShowHint(true);
}

// Two lines down the left edge join the button to the edit's text area (not while pressed).
void TEditButton::Paint() {
    TFcSpeedButton::Paint();
    // The base paint runs first; the two lines are drawn over its left edge and are skipped while
    // the face is down.
    if (GetFaceState() == bfsDown) return;
    TCanvas* c = GetCanvas();
    c->GetPen()->SetColor(clBtnFace);
    c->MoveTo(0, 0);
    c->LineTo(0, FHeight - 1);
    c->GetPen()->SetColor(clBtnHighlight);
    c->MoveTo(1, 1);
    c->LineTo(1, FHeight - 2);
}

void TEditButton::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (Button == mbLeft) {
        // A left press first moves focus to the owning edit, when the owner is a combo edit that
        // takes Tab focus and is not yet focused; any other owner makes the cast null and only the
        // base handling runs.
        auto* edit = dynamic_cast<TCustomComboEdit*>(GetOwner());
        if (edit && edit->GetTabStop() && edit->CanFocus() && !edit->Focused()) edit->SetFocus();
    }
    TFcSpeedButton::MouseDown(Button, Shift, X, Y);
}

void TEditButton::Click() {
    // FNoAction swallows exactly one click and then resets, so the click after it goes through.
    if (FNoAction) {
        FNoAction = false;
        return;
    }
    TFcSpeedButton::Click();
}

// --- TCustomComboEdit --------------------------------------------------------------------------------

TCustomComboEdit::TCustomComboEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
    FControlStyle += csCaptureMouse;
    // The speed button lives inside the windowed holder FBtnControl, which PlaceButton moves. The
    // button must exist before SetHeight, because SetHeight reaches SetBounds and PlaceButton,
    // which read FButton.
    FBtnControl = new TWinControl(this);
    FBtnControl->SetBounds(0, 0, 21, 17);
    FBtnControl->SetParent(this);
    FButton = new TEditButton(this);
    FButton->SetBounds(0, 0, 21, 17);
    FButton->SetParent(FBtnControl);
    FButton->OnClick = [this](TObject*) { ButtonPressed(); };
    SetHeight(21);
    PlaceButton();
}

// The click handler set in the constructor captures this, so it is cleared before the edit goes
// away.
TCustomComboEdit::~TCustomComboEdit() { FButton->OnClick = nullptr; }

// The system font is the framework's default (8 points), as a form's controls start with it.
int32_t TCustomComboEdit::MinHeight() {
    TBitmap scratch(1, 1);
    TCanvas* c = scratch.GetCanvas();
    const int32_t system = c->TextHeight("0");
    c->SetFont(FFont.get());
    // Example: text heights of 13 and 16 with a one-pixel SM_CYBORDER give min(13, 16) + 4 + 1 =
    // 18.
    return std::min(system, c->TextHeight("0")) + 4 * GetSystemMetrics(SM_CYBORDER) + 1;
}

void TCustomComboEdit::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    // While FBtnControl is still null, before the constructor has made it, the height floor and
    // the button placement are both skipped.
    if (FBtnControl) AHeight = std::max(AHeight, MinHeight());
    TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FBtnControl) PlaceButton();
}

// In the edit's client area, inside its two-pixel sunken frame (our edit's window includes the frame, so
// the client origin lies at 2, 2): (width - w - 4, 0, w, height - 4) with a single border.
void TCustomComboEdit::PlaceButton() {
    const int32_t w = FButton->GetWidth();
    const bool framed = GetBorderStyle() == bsSingle;
    const int32_t inset = framed ? 2 : 0;
    // Example with a single border, FWidth 100, FHeight 21 and w 21: Rect(77, 2, 98, 19), a 21 x
    // 17 holder, which matches the constructor's initial size.
    const TRect r = framed ? Rect(FWidth - w - 4 + inset, inset, FWidth - 4 + inset, FHeight - 4 + inset)
                           : Rect(FWidth - w, 0, FWidth, FHeight);
    FBtnControl->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    FButton->SetBounds(0, 0, w, r.Height());
    // The right text margin keeps typed text clear of the button plus two pixels; a hidden holder
    // frees the whole width.
    SetTextMargins(0, FBtnControl->GetVisible() ? FBtnControl->GetWidth() + 2 : 0);
}

void TCustomComboEdit::SetButtonWidth(int32_t Value) {
    if (Value == FButton->GetWidth()) return;
    // A width of 0 or 1 hides the holder. A width not narrower than the known client width is
    // refused; a client width of 0 means it is not yet known, and then any width is taken.
    FBtnControl->SetVisible(Value > 1);
    if (Value >= GetClientWidth() && GetClientWidth() > 0) return;
    FButton->SetWidth(Value);
    PlaceButton();
    // The glyph is rebuilt after placement, since the ellipsis glyph is sized from the new button
    // width.
    RebuildGlyph();
}

void TCustomComboEdit::SetGlyph(TBitmap* Value) {
    FButton->SetGlyph(Value);
    // Marking the glyph custom stops RebuildGlyph from replacing it.
    FGlyphKind = gkCustom;
}

void TCustomComboEdit::SetNumGlyphs(TFcNumGlyphs Value) {
    // Drop-down and ellipsis glyphs are single images and the default kind uses FDefNumGlyphs, so
    // only a custom glyph takes Value.
    if (FGlyphKind == gkDropDown || FGlyphKind == gkEllipsis)
        Value = 1;
    else if (FGlyphKind == gkDefault)
        Value = FDefNumGlyphs;
    FButton->SetNumGlyphs(Value);
}

void TCustomComboEdit::SetGlyphKind(TGlyphKind Value) {
    if (Value == FGlyphKind) return;
    FGlyphKind = Value;
    RebuildGlyph();
    TBitmap* glyph = FButton->GetGlyph();
    // The default kind widens the button to one glyph's width plus 6, never narrowing it. Example:
    // the 14-pixel folder with one glyph asks for max(20, 21) = 21, which equals the current
    // width, so nothing changes.
    if (Value == gkDefault && glyph && !glyph->GetEmpty())
        SetButtonWidth(
            std::max(glyph->GetWidth() / std::max(FButton->GetNumGlyphs(), 1) + 6, FButton->GetWidth()));
    else if (Value == gkDropDown)
        SetButtonWidth(GetSystemMetrics(SM_CXVSCROLL));
}

std::unique_ptr<TBitmap> TCustomComboEdit::EllipsisGlyph(int32_t ButtonWidth) {
    // Example with ButtonWidth 21: w = 15, gap = clamp(4, 1, 3) = 3 and x = (15 - 6 - 6) / 2 = 1,
    // so the dots start at 1, 6 and 11, each 2 pixels wide on rows 1 and 2.
    const int32_t w = std::max(1, ButtonWidth - 6);
    auto b = std::make_unique<TBitmap>();
    b->SetMonochrome(true);
    b->SetSize(w, 4);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, w, 4));
    const int32_t gap = std::clamp((w - 6) / 2, 1, 3);
    const int32_t x = (w - 6 - 2 * gap) / 2;
    c->GetBrush()->SetColor(clBlack);
    for (int32_t dot : {x, x + 2 + gap, x + 4 + 2 * gap})
        c->FillRect(Rect(dot, 1, dot + 2, 3));
    return b;
}

void TCustomComboEdit::RebuildGlyph() {
    switch (FGlyphKind) {
    case gkDefault:
        // When DefaultGlyph yields null, as in this class, the button keeps whatever glyph it had.
        if (TBitmap* g = DefaultGlyph()) FButton->SetGlyph(g);
        FButton->SetNumGlyphs(FDefNumGlyphs);
        break;
    case gkDropDown:
        FButton->SetGlyph(ComboArrowGlyph().get());
        FButton->SetNumGlyphs(1);
        break;
    case gkEllipsis:
        FButton->SetGlyph(EllipsisGlyph(FButton->GetWidth()).get());
        FButton->SetNumGlyphs(1);
        break;
    case gkCustom:
        // A custom glyph is left untouched.
        break;
    }
}

void TCustomComboEdit::SetDirectInput(bool Value) {
    // The inner edit is read-only unless direct input is on and the combination is not read-only;
    // both setters recompute this from the two flags.
    SetEditReadOnly(!Value || FComboReadOnly);
    FDirectInput = Value;
}

void TCustomComboEdit::SetReadOnly(bool Value) {
    if (Value == FComboReadOnly) return;
    FComboReadOnly = Value;
    SetEditReadOnly(Value || !FDirectInput);
}

void TCustomComboEdit::ButtonPressed() {
    // A read-only combination ignores both the button and the click key.
    if (!FComboReadOnly) DoButtonClick();
}

void TCustomComboEdit::DoButtonClick() {
    if (OnButtonClick) OnButtonClick(this);
}

void TCustomComboEdit::KeyDown(uint16_t& Key, TShiftState Shift) {
    // The base handler runs first and may consume the key by zeroing it. A button of zero width
    // turns the short cut off, and a matched key is zeroed so it goes no further.
    TCustomMaskEdit::KeyDown(Key, Shift);
    if (Key != 0 && ShortCut(Key, Shift) == FClickKey && FButton->GetWidth() > 0) {
        ButtonPressed();
        Key = 0;
    }
}

// Enter and Escape reach the form as dialog keys first; Enter then goes no further.
void TCustomComboEdit::KeyPress(char& Key) {
    if (Key == '\r' || Key == 27) {
        if (TCustomForm* form = GetParentForm(this))
            form->Perform(CM_DIALOGKEY, Key == '\r' ? VK_RETURN : VK_ESCAPE, 0);
        if (Key == '\r') {
            TCustomMaskEdit::KeyPress(Key);
            Key = 0;
            return;
        }
    }
    TCustomMaskEdit::KeyPress(Key);
}

void TCustomComboEdit::DoEnter() {
    // Text is selected on entry only when focus did not come with a mouse press and typing is
    // allowed.
    if (GetAutoSelect() && !FMouseEntering && FDirectInput) SelectAll();
    TWinControl::DoEnter();
}

void TCustomComboEdit::CMEnabledChanged(TMessage& Message) {
    TCustomMaskEdit::CMEnabledChanged(Message);
    // The button follows the edit's enabled state.
    FButton->SetEnabled(FEnabled);
}

void TCustomComboEdit::CMFontChanged(TMessage& Message) {
    TCustomMaskEdit::CMFontChanged(Message);
    // Re-applying the current bounds re-runs the height floor against the new font and re-places
    // the button.
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

// --- TFileDirEdit ------------------------------------------------------------------------------------

TFileDirEdit::TFileDirEdit(TComponent* AOwner) : TCustomComboEdit(AOwner) { SetGlyphKind(gkDefault); }

TBitmap* TFileDirEdit::DefaultGlyph() { return FileEditGlyph(); }

void TFileDirEdit::SetAcceptFiles(bool Value) {
    FAcceptFiles = Value;
    // The flag and the control's drop registration change together.
    SetDropTarget(Value);
}

void TFileDirEdit::DropFiles(const std::vector<std::string>& Files) {
    // Earlier names are cleared before a new drop. Each name is cut to 255 characters, and without
    // multiple names only the first is taken. OnDropFiles fires even for an empty list.
    if (!Files.empty()) {
        ClearDroppedNames();
        for (const std::string& f : Files) {
            AcceptDroppedName(f.substr(0, 255));
            if (!FMultipleNames) break;
        }
    }
    if (OnDropFiles) OnDropFiles(this);
}

void TFileDirEdit::BeforeDialog(std::string& Name, bool& Action) {
    // Name and Action are passed by reference, so a handler can change the name or veto the step;
    // AfterDialog works the same way.
    if (OnBeforeDialog) OnBeforeDialog(this, Name, Action);
}

void TFileDirEdit::AfterDialog(std::string& Name, bool& Action) {
    if (OnAfterDialog) OnAfterDialog(this, Name, Action);
}

// --- TFilenameEdit -----------------------------------------------------------------------------------

TFilenameEdit::TFilenameEdit(TComponent* AOwner) : TFileDirEdit(AOwner) { CreateDialogOfKind(dkOpen); }

void TFilenameEdit::CreateDialogOfKind(TFileDialogKind Kind) {
    TOpenDialog* d = NewDialogOfKind(Kind, this);
    // The first call sets defaults. Later calls copy every setting, including the Files list, into
    // the new dialog before freeing the old one, so switching kind keeps the configuration.
    if (!FDialog) {
        d->SetTitle("Browse");
        d->SetFilter("All files (*.*)|*.*");
        d->SetOptions({ofHideReadOnly});
    } else {
        d->SetDefaultExt(FDialog->GetDefaultExt());
        d->SetFileEditStyle(FDialog->GetFileEditStyle());
        d->SetFileName(FDialog->GetFileName());
        d->SetFilter(FDialog->GetFilter());
        d->SetFilterIndex(FDialog->GetFilterIndex());
        d->SetInitialDir(FDialog->GetInitialDir());
        d->SetHistoryList(FDialog->GetHistoryList());
        d->GetFiles()->Assign(FDialog->GetFiles());
        d->SetOptions(FDialog->GetOptions());
        d->SetTitle(FDialog->GetTitle());
        FDialog->Free();
    }
    FDialog = d;
    FDialogKind = Kind;
}

void TFilenameEdit::SetDialogKind(TFileDialogKind Value) {
    if (Value != FDialogKind) CreateDialogOfKind(Value);
}

void TFilenameEdit::SetDialogOptions(TOpenOptions Value) {
    if (Value == FDialog->GetOptions()) return;
    FDialog->SetOptions(Value);
    // Multiple names follow ofAllowMultiSelect; turning it off discards names collected from
    // earlier drops.
    FMultipleNames = Value.contains(ofAllowMultiSelect);
    if (!FMultipleNames) ClearDroppedNames();
}

std::string TFilenameEdit::ReadFileName() {
    const std::string& text = GetText();
    if (FileExists(text)) return text;
    std::string first, rest;
    // Example: a text of "C:\Program Files\app.exe" -x that names no file yields the quoted path
    // without its quotes.
    SplitProgramAndArgs(text, first, rest);
    return first;
}

void TFilenameEdit::WriteFileName(const std::string& Value) {
    if (!Value.empty()) {
        std::string name = Value, rest;
        // When Value is not an existing file, only its first token is checked. An invalid name
        // throws before the text changes; an empty Value skips the check and clears the text.
        if (!FileExists(Value)) SplitProgramAndArgs(Value, name, rest);
        if (!IsValidFileName(name)) throw EComboEditError(Format("Invalid file name - %s", Value));
    }
    SetText(Quoted(Value));
    ClearDroppedNames();
}

std::string TFilenameEdit::GetLongName() { return GetLongFileName(ReadFileName()); }
std::string TFilenameEdit::GetShortName() { return GetShortFileName(ReadFileName()); }

void TFilenameEdit::AcceptDroppedName(const std::string& Name) {
    if (!FMultipleNames) {
        WriteFileName(Name);
        return;
    }
    // The first of several names becomes the text through WriteFileName, which clears Files, and
    // every name is then added. Adding before the write would lose the first name.
    if (FDialog->GetFiles()->GetCount() == 0) WriteFileName(Name);
    FDialog->GetFiles()->Add(Name);
}

void TFilenameEdit::ClearDroppedNames() { FDialog->GetFiles()->Clear(); }

void TFilenameEdit::DoButtonClick() {
    // OnButtonClick fires before anything else, and the name is read from the text after it has
    // run.
    TFileDirEdit::DoButtonClick();
    std::string name = ReadFileName();
    bool action = true;
    BeforeDialog(name, action);
    if (!action) return;
    try {
        if (IsValidFileName(name)) {
            const std::string dir = ExtractFilePath(name);
            if (!dir.empty() && FolderExists(dir)) FDialog->SetInitialDir(dir);
            const std::string file = ExtractFileName(name);
            // A name without a valid file part, such as C:\Temp\, still seeds the initial folder
            // but leaves the dialog's file name empty.
            if (file.empty() || !IsValidFileName(file)) name.clear();
            FDialog->SetFileName(name);
        }
    } catch (const Exception&) {
        // A name that cannot seed the dialog leaves it as it was; the dialog still runs.
    }
    // Action now means that the user confirmed the dialog; the focus returns to the edit before
    // the AfterDialog handler runs.
    action = FDialog->Execute();
    if (action) name = FDialog->GetFileName();
    if (CanFocus() && GetShowing()) SetFocus();
    AfterDialog(name, action);
    if (!action) return;
    // SetText is used rather than WriteFileName, so there is no validity check and the dropped
    // names stay.
    SetText(Quoted(name));
    // The next run starts in the chosen file's folder. The folder comes from the dialog, so an
    // AfterDialog change to name does not move it.
    FDialog->SetInitialDir(ExtractFilePath(FDialog->GetFileName()));
}
