// Icons and cursors drawn as the platform draws them: the mask then the colours, or the colours blended
// by their alpha. One rule for every caller (icons of the picture class, the screen's cursors).
#include <algorithm>

#include "platform/gdi/GdiInternal.h"

using namespace platform::detail;

namespace {

// Takes the 8-bit channel at shift from both pixels and mixes them as over·alpha + under·(255 −
// alpha). The +127 rounds to the nearest value before the division by 255. For example, o = 255, u
// = 0 and alpha = 128 give (32640 + 127) / 255 = 128. The result goes back to its bit position.
uint32_t BlendChannel(uint32_t under, uint32_t over, uint32_t alpha, int shift) {
    const uint32_t u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
    return ((o * alpha + u * (255 - alpha) + 127) / 255) << shift;
}

// under and the result are 0x00RRGGBB.
uint32_t IconPixel(uint32_t under, uint32_t argb, uint8_t andBit, bool alpha) {
    // Without alpha, the pixel follows the mask rule. A set AND bit keeps the destination and then
    // XORs the colour into it, so colour 0 leaves the destination unchanged and other colours flip
    // its bits. A clear bit draws the colour as it is. The alpha byte is dropped.
    if (!alpha) return ((andBit ? under : 0) ^ argb) & 0xFFFFFF;
    const uint32_t a = argb >> 24;
    // Fully transparent and fully opaque pixels skip the blend, so they come out exact.
    if (a == 0) return under;
    if (a == 255) return argb & 0xFFFFFF;
    return BlendChannel(under, argb, a, 0) | BlendChannel(under, argb, a, 8) | BlendChannel(under, argb, a, 16);
}

} // namespace

bool DrawIconPixels(HDC dc, int32_t x, int32_t y, int32_t cx, int32_t cy, const ICONPIXELS& icon) {
    // Negative dimensions count as zero, so such an icon must come with an empty argb vector.
    const size_t n = size_t(std::max(icon.width, 0)) * size_t(std::max(icon.height, 0));
    // The AND mask is needed only for mask-rule icons, and must then have one entry per pixel,
    // like argb.
    if (!dc || !Bmp(dc) || icon.argb.size() != n || (!icon.alpha && icon.andMask.size() != n)) return false;
    // An empty icon or a zero-sized destination draws nothing but still succeeds.
    if (n == 0 || cx == 0 || cy == 0) return true;
    // Each Axis maps destination pixels to icon pixels by nearest pixel, and a negative extent
    // mirrors the axis. With cx = 64 and width = 32, destination pixel k reads column k·32/64 =
    // k/2.
    const Axis ax(int64_t(x) + dc->s.viewport.X, cx, 0, icon.width);
    const Axis ay(int64_t(y) + dc->s.viewport.Y, cy, 0, icon.height);
    BitmapImpl& target = *Bmp(dc);
    std::vector<uint32_t> row;
    ForEachClipRect(dc, ClipRect64(ax.d0, ay.d0, ax.dn, ay.dn, target.Bounds()), [&](const TRect& piece) {
        row.resize(size_t(piece.Width()));
        for (int32_t yy = piece.Top; yy < piece.Bottom; ++yy) {
            const size_t sy = size_t(ay.Map(yy)) * size_t(icon.width);
            // Each visible row is read, combined in 0x00RRGGBB and written back. For indexed
            // targets, RgbToRaw snaps the result to the nearest table colour.
            ReadRaw(target, yy, piece.Left, piece.Width(), row.data());
            for (int32_t xx = piece.Left; xx < piece.Right; ++xx) {
                const size_t s = sy + size_t(ax.Map(xx));
                uint32_t& p = row[size_t(xx - piece.Left)];
                p = RgbToRaw(target, IconPixel(RawToRgb(target, p), icon.argb[s],
                                               icon.alpha ? 0 : icon.andMask[s], icon.alpha));
            }
            WriteRaw(target, yy, piece.Left, piece.Width(), row.data());
        }
    });
    return true;
}
