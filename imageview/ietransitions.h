// TIETransitionEffects, the timed engine that changes what a view shows from one picture to another.
// The views own one each and hand it their source and target pictures; the effects themselves are
// not built yet, so a run starts and ends at once and leaves the view as it is.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/System.h"

class TBitmap;
class TIEView;

enum TIETransitionType : uint8_t {
    iettNone,
    iettCrossDissolve,
    iettFadeOut,
    iettFadeIn,
    iettFadeOutIn,
    iettLeftRight1,
    iettLeftRight2,
    iettRightLeft1,
    iettRightLeft2,
    iettUpDown1,
    iettUpDown2,
    iettDownUp1,
    iettDownUp2,
    iettFromUpLeft,
    iettFromUpRight,
    iettFromBottomLeft,
    iettFromBottomRight,
    iettMoveLeftRight1,
    iettMoveLeftRight2,
    iettMoveRightLeft1,
    iettMoveRightLeft2,
    iettMoveUpDown1,
    iettMoveUpDown2,
    iettMoveDownUp1,
    iettMoveDownUp2,
    iettRandomPoints,
    iettRandomBoxes,
    iettCenter1,
    iettCenter2,
    iettCenterZoom1,
    iettCenterZoom2
};

class TIETransitionEffects : public TObject {
  public:
    explicit TIETransitionEffects(TIEView* View);
    ~TIETransitionEffects() override;
    TIETransitionEffects(const TIETransitionEffects&) = delete;
    TIETransitionEffects& operator=(const TIETransitionEffects&) = delete;

    // Stops a run and sizes the three pictures (their contents are undefined until painted).
    void SetSizes(int32_t Width, int32_t Height);
    void Run(bool Update);
    void Stop();
    bool GetRunning() const { return FRunning; }
    TBitmap* GetSourceBitmap() const { return FSourceBitmap.get(); }
    TBitmap* GetTargetBitmap() const { return FTargetBitmap.get(); }

    TIETransitionType FTransition = iettNone;
    int32_t FDuration = 1000;

  private:
    std::unique_ptr<TBitmap> FSourceBitmap;
    std::unique_ptr<TBitmap> FTargetBitmap;
    std::unique_ptr<TBitmap> FFrameBitmap;
    TIEView* FView;
    int32_t FWidth = 1;
    int32_t FHeight = 1;
    bool FRunning = false;
};
