// TControl: bounds, anchors and size constraints, colour and font inheritance, mouse messages and popup
// menus.
#include "platform/vcl/Controls.h"

#include <algorithm>

#include "platform/qt/QtHost.h"
#include "platform/rtl/Windows.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Gui.h"
#include "platform/vcl/Menus.h"

// Maps mouse-key bits to shift flags: for example, MK_SHIFT|MK_LBUTTON gives {ssShift, ssLeft}.
// The platform's extra bits carry Alt and double-click.
TShiftState KeysToShiftState(WPARAM Keys) {
    TShiftState s;
    if (Keys & MK_SHIFT) s += ssShift;
    if (Keys & MK_CONTROL) s += ssCtrl;
    if (Keys & MK_LBUTTON) s += ssLeft;
    if (Keys & MK_RBUTTON) s += ssRight;
    if (Keys & MK_MBUTTON) s += ssMiddle;
    if (Keys & platform::detail::MK_ALT_FLAG) s += ssAlt;
    if (Keys & platform::detail::MK_DOUBLE_FLAG) s += ssDouble;
    return s;
}

namespace {

// A bound of 0 (or less) is no bound; a minimum above the maximum wins.
int32_t Constrain(int32_t Value, int32_t Min, int32_t Max) {
    // Max is applied before Min, so Min 100 with Max 80 turns 50 into 100. With no bounds, -5
    // becomes 0.
    if (Max > 0) Value = std::min(Value, Max);
    if (Min > 0) Value = std::max(Value, Min);
    return std::max(Value, 0);
}

// What an axis keeps while the parent is resized: the width when both sides are anchored, the position
// when only the far side is, else the centre.
int32_t AnchorRule(bool Near, bool Far, int32_t Pos, int32_t Size) {
    // With only the near side anchored, the centre is returned, but ApplyAnchorRule leaves that
    // axis alone.
    if (Far) return Near ? Size : Pos;
    return Pos + Size / 2;
}

// Pos and Size on an axis whose parent extent went from Original to Now, by the rule above.
void ApplyAnchorRule(bool Near, bool Far, int32_t Rule, int32_t Original, int32_t Now, int32_t& Pos,
                     int32_t& Size) {
    // Both sides anchored: with Original 300 and a Rule width of 100, the size becomes Now-200, so
    // 400 gives 300. Far side only: Pos 190 becomes Now-110. Neither side: the centre is scaled by
    // Now/Original, then half the size is taken off.
    if (Far && Near)
        Size = Now - (Original - Rule);
    else if (Far)
        Pos = Now - (Original - Rule);
    else if (!Near)
        Pos = MulDiv(Rule, Now, Original) - Size / 2;
}

}  // namespace

void TSizeConstraints::SetBound(int32_t& Bound, int32_t& Other, bool IsMax, int32_t Value) {
    // A negative value clears the bound, just as 0 does.
    Value = std::max(Value, 0);
    if (Value == Bound) return;
    Bound = Value;
    // Setting a max below the other bound pulls the min down to it, and setting a min above the
    // max pushes the max up. For example, MinWidth 100 with MaxWidth set to 80 makes MinWidth 80.
    // A value of 0 never touches the other bound.
    if (IsMax ? Value > 0 && Value < Other : Other > 0 && Value > Other) Other = Value;
    Change();
}

void TSizeConstraints::AssignTo(TPersistent* Dest) const {
    auto* d = dynamic_cast<TSizeConstraints*>(Dest);
    // Destinations that are not size constraints go to the base class.
    if (!d) {
        TPersistent::AssignTo(Dest);
        return;
    }
    d->FMaxHeight = FMaxHeight;
    d->FMaxWidth = FMaxWidth;
    d->FMinHeight = FMinHeight;
    d->FMinWidth = FMinWidth;
    // All four bounds are copied before a single Change, so a control re-applies its bounds once.
    d->Change();
}

void TSizeConstraints::Change() {
    if (OnChange) OnChange(this);
}

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()),
      FConstraints(std::make_unique<TSizeConstraints>()) {
    // Any change to the font, including one made through Assign, goes through FontChanged and ends
    // font inheritance.
    FFont->OnChange = [this](TObject*) { FontChanged(); };
    // Setting bounds again applies the new limits to the size the control has now.
    FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

TControl::~TControl() {
    // The drag machinery is told first, so a drag in progress does not keep a pointer to this
    // control.
    platform::detail::DragControlGone(this);
    if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    // The control leaves its old parent before joining the new one.
    if (FParent) FParent->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

void TControl::ConstrainSize(int32_t& Width, int32_t& Height) const {
    Width = Constrain(Width, FConstraints->GetMinWidth(), FConstraints->GetMaxWidth());
    Height = Constrain(Height, FConstraints->GetMinHeight(), FConstraints->GetMaxHeight());
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    // Constraining comes first, so a request that constrains to the current bounds changes
    // nothing.
    ConstrainSize(AWidth, AHeight);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    // This is taken before the fields are overwritten, since BoundsChanged needs to know whether
    // the size differs.
    const bool resized = AWidth != FWidth || AHeight != FHeight;
    // The old place needs repainting, also when the anchors move the control while its parent aligns.
    if (FParent && (FAnchorMove || !FParent->FControlState.contains(csAlignmentNeeded))) Invalidate();
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // During an anchor move the flag keeps the rules taken at the original parent size.
    UpdateAnchorRules();
    BoundsChanged(resized);
}

void TControl::SetAnchors(TAnchors Value) {
    if (Value == FAnchors) return;
    FAnchors = Value;
    // The rules are taken again, because each anchor combination stores a different quantity.
    UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
    // Without a parent there is no client size to measure the rules against.
    if (FAnchorMove || !FParent) return;
    FAnchorRules = {AnchorRule(FAnchors.contains(akLeft), FAnchors.contains(akRight), FLeft, FWidth),
                    AnchorRule(FAnchors.contains(akTop), FAnchors.contains(akBottom), FTop, FHeight)};
    const TRect client = FParent->GetClientRect();
    // The parent's client size is stored with the rules, since ApplyAnchorRule measures changes
    // from it.
    FOriginalParentSize = {client.Width(), client.Height()};
}

void TControl::AnchorToParent() {
    // Aligned controls are placed by their parent, and left+top anchors keep both position and
    // size, so there is nothing to do.
    if (FAlign != alNone || FAnchors == TAnchors{akLeft, akTop}) return;
    // Rules taken while the parent had no client area say nothing about its proportions.
    if (FOriginalParentSize.X == 0 || FOriginalParentSize.Y == 0) return;
    const TRect client = FParent->GetClientRect();
    int32_t left = FLeft, top = FTop, width = FWidth, height = FHeight;
    ApplyAnchorRule(FAnchors.contains(akLeft), FAnchors.contains(akRight), FAnchorRules.X,
                    FOriginalParentSize.X, client.Width(), left, width);
    ApplyAnchorRule(FAnchors.contains(akTop), FAnchors.contains(akBottom), FAnchorRules.Y,
                    FOriginalParentSize.Y, client.Height(), top, height);
    // The rules stay those of the original parent size, so that shrinking and growing back returns the
    // control to where it was.
    FAnchorMove = true;
    // The flag is reset even when SetBounds throws, so later moves still record new rules.
    try {
        SetBounds(left, top, width, height);
    } catch (...) {
        FAnchorMove = false;
        throw;
    }
    FAnchorMove = false;
}

void TControl::BoundsChanged(bool Resized) {
    // Repaints the new place; SetBounds already repainted the old one.
    Invalidate();
    if (Resized) Resize();
    // An aligned control makes its parent lay out its siblings again.
    if (FParent && FAlign != alNone) FParent->AlignControls(this);
}

TRect TControl::GetClientRect() const { return Rect(0, 0, FWidth, FHeight); }

void TControl::SetClientWidth(int32_t Value) { SetClientSize(Value, GetClientHeight()); }
void TControl::SetClientHeight(int32_t Value) { SetClientSize(GetClientWidth(), Value); }

void TControl::SetClientSize(int32_t AWidth, int32_t AHeight) {
    const TRect c = GetClientRect();
    // The non-client part is kept: Width 120 with a client width of 100 and a request for 200
    // gives 220.
    SetBounds(FLeft, FTop, FWidth - c.Width() + AWidth, FHeight - c.Height() + AHeight);
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) return;
    const TAlign old = FAlign;
    FAlign = Value;
    // The parent realigns when the control enters, leaves or changes alignment.
    if (FParent && (old != alNone || Value != alNone)) FParent->AlignControls(this);
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible) return;
    VisibleChanging();
    // Invalidate does nothing while the control is hidden, so it runs before hiding and after
    // showing.
    if (!Value) Invalidate();
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    if (Value) Invalidate();
    if (FParent && FAlign != alNone) FParent->AlignControls(this);
}

// In this version a control without a parent is never showing.
bool TControl::GetShowing() const { return FVisible && FParent && FParent->GetShowing(); }

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    // The same colour still goes through while it is inherited, so that setting it explicitly ends
    // inheritance.
    if (Value == FColor && !FParentColor) return;
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
    if (Value == FParentColor) return;
    FParentColor = Value;
    // Turning inheritance off keeps the colour the control has now.
    if (Value && FParent) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!FParentColor || !FParent) return;
    FColor = FParent->FColor;
    Perform(CM_COLORCHANGED, 0, 0);
    // The flag is set again after the message, so the control keeps following its parent whatever
    // a handler did.
    FParentColor = true;
}

void TControl::SetFont(TFont* Value) {
    // Null is ignored; Assign triggers FontChanged, so an explicit font ends inheritance.
    if (Value) FFont->Assign(Value);
}

void TControl::SetParentFont(bool Value) {
    if (Value == FParentFont) return;
    FParentFont = Value;
    if (Value && FParent) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!FParentFont || !FParent) return;
    FFont->Assign(FParent->FFont.get());
    // Assign fired FontChanged, which cleared the flag, so it is restored here.
    FParentFont = true;
}

void TControl::FontChanged() {
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
    if (Value == FCursor) return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetHint(const std::string& Value) {
    // Unlike most setters, this has no equality check, so every call sends the message.
    FHint = Value;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
    FShowHint = Value;
    FParentShowHint = false;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
    FParentShowHint = Value;
    // Only the parent's current value is copied; later changes on the parent are not followed
    // here.
    if (Value && FParent) FShowHint = FParent->FShowHint;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    FPopupMenu = Value;
    // Registering makes the menu's destruction reach Notification, which clears FPopupMenu.
    if (Value) Value->FreeNotification(this);
}

void TControl::SetText(const std::string& Value) {
    if (Value == FText) return;
    FText = Value;
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::Invalidate() {
    // Does nothing for hidden controls or controls with no window to paint on.
    if (TWinControl* w = PaintWindow(); w && FVisible) {
        const TPoint o = ClientOrigin();
        const TRect r = Bounds(o.X, o.Y, FWidth, FHeight);
        w->InvalidateRect(&r);
    }
}

void TControl::Update() {
    if (FParent) FParent->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

LRESULT TControl::Perform(uint32_t Msg, WPARAM WParam, LPARAM LParam) {
    // Dispatch is synchronous, and Result starts at 0, so unhandled messages return 0.
    TMessage m{Msg, WParam, LParam, 0};
    WndProc(m);
    return m.Result;
}

void TControl::BringToFront() {
    if (!FParent) return;
    auto& list = FParent->FControls;
    // Z-order is the order in the parent's list, with the last control on top; a windowed control
    // also raises its native host.
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->Host()) w->Host()->Raise();
    Invalidate();
}

void TControl::SendToBack() {
    if (!FParent) return;
    auto& list = FParent->FControls;
    list.erase(std::find(list.begin(), list.end(), this));
    // Moving to the front of the list puts the control beneath its siblings.
    list.insert(list.begin(), this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->Host()) w->Host()->Lower();
    Invalidate();
}

// Position within the parent; a parentless control's origin is (0, 0).
TPoint TControl::ClientOrigin() const { return FParent ? TPoint{FLeft, FTop} : TPoint{}; }

TPoint TControl::ClientToScreen(TPoint P) const {
    TWinControl* w = PaintWindow();
    const TPoint o = ClientOrigin();
    // Offset by the origin, then mapped by the host; ScreenToClient does the same steps in
    // reverse.
    int32_t x = P.X + o.X, y = P.Y + o.Y;
    if (w && w->Host()) w->Host()->MapToScreen(x, y);
    return {x, y};
}

TPoint TControl::ScreenToClient(TPoint P) const {
    TWinControl* w = PaintWindow();
    int32_t x = P.X, y = P.Y;
    if (w && w->Host()) w->Host()->MapFromScreen(x, y);
    const TPoint o = ClientOrigin();
    return {x - o.X, y - o.Y};
}

TWinControl* TControl::PaintWindow() const {
    // Windowed controls paint on themselves, and other controls paint on their parent.
    if (auto* self = dynamic_cast<const TWinControl*>(this)) return const_cast<TWinControl*>(self);
    return FParent;
}

void TControl::WndProc(TMessage& Message) {
    // The drag machinery sees each message first and can consume it.
    if (platform::detail::DragMessage(this, Message)) return;
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: WMMouse(Message); break;
    case WM_CONTEXTMENU: WMContextMenu(Message); break;
    case CM_MOUSEENTER: CMMouseEnter(Message); break;
    case CM_MOUSELEAVE: CMMouseLeave(Message); break;
    case CM_COLORCHANGED: CMColorChanged(Message); break;
    case CM_FONTCHANGED: CMFontChanged(Message); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
    case CM_TEXTCHANGED: CMTextChanged(Message); break;
    case CM_HITTEST: CMHitTest(Message); break;
    default: DefaultHandler(Message);
    }
}

// In the base class, unlisted messages are dropped.
void TControl::DefaultHandler(TMessage& Message) {}

void TControl::WMMouse(TMessage& Message) {
    // Signed words keep negative coordinates, such as from a captured mouse left of the control.
    const int32_t x = LoWordSigned(Message.LParam), y = HiWordSigned(Message.LParam);
    const TShiftState shift = KeysToShiftState(Message.WParam);
    switch (Message.Msg) {
    case WM_MOUSEMOVE: MouseMove(shift, x, y); break;
    case WM_LBUTTONDOWN:
        // csClicked records that the press began here, so a click needs both the press and the
        // release on this control.
        if (FControlStyle.contains(csClickEvents)) FControlState += csClicked;
        MouseDown(mbLeft, shift, x, y);
        // An automatic drag starts only after the OnMouseDown handler has run.
        if (FDragMode == dmAutomatic && FEnabled) BeginDrag(false);
        break;
    case WM_LBUTTONDBLCLK:
        // A double-click runs DblClick first, then MouseDown with ssDouble added.
        if (FControlStyle.contains(csDoubleClicks)) DblClick();
        MouseDown(mbLeft, shift + ssDouble, x, y);
        break;
    case WM_LBUTTONUP: {
        const bool clicked = FControlState.contains(csClicked);
        FControlState -= csClicked;
        // A click needs the button to come up inside the control.
        if (clicked && x >= 0 && y >= 0 && x < FWidth && y < FHeight && FEnabled) Click();
        MouseUp(mbLeft, shift, x, y);
        break;
    }
    case WM_RBUTTONDOWN: MouseDown(mbRight, shift, x, y); break;
    case WM_RBUTTONDBLCLK: MouseDown(mbRight, shift + ssDouble, x, y); break;
    case WM_RBUTTONUP: {
        // Releasing the right button also asks for a context menu at the screen point.
        MouseUp(mbRight, shift, x, y);
        const TPoint s = ClientToScreen({x, y});
        Perform(WM_CONTEXTMENU, 0, MAKELPARAM(s.X, s.Y));
        break;
    }
    case WM_MBUTTONDOWN: MouseDown(mbMiddle, shift, x, y); break;
    case WM_MBUTTONDBLCLK: MouseDown(mbMiddle, shift + ssDouble, x, y); break;
    case WM_MBUTTONUP: MouseUp(mbMiddle, shift, x, y); break;
    }
}

void TControl::WMContextMenu(TMessage& Message) {
    // A nonzero Result means a child already handled the request.
    if (Message.Result != 0) return;
    const TPoint s{LoWordSigned(Message.LParam), HiWordSigned(Message.LParam)};
    // (-1, -1) marks a request from the keyboard, which has no mouse position.
    const bool fromKeys = s.X == -1 && s.Y == -1;
    const TPoint p = fromKeys ? s : ScreenToClient(s);
    const TRect client = GetClientRect();
    // A point outside the client area (the frame) is the parent's to answer.
    if (fromKeys || (p.X >= 0 && p.Y >= 0 && p.X < client.Right && p.Y < client.Bottom)) {
        bool handled = false;
        // OnContextPopup can take over before the control's own menu.
        DoContextPopup(p, handled);
        if (handled) {
            Message.Result = 1;
            return;
        }
        if (FPopupMenu && FPopupMenu->GetAutoPopup()) {
            FPopupMenu->SetPopupComponent(this);
            // A menu asked for from the keyboard opens at the control's top-left corner.
            const TPoint at = fromKeys ? ClientToScreen({0, 0}) : s;
            FPopupMenu->Popup(at.X, at.Y);
            Message.Result = 1;
            return;
        }
    }
    // A control without a menu of its own hands the request to its parent.
    if (FParent) Message.Result = FParent->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
}

void TControl::DoContextPopup(const TPoint& MousePos, bool& Handled) {
    if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

bool TControl::ShowPopupMenu(int32_t X, int32_t Y) {
    const TPoint s = ClientToScreen({X, Y});
    // Returns true when this control or an ancestor handled the request.
    return Perform(WM_CONTEXTMENU, 0, MAKELPARAM(s.X, s.Y)) != 0;
}

void TControl::CMMouseEnter(TMessage& Message) { FMouseInControl = true; }
void TControl::CMMouseLeave(TMessage& Message) { FMouseInControl = false; }
void TControl::CMColorChanged(TMessage& Message) { Invalidate(); }
void TControl::CMFontChanged(TMessage& Message) { Invalidate(); }
void TControl::CMVisibleChanged(TMessage& Message) {}
void TControl::CMEnabledChanged(TMessage& Message) { Invalidate(); }
void TControl::CMTextChanged(TMessage& Message) { Invalidate(); }

void TControl::Click() {
    // OnClick takes precedence over the action.
    if (OnClick)
        OnClick(this);
    else if (FActionLink)
        FActionLink->Execute(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::ColorChanged() { Perform(CM_COLORCHANGED, 0, 0); }

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    // The base call runs first, so owned components also hear of the removal.
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FPopupMenu) FPopupMenu = nullptr;
    if (AComponent && AComponent == GetAction()) SetAction(nullptr);
}

// --- Actions -----------------------------------------------------------------------------------------

TBasicAction* TControl::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

void TControl::SetAction(TBasicAction* Value) {
    TBasicAction* old = GetAction();
    if (Value == old) return;
    // The old action's notice is dropped both ways before the link changes.
    if (old) old->RemoveFreeNotification(this);
    if (!Value) {
        FActionLink.reset();
        return;
    }
    if (!FActionLink) {
        FActionLink = std::make_unique<TBasicActionLink>();
        // The link is made once; later action changes reach ActionChange with no defaults check.
        FActionLink->OnChange = [this](TObject* Sender) { ActionChange(Sender, false); };
    }
    FActionLink->SetAction(Value);
    Value->FreeNotification(this);
    // An action still loading copies only into properties left at their defaults.
    ActionChange(Value, Value->GetComponentState().contains(csLoading));
}

void TControl::InitiateAction() {
    if (FActionLink) FActionLink->Update();
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    // With CheckDefaults, only untouched values are replaced: the caption when empty or equal to
    // the name, the enabled and visible states while still true, and the hint when empty.
    if (!CheckDefaults || FText.empty() || FText == GetName()) SetCaption(action->GetCaption());
    if (!CheckDefaults || FEnabled) SetEnabled(action->GetEnabled());
    if (!CheckDefaults || FHint.empty()) SetHint(action->GetHint());
    if (!CheckDefaults || FVisible) SetVisible(action->GetVisible());
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::GetCanvas() {
    // During PaintTo this is the canvas passed in; otherwise it is the parent's surface, and null
    // without a parent.
    if (FCanvas) return FCanvas;
    return FParent ? FParent->GetSurface()->GetCanvas() : nullptr;
}

void TGraphicControl::PaintTo(TCanvas* Canvas) {
    FCanvas = Canvas;
    try {
        Paint();
    } catch (...) {
        // Cleared on exceptions too, so GetCanvas never returns a canvas left over from a finished
        // paint.
        FCanvas = nullptr;
        throw;
    }
    FCanvas = nullptr;
}
