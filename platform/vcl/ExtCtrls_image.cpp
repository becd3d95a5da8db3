// TBevel and TImage: the windowless shapes and pictures of the framework's extra controls.
#include "platform/vcl/ExtCtrls.h"

// --- TBevel ------------------------------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Replicatable so the framework may copy this control's image; 50 by 50 is its size until the
    // form sets bounds.
    FControlStyle += csReplicatable;
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
    // Setting the current shape or style again does nothing, so no repaint happens.
    if (Value == FShape) return;
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (Value == FStyle) return;
    FStyle = Value;
    Invalidate();
}

// A lowered bevel has its shadow above and left of its highlight; a raised one the other way round.
void TBevel::Paint() {
    TCanvas* c = GetCanvas();
    // For bsBox, Frame3D puts the first colour on top and left and the second on bottom and right,
    // so a lowered box gets its shadow at the top left.
    const TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    const int32_t w = FWidth, h = FHeight;
    auto line = [c](TColor color, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        c->GetPen()->SetColor(color);
        c->GetPen()->SetWidth(1);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    TRect r = GetClientRect();
    switch (FShape) {
    case bsBox:
        Frame3D(c, r, first, second, 1);
        break;
    // Two offset one-pixel frames make the etched line: with w = h = 50, the outer frame
    // (0,0)-(49,49) is all in the first colour and the inner frame (1,1)-(50,50) is all in the
    // second, so each edge shows a dark and a light line side by side.
    case bsFrame: {
        TRect outer = Rect(0, 0, w - 1, h - 1);
        Frame3D(c, outer, first, first, 1);
        TRect inner = Rect(1, 1, w, h);
        Frame3D(c, inner, second, second, 1);
        break;
    }
    case bsTopLine:
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    // The pair of lines sits in the last two pixel rows, and bsRightLine uses the last two
    // columns, so the second colour always lands on the outermost edge.
    case bsBottomLine:
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    // A spacer takes up room in layouts but draws nothing.
    case bsSpacer:
        break;
    }
}

// --- TImage ------------------------------------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>()) {
    FControlStyle += csReplicatable;
    // Any change to the picture resizes the control (with AutoSize) and repaints it.
    FPicture->OnChange = [this](TObject*) { PictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

// OnChange is cleared here because FPicture is destroyed after this body runs, and a change event
// at that point would call into a control already being torn down.
TImage::~TImage() { FPicture->OnChange = nullptr; }

void TImage::SetPicture(TPicture* Value) { FPicture->Assign(Value); }

TCanvas* TImage::GetCanvas() {
    // With no graphic yet, a bitmap the size of the control becomes the picture, so drawing on the
    // returned canvas has a surface.
    if (!FPicture->GetGraphic()) {
        TBitmap b(FWidth, FHeight);
        FPicture->SetGraphic(&b);
    }
    TBitmap* bitmap = FPicture->GetBitmap();
    // The handler is set again on each call, so every drawing through this canvas repaints the
    // control.
    bitmap->GetCanvas()->OnChange = [this](TObject*) { Invalidate(); };
    return bitmap->GetCanvas();
}

void TImage::PictureChanged() {
    // AutoSize only follows a picture with both dimensions positive; an emptied picture keeps the
    // current size.
    if (FAutoSize && FPicture->GetWidth() > 0 && FPicture->GetHeight() > 0)
        SetBounds(FLeft, FTop, FPicture->GetWidth(), FPicture->GetHeight());
    Invalidate();
}

void TImage::SetCenter(bool Value) {
    if (Value == FCenter) return;
    FCenter = Value;
    Invalidate();
}

void TImage::SetStretch(bool Value) {
    if (Value == FStretch) return;
    FStretch = Value;
    Invalidate();
}

void TImage::SetProportional(bool Value) {
    if (Value == FProportional) return;
    FProportional = Value;
    Invalidate();
}

void TImage::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    Invalidate();
}

// There is no equality check: turning AutoSize on, even when it is already on, sizes the control
// to the picture at once.
void TImage::SetAutoSize(bool Value) {
    FAutoSize = Value;
    if (Value) PictureChanged();
}

TRect TImage::DestRect() const {
    int32_t w = FPicture->GetWidth(), h = FPicture->GetHeight();
    const int32_t cw = FWidth, ch = FHeight;
    // A picture that is already smaller is never enlarged by Proportional alone; only Stretch
    // enlarges it, and Stretch without Proportional fills the control exactly.
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        if (FProportional && w > 0 && h > 0) {
            // The larger of the two shrink factors keeps the whole picture inside.
            if (int64_t(cw) * h > int64_t(ch) * w) {
                // Example: a 210×100 picture in a 105×105 control. Since 105·100 is not greater
                // than 105·210, the else branch runs: h = 100·105/210 = 50 and w = 105. With
                // Center on, the result is (0,27)-(105,77).
                w = MulDiv(w, ch, h);
                h = ch;
            } else {
                h = MulDiv(h, cw, w);
                w = cw;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r = Rect(0, 0, w, h);
    // The offsets become negative when the picture is larger than the control, so a centred
    // oversized picture is clipped equally on both sides.
    if (FCenter) r = Rect((cw - w) / 2, (ch - h) / 2, (cw - w) / 2 + w, (ch - h) / 2 + h);
    return r;
}

void TImage::Paint() {
    TGraphic* g = FPicture->GetGraphic();
    if (!g || g->GetEmpty()) return;
    TCanvas* c = TGraphicControl::GetCanvas();
    const TRect r = DestRect();
    auto* bitmap = dynamic_cast<TBitmap*>(g);
    if (FTransparent && bitmap) {
        // The transparent colour becomes an RGB value, and the mask keeps only its low 24 bits as
        // the key TransparentBlt compares pixels with.
        const COLORREF key = ColorToRGB(bitmap->GetTransparentColor()) & 0xFFFFFF;
        TransparentBlt(c->GetHandle(), r.Left, r.Top, r.Width(), r.Height(), bitmap->GetCanvas()->GetHandle(),
                       0, 0, bitmap->GetWidth(), bitmap->GetHeight(), key);
        return;
    }
    // Every other case, including a transparent non-bitmap graphic, is scaled into the destination
    // rectangle.
    c->StretchDraw(r, g);
}
