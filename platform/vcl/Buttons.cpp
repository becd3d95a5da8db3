// TBitBtn: the push button's face with a glyph laid out beside its caption, and the standard kinds with
// glyphs we draw ourselves; TSpeedButton: a windowless glyph button that can stay down.
#include "platform/vcl/Buttons.h"

#include <algorithm>

#include "platform/qt/QtHost.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

namespace {

struct KindInfo {
    const char* caption;
    TModalResult result;
    const char* const* picture; // 12 rows, one character per pixel: '.' transparent, else a colour key
};

// Glyphs of the kinds: g green, r red, b navy, y olive, k black.
constexpr const char* kCheck[] = {"............", "..........gg", ".........gg.", "........gg..",
                                  "gg.....gg...", ".gg...gg....", "..gg.gg.....", "...ggg......",
                                  "....g.......", "............", "............", "............"};
constexpr const char* kCross[] = {"............", ".rr......rr.", "..rr....rr..", "...rr..rr...",
                                  "....rrrr....", ".....rr.....", "....rrrr....", "...rr..rr...",
                                  "..rr....rr..", ".rr......rr.", "............", "............"};
constexpr const char* kHelp[] = {"....bbbb....", "...bb..bb...", "...bb..bb...", ".......bb...",
                                 "......bb....", ".....bb.....", ".....bb.....", "............",
                                 ".....bb.....", ".....bb.....", "............", "............"};
constexpr const char* kDoor[] = {"..kkkkkkkk..", "..kyyyyyyk..", "..kyyyyyyk..", "..kyyyyyyk..",
                                 "..kyyyyykk..", "..kyyyyyyk..", "..kyyyyyyk..", "..kyyyyyyk..",
                                 "..kyyyyyyk..", "..kkkkkkkk..", "............", "............"};
constexpr const char* kBang[] = {".....rr.....", ".....rr.....", ".....rr.....", ".....rr.....",
                                 ".....rr.....", ".....rr.....", "............", ".....rr.....",
                                 ".....rr.....", "............", "............", "............"};
constexpr const char* kRetry[] = {"....ggggg...", "...gg...gg..", "..gg.....g..", "..g..........",
                                  "..g......g..", "..g.....ggg.", "..gg...ggggg", "...gg.......",
                                  "....ggggg...", "............", "............", "............"};
constexpr const char* kAll[] = {"...........g", "..........gg", "g........gg.", "gg.....g.gg.",
                                ".gg...ggg...", "..gg.gg.....", "...ggg..g...", "....g.......",
                                "............", "............", "............", "............"};

constexpr KindInfo kKinds[] = {
    {"", mrNone, nullptr},        {"OK", mrOk, kCheck},      {"Cancel", mrCancel, kCross},
    {"&Help", mrNone, kHelp},     {"&Yes", mrYes, kCheck},   {"&No", mrNo, kCross},
    {"&Close", mrNone, kDoor},    {"Abort", mrAbort, kBang}, {"&Retry", mrRetry, kRetry},
    {"&Ignore", mrIgnore, kBang}, {"&All", mrAll, kAll},
};

TColor KeyColour(char ch) {
    switch (ch) {
    case 'g':
        return clGreen;
    case 'r':
        return clMaroon;
    case 'b':
        return clNavy;
    case 'y':
        return clOlive;
    default:
        return clBlack;
    }
}

// A glyph on a fuchsia background (the colour taken as transparent) from one of the pictures above.
std::unique_ptr<TBitmap> KindGlyph(const char* const* Picture) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(12, 12);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(clFuchsia);
    c->FillRect(Rect(0, 0, 12, 12));
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            if (Picture[y][x] != '.') c->SetPixels(x, y, KeyColour(Picture[y][x]));
    return b;
}

} // namespace

// Draws one frame in two passes. The first pass copies the frame's opaque pixels. For a disabled
// state with no frame of its own, the second pass embosses the shape of frame 0 instead.
void DrawGlyphFrame(TCanvas* Canvas, int32_t X, int32_t Y, TBitmap* Glyph, int32_t NumGlyphs,
                    TButtonState State) {
    // An absent or empty bitmap draws nothing.
    if (!Glyph || Glyph->GetEmpty()) return;
    // The count is clamped to 1..4, so the division below never divides by zero and never exceeds
    // the four states.
    const int32_t n = std::clamp(NumGlyphs, 1, 4);
    // Example: a 48x12 bitmap with NumGlyphs 4 gives 12-pixel-wide frames.
    const int32_t w = Glyph->GetWidth() / n, h = Glyph->GetHeight();
    TCanvas* src = Glyph->GetCanvas();
    // This is the bottom-left pixel of the whole bitmap, which lies in frame 0. Its colour counts
    // as transparent in every frame.
    const TColor key = src->GetPixels(0, h - 1);
    // State doubles as a frame index (bsUp 0, bsDisabled 1, bsDown 2, bsExclusive 3). Example:
    // with 2 frames, bsDown has no frame of its own, so frame 0 is drawn in its place.
    const bool ownFrame = State < n;
    const int32_t frame = ownFrame ? State : 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const TColor p = src->GetPixels(frame * w + x, y);
            if (p == key) continue;
            // The highlight goes one pixel down and right. The second pass then paints the shadow
            // at the original spot over it, so only the lower-right edge of the highlight shows.
            if (State == bsDisabled && !ownFrame) {
                Canvas->SetPixels(X + x + 1, Y + y + 1, clBtnHighlight);
                continue;
            }
            Canvas->SetPixels(X + x, Y + y, p);
        }
    // In this second pass frame is 0, so x needs no frame offset.
    if (State != bsDisabled || ownFrame) return;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (src->GetPixels(x, y) != key) Canvas->SetPixels(X + x, Y + y, clBtnShadow);
}

// FGlyph starts as an empty bitmap rather than null, and TakeGlyph keeps it non-null, so
// ShownGlyph can dereference it.
TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {}
TBitBtn::~TBitBtn() = default;

// bkCustom leaves the caption, the modal result, Default and Cancel as they were, and drops any
// kind glyph.
void TBitBtn::SetKind(TBitBtnKind Value) {
    FKind = Value;
    FKindGlyph.reset();
    if (Value != bkCustom) {
        const KindInfo& k = kKinds[Value];
        SetCaption(k.caption);
        SetModalResult(k.result);
        // Kinds other than OK and Yes clear Default, and kinds other than Cancel and No clear
        // Cancel. Switching from bkOK to bkHelp therefore leaves the button not Default.
        SetDefault(Value == bkOK || Value == bkYes);
        SetCancel(Value == bkCancel || Value == bkNo);
        // The kind glyph is kept apart from FGlyph, so a user's Glyph is never overwritten and,
        // when not empty, is the one shown.
        FKindGlyph = KindGlyph(k.picture);
    }
    Invalidate();
}

namespace {
// A copy of Value (none: an empty glyph); a width that is a multiple of the height, up to 4, sets the count.
void TakeGlyph(std::unique_ptr<TBitmap>& Glyph, TBitmap* Value, TNumGlyphs& NumGlyphs) {
    if (Value)
        Glyph->Assign(Value);
    else
        Glyph = std::make_unique<TBitmap>();
    const int32_t w = Glyph->GetWidth(), h = Glyph->GetHeight();
    // Examples: 48x12 gives 4 and 36x12 gives 3. A 60x12 bitmap, or an empty one (h 0), leaves
    // NumGlyphs as it was.
    if (h > 0 && w % h == 0 && w / h >= 1 && w / h <= 4) NumGlyphs = w / h;
}
} // namespace

void TBitBtn::SetGlyph(TBitmap* Value) {
    TakeGlyph(FGlyph, Value, FNumGlyphs);
    Invalidate();
}

void TBitBtn::SetNumGlyphs(TNumGlyphs Value) {
    FNumGlyphs = std::clamp(Value, 1, 4);
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
    FLayout = Value;
    Invalidate();
}

void TBitBtn::SetMargin(int32_t Value) {
    // Anything below -1 becomes -1, the centring value.
    FMargin = std::max(Value, -1);
    Invalidate();
}

void TBitBtn::SetSpacing(int32_t Value) {
    // Spacing is not clamped; LayoutFace treats only exactly -1 as automatic.
    FSpacing = Value;
    Invalidate();
}

void TBitBtn::Click() {
    // A close button on a form closes the form and then raises OnClick itself, skipping
    // TButton::Click. Without a parent form it falls back to TButton::Click.
    if (FKind == bkClose) {
        if (TCustomForm* form = GetParentForm(this)) {
            form->Close();
            if (OnClick) OnClick(this);
            return;
        }
    }
    TButton::Click();
}

TBitmap* TBitBtn::ShownGlyph() {
    // The user's glyph wins when not empty; otherwise the kind glyph, which is null for bkCustom.
    if (!FGlyph->GetEmpty()) return FGlyph.get();
    return FKindGlyph.get();
}

// Along the layout's axis: with Margin and Spacing both -1 the free room is shared in three; with only
// Margin -1 glyph and caption are centred together; with only Spacing -1 the caption is centred in the
// room after the glyph.
void TBitBtn::LayoutFace(const TRect& Client, TSize GlyphSize, TSize TextSize, TPoint& GlyphPos,
                         TRect& TextRect) const {
    const bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    const int32_t client = horizontal ? Client.Width() : Client.Height();
    const int32_t glyph = horizontal ? GlyphSize.cx : GlyphSize.cy;
    const int32_t text = horizontal ? TextSize.cx : TextSize.cy;
    // With no glyph or no caption the gap is 0, so spacing -1 never takes the both-automatic
    // branch. Example: glyph 16, no text, client 100, margin -1 gives margin (100-16)/2 = 42.
    int32_t margin = FMargin, spacing = glyph == 0 || text == 0 ? 0 : FSpacing;
    // Example: client 100, glyph 16, text 40. Both -1 gives 14 each (glyph at 14, text at 44).
    // Margin -1 with spacing 4 gives margin 20 (glyph 20, text 40). Margin 4 with spacing -1 gives
    // spacing 20 (text 40).
    if (margin == -1 && spacing == -1)
        margin = spacing = (client - glyph - text) / 3;
    else if (margin == -1)
        margin = (client - (glyph + spacing + text)) / 2;
    else if (spacing == -1)
        spacing = (client - margin - glyph - text) / 2;
    int32_t glyphAt = margin, textAt = margin + glyph + spacing;
    // For right and bottom layouts positions are measured from the far edge, and the caption sits
    // before the glyph.
    if (FLayout == blGlyphRight || FLayout == blGlyphBottom) {
        glyphAt = client - margin - glyph;
        textAt = glyphAt - spacing - text;
    }
    if (horizontal) {
        // On the cross axis both glyph and caption are centred on their own sizes.
        GlyphPos = {Client.Left + glyphAt, Client.Top + (Client.Height() - GlyphSize.cy) / 2};
        const int32_t top = Client.Top + (Client.Height() - TextSize.cy) / 2;
        TextRect = Rect(Client.Left + textAt, top, Client.Left + textAt + TextSize.cx, top + TextSize.cy);
    } else {
        GlyphPos = {Client.Left + (Client.Width() - GlyphSize.cx) / 2, Client.Top + glyphAt};
        const int32_t left = Client.Left + (Client.Width() - TextSize.cx) / 2;
        TextRect = Rect(left, Client.Top + textAt, left + TextSize.cx, Client.Top + textAt + TextSize.cy);
    }
}

void TBitBtn::Paint() {
    TCanvas* c = GetCanvas();
    const TRect face = DrawFace(c);
    const bool pressed = Pressed();
    TBitmap* glyph = ShownGlyph();
    // NumGlyphs applies only to the user's glyph; a kind glyph is always a single 12x12 frame.
    const int32_t frames = glyph == FGlyph.get() ? FNumGlyphs : 1;
    const TSize glyphSize = glyph ? TSize{glyph->GetWidth() / frames, glyph->GetHeight()} : TSize{};
    c->SetFont(FFont.get());
    TRect calc = Rect(0, 0, 0, 0);
    // DT_CALCRECT only measures the caption. An empty caption keeps the 0x0 size, so LayoutFace
    // drops the spacing and centres the glyph alone.
    if (!FText.empty()) DrawText(c->GetHandle(), FText.c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    TPoint glyphPos;
    TRect text;
    // Glyph and caption are laid out 2 pixels inside the face that DrawFace returns.
    LayoutFace(Rect(face.Left + 2, face.Top + 2, face.Right - 2, face.Bottom - 2), glyphSize,
               TSize{calc.Width(), calc.Height()}, glyphPos, text);
    if (glyph) {
        // A TBitBtn uses only the up, down and disabled frames; it is never shown exclusive.
        const TButtonState state = !FEnabled ? bsDisabled : pressed ? bsDown : bsUp;
        DrawGlyphFrame(c, glyphPos.X, glyphPos.Y, glyph, frames, state);
    }
    DrawCaption(c, text, DT_CENTER | DT_VCENTER, false);
    if (Focused()) {
        TRect focus = Rect(face.Left + 1, face.Top + 1, face.Right - 1, face.Bottom - 1);
        c->GetBrush()->SetColor(clBtnFace);
        c->DrawFocusRect(focus);
    }
}

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    // Default bounds are 23x22 at the origin.
    SetBounds(0, 0, 23, 22);
    FColor = clBtnFace;
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(TBitmap* Value) {
    TakeGlyph(FGlyph, Value, FNumGlyphs);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
    FNumGlyphs = std::clamp(Value, 1, 4);
    Invalidate();
}

void TSpeedButton::SetFlat(bool Value) {
    FFlat = Value;
    Invalidate();
}

void TSpeedButton::SetDown(bool Value) {
    // An unchanged value returns early, with no repaint.
    if (Value == FDown) return;
    // A button with a nonzero group index cannot be raised on its own unless AllowAllUp is set;
    // the call is ignored.
    if (!Value && FGroupIndex != 0 && !FAllowAllUp) return;
    FDown = Value;
    // Other buttons are lowered through their fields, not SetDown, so the AllowAllUp rule cannot
    // block them and no call recurses. Only siblings under the same parent are searched.
    if (Value && FGroupIndex != 0 && FParent)
        for (int32_t i = 0; i < FParent->GetControlCount(); ++i) {
            auto* other = dynamic_cast<TSpeedButton*>(FParent->GetControl(i));
            if (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown) {
                other->FDown = false;
                other->Invalidate();
            }
        }
    Invalidate();
}

void TSpeedButton::Click() {
    // Example: grouped without AllowAllUp, a click always sets Down true, so a down button stays
    // down. With AllowAllUp the click toggles. Ungrouped buttons keep Down unchanged.
    if (FGroupIndex != 0) SetDown(!FDown || !FAllowAllUp);
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    // Only the left button of an enabled control presses it. MouseUp releases on any button, so a
    // press never stays stuck.
    if (Button == mbLeft && FEnabled) {
        FPressed = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    if (FPressed) {
        FPressed = false;
        Invalidate();
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    // Hot follows Enabled, so a disabled flat button gets no frame on hover.
    FHot = FEnabled;
    // A hint is shown only when ShowHint is set; otherwise the empty string clears any tooltip
    // left by another control.
    if (FParent && FParent->Host()) FParent->Host()->SetToolTip(FShowHint ? FHint : std::string());
    Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
    TGraphicControl::CMMouseLeave(Message);
    FHot = false;
    if (FParent && FParent->Host()) FParent->Host()->SetToolTip({});
    Invalidate();
}

// A down button shows a lighter face and a sunken frame; a flat one shows a raised frame only while the
// mouse is over it.
void TSpeedButton::Paint() {
    TCanvas* c = GetCanvas();
    // Without a canvas nothing can be painted.
    if (!c) return;
    const bool sunken = FPressed || FDown;
    const TRect r = Rect(0, 0, FWidth, FHeight);
    c->GetBrush()->SetStyle(bsSolid);
    // While the mouse holds a down button, its face goes back to the normal colour and only the
    // sunken frame shows.
    c->GetBrush()->SetColor(FDown && !FPressed ? clBtnHighlight : clBtnFace);
    c->FillRect(r);
    TRect frame = r;
    // A flat button that is neither sunken nor hot gets no frame at all.
    if (sunken)
        Frame3D(c, frame, clBtnShadow, clBtnHighlight, 1);
    else if (FHot || !FFlat)
        Frame3D(c, frame, clBtnHighlight, clBtnShadow, 1);
    // The glyph and the caption side by side, 4 pixels apart, centred together.
    const std::string& caption = GetText();
    // The control's font is copied to the canvas before TextExtent, so the measured size matches
    // what TextOut draws.
    c->GetFont()->Assign(GetFont());
    const TSize glyph = FGlyph->GetEmpty()
                            ? TSize{0, 0}
                            : TSize{FGlyph->GetWidth() / std::max(FNumGlyphs, 1), FGlyph->GetHeight()};
    const TSize text = caption.empty() ? TSize{0, 0} : c->TextExtent(caption);
    const int32_t spacing = glyph.cx > 0 && text.cx > 0 ? 4 : 0;
    // A sunken button shifts glyph and caption one pixel down and right.
    const int32_t shift = sunken ? 1 : 0;
    // Example: width 23, a 16-pixel glyph and no caption give x = 7/2 = 3, or 4 when sunken.
    const int32_t x = (FWidth - glyph.cx - spacing - text.cx) / 2 + shift;
    if (glyph.cx > 0) {
        const TButtonState state = !FEnabled ? bsDisabled : sunken ? bsDown : bsUp;
        DrawGlyphFrame(c, x, (FHeight - glyph.cy) / 2 + shift, FGlyph.get(), FNumGlyphs, state);
    }
    if (text.cx == 0) return;
    // A clear brush draws the caption over the face without a filled box behind it.
    c->GetBrush()->SetStyle(bsClear);
    // A disabled caption is drawn grey, while the glyph is disabled through DrawGlyphFrame.
    c->GetFont()->SetColor(FEnabled ? clBtnText : clGrayText);
    c->TextOut(x + glyph.cx + spacing, (FHeight - text.cy) / 2 + shift, caption);
}
