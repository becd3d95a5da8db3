// TWinControl and TCustomControl: window handles hosted by platform/qt, the invalid area and the paint
// path into the surface bitmap, keys and focus, alignment of children, and the window functions of
// Messages.h that need a control behind a handle.
#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/gdi/Gdi.h"
#include "platform/qt/QtApp.h"
#include "platform/qt/QtHost.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Gui.h"

namespace {

// Handles are numbers that are never reused, so a message posted to a window that has gone finds
// nothing instead of a newer window.
std::mutex gHandleMutex;
// Maps each live handle to its control and is guarded by gHandleMutex, because FindControl and the
// HWND functions below may run off the GUI thread.
std::unordered_map<HWND, TWinControl*> gHandles;
// The counter only ever grows, by 4 per handle, which keeps the never-reused promise.
uintptr_t gNextHandle = 0x100;

std::mutex gPaintMutex;
// A set, so a window is queued at most once however often it is invalidated before the next paint
// pass. It has its own mutex because invalidation may happen on other threads.
std::set<HWND> gPaintPending;

HWND AllocateHandle(TWinControl* control) {
    std::lock_guard lock(gHandleMutex);
    // For example, the first three handles are 0x100, 0x104 and 0x108.
    HWND h = reinterpret_cast<HWND>(gNextHandle);
    gNextHandle += 4;
    gHandles[h] = control;
    return h;
}

void ReleaseHandle(HWND h) {
    std::lock_guard lock(gHandleMutex);
    // Once erased, FindControl returns null for this handle, so later messages and paint requests
    // for it find nothing.
    gHandles.erase(h);
}

// Asks the GUI thread to paint the window at its next pass through the event loop.
void SchedulePaint(HWND h) {
    {
        std::lock_guard lock(gPaintMutex);
        // If the window was already queued, the loop has already been woken for it, so only the
        // first request posts a wake.
        if (!gPaintPending.insert(h).second) return;
    }
    platform::qt::PostWake();
}

// A rectangle with zero or negative width or height counts as empty, including the
// default-constructed {}.
bool IsEmptyRect(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

TRect UnionRect(const TRect& a, const TRect& b) {
    // Empty operands are skipped so that a cleared update rectangle ({}) does not stretch the
    // union to (0, 0).
    if (IsEmptyRect(a)) return b;
    if (IsEmptyRect(b)) return a;
    // The union is the bounding box. For example, (10, 10, 20, 20) and (30, 5, 40, 15) give (10,
    // 5, 40, 20).
    return Rect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom));
}

TRect IntersectRect(const TRect& a, const TRect& b) {
    TRect r = Rect(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom));
    // For example, (0, 0, 50, 50) and (40, 40, 100, 100) give (40, 40, 50, 50); rectangles that do
    // not overlap normalise to {}.
    return IsEmptyRect(r) ? TRect{} : r;
}

// Key data of our key messages: Alt as the framework reads it (bit 29), Ctrl and Shift beside it.
LPARAM KeyData(uint32_t shift) {
    // The low word is a repeat count of 1.
    LPARAM l = 1;
    if (shift & platform::qt::kAlt) l |= LPARAM{1} << 29;
    // Bits 26 and 25 are read back by KeyDataToShiftState, and both functions must agree on them.
    if (shift & platform::qt::kCtrl) l |= LPARAM{1} << 26;
    if (shift & platform::qt::kShift) l |= LPARAM{1} << 25;
    return l;
}

WPARAM MouseKeys(uint32_t shift) {
    using namespace platform::qt;
    WPARAM k = 0;
    if (shift & kShift) k |= MK_SHIFT;
    if (shift & kCtrl) k |= MK_CONTROL;
    if (shift & kLeft) k |= MK_LBUTTON;
    if (shift & kRight) k |= MK_RBUTTON;
    if (shift & kMiddle) k |= MK_MBUTTON;
    // Alt and double-click have no standard MK_ flag, so the platform's own flags carry them in
    // the same word.
    if (shift & kAlt) k |= platform::detail::MK_ALT_FLAG;
    if (shift & kDouble) k |= platform::detail::MK_DOUBLE_FLAG;
    return k;
}

uint32_t MouseMessage(uint8_t kind, uint8_t button) {
    using namespace platform::qt;
    if (kind == mkMove) return WM_MOUSEMOVE;
    static constexpr uint32_t table[3][3] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
    };
    // Rows are buttons and columns are kinds. Any button other than right or middle counts as
    // left, and any kind other than down or up counts as a double click. For example, right button
    // up gives table[1][1], WM_RBUTTONUP.
    const int b = button == mbtnRight ? 1 : button == mbtnMiddle ? 2 : 0;
    const int k = kind == mkDown ? 0 : kind == mkUp ? 1 : 2;
    return table[b][k];
}

// The mouse messages from WM_MOUSEMOVE to WM_MBUTTONDBLCLK are consecutive numbers, so a single
// range test covers them.
bool IsMouseMessage(uint32_t msg) { return msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK; }

// Which align classes come first, and which control of a class comes first (ties go to the control
// that is being moved, which the caller puts in front).
bool InsertBefore(const TControl* c1, const TControl* c2, TAlign align) {
    // Top and left controls are ordered by their near edge, ascending. Bottom and right controls
    // are ordered by their far edge, descending, since those stacks build inward from the bottom
    // or right side.
    switch (align) {
    case alTop: return c1->GetTop() < c2->GetTop();
    case alBottom: return c1->GetTop() + c1->GetHeight() >= c2->GetTop() + c2->GetHeight();
    case alLeft: return c1->GetLeft() < c2->GetLeft();
    case alRight: return c1->GetLeft() + c1->GetWidth() >= c2->GetLeft() + c2->GetWidth();
    default: return false;
    }
}

}  // namespace

TShiftState KeyDataToShiftState(LPARAM KeyData) {
    TShiftState s;
    // Reads back the bits that KeyData sets.
    if (KeyData & (LPARAM{1} << 29)) s += ssAlt;
    if (KeyData & (LPARAM{1} << 26)) s += ssCtrl;
    if (KeyData & (LPARAM{1} << 25)) s += ssShift;
    return s;
}

TWinControl* FindControl(HWND Wnd) {
    // Only the lookup is locked; the returned pointer is used after the lock is released.
    std::lock_guard lock(gHandleMutex);
    auto it = gHandles.find(Wnd);
    return it == gHandles.end() ? nullptr : it->second;
}

// Turns the host's events into window messages of the control. Every call is guarded: a C++ exception
// never travels back into Qt's event loop.
struct WinControlHostClient : platform::qt::HostClient {
    explicit WinControlHostClient(TWinControl* c) : c(c) {}
    // The control this client reports to; the control owns the client through FHostClient.
    TWinControl* c;

    template <typename F>
    static void Guard(F&& f) {
        // Used for the calls that reach control methods directly, since those do not pass through
        // MainWndProc's own catch.
        platform::detail::GuardDispatch(std::forward<F>(f));
    }

    void HostMouse(platform::qt::MouseKind Kind, platform::qt::MouseButton Button, uint32_t Shift, int32_t X,
                   int32_t Y) override {
        // MAKELPARAM packs X in the low word and Y in the high word. Readers use LoWordSigned and
        // HiWordSigned, so -3 travels as 0xFFFD and comes back as -3.
        c->MainWndProc(MouseMessage(Kind, Button), MouseKeys(Shift), MAKELPARAM(X, Y));
    }
    void HostWheel(int32_t Delta, uint32_t Shift, int32_t X, int32_t Y) override {
        // The wheel message carries the mouse position in screen coordinates.
        const TPoint s = c->ClientToScreen({X, Y});
        // The 16-bit cast keeps a negative delta inside the high word, so -120 becomes 0xFF88
        // there, with the mouse-key flags in the low word.
        c->MainWndProc(WM_MOUSEWHEEL, MouseKeys(Shift) | (static_cast<WPARAM>(static_cast<uint16_t>(Delta)) << 16),
                       MAKELPARAM(s.X, s.Y));
    }
    bool HostKeyDown(uint16_t Key, uint32_t Shift) override {
        // The result tells the host whether the key was handled; with Alt held, it is sent as a
        // system key.
        return c->MainWndProc(Shift & platform::qt::kAlt ? WM_SYSKEYDOWN : WM_KEYDOWN, Key, KeyData(Shift)) != 0;
    }
    void HostKeyUp(uint16_t Key, uint32_t Shift) override {
        c->MainWndProc(Shift & platform::qt::kAlt ? WM_SYSKEYUP : WM_KEYUP, Key, KeyData(Shift));
    }
    void HostChar(const std::string& Utf8) override {
        // Characters outside ASCII reach the handlers one UTF-8 byte at a time.
        for (unsigned char ch : Utf8) c->MainWndProc(WM_CHAR, ch, 1);
    }
    // Resizes and moves go straight to the control's methods rather than through messages, so they
    // are guarded here.
    void HostResized(int32_t Width, int32_t Height) override { Guard([&] { c->WindowResized(Width, Height); }); }
    void HostMoved(int32_t Left, int32_t Top) override { Guard([&] { c->WindowMoved(Left, Top); }); }
    platform::qt::SurfaceView HostSurface() override {
        platform::qt::SurfaceView v;
        const COLORREF fill = ColorToRGB(c->SurfaceFill());
        // The fill colour is always set, even when there is no surface to show, and uses the same
        // 0xRRGGBB packing as the screen capture.
        v.FillRGB = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
        TBitmap* s = c->FSurface.get();
        // A missing or empty surface returns a view with only the fill, and no pixels.
        if (!s || s->GetWidth() <= 0 || s->GetHeight() <= 0) return v;
        v.Width = s->GetWidth();
        v.Height = s->GetHeight();
        v.First = static_cast<const uint8_t*>(s->GetScanLine(0));
        // The stride is the distance between rows 0 and 1, which comes out negative for a
        // bottom-up bitmap. A single row is taken as bottom-up with 4-byte pixels; for example,
        // width 100 gives -400.
        v.Stride = v.Height > 1 ? static_cast<int32_t>(static_cast<const uint8_t*>(s->GetScanLine(1)) - v.First)
                                : -v.Width * 4;
        return v;
    }
    void HostEnterLeave(bool Entered) override { c->MainWndProc(Entered ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0); }
    void HostFocus(bool Gained) override { c->MainWndProc(Gained ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0); }
    void HostCloseRequested() override { Guard([&] { c->WindowCloseRequested(); }); }
    void HostActivated(bool Active) override { Guard([&] { c->WindowActivated(Active); }); }
    void HostWindowStateChanged(bool Maximized, bool Minimized) override {
        Guard([&] { c->WindowStateChanged(Maximized, Minimized); });
    }
    void HostScroll(int32_t Bar, uint16_t Code, int32_t Pos) override {
        // The thumb position is kept while tracking so that GetScrollBarInfo can answer
        // SIF_TRACKPOS. Bar & 1 picks the entry, with SB_HORZ as 0 and SB_VERT as 1.
        if (Code == SB_THUMBTRACK) c->FScroll[Bar & 1].track = Pos;
        // The scroll code goes in the low word and 16 bits of the position in the high word, the
        // layout WM_HSCROLL and WM_VSCROLL use.
        const WPARAM w = Code | (static_cast<WPARAM>(static_cast<uint16_t>(Pos)) << 16);
        c->MainWndProc(Bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, w, 0);
    }
};

// The GUI is set up before any windowed control exists, so its handles can be created later.
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) { platform::detail::EnsureGui(); }

TWinControl::~TWinControl() {
    // With csDestroying set, RemoveControl skips re-hosting and realigning each child that is
    // removed below.
    SetComponentStateItem(csDestroying, true);
    // Children go first, as the framework frees them with their parent window.
    while (!FControls.empty()) {
        TControl* child = FControls.back();
        // Removing the child first clears its FParent, so the child's own destructor does not try
        // to remove itself from this control again.
        RemoveControl(child);
        child->Free();
    }
    if (FParent) FParent->RemoveControl(this);
    // The handle goes after the children, which no longer hold host windows parented to this one.
    DestroyHandle();
}

void TWinControl::BeforeDestruction() {
    TControl::BeforeDestruction();
    // The handle is destroyed here as well as in the destructor, so WM_DESTROY can reach derived
    // handlers while their parts still exist. DestroyHandle returns at once if there is no handle.
    DestroyHandle();
}

HWND TWinControl::GetHandle() {
    // The window is created lazily, on the first request for its handle.
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded() {
    if (FHandle) return;
    // Hosts may only be created on the GUI thread, so elsewhere this throws.
    if (!platform::detail::IsGuiThread())
        throw EInvalidOperation("Window handle of " + GetName() + " needed outside the GUI thread");
    // The parent's window comes first, since this window's host is parented to the parent's host.
    if (FParent) FParent->HandleNeeded();
    // Creating the parent's window creates its children's windows too.
    if (!FHandle) CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& Params) const {
    // CS_HREDRAW and CS_VREDRAW make InvalidateResized repaint the whole window after a resize,
    // and CS_DBLCLKS asks for double clicks. The style bits are left at their defaults.
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
}

int32_t TWinControl::FrameWidth() const {
    TCreateParams p;
    CreateParams(p);
    // A WS_BORDER line is one pixel and a client edge two, per side. For example, both together
    // make 3, which takes 6 pixels from each dimension of the client area.
    return (p.Style & WS_BORDER ? 1 : 0) + (p.ExStyle & WS_EX_CLIENTEDGE ? 2 : 0);
}

void TWinControl::RecreateWnd() {
    // Without a handle there is nothing to recreate; the new parameters take effect when the
    // handle is first created.
    if (!FHandle) return;
    DestroyHandle();
    HandleNeeded();
    // The new frame may have changed the client area, which the window learns as from a resize.
    Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(GetClientWidth(), GetClientHeight()));
}

namespace {
// The frame drawn the way the list controls draw theirs, on a (2 x Width + 1)-pixel square: its corners
// and the middle row and column of its sides are what the host repeats along a window of any size.
std::vector<uint32_t> FramePattern(const TCreateParams& Params, int32_t Width) {
    // For example, Width 3 gives a 7 x 7 pattern, with the centre pixel at (3, 3).
    const int32_t side = 2 * Width + 1;
    TBitmap b;
    b.SetPixelFormat(pf32bit);
    b.SetSize(side, side);
    TCanvas* c = b.GetCanvas();
    RECT r = Rect(0, 0, side, side);
    if (Params.Style & WS_BORDER) {
        c->GetBrush()->SetColor(clWindowFrame);
        c->FrameRect(r);
        // The border takes the outermost pixel ring, so a client edge is drawn one pixel further
        // in.
        r = Rect(1, 1, side - 1, side - 1);
    }
    if (Params.ExStyle & WS_EX_CLIENTEDGE) DrawEdge(c->GetHandle(), &r, EDGE_SUNKEN, BF_RECT);
    std::vector<uint32_t> pixels(static_cast<size_t>(side) * side);
    for (int32_t y = 0; y < side; ++y) {
        const auto* row = static_cast<const uint32_t*>(b.GetScanLine(y));
        // The mask keeps only the colour bits, 0xRRGGBB, of each pixel.
        for (int32_t x = 0; x < side; ++x) pixels[static_cast<size_t>(y) * side + x] = row[x] & 0xFFFFFF;
    }
    return pixels;
}
}  // namespace

void TWinControl::SyncFrame() {
    TCreateParams p;
    CreateParams(p);
    const int32_t width = FrameWidth();
    // A control without a frame sends an empty pattern.
    FHost->SetClientFrame(width, width > 0 ? FramePattern(p, width) : std::vector<uint32_t>{});
}

void TWinControl::SetCtl3D(bool Value) {
    if (Value == FCtl3D) return;
    FCtl3D = Value;
    // Setting the value outright stops this control from following its parent.
    FParentCtl3D = false;
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->FParentCtl3D) {
            // Children that still follow the parent take the new value. Their SetCtl3D clears
            // FParentCtl3D, which the next line sets back.
            w->SetCtl3D(Value);
            w->FParentCtl3D = true;
        }
}

void TWinControl::SetParentCtl3D(bool Value) {
    // Returning to following the parent copies the parent's current value first.
    if (Value && FParent) SetCtl3D(FParent->FCtl3D);
    FParentCtl3D = Value;
}

void TWinControl::CreateHandle() {
    // The client exists before the host, which is given a pointer to it, and the host sits inside
    // the parent's host when there is one.
    FHostClient = std::make_unique<WinControlHostClient>(this);
    FHost = std::make_unique<platform::qt::WindowHost>(FHostClient.get(), FParent ? FParent->FHost.get() : nullptr);
    // The handle is registered only after the host exists, so FindControl never yields a control
    // without one.
    FHandle = AllocateHandle(this);
    SyncHostState();
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) AdoptWindow(w);
    Perform(WM_CREATE, 0, 0);
    // A new window has everything to paint.
    Invalidate();
}

void TWinControl::AdoptWindow(TWinControl* Child) {
    // A child without a window gets one through HandleNeeded, which puts it under this window's
    // host.
    if (!Child->FHandle) {
        Child->HandleNeeded();
        return;
    }
    // A child that already has a window is moved under this host and given its own visibility.
    Child->FHost->SetParent(FHost.get());
    Child->FHost->SetVisible(Child->FVisible);
}

void TWinControl::SyncHostState() {
    // The host gets this control's stored properties at creation, so properties set before the
    // window existed still take effect.
    FHost->SetNoFocus(true);
    SyncFrame();
    FHost->SetBounds(FLeft, FTop, FWidth, FHeight);
    FHost->SetEnabled(FEnabled);
    FHost->SetCursor(FCursor);
    // With hints off, an empty string clears the tooltip.
    FHost->SetToolTip(FShowHint ? FHint : std::string());
    // A control without a parent has no place to show in: its window would stand alone on the desktop.
    if (!IsTopLevel()) FHost->SetVisible(FVisible && FParent);
    for (int32_t bar : {SB_HORZ, SB_VERT})
        if (FScroll[bar].shown) SyncScrollBar(bar);
}

void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    // csDestroyingHandle is set for the whole teardown and cleared once the host is gone.
    FControlState += csDestroyingHandle;
    // Children lose their windows before this one.
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
    try {
        Perform(WM_DESTROY, 0, 0);
    } catch (...) {
        // An exception from a WM_DESTROY handler is reported, and the teardown still finishes.
        platform::detail::HandleDispatchException();
    }
    platform::detail::KillWindowTimers(FHandle);
    // Released before the host goes, so messages posted to this handle afterwards find nothing.
    ReleaseHandle(FHandle);
    {
        std::lock_guard lock(gPaintMutex);
        // A paint already queued for this handle is dropped, so the paint pass does not look it
        // up.
        gPaintPending.erase(FHandle);
    }
    FHandle = nullptr;
    // The host is reset before the client it points to.
    FHost.reset();
    FHostClient.reset();
    FControlState -= csDestroyingHandle;
}

TControl* TWinControl::GetControl(int32_t Index) const {
    // An out-of-range index throws EListError instead of reading past the list.
    if (Index < 0 || Index >= GetControlCount()) throw EListError("Control index out of bounds");
    return FControls[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* AControl) {
    FControls.push_back(AControl);
    // FParent is set before the steps below, which read properties inherited from the parent.
    AControl->FParent = this;
    AControl->UpdateAnchorRules();
    AControl->ParentColorChanged();
    AControl->ParentFontChanged();
    if (AControl->FParentShowHint) AControl->FShowHint = FShowHint;
    if (auto* w = dynamic_cast<TWinControl*>(AControl); w && w->FParentCtl3D) w->SetParentCtl3D(true);
    // If this window exists, an inserted windowed child gets or rejoins a window under it at once.
    if (auto* w = dynamic_cast<TWinControl*>(AControl); w && FHandle) AdoptWindow(w);
    // An aligned child is aligned at once, and as the control being moved it wins ties in the
    // ordering.
    if (AControl->FAlign != alNone) AlignControls(AControl);
    AControl->Invalidate();
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) w->UpdateShowing();
}

void TWinControl::RemoveControl(TControl* AControl) {
    auto it = std::find(FControls.begin(), FControls.end(), AControl);
    if (it == FControls.end()) return;
    // The control's old area is invalidated while it still has a parent to invalidate.
    AControl->Invalidate();
    FControls.erase(it);
    if (FMouseControl == AControl) FMouseControl = nullptr;
    // Stale mouse pointers to the removed control are cleared.
    if (FCaptureControl == AControl) FCaptureControl = nullptr;
    if (auto* w = dynamic_cast<TWinControl*>(AControl); w && w->FHandle && !GetComponentState().contains(csDestroying))
        w->FHost->SetParent(nullptr), w->FHost->SetVisible(false);
    AControl->FParent = nullptr;
    if (AControl->FAlign != alNone && !GetComponentState().contains(csDestroying)) AlignControls(nullptr);
    if (auto* w = dynamic_cast<TWinControl*>(AControl);
        w && !GetComponentState().contains(csDestroying) && !w->GetComponentState().contains(csDestroying))
        w->UpdateShowing();
}

bool TWinControl::ContainsControl(const TControl* Control) const {
    // The search walks up through the parents, so a control contains itself.
    for (const TControl* c = Control; c; c = c->FParent)
        if (c == this) return true;
    return false;
}

TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled, bool AllowWinControls) const {
    // The list is searched from the end, so among overlapping controls the one added last wins.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (!AllowWinControls && dynamic_cast<TWinControl*>(c)) continue;
        if (!c->FVisible || (!c->FEnabled && !AllowDisabled)) continue;
        const TRect b = c->GetBoundsRect();
        if (P.X < b.Left || P.Y < b.Top || P.X >= b.Right || P.Y >= b.Bottom) continue;
        // The hit test gets coordinates local to the child, and any nonzero answer claims the
        // point. For example, a child at (10, 20) is asked about P (15, 25) as (5, 5).
        if (c->Perform(CM_HITTEST, 0, MAKELPARAM(P.X - b.Left, P.Y - b.Top)) != 0) return c;
    }
    return nullptr;
}

int32_t TWinControl::GetTabOrder() const {
    if (!FParent) return -1;
    int32_t order = 0;
    for (TControl* c : FParent->FControls) {
        if (c == this) return order;
        // Only windowed siblings count. For example, in [A (win), L (label), this], this control's
        // order is 1.
        if (dynamic_cast<TWinControl*>(c)) ++order;
    }
    return -1;
}

void TWinControl::SetTabOrder(int32_t Value) {
    if (!FParent) return;
    auto& list = FParent->FControls;
    // The control takes itself out first, so it is not counted among the siblings it skips.
    list.erase(std::find(list.begin(), list.end(), this));
    int32_t order = 0;
    auto it = list.begin();
    // The insertion point comes after Value windowed siblings. For example, [A (win), L, B (win)]
    // with Value 1 becomes [A, this, L, B]. A Value of 0 or less puts it at the front; one past
    // the count puts it at the end.
    for (; it != list.end() && order < Value; ++it)
        if (dynamic_cast<TWinControl*>(*it)) ++order;
    list.insert(it, this);
}

bool TWinControl::CanFocus() const {
    // Every parent up the chain must be visible and enabled too.
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible || !c->FEnabled) return false;
    return true;
}

void TWinControl::SetFocus() {
    // Throws instead of failing quietly. The window is created if needed before the host is asked
    // for focus.
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    HandleNeeded();
    FHost->SetFocus();
}

// A control without a host is never focused.
bool TWinControl::Focused() const { return FHost && FHost->HasFocus(); }

void TWinControl::EnableAlign() {
    // At level 0, an alignment asked for while alignment was off runs now.
    if (--FAlignLevel == 0 && FControlState.contains(csAlignmentNeeded)) Realign();
}

void TWinControl::AlignControls(TControl* AControl) {
    if (FAlignLevel > 0 || FControlState.contains(csAlignmentNeeded)) {
        FControlState += csAlignmentNeeded;
        // With alignment off, the request is only recorded, and EnableAlign runs it later.
        if (FAlignLevel > 0) return;
    }
    // Guard: placing a child calls back into this function.
    FControlState += csAlignmentNeeded;
    // Raising the level makes nested calls from the children's SetBounds only record that
    // alignment is needed instead of aligning again.
    FAlignLevel++;
    TRect rect = GetClientRect();
    AdjustClientRect(rect);
    // Each class takes a strip off the free rectangle in this order. For example, in a 200 x 100
    // client a 20-high top panel gets (0, 0, 200, 20), then a 50-wide left panel gets (0, 20, 50,
    // 100), and alClient gets (50, 20, 200, 100).
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        // The control being moved goes into the list first, so it comes before equal siblings.
        if (AControl && AControl->FAlign == align && AControl->FVisible) list.push_back(AControl);
        for (TControl* c : FControls) {
            if (c == AControl || c->FAlign != align || !c->FVisible) continue;
            auto pos = list.begin();
            while (pos != list.end() && !InsertBefore(c, *pos, align)) ++pos;
            list.insert(pos, c);
        }
        for (TControl* c : list) {
            // The sizes are read before SetBounds, which may change them through the nested calls.
            const int32_t w = c->FWidth, h = c->FHeight;
            switch (align) {
            case alTop: c->SetBounds(rect.Left, rect.Top, rect.Width(), h); rect.Top += h; break;
            case alBottom: c->SetBounds(rect.Left, rect.Bottom - h, rect.Width(), h); rect.Bottom -= h; break;
            case alLeft: c->SetBounds(rect.Left, rect.Top, w, rect.Height()); rect.Left += w; break;
            case alRight: c->SetBounds(rect.Right - w, rect.Top, w, rect.Height()); rect.Right -= w; break;
            default: c->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); break;
            }
        }
    }
    // The client size may have changed: the anchored controls follow it.
    for (TControl* c : std::vector<TControl*>(FControls))
        c->AnchorToParent();
    FAlignLevel--;
    FControlState -= csAlignmentNeeded;
}

void TWinControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) {
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TWinControl::BoundsChanged(bool Resized) {
    // The host follows the stored bounds.
    if (FHost) FHost->SetBounds(FLeft, FTop, FWidth, FHeight);
    // The size message comes at once, as it does when a window is moved by the program.
    if (Resized) Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(GetClientWidth(), GetClientHeight()));
    // An aligned control that moved or resized makes its parent realign around it.
    if (FParent && FAlign != alNone) FParent->AlignControls(this);
}

// The window system reports a new size (the user dragged the frame). A size beyond the constraints is
// taken back; reported once more right away, it is the window system insisting (a maximised window keeps
// its size), and the window is left as it is rather than fought over.
void TWinControl::WindowResized(int32_t Width, int32_t Height) {
    int32_t w = Width, h = Height;
    // The reported size is first clamped to the constraints.
    ConstrainSize(w, h);
    const TPoint reported{Width, Height};
    const bool refused = w != Width || h != Height;
    // Only the first refusal of a given size is fought back. If the same size is reported again,
    // FRefusedSize matches and the window is left alone. For example, with a maximum width of 400,
    // a reported 500 is set back to 400 once.
    const bool takeBack = refused && reported != FRefusedSize;
    if (refused)
        FRefusedSize = reported;
    else if (w != FWidth || h != FHeight)
        FRefusedSize = TPoint{-1, -1};
    if (w != FWidth || h != FHeight) {
        FWidth = w;
        FHeight = h;
        // The stored size is updated before WM_SIZE, so the handlers see the new size.
        Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, h));
    }
    // After the size is ours, so that the window's answer to this (at once or later) changes nothing.
    if (takeBack && FHost) FHost->SetBounds(FLeft, FTop, w, h);
}

void TWinControl::WindowMoved(int32_t Left, int32_t Top) {
    // The window system's position is only recorded; no message is sent and no realignment
    // happens.
    FLeft = Left;
    FTop = Top;
}

void TWinControl::SetVisible(bool Value) {
    // Showing a control under a parent that has a window creates this control's window first.
    if (Value && !FHandle && FParent && FParent->FHandle) HandleNeeded();
    TControl::SetVisible(Value);
    // The host window is shown only when the control has a parent; top-level windows are shown
    // elsewhere.
    if (FHost && !IsTopLevel()) FHost->SetVisible(Value && FParent);
    UpdateShowing();
}

void TWinControl::UpdateShowing() {
    const bool showing = GetShowing();
    // Nothing is sent unless the showing state actually changes.
    if (showing == FShowing) return;
    FShowing = showing;
    // As the framework orders it: the children hear of a show before their parent, of a hide after it.
    // A handler may add children, so the list is copied.
    auto children = [this] {
        const std::vector<TControl*> list = FControls;
        for (TControl* c : list)
            if (auto* w = dynamic_cast<TWinControl*>(c)) w->UpdateShowing();
    };
    if (showing) children();
    Perform(CM_SHOWINGCHANGED, 0, 0);
    if (!showing) children();
}

void TWinControl::SetEnabled(bool Value) {
    TControl::SetEnabled(Value);
    if (FHost) FHost->SetEnabled(Value);
}

bool TWinControl::GetShowing() const {
    // A top-level control counts as showing only while its host window is visible.
    if (IsTopLevel()) return FVisible && FHost && FHost->IsVisible();
    return TControl::GetShowing();
}

TRect TWinControl::GetClientRect() const {
    const int32_t frame = 2 * FrameWidth();
    // For example, width 100 with a frame width of 3 and a vertical bar leaves 100 - 6 -
    // ScrollBarSize.
    const int32_t w = FWidth - frame - (FScroll[SB_VERT].shown ? ScrollBarSize : 0);
    const int32_t h = FHeight - frame - (FScroll[SB_HORZ].shown ? ScrollBarSize : 0);
    // Each size is clamped at 0, so a tiny control never reports a negative client area.
    return Rect(0, 0, std::max(w, 0), std::max(h, 0));
}

int32_t TWinControl::SetScrollBarInfo(int32_t Bar, const SCROLLINFO& Info) {
    // Bar & 1 maps SB_HORZ to 0 and SB_VERT to 1.
    ScrollBarState& s = FScroll[Bar & 1];
    const bool wasH = FScroll[SB_HORZ].shown, wasV = FScroll[SB_VERT].shown;
    if (Info.fMask & SIF_RANGE) {
        s.min = Info.nMin;
        s.max = Info.nMax;
    }
    if (Info.fMask & SIF_PAGE) s.page = Info.nPage;
    if (Info.fMask & SIF_POS) s.pos = Info.nPos;
    // The highest position lets the last page end at max. For example, min 0, max 99 and page 10
    // give a top of 90, so a position of 95 is clamped to 90.
    const int32_t top = s.max - std::max(static_cast<int32_t>(s.page) - 1, 0);
    s.pos = std::max(s.min, std::min(s.pos, top));
    // A bar is needed while the range holds more than one page.
    const bool needed = s.page == 0 ? s.max > s.min : s.max - s.min + 1 > static_cast<int32_t>(s.page);
    if (Info.fMask & (SIF_RANGE | SIF_PAGE)) {
        // Visibility is reconsidered only when the range or page changes. SIF_DISABLENOSCROLL
        // keeps a bar that is not needed on screen but disabled.
        s.shown = needed || (Info.fMask & SIF_DISABLENOSCROLL);
        s.enabled = needed;
    }
    SyncScrollBar(Bar & 1);
    ScrollBarsChanged(wasH, wasV);
    // The clamped position is returned, not necessarily the one asked for.
    return s.pos;
}

bool TWinControl::GetScrollBarInfo(int32_t Bar, SCROLLINFO& Info) const {
    const ScrollBarState& s = FScroll[Bar & 1];
    if (Info.fMask & SIF_RANGE) {
        Info.nMin = s.min;
        Info.nMax = s.max;
    }
    if (Info.fMask & SIF_PAGE) Info.nPage = s.page;
    if (Info.fMask & SIF_POS) Info.nPos = s.pos;
    // Only the fields named in fMask are filled in, and the call always succeeds.
    if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = s.track;
    return true;
}

void TWinControl::ShowScrollBarOf(int32_t Bar, bool Show) {
    const bool wasH = FScroll[SB_HORZ].shown, wasV = FScroll[SB_VERT].shown;
    for (int32_t b : {SB_HORZ, SB_VERT}) {
        // SB_BOTH changes both bars; any other value changes only the matching one.
        if (Bar != SB_BOTH && Bar != b) continue;
        FScroll[b].shown = Show;
        SyncScrollBar(b);
    }
    ScrollBarsChanged(wasH, wasV);
}

void TWinControl::SyncScrollBar(int32_t Bar) {
    const ScrollBarState& s = FScroll[Bar];
    if (FHost) FHost->SetScrollBar(Bar, s.shown, s.enabled, s.min, s.max, static_cast<int32_t>(s.page), s.pos, ScrollBarSize);
}

// A bar that comes or goes changes the client area, as a resize does.
void TWinControl::ScrollBarsChanged(bool WasH, bool WasV) {
    // Only a change in whether a bar is shown alters the client area.
    if (WasH == FScroll[SB_HORZ].shown && WasV == FScroll[SB_VERT].shown) return;
    Perform(WM_SIZE, SIZE_RESTORED, MAKELPARAM(GetClientWidth(), GetClientHeight()));
}

TPoint TWinControl::ClientOrigin() const { return {0, 0}; }

void TWinControl::InvalidateRect(const TRect* R) {
    if (!FHandle) return;
    const int32_t frame = 2 * FrameWidth();
    // This area leaves out the frame but not the scroll bars.
    const TRect client = Rect(0, 0, FWidth - frame, FHeight - frame);
    // The requested area is clipped to the client area, and a null rectangle means all of it.
    const TRect area = R ? IntersectRect(*R, client) : client;
    if (IsEmptyRect(area)) return;
    {
        std::lock_guard lock(FUpdateLock);
        // Pending areas merge into one bounding rectangle, which the next WM_PAINT takes.
        FUpdateRect = UnionRect(FUpdateRect, area);
    }
    SchedulePaint(FHandle);
}

void TWinControl::Invalidate() {
    // A hidden child is not invalidated, but a top-level control is, even while hidden.
    if (FParent && !FVisible) return;
    InvalidateRect(nullptr);
}

bool TWinControl::GetUpdateRect(TRect& R) const {
    std::lock_guard lock(FUpdateLock);
    R = FUpdateRect;
    return !IsEmptyRect(R);
}

void TWinControl::ValidateRect(const TRect* R) {
    std::lock_guard lock(FUpdateLock);
    // A null rectangle clears everything pending. Otherwise the pending area is cleared only if R
    // covers all of it, and a partial cover leaves it unchanged.
    if (!R) FUpdateRect = {};
    else if (R->Left <= FUpdateRect.Left && R->Top <= FUpdateRect.Top && R->Right >= FUpdateRect.Right &&
             R->Bottom >= FUpdateRect.Bottom)
        FUpdateRect = {};
}

void TWinControl::Update() {
    if (!platform::detail::IsGuiThread()) {
        TRect pending;
        if (!FHandle || !GetUpdateRect(pending)) return;
        const HWND h = FHandle;
        // The main thread looks the handle up again, so nothing is painted if the control has gone
        // in the meantime.
        platform::detail::RunOnMainThread([h] {
            if (TWinControl* c = FindControl(h)) c->TWinControl::Update();
        });
        return;
    }
    TRect pending;
    // Paints only when something is pending.
    if (FHandle && GetUpdateRect(pending)) MainWndProc(WM_PAINT, 0, 0);
}

void TWinControl::Repaint() {
    // Repaint is invalidation followed by an immediate paint.
    Invalidate();
    Update();
}

void TWinControl::ShowSurface(const TRect* R) {
    if (!FHost) return;
    // A null rectangle shows the whole client area.
    const TRect r = R ? *R : GetClientRect();
    FHost->ShowSurface(r.Left, r.Top, r.Right, r.Bottom);
}

TBitmap* TWinControl::GetSurface() {
    if (!FSurface) {
        // Created lazily at client size, with the brush already set to the control's colour.
        FSurface = std::make_unique<TBitmap>();
        FSurface->SetPixelFormat(pf32bit);
        FSurface->GetCanvas()->GetBrush()->SetColor(FColor);
        FSurface->SetSize(GetClientWidth(), GetClientHeight());
    }
    return FSurface.get();
}

LRESULT TWinControl::MainWndProc(uint32_t Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m{Msg, WParam, LParam, 0};
    try {
        WndProc(m);
    } catch (...) {
        platform::detail::HandleDispatchException();
    }
    return m.Result;
}

void TWinControl::Dispatch(TMessage& Message) {
    // Every mouse message of a control with children goes through RouteMouseToChild, which passes
    // it back here when no windowless child is hit.
    if (IsMouseMessage(Message.Msg) && !FControls.empty()) {
        RouteMouseToChild(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_PAINT: WMPaint(Message); break;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); break;
    case WM_SIZE: WMSize(Message); break;
    case WM_DESTROY: WMDestroy(Message); break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: WMKeyDown(Message); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: WMKeyUp(Message); break;
    case WM_CHAR: WMChar(Message); break;
    case WM_SETFOCUS: WMSetFocus(Message); break;
    case WM_KILLFOCUS: WMKillFocus(Message); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); break;
    case CM_CURSORCHANGED:
        if (FHost) FHost->SetCursor(FCursor);
        break;
    case CM_SHOWHINTCHANGED:
        if (FHost) FHost->SetToolTip(FShowHint ? FHint : std::string());
        // The change passes down to the children that follow this control and differ, and through
        // their own messages to their descendants.
        for (TControl* c : FControls)
            if (c->FParentShowHint && c->FShowHint != FShowHint) {
                c->FShowHint = FShowHint;
                c->Perform(CM_SHOWHINTCHANGED, 0, 0);
            }
        break;
    default: TControl::Dispatch(Message);
    }
}

// Windowless children get the mouse by hit test; the one that got a button down keeps the mouse until
// the button comes up.
void TWinControl::RouteMouseToChild(TMessage& Message) {
    const TPoint p{LoWordSigned(Message.LParam), HiWordSigned(Message.LParam)};
    // Only the left double click counts as a press here.
    const bool down = Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_RBUTTONDOWN || Message.Msg == WM_MBUTTONDOWN ||
                      Message.Msg == WM_LBUTTONDBLCLK;
    const bool up = Message.Msg == WM_LBUTTONUP || Message.Msg == WM_RBUTTONUP || Message.Msg == WM_MBUTTONUP;
    // A press always goes to the control under the mouse: a menu or a modal window opened by the last
    // press took its release, which would otherwise leave that control holding the mouse.
    TControl* target = FCaptureControl && !down ? FCaptureControl : ControlAtPos(p, false, false);
    if (Message.Msg == WM_MOUSEMOVE && target != FMouseControl) {
        if (FMouseControl) FMouseControl->Perform(CM_MOUSELEAVE, 0, 0);
        FMouseControl = target;
        if (target) target->Perform(CM_MOUSEENTER, 0, 0);
        // A windowless control shows its cursor through its parent's window.
        if (FHost) FHost->SetCursor(target && target->FCursor != crDefault ? target->FCursor : FCursor);
    }
    if (!target) {
        // With no child under the mouse, this control handles the message itself.
        TControl::Dispatch(Message);
        return;
    }
    if (down) FCaptureControl = target;
    if (up) FCaptureControl = nullptr;
    // For example, a child at (30, 40) receives a mouse at (35, 50) as (5, 10).
    Message.Result = target->Perform(Message.Msg, Message.WParam, MAKELPARAM(p.X - target->FLeft, p.Y - target->FTop));
}

void TWinControl::WMPaint(TMessage& Message) {
    // A paint handler that pumps messages must not start a second paint of the same window.
    if (FPainting) return;
    // The flag is cleared on both the normal and the exception path.
    FPainting = true;
    try {
        TRect area;
        {
            std::lock_guard lock(FUpdateLock);
            area = FUpdateRect;
            // The update area is taken and cleared under the lock, so areas invalidated during the
            // paint wait for the next pass.
            FUpdateRect = {};
        }
        // A WM_PAINT with nothing pending paints the whole client area.
        if (IsEmptyRect(area)) area = GetClientRect();
        PaintHandler(area);
        // Only the painted area is shown on the screen.
        if (FHost) FHost->ShowSurface(area.Left, area.Top, area.Right, area.Bottom);
    } catch (...) {
        FPainting = false;
        throw;
    }
    FPainting = false;
}

void TWinControl::PaintHandler(const TRect& Area) {
    TBitmap* surface = GetSurface();
    // The surface follows the client size before any drawing.
    if (surface->GetWidth() != GetClientWidth() || surface->GetHeight() != GetClientHeight())
        surface->SetSize(GetClientWidth(), GetClientHeight());
    TCanvas* canvas = surface->GetCanvas();
    canvas->Lock();
    try {
        // Opaque controls skip erasing, since they cover every pixel themselves.
        if (!FControlStyle.contains(csOpaque))
            Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas->GetHandle()), 0);
        PaintWindow(canvas);
        // Windowless children are painted after the window itself, so they end up on top.
        PaintControls(canvas, Area);
    } catch (...) {
        canvas->Unlock();
        throw;
    }
    canvas->Unlock();
}

void TWinControl::PaintControls(TCanvas* Canvas, const TRect& Area) {
    for (TControl* c : FControls) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        // Only visible windowless graphic children that touch the painted area are drawn.
        if (!g || !g->FVisible) continue;
        const TRect b = g->GetBoundsRect();
        if (IsEmptyRect(IntersectRect(b, Area))) continue;
        HDC dc = Canvas->GetHandle();
        const int32_t saved = SaveDC(dc);
        TPoint old;
        // The viewport moves so the child draws from its own (0, 0), and the clip keeps it inside
        // its bounds.
        SetViewportOrgEx(dc, b.Left, b.Top, &old);
        IntersectClipRect(dc, 0, 0, b.Width(), b.Height());
        try {
            g->PaintTo(Canvas);
        } catch (...) {
            RestoreDC(dc, saved);
            throw;
        }
        // Restoring the DC undoes the origin and the clip before the next child.
        RestoreDC(dc, saved);
    }
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
    TCanvas* canvas = GetSurface()->GetCanvas();
    // The whole client area is filled with the control's colour, and a result of 1 reports the
    // background as erased.
    canvas->GetBrush()->SetColor(FColor);
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->FillRect(GetClientRect());
    Message.Result = 1;
}

void TWinControl::WMSize(TMessage& Message) {
    // With no surface yet, -1 makes InvalidateResized repaint everything.
    const int32_t oldWidth = FSurface ? FSurface->GetWidth() : -1;
    const int32_t oldHeight = FSurface ? FSurface->GetHeight() : -1;
    if (FSurface) FSurface->SetSize(GetClientWidth(), GetClientHeight());
    // Children are realigned to the new client area before the invalidation and the Resize event.
    Realign();
    InvalidateResized(oldWidth, oldHeight);
    Resize();
}

// A window whose class does not ask to be painted whole after a resize paints only what the new client
// area uncovered (a move or resize through SetBounds invalidates the whole window anyway).
void TWinControl::InvalidateResized(int32_t OldWidth, int32_t OldHeight) {
    TCreateParams p;
    CreateParams(p);
    const int32_t w = GetClientWidth(), h = GetClientHeight();
    // A first size, or a changed width or height whose class asks for a full redraw, invalidates
    // the whole window.
    if (OldWidth < 0 || (p.WindowClass.style & CS_HREDRAW && w != OldWidth) ||
        (p.WindowClass.style & CS_VREDRAW && h != OldHeight)) {
        Invalidate();
        return;
    }
    // For example, growing from 100 x 50 to 120 x 60 invalidates (100, 0, 120, 60) and (0, 50,
    // 120, 60). When shrinking, both rectangles are empty and nothing is invalidated.
    const TRect right = Rect(OldWidth, 0, w, h), bottom = Rect(0, OldHeight, w, h);
    if (!IsEmptyRect(right)) InvalidateRect(&right);
    if (!IsEmptyRect(bottom)) InvalidateRect(&bottom);
}

void TWinControl::WMDestroy(TMessage& Message) {}

namespace {
TWinControl* TopLevelOf(TWinControl* c) {
    while (c->GetParent()) c = c->GetParent();
    return c;
}
}  // namespace

bool TWinControl::DoKeyDown(uint16_t& Key, TShiftState Shift) {
    TWinControl* top = TopLevelOf(this);
    // The top-level control's shortcuts come first, then its key preview, and only then the
    // control's own handler. Setting Key to 0 marks the key as handled.
    if (top->IsShortCut(Key, Shift)) return true;
    if (top != this && top->PreviewKeyDown(Key, Shift)) return true;
    KeyDown(Key, Shift);
    return Key == 0;
}

bool TWinControl::DoKeyPress(char& Key) {
    TWinControl* top = TopLevelOf(this);
    // There is no shortcut check for characters; only the preview and then the handler.
    if (top != this && top->PreviewKeyPress(Key)) return true;
    KeyPress(Key);
    return Key == 0;
}

bool TWinControl::DoKeyUp(uint16_t& Key, TShiftState Shift) {
    TWinControl* top = TopLevelOf(this);
    if (top != this && top->PreviewKeyUp(Key, Shift)) return true;
    KeyUp(Key, Shift);
    return Key == 0;
}

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

namespace {
WPARAM SpecialKeyMask(uint16_t key) {
    switch (key) {
    // Tab, the arrows, and Enter and Escape each map to the DLGC_ flag that says the control wants
    // them.
    case VK_TAB: return DLGC_WANTTAB;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return DLGC_WANTARROWS;
    case VK_RETURN:
    case VK_ESCAPE: return DLGC_WANTALLKEYS;
    default: return 0;
    }
}
}  // namespace

// Dialog keys (Tab, arrows, Enter, Escape) first go to the form unless the focused control wants them;
// then the key goes through the form's key preview and the control's own handlers.
void TWinControl::WMKeyDown(TMessage& Message) {
    uint16_t key = static_cast<uint16_t>(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    const WPARAM mask = SpecialKeyMask(key);
    // A dialog key is consumed only if neither CM_WANTSPECIALKEY nor WM_GETDLGCODE claims it for
    // the control, and the top-level control handles CM_DIALOGKEY.
    if (mask && Perform(CM_WANTSPECIALKEY, key, 0) == 0 &&
        (static_cast<WPARAM>(Perform(WM_GETDLGCODE, 0, 0)) & mask) == 0 &&
        TopLevelOf(this)->Perform(CM_DIALOGKEY, key, Message.LParam) != 0) {
        Message.Result = 1;
        return;
    }
    Message.Result = DoKeyDown(key, shift) ? 1 : 0;
}

void TWinControl::WMKeyUp(TMessage& Message) {
    uint16_t key = static_cast<uint16_t>(Message.WParam);
    Message.Result = DoKeyUp(key, KeyDataToShiftState(Message.LParam)) ? 1 : 0;
}

void TWinControl::WMChar(TMessage& Message) {
    // Only the low byte of WParam reaches the handler, one UTF-8 byte per WM_CHAR.
    char ch = static_cast<char>(Message.WParam);
    Message.Result = DoKeyPress(ch) ? 1 : 0;
}

void TWinControl::WMSetFocus(TMessage& Message) { DoEnter(); }
void TWinControl::WMKillFocus(TMessage& Message) { DoExit(); }

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::CMMouseEnter(TMessage& Message) { TControl::CMMouseEnter(Message); }

void TWinControl::CMMouseLeave(TMessage& Message) {
    // When the mouse leaves the window, the windowless child it was over hears of it too.
    if (FMouseControl) {
        FMouseControl->Perform(CM_MOUSELEAVE, 0, 0);
        FMouseControl = nullptr;
    }
    TControl::CMMouseLeave(Message);
}

void TWinControl::CMVisibleChanged(TMessage& Message) {}

void TWinControl::CMColorChanged(TMessage& Message) {
    TControl::CMColorChanged(Message);
    // Children that follow the parent's colour or font get the change.
    for (TControl* c : FControls) c->ParentColorChanged();
}

void TWinControl::CMFontChanged(TMessage& Message) {
    TControl::CMFontChanged(Message);
    for (TControl* c : FControls) c->ParentFontChanged();
}

void TWinControl::Notification(TComponent* AComponent, TOperation Operation) {
    TControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Pointers to a freed component are cleared, so mouse routing never reaches it.
    if (FMouseControl == AComponent) FMouseControl = nullptr;
    if (FCaptureControl == AComponent) FCaptureControl = nullptr;
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

// The canvas is the surface's canvas, so Paint draws into the bitmap the host shows.
TCanvas* TCustomControl::GetCanvas() { return GetSurface()->GetCanvas(); }

void TCustomControl::PaintWindow(TCanvas* Canvas) { Paint(); }

namespace platform::detail {

LRESULT DeliverMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam) {
    TWinControl* c = FindControl(Wnd);
    // A handle that finds no control gives 0.
    return c ? c->MainWndProc(Msg, WParam, LParam) : 0;
}

void PaintPendingWindows() {
    for (;;) {
        HWND h;
        {
            std::lock_guard lock(gPaintMutex);
            if (gPaintPending.empty()) return;
            h = *gPaintPending.begin();
            // One handle is taken at a time under the lock, and the paint runs without the lock,
            // so a paint can queue further paints.
            gPaintPending.erase(gPaintPending.begin());
        }
        // The window's paint, never a control's own override of Update (which may do more).
        if (TWinControl* c = FindControl(h)) c->TWinControl::Update();
    }
}

}  // namespace platform::detail

bool InvalidateRect(HWND Wnd, const TRect* R, bool Erase) {
    // The lookup and the call to the control both happen under gHandleMutex.
    std::lock_guard lock(gHandleMutex);
    auto it = gHandles.find(Wnd);
    if (it == gHandles.end()) return false;
    it->second->InvalidateRect(R);
    return true;
}

bool ValidateRect(HWND Wnd, const TRect* R) {
    std::lock_guard lock(gHandleMutex);
    auto it = gHandles.find(Wnd);
    if (it == gHandles.end()) return false;
    it->second->ValidateRect(R);
    return true;
}

bool GetUpdateRect(HWND Wnd, TRect* R, bool Erase) {
    std::lock_guard lock(gHandleMutex);
    auto it = gHandles.find(Wnd);
    if (it == gHandles.end()) return false;
    TRect r;
    const bool pending = it->second->GetUpdateRect(r);
    // R may be null, in which case only the pending state is returned.
    if (R) *R = r;
    return pending;
}

bool UpdateWindow(HWND Wnd) {
    if (!platform::detail::IsGuiThread()) {
        // Off the GUI thread with nothing pending, the result only says whether the handle exists.
        if (!GetUpdateRect(Wnd, nullptr, false)) return IsWindow(Wnd);
        platform::detail::RunOnMainThread([Wnd] {
            if (TWinControl* c = FindControl(Wnd)) c->TWinControl::Update();
        });
        // The paint is queued to the main thread, and true is returned without waiting for it.
        return true;
    }
    TWinControl* c = FindControl(Wnd);
    if (c) c->TWinControl::Update();
    return c != nullptr;
}

bool IsWindow(HWND Wnd) {
    std::lock_guard lock(gHandleMutex);
    return gHandles.count(Wnd) != 0;
}

bool IsWindowVisible(HWND Wnd) {
    TWinControl* c = FindControl(Wnd);
    // Visible means showing: the control and its parents are visible, as GetShowing decides.
    return c && c->GetShowing();
}

int32_t SetScrollInfo(HWND Wnd, int32_t Bar, const SCROLLINFO* Info, bool Redraw) {
    TWinControl* c = FindControl(Wnd);
    // A missing window or a null Info gives 0.
    return c && Info ? c->SetScrollBarInfo(Bar, *Info) : 0;
}

bool GetScrollInfo(HWND Wnd, int32_t Bar, SCROLLINFO* Info) {
    TWinControl* c = FindControl(Wnd);
    return c && Info && c->GetScrollBarInfo(Bar, *Info);
}

int32_t SetScrollPos(HWND Wnd, int32_t Bar, int32_t Pos, bool Redraw) {
    TWinControl* c = FindControl(Wnd);
    if (!c) return 0;
    SCROLLINFO old{};
    old.fMask = SIF_POS;
    c->GetScrollBarInfo(Bar, old);
    SCROLLINFO info{};
    info.fMask = SIF_POS;
    info.nPos = Pos;
    c->SetScrollBarInfo(Bar, info);
    // Returns the position before the change, as it was before clamping.
    return old.nPos;
}

int32_t GetScrollPos(HWND Wnd, int32_t Bar) {
    SCROLLINFO info{};
    info.fMask = SIF_POS;
    return GetScrollInfo(Wnd, Bar, &info) ? info.nPos : 0;
}

bool SetScrollRange(HWND Wnd, int32_t Bar, int32_t Min, int32_t Max, bool Redraw) {
    SCROLLINFO info{};
    info.fMask = SIF_RANGE;
    info.nMin = Min;
    info.nMax = Max;
    // Reports true whenever the window exists, whatever range was set.
    return FindControl(Wnd) && (SetScrollInfo(Wnd, Bar, &info, Redraw), true);
}

bool GetScrollRange(HWND Wnd, int32_t Bar, int32_t* Min, int32_t* Max) {
    SCROLLINFO info{};
    info.fMask = SIF_RANGE;
    if (!GetScrollInfo(Wnd, Bar, &info)) return false;
    if (Min) *Min = info.nMin;
    if (Max) *Max = info.nMax;
    return true;
}

bool ShowScrollBar(HWND Wnd, int32_t Bar, bool Show) {
    TWinControl* c = FindControl(Wnd);
    if (c) c->ShowScrollBarOf(Bar, Show);
    return c != nullptr;
}

TControl* FindDragTarget(TPoint Pos, bool AllowDisabled) {
    // The cast fails for host windows that do not belong to our controls, which counts as no
    // target.
    auto* client = dynamic_cast<WinControlHostClient*>(platform::qt::HostClientAt(Pos.X, Pos.Y));
    if (!client) return nullptr;
    TWinControl* w = client->c;
    if (!AllowDisabled && !w->GetEnabled()) return nullptr;
    // A windowless child under the point is preferred; otherwise the windowed control itself is
    // the target.
    if (TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled, false)) return c;
    return w;
}
