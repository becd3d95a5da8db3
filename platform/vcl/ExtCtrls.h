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
