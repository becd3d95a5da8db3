// TDarurIdView: construction, companions, the picture, zoom, view origin, centring, fitting, scroll
// bars, coordinate conversion and the paint lock.
#include "imageview/DarurIdView.h"

#include <algorithm>
#include <cmath>

#include "imagecore/iedib.h"
#include "imagecore/iemask.h"
#include "imagecore/iequantizer.h"
#include "imageio/DarurIdIO.h"
#include "imageview/DarurIdProc.h"
#include "platform/vcl/Forms.h"

namespace {
// The unit's start-up: the screen's resolution becomes the one new views and resolution-less pictures take.
const bool gDisplayResolutionSet = [] {
    // The lambda runs once, during the unit's static initialisation; the bool only gives it
    // somewhere to run. Both globals take the screen's logical pixels per inch, across and down.
    gSystemDPIX = ieview_detail::ScreenCaps(LOGPIXELSX);
    gSystemDPIY = ieview_detail::ScreenCaps(LOGPIXELSY);
    return true;
}();
} // namespace

// The picture, the frame bitmap and the selection mask are held by unique pointers and exist
// before the body runs, so the body can set their formats at once.
TDarurIdView::TDarurIdView(TComponent* AOwner)
    : TIEView(AOwner), FBitmap(std::make_unique<TBitmap>()), FFrame(std::make_unique<TBitmap>()),
      FSelectionMask(std::make_unique<TIEMask>()) {
    FBitmap->SetPixelFormat(pf24bit);
    // Blank and WMSize stop the transition effects, so they have to exist from construction on.
    FTransition = std::make_unique<TIETransitionEffects>(this);
    // Both DrawDib handles are closed in the destructor; WMPaletteChanged realises the palette
    // through the first one.
    FHDrawDib = IEDrawDibOpen();
    FHDrawDib2 = IEDrawDibOpen();
    IERegisterViewCursors();
    SetControlCursor(FCursor);
    // The control keeps its current position and starts at 105 by 105 pixels.
    SetBounds(FLeft, FTop, 105, 105);
    SetDPI(gSystemDPIX, gSystemDPIY);
    // The timer is owned by the view and starts disabled; when enabled, it calls OutlinePass every
    // 210 ms with the timer as sender.
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(210);
    FTimer->OnTimer = [this](TObject* Sender) { OutlinePass(Sender, true); };
    FSelPoly = AnimPolygonNew(FSelColor1, FSelColor2, true, true);
    FFrame->SetPixelFormat(pf24bit);
    // The mask starts with no pixels; UpdateLayoutPass allocates it at the picture's size as soon
    // as that size differs from the last one seen.
    FSelectionMask->AllocateBits(0, 0, 1);
}

// The companions made on demand are freed here and their pointers cleared; the bitmaps and the
// mask are released by their unique pointers after the body.
TDarurIdView::~TDarurIdView() {
    FTransition.reset();
    if (FDarurIdIO) FDarurIdIO->Free();
    FDarurIdIO = nullptr;
    if (FDarurIdProc) FDarurIdProc->Free();
    FDarurIdProc = nullptr;
    IEDrawDibClose(FHDrawDib);
    IEDrawDibClose(FHDrawDib2);
}

// Made on first use, attached to this view and given the current progress handler; SetOnProgress
// keeps that handler in step later.
TDarurIdIO* TDarurIdView::GetDarurIdIO() {
    if (!FDarurIdIO) {
        FDarurIdIO = new TDarurIdIO(this);
        FDarurIdIO->SetAttachedDarurId(this);
        FDarurIdIO->OnProgress = FOnProgress;
    }
    return FDarurIdIO;
}

// Made on first use, like the input/output companion, and given the same progress handler.
TDarurIdProc* TDarurIdView::GetDarurIdProc() {
    if (!FDarurIdProc) {
        FDarurIdProc = new TDarurIdProc(this);
        FDarurIdProc->SetAttachedDarurId(this);
        FDarurIdProc->OnProgress = FOnProgress;
    }
    return FDarurIdProc;
}

// Only companions that already exist are updated here; those made later take FOnProgress in their
// getters.
void TDarurIdView::SetOnProgress(TIEProgressEvent Value) {
    FOnProgress = Value;
    if (FDarurIdIO) FDarurIdIO->OnProgress = Value;
    if (FDarurIdProc) FDarurIdProc->OnProgress = Value;
}

// Fills the whole picture, at its current size, with the background colour and drops the alpha
// channel. It relays out the view but does not raise OnImageChange.
void TDarurIdView::Clear() {
    TCanvas* c = FBitmap->GetCanvas();
    c->GetBrush()->SetColor(FBackground);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(Rect(0, 0, FBitmap->GetWidth(), FBitmap->GetHeight()));
    RemoveAlphaChannel();
    Update();
}

// The picture shrinks to one pixel before it is cleared. GetIsEmpty counts that size as empty.
void TDarurIdView::Blank() {
    FTransition->Stop();
    FBitmap->SetSize(1, 1);
    Clear();
}

// Both sides must be under 2: a 1 x 1 picture is empty, but a 1 x 100 one is not.
bool TDarurIdView::GetIsEmpty() { return FBitmap->GetWidth() < 2 && FBitmap->GetHeight() < 2; }

void TDarurIdView::SetBackGround(TColor Value) {
    TIEView::SetBackGround(Value);
    Update();
    ImageChange();
}

// Called from a worker thread, it re-enters itself on the main thread through Synchronize, which
// waits until it has run. OnImageChange therefore always fires on the GUI thread.
void TDarurIdView::ImageChange() {
    if (!IsMainThread()) {
        TThread::Synchronize(nullptr, [this] { ImageChange(); });
        return;
    }
    if (OnImageChange) OnImageChange(this);
}

// A null source clears the picture. Another view gives its bitmap, its alpha channel (a copy, or
// none), its background and its resolution. A bitmap is copied as it stands when it is 24-bit or
// 1-bit; any other format is drawn onto a new 24-bit picture.
void TDarurIdView::Assign(TObject* Source) {
    if (!Source) {
        Clear();
        return;
    }
    if (auto* view = dynamic_cast<TDarurIdView*>(Source)) {
        IECopyBitmap(view->FBitmap.get(), FBitmap.get());
        FAlphaChannel.reset();
        if (view->FAlphaChannel) {
            FAlphaChannel = std::make_unique<TIEMask>();
            FAlphaChannel->Assign(view->FAlphaChannel.get());
        }
        FBackground = view->FBackground;
        SetDPI(view->GetDpiX(), view->GetDpiY());
    } else if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
        if (bitmap->GetPixelFormat() == pf24bit || bitmap->GetPixelFormat() == pf1bit) {
            IECopyBitmap(bitmap, FBitmap.get());
        } else {
            // Shrinking to one pixel first leaves the format change only one pixel to convert.
            FBitmap->SetSize(1, 1);
            FBitmap->SetPixelFormat(pf24bit);
            FBitmap->SetSize(bitmap->GetWidth(), bitmap->GetHeight());
            FBitmap->GetCanvas()->Draw(0, 0, bitmap);
        }
    } else {
        // Any other kind of source changes nothing and raises no event.
        return;
    }
    Update();
    ImageChange();
}

// ---- geometry -------------------------------------------------------------------------------------

void TDarurIdView::SetZoomFactors(double Zoom) {
    // FZZ is the scale and FIZZ its inverse: 200 gives 2 and 0.5. A zoom of 0 would divide by
    // zero, but SetZoom rejects values of 0 or less and UpdateLayoutPass never uses less than 1.
    FZoom = Zoom;
    FZZ = Zoom / 100;
    FIZZ = 100 / Zoom;
}

// Without a parent window, both client sizes are taken as 50 pixels.
int32_t TDarurIdView::GetClientWidth() { return HasParentWindow() ? TIEView::GetClientWidth() : 50; }

int32_t TDarurIdView::GetClientHeight() { return HasParentWindow() ? TIEView::GetClientHeight() : 50; }

bool TDarurIdView::HasParentWindow() { return GetParent() != nullptr; }

// The margins that fitting leaves for the background style's frame.
int32_t TDarurIdView::BackgroundEdgeX() const {
    // The cropped style uses gEdgeX, the crop-shadow style uses 5 pixels, and every other style
    // uses none.
    return FBackgroundStyle == iebsCropped ? gEdgeX : FBackgroundStyle == iebsCropShadow ? 5 : 0;
}

int32_t TDarurIdView::BackgroundEdgeY() const {
    return FBackgroundStyle == iebsCropped ? gEdgeY : FBackgroundStyle == iebsCropShadow ? 5 : 0;
}

// The fit rules take the control's size whatever scroll bars show, less its window frame: a fitted
// picture fills the inside of the frame and is not cut by it.
int32_t TDarurIdView::InnerWidth() const { return GetWidth() - 2 * FrameWidth(); }
// InnerHeight is worked out the same way as InnerWidth, from the control's height.
int32_t TDarurIdView::InnerHeight() const { return GetHeight() - 2 * FrameWidth(); }

// The smaller of the two percentages that fit each side. For example, an inner area of 800 x 600
// and a 400 x 400 picture give 200 across and 150 down, so 150. A zero side makes the result
// infinite or NaN; Fit and GetOptimalZoom guard against that.
double TDarurIdView::GetFitValue() {
    const double w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
    return std::min((InnerWidth() - 2 * BackgroundEdgeX()) / (w / 100),
                    (InnerHeight() - 2 * BackgroundEdgeY()) / (h / 100));
}

// byWidth picks the side that is tighter compared with the space. For example, 1000 x 500 in 800 x
// 600 gives 1.25 against 0.83, so width. mustShrink holds when that side does not fit. The
// matching flag then chooses between the fit value, which comes from GetFitValue, and 100.
double TDarurIdView::GetOptimalZoom(int32_t Width, int32_t Height, int32_t AvailableWidth,
                                    int32_t AvailableHeight, bool Stretch, bool Shrink) {
    // Any zero size leaves the zoom at 100 percent.
    if (Width == 0 || Height == 0 || AvailableWidth == 0 || AvailableHeight == 0) return 100;
    const bool byWidth = double(Width) / AvailableWidth > double(Height) / AvailableHeight;
    const bool mustShrink = byWidth ? AvailableWidth < Width : AvailableHeight < Height;
    const double fit = GetFitValue();
    if (!std::isfinite(fit)) return 100;
    return (mustShrink ? Shrink : Stretch) ? fit : 100;
}

void TDarurIdView::Fit() {
    if (FBitmap->GetWidth() != 0 && FBitmap->GetHeight() != 0) SetZoom(GetFitValue());
}

// Both zooms run under one paint lock, so the layout runs once, when UnLockPaint brings the lock
// back to zero.
void TDarurIdView::FitToWidth() {
    const int32_t w = FBitmap->GetWidth();
    if (w == 0 || FBitmap->GetHeight() == 0) return;
    LockPaint();
    SetZoom((InnerWidth() - 2 * BackgroundEdgeX()) / (w / 100.0));
    // A scroll bar may have appeared with the first zoom and narrowed the client area.
    SetZoom(GetClientWidth() / (w / 100.0));
    UnLockPaint();
}

// Works like FitToWidth: the second zoom uses the client height left after any horizontal bar has
// appeared.
void TDarurIdView::FitToHeight() {
    const int32_t h = FBitmap->GetHeight();
    if (h == 0 || FBitmap->GetWidth() == 0) return;
    LockPaint();
    SetZoom((InnerHeight() - 2 * BackgroundEdgeY()) / (h / 100.0));
    SetZoom(GetClientHeight() / (h / 100.0));
    UnLockPaint();
}

void TDarurIdView::SetCenter(bool Value) {
    if (Value == FCenter) return;
    FCenter = Value;
    Update();
}

// The zoomed width is truncated and 1 is added; for example, 400 pixels at 150 percent give 601.
// With horizontal bars allowed, the rest is the control's width less its client width. Otherwise
// it is only the frame.
int32_t TDarurIdView::GetIdealComponentWidth() {
    int32_t w = int32_t(Trunc(FBitmap->GetWidth() / 100.0 * FZoom)) + 1;
    w += FScrollBars == ssHorizontal || FScrollBars == ssBoth ? GetWidth() - GetClientWidth() : GetWidth() - InnerWidth();
    return w;
}

int32_t TDarurIdView::GetIdealComponentHeight() {
    int32_t h = int32_t(Trunc(FBitmap->GetHeight() / 100.0 * FZoom)) + 1;
    h += FScrollBars == ssVertical || FScrollBars == ssBoth ? GetHeight() - GetClientHeight() : GetHeight() - InnerHeight();
    return h;
}

// The view origin is first turned into bitmap pixels. For example, FViewX 100 at 200 percent is 50
// pixels in, so bitmap column 60 lands 20 pixels right of the centring offset.
int32_t TDarurIdView::XBmp2Scr(int32_t x) const {
    return int32_t(Round((x + Round(-FViewX * FIZZ)) * FZZ + FOffsetX));
}

int32_t TDarurIdView::YBmp2Scr(int32_t y) const {
    return int32_t(Round((y + Round(-FViewY * FIZZ)) * FZZ + FOffsetY));
}

// Takes away the centring offset, scales by FIZZ, adds FSrcX and truncates toward zero.
int32_t TDarurIdView::XScr2Bmp(int32_t x) const { return int32_t(Trunc((x - FOffsetX) * FIZZ + FSrcX)); }

int32_t TDarurIdView::YScr2Bmp(int32_t y) const { return int32_t(Trunc((y - FOffsetY) * FIZZ + FSrcY)); }

// The largest origin is the zoomed extent, margin included, less the client size. For example,
// 1000 pixels at 100 percent in an 800-pixel client give 200. Very large extents are capped at
// INT32_MAX. It is 0 when negative, when it maps to bitmap column or row 0, or when the whole
// picture fits inside the frame.
void TDarurIdView::GetMaxViewXY(int32_t& mx, int32_t& my) {
    const int64_t zw = Trunc((FBitmap->GetWidth() + FExtentMargin) * FZZ);
    const int64_t zh = Trunc((FBitmap->GetHeight() + FExtentMargin) * FZZ);
    mx = my = 0;
    if (zw < 1 || zh < 1) return;
    mx = int32_t(std::min<int64_t>(zw - GetClientWidth(), INT32_MAX));
    my = int32_t(std::min<int64_t>(zh - GetClientHeight(), INT32_MAX));
    if (mx < 0 || XScr2Bmp(mx) == 0) mx = 0;
    if (my < 0 || YScr2Bmp(my) == 0) my = 0;
    if (InnerWidth() >= zw && InnerHeight() >= zh) mx = my = 0;
}

void TDarurIdView::ClampView(int32_t& x, int32_t& y) {
    int32_t mx, my;
    GetMaxViewXY(mx, my);
    x = std::clamp(x, 0, mx);
    y = std::clamp(y, 0, my);
}

// Moving or zooming postpones the zoom filter (two outline passes) and the mask outline.
void TDarurIdView::SetDelayCounters(double ZoomBefore) {
    // The filter delay is set only when delaying is on, a zoom filter is chosen and the zoom
    // before was not 100; the selection delay is set every time.
    if (FDelayZoomFilter && FZoomFilter != rfNone && ZoomBefore != 100) FDelayTimer = 2;
    FDelayDisplaySel = 2;
}

// Zooms of 0 or less, and the current zoom, are ignored. The paint lock is released with
// NPUnLockPaint, which does not run Update, so the repaint happens through PaintNow. The view
// change event then reports code 1.
void TDarurIdView::SetZoom(double Value) {
    if (Value <= 0 || Value == FZoom) return;
    SetDelayCounters(FZoom);
    LockPaint();
    // Half the client width and height: the centre that the zoom keeps fixed.
    const int32_t cw = int32_t(uint32_t(GetClientWidth()) >> 1);
    const int32_t ch = int32_t(uint32_t(GetClientHeight()) >> 1);
    // The bitmap point under the client centre stays there.
    const double bx = double(Round((FViewX + cw - FOffsetX) * FIZZ));
    const double by = double(Round((FViewY + ch - FOffsetY) * FIZZ));
    // For example, an 800-pixel client gives cw 400. At 100 percent with origin 0 the centre point
    // is 400; at 200 percent the new origin is 800 - 400 = 400, before it is clamped.
    int32_t x = int32_t(Trunc(bx * Value / 100 - cw));
    int32_t y = int32_t(Trunc(by * Value / 100 - ch));
    SetZoomFactors(Value);
    ClampView(x, y);
    FViewX = x;
    FViewY = y;
    Update();
    NPUnLockPaint();
    PaintNow();
    LockPaint();
    Update();
    NPUnLockPaint();
    ViewChange(1);
}

// The bitmap point under (x, y) is found before the zoom, and the view is then centred on it
// rather than kept under the cursor. For example, column 300 at 200 percent in an 800-pixel client
// gives origin 200. The lock and unlock inside SetZoom cancel out, so the final UnLockPaint runs
// the one update.
void TDarurIdView::ZoomAt(int32_t x, int32_t y, double ZoomVal) {
    LockPaint();
    const int32_t bx = XScr2Bmp(x), by = YScr2Bmp(y);
    SetZoom(ZoomVal);
    SetViewXY(int32_t(Trunc(FZZ * bx - GetClientWidth() / 2)),
              int32_t(Trunc(FZZ * by - GetClientHeight() / 2)));
    UnLockPaint();
}

// No clamp is needed here, because ApplyViewXY clamps the value.
void TDarurIdView::SetViewX(int32_t Value) {
    if (Value != FViewX) ApplyViewXY(Value, FViewY);
}

void TDarurIdView::SetViewY(int32_t Value) {
    if (Value != FViewY) ApplyViewXY(FViewX, Value);
}

// Clamping first means a request past the limits that lands on the current origin does nothing.
void TDarurIdView::SetViewXY(int32_t x, int32_t y) {
    if (x == FViewX && y == FViewY) return;
    ClampView(x, y);
    if (x != FViewX || y != FViewY) ApplyViewXY(x, y);
}

// Sets the delay counters, clamps the origin, marks the frame for a full repaint and paints at
// once. It then raises the event with code 0, runs an outline pass when there is a selection, and
// moves the scroll thumbs.
void TDarurIdView::ApplyViewXY(int32_t x, int32_t y) {
    SetDelayCounters(FZoom);
    ClampView(x, y);
    FViewX = x;
    FViewY = y;
    FFrameStale = FFullRepaint = true;
    PaintNow();
    ViewChange(0);
    if (FSel) OutlinePass(this, true);
    SetBarPositions();
}

// Dividing the origin by the bar's scale gives a position in the 0 to 65535 range that
// LayoutScrollBar set up.
void TDarurIdView::SetBarPositions() {
    if (!HasParentWindow()) return;
    if (FHScrollShown) SetScrollPos(GetHandle(), SB_HORZ, int32_t(Trunc(FViewX / FHScrollScale)), true);
    if (FVScrollShown) SetScrollPos(GetHandle(), SB_VERT, int32_t(Trunc(FViewY / FVScrollScale)), true);
}

// Callers pass 0 when the origin moves and 1 when the zoom changes.
void TDarurIdView::ViewChange(int32_t Change) {
    if (OnViewChange) OnViewChange(this, Change);
}

// ---- layout ---------------------------------------------------------------------------------------

// The geometry pass. Showing or hiding a scroll bar changes the client area, so the pass runs again
// with the new size; a layout whose bars keep coming and going stops after three passes.
void TDarurIdView::Update() {
    // An input/output component loading on a worker thread updates the view it is attached to: the
    // layout and its window calls belong to the GUI thread.
    if (!IsMainThread()) {
        TThread::Synchronize(nullptr, [this] { Update(); });
        return;
    }
    // Does nothing while the component state holds any flag. FUpdating blocks a nested Update,
    // such as the one WMSize runs when a bar appears during a pass.
    if (!GetComponentState().empty() || FUpdating) return;
    FUpdating = true;
    try {
        // Runs at most three passes; it stops as soon as a pass leaves the client size as it was.
        for (int32_t pass = 0; pass < 3 && UpdateLayoutPass(); ++pass) {
        }
    } catch (...) {
        // Clears the flag on the way out, so an exception does not block every later Update.
        FUpdating = false;
        throw;
    }
    FUpdating = false;
    // For example, a 300-pixel-wide picture at 100 percent in an 800-pixel client is centred with
    // an offset of 250.
    const int32_t cw = GetClientWidth(), ch = GetClientHeight();
    FZoomedWidth = int32_t(Round(FBitmap->GetWidth() * FZZ));
    FZoomedHeight = int32_t(Round(FBitmap->GetHeight() * FZZ));
    FOffsetX = FOffsetY = 0;
    FVisibleWidth = std::min(FZoomedWidth, cw);
    FVisibleHeight = std::min(FZoomedHeight, ch);
    if (FCenter) {
        if (FVisibleWidth < cw) FOffsetX = (cw - FVisibleWidth) / 2;
        if (FVisibleHeight < ch) FOffsetY = (ch - FVisibleHeight) / 2;
    }
    FFrameStale = FFullRepaint = true;
    // UpdateNoPaint sets FNoInvalidate to skip this invalidation; a view without a parent window
    // is never invalidated.
    if (HasParentWindow() && FRepaintOnUpdate && !FNoInvalidate) Invalidate();
}

// Steps 1 to 3 of the layout; true when the client size changed because a bar came or went.
bool TDarurIdView::UpdateLayoutPass() {
    const int32_t bw = FBitmap->GetWidth(), bh = FBitmap->GetHeight();
    const int32_t cw = GetClientWidth(), ch = GetClientHeight();
    // Auto-zoom leaves a 1 x 1 picture at 100 percent and never goes below 1 percent; it raises
    // the zoom event on every pass that it runs.
    if ((FAutoStretch || FAutoShrink || FAutoFit) && bw != 0 && bh != 0) {
        double z = 100;
        if (bw >= 2 || bh >= 2)
            z = GetOptimalZoom(bw, bh, cw - 2 * BackgroundEdgeX(), ch - 2 * BackgroundEdgeY(),
                               FAutoStretch || FAutoFit, FAutoShrink || FAutoFit);
        SetZoomFactors(std::max(z, 1.0));
        ViewChange(1);
    }
    // A new picture size drops the selection and reallocates the 1-bit mask. An alpha channel of
    // the wrong size becomes a fully opaque 8-bit one.
    if (bw != FLastImageWidth || bh != FLastImageHeight) {
        FLastImageWidth = bw;
        FLastImageHeight = bh;
        if (FSel) DeSelect();
        FSelectionMask->AllocateBits(bw, bh, 1);
        if (FAlphaChannel && (FAlphaChannel->GetWidth() != bw || FAlphaChannel->GetHeight() != bh)) {
            FAlphaChannel->AllocateBits(bw, bh, 8);
            FAlphaChannel->Fill(255);
        }
    }
    // The origin is clamped to the limits of the new size; the event fires only when the origin
    // actually moved.
    int32_t x = FViewX, y = FViewY;
    ClampView(x, y);
    if (x != FViewX || y != FViewY) {
        FViewX = x;
        FViewY = y;
        ViewChange(0);
    }
    // Without a window there are no bars, so the loop in Update ends after one pass.
    if (!HasParentWindow()) return false;
    int32_t mx, my;
    GetMaxViewXY(mx, my);
    // An Exception from the bar calls is dropped, and the pass goes on to compare the client size.
    try {
        if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) LayoutScrollBar(SB_HORZ, cw, mx, FViewX);
        if (FScrollBars == ssVertical || FScrollBars == ssBoth) LayoutScrollBar(SB_VERT, ch, my, FViewY);
    } catch (const Exception&) {
    }
    return GetClientWidth() != cw || GetClientHeight() != ch;
}

// A Max below 1 means there is nothing to scroll: the bar is either kept as a disabled one or
// hidden.
void TDarurIdView::LayoutScrollBar(int32_t Bar, int32_t Size, int32_t Max, int32_t Origin) {
    bool& shown = Bar == SB_HORZ ? FHScrollShown : FVScrollShown;
    if (Max < 1) {
        if (FScrollBarsAlwaysVisible) {
            SCROLLINFO info;
            info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
            SetScrollInfo(GetHandle(), Bar, &info, true);
            shown = true;
        } else {
            ShowScrollBar(GetHandle(), Bar, false);
            shown = false;
        }
        return;
    }
    double& scale = Bar == SB_HORZ ? FHScrollScale : FVScrollScale;
    // The scale maps Size + Max pixels onto 65536 positions. For example, client 800 and max 1200
    // give a page of 26214 and, for origin 600, a position of 19660.
    scale = (Size + double(Max)) / 65536;
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = 0;
    info.nMax = 65535;
    info.nPage = uint32_t(Trunc(Size / scale));
    info.nPos = int32_t(Trunc(Origin / scale));
    SetScrollInfo(GetHandle(), Bar, &info, true);
    shown = true;
}

// FNoInvalidate is cleared even when Update throws, so later updates invalidate again.
void TDarurIdView::UpdateNoPaint() {
    FNoInvalidate = true;
    try {
        Update();
    } catch (...) {
        FNoInvalidate = false;
        throw;
    }
    FNoInvalidate = false;
}

// Only R is invalidated: the frame is marked stale but not for a full repaint.
void TDarurIdView::UpdateRect(const TRect& R) {
    FFrameStale = true;
    InvalidateRect(&R);
}

// Bars that the style excludes are hidden when there is a window, and their shown flags are
// cleared in either case.
void TDarurIdView::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    if (HasParentWindow()) {
        if (Value != ssVertical && Value != ssBoth) ShowScrollBar(GetHandle(), SB_VERT, false);
        if (Value != ssHorizontal && Value != ssBoth) ShowScrollBar(GetHandle(), SB_HORZ, false);
    }
    if (Value != ssVertical && Value != ssBoth) FVScrollShown = false;
    if (Value != ssHorizontal && Value != ssBoth) FHScrollShown = false;
    Update();
}

void TDarurIdView::SetScrollBarsAlwaysVisible(bool Value) {
    FScrollBarsAlwaysVisible = Value;
    Update();
}

// A line step is the zoom factor truncated, at least 1, times LineAmount, or the factor alone when
// LineAmount is -1. For example, 300 percent with LineAmount 5 gives 15 pixels. A page is the
// client size when PageAmount is -1.
void TDarurIdView::WMScroll(int32_t Bar, TMessage& Message) {
    const bool horz = Bar == SB_HORZ;
    const TIEScrollBarParams& params = horz ? FHScrollBarParams : FVScrollBarParams;
    const int32_t origin = horz ? FViewX : FViewY;
    const int32_t client = horz ? GetClientWidth() : GetClientHeight();
    const double scale = horz ? FHScrollScale : FVScrollScale;
    const int32_t zoomStep = std::max(int32_t(Trunc(FZZ)), 1);
    const int32_t line = params.LineAmount == -1 ? zoomStep : zoomStep * params.LineAmount;
    const int32_t page = params.PageAmount == -1 ? client : zoomStep * params.PageAmount;
    int32_t v = origin;
    switch (LOWORD(Message.WParam)) {
    case SB_LINEUP:
        v = origin - line;
        break;
    case SB_LINEDOWN:
        v = origin + line;
        break;
    case SB_PAGEUP:
        v = origin - page;
        break;
    case SB_PAGEDOWN:
        v = origin + page;
        break;
    case SB_THUMBPOSITION:
        // The 16-bit thumb position is scaled back to pixels with the scale that LayoutScrollBar
        // stored.
        v = int32_t(Trunc(HIWORD(Message.WParam) * scale));
        break;
    case SB_THUMBTRACK:
        // Dragging moves the view only when ThumbTracking is on; the release position is always
        // applied.
        if (!params.ThumbTracking) return;
        v = int32_t(Trunc(HIWORD(Message.WParam) * scale));
        break;
    case SB_TOP:
        v = 0;
        break;
    case SB_BOTTOM: {
        int32_t mx, my;
        GetMaxViewXY(mx, my);
        v = horz ? mx : my;
        break;
    }
    default:
        return;
    }
    // Values below 0 or past the end are clamped by ApplyViewXY.
    if (horz)
        SetViewX(v);
    else
        SetViewY(v);
}

// ---- paint lock -----------------------------------------------------------------------------------

void TDarurIdView::LockPaint() { ++FLockPaint; }

// Releasing the last level runs Update. A call with the count already at zero does nothing. It
// returns the levels that remain.
int32_t TDarurIdView::UnLockPaint() {
    if (FLockPaint > 0) {
        --FLockPaint;
        if (FLockPaint == 0) Update();
    }
    return FLockPaint;
}

// Releases one level without running Update, for callers that repaint by their own means.
int32_t TDarurIdView::NPUnLockPaint() {
    if (FLockPaint > 0) --FLockPaint;
    return FLockPaint;
}

// ShowSurface runs only when there is a parent window; Paint runs in every case.
void TDarurIdView::PaintNow() {
    Paint();
    if (HasParentWindow()) ShowSurface();
}

// ---- window messages ------------------------------------------------------------------------------

void TDarurIdView::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_HSCROLL:
        WMScroll(SB_HORZ, Message);
        return;
    case WM_VSCROLL:
        WMScroll(SB_VERT, Message);
        return;
    case WM_MOUSEWHEEL:
        MouseWheel(Message);
        return;
    case CM_WANTSPECIALKEY:
        WantSpecialKey(Message);
        return;
    // The base class handles the message first, and then DoubleClick gets the shift state taken
    // from WParam.
    case WM_LBUTTONDBLCLK:
        TIEView::Dispatch(Message);
        DoubleClick(KeysToShiftState(Message.WParam));
        return;
    case WM_PALETTECHANGED:
        WMPaletteChanged(Message);
        return;
    default:
        TIEView::Dispatch(Message);
    }
}

// Another window changed the system palette: the view maps its colours again through the main form's
// device context and repaints when that changed any of them.
void TDarurIdView::WMPaletteChanged(TMessage& Message) {
    // Without a main form there is no device context to realise against, so the view just
    // repaints.
    TCustomForm* main = Application ? Application->GetMainForm() : nullptr;
    if (!main) {
        Invalidate();
        return;
    }
    if (IEDrawDibRealize(FHDrawDib, main->GetCanvas()->GetHandle(), false) > 0) Invalidate();
}

// A resize stops any running transition before the layout runs again for the new client size.
void TDarurIdView::WMSize(TMessage& Message) {
    TIEView::WMSize(Message);
    FTransition->Stop();
    Update();
}

void TDarurIdView::WMSetFocus(TMessage& Message) {
    TIEView::WMSetFocus(Message);
    Invalidate();
}

void TDarurIdView::WMKillFocus(TMessage& Message) {
    TIEView::WMKillFocus(Message);
    Invalidate();
}

// ---- unit routines --------------------------------------------------------------------------------

void SetSBPageSize(HWND Window, int32_t Bar, int32_t Page, bool Redraw) {
    // Only the page size is sent; the zeroed structure with cbSize set leaves the other scroll
    // values alone.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_PAGE;
    info.nPage = uint32_t(Page);
    SetScrollInfo(Window, Bar, &info, Redraw);
}

// GetObject returns how many bytes it filled. A DIB section fills the whole DIBSECTION and gives
// its own header. A bitmap that is not a DIB section fills only the BITMAP part, so a header is
// built from its width and height.
void InitializeBitmapInfoHeader(HBITMAP Bitmap, BITMAPINFOHEADER& Header, int32_t Colors) {
    DIBSECTION ds{};
    const int32_t bytes = GetObject(Bitmap, int32_t(sizeof(ds)), &ds);
    // A byte count of zero means the handle is not a usable bitmap.
    if (bytes == 0) throw EInvalidGraphic("Bitmap image is not valid");
    if (bytes >= int32_t(sizeof(ds.dsBm) + sizeof(ds.dsBmih)) && ds.dsBmih.biSize >= sizeof(ds.dsBmih)) {
        Header = ds.dsBmih;
    } else {
        Header = BITMAPINFOHEADER{};
        Header.biSize = sizeof(Header);
        Header.biWidth = ds.dsBm.bmWidth;
        Header.biHeight = ds.dsBm.bmHeight;
    }
    // A count of 2, 16 or 256 colours sets 1, 4 or 8 bits. Any other count keeps the bitmap's bits
    // per pixel times its planes.
    switch (Colors) {
    case 2:
        Header.biBitCount = 1;
        break;
    case 16:
        Header.biBitCount = 4;
        break;
    case 256:
        Header.biBitCount = 8;
        break;
    default:
        Header.biBitCount = uint16_t(ds.dsBm.bmBitsPixel * ds.dsBm.bmPlanes);
    }
    Header.biPlanes = 1;
    // Rows are padded to 32 bits: a 10-pixel row at 24 bits takes (240 + 31) / 32 * 4 = 32 bytes,
    // times the number of rows.
    if (Header.biSizeImage == 0)
        Header.biSizeImage = uint32_t((int64_t(Header.biWidth) * Header.biBitCount + 31) / 32 * 4 *
                                      std::abs(int64_t(Header.biHeight)));
}

// Quantises the picture to 256 colours. LOGPALETTE declares room for one entry, so the storage
// adds 255 more. The returned GDI palette belongs to the caller.
HPALETTE _CreatePalette(TBitmap* Picture) {
    constexpr int32_t kEntries = 256;
    std::vector<TRGB> colors(kEntries);
    TIEQuantizer quantizer(Picture, colors.data(), kEntries);
    std::vector<uint8_t> storage(sizeof(LOGPALETTE) + (kEntries - 1) * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(storage.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = kEntries;
    // Each entry copies red, green and blue from the quantised colour, with no flags.
    for (int32_t i = 0; i < kEntries; ++i)
        palette->palPalEntry[i] = PALETTEENTRY{colors[size_t(i)].r, colors[size_t(i)].g, colors[size_t(i)].b, 0};
    return CreatePalette(palette);
}
