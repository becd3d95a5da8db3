// Device contexts of windows and of the screen, the desktop's windows (ours and, on X11, other
// programs'), the mouse position and the system metrics.
#include <map>
#include <memory>

#include "platform/os/ScreenCapture.h"
#include "platform/qt/QtApp.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/QtHost.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Gui.h"

namespace {

// The desktop and the windows of other programs get handles of their own kinds, apart from our
// windows' (small numbers from 0x100 on): the desktop one fixed value, another program's window its
// X11 id with a tag bit.
const HWND kDesktop = reinterpret_cast<HWND>(uintptr_t(0x10));
// Bit 62 marks a handle as another program's window; any id that leaves that bit clear comes back
// unchanged through NativeId.
constexpr uintptr_t kNativeTag = uintptr_t(1) << 62;

// For example, id 0x400005 becomes a handle with bit 62 set over 0x400005, and NativeId masks the
// tag off again to give 0x400005.
HWND NativeHandle(uint64_t Id) { return reinterpret_cast<HWND>(kNativeTag | uintptr_t(Id)); }

// Only the tag bit is tested, so kDesktop and our own handles (counted up from 0x100 in steps of
// 4) are never taken for another program's window.
bool IsNative(HWND Wnd) { return (reinterpret_cast<uintptr_t>(Wnd) & kNativeTag) != 0; }

uint64_t NativeId(HWND Wnd) { return reinterpret_cast<uintptr_t>(Wnd) & ~kNativeTag; }

// Screen contexts handed out and not yet released, each over its own copy of the screen.
std::map<HDC, std::unique_ptr<TBitmap>>& ScreenCopies() {
    // A function-local static is built on first use, so it exists whenever a context is handed
    // out. The map owns each copy, so a returned HDC stays valid until ReleaseDC erases its entry.
    static std::map<HDC, std::unique_ptr<TBitmap>> copies;
    return copies;
}

// A context over a copy of the screen area R taken now, whose logical (0, 0) is Origin on the screen.
HDC ScreenCopyDC(const TRect& R, TPoint Origin) {
    // The clWindow colour, packed as 0xRRGGBB, is handed to CaptureScreenRect as its fallback. For
    // example, red 0x12, green 0x34 and blue 0x56 pack to 0x123456.
    const COLORREF window = ColorToRGB(clWindow);
    const uint32_t fallback = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
    const TScreenPixels shot = CaptureScreenRect(R, fallback);
    auto copy = std::make_unique<TBitmap>();
    // The 32-bit format lets each scan line be written as an array of uint32_t, one whole pixel
    // per assignment.
    copy->SetPixelFormat(pf32bit);
    copy->SetSize(shot.Width, shot.Height);
    // The shot is packed row-major with Width pixels per row, so pixel (x, y) is at y * Width + x.
    // The copy goes row by row because each bitmap row comes from its own GetScanLine.
    for (int32_t y = 0; y < shot.Height; ++y) {
        auto* row = static_cast<uint32_t*>(copy->GetScanLine(y));
        for (int32_t x = 0; x < shot.Width; ++x) row[x] = shot.Pixels[static_cast<size_t>(y) * shot.Width + x];
    }
    HDC dc = copy->GetCanvas()->GetHandle();
    // Device = logical + viewport origin, so logical (0, 0) lands at bitmap pixel Origin -
    // R.TopLeft. For the desktop, with R starting at (-1920, 0) and Origin (0, 0), logical (0, 0)
    // is bitmap pixel (1920, 0), the screen point (0, 0).
    SetViewportOrgEx(dc, Origin.X - R.Left, Origin.Y - R.Top, nullptr);
    // The canvas handle is both the key and the returned context, so ReleaseDC can find the copy
    // from the HDC alone.
    ScreenCopies()[dc] = std::move(copy);
    return dc;
}

HDC DesktopDC() {
    platform::detail::EnsureGui();
    // With the whole virtual screen and Origin (0, 0), logical coordinates of this context equal
    // screen coordinates, including negative ones left of or above the primary screen.
    return ScreenCopyDC(VirtualScreenRect(), TPoint{0, 0});
}

// The client area of one of our windows on the screen, and the frame around a top-level one.
TRect OurClientOnScreen(TWinControl* c) {
    // The rectangle runs from the screen position of the client origin over the control's width
    // and height.
    const TPoint o = c->ClientToScreen(TPoint{0, 0});
    return Rect(o.X, o.Y, o.X + c->GetWidth(), o.Y + c->GetHeight());
}

TRect OurWindowRect(TWinControl* c) {
    TRect r = OurClientOnScreen(c);
    // Only a top-level control with a host is widened by the window manager's frame; a child's
    // rectangle stays as computed.
    if (!c->GetParent() && c->Host()) {
        int32_t l = 0, t = 0, rt = 0, b = 0;
        c->Host()->FrameExtents(l, t, rt, b);
        // For example, a client rectangle (100, 100, 500, 400) with frame extents 4, 30, 4, 4
        // becomes (96, 70, 504, 404).
        r = Rect(r.Left - l, r.Top - t, r.Right + rt, r.Bottom + b);
    }
    return r;
}

bool NativeInfo(HWND Wnd, platform::qt::NativeWindowInfo& Info) {
    // The tag is stripped before the host is asked, and the result is false whenever NativeWindow
    // returns false.
    return platform::qt::NativeWindow(NativeId(Wnd), Info);
}

// Pairs a system-metric index with the fixed value GetSystemMetrics returns for it.
struct Metric {
    int32_t index;
    int32_t value;
};

// Sizes of a classic desktop at 96 DPI.
constexpr Metric kMetrics[] = {
    {SM_CXVSCROLL, ScrollBarSize}, {SM_CYHSCROLL, ScrollBarSize}, {SM_CYCAPTION, 19}, {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},              {SM_CXICON, 32},              {SM_CYICON, 32},    {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},             {SM_CXEDGE, 2},               {SM_CYEDGE, 2},     {SM_CXSMICON, 16},
    {SM_CYSMICON, 16},
};

}  // namespace

// The desktop has one constant handle; GetWindowRect, GetClientRect and GetDC recognise it by
// comparing against kDesktop.
HWND GetDesktopWindow() { return kDesktop; }

HWND GetForegroundWindow() {
    platform::detail::EnsureGui();
    uint64_t id = 0;
    // When the desktop reports another program's active window, it is returned as a tagged handle.
    // With no window manager to ask, the code falls back to our own active form.
    switch (platform::qt::DesktopActiveWindow(id)) {
    case platform::qt::awWindow:
        return NativeHandle(id);
    case platform::qt::awNone:
        return nullptr;
    case platform::qt::awNoManager:
        break;
    }
    // Screen may be null before the application is set up, which gives null here.
    TCustomForm* form = Screen ? Screen->GetActiveForm() : nullptr;
    // The form's handle is returned only if it already exists; GetHandle is not allowed to create
    // one here.
    return form && form->HandleAllocated() ? form->GetHandle() : nullptr;
}

bool GetWindowRect(HWND Wnd, TRect* R) {
    if (!R) return false;
    if (Wnd == kDesktop) {
        *R = VirtualScreenRect();
        return true;
    }
    // A foreign window's outer rectangle is its client area grown by the frame on each side. For
    // example, Left 200 and FrameLeft 5 give an outer left edge of 195.
    if (IsNative(Wnd)) {
        platform::qt::NativeWindowInfo i;
        if (!NativeInfo(Wnd, i)) return false;
        *R = Rect(i.Left - i.FrameLeft, i.Top - i.FrameTop, i.Left + i.Width + i.FrameRight,
                  i.Top + i.Height + i.FrameBottom);
        return true;
    }
    // A handle that is unknown or already released finds no control, and the call fails.
    TWinControl* c = FindControl(Wnd);
    if (!c) return false;
    *R = OurWindowRect(c);
    return true;
}

bool GetClientRect(HWND Wnd, TRect* R) {
    if (!R) return false;
    // Client rectangles always start at (0, 0); only their size comes from the window.
    if (IsNative(Wnd)) {
        platform::qt::NativeWindowInfo i;
        if (!NativeInfo(Wnd, i)) return false;
        *R = Rect(0, 0, i.Width, i.Height);
        return true;
    }
    if (Wnd == kDesktop) {
        // The desktop's client area has the size of the whole virtual screen.
        const TRect screen = VirtualScreenRect();
        *R = Rect(0, 0, screen.Width(), screen.Height());
        return true;
    }
    TWinControl* c = FindControl(Wnd);
    if (!c) return false;
    *R = c->GetClientRect();
    return true;
}

bool ClientToScreen(HWND Wnd, TPoint* P) {
    if (!P) return false;
    // The desktop's client coordinates are already screen coordinates, so the point is left
    // unchanged.
    if (Wnd == kDesktop) return true;
    if (IsNative(Wnd)) {
        platform::qt::NativeWindowInfo i;
        if (!NativeInfo(Wnd, i)) return false;
        *P = TPoint{P->X + i.Left, P->Y + i.Top};
        return true;
    }
    TWinControl* c = FindControl(Wnd);
    if (!c) return false;
    *P = c->ClientToScreen(*P);
    return true;
}

bool IsZoomed(HWND Wnd) {
    if (IsNative(Wnd)) {
        platform::qt::NativeWindowInfo i;
        return NativeInfo(Wnd, i) && i.Maximized;
    }
    // Only forms have a window state, so any other control, and any handle that finds no control,
    // counts as not maximised.
    auto* form = dynamic_cast<TCustomForm*>(FindControl(Wnd));
    return form && form->GetWindowState() == wsMaximized;
}

HDC GetDC(HWND Wnd) {
    // A null window means the whole desktop: a copy of the virtual screen whose logical
    // coordinates are screen coordinates.
    if (!Wnd) return DesktopDC();
    if (Wnd == kDesktop) return GetWindowDC(Wnd);
    if (IsNative(Wnd)) {
        platform::detail::EnsureGui();
        TRect client;
        TPoint origin{0, 0};
        // origin starts at (0, 0) and ClientToScreen turns it into the client's top-left corner on
        // the screen. A failure in any step returns null, and no copy is made.
        if (!CanCaptureScreen() || !GetClientRect(Wnd, &client) || !ClientToScreen(Wnd, &origin))
            return nullptr;
        // The client area on the screen is captured with Origin at its own corner, so logical (0,
        // 0) is the client's top-left pixel.
        return ScreenCopyDC(Rect(origin.X, origin.Y, origin.X + client.Width(), origin.Y + client.Height()),
                            origin);
    }
    TWinControl* c = FindControl(Wnd);
    // For our own controls, drawing goes straight into the control's surface bitmap. No copy is
    // made and nothing is added to ScreenCopies.
    return c ? c->GetSurface()->GetCanvas()->GetHandle() : nullptr;
}

HDC GetWindowDC(HWND Wnd) {
    platform::detail::EnsureGui();
    TRect r;
    // GetWindowRect also fails for unknown handles, so a null result covers both a screen that
    // cannot be captured and a window that is gone.
    if (!CanCaptureScreen() || !GetWindowRect(Wnd, &r)) return nullptr;
    if (Wnd == kDesktop) return DesktopDC();
    // With Origin at the outer rectangle's top-left, logical (0, 0) is the corner of the frame
    // rather than of the client area.
    return ScreenCopyDC(r, r.TopLeft());
}

int32_t ReleaseDC(HWND Wnd, HDC DC) {
    auto& copies = ScreenCopies();
    auto it = copies.find(DC);
    // A context not in the map is one of our surfaces, and there is nothing to free. The result is
    // 1 only if Wnd still names one of our controls.
    if (it == copies.end()) return Wnd && FindControl(Wnd) ? 1 : 0;
    // Erasing the entry destroys the copied bitmap, which makes its HDC invalid.
    copies.erase(it);
    return 1;
}

bool GetCursorPos(TPoint* Point) {
    if (!Point) return false;
    platform::detail::EnsureGui();
    // The host writes the screen position straight into the caller's point.
    platform::qt::CursorPos(Point->X, Point->Y);
    return true;
}

bool SetCursorPos(int32_t X, int32_t Y) {
    platform::detail::EnsureGui();
    platform::qt::SetCursorPos(X, Y);
    // Success is reported without checking whether the cursor moved.
    return true;
}

int32_t GetSystemMetrics(int32_t Index) {
    switch (Index) {
    case SM_CXSCREEN:
        // The primary screen's size comes from the host.
        return platform::qt::ScreenWidth();
    case SM_CYSCREEN:
        return platform::qt::ScreenHeight();
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
        platform::detail::EnsureGui();
        const TRect v = VirtualScreenRect();
        const int32_t values[] = {v.Left, v.Top, v.Width(), v.Height()};
        // The four virtual-screen indices are consecutive (X, Y, CX, CY), so subtracting
        // SM_XVIRTUALSCREEN picks the matching entry. For example, SM_CYVIRTUALSCREEN gives
        // values[3], the height.
        return values[Index - SM_XVIRTUALSCREEN];
    }
    default:
        // Any other index is looked up in kMetrics, and an index not found there gives 0.
        for (const auto& m : kMetrics)
            if (m.index == Index) return m.value;
        return 0;
    }
}
