// AlphaBlend with a constant alpha: the source is first stretched into a scratch bitmap the size of the
// visible destination by the block transfer's own nearest-pixel rule, then mixed into the destination
// through its clip region.
#include "platform/gdi/GdiInternal.h"

using namespace platform::detail;

bool AlphaBlend(HDC dst, int32_t x, int32_t y, int32_t cx, int32_t cy, HDC src, int32_t xs, int32_t ys,
                int32_t cxs, int32_t cys, BLENDFUNCTION blend) {
    // Only the source-over operation with one constant alpha is accepted; a source with per-pixel
    // alpha, or a null DC, makes the call fail.
    if (!dst || !src || blend.BlendOp != AC_SRC_OVER || (blend.AlphaFormat & AC_SRC_ALPHA)) return false;
    if (cx < 0 || cy < 0 || cxs < 0 || cys < 0) return false;
    const BitmapImpl& source = *Bmp(src);
    const TPoint s = ToDevice(src, xs, ys);
    // The 64-bit sums keep a width near INT32_MAX from wrapping past the bounds check; the source
    // rectangle must lie wholly inside the source bitmap.
    if (s.X < 0 || s.Y < 0 || int64_t(s.X) + cxs > source.width || int64_t(s.Y) + cys > source.height)
        return false;
    BitmapImpl& target = *Bmp(dst);
    const TPoint d = ToDevice(dst, x, y);
    // The right and bottom edges are capped at INT32_MAX so that d.X + cx cannot overflow before
    // the rectangle is cut to the target's bounds.
    const TRect visible = IntersectRects({d.X, d.Y, int32_t(std::min<int64_t>(int64_t(d.X) + cx, INT32_MAX)),
                                          int32_t(std::min<int64_t>(int64_t(d.Y) + cy, INT32_MAX))},
                                         target.Bounds());
    // An empty visible area or an empty source draws nothing and still succeeds.
    if (IsEmptyRect(visible) || cxs == 0 || cys == 0) return true;
    HBITMAP scratch = NewBitmap(visible.Width(), visible.Height(), 32, nullptr, 0);
    if (!scratch) return false;
    HDC scratchDc = CreateCompatibleDC(nullptr);
    SelectObject(scratchDc, scratch);
    // Drawing at the destination origin minus the visible origin puts the visible part at scratch
    // (0,0). For example, d.X = -10 and visible.Left = 0 draw at -10, so scratch column 0 is
    // destination column 0.
    StretchBlt(scratchDc, d.X - visible.Left, d.Y - visible.Top, cx, cy, src, xs, ys, cxs, cys, SRCCOPY);
    const auto& mixed = *static_cast<BitmapImpl*>(scratch);
    const uint32_t a = blend.SourceConstantAlpha;
    std::vector<uint32_t> row, over;
    ForEachClipRect(dst, visible, [&](const TRect& piece) {
        const int32_t n = piece.Width();
        row.resize(size_t(n)), over.resize(size_t(n));
        for (int32_t yy = piece.Top; yy < piece.Bottom; ++yy) {
            ReadRaw(target, yy, piece.Left, n, row.data());
            ReadRaw(mixed, yy - visible.Top, piece.Left - visible.Left, n, over.data());
            for (int32_t i = 0; i < n; ++i) {
                const uint32_t under = RawToRgb(target, row[i]), top = over[i];
                uint32_t rgb = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t sc = (top >> shift) & 0xFF, dc = (under >> shift) & 0xFF;
                    // Per-channel rounded mix: sc = 255, dc = 0, a = 128 gives (32640 + 127) / 255
                    // = 128.
                    rgb |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
                }
                row[i] = RgbToRaw(target, rgb);
            }
            WriteRaw(target, yy, piece.Left, n, row.data());
        }
    });
    DeleteDC(scratchDc);
    DeleteObject(scratch);
    return true;
}
