// The widget that hosts one windowed control: it turns Qt's input, focus, resize and close events into
// calls on its client (the framework's control, which makes window messages of them) and shows the
// client's surface on paint. No Qt type crosses this header; the framework never sees a QWidget.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::qt {

// Shift-state bits passed with input events (the framework maps them to TShiftState).
enum : uint32_t {
    kShift = 1, kAlt = 2, kCtrl = 4, kLeft = 8, kRight = 16, kMiddle = 32, kDouble = 64,
};

enum MouseKind : uint8_t { mkDown, mkUp, mkDouble, mkMove };
enum MouseButton : uint8_t { mbtnNone, mbtnLeft, mbtnRight, mbtnMiddle };

// Pixels to show: 32-bit BGRX rows, Stride bytes apart (negative for bottom-up storage, First = top row).
struct SurfaceView {
    const uint8_t* First = nullptr;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Stride = 0;
    uint32_t FillRGB = 0;  // shown where the surface does not reach
};

class HostClient {
public:
    virtual ~HostClient() = default;
    virtual void HostMouse(MouseKind Kind, MouseButton Button, uint32_t Shift, int32_t X, int32_t Y) = 0;
    virtual void HostWheel(int32_t Delta, uint32_t Shift, int32_t X, int32_t Y) = 0;
    // Returns true when the key was consumed.
    virtual bool HostKeyDown(uint16_t VirtualKey, uint32_t Shift) = 0;
    virtual void HostKeyUp(uint16_t VirtualKey, uint32_t Shift) = 0;
    virtual void HostChar(const std::string& Utf8) = 0;
    virtual void HostResized(int32_t Width, int32_t Height) = 0;
    virtual void HostMoved(int32_t Left, int32_t Top) = 0;
    virtual SurfaceView HostSurface() = 0;
    virtual void HostEnterLeave(bool Entered) = 0;
    virtual void HostFocus(bool Gained) = 0;
    // Top-level windows only.
    virtual void HostCloseRequested() = 0;
    virtual void HostActivated(bool Active) = 0;
    virtual void HostWindowStateChanged(bool Maximized, bool Minimized) = 0;
    // A scroll bar was used: Bar 0 horizontal, 1 vertical; Code as the framework's scroll codes.
    virtual void HostScroll(int32_t Bar, uint16_t Code, int32_t Pos) = 0;
};

enum HostBorder : uint8_t { hbNone, hbSingle, hbSizeable, hbDialog, hbToolWindow };

class WindowHost {
public:
    // A child of Parent, or a top-level window when Parent is null.
    WindowHost(HostClient* Client, WindowHost* Parent);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void SetParent(WindowHost* Parent);
    void SetBounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height);
    void SetVisible(bool Visible);
    bool IsVisible() const;
    void SetEnabled(bool Enabled);
    void SetCaption(const std::string& Text);
    void SetToolTip(const std::string& Text);
    // Cursor ids as the framework numbers them (0 default, -1 none, negative built-ins, positive
    // custom cursors registered with RegisterCursor).
    void SetCursor(int32_t CursorId);
    void SetFocus();
    bool HasFocus() const;
    // Focus stays where it is when the widget is clicked.
    void SetNoFocus(bool NoFocus);
    void Raise();
    void Lower();
    void StackUnder(WindowHost* Other);
    // Shows the surface again for this client rectangle at the next paint (asynchronous).
    void ShowSurface(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
    void MapToScreen(int32_t& X, int32_t& Y) const;
    void MapFromScreen(int32_t& X, int32_t& Y) const;
    void GrabMouse(bool Grab);
    // A frame Width pixels wide around the client area, which then starts at (Width, Width) of the
    // widget: client coordinates (mouse, surface, children, scroll bars, screen mapping) all move inside
    // it. Pattern is the frame drawn on a (2 x Width + 1)-pixel square, top-down 0xRRGGBB: its corners are
    // drawn at the widget's corners and its middle row and column repeated along the sides.
    void SetClientFrame(int32_t Width, std::vector<uint32_t> Pattern);
    int32_t ClientFrameWidth() const;
    // Shows the horizontal (Bar 0) or vertical (1) scroll bar along the client area's edge, with its
    // range, page and position; Size is its thickness.
    void SetScrollBar(int32_t Bar, bool Visible, bool Enabled, int32_t Min, int32_t Max, int32_t Page, int32_t Pos,
                      int32_t Size);

    // Top-level windows.
    void SetFrame(HostBorder Border, bool StayOnTop, bool SystemMenu, bool Minimize, bool Maximize);
    void SetWindowState(bool Maximized, bool Minimized, bool FullScreen);
    void Activate();
    bool IsActive() const;
    // The window blocks input to every other window while it is shown (a modal form).
    void SetModal(bool Modal);
    // Inner size of the frame around the client area (0 on the offscreen platform).
    void FrameExtents(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const;

    void* Widget() const;  // the QWidget, for platform/qt's own use only

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Registers a custom cursor under a positive id: ARGB pixels, top row first.
void RegisterCursor(int32_t Id, int32_t Width, int32_t Height, const uint32_t* Argb, int32_t HotX, int32_t HotY);
// The mouse position on the screen.
void CursorPos(int32_t& X, int32_t& Y);
void SetCursorPos(int32_t X, int32_t Y);
// Overrides every window's cursor (Screen->Cursor); 0 removes the override.
void SetOverrideCursor(int32_t CursorId);
// The client of the visible host window under a screen point (a native widget inside a host counts as
// the host), null when there is none.
HostClient* HostClientAt(int32_t X, int32_t Y);

}  // namespace platform::qt
