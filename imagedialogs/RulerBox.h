// TRulerBox: a ruler in arbitrary units (ticks every Frequency units, labels every LabelFreq, decimal or
// hexadecimal) with draggable grips that mark positions on it, each with its colour, shape and limits.
// DotPerUnit zooms, ViewPos is the unit at the ruler's start; dragging a grip beyond either end scrolls
// the view on a timer while the button stays down. The drawing is kept in an off-screen picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

class TTimer;

enum TGripKind : uint8_t { gkTriangle, gkLeftTriangle, gkRightTriangle, gkArrow, gkArrow2 };
enum TGripsDir : uint8_t { gdUp, gdDown };
enum TRulerDir : uint8_t { rdHorizontal, rdVertical };

using TRulerPosChangeEvent = std::function<void(TObject* Sender, int32_t Grip)>;
using TRulerGripClickEvent = std::function<void(TObject* Sender, int32_t Grip)>;
using TRulerGripDblClickEvent = std::function<void(TObject* Sender, int32_t Grip)>;
using TRulerClickEvent = std::function<void(TObject* Sender, double ps)>;

// One grip: its position and limits in units (the limits apply when Max > Min).
struct TRulerGrip {
    double Pos = 0;
    TColor Color = clBtnFace;
    TGripKind Kind = gkTriangle;
    double Min = 0;
    double Max = 0;
};

// A label's text: the value in the general format (15 significant digits, at least 3 exponent digits),
// or the integer part of its magnitude in hexadecimal without leading zeros, "-" before negatives.
std::string RulerLabelText(double Value, bool Hex);

class TRulerBox : public TCustomControl {
  public:
    explicit TRulerBox(TComponent* AOwner);
    ~TRulerBox() override;

    // Redraws grips and ruler (fitting the view range first with FitInView) and invalidates.
    void Update() override;
    void RepaintGrips();
    void RepaintRuler();
    // The thickness of the ruler band (0 without Ruler).
    int32_t GetRulerHeight() const;
    // The off-screen picture's width in units (its width for a vertical ruler too).
    double GetWidthInUnit() const;
    // Brings a grip outside its limits back to them, through SetGripsPos.
    void AdjustGripLimits(int32_t Grip);
    // Keeps ViewPos inside ViewMin .. ViewMax - GetWidthInUnit when a view range is set.
    void AdjustViewLimits();

    // Grips 0 .. GripsCount - 1: setters ignore other indexes and getters answer 0 for them.
    int32_t GetGripsCount() const { return int32_t(FGrips.size()); }
    void SetGripsCount(int32_t Value);
    double GetGripsPos(int32_t Grip) const;
    void SetGripsPos(int32_t Grip, double Value);
    TColor GetGripsCol(int32_t Grip) const;
    void SetGripsCol(int32_t Grip, TColor Value);
    TGripKind GetGripsKind(int32_t Grip) const;
    void SetGripsKind(int32_t Grip, TGripKind Value);
    double GetGripsMin(int32_t Grip) const;
    void SetGripsMin(int32_t Grip, double Value);
    double GetGripsMax(int32_t Grip) const;
    void SetGripsMax(int32_t Grip, double Value);
    // The grip's pixel position along the ruler.
    int32_t GetXGripPos(int32_t Grip) const;
    // The grip's outline in client coordinates (3, 5 or 7 points by kind); empty for no grip.
    std::vector<TPoint> GetGripPoly(int32_t Grip) const;
    // The outline's bounding box, right and bottom one past the outline.
    void GetGripRect(int32_t Grip, TRect& Rect) const;
    // The highest-numbered grip whose box holds the point, else -1.
    int32_t GetClickedGrip(int32_t X, int32_t Y) const;

    double GetViewPos() const { return FViewPos; }
    void SetViewPos(double Value);
    double GetViewMin() const { return FViewMin; }
    void SetViewMin(double Value);
    double GetViewMax() const { return FViewMax; }
    void SetViewMax(double Value);
    double GetDotPerUnit() const { return FDotPerUnit; }
    // Ignores values of 0 and below.
    void SetDPU(double Value);
    double GetFrequency() const { return FFrequency; }
    void SetFrequency(double Value);
    double GetLabelFreq() const { return FLabelFreq; }
    void SetLabelFreq(double Value);
    bool GetFitInView() const { return FFitInView; }
    void SetFitInView(bool Value);
    bool GetHexLabels() const { return FHexLabels; }
    void SetHexLabels(bool Value);
    TColor GetRulerColor() const { return FRulerColor; }
    void SetRulerColor(TColor Value);
    TRulerDir GetRulerDir() const { return FRulerDir; }
    void SetRulerDir(TRulerDir Value);
    TGripsDir GetGripsDir() const { return FGripsDir; }
    void SetGripsDir(TGripsDir Value);
    bool GetRuler() const { return FRuler; }
    void SetRuler(bool Value);
    int32_t GetGripBaseDim() const { return FGripBaseDim; }
    void SetGripBaseDim(int32_t Value);
    TColor GetBackground() const { return FBackground; }
    void SetBackground(TColor Value);

    TRulerPosChangeEvent OnRulerPosChange;
    TRulerGripClickEvent OnRulerGripClick;
    TRulerGripDblClickEvent OnRulerGripDblClick;
    TRulerClickEvent OnRulerClick;

  protected:
    void Paint() override;
    void WMSize(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  private:
    bool ValidGrip(int32_t Grip) const { return Grip >= 0 && Grip < GetGripsCount(); }
    // The picture's extent along the ruler and across it.
    int32_t AlongExtent() const;
    int32_t AcrossExtent() const;
    // A point given as (along, across) in client coordinates.
    TPoint Oriented(int32_t Along, int32_t Across) const;
    TRect OrientedRect(int32_t Along1, int32_t Across1, int32_t Along2, int32_t Across2) const;
    int32_t PixelOf(double Value) const;
    void DrawScale(double Step, int32_t TickLength, bool Labels);
    void DrawLabel(int32_t P, const std::string& Text);
    // -1 before the start, 1 past the end, 0 within the ruler.
    int32_t Beyond(int32_t P) const;
    void ScrollStep();
    void AutoScrollTick(TObject* Sender);
    void PosChanged(int32_t Grip);

    std::unique_ptr<TBitmap> FBitmap;
    TColor FBackground = clBtnFace;
    std::vector<TRulerGrip> FGrips;
    int32_t FGripBaseDim = 12;
    int32_t FGripSel = -1;
    int32_t FGripSelPos = 0;
    int32_t FMouseDownX = 0, FMouseDownY = 0;
    TGripsDir FGripsDir = gdUp;
    bool FRuler = true;
    double FViewPos = 0;
    double FDotPerUnit = 1.0;
    double FFrequency = 10.0;
    double FLabelFreq = 40.0;
    TColor FRulerColor = clBtnFace;
    TRulerDir FRulerDir = rdHorizontal;
    double FViewMin = 0;
    double FViewMax = 0;
    bool FFitInView = false;
    bool FHexLabels = false;
    bool FMouseCaptured = false;
    // While the pointer stays beyond an end with the button down, the timer scrolls one pixel a tick.
    TTimer* FScrollTimer = nullptr;
    int32_t FScrollDir = 0;
    int32_t FLastAlong = 0;
};
