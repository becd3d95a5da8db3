// THSVBox: a colour picker on the library's integer HSV model (RGB2HSV / HSV2RGB): a square of
// saturation (across) by value (up) for the current hue and, after a gap, a bar of every hue. Dragging
// in either sets the colour and raises OnChange; the setters never do. The drawing is kept in an
// off-screen picture, where the two grips are drawn by inverting pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Controls.h"

class THSVBox : public TCustomControl {
  public:
    explicit THSVBox(TComponent* AOwner);
    ~THSVBox() override;

    int32_t GetHue() const { return FHue; }
    // Hue 0 to 359, saturation and value 0 to 99; values outside are clamped.
    void SetHue(int32_t Value);
    int32_t GetSat() const { return FSat; }
    void SetSat(int32_t Value);
    int32_t GetVal() const { return FVal; }
    void SetVal(int32_t Value);
    uint8_t GetRed() const { return FRed; }
    uint8_t GetGreen() const { return FGreen; }
    uint8_t GetBlue() const { return FBlue; }
    void SetRGB(uint8_t R, uint8_t G, uint8_t B);
    // The colour as given (a system colour stays one); Red, Green and Blue hold its resolved value.
    TColor GetColor() const { return FHSVColor; }
    void SetColor(TColor Value);
    TColor GetBackground() const { return FBackground; }
    void SetBackground(TColor Value);
    int32_t GetHueBarWidth() const { return FHueBarWidth; }
    void SetHueBarWidth(int32_t Value);
    int32_t GetBarsDistance() const { return FBarsDistance; }
    void SetBarsDistance(int32_t Value);

    TNotifyEvent OnChange;

  protected:
    void Paint() override;
    void WMSize(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;

  private:
    // The square's width (columns 0 .. Q - 1) and the first column of the hue bar.
    int32_t SquareWidth() const;
    int32_t BarLeft() const { return SquareWidth() + FBarsDistance; }
    void DrawHueBar();
    void DrawSquare();
    // Inverts the pixels under both grips: a second call erases them.
    void DrawGrips();
    void RedrawAll();
    void ColorFromHSV();
    void ApplyPoint(int32_t X, int32_t Y);

    int32_t FHue = 0, FSat = 0, FVal = 0;
    uint8_t FRed = 0, FGreen = 0, FBlue = 0;
    std::unique_ptr<TBitmap> FBitmap;
    TColor FBackground = clBtnFace;
    // 0 none, 1 dragging in the square, 2 dragging in the hue bar.
    int32_t FMouseSel = 0;
    TColor FHSVColor = clBlack;
    int32_t FHueBarWidth = 20;
    int32_t FBarsDistance = 5;
    bool FMouseCaptured = false;
};
