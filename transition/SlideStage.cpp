// The transition control: properties, runs (preparation, the synchronous frame loop, the worker
// thread and its completion message), frame drawing through the StageFx table, and the double-buffered
// paint over the background colour or picture.
#include "transition/SlideStage.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Windows.h"
#include "platform/vcl/Forms.h"
#include "transition/StageFx.h"

namespace {

constexpr int32_t kCustomStyle = 0;
constexpr const char* kCustomName = "Custom";

// A bitmap's canvas lock for one scope: the bitmaps of a run are drawn from two threads.
class CanvasLock {
  public:
    explicit CanvasLock(TBitmap* Bitmap) : FCanvas(Bitmap->GetCanvas()) { FCanvas->Lock(); }
    ~CanvasLock() { FCanvas->Unlock(); }
    CanvasLock(const CanvasLock&) = delete;
    CanvasLock& operator=(const CanvasLock&) = delete;

  private:
    TCanvas* FCanvas;
};

class SectionLock {
  public:
    explicit SectionLock(TCriticalSection& Section) : FSection(Section) { FSection.Enter(); }
    ~SectionLock() { FSection.Leave(); }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

  private:
    TCriticalSection& FSection;
};

TRect Intersection(const TRect& A, const TRect& B) {
    return Rect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                std::min(A.Bottom, B.Bottom));
}

} // namespace

TRect AspectFitRect(const TRect& Source, const TRect& Target) {
    const int32_t sw = Source.Width(), sh = Source.Height();
    const int32_t tw = Target.Width(), th = Target.Height();
    // A picture without extent has no shape to keep: nothing of it shows.
    if (sw <= 0 || sh <= 0) return Bounds(Target.Left + tw / 2, Target.Top + th / 2, 0, 0);
    int32_t w, h;
    if (double(th) / double(sh) > double(tw) / double(sw)) {
        w = tw;
        h = MulDiv(sh, tw, sw);
    } else {
        w = MulDiv(sw, th, sh);
        h = th;
    }
    return Bounds(Target.Left + (tw - w) / 2, Target.Top + (th - h) / 2, w, h);
}

void TileDraw(TCanvas* Canvas, const TRect& Rect, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    const int32_t w = Graphic->GetWidth(), h = Graphic->GetHeight();
    if (w <= 0 || h <= 0) return;
    const int32_t rows = Rect.Height() / h + 1, columns = Rect.Width() / w + 1;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            Canvas->Draw(Rect.Left + j * w, Rect.Top + i * h, Graphic);
}

// --- TAnimateThread ----------------------------------------------------------------------------------

TAnimateThread::TAnimateThread(TCustomSlideStage* ASlideStage)
    : TThread(true), FSlideStage(ASlideStage), FWnd(ASlideStage->GetHandle()) {}

void TAnimateThread::Execute() {
    FStarted = true;
    // An exception leaving a thread would end the process; the run then ends as a finished one does.
    try {
        RunFrames();
    } catch (...) {
    }
    PostMessage(FWnd, WM_SLIDESTAGE_DONE, 0, reinterpret_cast<LPARAM>(this));
}

void TAnimateThread::RunFrames() {
    TCustomSlideStage* stage = FSlideStage;
    while (!Terminated()) {
        const DWORD tick = GetTickCount();
        // No frame is drawn before the previous one has reached the screen.
        stage->FFramePainted.WaitFor(INFINITE);
        if (Terminated()) break;
        stage->FFramePainted.ResetEvent();
        stage->SetProgress(stage->NextProgress());
        if (stage->ReachedEnd()) {
            Terminate();
            break;
        }
        const int64_t rest = int64_t(stage->FDelay) - int64_t(DWORD(GetTickCount() - tick));
        if (rest >= 0) Sleep(DWORD(rest));
    }
}

// --- TCustomSlideStage: construction and properties ---------------------------------------------------

TCustomSlideStage::TCustomSlideStage(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle += csOpaque;
    FParentColor = false;
    FColor = clWindow;
    FMedia = std::make_unique<TBitmap>();
    FOffScreen = std::make_unique<TBitmap>();
    // Canvases are made on first use; make them here, before two threads could race to do it.
    FMedia->GetCanvas();
    FOffScreen->GetCanvas();
    FPicture = std::make_unique<TPicture>();
    FPicture->OnChange = [this](TObject* Sender) { PictureChange(Sender); };
    FBgPicture = std::make_unique<TPicture>();
    FBgPicture->OnChange = [this](TObject* Sender) { BgPictureChange(Sender); };
    SetBounds(FLeft, FTop, 100, 100);
}

TCustomSlideStage::~TCustomSlideStage() {
    SetComponentStateItem(csDestroying, true);
    Stop();
    // A worker that Stop could not end (a Stop already in progress higher up the stack) still goes
    // before the bitmaps it draws into.
    if (FThread) {
        FThread->Terminate();
        FFramePainted.SetEvent();
        delete FThread;
        FThread = nullptr;
    }
}

// Assigning nil clears the picture.
void TCustomSlideStage::SetPicture(TPicture* Value) { FPicture->Assign(Value); }

void TCustomSlideStage::SetBgPicture(TPicture* Value) { FBgPicture->Assign(Value); }

void TCustomSlideStage::SetBgMode(TBackgroundMode Value) {
    if (Value == FBgMode) return;
    FBgMode = Value;
    if (FBgPicture->GetGraphic() && !FPainting) Invalidate();
}

void TCustomSlideStage::SetCenter(bool Value) {
    if (Value == FCenter) return;
    FCenter = Value;
    if (!FPicture->GetGraphic()) return;
    CalculatePicRect();
    if (!FMedia->GetEmpty() && !FPainting) Invalidate();
}

void TCustomSlideStage::SetStretch(bool Value) {
    if (Value == FStretch) return;
    FStretch = Value;
    if (!FMedia->GetEmpty() && !FPainting) Invalidate();
}

void TCustomSlideStage::SetStretchFine(bool Value) {
    if (Value == FStretchFine) return;
    FStretchFine = Value;
    if (!FMedia->GetEmpty() && !FPainting) Invalidate();
}

void TCustomSlideStage::SetAutoSize(bool Value) {
    if (Value == FAutoSize) return;
    FAutoSize = Value;
    if (Value) AdjustClientSize();
}

void TCustomSlideStage::SetStep(int32_t Value) { FStep = uint16_t(std::clamp(Value, 1, 100)); }

void TCustomSlideStage::SetStyle(int32_t Value) {
    if (Value == FStyle || Value < 0 || Value > TStageEffects::High) return;
    // The running frames switch to an effect that works on 32-bit rows: convert the picture first, then
    // the frame, each while no frame is being drawn from it.
    if (FBusy && IsPixelEffect(Value) && !IsPixelEffect(FStyle) && FPic) {
        {
            CanvasLock lock(FPic.get());
            FPic->SetPixelFormat(pf32bit);
        }
        CanvasLock lock(FMedia.get());
        FMedia->SetPixelFormat(pf32bit);
    }
    FStyle = TShowStyle(Value);
}

std::string TCustomSlideStage::GetStyleName() const {
    const TShowStyle style = FStyle;
    return style == kCustomStyle ? kCustomName : StageEffects[style].Name;
}

void TCustomSlideStage::SetStyleName(const std::string& Value) {
    if (AnsiCompareText(Value, kCustomName) == 0) {
        SetStyle(kCustomStyle);
        return;
    }
    for (int32_t style = TStageEffects::Low; style <= TStageEffects::High; ++style) {
        if (AnsiCompareText(Value, StageEffects[style].Name) == 0) {
            SetStyle(style);
            return;
        }
    }
}

void TCustomSlideStage::SetManual(bool Value) {
    if (Value == FManual) return;
    FManual = Value;
    WaitForThread();
    if (!FBusy)
        FProgress = FReverse ? 100 : 0;
    else if (!Value)
        Animate();
}

bool TCustomSlideStage::GetEmpty() const {
    const TGraphic* graphic = FPicture->GetGraphic();
    return !graphic || graphic->GetEmpty();
}

void TCustomSlideStage::SetProgress(int32_t Value) {
    Value = std::clamp(Value, 0, 100);
    if (!FBusy || Value == FProgress) return;
    {
        SectionLock lock(FFrameLock);
        FProgress = TPercent(Value);
        UpdateMedia();
    }
    // The frame reaches the screen now; from a worker, Update waits until the GUI thread has painted,
    // whose WM_PAINT sets FramePainted. Nothing pending may also mean that a paint has already taken
    // the frame's area but not yet drawn it: that paint sets FramePainted when it ends, and setting it
    // here would let the next frame be drawn over this one before it was ever shown.
    TRect pending;
    if (GetUpdateRect(pending))
        Update();
    else if (!FPainting)
        FFramePainted.SetEvent();
    DoProgress();
}

// --- Events ------------------------------------------------------------------------------------------

void TCustomSlideStage::DoChange() {
    if (OnChange) OnChange(this);
}
void TCustomSlideStage::DoProgress() {
    if (OnProgress) OnProgress(this);
}
void TCustomSlideStage::DoCustomDraw(TBitmap* Picture, TBitmap* Screen) {
    if (OnCustomDraw) OnCustomDraw(this, Picture, Screen);
}
void TCustomSlideStage::DoBeforeNewFrame(TBitmap* Picture, TBitmap* Screen) {
    if (OnBeforeNewFrame) OnBeforeNewFrame(this, Picture, Screen);
}
void TCustomSlideStage::DoAfterNewFrame(TBitmap* Picture, TBitmap* Screen) {
    if (OnAfterNewFrame) OnAfterNewFrame(this, Picture, Screen);
}
void TCustomSlideStage::DoComplete() {
    if (OnComplete) OnComplete(this);
}
void TCustomSlideStage::DoStart(TBitmap* Picture, TBitmap* Screen) {
    if (OnStart) OnStart(this, Picture, Screen);
}
void TCustomSlideStage::DoStop() {
    if (OnStop) OnStop(this);
}

// --- Runs --------------------------------------------------------------------------------------------

void TCustomSlideStage::Execute() {
    // An empty picture has no frames to draw (and the effects divide by its extent).
    if (GetEmpty() || FBusy) return;
    FBusy = true;
    const uint32_t run = ++FRunId;
    try {
        HandleNeeded();
        Prepare();
        // A handler of OnStart may have stopped the run already.
        if (!FManual && !FStopping && FBusy && FRunId == run) Animate();
    } catch (...) {
        if (FRunId == run) {
            FreeRunBitmaps();
            FBusy = false;
        }
        throw;
    }
}

void TCustomSlideStage::Stop() {
    if (!FBusy || FStopping) return;
    FStopping = true;
    try {
        if (FManual || !WaitForThread()) Unprepare();
    } catch (...) {
        FStopping = false;
        throw;
    }
    FStopping = false;
}

void TCustomSlideStage::Clear() {
    if (FBusy || FMedia->GetEmpty()) return;
    auto media = std::make_unique<TBitmap>();
    media->GetCanvas();
    FMedia = std::move(media);
    Invalidate();
}

void TCustomSlideStage::Prepare() {
    FPicWidth = FPicture->GetWidth();
    FPicHeight = FPicture->GetHeight();
    {
        CanvasLock lock(FMedia.get());
        FMedia->SetSize(FPicWidth, FPicHeight);
    }
    CalculatePicRect();
    const TRect client = GetClientRect();
    const TRect source = !FStretch ? FPicRect : StretchTarget();
    FOldScreen = std::make_unique<TBitmap>();
    FOldScreen->GetCanvas()->GetBrush()->SetColor(FColor);
    FOldScreen->SetSize(FPicWidth, FPicHeight);
    {
        CanvasLock lock(FOffScreen.get());
        FOffScreen->SetSize(client.Width(), client.Height());
        // Until something has been painted, and without OverDraw, a run starts from the bare background;
        // otherwise from the last screen image, which OffScreen still holds.
        if (FUnpainted || !FOverDraw) PaintBackground(FOffScreen->GetCanvas(), client);
        SetStretchBltMode(FOldScreen->GetCanvas()->GetHandle(), COLORONCOLOR);
        FOldScreen->GetCanvas()->CopyRect(Rect(0, 0, FPicWidth, FPicHeight), FOffScreen->GetCanvas(), source);
    }
    FPic = std::make_unique<TBitmap>();
    TGraphic* graphic = FPicture->GetGraphic();
    try {
        FPic->Assign(graphic);
    } catch (const EConvertError&) {
        // A graphic that is no bitmap (an icon, a metafile) is drawn onto one of its size instead.
        FPic->SetSize(FPicWidth, FPicHeight);
        FPic->GetCanvas()->Draw(0, 0, graphic);
    }
    FPic->GetCanvas();
    if (IsPixelEffect(FStyle)) {
        FPic->SetPixelFormat(pf32bit);
        CanvasLock lock(FMedia.get());
        FMedia->SetPixelFormat(pf32bit);
    } else {
        CanvasLock lock(FMedia.get());
        FMedia->SetHandleType(bmDDB);
    }
    FProgress = FReverse ? 100 : 0;
    DoStart(FPic.get(), FOldScreen.get());
}

void TCustomSlideStage::FreeRunBitmaps() {
    FPic.reset();
    FOldScreen.reset();
}

void TCustomSlideStage::Unprepare() {
    FBusy = false;
    FreeRunBitmaps();
    if (GetComponentState().contains(csDestroying)) return;
    if (!FStopping) DoComplete();
    DoStop();
}

void TCustomSlideStage::Animate() {
    if (!FThreaded) {
        AnimateSynchronously();
        return;
    }
    auto thread = std::make_unique<TAnimateThread>(this);
    thread->SetPriority(FThreadPriority);
    // The worker draws its first frame only once the event says the screen is up to date.
    FFramePainted.SetEvent();
    FThread = thread.get();
    try {
        thread->Resume();
    } catch (...) {
        FThread = nullptr;
        throw;
    }
    thread.release();
}

void TCustomSlideStage::AnimateSynchronously() {
    const uint32_t run = FRunId;
    // A handler run between frames may stop this run or replace it by a new one.
    auto current = [&] { return FBusy && FRunId == run; };
    for (;;) {
        const DWORD tick = GetTickCount();
        SetProgress(NextProgress());
        if (!current()) return;
        if (ReachedEnd()) break;
        while (DWORD(GetTickCount() - tick) <= FDelay && !FManual && current())
            Application->ProcessMessages();
        if (FManual || !current()) return;
    }
    // Switched to manual on the last frame: the run stays prepared for the owner.
    if (!FManual) Unprepare();
}

TPercent TCustomSlideStage::NextProgress() const {
    const int32_t progress = FProgress, step = FStep;
    if (FReverse) return TPercent(progress > step ? progress - step : 0);
    return TPercent(progress < 100 - step ? progress + step : 100);
}

bool TCustomSlideStage::ReachedEnd() const { return FProgress == (FReverse ? 0 : 100); }

void TCustomSlideStage::UpdateMedia() {
    CanvasLock picLock(FPic.get());
    CanvasLock mediaLock(FMedia.get());
    TCanvas* canvas = FMedia->GetCanvas();
    {
        // Every frame starts from the old image.
        CanvasLock oldLock(FOldScreen.get());
        canvas->Draw(0, 0, FOldScreen.get());
    }
    DoBeforeNewFrame(FPic.get(), FMedia.get());
    const TRect R = Rect(0, 0, FPicWidth, FPicHeight);
    const int32_t progress = FProgress;
    if (progress == 100) {
        canvas->Draw(0, 0, FPic.get());
    } else if (progress != 0) {
        const TShowStyle style = FStyle;
        if (style == kCustomStyle)
            DoCustomDraw(FPic.get(), FMedia.get());
        else
            StageEffects[style].Proc(FMedia.get(), FPic.get(), R, FStep, progress);
    }
    InvalidateArea(R);
    DoAfterNewFrame(FPic.get(), FMedia.get());
}

TRect TCustomSlideStage::StretchTarget() {
    const TRect client = GetClientRect();
    return FStretchFine ? AspectFitRect(FPicRect, client) : client;
}

void TCustomSlideStage::InvalidateArea(const TRect& R) {
    TRect area;
    if (FStretch) {
        const TRect target = StretchTarget();
        const int32_t pw = FPicRect.Width(), ph = FPicRect.Height();
        area = Rect(MulDiv(R.Left, target.Width(), pw) + target.Left,
                    MulDiv(R.Top, target.Height(), ph) + target.Top,
                    MulDiv(R.Right, target.Width(), pw) + target.Left,
                    MulDiv(R.Bottom, target.Height(), ph) + target.Top);
    } else {
        area = R;
        if (FCenter) area = Bounds(R.Left + FPicRect.Left, R.Top + FPicRect.Top, R.Width(), R.Height());
        area = Intersection(area, FPicRect);
    }
    if (area.Right <= area.Left || area.Bottom <= area.Top) return;
    if (HandleAllocated()) InvalidateRect(&area);
}

bool TCustomSlideStage::WaitForThread() {
    TAnimateThread* thread = FThread;
    if (!thread) return false;
    thread->Terminate();
    // A worker waiting for a paint wakes, sees that it is terminated and leaves.
    FFramePainted.SetEvent();
    // Serves what the worker sends meanwhile (its repaint request), so the two never wait on each other.
    thread->WaitFor();
    const HWND wnd = GetHandle();
    const LPARAM id = reinterpret_cast<LPARAM>(thread);
    if (!thread->GetStarted()) {
        SendMessage(wnd, WM_SLIDESTAGE_DONE, 0, id);
        return true;
    }
    TMsg msg;
    while (FThread == thread) {
        if (PeekMessage(&msg, wnd, WM_SLIDESTAGE_DONE, WM_SLIDESTAGE_DONE, PM_REMOVE)) DispatchMessage(&msg);
        // The worker's message could not be posted (its window was replaced): end the run all the same.
        else
            SendMessage(wnd, WM_SLIDESTAGE_DONE, 0, id);
    }
    return true;
}

void TCustomSlideStage::ThreadTerminated(TMessage& Message) {
    TAnimateThread* thread = FThread;
    // A message of a worker that is already gone changes nothing.
    if (!thread || (Message.LParam != 0 && Message.LParam != reinterpret_cast<LPARAM>(thread))) return;
    FThread = nullptr;
    delete thread;
    // A worker ended because Manual was switched on leaves the run prepared.
    if (FStopping || !FManual) Unprepare();
}

// --- Geometry ----------------------------------------------------------------------------------------

void TCustomSlideStage::CalculatePicRect() {
    if (FMedia->GetEmpty()) return;
    const int32_t w = FMedia->GetWidth(), h = FMedia->GetHeight();
    TRect r = Rect(0, 0, w, h);
    if (FCenter) r = Bounds((GetClientWidth() - w) / 2, (GetClientHeight() - h) / 2, w, h);
    SectionLock lock(FFrameLock);
    FPicRect = r;
}

void TCustomSlideStage::AdjustClientSize() {
    if (!FPicture->GetGraphic() || FAlign == alClient) return;
    const bool keepWidth = FAlign == alTop || FAlign == alBottom;
    const bool keepHeight = FAlign == alLeft || FAlign == alRight;
    SetClientSize(keepWidth ? GetClientWidth() : FPicture->GetWidth(),
                  keepHeight ? GetClientHeight() : FPicture->GetHeight());
}

void TCustomSlideStage::PictureChange(TObject*) {
    if (GetComponentState().contains(csDestroying)) return;
    if (FPicture->GetGraphic() && FAutoSize) AdjustClientSize();
    DoChange();
}

void TCustomSlideStage::BgPictureChange(TObject*) {
    if (FBgMode != bmNone && !FPainting) Invalidate();
}

// --- Painting and messages ---------------------------------------------------------------------------

void TCustomSlideStage::PaintBackground(TCanvas* Canvas, const TRect& Rect) {
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(FColor);
    Canvas->FillRect(Rect);
    TGraphic* graphic = FBgPicture->GetGraphic();
    if (!graphic) return;
    switch (FBgMode) {
    case bmTiled:
        TileDraw(Canvas, Rect, graphic);
        break;
    case bmStretched:
        Canvas->StretchDraw(Rect, graphic);
        break;
    case bmCentered:
        Canvas->Draw((Rect.Width() - graphic->GetWidth()) / 2, (Rect.Height() - graphic->GetHeight()) / 2,
                     graphic);
        break;
    default:
        break;
    }
}

// Composes background and frame in OffScreen and copies the result to the window in one piece, so the
// window never shows a half-drawn image.
void TCustomSlideStage::Paint() {
    const TRect client = GetClientRect();
    CanvasLock offLock(FOffScreen.get());
    FOffScreen->SetSize(client.Width(), client.Height());
    TCanvas* off = FOffScreen->GetCanvas();
    PaintBackground(off, client);
    {
        CanvasLock mediaLock(FMedia.get());
        if (!FMedia->GetEmpty()) {
            if (!FStretch)
                off->Draw(FPicRect.Left, FPicRect.Top, FMedia.get());
            else
                off->StretchDraw(StretchTarget(), FMedia.get());
        }
    }
    if (GetComponentState().contains(csDesigning)) {
        off->GetPen()->SetStyle(psDash);
        off->GetBrush()->SetStyle(bsClear);
        off->Rectangle(0, 0, FWidth, FHeight);
    }
    GetCanvas()->Draw(0, 0, FOffScreen.get());
    FUnpainted = false;
}

void TCustomSlideStage::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SLIDESTAGE_DONE:
        ThreadTerminated(Message);
        break;
    // The background is part of every painted image: nothing is erased.
    case WM_ERASEBKGND:
        Message.Result = 1;
        break;
    default:
        TCustomControl::Dispatch(Message);
    }
}

void TCustomSlideStage::WMPaint(TMessage& Message) {
    if (FPainting) return;
    FPainting = true;
    try {
        TCustomControl::WMPaint(Message);
    } catch (...) {
        FFramePainted.SetEvent();
        FPainting = false;
        throw;
    }
    FFramePainted.SetEvent();
    FPainting = false;
}

void TCustomSlideStage::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    if (!FOffScreen) return;
    {
        CanvasLock lock(FOffScreen.get());
        FOffScreen->SetSize(GetClientWidth(), GetClientHeight());
    }
    if (!FPicture || !FPicture->GetGraphic()) return;
    CalculatePicRect();
    if (!FMedia->GetEmpty() && !FPainting) Invalidate();
}

void TCustomSlideStage::WMDestroy(TMessage& Message) {
    Stop();
    TCustomControl::WMDestroy(Message);
}

void TCustomSlideStage::CMMouseEnter(TMessage& Message) {
    TCustomControl::CMMouseEnter(Message);
    if (OnMouseEnter) OnMouseEnter(this);
}

void TCustomSlideStage::CMMouseLeave(TMessage& Message) {
    TCustomControl::CMMouseLeave(Message);
    if (OnMouseLeave) OnMouseLeave(this);
}
