// Device contexts of windows and of the screen, the mouse position and the system metrics.
#include <map>
#include <memory>

#include "platform/os/ScreenCapture.h"
#include "platform/qt/QtApp.h"
#include "platform/qt/QtHost.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Gui.h"

namespace {

// Screen contexts handed out and not yet released, each over its own copy of the screen.
std::map<HDC, std::unique_ptr<TBitmap>>& ScreenCopies() {
    static std::map<HDC, std::unique_ptr<TBitmap>> copies;
    return copies;
}

HDC ScreenDC() {
    platform::detail::EnsureGui();
    const int32_t w = platform::qt::ScreenWidth(), h = platform::qt::ScreenHeight();
    const COLORREF window = ColorToRGB(clWindow);
    const uint32_t fallback = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
    const TScreenPixels shot = CaptureScreenRect(Rect(0, 0, w, h), fallback);
    auto copy = std::make_unique<TBitmap>();
    copy->SetPixelFormat(pf32bit);
    copy->SetSize(shot.Width, shot.Height);
    for (int32_t y = 0; y < shot.Height; ++y) {
        auto* row = static_cast<uint32_t*>(copy->GetScanLine(y));
        for (int32_t x = 0; x < shot.Width; ++x) row[x] = shot.Pixels[static_cast<size_t>(y) * shot.Width + x];
    }
    HDC dc = copy->GetCanvas()->GetHandle();
    ScreenCopies()[dc] = std::move(copy);
    return dc;
}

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

HDC GetDC(HWND Wnd) {
    if (!Wnd) return ScreenDC();
    TWinControl* c = FindControl(Wnd);
    return c ? c->GetSurface()->GetCanvas()->GetHandle() : nullptr;
}

int32_t ReleaseDC(HWND Wnd, HDC DC) {
    auto& copies = ScreenCopies();
    auto it = copies.find(DC);
    if (it == copies.end()) return Wnd && FindControl(Wnd) ? 1 : 0;
    copies.erase(it);
    return 1;
}

bool GetCursorPos(TPoint* Point) {
    if (!Point) return false;
    platform::detail::EnsureGui();
    platform::qt::CursorPos(Point->X, Point->Y);
    return true;
}

bool SetCursorPos(int32_t X, int32_t Y) {
    platform::detail::EnsureGui();
    platform::qt::SetCursorPos(X, Y);
    return true;
}

int32_t GetSystemMetrics(int32_t Index) {
    if (Index == SM_CXSCREEN) return platform::qt::ScreenWidth();
    if (Index == SM_CYSCREEN) return platform::qt::ScreenHeight();
    for (const auto& m : kMetrics)
        if (m.index == Index) return m.value;
    return 0;
}
