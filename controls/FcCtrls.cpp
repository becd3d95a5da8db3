// TFcSpeedButton: face states, the press, release, repeat and group rules, the drop-down menu and the
// hover tracking of a flat button.
#include "controls/FcCtrls.h"

#include <cctype>

#include "controls/FcCommon.h"
#include "controls/FcUtils.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"

// Each bevel is one pixel wide; after the bevels the rectangle shrinks by one more pixel. Our system has
// the new control look, so bsAutoDetect draws as bsNew.
TRect DrawFaceFrame(TCanvas* Canvas, const TRect& Client, bool Pressed, bool Flat, TButtonStyle Style) {
    // bsAutoDetect and bsNew both take the new look; only bsWin31 draws the old one.
    const bool newLook = Style != bsWin31;
    TRect r = Client;
    auto bevel = [&](TColor topLeft, TColor bottomRight) { Frame3D(Canvas, r, topLeft, bottomRight, 1); };
    if (!Pressed) {
        // Not pressed, a non-flat button gets two bevels and a flat one gets one. With the closing
        // shrink, a 25 x 25 non-flat button leaves (3, 3, 22, 22) and a flat one leaves (2, 2, 23,
        // 23).
        if (newLook && !Flat)
            bevel(clBtnHighlight, clWindowFrame), bevel(clBtnFace, clBtnShadow);
        else if (newLook)
            bevel(clBtnHighlight, clBtnShadow);
        else if (!Flat)
            bevel(clWindowFrame, clWindowFrame), bevel(clBtnHighlight, clBtnShadow);
        else
            bevel(clBtnHighlight, clWindowFrame);
    } else if (newLook && !Flat) {
        bevel(clWindowFrame, clBtnHighlight);
        bevel(clBtnShadow, clBtnFace);
    } else if (!newLook && !Flat) {
        bevel(clWindowFrame, clWindowFrame);
        // The old pressed look adds a shadow line along the left and top edges inside the frame,
        // without shrinking r.
        Canvas->GetPen()->SetColor(clBtnShadow);
        Canvas->Polyline({{r.Left, r.Bottom - 1}, {r.Left, r.Top}, {r.Right, r.Top}});
    } else {
        bevel(clWindowFrame, clBtnHighlight);
    }
    return Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
}

TFcSpeedButton::TFcSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TFcButtonGlyph>()),
      FFace(std::make_unique<TBitmap>()) {
    // The GIF class, hand cursors and icon format are registered before any button is used.
    RegisterControlResources();
    SetBounds(0, 0, 25, 25);
    // SetTransparent later removes csOpaque so the parent paints beneath the button.
    FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csReplicatable};
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
    FParentShowHint = false;
    FShowHint = true;
}

TFcSpeedButton::~TFcSpeedButton() {
    if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
    // FGlyph outlives this body as a member, so its OnChange is cleared to stop it invalidating a
    // button that is being destroyed.
    FGlyph->OnChange = nullptr;
}

// --- Properties --------------------------------------------------------------------------------------

void TFcSpeedButton::SetGlyph(TBitmap* Value) {
    FGlyph->SetGlyphBitmap(Value);
    Invalidate();
}

void TFcSpeedButton::SetNumGlyphs(TFcNumGlyphs Value) {
    // The count is capped at 5, so 7 is stored as 5.
    Value = std::min(Value, 5);
    if (Value == FGlyph->GetGlyphCount()) return;
    FGlyph->SetGlyphCount(Value);
    Invalidate();
}

void TFcSpeedButton::SetWordWrap(bool Value) {
    if (Value == FGlyph->GetWordWrap()) return;
    FGlyph->SetWordWrap(Value);
    Invalidate();
}

void TFcSpeedButton::SetAlignment(TAlignment Value) {
    if (Value == FGlyph->GetAlignment()) return;
    FGlyph->SetAlignment(Value);
    Invalidate();
}

void TFcSpeedButton::SetLayout(TButtonLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Invalidate();
}

void TFcSpeedButton::SetSpacing(int32_t Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}

void TFcSpeedButton::SetMargin(int32_t Value) {
    // Values below -1 are ignored; -1 is the default.
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TFcSpeedButton::SetFlat(bool Value) {
    if (Value == FFlat) return;
    FFlat = Value;
    Invalidate();
}

void TFcSpeedButton::SetStyle(TButtonStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Invalidate();
}

void TFcSpeedButton::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    if (Value)
        FControlStyle -= csOpaque;
    else
        FControlStyle += csOpaque;
    Invalidate();
}

void TFcSpeedButton::SetMarkDropDown(bool Value) {
    if (Value == FMarkDropDown) return;
    FMarkDropDown = Value;
    Invalidate();
}

void TFcSpeedButton::SetGrayedInactive(bool Value) {
    if (Value == FGrayedInactive) return;
    FGrayedInactive = Value;
    Invalidate();
}

void TFcSpeedButton::SetDropDownMenu(TPopupMenu* Value) {
    // The free notification moves from the old menu to the new one, and Notification clears the
    // pointer if the menu is freed.
    if (FDropDownMenu) FDropDownMenu->RemoveFreeNotification(this);
    FDropDownMenu = Value;
    if (Value) Value->FreeNotification(this);
    if (FMarkDropDown) Invalidate();
}

void TFcSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

void TFcSpeedButton::SetGroupIndex(int32_t Value) {
    if (Value == FGroupIndex) return;
    FGroupIndex = Value;
    // NotifyGroup makes every button of the group copy this AllowAllUp (see GroupButtonDown).
    NotifyGroup();
}

void TFcSpeedButton::SetAllowAllUp(bool Value) {
    if (Value == FAllowAllUp) return;
    FAllowAllUp = Value;
    NotifyGroup();
}

void TFcSpeedButton::SetAllowTimer(bool Value) {
    FAllowTimer = Value;
    // Turning the timer off frees it; the next press with the timer allowed creates it again.
    if (!Value && FRepeatTimer) {
        FRepeatTimer->Free();
        FRepeatTimer = nullptr;
    }
}

// An ungrouped button is never down; a down button of a group without AllowAllUp stays down.
void TFcSpeedButton::SetDown(bool Value) {
    if (FGroupIndex == 0) Value = false;
    // For a grouped button already down without AllowAllUp, Down := false returns here, so it
    // stays down.
    if (Value == FDown || (FDown && !FAllowAllUp)) return;
    FDown = Value;
    if (Value) {
        if (FState == bfsUp) Invalidate();
        FState = bfsExclusive;
    } else {
        FState = bfsUp;
    }
    Repaint();
    // Only going down tells the group, which puts its other down buttons up.
    if (Value) NotifyGroup();
    Invalidate();
}

// --- Action ----------------------------------------------------------------------------------------

void TFcSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TGraphicControl::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    // While linking (CheckDefaults), a button already down keeps its Down.
    if (FGroupIndex != 0 && (!CheckDefaults || !FDown)) SetDown(action->GetChecked());
    TCustomImageList* images = action->GetActionList() ? action->GetActionList()->GetImages() : nullptr;
    const int32_t index = action->GetImageIndex();
    // The action's picture is taken only while the button has no glyph and the index lies in the
    // list.
    if (GetGlyph()->GetEmpty() && images && index >= 0 && index < images->GetCount())
        CopyActionImage(images, index);
}

// The entry is drawn over fuchsia, which then keys out wherever the entry is transparent.
void TFcSpeedButton::CopyActionImage(TCustomImageList* Images, int32_t Index) {
    TBitmap glyph;
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(Images->GetWidth(), Images->GetHeight());
    TCanvas* c = glyph.GetCanvas();
    c->GetBrush()->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, Images->GetWidth(), Images->GetHeight()));
    Images->Draw(c, 0, 0, Index);
    glyph.SetTransparentColor(clFuchsia);
    SetGlyph(&glyph);
}

// --- Painting ----------------------------------------------------------------------------------------

TButtonFaceState TFcSpeedButton::LookState() const {
    // At design time the button always shows its real state.
    if (FFlat && !FMouseInControl && !GetComponentState().contains(csDesigning)) return bfsInactive;
    return FState;
}

void TFcSpeedButton::PaintFace(TCanvas* Canvas, const TRect& R, TButtonFaceState State, bool DrawMark) {
    // The table follows TAlignment's order: left, right, centre.
    static const uint32_t align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    FGlyph->DrawFace(Canvas, R, FText, FLayout, FMargin, FSpacing, DrawMark, State,
                     align[FGlyph->GetAlignment()]);
}

void TFcSpeedButton::Paint() {
    // A disabled button drops any drag. When it is enabled again, a down grouped button gets the
    // exclusive look back.
    if (!FEnabled) {
        FState = bfsDisabled;
        FDragging = false;
    } else if (FState == bfsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bfsExclusive : bfsUp;
    }
    const TButtonFaceState look = LookState();
    // The face is built in the FFace bitmap and reaches the control's canvas in the single Draw at
    // the end.
    FFace->SetPixelFormat(pf24bit);
    FFace->SetSize(FWidth, FHeight);
    TCanvas* face = FFace->GetCanvas();
    face->SetFont(FFont.get());
    face->GetBrush()->SetStyle(bsSolid);
    face->GetBrush()->SetColor(clBtnFace);
    face->FillRect(Rect(0, 0, FWidth, FHeight));
    if (FTransparent) PaintParentBackground(this, face);
    TRect r = Rect(0, 0, FWidth, FHeight);
    // A flat button with no mouse over it and not latched draws no frame but keeps the same (2, 2,
    // W-2, H-2) inset as its one-bevel frame, so the glyph does not move when the frame appears.
    if (look != bfsInactive || FState == bfsExclusive) {
        r = DrawFaceFrame(face, r, FState == bfsDown || FState == bfsExclusive, FFlat, FStyle);
    } else if (FFlat) {
        r = Rect(2, 2, FWidth - 2, FHeight - 2);
    }
    // The checkerboard is skipped on a transparent button and on a flat latched button under the
    // mouse.
    if (FState == bfsExclusive && !FTransparent && (!FFlat || look == bfsInactive)) {
        // The latched-down look: a checkerboard of button face and highlight.
        const TRect grown = Rect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
        // It also covers the one-pixel ring the frame's final shrink left. Pixel (3, 4) has an odd
        // sum and takes clBtnHighlight.
        for (int32_t y = grown.Top; y < grown.Bottom; ++y)
            for (int32_t x = grown.Left; x < grown.Right; ++x)
                face->SetPixels(x, y, (x + y) % 2 ? clBtnHighlight : clBtnFace);
    }
    // A pressed or latched face moves its contents one pixel right and down.
    if (FState == bfsDown || FState == bfsExclusive)
        r = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
    // With GrayedInactive, a flat button away from the mouse draws its inactive picture. Otherwise
    // the real state is used, and disabled always wins.
    const TButtonFaceState glyphState = !FEnabled ? bfsDisabled : FGrayedInactive ? look : FState;
    PaintFace(face, r, glyphState, FMarkDropDown && FDropDownMenu);
    GetCanvas()->Draw(0, 0, FFace.get());
}

// --- Press, release, repeat --------------------------------------------------------------------------

void TFcSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // Presses that arrive while the drop-down menu is up are ignored.
    if (FMenuTracking) return;
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // A press counts as hover even if no mouse-enter message came.
    if (!FMouseInControl && FEnabled) {
        FMouseInControl = true;
        Repaint();
    }
    if (Button != mbLeft || !FEnabled) return;
    if (!FDown) {
        FState = bfsDown;
        Repaint();
    }
    FDragging = true;
    // FinishPress runs with FMenuTracking still set, so a press that opens the menu finishes
    // without firing Click.
    FMenuTracking = true;
    try {
        if (OpenDropDown(DropDownAnchor(), false)) {
            FinishPress(Button, X, Y);
            // The click that closed the menu over the button must not press it again.
            DiscardMessage(nullptr, WM_LBUTTONDOWN);
            DiscardMessage(nullptr, WM_LBUTTONDBLCLK);
        }
    } catch (...) {
        // The flag is reset before the exception goes on, so later presses are not ignored.
        FMenuTracking = false;
        throw;
    }
    FMenuTracking = false;
    // The first tick comes after FInitPause (500 ms by default), and RepeatTick then changes the
    // interval to FRepeatInterval (100).
    if (FAllowTimer) {
        if (!FRepeatTimer) FRepeatTimer = new TTimer(this);
        FRepeatTimer->SetEnabled(false);
        FRepeatTimer->SetInterval(FInitPause);
        FRepeatTimer->OnTimer = [this](TObject*) { RepeatTick(); };
        FRepeatTimer->SetEnabled(true);
    }
}

void TFcSpeedButton::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // While dragging, an up button shows bfsDown inside and bfsUp outside; a down button keeps the
    // exclusive look either way.
    const TButtonFaceState wanted =
        Inside(X, Y) ? (FDown ? bfsExclusive : bfsDown) : (FDown ? bfsExclusive : bfsUp);
    if (wanted != FState) {
        FState = wanted;
        Repaint();
    }
}

void TFcSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // After the menu path already ran FinishPress, FDragging is false, so this call only refreshes
    // the hover.
    FinishPress(Button, X, Y);
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

// The button has no click events of the framework's own (no csClickEvents): a release counts here, so a
// grouped button toggles before OnClick runs.
void TFcSpeedButton::FinishPress(TMouseButton Button, int32_t X, int32_t Y) {
    if (FDragging && Button == mbLeft) {
        FDragging = false;
        const bool counts = Inside(X, Y);
        if (FGroupIndex == 0) {
            FState = bfsUp;
            // Clearing FMouseInControl lets RefreshHover below decide again and fire MouseEntered
            // if the mouse is still over the button.
            FMouseInControl = false;
            if (counts)
                Repaint();
            else
                Invalidate();
        } else if (counts) {
            // The toggle runs before Click, so OnClick sees the new Down.
            SetDown(!FDown);
            if (FDown) Repaint();
        } else if (FDown) {
            FState = bfsExclusive;
            Repaint();
        }
        if (counts && !FMenuTracking) Click();
    }
    // Hover is refreshed after every release, whether or not it counted.
    RefreshHover();
}

void TFcSpeedButton::RepeatTick() {
    // Each tick clicks only while the pointer holds an up button down inside it; a latched button
    // (bfsExclusive) never repeats.
    FRepeatTimer->SetInterval(FRepeatInterval);
    if (FState != bfsDown || !FDragging) return;
    try {
        Click();
    } catch (...) {
        // The timer is stopped before the exception goes on, so it does not keep firing.
        FRepeatTimer->SetEnabled(false);
        throw;
    }
}

void TFcSpeedButton::Click() {
    // The form's ModalResult is set before the base Click runs OnClick.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
    TGraphicControl::Click();
}

void TFcSpeedButton::DblClick() {
    if (FMenuTracking) return;
    // Double clicks pass on only for a button that is down.
    if (FDown) TGraphicControl::DblClick();
}

// --- Drop-down menu ----------------------------------------------------------------------------------

TPoint TFcSpeedButton::DropDownAnchor() const {
    if (!FDropDownMenu) return {};
    const TPopupAlignment a = FDropDownMenu->GetAlignment();
    if (FMenuPosition == dmpBottom) {
        // For a 25 x 25 button below it, paLeft gives (-1, 25) and centre gives (12, 25).
        if (a == paLeft) return {-1, FHeight};
        if (a == paRight) return {FWidth + 1, FHeight};
        return {FWidth / 2, FHeight};
    }
    if (a == paLeft) return {FWidth, -1};
    if (a == paRight) return {-1, -1};
    return {FWidth / 2, FHeight};
}

bool TFcSpeedButton::OpenDropDown(TPoint Point, bool Manual) {
    if (GetComponentState().contains(csDesigning) || !FDropDownMenu) return false;
    // A press opens the menu only if AutoPopup is set; a Manual call skips that test.
    if (!Manual && !FDropDownMenu->GetAutoPopup()) return false;
    FDropDownMenu->SetPopupComponent(this);
    const TPoint s = ClientToScreen(Point);
    FDropDownMenu->Popup(s.X, s.Y);
    return true;
}

// --- Hover, groups and notices -----------------------------------------------------------------------

void TFcSpeedButton::MouseEntered() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TFcSpeedButton::MouseLeft() {
    if (OnMouseLeave) OnMouseLeave(this);
}

void TFcSpeedButton::RefreshHover() {
    bool under = false;
    // A disabled, unparented button, or one whose window is not active, counts as not under the
    // mouse.
    if (FEnabled && FParent && IsOwnWindowActive()) {
        TPoint p;
        GetCursorPos(&p);
        // If another control of the parent lies over the point, ControlAtPos returns it and the
        // button counts as not under the mouse.
        under = FParent->ControlAtPos(FParent->ScreenToClient(p), false, false) == this;
    }
    if (under == FMouseInControl) return;
    FMouseInControl = under;
    if (under) {
        // Only the flat look depends on hover, so only a flat button repaints.
        if (FFlat) Repaint();
        MouseEntered();
    } else {
        if (FFlat) Invalidate();
        MouseLeft();
    }
}

void TFcSpeedButton::NotifyGroup() {
    if (FGroupIndex == 0 || !FParent) return;
    // The message goes to every control of the parent, including this button; GroupButtonDown
    // filters the senders.
    for (int32_t i = 0; i < FParent->GetControlCount(); ++i)
        FParent->GetControl(i)->Perform(CM_GROUPBUTTONDOWN, static_cast<WPARAM>(FGroupIndex),
                                        reinterpret_cast<LPARAM>(this));
}

void TFcSpeedButton::GroupButtonDown(TMessage& Message) {
    // Messages for other groups, or with a parent that has no handle, are ignored.
    if (static_cast<int32_t>(Message.WParam) != FGroupIndex || !FParent || !FParent->HandleAllocated())
        return;
    auto* sender = dynamic_cast<TFcSpeedButton*>(reinterpret_cast<TControl*>(Message.LParam));
    if (!sender || sender == this) return;
    // A down receiver goes up only when the sender itself is down.
    if (sender->FDown && FDown) {
        FDown = false;
        FState = bfsUp;
        Invalidate();
    }
    FAllowAllUp = sender->FAllowAllUp;
}

namespace {
// The character after the single '&' of a caption (a doubled "&&" is a plain ampersand); 0 for none.
char AcceleratorOf(const std::string& Caption) {
    // A '&' in the last position is ignored. In "Save && &Quit" the pair is skipped, and 'Q' is
    // returned.
    for (size_t i = 0; i + 1 < Caption.size(); ++i)
        if (Caption[i] == '&') {
            if (Caption[i + 1] != '&')
                return static_cast<char>(std::toupper(static_cast<unsigned char>(Caption[i + 1])));
            ++i;
        }
    return 0;
}
} // namespace

void TFcSpeedButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_GROUPBUTTONDOWN:
        GroupButtonDown(Message);
        return;
    case CM_MOUSEENTER:
        // Entering counts only for an enabled button whose window is active.
        if (!FMouseInControl && FEnabled && IsOwnWindowActive()) {
            FMouseInControl = true;
            if (FFlat) Repaint();
            MouseEntered();
        }
        return;
    case CM_MOUSELEAVE:
        // Leaving is ignored while dragging, so the press look stays; the release's RefreshHover
        // picks up the change.
        if (FMouseInControl && FEnabled && !FDragging) {
            FMouseInControl = false;
            if (FFlat) Invalidate();
            MouseLeft();
        }
        return;
    case CM_ENABLEDCHANGED:
        // The state picture for the new enabled state is built before the repaint.
        FGlyph->StateGlyph(!FEnabled ? bfsDisabled : FFlat ? bfsInactive : bfsUp);
        RefreshHover();
        Repaint();
        return;
    case CM_VISIBLECHANGED:
        // The button checks hover when it becomes visible, then the message still goes to the
        // base.
        if (FVisible) RefreshHover();
        break;
    case CM_SYSCOLORCHANGE:
        // A system colour change drops the cached state pictures; the next paint builds them again
        // in the new colours.
        FGlyph->ReleaseStateGlyphs();
        Invalidate();
        return;
    case CM_DIALOGCHAR: {
        const char key = static_cast<char>(std::toupper(static_cast<int>(Message.WParam & 0xFF)));
        // Key 0 never matches, and the check is case-insensitive through toupper. A Result of 1
        // marks the key as handled.
        if (FEnabled && key != 0 && key == AcceleratorOf(FText)) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        // The base handles the right button first, then hover is checked again.
        TGraphicControl::Dispatch(Message);
        RefreshHover();
        return;
    default:
        break;
    }
    TGraphicControl::Dispatch(Message);
}
