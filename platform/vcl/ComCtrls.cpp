/*
 * Draws and lays out the tool bar and its buttons. A TToolButton finds its bar through its parent,
 * and SetParent moves it from the old bar's FButtons into the new one's, so that list follows
 * parenting. The bar places each visible button from left to right in ArrangeButtons, starting a
 * new row after a button with Wrap set. Changes to style, size, edge or indent rerun that layout,
 * while image, flat and caption changes only repaint. Buttons paint from the bar's colour, flat
 * flag, image lists and ShowCaptions, and both classes drop their pointers to a menu or image list
 * that is being removed.
 */
#include "platform/vcl/ComCtrls.h"

#include <algorithm>

#include "platform/qt/QtHost.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

namespace {

void Line(TCanvas* c, TColor color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    c->GetPen()->SetColor(color);
    c->MoveTo(x1, y1);
    c->LineTo(x2, y2);
}

// A frame Width pixels deep: top and left in TopColor, bottom and right in BottomColor.
void Frame(TCanvas* c, const TRect& r, TColor top, TColor bottom) {
    Line(c, top, r.Left, r.Bottom - 1, r.Left, r.Top);
    Line(c, top, r.Left, r.Top, r.Right - 1, r.Top);
    Line(c, bottom, r.Right - 1, r.Top, r.Right - 1, r.Bottom - 1);
    Line(c, bottom, r.Right - 1, r.Bottom - 1, r.Left - 1, r.Bottom - 1);
}

// A lowered edge is shadowed on top and lit below, and a raised one the reverse, so Paint draws
// the same four lines with the colours swapped.
TColor EdgeTop(TEdgeStyle s) { return s == esLowered ? clBtnShadow : clBtnHighlight; }
TColor EdgeBottom(TEdgeStyle s) { return s == esLowered ? clBtnHighlight : clBtnShadow; }

} // namespace

// Capture and click styles let the base class turn a press and release over the button into Click;
// ArrangeButtons overwrites this size once the button is on a bar.
TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csClickEvents};
    FWidth = 23;
    FHeight = 22;
}

// Null when the parent is not a TToolBar, and every step that needs the bar then does nothing.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(FParent); }

void TToolButton::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    // The button must leave the old bar before the base call, because ToolBar() reads FParent,
    // which would already name the new bar afterwards.
    if (TToolBar* old = ToolBar()) old->RemoveButton(this);
    TGraphicControl::SetParent(AParent);
    if (TToolBar* bar = ToolBar()) bar->AddButton(this);
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    // The style decides the width ArrangeButtons gives the button (8 for a separator, the button
    // width plus 14 for a drop-down), so the layout is redone.
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::SetImageIndex(int32_t Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    Invalidate();
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
    FDropdownMenu = Value;
    if (Value) Value->FreeNotification(this);
}

void TToolButton::SetDown(bool Value) {
    if (Value == FDown) return;
    // A grouped button without AllowAllUp cannot be raised directly; it goes up only when another
    // grouped check button anywhere in the same bar goes down.
    if (!Value && FGrouped && !FAllowAllUp) return;
    FDown = Value;
    // Grouped check buttons are radio buttons among their neighbours.
    if (Value && FGrouped)
        if (TToolBar* bar = ToolBar())
            for (TToolButton* b : bar->FButtons)
                if (b != this && b->FGrouped && b->FStyle == tbsCheck && b->FDown) {
                    // Written directly instead of through SetDown, which would refuse to raise a
                    // grouped button whose AllowAllUp is off.
                    b->FDown = false;
                    b->Invalidate();
                }
    Invalidate();
}

void TToolButton::SetWrap(bool Value) {
    FWrap = Value;
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

// Gives the position in FButtons, which holds buttons in the order they joined the bar; -1 off a
// tool bar.
int32_t TToolButton::GetIndex() const {
    TToolBar* bar = ToolBar();
    if (!bar) return -1;
    auto it = std::find(bar->FButtons.begin(), bar->FButtons.end(), this);
    return it == bar->FButtons.end() ? -1 : static_cast<int32_t>(it - bar->FButtons.begin());
}

bool TToolButton::InArrow(int32_t X) const {
    // The arrow is the rightmost DropDownWidth pixels, e.g. a 37-pixel drop-down button (23 + 14)
    // has its arrow at X >= 23.
    return FStyle == tbsDropDown && X >= FWidth - TToolBar::DropDownWidth;
}

// FPressed is set around Popup so the button paints sunken for as long as that call lasts; the
// menu opens at the button's bottom-left corner.
bool TToolButton::CheckMenuDropdown() {
    if (!FDropdownMenu) return false;
    const TPoint p = ClientToScreen({0, FHeight});
    FDropdownMenu->SetPopupComponent(this);
    FPressed = true;
    Invalidate();
    FDropdownMenu->Popup(p.X, p.Y);
    FPressed = false;
    Invalidate();
    return true;
}

void TToolButton::Click() {
    // Separators and dividers swallow clicks; a check button toggles Down before OnClick, so the
    // handler sees the new state.
    if (FStyle == tbsSeparator || FStyle == tbsDivider) return;
    if (FStyle == tbsCheck) SetDown(!FDown);
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (Button == mbLeft && FEnabled && FStyle != tbsSeparator && FStyle != tbsDivider) {
        if (InArrow(X)) {
            // The arrow part only opens the menu; it is not a click of the button.
            FControlState -= csClicked;
            TGraphicControl::MouseDown(Button, Shift, X, Y);
            CheckMenuDropdown();
            return;
        }
        // Makes Paint draw the body sunken until MouseUp; right clicks, disabled buttons and
        // separators never set it.
        FPressed = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (FPressed) {
        FPressed = false;
        Invalidate();
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TToolButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    // Hot follows Enabled, so a disabled button never raises on hover; the tool tip is the hint
    // only with ShowHint, otherwise an empty text clears it.
    FHot = FEnabled;
    if (FParent && FParent->Host()) FParent->Host()->SetToolTip(FShowHint ? FHint : std::string());
    Invalidate();
}

void TToolButton::CMMouseLeave(TMessage& Message) {
    TGraphicControl::CMMouseLeave(Message);
    FHot = false;
    if (FParent && FParent->Host()) FParent->Host()->SetToolTip({});
    Invalidate();
}

void TToolButton::CMEnabledChanged(TMessage& Message) {
    // Clearing Hot stops a flat button from staying raised when it is disabled while under the
    // mouse.
    if (!FEnabled) FHot = false;
    TGraphicControl::CMEnabledChanged(Message);
}

void TToolButton::CMTextChanged(TMessage& Message) { TGraphicControl::CMTextChanged(Message); }

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // SetDropdownMenu asked for this notification, so the pointer is dropped when that menu is
    // destroyed.
    if (Operation == opRemove && AComponent == FDropdownMenu) FDropdownMenu = nullptr;
}

void TToolButton::Paint() {
    TToolBar* bar = ToolBar();
    TCanvas* c = GetCanvas();
    if (!bar || !c) return;
    const int32_t w = FWidth, h = FHeight;
    if (FStyle == tbsSeparator || FStyle == tbsDivider) {
        // A separator draws its etched line only in a flat bar, while a divider always does; e.g.
        // w = 8 puts the shadow at x 3 and the highlight at x 4.
        if (bar->FFlat || FStyle == tbsDivider) {
            Line(c, clBtnShadow, w / 2 - 1, 0, w / 2 - 1, h);
            Line(c, clBtnHighlight, w / 2, 0, w / 2, h);
        }
        return;
    }
    const int32_t partWidth = FStyle == tbsDropDown ? w - TToolBar::DropDownWidth : w;
    const bool sunken = FPressed || FDown;
    c->GetBrush()->SetStyle(bsSolid);
    // A down button that is not being pressed is filled with the highlight colour, so the checked
    // state looks different from a press.
    c->GetBrush()->SetColor(FDown && !FPressed ? clBtnHighlight : bar->GetColor());
    c->FillRect(Rect(0, 0, w, h));
    auto frame = [&](const TRect& r) {
        // A sunken button gets the reverse frame; otherwise a flat bar frames a button only while
        // it is hot, and a raised bar always does.
        if (sunken)
            Frame(c, r, clBtnShadow, clBtnHighlight);
        else if (FHot || !bar->FFlat)
            Frame(c, r, clBtnHighlight, clBtnShadow);
    };
    frame(Rect(0, 0, partWidth, h));
    // Sunken content shifts one pixel right and down.
    const int32_t shift = sunken ? 1 : 0;
    // The hot list is used while the button is hot, but the disabled list takes precedence for a
    // disabled button; otherwise the bar's Images is used.
    TCustomImageList* images = bar->FImages;
    if (FHot && bar->FHotImages) images = bar->FHotImages;
    if (!FEnabled && bar->FDisabledImages) images = bar->FDisabledImages;
    // A textTop equal to h means no glyph was drawn, and the caption is then centred vertically
    // instead of being placed under the glyph.
    int32_t textTop = h;
    if (images && FImageIndex >= 0 && FImageIndex < images->GetCount()) {
        // With captions the glyph sits 3 pixels from the top to leave room below; without them it
        // is centred, e.g. h 22 with 16-pixel images also gives 3.
        const int32_t gy = bar->FShowCaptions ? 3 : (h - images->GetHeight()) / 2;
        images->Draw(c, (partWidth - images->GetWidth()) / 2 + shift, gy + shift, FImageIndex,
                     FEnabled || images == bar->FDisabledImages);
        textTop = gy + images->GetHeight() + 1;
    }
    if (bar->FShowCaptions && !FText.empty()) {
        c->GetFont()->Assign(bar->GetFont());
        c->GetBrush()->SetStyle(bsClear);
        if (!FEnabled) c->GetFont()->SetColor(clGrayText);
        const int32_t tw = c->TextWidth(FText);
        const int32_t ty = textTop == h ? (h - c->TextHeight(FText)) / 2 : textTop;
        c->TextOut((partWidth - tw) / 2 + shift, ty + shift, FText);
    }
    if (FStyle == tbsDropDown) {
        frame(Rect(partWidth, 0, w, h));
        // A small black triangle pointing down, centred in the arrow part.
        const int32_t ax = partWidth + (TToolBar::DropDownWidth - 5) / 2 + shift, ay = h / 2 - 1 + shift;
        const TColor arrow = FEnabled ? clBtnText : clGrayText;
        for (int32_t row = 0; row < 3; ++row)
            Line(c, arrow, ax + row, ay + row, ax + 5 - row, ay + row);
    }
}

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
    // Accepting controls lets TToolButtons be parented to the bar.
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    FColor = clBtnFace;
    FParentColor = false;
    FWidth = 150;
    FHeight = 29;
    FAlign = alTop;
}

int32_t TToolBar::EdgeSize(TEdgeBorder Edge) const {
    if (!FEdgeBorders.contains(Edge)) return 0;
    // Each edge line present takes one pixel, so the defaults (a top border, lowered outer, raised
    // inner) take 2 pixels off the top only.
    return (FEdgeInner != esNone ? 1 : 0) + (FEdgeOuter != esNone ? 1 : 0);
}

void TToolBar::AdjustClientRect(TRect& Rect) const {
    // Shrinks the client area by the edge lines Paint draws, so the buttons start inside them.
    Rect = ::Rect(Rect.Left + EdgeSize(ebLeft), Rect.Top + EdgeSize(ebTop), Rect.Right - EdgeSize(ebRight),
                  Rect.Bottom - EdgeSize(ebBottom));
}

void TToolBar::AddButton(TToolButton* Button) {
    FButtons.push_back(Button);
    ArrangeButtons();
}

void TToolBar::RemoveButton(TToolButton* Button) {
    FButtons.erase(std::remove(FButtons.begin(), FButtons.end(), Button), FButtons.end());
    ArrangeButtons();
}

void TToolBar::AlignControls(TControl* AControl) {
    // Runs after the base alignment, so resizing the bar places the buttons again.
    TCustomControl::AlignControls(AControl);
    ArrangeButtons();
}

// Buttons sit side by side from the indent on, all of the button height; a separator takes its own
// narrow width and a drop-down button adds its arrow part.
void TToolBar::ArrangeButtons() {
    // A call made while the loop runs returns at once, so the layout is never restarted from
    // inside itself.
    if (FArranging) return;
    FArranging = true;
    TRect client = GetClientRect();
    AdjustClientRect(client);
    int32_t x = client.Left + FIndent, y = client.Top;
    for (TToolButton* b : FButtons) {
        // Hidden buttons take no space, and their Wrap is ignored.
        if (!b->GetVisible()) continue;
        // E.g. width 23 with indent 0: a button at x 0, a separator at 23 (8 wide), then a
        // drop-down button at 31 (37 wide).
        int32_t w = FButtonWidth;
        if (b->GetStyle() == tbsSeparator || b->GetStyle() == tbsDivider)
            w = SeparatorWidth;
        else if (b->GetStyle() == tbsDropDown)
            w = FButtonWidth + DropDownWidth;
        b->SetBounds(x, y, w, FButtonHeight);
        x += w;
        // Wrap ends the row after this button, and the next row starts FButtonHeight lower at the
        // indent.
        if (b->GetWrap()) {
            x = client.Left + FIndent;
            y += FButtonHeight;
        }
    }
    FArranging = false;
    Invalidate();
}

void TToolBar::SetButtonWidth(int32_t Value) {
    FButtonWidth = Value;
    ArrangeButtons();
}

void TToolBar::SetButtonHeight(int32_t Value) {
    FButtonHeight = Value;
    ArrangeButtons();
}

void TToolBar::SetFlat(bool Value) {
    // Flat only changes how buttons and separators paint, so no layout is needed.
    FFlat = Value;
    Invalidate();
}

void TToolBar::SetEdgeBorders(TEdgeBorders Value) {
    FEdgeBorders = Value;
    ArrangeButtons();
}

void TToolBar::SetEdgeInner(TEdgeStyle Value) {
    FEdgeInner = Value;
    ArrangeButtons();
}

void TToolBar::SetEdgeOuter(TEdgeStyle Value) {
    FEdgeOuter = Value;
    ArrangeButtons();
}

void TToolBar::SetImages(TCustomImageList* Value) {
    FImages = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TToolBar::SetDisabledImages(TCustomImageList* Value) {
    FDisabledImages = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TToolBar::SetHotImages(TCustomImageList* Value) {
    FHotImages = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TToolBar::SetShowCaptions(bool Value) {
    FShowCaptions = Value;
    Invalidate();
}

void TToolBar::SetIndent(int32_t Value) {
    FIndent = Value;
    ArrangeButtons();
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Each pointer is checked separately, because one image list may fill several roles.
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FDisabledImages) FDisabledImages = nullptr;
    if (AComponent == FHotImages) FHotImages = nullptr;
}

void TToolBar::Paint() {
    TCanvas* c = GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(FColor);
    c->FillRect(GetClientRect());
    const int32_t w = FWidth, h = FHeight;
    // Outer line first, then the inner one inside it.
    int32_t depth = 0;
    for (TEdgeStyle style : {FEdgeOuter, FEdgeInner}) {
        if (style == esNone) continue;
        const TColor top = EdgeTop(style), bottom = EdgeBottom(style);
        if (FEdgeBorders.contains(ebTop)) Line(c, top, 0, depth, w, depth);
        if (FEdgeBorders.contains(ebLeft)) Line(c, top, depth, 0, depth, h);
        if (FEdgeBorders.contains(ebBottom)) Line(c, bottom, 0, h - 1 - depth, w, h - 1 - depth);
        if (FEdgeBorders.contains(ebRight)) Line(c, bottom, w - 1 - depth, 0, w - 1 - depth, h);
        // Each style present moves the next line one pixel inward, matching EdgeSize's one pixel
        // per line.
        ++depth;
    }
}
