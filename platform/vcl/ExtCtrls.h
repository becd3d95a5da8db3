// TTimer (a periodic event on the GUI thread) and TPanel (a bevelled box with a caption).
//
// Events on programmatic changes, as the framework raises them:
//   TTimer.Enabled, Interval, OnTimer        no event; a real change starts the period anew
//   TPanel.Caption, Bevel*, BorderWidth      no event (a repaint; bevels and border realign children)
//   TPanel bounds (SetBounds, alignment)     OnResize when the size changed
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Controls.h"

namespace platform::qt {
class TimerHost;
}
class TTimer;
namespace TestHooks {
void ElapseTimer(TTimer* Timer);
}

// Raises OnTimer every Interval milliseconds while Enabled. Interval 0 never fires; setting Interval or
// Enabled to the value it already has leaves the running period alone, any real change starts it anew.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    uint32_t GetInterval() const { return FInterval; }
    void SetInterval(uint32_t Value);

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    friend void TestHooks::ElapseTimer(TTimer* Timer);
    void UpdateTimer();
    bool FEnabled = true;
    uint32_t FInterval = 1000;
    std::unique_ptr<platform::qt::TimerHost> FHost;
};

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
using TBevelWidth = int32_t;
using TBorderWidth = int32_t;

// Draws Width nested frames inside Rect, top and left in TopColor, bottom and right in BottomColor, and
// leaves Rect shrunk to the inside.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int32_t Width);

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);

    TPanelBevel GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value);
    TPanelBevel GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    TBevelWidth GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(TBevelWidth Value);
    TBorderWidth GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(TBorderWidth Value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) const override;

private:
    void Changed();
    TPanelBevel FBevelInner = bvNone;
    TPanelBevel FBevelOuter = bvRaised;
    TBevelWidth FBevelWidth = 1;
    TBorderWidth FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNone;
    TAlignment FAlignment = taCenter;
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
};

// TBevel: a box, frame or single line, lowered or raised, drawn on the parent's surface.
//   Shape, Style        no event (a repaint)
enum TBevelShape : uint8_t { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle : uint8_t { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape GetShape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle GetStyle() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// TImage: shows a picture on the parent's surface, at its top left, centred, stretched (optionally
// keeping its proportions) or transparent (a bitmap's transparent colour lets the parent show).
//   Picture changed, Center, Stretch, Proportional, Transparent   no event (a repaint; AutoSize resizes)
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    TPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(TPicture* Value);
    // The picture's bitmap canvas (an empty picture becomes a bitmap of the control's size).
    TCanvas* GetCanvas();
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool Value);
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool GetProportional() const { return FProportional; }
    void SetProportional(bool Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    // Where the picture is drawn inside the control.
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    void PictureChanged();
    std::unique_ptr<TPicture> FPicture;
    bool FCenter = false;
    bool FStretch = false;
    bool FProportional = false;
    bool FTransparent = false;
    bool FAutoSize = false;
};
