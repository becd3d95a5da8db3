// The standard controls: labels, edits, combo boxes, push buttons, check boxes, radio buttons and group
// boxes. Edits and combo boxes are native Qt widgets inside their window (platform/qt/QtControls.h);
// the framework keeps their text and items. Buttons, check boxes, radio buttons, group boxes and labels
// are drawn by us in the classic look.
//
// Events on programmatic changes, as the framework raises them:
//   TLabel.Caption, Font, Alignment, ...     no event (a repaint; AutoSize resizes the label)
//   TEdit.Text := s                          OnChange when the text differs (and for typing, paste, cut)
//   TEdit.SelStart, SelLength, SelText       SelText raises OnChange (it edits the text); the others none
//   TEdit.ReadOnly, MaxLength, PasswordChar  no event
//   TComboBox.ItemIndex := i                 no event
//   TComboBox.Text := s                      no event
//   TComboBox.Items changes                  no event (ItemIndex is kept when it still names an item)
//   TComboBox picked by the user             OnChange, then OnSelect; typing in csDropDown: OnChange
//   TComboBox list opened / closed           OnDropDown / OnCloseUp
//   TButton.Click() / clicked / Enter / Esc  OnClick; a ModalResult other than mrNone becomes the form's
//   TCheckBox.Checked, State := v            OnClick only when the state changes
//   TRadioButton.Checked := true             OnClick when it was unchecked; siblings in the same parent
//                                            are unchecked without an event
//   TRadioButton.Checked := false            no event
//   TGroupBox.Caption                        no event (a repaint)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"

namespace platform::qt {
class NativePeer;
class EditPeer;
class ComboPeer;
struct FontSpec;
} // namespace platform::qt

enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };
enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };
enum TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };
using TLeftRight = TAlignment;

namespace platform::detail {
// The Qt font of a framework font (the substituted face, its pixel size and style).
platform::qt::FontSpec FontSpecOf(TFont* Font);
// Shows a control's font and colours in its native widget.
void ApplyLook(platform::qt::NativePeer* Peer, TControl* Control);
// The key data of a key message for the framework's shift bits (platform/qt's kShift, kAlt, kCtrl).
LPARAM KeyDataOf(uint32_t Shift);
} // namespace platform::detail

// Text drawn on the parent's surface: alignment, layout, word wrap, auto size and a transparent or
// filled background. A link-style label is an ordinary label with a blue underlined font, the
// crHandPoint cursor and an OnClick handler.
class TCustomLabel : public TGraphicControl {
  public:
    explicit TCustomLabel(TComponent* AOwner);

    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    void SetText(const std::string& Value) override;

  protected:
    void Paint() override;
    void CMFontChanged(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Sizes the label to its text (keeping the anchored edge for right and centre alignment).
    void AdjustBounds();

  private:
    uint32_t TextFlags() const;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    TTextLayout FLayout = tlTop;
    bool FTransparent = false;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  public:
    using TCustomLabel::TCustomLabel;
};

// A single-line edit over a native line edit.
class TCustomEdit : public TWinControl {
  public:
    explicit TCustomEdit(TComponent* AOwner);
    ~TCustomEdit() override;

    void SetText(const std::string& Value) override;
    int32_t GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(int32_t Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    char GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool GetAutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TAlignment GetAlignment() const { return FEditAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    int32_t GetSelStart() const;
    void SetSelStart(int32_t Value);
    int32_t GetSelLength() const;
    void SetSelLength(int32_t Value);
    std::string GetSelText() const;
    void SetSelText(const std::string& Value);
    void SelectAll();
    void Clear() { SetText(""); }
    void ClearSelection() { SetSelText(""); }
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void Undo();
    bool GetCanUndo() const;

    TNotifyEvent OnChange;

  protected:
    virtual void Change();
    void CreateHandle() override;
    void Dispatch(TMessage& Message) override;
    void DoEnter() override;
    void CMFontChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    // The rectangle of the client area the text may use (the rest stays free, e.g. for a button).
    void SetTextMargins(int32_t Left, int32_t Right);
    // The edit's own read-only state (what the widget enforces); ReadOnly sets it too.
    void SetEditReadOnly(bool Value);
    platform::qt::EditPeer* Peer() const { return FPeer.get(); }
    // Files dropped from the desktop, when the edit accepts them (SetDropTarget).
    virtual void DropFiles(const std::vector<std::string>& Files) {}
    void SetDropTarget(bool On);
    bool FMouseEntering = false;

  private:
    struct Client;
    void UserChanged();
    std::unique_ptr<Client> FClient;
    std::unique_ptr<platform::qt::EditPeer> FPeer;
    int32_t FMaxLength = 0;
    bool FReadOnly = false;
    bool FEditReadOnly = false;
    char FPasswordChar = 0;
    TEditCharCase FCharCase = ecNormal;
    bool FAutoSelect = true;
    TBorderStyle FBorderStyle = bsSingle;
    TAlignment FEditAlignment = taLeftJustify;
    bool FModified = false;
    int32_t FMarginLeft = 0, FMarginRight = 0;
    bool FDropTarget = false;
    int32_t FSelStart = 0, FSelLength = 0; // kept while there is no window
};

class TEdit : public TCustomEdit {
  public:
    using TCustomEdit::TCustomEdit;
};

// An edit with an input mask. Only the empty mask (plain text) is in use in this system; the mask is
// kept as a property.
class TCustomMaskEdit : public TCustomEdit {
  public:
    using TCustomEdit::TCustomEdit;
    const std::string& GetEditMask() const { return FEditMask; }
    void SetEditMask(const std::string& Value) { FEditMask = Value; }

  private:
    std::string FEditMask;
};

// A combo box over a native one; Items is the framework's list, mirrored into the widget.
class TCustomComboBox : public TWinControl {
  public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;

    TStrings* GetItems() const;
    void SetItems(TStrings* Value);
    int32_t GetItemIndex() const;
    void SetItemIndex(int32_t Value);
    TComboBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    int32_t GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int32_t Value);
    bool GetDroppedDown() const;
    void SetDroppedDown(bool Value);
    bool GetSorted() const;
    void SetSorted(bool Value);
    void SetText(const std::string& Value) override;
    void Clear();

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

  protected:
    virtual void Change();
    virtual void Select();
    void CreateHandle() override;
    void Dispatch(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;

  private:
    struct Client;
    void ItemsChanged();
    std::unique_ptr<Client> FClient;
    std::unique_ptr<platform::qt::ComboPeer> FPeer;
    std::unique_ptr<TStringList> FItems;
    int32_t FItemIndex = -1;
    TComboBoxStyle FStyle = csDropDown;
    int32_t FDropDownCount = 8;
};

class TComboBox : public TCustomComboBox {
  public:
    using TCustomComboBox::TCustomComboBox;
};

// The base of buttons, check boxes and radio buttons: drawn by us, focusable, clicked by the mouse
// (pressed inside and released inside) and by the space bar.
class TButtonControl : public TCustomControl {
  public:
    explicit TButtonControl(TComponent* AOwner);
    // While true, programmatic changes of the checked state raise no OnClick.
    bool GetClicksDisabled() const { return FClicksDisabled; }
    void SetClicksDisabled(bool Value) { FClicksDisabled = Value; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

  protected:
    // The mouse is held down inside the control (the pressed look).
    bool Pressed() const { return FPressed && FHot; }
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void KeyUp(uint16_t& Key, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;
    void CMTextChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    // The caption with its focus rectangle, disabled in embossed grey.
    void DrawCaption(TCanvas* Canvas, TRect R, uint32_t Flags, bool Focus);
    // A check box or radio button: the box (drawn by DrawBox), the caption beside it, the focus frame.
    void PaintWithBox(int32_t BoxSize, bool BoxLeft,
                      const std::function<void(TCanvas*, const TRect&)>& DrawBox);

    bool FClicksDisabled = false;
    bool FWordWrap = false;

  private:
    bool FPressed = false;
    bool FHot = false;
    bool FSpace = false;
};

class TButton : public TButtonControl {
  public:
    explicit TButton(TComponent* AOwner);
    // Enter on the form clicks the default button (unless another button has the focus).
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value);
    // Escape on the form clicks the cancel button.
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    void Click() override;

  protected:
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    // Draws the face of the button (frame, fill) and returns the rectangle left for its content.
    TRect DrawFace(TCanvas* Canvas);
    // The default frame is drawn on the default button, or on any button that has the focus.
    bool ShowsDefaultFrame() const;

  private:
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
};

class TCustomCheckBox : public TButtonControl {
  public:
    explicit TCustomCheckBox(TComponent* AOwner);
    TCheckBoxState GetState() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool GetChecked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    // taRightJustify: the box on the left (the usual look); taLeftJustify: the box on the right.
    TLeftRight GetAlignment() const { return FAlignment; }
    void SetAlignment(TLeftRight Value);
    void Click() override;

  protected:
    void Paint() override;
    // Checked, unchecked, grayed, checked... (grayed only with AllowGrayed).
    virtual void Toggle();

  private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TLeftRight FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  public:
    using TCustomCheckBox::TCustomCheckBox;
};

class TRadioButton : public TButtonControl {
  public:
    explicit TRadioButton(TComponent* AOwner);
    bool GetChecked() const { return FChecked; }
    void SetChecked(bool Value);
    TLeftRight GetAlignment() const { return FAlignment; }
    void SetAlignment(TLeftRight Value);
    void Click() override;

  protected:
    void Paint() override;

  private:
    bool FChecked = false;
    TLeftRight FAlignment = taRightJustify;
};

// A frame with a caption in its top edge; children are placed inside it.
class TCustomGroupBox : public TCustomControl {
  public:
    explicit TCustomGroupBox(TComponent* AOwner);

  protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) const override;
    void CMTextChanged(TMessage& Message) override;
};

class TGroupBox : public TCustomGroupBox {
  public:
    using TCustomGroupBox::TCustomGroupBox;
};

// A group box of radio buttons made from Items, laid out in Columns (filled column by column).
//   ItemIndex := i       OnClick when the index changes (the chosen button's click reaches the group)
//   Items changes        the buttons are made anew; no event
//   clicked by the user  OnClick when the index changes
class TCustomRadioGroup : public TCustomGroupBox {
  public:
    explicit TCustomRadioGroup(TComponent* AOwner);
    ~TCustomRadioGroup() override;
    TStrings* GetItems() const;
    void SetItems(TStrings* Value);
    int32_t GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t Value);
    int32_t GetColumns() const { return FColumns; }
    void SetColumns(int32_t Value);
    int32_t GetButtonCount() const { return static_cast<int32_t>(FButtons.size()); }
    TRadioButton* GetButton(int32_t Index) const { return FButtons.at(static_cast<size_t>(Index)); }

  protected:
    void BoundsChanged(bool Resized) override;
    void CMFontChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;

  private:
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonClicked(TRadioButton* Button);
    std::unique_ptr<TStringList> FItems;
    std::vector<TRadioButton*> FButtons;
    int32_t FItemIndex = -1;
    int32_t FColumns = 1;
    bool FUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
  public:
    using TCustomRadioGroup::TCustomRadioGroup;
};
