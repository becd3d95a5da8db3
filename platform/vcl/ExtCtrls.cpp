/*
 * TTimer drives a Qt timer host whose ticks run Timer through GuardDispatch; changing the enabled
 * flag or the interval stops the host and restarts it only when enabled with a nonzero interval.
 * Frame3D draws a bevelled frame one pixel ring at a time and returns the rectangle inside it.
 * TCustomPanel paints its single border, outer bevel, border gap and inner bevel with Frame3D,
 * from the outside in, then fills the rest and draws its caption. AdjustClientRect adds up the
 * same widths so child controls sit inside the frame, and each frame setter realigns and repaints.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/qt/QtApp.h"
#include "platform/vcl/Gui.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    platform::detail::EnsureGui();
    // GuardDispatch wraps each tick the same way the dialogs wrap their event handlers.
    FHost = std::make_unique<platform::qt::TimerHost>([this] { platform::detail::GuardDispatch([this] { Timer(); }); });
    // Runs once at construction so the host matches the initial enabled flag and interval.
    UpdateTimer();
}

// The host is stopped before the unique_ptr member releases it.
TTimer::~TTimer() { FHost->Stop(); }

void TTimer::SetEnabled(bool Value) {
    // An unchanged value returns early, so the host is not stopped and restarted.
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value) {
    if (Value == FInterval) return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    FHost->Stop();
    // An interval of zero leaves the timer stopped even while it is enabled.
    if (FEnabled && FInterval != 0) FHost->Start(FInterval);
}

void TTimer::Timer() {
    // FEnabled is checked again, so a tick that arrives after disabling raises nothing.
    if (FEnabled && OnTimer) OnTimer(this);
}

void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int32_t Width) {
    Canvas->GetPen()->SetWidth(1);
    // Right and Bottom are exclusive, so they are pulled in one pixel to draw on the last pixel
    // inside. They are restored at the end, which shrinks the rectangle by Width on each side:
    // (0,0,10,10) with Width 2 becomes (2,2,8,8).
    Rect.Bottom--;
    Rect.Right--;
    while (Width-- > 0) {
        const TPoint topLeft{Rect.Left, Rect.Top}, topRight{Rect.Right, Rect.Top};
        const TPoint bottomRight{Rect.Right, Rect.Bottom};
        TPoint bottomLeft{Rect.Left, Rect.Bottom};
        Canvas->GetPen()->SetColor(TopColor);
        // The top colour covers the left and top edges, and the bottom colour covers the right and
        // bottom edges.
        Canvas->Polyline({bottomLeft, topLeft, topRight});
        Canvas->GetPen()->SetColor(BottomColor);
        // This extends the bottom edge one pixel further left than the column the left edge is
        // drawn on.
        bottomLeft.X--;
        Canvas->Polyline({topRight, bottomRight, bottomLeft});
        Rect = ::Rect(Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1);
    }
    Rect.Bottom++;
    Rect.Right++;
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks};
    FWidth = 185;
    FHeight = 41;
    FColor = clBtnFace;
    FParentColor = false;
}

// Realign is needed because the frame widths change the client area that AdjustClientRect gives to
// children.
void TCustomPanel::Changed() {
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
    if (Value == FBevelInner) return;
    FBevelInner = Value;
    Changed();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
    if (Value == FBevelOuter) return;
    FBevelOuter = Value;
    Changed();
}

void TCustomPanel::SetBevelWidth(TBevelWidth Value) {
    if (Value == FBevelWidth) return;
    FBevelWidth = Value;
    Changed();
}

void TCustomPanel::SetBorderWidth(TBorderWidth Value) {
    if (Value == FBorderWidth) return;
    FBorderWidth = Value;
    Changed();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    Changed();
}

// Alignment only moves the caption, so a repaint is enough and no realign is needed.
void TCustomPanel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& Rect) const {
    // Example: border width 2, a lowered outer bevel of width 1, no inner bevel and bsSingle give
    // an inset of 2 + 1 + 1 = 4 per side.
    int32_t inset = FBorderWidth;
    if (FBevelOuter != bvNone) inset += FBevelWidth;
    if (FBevelInner != bvNone) inset += FBevelWidth;
    if (FBorderStyle == bsSingle) inset += 1;
    Rect = ::Rect(Rect.Left + inset, Rect.Top + inset, Rect.Right - inset, Rect.Bottom - inset);
}

namespace {
void BevelColors(TPanelBevel bevel, TColor& top, TColor& bottom) {
    top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
}
}  // namespace

void TCustomPanel::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    TColor top, bottom;
    // Each Frame3D call shrinks r, so the frames nest from the outside in, and the final r matches
    // the area AdjustClientRect leaves.
    if (FBorderStyle == bsSingle) Frame3D(c, r, clWindowFrame, clWindowFrame, 1);
    if (FBevelOuter != bvNone) {
        BevelColors(FBevelOuter, top, bottom);
        Frame3D(c, r, top, bottom, FBevelWidth);
    }
    // The border-width gap is drawn in the panel's own colour.
    Frame3D(c, r, FColor, FColor, FBorderWidth);
    if (FBevelInner != bvNone) {
        BevelColors(FBevelInner, top, bottom);
        Frame3D(c, r, top, bottom, FBevelWidth);
    }
    c->GetBrush()->SetColor(FColor);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(r);
    if (FText.empty()) return;
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->Assign(GetFont());
    const int32_t tw = c->TextWidth(FText), th = c->TextHeight(FText);
    int32_t x = r.Left;
    // Centring places the text at the middle: width 100 with text 40 wide starts at r.Left + 30.
    // Right-justified text ends at r.Right.
    if (FAlignment == taCenter) x = r.Left + (r.Width() - tw) / 2;
    else if (FAlignment == taRightJustify) x = r.Right - tw;
    const int32_t y = (r.Top + r.Bottom - th) / 2;
    // TextRect clips the caption to the area inside the frames.
    c->TextRect(r, x, y, FText);
}
