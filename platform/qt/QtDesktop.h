// The desktop beyond our own windows: on X11 the window that the window manager calls active, with its
// frame, client area and state. No Qt or X11 type crosses this
// header; windows of other programs are named by their X11 window id.
#pragma once

#include <cstdint>

namespace platform::qt {

enum ActiveWindowAnswer : uint8_t {
    awNoManager, // no window manager names an active window (or the desktop isn't X11)
    awNone,      // the window manager names none
    awWindow,    // Id holds it
};
ActiveWindowAnswer DesktopActiveWindow(uint64_t& Id);

// A window of the desktop by its id: its client area on the screen, the frame the window manager
// draws around it (zero without one), and whether it is maximised. False when the window is gone.
struct NativeWindowInfo {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    int32_t FrameLeft = 0, FrameTop = 0, FrameRight = 0, FrameBottom = 0;
    bool Maximized = false;
};
bool NativeWindow(uint64_t Id, NativeWindowInfo& Info);

} // namespace platform::qt
