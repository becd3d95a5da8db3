// The HSV colour box: the square and the hue bar are written pixel by pixel through HSV2RGB with
// single-precision steps per row and column; the grips are inverted rectangles, erased before and drawn
// again after every change.
#include "imagedialogs/HSVBox.h"

#include <algorithm>

#include "imagecore/iedefs.h"
#include "imagecore/iepixel.h"
#include "imageview/DarurIdProc.h"

namespace {

TRGB* Row(TBitmap* Bitmap, int32_t Y) { return static_cast<TRGB*>(Bitmap->GetScanLine(Y)); }

// Trunc(I x Factor) with the factor held in single precision, as the rows and columns step.
int32_t Step(int32_t I, float Factor) { return int32_t(Trunc(double(I) * double(Factor))); }

// Round(Numerator / Denominator x Scale); 0 when the denominator is 0 (a box one pixel wide or high).
int32_t Scaled(int32_t Numerator, int32_t Denominator, int32_t Scale) {
    if (Denominator == 0) return 0;
    return int32_t(Round(double(Numerator) / Denominator * Scale));
}

} // namespace

THSVBox::THSVBox(TComponent* AOwner) : TCustomControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {
    FBitmap->SetPixelFormat(pf24bit);
    FControlStyle += csAcceptsControls;
    FControlStyle += csOpaque;
    SetBounds(FLeft, FTop, 105, 105);
}

THSVBox::~THSVBox() = default;

int32_t THSVBox::SquareWidth() const { return FBitmap->GetWidth() - FBarsDistance - FHueBarWidth; }

void THSVBox::Paint() { GetCanvas()->Draw(0, 0, FBitmap.get()); }

void THSVBox::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void THSVBox::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    FBitmap->SetSize(GetClientWidth(), GetClientHeight());
    RedrawAll();
}

// Row k from the bottom: the gap in the background colour, the bar in hue k x 360 / H.
void THSVBox::DrawHueBar() {
    const int32_t w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
    const int32_t gap = std::max(SquareWidth(), 0), bar = std::max(BarLeft(), 0);
    const TRGB back = TColor2TRGB(FBackground);
    const float factor = 360.0f / float(h);
    for (int32_t k = 0; k < h; ++k) {
        TRGB hue;
        HSV2RGB(hue, Step(k, factor), 99, 99);
        TRGB* row = Row(FBitmap.get(), h - 1 - k);
        std::fill(row + std::min(gap, w), row + std::min(bar, w), back);
        std::fill(row + std::min(bar, w), row + w, hue);
    }
}

// Row k from the bottom holds value k x 100 / H, column e saturation e x 100 / Q, at the current hue.
void THSVBox::DrawSquare() {
    const int32_t q = std::min(SquareWidth(), FBitmap->GetWidth()), h = FBitmap->GetHeight();
    if (q <= 0) return;
    const float valueFactor = 100.0f / float(h), satFactor = 100.0f / float(SquareWidth());
    for (int32_t k = 0; k < h; ++k) {
        const int32_t value = Step(k, valueFactor);
        TRGB* row = Row(FBitmap.get(), h - 1 - k);
        for (int32_t e = 0; e < q; ++e)
            HSV2RGB(row[e], FHue, Step(e, satFactor), value);
    }
}

void THSVBox::DrawGrips() {
    const int32_t w = FBitmap->GetWidth(), h = FBitmap->GetHeight(), q = SquareWidth();
    TCanvas* canvas = FBitmap->GetCanvas();
    canvas->GetPen()->SetMode(pmNot);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetPen()->SetWidth(1);
    canvas->GetBrush()->SetStyle(bsClear);
    const auto hueY = int32_t(Round(double((h - 1) * (359 - FHue)) / 360));
    canvas->Rectangle(BarLeft(), hueY - 2, w, hueY + 2);
    const auto x = int32_t(Round(FSat / 99.0 * (q - 1)));
    const auto y = h - int32_t(Round(double((h - 1) * FVal) / 99)) - 1;
    canvas->Rectangle(x - 3, y - 3, x + 3, y + 3);
}

void THSVBox::RedrawAll() {
    DrawHueBar();
    DrawSquare();
    DrawGrips();
}

void THSVBox::ColorFromHSV() {
    TRGB pixel;
    HSV2RGB(pixel, FHue, FSat, FVal);
    FHSVColor = TRGB2TColor(pixel);
    FRed = pixel.r;
    FGreen = pixel.g;
    FBlue = pixel.b;
}

void THSVBox::SetHue(int32_t Value) {
    DrawGrips();
    FHue = std::clamp(Value, 0, 359);
    ColorFromHSV();
    DrawSquare();
    DrawGrips();
    Repaint();
}

void THSVBox::SetSat(int32_t Value) {
    DrawGrips();
    FSat = std::clamp(Value, 0, 99);
    ColorFromHSV();
    DrawGrips();
    Repaint();
}

void THSVBox::SetVal(int32_t Value) {
    DrawGrips();
    FVal = std::clamp(Value, 0, 99);
    ColorFromHSV();
    DrawGrips();
    Repaint();
}

void THSVBox::SetRGB(uint8_t R, uint8_t G, uint8_t B) {
    DrawGrips();
    FRed = R;
    FGreen = G;
    FBlue = B;
    const TRGB pixel = CreateRGB(R, G, B);
    RGB2HSV(pixel, FHue, FSat, FVal);
    FHSVColor = TRGB2TColor(pixel);
    DrawSquare();
    DrawGrips();
    Repaint();
}

void THSVBox::SetColor(TColor Value) {
    DrawGrips();
    const TRGB pixel = TColor2TRGB(Value);
    FRed = pixel.r;
    FGreen = pixel.g;
    FBlue = pixel.b;
    RGB2HSV(pixel, FHue, FSat, FVal);
    FHSVColor = Value;
    DrawSquare();
    DrawGrips();
    Repaint();
}

void THSVBox::SetBackground(TColor Value) {
    FBackground = Value;
    RedrawAll();
    Invalidate();
}

void THSVBox::SetHueBarWidth(int32_t Value) {
    if (Value < 0) return;
    FHueBarWidth = Value;
    RedrawAll();
    Invalidate();
}

void THSVBox::SetBarsDistance(int32_t Value) {
    if (Value < 0) return;
    FBarsDistance = Value;
    RedrawAll();
    Invalidate();
}

void THSVBox::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FMouseCaptured = true;
    // A press in the gap starts no drag: the moves that follow change nothing until the next press.
    FMouseSel = X < SquareWidth() ? 1 : X >= BarLeft() ? 2 : 0;
    if (FMouseSel != 0) ApplyPoint(X, Y);
}

void THSVBox::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FMouseCaptured || FMouseSel == 0) return;
    const int32_t w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
    X = std::max(X, 0);
    Y = std::clamp(Y, 0, std::max(h - 1, 0));
    if (FMouseSel == 1) X = std::min(X, SquareWidth() - 1);
    else X = std::clamp(X, BarLeft(), std::max(w - 1, BarLeft()));
    ApplyPoint(X, Y);
}

void THSVBox::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft) FMouseCaptured = false;
    FMouseSel = 0;
}

void THSVBox::ApplyPoint(int32_t X, int32_t Y) {
    const int32_t q = SquareWidth(), h = FBitmap->GetHeight();
    DrawGrips();
    if (FMouseSel == 1) {
        FSat = std::clamp(Scaled(X, q - 1, 99), 0, 99);
        FVal = 99 - std::clamp(Scaled(Y, h - 1, 99), 0, 99);
    } else {
        FHue = 359 - std::clamp(Scaled(Y, h - 1, 359), 0, 359);
        DrawSquare();
    }
    ColorFromHSV();
    // The grips are back before the handler runs, so a handler that sets the colour again keeps them whole.
    DrawGrips();
    if (OnChange) OnChange(this);
    Repaint();
}
