// The transition control: a windowed control that shows one picture and replaces it by a new one frame
// by frame through an effect of the StageFx table (or the owner's drawing), over a background colour or
// picture. A run is driven by a worker thread (TAnimateThread) or by a loop on the GUI thread that
// serves the message queue between frames; in manual mode the owner moves Progress itself.
//
// Events on programmatic changes:
//   Picture (assigned or changed in place)   OnChange (after the client size follows, with AutoSize)
//   Progress while a run is prepared         the frame events, then OnProgress once it is shown
//   Execute                                  OnStart; per frame OnBeforeNewFrame, OnCustomDraw (style 0),
//                                            OnAfterNewFrame, OnProgress; OnComplete unless stopped; OnStop
//   Stop                                     OnStop (no OnComplete)
//   Style, Step, Delay, BgPicture, BgMode, Center, Stretch, Manual, Reverse   no event
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SyncObjs.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

// 0 means that the owner draws every frame in OnCustomDraw; 1..150 the entry of StageEffects.
using TShowStyle = uint8_t;
// 0..100.
using TPercent = uint8_t;
enum TBackgroundMode : uint8_t { bmNone, bmTiled, bmStretched, bmCentered };
using TCustomDrawEvent = std::function<void(TObject* Sender, TBitmap* Picture, TBitmap* Screen)>;

// The type of the design-time About property; it has no behaviour.
class TAbout : public TObject {};

// The private message the worker posts to the control when its run has ended.
constexpr uint32_t WM_SLIDESTAGE_DONE = WM_USER + 1;

class TCustomSlideStage;

// Drives one threaded run: waits until the previous frame has been painted, moves the progress (which
// draws the frame and has it painted), sleeps for the rest of the frame period, and at the end posts
// WM_USER + 1 to the control. The control frees it.
class TAnimateThread : public TThread {
  public:
    explicit TAnimateThread(TCustomSlideStage* ASlideStage);
    bool GetStarted() const { return FStarted; }
    TCustomSlideStage* GetSlideStage() const { return FSlideStage; }

  protected:
    void Execute() override;

  private:
    void RunFrames();
    std::atomic<bool> FStarted{false};
    TCustomSlideStage* FSlideStage;
    // The control's window, taken on the GUI thread: the worker never asks the control for it.
    HWND FWnd;
};

class TCustomSlideStage : public TCustomControl {
  public:
    explicit TCustomSlideStage(TComponent* AOwner);
    ~TCustomSlideStage() override;

    // Starts a run from the current picture to Picture; nothing when Picture is empty or a run is going
    // on. Synchronous runs return when the picture is complete; threaded and manual runs at once.
    virtual void Execute();
    // Ends the running transition: OnStop, no OnComplete.
    virtual void Stop();
    // Forgets the frame shown, so that only the background shows (not during a run).
    virtual void Clear();

    TAbout* GetAbout() const { return FAbout; }
    void SetAbout(TAbout* Value) { FAbout = Value; }
    TPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(TPicture* Value);
    TPicture* GetBgPicture() const { return FBgPicture.get(); }
    void SetBgPicture(TPicture* Value);
    TBackgroundMode GetBgMode() const { return FBgMode; }
    void SetBgMode(TBackgroundMode Value);
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool Value);
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool GetStretchFine() const { return FStretchFine; }
    void SetStretchFine(bool Value);
    bool GetOverDraw() const { return FOverDraw; }
    void SetOverDraw(bool Value) { FOverDraw = Value; }
    bool GetThreaded() const { return FThreaded; }
    void SetThreaded(bool Value) { FThreaded = Value; }
    TThreadPriority GetThreadPriority() const { return FThreadPriority; }
    void SetThreadPriority(TThreadPriority Value) { FThreadPriority = Value; }
    bool GetManual() const { return FManual; }
    void SetManual(bool Value);
    TShowStyle GetStyle() const { return FStyle; }
    void SetStyle(int32_t Value);
    std::string GetStyleName() const;
    void SetStyleName(const std::string& Value);
    uint16_t GetStep() const { return FStep; }
    void SetStep(int32_t Value);
    uint16_t GetDelay() const { return FDelay; }
    void SetDelay(uint16_t Value) { FDelay = Value; }
    TPercent GetProgress() const { return FProgress; }
    // Draws and shows the frame at Value (above 100 counts as 100) while a run is prepared.
    void SetProgress(int32_t Value);
    bool GetReverse() const { return FReverse; }
    void SetReverse(bool Value) { FReverse = Value; }
    bool GetBusy() const { return FBusy; }
    bool GetEmpty() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnProgress;
    TNotifyEvent OnComplete;
    TCustomDrawEvent OnCustomDraw;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TCustomDrawEvent OnBeforeNewFrame;
    TCustomDrawEvent OnAfterNewFrame;
    TCustomDrawEvent OnStart;
    TNotifyEvent OnStop;

  protected:
    void Paint() override;
    virtual void PaintBackground(TCanvas* Canvas, const TRect& Rect);
    virtual void DoChange();
    virtual void DoProgress();
    virtual void DoCustomDraw(TBitmap* Picture, TBitmap* Screen);
    virtual void DoBeforeNewFrame(TBitmap* Picture, TBitmap* Screen);
    virtual void DoAfterNewFrame(TBitmap* Picture, TBitmap* Screen);
    virtual void DoComplete();
    virtual void DoStart(TBitmap* Picture, TBitmap* Screen);
    virtual void DoStop();

    void Dispatch(TMessage& Message) override;
    void WMPaint(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void WMDestroy(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;

    TAbout* FAbout = nullptr;
    std::unique_ptr<TPicture> FPicture;
    std::unique_ptr<TPicture> FBgPicture;
    TBackgroundMode FBgMode = bmTiled;
    bool FAutoSize = true;
    std::atomic<bool> FCenter{false};
    std::atomic<bool> FStretch{false};
    std::atomic<bool> FStretchFine{false};
    bool FOverDraw = true;
    bool FThreaded = true;
    TThreadPriority FThreadPriority = tpNormal;
    std::atomic<bool> FManual{false};
    std::atomic<TShowStyle> FStyle{51};
    std::atomic<uint16_t> FStep{4};
    std::atomic<uint16_t> FDelay{40};
    std::atomic<TPercent> FProgress{0};
    std::atomic<bool> FReverse{false};
    std::atomic<bool> FBusy{false};
    // The frame shown, of the picture's size; the effects draw into it. Never null.
    std::unique_ptr<TBitmap> FMedia;
    // Media's rectangle in client coordinates; guarded by FFrameLock while a worker may read it.
    TRect FPicRect;
    TAnimateThread* FThread = nullptr;
    // A WM_PAINT is being served; read by the worker (see SetProgress).
    std::atomic<bool> FPainting{false};
    // The client-size image that Paint composes before copying it to the window in one piece.
    std::unique_ptr<TBitmap> FOffScreen;
    bool FStopping = false;
    bool FUnpainted = true;
    // The displayed area at the start of the run, and Picture as a bitmap: both exist only during a run.
    std::unique_ptr<TBitmap> FOldScreen;
    std::unique_ptr<TBitmap> FPic;
    int32_t FPicWidth = 0, FPicHeight = 0;
    // Held while Progress changes and the frame is drawn.
    TCriticalSection FFrameLock;
    // Set when the last frame has reached the screen; the worker waits on it before each frame.
    TEvent FFramePainted{true, true};

  private:
    friend class TAnimateThread;
    void Prepare();
    void Unprepare();
    void Animate();
    void AnimateSynchronously();
    // The progress of the next frame, and whether a run at Progress has reached its end.
    TPercent NextProgress() const;
    bool ReachedEnd() const;
    void UpdateMedia();
    void InvalidateArea(const TRect& R);
    bool WaitForThread();
    void ThreadTerminated(TMessage& Message);
    void CalculatePicRect();
    void AdjustClientSize();
    void PictureChange(TObject* Sender);
    void BgPictureChange(TObject* Sender);
    TRect StretchTarget();
    void FreeRunBitmaps();
    // Counts runs, so that a synchronous loop knows when a handler has ended or replaced its run.
    uint32_t FRunId = 0;
};

class TSlideStage : public TCustomSlideStage {
  public:
    using TCustomSlideStage::TCustomSlideStage;
};

class TDataSource;
class TField;
class TFieldDataLink;

// Lets the owner choose the graphic class that reads a field's data.
using TGetGraphicClassEvent = std::function<void(TObject* Sender, TGraphicClass& GraphicClass)>;

// The transition control bound to a BLOB field of a data set through a field data link. The current
// record's picture arrives through a transition (Execute; an empty or null field clears the control to its
// background). A picture assigned while the record is edited marks the field modified, plays its
// transition and is written into the field, in its graphic's own format, when the record is posted.
//
// Events: OnBeforeLoadPicture before and OnAfterLoadPicture after a picture is read from a field that is
// not null (a null field raises neither); OnGetGraphicClass when the class for the field's data has been
// chosen; OnChange and the run events as the transition control raises them.
class TDBSlideStage : public TCustomSlideStage {
  public:
    explicit TDBSlideStage(TComponent* AOwner);
    ~TDBSlideStage() override;

    // Reads the current record's picture unless it has been read already; a picture that can't be read
    // raises its error here, and the control reads it again on the next call.
    void LoadPicture();

    // Read the picture whenever the record changes; switched on, reads it at once (unless editing).
    bool GetAutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool Value);
    const std::string& GetDataField() const;
    void SetDataField(const std::string& Value);
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    bool GetReadOnly() const;
    void SetReadOnly(bool Value);
    TField* GetField() const;

    TNotifyEvent OnAfterLoadPicture;
    TNotifyEvent OnBeforeLoadPicture;
    TGetGraphicClassEvent OnGetGraphicClass;

  protected:
    void DoChange() override;
    // The JPEG class for data that starts as a JPEG file does (and when one is registered), else the
    // bitmap class; OnGetGraphicClass may replace it. Stream's position is kept.
    virtual TGraphicClass FindGraphicClass(TStream* Stream);
    // The bitmap, metafile and icon classes load into Picture's own graphic of that kind; any other class
    // loads a graphic of its own, which Picture copies.
    virtual void LoadPictureFromStream(TStream* Stream, const TGraphicClass& GraphicClass);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Dispatch(TMessage& Message) override;

    std::unique_ptr<TFieldDataLink> FDataLink;
    bool FAutoDisplay = true;
    // The owner changed the picture during the current edit.
    bool FPictureModified = false;
    // The current record's picture has been read (also when the field was null); only then do changes
    // of the picture count as edits.
    bool FPictureLoaded = false;
    // The next data-change notification keeps the current picture.
    bool FIgnoreDataChange = false;

  private:
    void DataChange(TObject* Sender);
    void EditingChange(TObject* Sender);
    void UpdateData(TObject* Sender);
    // Shows Picture: through a transition, or the bare background when it is empty.
    void ShowPicture();
};

// The largest rectangle of Source's shape that fits Target, centred in it (enlarging as well).
TRect AspectFitRect(const TRect& Source, const TRect& Target);
// Tiles Graphic over Rect from its top left corner.
void TileDraw(TCanvas* Canvas, const TRect& Rect, TGraphic* Graphic);
