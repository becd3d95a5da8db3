// The range controls: the track bar (a thumb on a channel with tick marks), the up-down arrows and the
// progress bar, drawn in the classic look.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

constexpr int32_t kTrackMargin = 8; // from the ends of the control to the first and last positions
// The width is odd so the thumb centres on its pixel: for x = 74 it spans 69 to 79.
constexpr int32_t kThumbWidth = 11;

void Fill(TCanvas* c, const TRect& r, TColor color) {
    // A solid brush style is forced so the fill is the plain colour whatever style the canvas held
    // before.
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(color);
    c->FillRect(r);
}

// A raised button face inside R (two bevels), or a sunken one when Pressed.
void RaisedBox(TCanvas* c, TRect r, bool Pressed) {
    Fill(c, r, clBtnFace);
    // When pressed, the face gets one flat shadow line instead of the two raised bevels.
    if (Pressed) {
        Frame3D(c, r, clBtnShadow, clBtnShadow, 1);
        return;
    }
    Frame3D(c, r, cl3DLight, cl3DDkShadow, 1);
    Frame3D(c, r, clBtnHighlight, clBtnShadow, 1);
}

} // namespace

// The triangle has three rows across the direction, 1, 3 and 5 pixels long, its tip at the middle.
void platform::detail::DrawArrowButton(TCanvas* c, const TRect& R, TArrowDirection Direction, bool Pressed,
                                       bool Enabled) {
    RaisedBox(c, R, Pressed);
    // Adding the bool shifts the centre one pixel right and down when pressed, so the arrow sinks
    // with the face. For R = (0,0,16,16) the centre is (8,8), or (9,9) when pressed.
    const int32_t cx = (R.Left + R.Right) / 2 + Pressed, cy = (R.Top + R.Bottom) / 2 + Pressed;
    // A disabled arrow is drawn in the shadow colour; the button itself looks the same.
    const TColor arrow = Enabled ? clBtnText : clBtnShadow;
    // Row k is 2k+1 pixels long. For adUp, row 0 lies at cy-1 and row 2 at cy+1. The other
    // directions mirror or transpose this, with the tip one pixel from the centre.
    for (int32_t k = 0; k < 3; ++k) {
        switch (Direction) {
        case adUp:
            Fill(c, Rect(cx - k, cy - 1 + k, cx + k + 1, cy + k), arrow);
            break;
        case adDown:
            Fill(c, Rect(cx - k, cy + 1 - k, cx + k + 1, cy + 2 - k), arrow);
            break;
        case adLeft:
            Fill(c, Rect(cx - 1 + k, cy - k, cx + k, cy + k + 1), arrow);
            break;
        case adRight:
            Fill(c, Rect(cx + 1 - k, cy - k, cx + 2 - k, cy + k + 1), arrow);
            break;
        }
    }
}

// --- TTrackBar ---------------------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* AOwner) : TCustomControl(AOwner) {
    FTabStop = true;
    // The default size suits a horizontal bar.
    SetBounds(0, 0, 150, 45);
}

void TTrackBar::Changed() {
    if (OnChange) OnChange(this);
}

void TTrackBar::SetPosition(int32_t Value) {
    // A position outside the range is clamped. OnChange fires only when the stored value actually
    // changes. Example: with a range 0..10 and position 10, SetPosition(15) raises no event.
    Value = std::clamp(Value, FMin, std::max(FMin, FMax));
    if (Value == FPosition) return;
    FPosition = Value;
    Invalidate();
    Changed();
}

void TTrackBar::SetMin(int32_t Value) {
    if (Value == FMin) return;
    FMin = Value;
    // The maximum is dragged along so that FMin <= FMax holds. Then the position is re-clamped and
    // OnChange fires only if it moved. Example: with 0..10 and position 3, SetMin(20) gives 20..20
    // and position 20.
    if (FMax < FMin) FMax = FMin;
    Invalidate();
    SetPosition(FPosition);
}

void TTrackBar::SetMax(int32_t Value) {
    if (Value == FMax) return;
    FMax = Value;
    // This mirrors SetMin: the minimum is lowered to keep FMin <= FMax.
    if (FMin > FMax) FMin = FMax;
    Invalidate();
    SetPosition(FPosition);
}

void TTrackBar::SetFrequency(int32_t Value) {
    if (Value == FFrequency) return;
    FFrequency = Value;
    Invalidate();
}

void TTrackBar::SetTickMarks(TTickMark Value) {
    if (Value == FTickMarks) return;
    FTickMarks = Value;
    Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle Value) {
    if (Value == FTickStyle) return;
    FTickStyle = Value;
    Invalidate();
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value) {
    if (Value == FOrientation) return;
    FOrientation = Value;
    // Width and height are swapped, so a 150x45 horizontal bar becomes 45x150.
    SetBounds(FLeft, FTop, FHeight, FWidth);
    Invalidate();
}

void TTrackBar::SetThumbLength(int32_t Value) {
    // The thumb length is kept at 8 or more, so ThumbRect's across size (length - 4) is at least
    // 4.
    FThumbLength = std::max(Value, 8);
    Invalidate();
}

int32_t TTrackBar::PositionToPixel(int32_t Value) const {
    // The usable span is the pixels between the margins, less one, so FMax lands on the last
    // pixel. With a width of 150 and 0..10, position 0 maps to 8 and position 10 to 141. An empty
    // range or a control that is too small puts every value at the margin.
    const int32_t length = (FOrientation == trHorizontal ? FWidth : FHeight) - 2 * kTrackMargin - 1;
    if (FMax <= FMin || length <= 0) return kTrackMargin;
    return kTrackMargin + MulDiv(Value - FMin, length, FMax - FMin);
}

int32_t TTrackBar::PixelToPosition(int32_t Pixel) const {
    const int32_t length = (FOrientation == trHorizontal ? FWidth : FHeight) - 2 * kTrackMargin - 1;
    if (FMax <= FMin || length <= 0) return FMin;
    // This is the inverse of PositionToPixel. It is clamped, so dragging past either end stays at
    // FMin or FMax.
    return std::clamp(FMin + MulDiv(Pixel - kTrackMargin, FMax - FMin, length), FMin, FMax);
}

std::vector<int32_t> TTrackBar::TickPositions() const {
    std::vector<int32_t> ticks;
    if (FTickStyle == tsNone) return ticks;
    // A frequency of 0 or less counts as 1, so the loop always advances.
    const int32_t step = std::max(FFrequency, 1);
    for (int32_t v = FMin; v < FMax; v += step)
        ticks.push_back(v);
    // FMax is always a tick, even off the step: with 0..10 and a frequency of 4 the ticks are 0,
    // 4, 8 and 10.
    ticks.push_back(FMax);
    return ticks;
}

namespace {
// Along the channel (a) and across it (c): horizontal bars keep x, y; vertical ones swap them.
TRect Oriented(TTrackBarOrientation o, int32_t a1, int32_t c1, int32_t a2, int32_t c2) {
    return o == trHorizontal ? Rect(a1, c1, a2, c2) : Rect(c1, a1, c2, a2);
}
} // namespace

// The thumb sits across the channel; ticks take 6 pixels on the side (or sides) that show them.
TRect TTrackBar::ThumbRect() const {
    // With ticks above or to the left, the thumb starts at 10 to leave their 6 pixels free;
    // otherwise it starts at 4.
    const int32_t across = FThumbLength - 4;
    const int32_t top = FTickMarks == tmBottomRight || FTickStyle == tsNone ? 4 : 10;
    const int32_t x = PositionToPixel(FPosition);
    return Oriented(FOrientation, x - kThumbWidth / 2, top, x + kThumbWidth / 2 + 1, top + across);
}

void TTrackBar::Paint() {
    TCanvas* c = GetCanvas();
    Fill(c, GetClientRect(), FColor);
    const TRect thumb = ThumbRect();
    const int32_t cTop = FOrientation == trHorizontal ? thumb.Top : thumb.Left;
    const int32_t cBottom = FOrientation == trHorizontal ? thumb.Bottom : thumb.Right;
    const int32_t length = FOrientation == trHorizontal ? FWidth : FHeight;
    // The channel is 4 pixels thick, centred across the thumb. It runs 2 pixels past the first and
    // last positions.
    const int32_t mid = (cTop + cBottom) / 2;
    TRect channel = Oriented(FOrientation, kTrackMargin - 2, mid - 2, length - kTrackMargin + 2, mid + 2);
    Frame3D(c, channel, clBtnShadow, clBtnHighlight, 1);
    Frame3D(c, channel, cl3DDkShadow, cl3DLight, 1);
    c->GetPen()->SetColor(clWindowText);
    const std::vector<int32_t> ticks = TickPositions();
    for (size_t i = 0; i < ticks.size(); ++i) {
        const int32_t p = PositionToPixel(ticks[i]);
        // The end ticks are 4 pixels long and the inner ones 3. Each starts 2 pixels off the
        // thumb's edge.
        const int32_t len = i == 0 || i + 1 == ticks.size() ? 4 : 3;
        // tmBoth passes both tests, so ticks are drawn on both sides.
        if (FTickMarks != tmTopLeft) {
            const TRect t = Oriented(FOrientation, p, cBottom + 2, p + 1, cBottom + 2 + len);
            Fill(c, t, clWindowText);
        }
        if (FTickMarks != tmBottomRight) {
            const TRect t = Oriented(FOrientation, p, cTop - 2 - len, p + 1, cTop - 2);
            Fill(c, t, clWindowText);
        }
    }
    // The thumb is drawn last so it covers the channel.
    RaisedBox(c, thumb, false);
    if (Focused()) {
        c->GetBrush()->SetColor(FColor);
        c->DrawFocusRect(GetClientRect());
    }
}

void TTrackBar::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_GETDLGCODE) {
        // The control asks to keep the arrow keys instead of letting the dialog use them.
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TCustomControl::Dispatch(Message);
}

void TTrackBar::KeyDown(uint16_t& Key, TShiftState Shift) {
    // The base handler runs first; if it sets Key to 0, no case matches and nothing moves.
    TCustomControl::KeyDown(Key, Shift);
    switch (Key) {
    case VK_LEFT:
    case VK_UP:
        SetPosition(FPosition - FLineSize);
        break;
    case VK_RIGHT:
    // Down increases the position, which on a vertical bar is drawn lower.
    case VK_DOWN:
        SetPosition(FPosition + FLineSize);
        break;
    case VK_PRIOR:
        SetPosition(FPosition - FPageSize);
        break;
    case VK_NEXT:
        SetPosition(FPosition + FPageSize);
        break;
    case VK_HOME:
        SetPosition(FMin);
        break;
    case VK_END:
        SetPosition(FMax);
        break;
    default:
        return;
    }
    // Only handled keys are cleared; all others return unchanged from the default case.
    Key = 0;
}

// A press on the thumb drags it; a press beside it moves a page towards the press.
void TTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // Only an enabled left press acts, and it takes the focus first. A press on the thumb starts a
    // drag without moving it. Any other press pages towards the pointer, comparing along the
    // channel with the thumb's pixel.
    if (Button == mbLeft && FEnabled) {
        if (CanFocus() && !Focused()) SetFocus();
        const TRect t = ThumbRect();
        if (X >= t.Left && X < t.Right && Y >= t.Top && Y < t.Bottom)
            FDragging = true;
        else if (Along(X, Y) < PositionToPixel(FPosition))
            SetPosition(FPosition - FPageSize);
        else
            SetPosition(FPosition + FPageSize);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTrackBar::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    // Dragging goes through SetPosition, so the value is clamped and OnChange fires at each
    // change.
    if (FDragging) SetPosition(PixelToPosition(Along(X, Y)));
    TCustomControl::MouseMove(Shift, X, Y);
}

void TTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // Only the left button's release ends a drag.
    if (Button == mbLeft) FDragging = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// --- TUpDown -----------------------------------------------------------------------------------------

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 17, 25); }

TUpDown::~TUpDown() {
    // The notification is dropped so the associate keeps no reference to this control.
    if (FAssociate) FAssociate->RemoveFreeNotification(this);
}

void TUpDown::SetMin(int32_t Value) {
    // FMin and FMax are not reordered: the position is clamped between the smaller and larger of
    // the two, and the associate's text is rewritten.
    FMin = Value;
    SetPosition(FPosition);
}

void TUpDown::SetMax(int32_t Value) {
    FMax = Value;
    SetPosition(FPosition);
}

void TUpDown::SetPosition(int32_t Value) {
    // Example: with FMin 10 and FMax 0, SetPosition(20) gives 10. Neither OnChanging nor OnClick
    // is raised here.
    FPosition = std::clamp(Value, std::min(FMin, FMax), std::max(FMin, FMax));
    ShowPosition();
}

void TUpDown::SetOrientation(TUDOrientation Value) {
    if (Value == FOrientation) return;
    FOrientation = Value;
    Invalidate();
}

void TUpDown::SetAssociate(TWinControl* Value) {
    // The free notification moves from the old associate to the new one. A new associate shows the
    // current position at once.
    if (FAssociate) FAssociate->RemoveFreeNotification(this);
    FAssociate = Value;
    if (Value) {
        Value->FreeNotification(this);
        ShowPosition();
    }
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    // After the associate is freed, ShowPosition and Step stop using it.
    if (Operation == opRemove && AComponent == FAssociate) FAssociate = nullptr;
}

void TUpDown::ShowPosition() {
    if (FAssociate) FAssociate->SetText(IntToStr(FPosition));
}

void TUpDown::Step(TUDBtnType Button) {
    // The arrows step from the number the edit shows, which the user may have typed.
    if (FAssociate)
        FPosition = std::clamp(StrToIntDef(FAssociate->GetText(), FPosition), std::min(FMin, FMax),
                               std::max(FMin, FMax));
    // Stepping past an end wraps or stops there. Example: with 0..10, an increment of 3 and
    // position 9, the next value is 12, which becomes 0 with FWrap and 10 without.
    int32_t next = FPosition + (Button == udbNext ? FIncrement : -FIncrement);
    if (next > FMax) next = FWrap ? FMin : FMax;
    if (next < FMin) next = FWrap ? FMax : FMin;
    bool allow = true;
    // OnChanging can veto the step; then neither the shown value nor OnClick follows.
    if (OnChanging) OnChanging(this, allow);
    if (!allow) return;
    FPosition = next;
    ShowPosition();
    if (OnClick) OnClick(this, Button);
}

void TUpDown::Paint() {
    TCanvas* c = GetCanvas();
    const bool vertical = FOrientation == udVertical;
    // Index 0 is the udbNext half (top or right) and index 1 the udbPrev half, matching FPressed
    // from MouseDown. An odd height gives the lower half the extra pixel: 25 splits as 0..12 and
    // 12..25.
    const TRect halves[2] = {
        vertical ? Rect(0, 0, FWidth, FHeight / 2) : Rect(FWidth / 2, 0, FWidth, FHeight),  // udbNext
        vertical ? Rect(0, FHeight / 2, FWidth, FHeight) : Rect(0, 0, FWidth / 2, FHeight), // udbPrev
    };
    for (int32_t i = 0; i < 2; ++i) {
        using namespace platform::detail;
        const TArrowDirection d = vertical ? (i == 0 ? adUp : adDown) : (i == 0 ? adRight : adLeft);
        DrawArrowButton(c, halves[i], d, FPressed == i, FEnabled);
    }
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !FEnabled) return;
    // On a vertical control the upper half steps up. On a horizontal one the right half does.
    const bool next = FOrientation == udVertical ? Y < FHeight / 2 : X >= FWidth / 2;
    FPressed = next ? 0 : 1;
    Invalidate();
    // The first step happens at once, before the timer runs.
    Step(next ? udbNext : udbPrev);
    // Held down, the arrow repeats: first after 400 ms, then every 100 ms.
    if (!FRepeat) FRepeat = new TTimer(this);
    FRepeat->SetInterval(400);
    FRepeat->OnTimer = [this](TObject*) {
        FRepeat->SetInterval(100);
        if (FPressed >= 0) Step(FPressed == 0 ? udbNext : udbPrev);
    };
    FRepeat->SetEnabled(true);
}

void TUpDown::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // A release of any button stops the repeat and clears the pressed look.
    if (FRepeat) FRepeat->SetEnabled(false);
    FPressed = -1;
    Invalidate();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// --- TProgressBar ------------------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::SetMin(int32_t Value) {
    FMin = Value;
    // FMax is not adjusted. When FMin exceeds FMax the position settles at FMin and Paint draws no
    // fill.
    FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
    Invalidate();
}

void TProgressBar::SetMax(int32_t Value) {
    FMax = Value;
    FPosition = std::clamp(FPosition, FMin, std::max(FMin, FMax));
    Invalidate();
}

void TProgressBar::SetPosition(int32_t Value) {
    // The value is clamped like the setters above. Only a change repaints.
    Value = std::clamp(Value, FMin, std::max(FMin, FMax));
    if (Value == FPosition) return;
    FPosition = Value;
    Invalidate();
}

void TProgressBar::StepIt() {
    int32_t next = FPosition + FStep;
    // Stepping past FMax wraps by the overshoot: with 0..100, a step of 30 and position 90, the
    // next value is 20. SetPosition still clamps the result.
    if (next > FMax) next = FMin + (next - FMax);
    SetPosition(next);
}

// StepBy never wraps; it only clamps.
void TProgressBar::StepBy(int32_t Delta) { SetPosition(FPosition + Delta); }

void TProgressBar::SetSmooth(bool Value) {
    FSmooth = Value;
    Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value) {
    FOrientation = Value;
    Invalidate();
}

// A sunken well filled from the start in the highlight colour: one bar, or blocks two thirds as wide as
// the well is high with a two-pixel gap.
void TProgressBar::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = GetClientRect();
    Frame3D(c, r, clBtnShadow, clBtnHighlight, 1);
    Fill(c, r, FColor);
    // The fill area lies one pixel inside the frame.
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    const bool horizontal = FOrientation == pbHorizontal;
    const int32_t length = horizontal ? r.Width() : r.Height();
    const int32_t across = horizontal ? r.Height() : r.Width();
    // An empty range or a well too small leaves just the frame and background.
    if (FMax <= FMin || length <= 0) return;
    // Example: a 150x16 bar has a well 148 long and 14 across. At 50 of 0..100, filled is 74 and
    // each block is 9 wide. Blocks start every 11 pixels at 0, 11, up to 66; the last one ends at
    // 75, because blocks are cut only at the well's end, not at filled.
    const int32_t filled = MulDiv(FPosition - FMin, length, FMax - FMin);
    const int32_t block = FSmooth ? filled : std::max(across * 2 / 3, 1);
    for (int32_t at = 0; at < filled; at += block + (FSmooth ? 0 : 2)) {
        const int32_t end = std::min(at + block, FSmooth ? filled : length);
        const TRect b = horizontal ? Rect(r.Left + at, r.Top, r.Left + end, r.Bottom)
                                   : Rect(r.Left, r.Bottom - end, r.Right, r.Bottom - at);
        Fill(c, b, clHighlight);
        // Smooth mode draws one bar of the filled length and stops.
        if (FSmooth) break;
    }
}
