// Labels, group boxes and the drawn button controls (push buttons, check boxes, radio buttons).
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

#include "platform/qt/QtControls.h"
#include "platform/qt/QtHost.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ListControls.h"

namespace platform::detail {

// Turns a TFont into the font description that Qt controls take, with the face passed through
// SubstituteFontFace.
platform::qt::FontSpec FontSpecOf(TFont* Font) {
    platform::qt::FontSpec s;
    s.Family = SubstituteFontFace(Font->GetName());
    // A negative height is the character height; a positive one the cell height, of which the
    // character takes about four fifths.
    const int32_t h = Font->GetHeight();
    // For example, height -12 gives 12 pixels and height 15 gives 15 * 4 / 5 = 12. Heights 0 and 1
    // give max(1, 0) = 1, so the size is never 0.
    s.PixelSize = h < 0 ? -h : std::max(1, h * 4 / 5);
    const TFontStyles st = Font->GetStyle();
    s.Bold = st.contains(fsBold);
    s.Italic = st.contains(fsItalic);
    s.Underline = st.contains(fsUnderline);
    s.StrikeOut = st.contains(fsStrikeOut);
    return s;
}

namespace {
uint32_t Rgb(TColor c) {
    const COLORREF v = ColorToRGB(c);
    // Repacks the colour as 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456.
    return (uint32_t(GetRValue(v)) << 16) | (uint32_t(GetGValue(v)) << 8) | GetBValue(v);
}
} // namespace

void ApplyLook(platform::qt::NativePeer* Peer, TControl* Control) {
    // A control without a native peer has nothing to style.
    if (!Peer) return;
    Peer->SetFont(FontSpecOf(Control->GetFont()));
    Peer->SetColors(Rgb(Control->GetColor()), Rgb(Control->GetFont()->GetColor()));
}

LPARAM KeyDataOf(uint32_t Shift) {
    // Bit 0 set gives a repeat count of 1; each modifier held adds its own bit.
    LPARAM d = 1;
    if (Shift & platform::qt::kAlt) d |= LPARAM{1} << 29;
    if (Shift & platform::qt::kCtrl) d |= LPARAM{1} << 26;
    if (Shift & platform::qt::kShift) d |= LPARAM{1} << 25;
    return d;
}

} // namespace platform::detail

namespace {

int32_t DrawTextOn(TCanvas* Canvas, const std::string& Text, TRect& R, uint32_t Flags) {
    HDC dc = Canvas->GetHandle();
    SetTextColor(dc, ColorToRGB(Canvas->GetFont()->GetColor()));
    // The text colour is taken from the canvas's font and the background is left as painted. The
    // -1 length tells DrawText the string ends at its NUL.
    SetBkMode(dc, TRANSPARENT);
    return DrawText(dc, Text.c_str(), -1, &R, Flags);
}

void FillWith(TCanvas* Canvas, const TRect& R, TColor Color) {
    // Both style and colour are set, so the fill does not depend on the brush's previous state.
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Color);
    Canvas->FillRect(R);
}

// Pixel pictures of the check mark and the radio button: one character per pixel.
constexpr const char* kCheckMark[] = {
    "......X", ".....XX", "X...XXX", "XX.XXX.", "XXXXX..", ".XXX...", "..X....",
};

void DrawPattern(TCanvas* Canvas, int32_t X, int32_t Y, const char* const* Rows, int32_t Count, char Ch,
                 TColor Color) {
    // Each row is read up to its NUL, and only pixels equal to Ch are set; the rest keep what is
    // under them.
    for (int32_t y = 0; y < Count; ++y)
        for (int32_t x = 0; Rows[y][x]; ++x)
            if (Rows[y][x] == Ch) Canvas->SetPixels(X + x, Y + y, Color);
}

} // namespace

namespace platform::detail {

// The classic 13 x 13 check box: a sunken two-pixel frame around a white (or grey) square.
void DrawCheckBox(TCanvas* Canvas, int32_t X, int32_t Y, TCheckBoxState State, bool Enabled, bool Pressed) {
    TRect r = Rect(X, Y, X + 13, Y + 13);
    // r goes through two one-pixel Frame3D calls, the outer ring and then the inner ring, before
    // it is filled.
    Frame3D(Canvas, r, clBtnShadow, clBtnHighlight, 1);
    Frame3D(Canvas, r, cl3DDkShadow, cl3DLight, 1);
    // Disabled, pressed or grayed boxes are grey inside; only an enabled, idle box is
    // window-coloured.
    FillWith(Canvas, r, !Enabled || Pressed || State == cbGrayed ? clBtnFace : clWindow);
    if (State == cbUnchecked) return;
    const TColor mark = !Enabled || State == cbGrayed ? clBtnShadow : clWindowText;
    // 13 - 7 = 6 leaves 3 pixels on each side, so the 7 x 7 mark is centred.
    DrawPattern(Canvas, X + 3, Y + 3, kCheckMark, 7, 'X', mark);
}

} // namespace platform::detail

namespace {

using platform::detail::DrawCheckBox;

// The classic 12 x 12 radio button: two rings (shadow and dark shadow above-left, highlight and light
// below-right) around a white disc, with a 4-pixel dot when checked.
void DrawRadio(TCanvas* Canvas, int32_t X, int32_t Y, bool Checked, bool Enabled, bool Pressed) {
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            // Doubling keeps the centre, 5.5, on whole numbers: pixel 0 gives -11 and pixel 11
            // gives 11.
            const int32_t dx = 2 * x - 11, dy = 2 * y - 11;
            const int32_t d2 = dx * dx + dy * dy; // (2 x distance from the centre) squared
            // The anti-diagonal splits each ring into its above-left and below-right halves.
            const bool upperLeft = x + y < 11;
            TColor c;
            // A d2 above 144 is more than 6 pixels from the centre, outside the button; the corner
            // pixel (0, 0), for example, gives 242.
            if (d2 > 144) continue;
            // The outer ring runs from 5 to 6 pixels out and the inner ring from 4 to 5, with the
            // disc inside. For example, pixel (0, 5) gives 121 + 1 = 122, an outer-ring pixel,
            // coloured shadow since 0 + 5 < 11.
            if (d2 > 100)
                c = upperLeft ? clBtnShadow : clBtnHighlight;
            else if (d2 > 64)
                c = upperLeft ? cl3DDkShadow : cl3DLight;
            else
                c = !Enabled || Pressed ? clBtnFace : clWindow;
            // d2 <= 16 keeps pixels 4 to 7 on both axes, except the four corners of that square,
            // where d2 is 18.
            if (Checked && d2 <= 16) c = Enabled ? clWindowText : clBtnShadow;
            Canvas->SetPixels(X + x, Y + y, c);
        }
}

} // namespace

// --- TCustomLabel ------------------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle += csReplicatable;
    SetBounds(0, 0, 65, 17);
}

uint32_t TCustomLabel::TextFlags() const {
    // Indexed by FAlignment, so its order must follow TAlignment's: left, right, centre.
    static const uint32_t align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    uint32_t f = align[FAlignment] | DT_EXPANDTABS;
    if (FWordWrap) f |= DT_WORDBREAK;
    // Without DT_NOPREFIX, an & in the text underlines the next character instead of being shown.
    if (!FShowAccelChar) f |= DT_NOPREFIX;
    return f;
}

void TCustomLabel::Paint() {
    TCanvas* c = GetCanvas();
    const TRect client = GetClientRect();
    if (!FTransparent) FillWith(c, client, FColor);
    c->SetFont(FFont.get());
    TRect r = client;
    if (FLayout != tlTop) {
        TRect calc = client;
        DrawTextOn(c, FText, calc, TextFlags() | DT_CALCRECT);
        // For example, a client height of 30 and a text height of 16 give an offset of 14:
        // tlBottom moves the text down 14 pixels, and centring moves it down 7.
        const int32_t offset = client.Height() - calc.Height();
        r.Top += FLayout == tlBottom ? offset : offset / 2;
    }
    // A disabled label is embossed: a highlight copy one pixel down and right, then the
    // shadow-coloured text over it.
    if (!FEnabled) {
        c->GetFont()->SetColor(clBtnHighlight);
        TRect shifted = Rect(r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1);
        DrawTextOn(c, FText, shifted, TextFlags());
        c->GetFont()->SetColor(clBtnShadow);
    }
    DrawTextOn(c, FText, r, TextFlags());
}

void TCustomLabel::AdjustBounds() {
    if (!FAutoSize) return;
    // Measures on a 1 x 1 scratch bitmap, so sizing needs no canvas of the label's own.
    TBitmap scratch(1, 1);
    TCanvas* c = scratch.GetCanvas();
    c->SetFont(FFont.get());
    // Width 0 measures each line at its own length; with word wrap, the current width is kept so
    // lines break at it.
    TRect r = Rect(0, 0, FWordWrap ? FWidth : 0, 0);
    // Empty text is measured as a space so the label keeps one line's height.
    const std::string text = FText.empty() ? std::string(" ") : FText;
    DrawTextOn(c, text, r, TextFlags() | DT_CALCRECT);
    int32_t left = FLeft;
    // Keeps the right edge or the centre in place. For a width of 100 shrinking to 60,
    // right-justified text moves left by 40 and centred text by 20.
    if (FAlignment == taRightJustify)
        left += FWidth - r.Width();
    else if (FAlignment == taCenter)
        left += (FWidth - r.Width()) / 2;
    SetBounds(left, FTop, r.Width(), r.Height());
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
    if (Value == FAutoSize) return;
    FAutoSize = Value;
    AdjustBounds();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    if (Value == FLayout) return;
    FLayout = Value;
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    if (Value == FShowAccelChar) return;
    FShowAccelChar = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
    FFocusControl = Value;
    // FreeNotification makes the focus control report its removal, which Notification uses to
    // clear FFocusControl.
    if (Value) Value->FreeNotification(this);
}

void TCustomLabel::SetText(const std::string& Value) {
    if (Value == FText) return;
    // The old text's area must be repainted too when the label shrinks.
    Invalidate();
    TGraphicControl::SetText(Value);
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
    // The bounds follow the new font before the base class handles the change.
    AdjustBounds();
    TGraphicControl::CMFontChanged(Message);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// --- TButtonControl ----------------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle -= csDoubleClicks;
    FTabStop = true;
}

void TButtonControl::SetWordWrap(bool Value) {
    if (Value == FWordWrap) return;
    FWordWrap = Value;
    Invalidate();
}

void TButtonControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // A left press on an enabled button takes focus and shows the button pressed; other presses
    // only reach the base class.
    if (Button == mbLeft && FEnabled) {
        if (CanFocus() && !Focused()) SetFocus();
        FPressed = FHot = true;
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TButtonControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    const bool inside = X >= 0 && Y >= 0 && X < FWidth && Y < FHeight;
    // Only during a press: FHot follows whether the pointer is inside, and a repaint happens only
    // when that changes, so dragging out shows the button raised.
    if (FPressed && inside != FHot) {
        FHot = inside;
        Invalidate();
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TButtonControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // A left release ends the pressed look.
    if (Button == mbLeft && FPressed) {
        FPressed = FHot = false;
        Invalidate();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TButtonControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // Space with no modifier presses the button. FSpace marks that the press came from the key, so
    // only its key-up clicks.
    if (Key == VK_SPACE && Shift.empty()) {
        FPressed = FHot = FSpace = true;
        Invalidate();
    }
}

void TButtonControl::KeyUp(uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
    if (Key == VK_SPACE && FSpace) {
        FPressed = FHot = FSpace = false;
        Invalidate();
        // The click comes on release, and only while the button is enabled.
        if (FEnabled) Click();
    }
}

void TButtonControl::DoEnter() {
    Invalidate();
    TCustomControl::DoEnter();
}

void TButtonControl::DoExit() {
    // Losing focus drops any mouse or key press, so a later key-up clicks nothing.
    FPressed = FHot = FSpace = false;
    Invalidate();
    TCustomControl::DoExit();
}

void TButtonControl::CMTextChanged(TMessage& Message) { Invalidate(); }

void TButtonControl::CMEnabledChanged(TMessage& Message) {
    // Any press in progress when the enabled state changes is dropped.
    FPressed = FHot = FSpace = false;
    Invalidate();
}

void TButtonControl::DrawCaption(TCanvas* Canvas, TRect R, uint32_t Flags, bool Focus) {
    Canvas->SetFont(FFont.get());
    if (FWordWrap)
        Flags |= DT_WORDBREAK;
    else
        Flags |= DT_SINGLELINE;
    if (!FEnabled) {
        Canvas->GetFont()->SetColor(clBtnHighlight);
        TRect shifted = Rect(R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1);
        DrawTextOn(Canvas, FText, shifted, Flags);
        Canvas->GetFont()->SetColor(clBtnShadow);
    }
    DrawTextOn(Canvas, FText, R, Flags);
    if (Focus) {
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(clBtnFace);
        // The focus rectangle is drawn around R with the brush set to the button face.
        Canvas->DrawFocusRect(R);
    }
}

// --- TButton -----------------------------------------------------------------------------------------

namespace {

// Searches the whole tree below Parent, depth first, for a focused TButton.
bool FocusedButtonIn(TWinControl* Parent) {
    for (int32_t i = 0; i < Parent->GetControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(Parent->GetControl(i));
        if (!w) continue;
        if (dynamic_cast<TButton*>(w) && w->Focused()) return true;
        if (FocusedButtonIn(w)) return true;
    }
    return false;
}

} // namespace

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::SetDefault(bool Value) {
    if (Value == FDefault) return;
    FDefault = Value;
    Invalidate();
}

void TButton::Click() {
    // A non-zero modal result is handed to the parent form first, and then the base click runs.
    if (TCustomForm* form = GetParentForm(this); form && FModalResult != mrNone)
        form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

// A focused button always shows the frame. A default button shows it only while no button in its
// form has focus, or when it has no form.
bool TButton::ShowsDefaultFrame() const {
    if (Focused()) return true;
    if (!FDefault) return false;
    TCustomForm* form = GetParentForm(const_cast<TButton*>(this));
    return !form || !FocusedButtonIn(form);
}

void TButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_DIALOGKEY && FEnabled && GetShowing()) {
        const uint16_t key = static_cast<uint16_t>(Message.WParam);
        // Enter goes to the button with the default frame and Escape to a cancel button; Result 1
        // marks the key as taken.
        if ((key == VK_RETURN && ShowsDefaultFrame()) || (key == VK_ESCAPE && FCancel)) {
            Click();
            Message.Result = 1;
            return;
        }
    }
    if (Message.Msg == WM_GETDLGCODE) {
        // Answers 0 without calling the base class, so the button claims no keys through
        // WM_GETDLGCODE.
        Message.Result = 0;
        return;
    }
    TButtonControl::Dispatch(Message);
}

TRect TButton::DrawFace(TCanvas* Canvas) {
    TRect r = GetClientRect();
    FillWith(Canvas, r, clBtnFace);
    // The default frame is a dark outer ring, drawn before the raised or pressed edges.
    if (ShowsDefaultFrame()) Frame3D(Canvas, r, cl3DDkShadow, cl3DDkShadow, 1);
    if (Pressed()) {
        Frame3D(Canvas, r, clBtnShadow, clBtnShadow, 1);
        // A pressed button gets one flat shadow ring, and the returned rectangle moves 2 pixels
        // down and right so the caption appears pushed in.
        return Rect(r.Left + 2, r.Top + 2, r.Right, r.Bottom);
    }
    Frame3D(Canvas, r, clBtnHighlight, cl3DDkShadow, 1);
    Frame3D(Canvas, r, cl3DLight, clBtnShadow, 1);
    return r;
}

void TButton::Paint() {
    TCanvas* c = GetCanvas();
    TRect r = DrawFace(c);
    const bool focus = Focused();
    // The caption sits 2 pixels in from the sides, and 1 from the top and bottom, of what DrawFace
    // left.
    TRect text = Rect(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1);
    DrawCaption(c, text, DT_CENTER | DT_VCENTER, false);
    // The focus rectangle is drawn here, one pixel inside the face, so DrawCaption is told not to
    // draw its own.
    if (focus) {
        TRect fr = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        c->GetBrush()->SetColor(clBtnFace);
        c->DrawFocusRect(fr);
    }
}

// --- TCustomCheckBox and TRadioButton ----------------------------------------------------------------

namespace {

// Where the box and the caption of a check box or radio button go: the box at the left (or right) edge,
// centred vertically, the caption beside it.
void SplitBox(const TRect& Client, int32_t Box, bool BoxLeft, TRect& BoxRect, TRect& Text) {
    // The box is centred: a client height of 17 and a 13-pixel box give a top of 2.
    const int32_t top = (Client.Height() - Box) / 2;
    if (BoxLeft) {
        BoxRect = Rect(0, top, Box, top + Box);
        // The caption starts 4 pixels past the box.
        Text = Rect(Box + 4, 0, Client.Right, Client.Bottom);
    } else {
        BoxRect = Rect(Client.Right - Box, top, Client.Right, top + Box);
        Text = Rect(0, 0, Client.Right - Box - 4, Client.Bottom);
    }
}

// The caption's own rectangle (for the focus frame), vertically centred in Text.
TRect CaptionRect(TCanvas* Canvas, const std::string& Caption, const TRect& Text) {
    TRect calc = Rect(0, 0, Text.Width(), 0);
    // Measured as a space when empty, so the focus frame keeps a line's height.
    DrawTextOn(Canvas, Caption.empty() ? std::string(" ") : Caption, calc, DT_SINGLELINE | DT_CALCRECT);
    const int32_t top = Text.Top + (Text.Height() - calc.Height()) / 2;
    // The frame is the text plus 2 pixels in width and 1 above and below, clipped to Text's right
    // edge.
    return Rect(Text.Left, top - 1, std::min(Text.Left + calc.Width() + 2, Text.Right),
                top + calc.Height() + 1);
}

} // namespace

void TButtonControl::PaintWithBox(int32_t BoxSize, bool BoxLeft,
                                  const std::function<void(TCanvas*, const TRect&)>& DrawBox) {
    TCanvas* c = GetCanvas();
    // The whole client area is filled first, since the box and caption cover only part of it.
    FillWith(c, GetClientRect(), FColor);
    TRect box, text;
    SplitBox(GetClientRect(), BoxSize, BoxLeft, box, text);
    DrawBox(c, box);
    c->SetFont(FFont.get());
    const TRect cap = CaptionRect(c, FText, text);
    // The caption is drawn one pixel inside cap, so the focus rectangle drawn on cap does not
    // touch it.
    DrawCaption(c, Rect(cap.Left + 1, cap.Top + 1, cap.Right - 1, cap.Bottom - 1), DT_LEFT, false);
    if (Focused()) c->DrawFocusRect(cap);
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 97, 17); }

void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (Value == FState) return;
    FState = Value;
    Invalidate();
    // Every state change raises OnClick through the base Click unless clicks are disabled, whether
    // the user or code changed it.
    if (!FClicksDisabled) TButtonControl::Click();
}

void TCustomCheckBox::SetAlignment(TLeftRight Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

void TCustomCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked:
        // Unchecked goes to grayed when that is allowed, else to checked; grayed goes to checked,
        // and checked to unchecked.
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

// A click by the user toggles the state; the state change raises OnClick.
void TCustomCheckBox::Click() { Toggle(); }

void TCustomCheckBox::Paint() {
    // Right-justified alignment puts the box on the left, with the caption to its right.
    PaintWithBox(13, FAlignment == taRightJustify, [this](TCanvas* c, const TRect& box) {
        DrawCheckBox(c, box.Left, box.Top, FState, FEnabled, Pressed());
    });
}

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::SetChecked(bool Value) {
    if (Value == FChecked) return;
    FChecked = Value;
    Invalidate();
    if (!Value) return;
    // Checking one button unchecks every other TRadioButton with the same parent; those calls end
    // early, before any click.
    if (FParent)
        for (int32_t i = 0; i < FParent->GetControlCount(); ++i)
            if (auto* other = dynamic_cast<TRadioButton*>(FParent->GetControl(i)); other && other != this)
                other->SetChecked(false);
    // Only the newly checked button raises a click.
    if (!FClicksDisabled) TButtonControl::Click();
}

void TRadioButton::SetAlignment(TLeftRight Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    Invalidate();
}

// A click by the user checks the button, which raises OnClick when it was unchecked.
void TRadioButton::Click() { SetChecked(true); }

void TRadioButton::Paint() {
    PaintWithBox(12, FAlignment == taRightJustify, [this](TCanvas* c, const TRect& box) {
        DrawRadio(c, box.Left, box.Top, FChecked, FEnabled, Pressed());
    });
}

// --- TCustomGroupBox ---------------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle += csAcceptsControls;
    SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) const {
    TBitmap scratch(1, 1);
    scratch.GetCanvas()->SetFont(FFont.get());
    // Room for one caption line is kept above the client area, plus 2 pixels on each side.
    Rect.Top += scratch.GetCanvas()->TextHeight("0");
    Rect = ::Rect(Rect.Left + 2, Rect.Top + 2, Rect.Right - 2, Rect.Bottom - 2);
}

// An etched frame whose top edge runs through the middle of the caption.
void TCustomGroupBox::Paint() {
    TCanvas* c = GetCanvas();
    c->SetFont(FFont.get());
    const int32_t h = c->TextHeight("0");
    // The frame's top edge sits at half the caption height, so the caption straddles it.
    const int32_t top = h / 2 - 1;
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clBtnHighlight);
    c->FrameRect(Rect(1, top + 1, FWidth, FHeight));
    c->GetBrush()->SetColor(clBtnShadow);
    // A highlight frame one pixel down and right, then a shadow frame over it, gives the etched
    // look.
    c->FrameRect(Rect(0, top, FWidth - 1, FHeight - 1));
    if (FText.empty()) return;
    TRect text = Rect(0, 0, 0, 0);
    DrawTextOn(c, FText, text, DT_SINGLELINE | DT_CALCRECT);
    // The caption box sits at x 8, 2 pixels wider than the text, and is filled with the group's
    // colour to hide the frame line behind it.
    text = Rect(8, 0, 8 + text.Width() + 2, h);
    FillWith(c, text, FColor);
    text.Left += 1;
    if (!FEnabled) c->GetFont()->SetColor(clBtnShadow);
    DrawTextOn(c, FText, text, DT_SINGLELINE | DT_LEFT);
}

void TCustomGroupBox::CMTextChanged(TMessage& Message) { Invalidate(); }

// --- TCustomRadioGroup -------------------------------------------------------------------------------

TCustomRadioGroup::TCustomRadioGroup(TComponent* AOwner)
    : TCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
    // Any change to the item list rebuilds the buttons.
    FItems->OnChange = [this](TObject*) { UpdateButtons(); };
}

// Cleared so that changes to the list while the group is being destroyed do not call back into it.
TCustomRadioGroup::~TCustomRadioGroup() { FItems->OnChange = nullptr; }

TStrings* TCustomRadioGroup::GetItems() const { return FItems.get(); }
void TCustomRadioGroup::SetItems(TStrings* Value) { FItems->Assign(Value); }

void TCustomRadioGroup::UpdateButtons() {
    // While FUpdating is set, ButtonClicked ignores the buttons' clicks.
    FUpdating = true;
    while (FButtons.size() > static_cast<size_t>(FItems->GetCount())) {
        FButtons.back()->Free();
        FButtons.pop_back();
    }
    while (FButtons.size() < static_cast<size_t>(FItems->GetCount())) {
        // The buttons are owned by the group, so they are freed with it.
        auto* b = new TRadioButton(this);
        b->SetParent(this);
        b->OnClick = [this, b](TObject*) { ButtonClicked(b); };
        FButtons.push_back(b);
    }
    // An index past the shrunk list falls back to -1, meaning no selection.
    if (FItemIndex >= FItems->GetCount()) FItemIndex = -1;
    for (size_t i = 0; i < FButtons.size(); ++i) {
        FButtons[i]->SetCaption(FItems->Get(static_cast<int32_t>(i)));
        FButtons[i]->SetEnabled(FEnabled);
        // Clicks are turned off around SetChecked, so rebuilding raises no OnClick.
        FButtons[i]->SetClicksDisabled(true);
        FButtons[i]->SetChecked(static_cast<int32_t>(i) == FItemIndex);
        FButtons[i]->SetClicksDisabled(false);
    }
    FUpdating = false;
    ArrangeButtons();
}

void TCustomRadioGroup::ArrangeButtons() {
    if (FButtons.empty()) return;
    TBitmap scratch(1, 1);
    scratch.GetCanvas()->SetFont(FFont.get());
    const int32_t textHeight = scratch.GetCanvas()->TextHeight("0");
    const int32_t columns = std::max(FColumns, 1);
    // For example, 5 buttons in 2 columns give 3 per column. A width of 185 gives 87-pixel
    // columns, and a height of 105 with a text height of 13 leaves 87, so each button is 29 high
    // and the top margin is 14. Button 3 lands at x 95, y 14, and is 79 wide.
    const int32_t perColumn = (static_cast<int32_t>(FButtons.size()) + columns - 1) / columns;
    const int32_t buttonWidth = (FWidth - 10) / columns;
    const int32_t room = FHeight - textHeight - 5;
    const int32_t buttonHeight = room / perColumn;
    const int32_t topMargin = textHeight + 1 + (room % perColumn) / 2;
    for (size_t i = 0; i < FButtons.size(); ++i) {
        const int32_t col = static_cast<int32_t>(i) / perColumn, row = static_cast<int32_t>(i) % perColumn;
        FButtons[i]->SetBounds(col * buttonWidth + 8, row * buttonHeight + topMargin, buttonWidth - 8,
                               buttonHeight);
    }
}

void TCustomRadioGroup::ButtonClicked(TRadioButton* Button) {
    // Ignores clicks raised during updates and from a button that isn't checked.
    if (FUpdating || !Button->GetChecked()) return;
    const auto it = std::find(FButtons.begin(), FButtons.end(), Button);
    // The index comes from the button's position in FButtons.
    FItemIndex = static_cast<int32_t>(it - FButtons.begin());
    Click();
}

void TCustomRadioGroup::SetItemIndex(int32_t Value) {
    // Values outside the buttons' range clamp to -1 or to the last button.
    Value = std::clamp(Value, -1, static_cast<int32_t>(FButtons.size()) - 1);
    if (Value == FItemIndex) return;
    if (FItemIndex >= 0) {
        FUpdating = true;
        FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(false);
        FUpdating = false;
    }
    FItemIndex = Value;
    // Checking the new button raises its click, which reaches ButtonClicked and then the group's
    // Click.
    if (Value >= 0) FButtons[static_cast<size_t>(Value)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int32_t Value) {
    // Columns are kept between 1 and 16.
    Value = std::clamp(Value, 1, 16);
    if (Value == FColumns) return;
    FColumns = Value;
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::BoundsChanged(bool Resized) {
    TCustomGroupBox::BoundsChanged(Resized);
    // Only a size change needs a new layout.
    if (Resized) ArrangeButtons();
}

void TCustomRadioGroup::CMFontChanged(TMessage& Message) {
    TCustomGroupBox::CMFontChanged(Message);
    // The caption height, which the layout depends on, follows the font.
    ArrangeButtons();
}

void TCustomRadioGroup::CMEnabledChanged(TMessage& Message) {
    TCustomGroupBox::CMEnabledChanged(Message);
    // The buttons follow the group's enabled state.
    for (TRadioButton* b : FButtons)
        b->SetEnabled(FEnabled);
}
