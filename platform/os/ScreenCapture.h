// Copies of rectangles of the desktop, for windows that start from what lies beneath them (the splash)
// and for screen captures. Where the desktop can't be read (offscreen, Wayland, no screen) the copy is a
// plain colour.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Types.h"

struct TScreenPixels {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint32_t> Pixels;  // top row first, 0x00RRGGBB
    bool Captured = false;         // false: every pixel is the fallback colour
};

// Copies the desktop area R (screen coordinates; parts off every screen get FallbackRGB). A negative
// extent counts as empty.
TScreenPixels CaptureScreenRect(const TRect& R, uint32_t FallbackRGB);

// True when the platform lets the desktop be read.
bool CanCaptureScreen();

// The smallest rectangle holding every screen; its origin may be negative.
TRect VirtualScreenRect();
