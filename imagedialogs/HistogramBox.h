// THistogramBox: draws the colour histogram of the picture held by an attached processing component
// (TDarurIdProc) as bars or lines per selected channel, with optional axis labels and a colour bar under
// the plot. The drawing is kept in an off-screen picture that Paint copies to the window.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/vcl/Controls.h"

class TDarurIdProc;
struct THistogramItem;

enum THistogramKindItem : uint8_t { hkRed, hkGreen, hkBlue, hkGray };
using THistogramKind = Set<THistogramKindItem>;
enum THistogramLabel : uint8_t { hlVertical, hlHorizontal };
using THistogramLabels = Set<THistogramLabel>;
enum THistogramStyle : uint8_t { hsBars, hsLines };

class THistogramBox : public TCustomControl {
  public:
    explicit THistogramBox(TComponent* AOwner);
    ~THistogramBox() override;

    // Recomputes the histogram and redraws the off-screen picture, then invalidates the control.
    void Update() override;

    TColor GetBackground() const { return FBackground; }
    void SetBackground(TColor Value);
    TDarurIdProc* GetAttachedDarurIdProc() const { return FAttachedDarurIdProc; }
    // Attaches without redrawing; the box forgets the component when it is freed.
    void SetAIEP(TDarurIdProc* Value);
    THistogramKind GetHistogramKind() const { return FHistogramKind; }
    void SetHistogramKind(THistogramKind Value);
    THistogramLabels GetLabels() const { return FLabels; }
    void SetLabels(THistogramLabels Value);
    bool GetCompBar() const { return FCompBar; }
    void SetCompBar(bool Value);
    THistogramStyle GetHistogramStyle() const { return FHistogramStyle; }
    void SetHistogramStyle(THistogramStyle Value);
    // The plotting area's left edge in the parent's coordinates, as the last redraw found it.
    int32_t GetHistogramLeft() const { return FHistogramLeft; }

  protected:
    void Paint() override;
    void WMSize(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

  private:
    struct Plot;
    void DrawLabels(Plot& Area, uint32_t Max);
    void DrawColourBar(const Plot& Area);
    void DrawChannels(const Plot& Area, const THistogramItem* Histogram, uint32_t Max);

    std::unique_ptr<TBitmap> FBitmap;
    TColor FBackground = clWhite;
    TDarurIdProc* FAttachedDarurIdProc = nullptr;
    THistogramKind FHistogramKind{hkGray};
    THistogramLabels FLabels{hlVertical, hlHorizontal};
    bool FCompBar = true;
    THistogramStyle FHistogramStyle = hsBars;
    int32_t FHistogramLeft = 0;
};
