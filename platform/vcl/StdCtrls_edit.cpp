// TCustomEdit and TCustomComboBox over their native widgets: the framework keeps the text and the
// items, the widget shows them, and what the user does comes back as the framework's messages and events.
#include <algorithm>
#include <cctype>

#include "platform/qt/QtControls.h"
#include "platform/qt/QtHost.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// The part shared by both controls: keys and focus reach the control as window messages.
struct NativeKeys : platform::qt::NativeClient {
    // Both clients hold a plain pointer to the control that owns them and reach it through
    // MainWndProc, so the control must outlive every call the widget makes.
    explicit NativeKeys(TWinControl* c) : c(c) {}
    // What the user changed comes from a widget's signal: an exception of a handler is shown here and
    // never travels back into Qt.
    template <typename F>
    static void Guard(F&& Handler) {
        platform::detail::GuardDispatch(std::forward<F>(Handler));
    }
    TWinControl* c;
    // The character a WM_CHAR dispatch left behind: NativeChar seeds it with the typed byte, then
    // KeyPressMessage overwrites it with what the OnKeyPress handlers made of it, 0 when they
    // swallowed it.
    char lastChar = 0;
    // Points at the edit's FMouseEntering; it stays null for the combo box, so focus changes there
    // record nothing.
    bool* mouseEntering = nullptr;

    bool NativeKeyDown(uint16_t Key, uint32_t Shift) override {
        // With Alt held the key goes as WM_SYSKEYDOWN, otherwise as WM_KEYDOWN; a nonzero
        // window-procedure result becomes true for the widget.
        const uint32_t msg = Shift & platform::qt::kAlt ? WM_SYSKEYDOWN : WM_KEYDOWN;
        return c->MainWndProc(msg, Key, platform::detail::KeyDataOf(Shift)) != 0;
    }
    void NativeKeyUp(uint16_t Key, uint32_t Shift) override {
        c->MainWndProc(Shift & platform::qt::kAlt ? WM_SYSKEYUP : WM_KEYUP, Key,
                       platform::detail::KeyDataOf(Shift));
    }
    // Characters outside ASCII go to the widget unseen by OnKeyPress.
    bool NativeChar(std::string& Utf8) override {
        // Only single-byte characters are dispatched; a multi-byte UTF-8 sequence returns false
        // untouched and the widget handles it alone.
        if (Utf8.size() != 1) return false;
        lastChar = Utf8[0];
        // A nonzero result means the handler chain answered the character, so it is reported as
        // consumed.
        if (c->MainWndProc(WM_CHAR, static_cast<unsigned char>(Utf8[0]), 1) != 0) return true;
        // The handlers cleared the character, so it is consumed as well.
        if (lastChar == 0) return true;
        // Otherwise the widget gets the possibly changed character: 'a' comes back as 'A' when the
        // edit's CharCase is ecUpperCase.
        Utf8 = std::string(1, lastChar);
        return false;
    }
    void NativeFocus(bool Gained, bool ByMouse) override {
        // Set only around the dispatch, so DoEnter can tell focus from a mouse click apart from
        // keyboard focus; it is reset straight after.
        if (mouseEntering) *mouseEntering = Gained && ByMouse;
        c->MainWndProc(Gained ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0);
        if (mouseEntering) *mouseEntering = false;
    }
};

// WM_CHAR through OnKeyPress, keeping the character the handlers left (0: swallowed).
bool KeyPressMessage(TMessage& Message, char& Last, const std::function<bool(char&)>& press) {
    // Every message but WM_CHAR returns false and goes on to the caller's next step.
    if (Message.Msg != WM_CHAR) return false;
    char ch = static_cast<char>(Message.WParam);
    // Result 1 tells NativeChar the character was answered; Last receives the character as the
    // handlers left it, so a handler that sets it to 0 swallows it.
    Message.Result = press(ch) ? 1 : 0;
    Last = ch;
    return true;
}

// What every native control answers alike: it wants arrows and characters, and its widget goes with
// its window. True when the message is answered.
template <typename Peer> bool PeerMessage(TMessage& Message, std::unique_ptr<Peer>& P) {
    if (Message.Msg == WM_GETDLGCODE) {
        // Arrow keys and characters stay with the control instead of moving dialog focus.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    }
    // The widget is freed when the window goes, but false is returned so the base Dispatch still
    // handles WM_DESTROY.
    if (Message.Msg == WM_DESTROY) P.reset();
    return false;
}

} // namespace

// --- TCustomEdit -------------------------------------------------------------------------------------

struct TCustomEdit::Client : NativeKeys {
    // Edits record in FMouseEntering whether focus came from a click; DoEnter reads it.
    Client(TCustomEdit* e) : NativeKeys(e), edit(e) { mouseEntering = &e->FMouseEntering; }
    TCustomEdit* edit;
    // The user's text change runs UserChanged inside Guard, so a throwing OnChange stays on this
    // side of Qt.
    void NativeChanged() override { Guard([this] { edit->UserChanged(); }); }
    void NativeDropFiles(const std::vector<std::string>& Files) override {
        Guard([&] { edit->DropFiles(Files); });
    }
};

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner), FClient(std::make_unique<Client>(this)) {
    // Defaults: 121 by 21 pixels, a tab stop, painted in the window colour instead of the
    // parent's.
    SetBounds(0, 0, 121, 21);
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
}

// The widget is released in the body, so it is gone before the client it was given is destroyed
// with the members.
TCustomEdit::~TCustomEdit() { FPeer.reset(); }

void TCustomEdit::CreateHandle() {
    TWinControl::CreateHandle();
    // The widget needs the host window the base CreateHandle made, so it is built afterwards; then
    // every property stored while there was no widget is pushed into it.
    FPeer = std::make_unique<platform::qt::EditPeer>(FHost.get(), FClient.get());
    platform::detail::ApplyLook(FPeer.get(), this);
    FPeer->SetText(FText);
    // Either flag makes the widget read-only: ReadOnly false with EditReadOnly true still gives a
    // read-only widget.
    FPeer->SetReadOnly(FReadOnly || FEditReadOnly);
    FPeer->SetMaxLength(FMaxLength);
    FPeer->SetPasswordChar(FPasswordChar);
    FPeer->SetFrame(FBorderStyle == bsSingle);
    FPeer->SetAlignment(FEditAlignment);
    FPeer->SetTextMargins(FMarginLeft, 0, FMarginRight, 0);
    // The selection kept in FSelStart and FSelLength while there was no widget is applied after
    // the text it indexes.
    FPeer->SetSelection(FSelStart, FSelLength);
    FPeer->SetAcceptFiles(FDropTarget);
}

void TCustomEdit::SetDropTarget(bool On) {
    FDropTarget = On;
    if (FPeer) FPeer->SetAcceptFiles(On);
}

void TCustomEdit::Dispatch(TMessage& Message) {
    // Order matters: dialog code and WM_DESTROY first, then WM_CHAR through OnKeyPress, then
    // everything else to the base class.
    if (PeerMessage(Message, FPeer)) return;
    if (KeyPressMessage(Message, FClient->lastChar, [this](char& ch) {
            // The case changes before DoKeyPress, so OnKeyPress sees, and may alter, the converted
            // character.
            if (FCharCase == ecUpperCase)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (FCharCase == ecLowerCase)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return DoKeyPress(ch);
        }))
        return;
    TWinControl::Dispatch(Message);
}

void TCustomEdit::DoEnter() {
    // AutoSelect selects all only for keyboard focus; a click that gave the focus keeps the caret
    // where it landed.
    if (FAutoSelect && !FMouseEntering && FPeer) FPeer->SelectAll();
    TWinControl::DoEnter();
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
    TWinControl::CMFontChanged(Message);
    platform::detail::ApplyLook(FPeer.get(), this);
}

void TCustomEdit::CMColorChanged(TMessage& Message) {
    TWinControl::CMColorChanged(Message);
    platform::detail::ApplyLook(FPeer.get(), this);
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

void TCustomEdit::UserChanged() {
    // The widget's text becomes the stored text; Modified is set only here, for the user's
    // changes, never by SetText.
    FText = FPeer->Text();
    FModified = true;
    // CM_TEXTCHANGED goes out before OnChange runs.
    Perform(CM_TEXTCHANGED, 0, 0);
    Change();
}

void TCustomEdit::SetText(const std::string& Value) {
    // The same text again does nothing and fires no OnChange.
    if (Value == FText) return;
    TWinControl::SetText(Value);
    if (FPeer) FPeer->SetText(Value);
    // The stored selection collapses to the start, and a programmatic change fires OnChange just
    // as a typed one does.
    FSelStart = FSelLength = 0;
    Change();
}

void TCustomEdit::SetMaxLength(int32_t Value) {
    // Negative lengths are stored as 0.
    FMaxLength = std::max(Value, 0);
    if (FPeer) FPeer->SetMaxLength(FMaxLength);
}

void TCustomEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    if (FPeer) FPeer->SetReadOnly(FReadOnly || FEditReadOnly);
}

void TCustomEdit::SetEditReadOnly(bool Value) {
    FEditReadOnly = Value;
    if (FPeer) FPeer->SetReadOnly(FReadOnly || FEditReadOnly);
}

void TCustomEdit::SetPasswordChar(char Value) {
    FPasswordChar = Value;
    if (FPeer) FPeer->SetPasswordChar(Value);
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (Value == FCharCase) return;
    FCharCase = Value;
    // ecNormal leaves the text as it is; the other cases convert it once, so "Ab1" becomes "AB1"
    // for ecUpperCase, and SetText skips it when nothing changed.
    if (Value == ecNormal) return;
    std::string t = FText;
    for (char& ch : t)
        ch = static_cast<char>(Value == ecUpperCase ? std::toupper(static_cast<unsigned char>(ch))
                                                    : std::tolower(static_cast<unsigned char>(ch)));
    SetText(t);
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    FBorderStyle = Value;
    if (FPeer) FPeer->SetFrame(Value == bsSingle);
}

void TCustomEdit::SetAlignment(TAlignment Value) {
    FEditAlignment = Value;
    if (FPeer) FPeer->SetAlignment(Value);
}

void TCustomEdit::SetTextMargins(int32_t Left, int32_t Right) {
    FMarginLeft = Left;
    FMarginRight = Right;
    if (FPeer) FPeer->SetTextMargins(Left, 0, Right, 0);
}

// With a widget, the widget's selection is returned; the fields only hold the selection until a
// widget exists.
int32_t TCustomEdit::GetSelStart() const { return FPeer ? FPeer->SelStart() : FSelStart; }
int32_t TCustomEdit::GetSelLength() const { return FPeer ? FPeer->SelLength() : FSelLength; }

void TCustomEdit::SetSelStart(int32_t Value) {
    // The start stays inside the text and the selection collapses: Value 10 on "abc" gives start
    // 3, length 0.
    FSelStart = std::clamp(Value, 0, static_cast<int32_t>(FText.size()));
    FSelLength = 0;
    if (FPeer) FPeer->SetSelection(FSelStart, 0);
}

void TCustomEdit::SetSelLength(int32_t Value) {
    // The current start is read back first, so changing the length keeps the caret the user
    // placed; only a negative length is raised, to 0.
    FSelStart = GetSelStart();
    FSelLength = std::max(Value, 0);
    if (FPeer) FPeer->SetSelection(FSelStart, FSelLength);
}

std::string TCustomEdit::GetSelText() const {
    if (FPeer) return FPeer->SelText();
    // Without a widget the start is held to the text's length so substr cannot throw, and substr
    // shortens the length itself: "hello" with start 3, length 10 gives "lo".
    const size_t start = std::min<size_t>(static_cast<size_t>(FSelStart), FText.size());
    return FText.substr(start, static_cast<size_t>(FSelLength));
}

void TCustomEdit::SetSelText(const std::string& Value) {
    // Replacing the selection needs the widget, so the window is created first.
    HandleNeeded();
    FPeer->ReplaceSelection(Value);
}

// Without a widget the whole text is stored as the selection, and CreateHandle applies it later.
void TCustomEdit::SelectAll() {
    if (FPeer)
        FPeer->SelectAll();
    else
        FSelStart = 0, FSelLength = static_cast<int32_t>(FText.size());
}

// Clipboard and undo work only through the widget and do nothing without one; GetCanUndo is then
// false.
void TCustomEdit::CutToClipboard() {
    if (FPeer) FPeer->CutToClipboard();
}

void TCustomEdit::CopyToClipboard() {
    if (FPeer) FPeer->CopyToClipboard();
}

void TCustomEdit::PasteFromClipboard() {
    if (FPeer) FPeer->PasteFromClipboard();
}

void TCustomEdit::Undo() {
    if (FPeer) FPeer->Undo();
}

bool TCustomEdit::GetCanUndo() const { return FPeer && FPeer->CanUndo(); }

// --- TCustomComboBox ---------------------------------------------------------------------------------

struct TCustomComboBox::Client : NativeKeys {
    Client(TCustomComboBox* b) : NativeKeys(b), box(b) {}
    TCustomComboBox* box;

    // FText is taken from the widget before Guard, so it is current even when OnChange throws.
    void NativeChanged() override {
        box->FText = box->FPeer->Text();
        Guard([this] { box->Change(); });
    }
    void NativeSelect(int32_t Index) override {
        box->FItemIndex = Index;
        // An index outside the list, such as -1 for no item, gives empty text.
        box->FText = Index >= 0 && Index < box->FItems->GetCount() ? box->FItems->Get(Index) : std::string();
        Guard([this] {
            // OnChange runs before OnSelect.
            box->Change();
            box->Select();
        });
    }
    void NativeDropDown(bool Open) override {
        // Opening picks OnDropDown and closing picks OnCloseUp; an unassigned event is skipped.
        TNotifyEvent& e = Open ? box->OnDropDown : box->OnCloseUp;
        if (e) Guard([&] { e(box); });
    }
};

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FClient(std::make_unique<Client>(this)), FItems(std::make_unique<TStringList>()) {
    SetBounds(0, 0, 145, 21);
    FTabStop = true;
    FParentColor = false;
    FColor = clWindow;
    // Any change to the item list, from any caller, brings the index, the text and the widget back
    // in line through ItemsChanged.
    FItems->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomComboBox::~TCustomComboBox() {
    FPeer.reset();
    // After the widget is gone the list's change event is cleared, so the list no longer calls
    // back into this box.
    FItems->OnChange = nullptr;
}

TStrings* TCustomComboBox::GetItems() const { return FItems.get(); }
void TCustomComboBox::SetItems(TStrings* Value) { FItems->Assign(Value); }

void TCustomComboBox::ItemsChanged() {
    // An index past the end falls back to -1: index 4 becomes -1 when the list shrinks to 3 items.
    if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
    // A drop-down list's text always follows its chosen item; the editable styles keep what was
    // typed.
    if (FStyle == csDropDownList) FText = FItemIndex >= 0 ? FItems->Get(FItemIndex) : std::string();
    // Without a widget only the stored state is corrected, and CreateHandle pushes it later.
    if (!FPeer) return;
    std::vector<std::string> items;
    for (int32_t i = 0; i < FItems->GetCount(); ++i)
        items.push_back(FItems->Get(i));
    FPeer->SetItems(items);
    FPeer->SetItemIndex(FItemIndex);
    // The whole list is replaced, then the index is set, and for the editable styles the stored
    // text is written back last.
    if (FStyle != csDropDownList) FPeer->SetText(FText);
}

void TCustomComboBox::CreateHandle() {
    TWinControl::CreateHandle();
    // The widget is editable for every style except csDropDownList.
    FPeer = std::make_unique<platform::qt::ComboPeer>(FHost.get(), FClient.get(), FStyle != csDropDownList);
    platform::detail::ApplyLook(FPeer.get(), this);
    FPeer->SetDropDownCount(FDropDownCount);
    // ItemsChanged pushes the items, the index and the text into the new widget.
    ItemsChanged();
}

void TCustomComboBox::Dispatch(TMessage& Message) {
    if (PeerMessage(Message, FPeer)) return;
    // Unlike the edit, the combo box changes no case before OnKeyPress.
    if (KeyPressMessage(Message, FClient->lastChar, [this](char& ch) { return DoKeyPress(ch); })) return;
    TWinControl::Dispatch(Message);
}

void TCustomComboBox::CMFontChanged(TMessage& Message) {
    TWinControl::CMFontChanged(Message);
    platform::detail::ApplyLook(FPeer.get(), this);
}

void TCustomComboBox::CMColorChanged(TMessage& Message) {
    TWinControl::CMColorChanged(Message);
    platform::detail::ApplyLook(FPeer.get(), this);
}

int32_t TCustomComboBox::GetItemIndex() const { return FItemIndex; }

void TCustomComboBox::SetItemIndex(int32_t Value) {
    // Anything below -1 or past the last item becomes -1: 7 with 3 items gives -1.
    if (Value < -1 || Value >= FItems->GetCount()) Value = -1;
    FItemIndex = Value;
    // With -1, a drop-down list shows no text and an editable box keeps its typed text.
    FText = Value >= 0 ? FItems->Get(Value) : (FStyle == csDropDownList ? std::string() : FText);
    if (FPeer) FPeer->SetItemIndex(Value);
    if (FPeer && FStyle != csDropDownList) FPeer->SetText(FText);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    if (FPeer) {
        // A live widget changes whether it can be edited in place, and ItemsChanged then fits the
        // text to the new style; without a widget the style waits for CreateHandle.
        FPeer->SetEditable(Value != csDropDownList);
        ItemsChanged();
    }
}

void TCustomComboBox::SetDropDownCount(int32_t Value) {
    FDropDownCount = Value;
    if (FPeer) FPeer->SetDropDownCount(Value);
}

bool TCustomComboBox::GetDroppedDown() const { return FPeer && FPeer->DroppedDown(); }

void TCustomComboBox::SetDroppedDown(bool Value) {
    HandleNeeded();
    FPeer->SetDroppedDown(Value);
}

bool TCustomComboBox::GetSorted() const { return FItems->GetSorted(); }
void TCustomComboBox::SetSorted(bool Value) { FItems->SetSorted(Value); }

// In a drop-down list the text is always the chosen item's.
void TCustomComboBox::SetText(const std::string& Value) {
    if (FStyle == csDropDownList) {
        // Text that is not in the list gives index -1 and so empty text.
        SetItemIndex(FItems->IndexOf(Value));
        return;
    }
    // The editable styles store any text, and no OnChange is fired here.
    FText = Value;
    if (FPeer) FPeer->SetText(Value);
}

void TCustomComboBox::Clear() {
    // Clearing the list already runs ItemsChanged; the index, and for the editable styles the
    // text, are then reset explicitly.
    FItems->Clear();
    SetItemIndex(-1);
    if (FStyle != csDropDownList) SetText("");
}

void TCustomComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
    if (OnSelect) OnSelect(this);
}
