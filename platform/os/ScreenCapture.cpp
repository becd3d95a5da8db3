#include "platform/os/ScreenCapture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

bool CanCaptureScreen() {
    if (!QGuiApplication::instance() || !QGuiApplication::primaryScreen()) return false;
    // Offscreen and minimal have no desktop; Wayland does not let a client read it.
    return QGuiApplication::platformName() == "xcb";
}

TScreenPixels CaptureScreenRect(const TRect& R, uint32_t FallbackRGB) {
    TScreenPixels out;
    out.Width = std::max(R.Width(), 0);
    out.Height = std::max(R.Height(), 0);
    out.Pixels.assign(static_cast<size_t>(out.Width) * static_cast<size_t>(out.Height), FallbackRGB & 0xFFFFFF);
    if (out.Pixels.empty() || !CanCaptureScreen()) return out;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = QRect(R.Left, R.Top, out.Width, out.Height).intersected(screen->geometry());
    if (area.isEmpty()) return out;
    const QImage img = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return out;
    const int w = std::min(img.width(), area.width()), h = std::min(img.height(), area.height());
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        const size_t dst = static_cast<size_t>(area.y() - R.Top + y) * out.Width + (area.x() - R.Left);
        for (int x = 0; x < w; ++x) out.Pixels[dst + x] = row[x] & 0xFFFFFF;
    }
    out.Captured = true;
    return out;
}
