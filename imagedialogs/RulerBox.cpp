// The ruler box: the grips and the ruler band are drawn into the off-screen picture in the ruler's own
// coordinates (along it, across it), which a vertical ruler swaps into x and y. Dragging a grip moves it
// with the pointer; beyond either end the view scrolls one pixel a tick of the scroll timer.
#include "imagedialogs/RulerBox.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

// The scroll timer's period: one pixel every tick while the pointer stays beyond an end.
constexpr uint32_t kScrollInterval = 20;

// Pixels this far out are off any screen; the bound keeps the grip arithmetic inside 32 bits.
constexpr double kFarPixel = 1e9;

std::string HexLabel(double Value) {
    const double magnitude = std::min(std::trunc(std::fabs(Value)), 18446744073709549568.0);
    const std::string digits = IntToHex(uint64_t(magnitude), 6);
    const size_t first = digits.find_first_not_of('0');
    const std::string text = first == std::string::npos ? std::string("0") : digits.substr(first);
    return Value < 0 ? "-" + text : text;
}

// The general format writes "1E20" and "1E-5"; labels carry at least three exponent digits.
std::string GeneralLabel(double Value) {
    std::string text = FloatToStr(Value);
    const size_t e = text.find('E');
    if (e == std::string::npos) return text;
    const size_t digits = e + 1 + (text[e + 1] == '-' ? 1 : 0);
    if (text.size() - digits < 3) text.insert(digits, 3 - (text.size() - digits), '0');
    return text;
}

} // namespace

std::string RulerLabelText(double Value, bool Hex) { return Hex ? HexLabel(Value) : GeneralLabel(Value); }

TRulerBox::TRulerBox(TComponent* AOwner) : TCustomControl(AOwner), FBitmap(std::make_unique<TBitmap>()) {
    FBitmap->SetPixelFormat(pf24bit);
    FControlStyle += csOpaque;
    FGrips.push_back(TRulerGrip{0, FBackground, gkTriangle, FViewMin, FViewMax});
    FScrollTimer = new TTimer(this);
    FScrollTimer->SetEnabled(false);
    FScrollTimer->SetInterval(kScrollInterval);
    FScrollTimer->OnTimer = [this](TObject* Sender) { AutoScrollTick(Sender); };
    SetBounds(FLeft, FTop, 300, 40);
}

TRulerBox::~TRulerBox() = default;

void TRulerBox::Paint() { GetCanvas()->Draw(0, 0, FBitmap.get()); }

void TRulerBox::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TRulerBox::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    FBitmap->SetSize(GetClientWidth(), GetClientHeight());
    Update();
}

void TRulerBox::CMFontChanged(TMessage& Message) {
    TCustomControl::CMFontChanged(Message);
    Update();
}

int32_t TRulerBox::AlongExtent() const {
    return FRulerDir == rdHorizontal ? FBitmap->GetWidth() : FBitmap->GetHeight();
}

int32_t TRulerBox::AcrossExtent() const {
    return FRulerDir == rdHorizontal ? FBitmap->GetHeight() : FBitmap->GetWidth();
}

TPoint TRulerBox::Oriented(int32_t Along, int32_t Across) const {
    return FRulerDir == rdHorizontal ? TPoint{Along, Across} : TPoint{Across, Along};
}

TRect TRulerBox::OrientedRect(int32_t Along1, int32_t Across1, int32_t Along2, int32_t Across2) const {
    const TPoint a = Oriented(Along1, Across1), b = Oriented(Along2, Across2);
    return Rect(a.X, a.Y, b.X, b.Y);
}

int32_t TRulerBox::PixelOf(double Value) const {
    const double pixel = (Value - FViewPos) * FDotPerUnit;
    return std::isnan(pixel) ? 0 : int32_t(Round(std::clamp(pixel, -kFarPixel, kFarPixel)));
}

int32_t TRulerBox::GetRulerHeight() const {
    return FRuler ? int32_t(Trunc(std::abs(GetFont()->GetHeight()) * 1.7)) + 3 : 0;
}

double TRulerBox::GetWidthInUnit() const { return FBitmap->GetWidth() / FDotPerUnit; }

void TRulerBox::Update() {
    // A view range of no width leaves the zoom as it is.
    if (FFitInView && FViewMax > FViewMin) {
        FDotPerUnit = FBitmap->GetWidth() / (FViewMax - FViewMin);
        AdjustViewLimits();
    }
    RepaintGrips();
    RepaintRuler();
    Invalidate();
}

void TRulerBox::AdjustViewLimits() {
    if (!(FViewMin < FViewMax)) return;
    if (FViewPos < FViewMin) FViewPos = FViewMin;
    else if (FViewMax - GetWidthInUnit() < FViewPos) FViewPos = FViewMax - GetWidthInUnit();
}

void TRulerBox::AdjustGripLimits(int32_t Grip) {
    if (!ValidGrip(Grip)) return;
    const TRulerGrip& g = FGrips[size_t(Grip)];
    if (!(g.Max > g.Min)) return;
    if (g.Pos < g.Min) SetGripsPos(Grip, g.Min);
    else if (g.Pos > g.Max) SetGripsPos(Grip, g.Max);
}

void TRulerBox::PosChanged(int32_t Grip) {
    if (OnRulerPosChange) OnRulerPosChange(this, Grip);
}

void TRulerBox::SetGripsCount(int32_t Value) {
    Value = std::max(Value, 0);
    if (Value == GetGripsCount()) return;
    FGrips.resize(size_t(Value), TRulerGrip{0, FBackground, gkTriangle, FViewMin, FViewMax});
    Update();
}

double TRulerBox::GetGripsPos(int32_t Grip) const { return ValidGrip(Grip) ? FGrips[size_t(Grip)].Pos : 0; }

void TRulerBox::SetGripsPos(int32_t Grip, double Value) {
    if (!ValidGrip(Grip)) return;
    FGrips[size_t(Grip)].Pos = Value;
    AdjustGripLimits(Grip);
    PosChanged(Grip);
    Update();
    TWinControl::Update();
}

TColor TRulerBox::GetGripsCol(int32_t Grip) const { return ValidGrip(Grip) ? FGrips[size_t(Grip)].Color : 0; }

void TRulerBox::SetGripsCol(int32_t Grip, TColor Value) {
    if (!ValidGrip(Grip)) return;
    FGrips[size_t(Grip)].Color = Value;
    Update();
}

TGripKind TRulerBox::GetGripsKind(int32_t Grip) const {
    return ValidGrip(Grip) ? FGrips[size_t(Grip)].Kind : gkTriangle;
}

void TRulerBox::SetGripsKind(int32_t Grip, TGripKind Value) {
    if (ValidGrip(Grip)) FGrips[size_t(Grip)].Kind = Value;
    Update();
}

double TRulerBox::GetGripsMin(int32_t Grip) const { return ValidGrip(Grip) ? FGrips[size_t(Grip)].Min : 0; }

void TRulerBox::SetGripsMin(int32_t Grip, double Value) {
    if (!ValidGrip(Grip)) return;
    FGrips[size_t(Grip)].Min = Value;
    for (int32_t i = 0; i < GetGripsCount(); ++i)
        AdjustGripLimits(i);
    Update();
}

double TRulerBox::GetGripsMax(int32_t Grip) const { return ValidGrip(Grip) ? FGrips[size_t(Grip)].Max : 0; }

void TRulerBox::SetGripsMax(int32_t Grip, double Value) {
    if (!ValidGrip(Grip)) return;
    FGrips[size_t(Grip)].Max = Value;
    for (int32_t i = 0; i < GetGripsCount(); ++i)
        AdjustGripLimits(i);
    Update();
}

int32_t TRulerBox::GetXGripPos(int32_t Grip) const { return ValidGrip(Grip) ? PixelOf(FGrips[size_t(Grip)].Pos) : 0; }

void TRulerBox::SetViewPos(double Value) {
    FViewPos = Value;
    AdjustViewLimits();
    Update();
    TWinControl::Update();
}

void TRulerBox::SetViewMin(double Value) {
    FViewMin = Value;
    AdjustViewLimits();
    for (TRulerGrip& g : FGrips)
        g.Min = Value;
    Update();
}

void TRulerBox::SetViewMax(double Value) {
    FViewMax = Value;
    AdjustViewLimits();
    for (TRulerGrip& g : FGrips)
        g.Max = Value;
    Update();
}

void TRulerBox::SetDPU(double Value) {
    if (GetComponentState().contains(csDesigning) && FFitInView) return;
    // A zoom of 0 or below would put every unit on one pixel or mirror the scale.
    if (!(Value > 0)) return;
    FDotPerUnit = Value;
    Update();
    TWinControl::Update();
}

void TRulerBox::SetFrequency(double Value) {
    FFrequency = Value;
    Update();
    TWinControl::Update();
}

void TRulerBox::SetLabelFreq(double Value) {
    FLabelFreq = Value;
    Update();
    TWinControl::Update();
}

void TRulerBox::SetFitInView(bool Value) {
    FFitInView = Value;
    Update();
}

void TRulerBox::SetHexLabels(bool Value) {
    FHexLabels = Value;
    Update();
}

void TRulerBox::SetRulerColor(TColor Value) {
    FRulerColor = Value;
    Update();
}

void TRulerBox::SetRulerDir(TRulerDir Value) {
    FRulerDir = Value;
    Update();
}

void TRulerBox::SetGripsDir(TGripsDir Value) {
    FGripsDir = Value;
    Update();
}

void TRulerBox::SetRuler(bool Value) {
    FRuler = Value;
    Update();
}

void TRulerBox::SetGripBaseDim(int32_t Value) {
    FGripBaseDim = Value;
    Update();
}

void TRulerBox::SetBackground(TColor Value) {
    FBackground = Value;
    Update();
}

// Tips touch the ruler band at T, bases lie on the edge away from it at B; design mode spaces the
// grips side by side so that each can be seen.
std::vector<TPoint> TRulerBox::GetGripPoly(int32_t Grip) const {
    if (!ValidGrip(Grip)) return {};
    const int32_t c = GetComponentState().contains(csDesigning) ? Grip * (FGripBaseDim + 5) : GetXGripPos(Grip);
    const int32_t r = GetRulerHeight(), l = AcrossExtent();
    const bool up = FGripsDir == gdUp;
    const int32_t t = up ? r : l - 1 - r, b = up ? l - 1 : 0;
    const int32_t h = FGripBaseDim / 2, q = FGripBaseDim / 4;
    std::vector<TPoint> along;
    switch (FGrips[size_t(Grip)].Kind) {
    case gkTriangle: along = {{c - h, b}, {c + h, b}, {c, t}}; break;
    case gkLeftTriangle: along = {{c - h, b}, {c, b}, {c, t}}; break;
    case gkRightTriangle: along = {{c, b}, {c + h, b}, {c, t}}; break;
    case gkArrow: {
        const int32_t m = up ? t + (b - t) / 3 : b + 2 * ((t - b) / 3);
        along = {{c - q, b}, {c + q, b}, {c + q, m}, {c + h, m}, {c, t}, {c - h, m}, {c - q, m}};
        break;
    }
    case gkArrow2: {
        const int32_t m = up ? t + (b - t) / 2 : b + (t - b) / 2;
        along = {{c - h, b}, {c + h, b}, {c + h, m}, {c, t}, {c - h, m}};
        break;
    }
    }
    for (TPoint& p : along)
        p = Oriented(p.X, p.Y);
    return along;
}

void TRulerBox::GetGripRect(int32_t Grip, TRect& R) const {
    const std::vector<TPoint> poly = GetGripPoly(Grip);
    R = TRect{};
    if (poly.empty()) return;
    R = Rect(poly[0].X, poly[0].Y, poly[0].X, poly[0].Y);
    for (const TPoint& p : poly) {
        R.Left = std::min(R.Left, p.X);
        R.Top = std::min(R.Top, p.Y);
        R.Right = std::max(R.Right, p.X);
        R.Bottom = std::max(R.Bottom, p.Y);
    }
    ++R.Right;
    ++R.Bottom;
}

int32_t TRulerBox::GetClickedGrip(int32_t X, int32_t Y) const {
    for (int32_t i = GetGripsCount() - 1; i >= 0; --i) {
        TRect r;
        GetGripRect(i, r);
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return i;
    }
    return -1;
}

void TRulerBox::RepaintGrips() {
    TCanvas* canvas = FBitmap->GetCanvas();
    const int32_t r = GetRulerHeight(), l = AcrossExtent(), e = AlongExtent();
    canvas->GetPen()->SetMode(pmCopy);
    canvas->GetPen()->SetStyle(psSolid);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(FBackground);
    canvas->FillRect(FGripsDir == gdUp ? OrientedRect(0, r, e, l) : OrientedRect(0, 0, e, l - r));
    canvas->GetPen()->SetColor(clBlack);
    for (int32_t i = 0; i < GetGripsCount(); ++i) {
        canvas->GetBrush()->SetColor(FGrips[size_t(i)].Color);
        canvas->Polygon(GetGripPoly(i));
    }
}

void TRulerBox::RepaintRuler() {
    if (!FRuler) return;
    TCanvas* canvas = FBitmap->GetCanvas();
    const int32_t r = GetRulerHeight(), l = AcrossExtent(), e = AlongExtent();
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(FRulerColor);
    // A horizontal band above the grips takes one row more, the one their tips touch.
    const int32_t band = FRulerDir == rdHorizontal && FGripsDir == gdUp ? r + 1 : r;
    canvas->FillRect(FGripsDir == gdUp ? OrientedRect(0, 0, e, band) : OrientedRect(0, l - r, e, l));
    canvas->GetPen()->SetMode(pmCopy);
    canvas->GetPen()->SetColor(GetFont()->GetColor());
    canvas->SetFont(GetFont());
    DrawScale(FFrequency, r / 4, false);
    DrawScale(FLabelFreq, r / 2, true);
}

// Walks the values Step apart from the last multiple of Step at or before ViewPos (toward zero) to
// past the end, each with a tick from the band's inner edge outwards and, for labels, its text.
void TRulerBox::DrawScale(double Step, int32_t TickLength, bool Labels) {
    // A step of 0 or below (or no number) would never leave the first value.
    if (!(Step > 0)) return;
    TCanvas* canvas = FBitmap->GetCanvas();
    const int32_t r = GetRulerHeight(), l = AcrossExtent();
    const int32_t inner = FGripsDir == gdUp ? r : l - r;
    const int32_t outer = FGripsDir == gdUp ? r - TickLength : l - r + TickLength;
    const double count = std::trunc(AlongExtent() / FDotPerUnit / Step);
    if (!std::isfinite(count)) return;
    const double first = Step * std::trunc(FViewPos / Step);
    for (double k = 0; k <= count + 1; ++k) {
        const double v = first + k * Step;
        const int32_t p = PixelOf(v);
        const TPoint from = Oriented(p, inner), to = Oriented(p, outer);
        canvas->MoveTo(from.X, from.Y);
        canvas->LineTo(to.X, to.Y);
        if (Labels) DrawLabel(p, RulerLabelText(v, FHexLabels));
    }
}

void TRulerBox::DrawLabel(int32_t P, const std::string& Text) {
    TCanvas* canvas = FBitmap->GetCanvas();
    const int32_t width = canvas->TextWidth(Text);
    const bool up = FGripsDir == gdUp;
    if (FRulerDir == rdHorizontal) {
        canvas->TextOut(P - width / 2, up ? 0 : AcrossExtent() - std::abs(GetFont()->GetHeight()), Text);
        return;
    }
    // Up the left band or down the right one, in a rotated copy of the font.
    LOGFONT lf{};
    GetObject(canvas->GetFont()->GetHandle(), int32_t(sizeof lf), &lf);
    lf.lfEscapement = up ? 900 : -900;
    lf.lfPitchAndFamily = 1;
    const HFONT rotated = CreateFontIndirect(&lf);
    canvas->GetFont()->SetHandle(rotated);
    DeleteObject(rotated);
    if (up) canvas->TextOut(0, P + width / 2, Text);
    else canvas->TextOut(FBitmap->GetWidth(), P - width / 2, Text);
    canvas->SetFont(GetFont());
}

void TRulerBox::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FMouseCaptured = true;
    FGripSel = GetClickedGrip(X, Y);
    FMouseDownX = X;
    FMouseDownY = Y;
    if (FGripSel >= 0) {
        FGripSelPos = GetXGripPos(FGripSel);
        if (Shift.contains(ssDouble) && OnRulerGripDblClick) OnRulerGripDblClick(this, FGripSel);
        return;
    }
    const int32_t along = FRulerDir == rdHorizontal ? X : Y;
    if (OnRulerClick) OnRulerClick(this, along / FDotPerUnit + FViewPos);
}

void TRulerBox::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    FMouseCaptured = false;
    FScrollTimer->SetEnabled(false);
    if (FGripSel >= 0 && X == FMouseDownX && Y == FMouseDownY && OnRulerGripClick) OnRulerGripClick(this, FGripSel);
}

int32_t TRulerBox::Beyond(int32_t P) const {
    if (P < 0) return -1;
    // A horizontal ruler takes its width itself as the last position, a vertical one stops before it.
    if (FRulerDir == rdHorizontal ? P > FBitmap->GetWidth() : P >= FBitmap->GetHeight()) return 1;
    return 0;
}

void TRulerBox::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (!FMouseCaptured || !ValidGrip(FGripSel)) return;
    const int32_t p = FRulerDir == rdHorizontal ? X : Y, p0 = FRulerDir == rdHorizontal ? FMouseDownX : FMouseDownY;
    FLastAlong = p;
    const int32_t beyond = Beyond(p);
    if (beyond == 0) {
        FScrollTimer->SetEnabled(false);
        SetGripsPos(FGripSel, (p + FGripSelPos - p0) / FDotPerUnit + FViewPos);
        return;
    }
    // The first pixel scrolls at once; the timer goes on while the pointer stays out there.
    if (FScrollTimer->GetEnabled() && beyond == FScrollDir) return;
    FScrollDir = beyond;
    ScrollStep();
    FScrollTimer->SetEnabled(true);
}

void TRulerBox::AutoScrollTick(TObject*) {
    if (!FMouseCaptured || !ValidGrip(FGripSel) || Beyond(FLastAlong) != FScrollDir) {
        FScrollTimer->SetEnabled(false);
        return;
    }
    ScrollStep();
}

// One pass of the scroll: the grip follows to one pixel beyond the end, the view moves one pixel that way.
void TRulerBox::ScrollStep() {
    const int32_t grip = FGripSel;
    const int32_t p0 = FRulerDir == rdHorizontal ? FMouseDownX : FMouseDownY;
    const double pixel = 1 / FDotPerUnit;
    if (FScrollDir < 0)
        FGrips[size_t(grip)].Pos = (FGripSelPos - p0) / FDotPerUnit + FViewPos - pixel;
    else
        FGrips[size_t(grip)].Pos = (AlongExtent() + FGripSelPos - p0 - 1) / FDotPerUnit + FViewPos + pixel;
    AdjustGripLimits(grip);
    FViewPos += FScrollDir * pixel;
    AdjustViewLimits();
    RepaintGrips();
    RepaintRuler();
    Invalidate();
    TWinControl::Update();
    if (ValidGrip(grip)) PosChanged(grip);
}
