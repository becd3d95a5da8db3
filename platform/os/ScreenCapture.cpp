/*
 * Copies desktop pixels through Qt. CaptureScreenRect first fills the whole result with the
 * fallback colour. Then, where CanCaptureScreen allows, it grabs the part of R that lies on the
 * union of all screens given by VirtualScreenRect, and writes those pixels over the matching
 * places, so everything off-screen keeps the fallback.
 */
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

TRect VirtualScreenRect() {
    QRect all;
    if (QGuiApplication::instance())
        for (QScreen* s : QGuiApplication::screens())
            all = all.united(s->geometry());
    // With no application or no screens, a 1024 by 768 desktop at the origin is assumed.
    if (all.isEmpty()) return Rect(0, 0, 1024, 768);
    return Rect(all.x(), all.y(), all.x() + all.width(), all.y() + all.height());
}

TScreenPixels CaptureScreenRect(const TRect& R, uint32_t FallbackRGB) {
    TScreenPixels out;
    out.Width = std::max(R.Width(), 0);
    out.Height = std::max(R.Height(), 0);
    // The top byte is cleared, so alpha or other high bits of the fallback never reach the pixels.
    out.Pixels.assign(static_cast<size_t>(out.Width) * static_cast<size_t>(out.Height), FallbackRGB & 0xFFFFFF);
    if (out.Pixels.empty() || !CanCaptureScreen()) return out;
    // On X11 every screen is part of one root window, which the primary screen's grab of window 0 reads
    // in desktop coordinates.
    const TRect v = VirtualScreenRect();
    const QRect area =
        QRect(R.Left, R.Top, out.Width, out.Height).intersected(QRect(v.Left, v.Top, v.Width(), v.Height()));
    if (area.isEmpty()) return out;
    const QImage img = QGuiApplication::primaryScreen()
                           ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
    if (img.isNull()) return out;
    // The grab can come back smaller than asked; only the rows and columns it holds are copied.
    const int w = std::min(img.width(), area.width()), h = std::min(img.height(), area.height());
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
        // Example: R starting at (-10,-10) on a desktop starting at (0,0) gives an area at (0,0),
        // written from row 10, column 10 of the result.
        const size_t dst = static_cast<size_t>(area.y() - R.Top + y) * out.Width + (area.x() - R.Left);
        for (int x = 0; x < w; ++x) out.Pixels[dst + x] = row[x] & 0xFFFFFF;
    }
    out.Captured = true;
    return out;
}
