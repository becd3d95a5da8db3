// TIETransitionEffects, the timed engine that changes what a view shows from one picture to another
// through one of 30 effects. The views own one each, paint their old and new pictures into its source
// and target bitmaps and run it; on every tick of its timer it composes the frame for the progress so
// far and copies it onto the view's canvas while the view's own painting is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/System.h"
#include "platform/rtl/Windows.h"

class TBitmap;
class TIEView;
class TTimer;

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

// Progress is a step from 0 (only the source) to 1024 (only the target), taken from the clock: a slow
// machine draws fewer frames in the same duration, never a longer transition.
class TIETransitionEffects : public TObject {
  public:
    explicit TIETransitionEffects(TIEView* View);
    // Neither stops a run nor unlocks the view: the views free the engine only in their destructor.
    ~TIETransitionEffects() override;
    TIETransitionEffects(const TIETransitionEffects&) = delete;
    TIETransitionEffects& operator=(const TIETransitionEffects&) = delete;

    // Stops a run and sizes the three pictures (their contents are undefined until painted).
    void SetSizes(int32_t Width, int32_t Height);
    // Starts at step 0 with the view locked; Update asks for the view's repaint when the run ends.
    void Run(bool Update);
    void Stop();
    // One tick: draws the step the tick before computed, shows it, and stops once the duration passed.
    void TimerEvent(TObject* Sender);
    // Draws Step of the current effect into the frame (nothing for iettNone or while idle).
    void DrawStep(int32_t Step);

    bool GetRunning() const { return FRunning; }
    int32_t GetStep() const { return FStep; }
    int32_t GetPlaced() const { return FPlaced; }
    TBitmap* GetSourceBitmap() const { return FSourceBitmap.get(); }
    TBitmap* GetTargetBitmap() const { return FTargetBitmap.get(); }
    TBitmap* GetFrameBitmap() const { return FFrameBitmap.get(); }

    void CrossDissolve(int32_t Step);
    void FadeOut(int32_t Step);
    void FadeIn(int32_t Step);
    void FadeOutIn(int32_t Step);
    void LeftRight1(int32_t Step);
    void LeftRight2(int32_t Step);
    void RightLeft1(int32_t Step);
    void RightLeft2(int32_t Step);
    void UpDown1(int32_t Step);
    void UpDown2(int32_t Step);
    void DownUp1(int32_t Step);
    void DownUp2(int32_t Step);
    void FromUpLeft(int32_t Step);
    void FromUpRight(int32_t Step);
    void FromBottomLeft(int32_t Step);
    void FromBottomRight(int32_t Step);
    void MoveLeftRight1(int32_t Step);
    void MoveLeftRight2(int32_t Step);
    void MoveRightLeft1(int32_t Step);
    void MoveRightLeft2(int32_t Step);
    void MoveUpDown1(int32_t Step);
    void MoveUpDown2(int32_t Step);
    void MoveDownUp1(int32_t Step);
    void MoveDownUp2(int32_t Step);
    void RandomPoints(int32_t Step);
    void RandomBoxes(int32_t Step);
    void Center1(int32_t Step);
    void Center2(int32_t Step);
    void CenterZoom1(int32_t Step);
    void CenterZoom2(int32_t Step);

    TIETransitionType FTransition = iettNone;
    int32_t FDuration = 1000;
    // The clock the steps come from, in milliseconds; tests put their own here.
    std::function<DWORD()> TickSource = GetTickCount;

  private:
    using TRows = std::vector<uint8_t*>;
    void DrawSourceAtStart(int32_t Step);
    void RedLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void Copy(TBitmap* From, int32_t X, int32_t Y, int32_t Width, int32_t Height);
    void DrawTarget(int32_t X, int32_t Y);
    void Fade(const uint8_t* Background, bool Out, int32_t Step);
    void MoveColumns(const TRows& Left, int32_t LeftFrom, int32_t Count, const TRows& Right);
    void MoveRows(const TRows& Top, int32_t TopFrom, int32_t Count, const TRows& Bottom, int32_t BottomFrom);

    std::unique_ptr<TBitmap> FSourceBitmap;
    std::unique_ptr<TBitmap> FTargetBitmap;
    std::unique_ptr<TBitmap> FFrameBitmap;
    TRows FSourceRows;
    TRows FTargetRows;
    TRows FFrameRows;
    int32_t FWidth = 1;
    int32_t FHeight = 1;
    bool FRunning = false;
    TIEView* FView;
    TTimer* FTimer;
    int32_t FStep = 0;
    int32_t FPlaced = 0;
    DWORD FStartTick = 0;
    bool FUpdateOnStop = false;
};
