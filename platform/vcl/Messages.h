// Window messages of the framework: the message numbers the controls handle, the message record, virtual
// key codes, and the queue functions (SendMessage, PostMessage, PeekMessage) that work across threads.
// Controls.h dispatches them; the queue lives in Messages.cpp and is woken through platform/qt.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"

struct HWND__;
using HWND = HWND__*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_ENABLE = 0x000A;
constexpr uint32_t WM_SETTEXT = 0x000C;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_SETFONT = 0x0030;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_CONTEXTMENU = 0x007B;
constexpr uint32_t WM_GETDLGCODE = 0x0087;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;
constexpr uint32_t WM_PALETTECHANGED = 0x0311;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_DEVICECHANGE = 0x0219;
constexpr uint32_t WM_USER = 0x0400;

// The framework's own control messages.
constexpr uint32_t CM_BASE = 0xB000;
constexpr uint32_t CM_ACTIVATE = CM_BASE + 0;
constexpr uint32_t CM_DEACTIVATE = CM_BASE + 1;
constexpr uint32_t CM_DIALOGKEY = CM_BASE + 5;
constexpr uint32_t CM_DIALOGCHAR = CM_BASE + 6;
constexpr uint32_t CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr uint32_t CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr uint32_t CM_HITTEST = CM_BASE + 10;
constexpr uint32_t CM_VISIBLECHANGED = CM_BASE + 11;
constexpr uint32_t CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr uint32_t CM_COLORCHANGED = CM_BASE + 13;
constexpr uint32_t CM_FONTCHANGED = CM_BASE + 14;
constexpr uint32_t CM_CURSORCHANGED = CM_BASE + 15;
constexpr uint32_t CM_TEXTCHANGED = CM_BASE + 18;
constexpr uint32_t CM_MOUSEENTER = CM_BASE + 19;
constexpr uint32_t CM_MOUSELEAVE = CM_BASE + 20;
constexpr uint32_t CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr uint32_t CM_ENTER = CM_BASE + 26;
constexpr uint32_t CM_EXIT = CM_BASE + 27;
constexpr uint32_t CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr uint32_t CM_RELEASE = CM_BASE + 33;
constexpr uint32_t CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr uint32_t CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
// Asks a data-aware control for its data link; the answer is the link's address.
constexpr uint32_t CM_GETDATALINK = CM_BASE + 49;

// WM_SIZE kinds
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Mouse-message key flags in WParam.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// WM_GETDLGCODE answers
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;

// Virtual key codes.
constexpr uint16_t VK_LBUTTON = 0x01;
constexpr uint16_t VK_RBUTTON = 0x02;
constexpr uint16_t VK_MBUTTON = 0x04;
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
constexpr uint16_t VK_PAUSE = 0x13;
constexpr uint16_t VK_CAPITAL = 0x14;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_SNAPSHOT = 0x2C;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_HELP = 0x2F;
constexpr uint16_t VK_APPS = 0x5D;
constexpr uint16_t VK_NUMPAD0 = 0x60;
constexpr uint16_t VK_MULTIPLY = 0x6A;
constexpr uint16_t VK_ADD = 0x6B;
constexpr uint16_t VK_SEPARATOR = 0x6C;
constexpr uint16_t VK_SUBTRACT = 0x6D;
constexpr uint16_t VK_DECIMAL = 0x6E;
constexpr uint16_t VK_DIVIDE = 0x6F;
constexpr uint16_t VK_F1 = 0x70;
constexpr uint16_t VK_F2 = 0x71;
constexpr uint16_t VK_F10 = 0x79;
constexpr uint16_t VK_F12 = 0x7B;
constexpr uint16_t VK_F24 = 0x87;
constexpr uint16_t VK_NUMLOCK = 0x90;
constexpr uint16_t VK_SCROLL = 0x91;

// Scroll bars of a window: which bar, the WM_HSCROLL / WM_VSCROLL codes (low word of WParam; the
// position is in the high word for the thumb codes), and the scroll information record.
constexpr int32_t SB_HORZ = 0;
constexpr int32_t SB_VERT = 1;
constexpr int32_t SB_BOTH = 3;
constexpr uint16_t SB_LINEUP = 0;
constexpr uint16_t SB_LINELEFT = 0;
constexpr uint16_t SB_LINEDOWN = 1;
constexpr uint16_t SB_LINERIGHT = 1;
constexpr uint16_t SB_PAGEUP = 2;
constexpr uint16_t SB_PAGELEFT = 2;
constexpr uint16_t SB_PAGEDOWN = 3;
constexpr uint16_t SB_PAGERIGHT = 3;
constexpr uint16_t SB_THUMBPOSITION = 4;
constexpr uint16_t SB_THUMBTRACK = 5;
constexpr uint16_t SB_TOP = 6;
constexpr uint16_t SB_LEFT = 6;
constexpr uint16_t SB_BOTTOM = 7;
constexpr uint16_t SB_RIGHT = 7;
constexpr uint16_t SB_ENDSCROLL = 8;
constexpr uint32_t SIF_RANGE = 0x01;
constexpr uint32_t SIF_PAGE = 0x02;
constexpr uint32_t SIF_POS = 0x04;
constexpr uint32_t SIF_DISABLENOSCROLL = 0x08;
constexpr uint32_t SIF_TRACKPOS = 0x10;
constexpr uint32_t SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
// The width of a vertical scroll bar and the height of a horizontal one.
constexpr int32_t ScrollBarSize = 16;

struct SCROLLINFO {
    uint32_t cbSize = sizeof(SCROLLINFO);
    uint32_t fMask = 0;
    int32_t nMin = 0;
    int32_t nMax = 0;
    uint32_t nPage = 0;
    int32_t nPos = 0;
    int32_t nTrackPos = 0;
};
using TScrollInfo = SCROLLINFO;

// A bar shows while its range is larger than its page (or always with SIF_DISABLENOSCROLL); showing
// or hiding it changes the client area and sends WM_SIZE. The position is kept inside
// [nMin, nMax - max(nPage - 1, 0)]. GUI thread only.
int32_t SetScrollInfo(HWND Wnd, int32_t Bar, const SCROLLINFO* Info, bool Redraw);
bool GetScrollInfo(HWND Wnd, int32_t Bar, SCROLLINFO* Info);
int32_t SetScrollPos(HWND Wnd, int32_t Bar, int32_t Pos, bool Redraw);
int32_t GetScrollPos(HWND Wnd, int32_t Bar);
bool SetScrollRange(HWND Wnd, int32_t Bar, int32_t Min, int32_t Max, bool Redraw);
bool GetScrollRange(HWND Wnd, int32_t Bar, int32_t* Min, int32_t* Max);
bool ShowScrollBar(HWND Wnd, int32_t Bar, bool Show);

// PeekMessage options
constexpr uint32_t PM_NOREMOVE = 0x0000;
constexpr uint32_t PM_REMOVE = 0x0001;

// One message as a control's handlers see it.
struct TMessage {
    uint32_t Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// One message as the queue holds it.
struct TMsg {
    HWND hwnd = nullptr;
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0;
    TPoint pt;
};
using MSG = TMsg;

inline int16_t LoWordSigned(LPARAM v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF); }
inline int16_t HiWordSigned(LPARAM v) { return static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF); }
inline uint16_t LOWORD(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline uint16_t HIWORD(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline LPARAM MAKELPARAM(int32_t lo, int32_t hi) {
    return static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(lo) & 0xFFFF) |
                                                    ((static_cast<uint32_t>(hi) & 0xFFFF) << 16)));
}

// Dispatches at once on the GUI thread; from any other thread the message joins the cross-thread sent
// queue and the caller blocks until the GUI thread has served it (which it does inside every wait and
// every pass of its event loop). A handle that is gone answers 0.
LRESULT SendMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam);
// Queues the message for the window's thread and returns at once; safe from any thread. False when the
// handle is not a live window.
bool PostMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam);
// Looks at the posted queue for a message of Wnd (null: any window) whose number lies in
// [MsgFilterMin, MsgFilterMax] (both 0: any); PM_REMOVE takes it out. Serves sent messages first.
bool PeekMessage(TMsg* Msg, HWND Wnd, uint32_t MsgFilterMin, uint32_t MsgFilterMax, uint32_t RemoveMsg);
// Hands a message taken from the queue to its window's handlers; exceptions go to the application.
LRESULT DispatchMessage(const TMsg* Msg);
void PostQuitMessage(int32_t ExitCode);

// Window timers: while one runs, WM_TIMER with its id in WParam reaches the window's handlers on the GUI
// thread every Elapse milliseconds (at least USER_TIMER_MINIMUM). The tick is posted, and at most one
// waits per timer; a tick of a timer killed meanwhile is dropped. Setting an id that runs starts its
// period anew with the new interval. Answers IDEvent (0 when the window is gone or IDEvent is 0); the
// timers die with their window. GUI thread only.
constexpr uint32_t USER_TIMER_MINIMUM = 10;
uintptr_t SetTimer(HWND Wnd, uintptr_t IDEvent, uint32_t Elapse);
// False when no such timer runs.
bool KillTimer(HWND Wnd, uintptr_t IDEvent);

// The window's pending invalid area. InvalidateRect (Rect null: the whole client area) and GetUpdateRect
// may be called from any thread; UpdateWindow paints synchronously when something is pending, and from
// another thread it sends the paint to the GUI thread and waits for it.
bool InvalidateRect(HWND Wnd, const TRect* Rect, bool Erase);
bool ValidateRect(HWND Wnd, const TRect* Rect);
bool GetUpdateRect(HWND Wnd, TRect* Rect, bool Erase);
bool UpdateWindow(HWND Wnd);
bool IsWindow(HWND Wnd);
bool IsWindowVisible(HWND Wnd);

namespace platform::detail {
// Extra key flags of our mouse messages: Alt held, and a double click.
constexpr WPARAM MK_ALT_FLAG = 0x1000;
constexpr WPARAM MK_DOUBLE_FLAG = 0x2000;
// Serves every message other threads have sent to the GUI thread (and their Synchronize calls).
// Called by the event loop, ProcessMessages and every GUI-thread wait; a no-op on other threads.
void ServeSentMessages();
// Dispatches every message posted so far; returns true when any was dispatched.
bool DispatchPostedMessages();
// While held (GetMessage's wait), DispatchPostedMessages leaves the posted messages to the caller's own
// loop; answers the previous setting.
bool HoldPostedMessages(bool Hold);
// The GUI-thread wait: serves sent messages until ready() or the timeout (0xFFFFFFFF: none).
bool MainThreadWait(const std::function<bool()>& ready, uint32_t timeoutMs);
// Runs method on the GUI thread and returns when it has run (the runtime's Synchronize).
void RunOnMainThread(const std::function<void()>& method);
// Hands method to the GUI thread, which runs it at its next pass through the posted messages (the
// runtime's Queue); returns at once, from any thread. What it raises is shown as a handler's error.
void QueueOnMainThread(std::function<void()> method);
// Wakes a GUI-thread wait so that it re-checks its condition.
void WakeMainThreadWaits();
// Hands a message to the handlers of the control behind Wnd (GUI thread only), catching what they
// throw into the application's exception display. 0 when the handle is gone.
LRESULT DeliverMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam);
// The window's running timers as (id, interval) pairs, in the order of their ids; every one of them
// is stopped and forgotten when the window goes (DestroyHandle).
std::vector<std::pair<uintptr_t, uint32_t>> WindowTimersOf(HWND Wnd);
void KillWindowTimers(HWND Wnd);
// Ends the timer's period now, as the clock would, and hands WM_TIMER to the window at once; false
// when no such timer runs.
bool ElapseWindowTimer(HWND Wnd, uintptr_t IDEvent);
// Shows an exception that escaped a handler (the application's HandleException).
void HandleDispatchException();
// Runs a handler the way the message loop does: what it raises is shown and goes no further.
template <typename F>
void GuardDispatch(F&& Handler) {
    try {
        Handler();
    } catch (...) {
        HandleDispatchException();
    }
}
}  // namespace platform::detail
