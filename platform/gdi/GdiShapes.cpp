// Lines, shapes, pixels, edges and region fills. Every shape is turned into regions (the brush's
// interior and the pen's outline) that are filled under the context's binary raster operation, so an
// XOR pen never touches a pixel twice.
#include <algorithm>
#include <cmath>

#include "platform/gdi/GdiInternal.h"
#include "platform/rtl/System.h"

namespace platform::detail {

namespace {

bool PenIsNull(const GdiDC* dc) { return dc->s.pen->style == PS_NULL; }
bool BrushIsNull(const GdiDC* dc) { return dc->s.brush->style == BS_NULL; }
int32_t PenWidth(const GdiDC* dc) { return PenIsNull(dc) ? 0 : dc->s.pen->width; }

TRect Normalised(int32_t l, int32_t t, int32_t r, int32_t b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

TRect Inset(const TRect& r, int32_t d) { return {r.Left + d, r.Top + d, r.Right - d, r.Bottom - d}; }

void FillWithPen(GdiDC* dc, const Region& rgn, COLORREF color) {
    FillDeviceRegion(dc, rgn, SolidPattern(*Bmp(dc), color), CurrentRop3(dc));
}

void FillWithBrush(GdiDC* dc, const Region& rgn) {
    if (BrushIsNull(dc) || rgn.Empty()) return;
    Pattern pat = MakePattern(dc, dc->s.brush.get(), *Bmp(dc));
    FillDeviceRegion(dc, rgn, pat, CurrentRop3(dc), dc->s.bkMode == TRANSPARENT);
}

// On/off run lengths of the styled cosmetic pens, in pixels.
std::vector<int32_t> DashesOf(uint32_t style) {
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Pixel k of the line from a towards b, 0 <= k < max(DX, DY) with DX and DY the distances along the
// axes: the major axis moves one pixel a step and the minor one (2 minor k + major) div (2 major)
// pixels by step k. These are the pixels of the classic incremental walk (ties at a half step move the
// minor axis), in closed form so that drawing can start where the line enters the surface.
TPoint LinePoint(TPoint a, int64_t DX, int64_t DY, int32_t sx, int32_t sy, int64_t k) {
    const bool xMajor = DX >= DY;
    const int64_t major = xMajor ? DX : DY, minor = xMajor ? DY : DX;
    const auto moved = int64_t((__int128(2) * minor * k + major) / (__int128(2) * major));
    const int64_t mx = xMajor ? k : moved, my = xMajor ? moved : k;
    return {int32_t(a.X + sx * mx), int32_t(a.Y + sy * my)};
}

// Whether pixel k of a styled line is drawn: the dash lengths repeat from the line's first pixel.
bool DashOn(const std::vector<int32_t>& dashes, int32_t cycle, int64_t k) {
    if (dashes.empty()) return true;
    int64_t pos = k % cycle;
    size_t i = 0;
    while (pos >= dashes[i])
        pos -= dashes[i++];
    return i % 2 == 0;
}

// The pixels of a line from a to b without b (device coordinates), split into pen pixels and the gaps
// of a styled pen. Only the steps that come near the surface are walked, so a line far longer than the
// surface costs no more than one across it.
void LinePixels(const GdiDC* dc, TPoint a, TPoint b, std::vector<TRect>& on, std::vector<TRect>& gaps) {
    int32_t width = PenWidth(dc);
    std::vector<int32_t> dashes = width == 1 ? DashesOf(dc->s.pen->style) : std::vector<int32_t>{};
    int32_t cycle = 0;
    for (int32_t d : dashes)
        cycle += d;
    const int64_t DX = std::abs(int64_t(b.X) - a.X), DY = std::abs(int64_t(b.Y) - a.Y);
    const int64_t steps = std::max(DX, DY);
    if (steps == 0) return;
    const int32_t sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
    int32_t half = (width - 1) / 2;
    // Points whose pen pixels can reach the surface.
    const TRect surface = Bmp(const_cast<GdiDC*>(dc))->Bounds();
    const TRect reach{surface.Left - width, surface.Top - width, surface.Right + width,
                      surface.Bottom + width};
    // The steps whose major coordinate lies within reach.
    const bool xMajor = DX >= DY;
    const int64_t start = xMajor ? a.X : a.Y, dir = xMajor ? sx : sy;
    const int64_t lo = xMajor ? reach.Left : reach.Top, hi = xMajor ? reach.Right : reach.Bottom;
    int64_t k0 = dir > 0 ? lo - start : start - hi + 1, k1 = dir > 0 ? hi - start : start - lo + 1;
    k0 = std::max<int64_t>(k0, 0), k1 = std::min(k1, steps);
    for (int64_t k = k0; k < k1; ++k) {
        const TPoint p = LinePoint(a, DX, DY, sx, sy, k);
        if (p.X < reach.Left || p.X >= reach.Right || p.Y < reach.Top || p.Y >= reach.Bottom) continue;
        if (width == 1) {
            (DashOn(dashes, cycle, k) ? on : gaps).push_back({p.X, p.Y, p.X + 1, p.Y + 1});
        } else {
            // A wide pen stamps a disc of its width at every point.
            TRect box{p.X - half, p.Y - half, p.X - half + width, p.Y - half + width};
            Region disc = EllipseRegion(box);
            on.insert(on.end(), disc.Rects().begin(), disc.Rects().end());
        }
    }
}

bool HasShapedEnds(const GdiDC* dc) {
    const PenImpl& p = *dc->s.pen.get();
    return PenWidth(dc) > 1 && (p.endCap != PS_ENDCAP_ROUND || p.join != PS_JOIN_ROUND);
}

struct PointF {
    double x, y;
};
PointF operator+(PointF a, PointF b) { return {a.x + b.x, a.y + b.y}; }
PointF operator-(PointF a, PointF b) { return {a.x - b.x, a.y - b.y}; }
PointF operator*(PointF a, double k) { return {a.x * k, a.y * k}; }

// Cuts the segment a-b to the rectangle r (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(PointF& a, PointF& b, const TRect& r) {
    double t0 = 0, t1 = 1;
    const PointF d = b - a;
    const double p[4] = {-d.x, d.x, -d.y, d.y};
    const double q[4] = {a.x - r.Left, r.Right - a.x, a.y - r.Top, r.Bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    b = a + d * t1, a = a + d * t0;
    return true;
}

// The outline of a wide geometric line through device points whose pen has square or flat caps, or
// bevelled or mitred joins: every segment is a band of the pen's width around the line between the
// points (a pixel is in when its centre is), its joins and caps polygons (or discs, for round ones) as
// the pen says. A flat-capped line from x 10 to x 30 covers pixels 10 to 29, as a thin line does. Only
// what can reach the surface is built, so a line far longer than the surface costs no more than one
// across it.
Region ShapedOutline(const GdiDC* dc, const std::vector<TPoint>& dev, bool close) {
    const PenImpl& pen = *dc->s.pen.get();
    const int32_t width = PenWidth(dc);
    const double h = width / 2.0;
    std::vector<PointF> pts;
    for (const TPoint& p : dev)
        if (pts.empty() || pts.back().x != p.X || pts.back().y != p.Y) pts.push_back({double(p.X), double(p.Y)});
    if (close && pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
    const TRect surface = Bmp(const_cast<GdiDC*>(dc))->Bounds();
    const TRect reach{surface.Left - 2 * width, surface.Top - 2 * width, surface.Right + 2 * width,
                      surface.Bottom + 2 * width};
    std::vector<TPoint> ring;
    std::vector<int32_t> counts;
    std::vector<TRect> discs;
    auto vertex = [](PointF p) { return TPoint{int32_t(std::floor(p.x + 0.5)), int32_t(std::floor(p.y + 0.5))}; };
    // Adds a polygon counter-clockwise on the screen, so that the winding rule joins them all.
    auto add = [&](std::initializer_list<PointF> poly) {
        std::vector<TPoint> v;
        for (PointF p : poly)
            v.push_back(vertex(p));
        int64_t area = 0;
        for (size_t i = 0; i < v.size(); ++i)
            area += int64_t(v[i].X) * v[(i + 1) % v.size()].Y - int64_t(v[(i + 1) % v.size()].X) * v[i].Y;
        if (area < 0) std::reverse(v.begin(), v.end());
        ring.insert(ring.end(), v.begin(), v.end());
        counts.push_back(int32_t(v.size()));
    };
    auto disc = [&](PointF c) {
        const TPoint corner = vertex({c.x - h, c.y - h});
        discs.push_back({corner.X, corner.Y, corner.X + width, corner.Y + width});
    };
    auto inReach = [&](PointF p) {
        return p.x >= reach.Left && p.x < reach.Right && p.y >= reach.Top && p.y < reach.Bottom;
    };
    const size_t n = pts.size();
    if (n < 2) return Region();
    const size_t segments = close ? n : n - 1;
    auto unit = [&](size_t i) {
        const PointF d = pts[(i + 1) % n] - pts[i];
        const double len = std::hypot(d.x, d.y);
        return PointF{d.x / len, d.y / len};
    };
    for (size_t i = 0; i < segments; ++i) {
        const PointF u = unit(i), nrm{-u.y * h, u.x * h};
        PointF a = pts[i], b = pts[(i + 1) % n];
        if (!close && pen.endCap == PS_ENDCAP_SQUARE) {
            if (i == 0) a = a - u * h;
            if (i + 1 == segments) b = b + u * h;
        }
        if (!ClipSegment(a, b, reach)) continue;
        add({a + nrm, b + nrm, b - nrm, a - nrm});
    }
    for (size_t i = close ? 0 : 1; i < (close ? n : n - 1); ++i) {
        const PointF v = pts[i];
        if (!inReach(v)) continue;
        if (pen.join == PS_JOIN_ROUND) {
            disc(v);
            continue;
        }
        const PointF u1 = unit((i + n - 1) % n), u2 = unit(i);
        const PointF n1{-u1.y, u1.x}, n2{-u2.y, u2.x};
        const double cosine = n1.x * n2.x + n1.y * n2.y;
        const PointF miter = (n1 + n2) * (1.0 / std::max(1 + cosine, 1e-9));
        // The miter limit 10: longer miters (sharp angles) are bevelled.
        const bool mitred = pen.join == PS_JOIN_MITER && std::hypot(miter.x, miter.y) <= 10;
        for (double side : {1.0, -1.0}) {
            if (mitred)
                add({v, v + n1 * (side * h), v + miter * (side * h), v + n2 * (side * h)});
            else
                add({v, v + n1 * (side * h), v + n2 * (side * h)});
        }
    }
    if (!close && pen.endCap == PS_ENDCAP_ROUND)
        for (PointF end : {pts.front(), pts.back()})
            if (inReach(end)) disc(end);
    Region outline = PolyPolygonRegion(ring.data(), counts.data(), int32_t(counts.size()), WINDING);
    for (const TRect& box : discs)
        outline.UnionInPlace(EllipseRegion(box));
    return outline;
}

void DrawPolyline(GdiDC* dc, const TPoint* pts, int32_t count, bool close) {
    if (PenIsNull(dc) || count < 2) return;
    if (HasShapedEnds(dc)) {
        std::vector<TPoint> dev;
        for (int32_t i = 0; i < count; ++i)
            dev.push_back(ToDevice(dc, pts[i].X, pts[i].Y));
        FillWithPen(dc, ShapedOutline(dc, dev, close), dc->s.pen->color);
        return;
    }
    std::vector<TRect> on, gaps;
    for (int32_t i = 0; i + 1 < count + (close ? 1 : 0); ++i)
        LinePixels(dc, ToDevice(dc, pts[i].X, pts[i].Y),
                   ToDevice(dc, pts[(i + 1) % count].X, pts[(i + 1) % count].Y), on, gaps);
    if (close && PenWidth(dc) > 1) {
        // Close the last corner of a wide outline.
        TPoint p = ToDevice(dc, pts[0].X, pts[0].Y);
        std::vector<TRect> unused;
        LinePixels(dc, p, {p.X + 1, p.Y}, on, unused);
    }
    FillWithPen(dc, Region::UnionOf(on), dc->s.pen->color);
    if (!gaps.empty() && dc->s.bkMode == OPAQUE) FillWithPen(dc, Region::UnionOf(gaps), dc->s.bkColor);
}

Region ToDeviceRegion(const GdiDC* dc, Region r) {
    r.Offset(dc->s.viewport.X, dc->s.viewport.Y);
    return r;
}

// Fills `outer` with the brush inside the pen's band and outlines it: shape(box) gives the region of a
// box, and the band is what shape(box inset by the pen width) leaves out.
template <typename Shape> void DrawClosedShape(GdiDC* dc, const TRect& box, Shape shape) {
    TRect dbox = box;
    dbox.Left += dc->s.viewport.X, dbox.Right += dc->s.viewport.X;
    dbox.Top += dc->s.viewport.Y, dbox.Bottom += dc->s.viewport.Y;
    Region outer = shape(dbox, 0);
    int32_t w = PenWidth(dc);
    if (w == 0) {
        FillWithBrush(dc, outer);
        return;
    }
    Region inner = shape(Inset(dbox, w), w);
    FillWithBrush(dc, inner);
    if (DashesOf(dc->s.pen->style).empty() || w > 1)
        FillWithPen(dc, Region::Combine(outer, inner, Region::Diff), dc->s.pen->color);
}

// Points on the ellipse inscribed in box, counter-clockwise on the screen from the ray towards p3 to
// the ray towards p4 (a full turn when both rays agree).
std::vector<TPoint> ArcPoints(const TRect& box, TPoint p3, TPoint p4) {
    double cx = (box.Left + box.Right) / 2.0, cy = (box.Top + box.Bottom) / 2.0;
    double a = std::max((box.Right - box.Left) / 2.0, 0.5), b = std::max((box.Bottom - box.Top) / 2.0, 0.5);
    double phi0 = std::atan2(-(p3.Y - cy) / b, (p3.X - cx) / a);
    double phi1 = std::atan2(-(p4.Y - cy) / b, (p4.X - cx) / a);
    if (phi1 <= phi0) phi1 += 2 * M_PI;
    int32_t steps = std::max(8, int32_t((phi1 - phi0) * std::max(a, b)));
    std::vector<TPoint> pts;
    for (int32_t i = 0; i <= steps; ++i) {
        double phi = phi0 + (phi1 - phi0) * i / steps;
        // Pixel centres: the ellipse through (x + 0.5, y + 0.5) maps back by subtracting the half.
        TPoint p{int32_t(Round(cx + a * std::cos(phi) - 0.5)), int32_t(Round(cy - b * std::sin(phi) - 0.5))};
        if (pts.empty() || !(pts.back() == p)) pts.push_back(p);
    }
    return pts;
}

enum ArcKind { kArc, kChord, kPie };

void DrawArcShape(GdiDC* dc, TRect box, TPoint p3, TPoint p4, ArcKind kind) {
    box = Normalised(box.Left, box.Top, box.Right, box.Bottom);
    std::vector<TPoint> pts = ArcPoints(box, p3, p4);
    if (kind == kPie) pts.push_back({(box.Left + box.Right - 1) / 2, (box.Top + box.Bottom - 1) / 2});
    if (kind != kArc) {
        std::vector<TPoint> dev;
        for (const TPoint& p : pts)
            dev.push_back(ToDevice(dc, p.X, p.Y));
        FillWithBrush(dc, PolygonRegion(dev.data(), int32_t(dev.size()), WINDING));
    }
    DrawPolyline(dc, pts.data(), int32_t(pts.size()), kind != kArc);
}

Region EdgeLine(const TRect& r, uint32_t side) {
    switch (side) {
    case BF_LEFT:
        return Region(TRect{r.Left, r.Top, r.Left + 1, r.Bottom});
    case BF_TOP:
        return Region(TRect{r.Left, r.Top, r.Right, r.Top + 1});
    case BF_RIGHT:
        return Region(TRect{r.Right - 1, r.Top, r.Right, r.Bottom});
    default:
        return Region(TRect{r.Left, r.Bottom - 1, r.Right, r.Bottom});
    }
}

} // namespace

} // namespace platform::detail

using namespace platform::detail;

bool MoveToEx(HDC dc, int32_t x, int32_t y, POINT* old) {
    if (!dc) return false;
    if (old) *old = dc->s.pos;
    dc->s.pos = {x, y};
    return true;
}

bool GetCurrentPositionEx(HDC dc, POINT* pos) {
    if (!dc || !pos) return false;
    *pos = dc->s.pos;
    return true;
}

bool LineTo(HDC dc, int32_t x, int32_t y) {
    if (!dc) return false;
    TPoint pts[2] = {dc->s.pos, {x, y}};
    DrawPolyline(dc, pts, 2, false);
    dc->s.pos = {x, y};
    return true;
}

bool Polyline(HDC dc, const POINT* points, int32_t count) {
    if (!dc || !points) return false;
    DrawPolyline(dc, points, count, false);
    return true;
}

bool Polygon(HDC dc, const POINT* points, int32_t count) {
    if (!dc || !points || count < 2) return false;
    std::vector<TPoint> dev;
    for (int32_t i = 0; i < count; ++i)
        dev.push_back(ToDevice(dc, points[i].X, points[i].Y));
    FillWithBrush(dc, PolygonRegion(dev.data(), count, dc->s.fillMode));
    DrawPolyline(dc, points, count, true);
    return true;
}

bool PolyPolygon(HDC dc, const POINT* points, const int32_t* counts, int32_t polygons) {
    if (!dc || !points || !counts || polygons <= 0) return false;
    int64_t total = 0;
    for (int32_t k = 0; k < polygons; ++k)
        total += std::max(counts[k], 0);
    std::vector<TPoint> dev;
    for (int64_t i = 0; i < total; ++i)
        dev.push_back(ToDevice(dc, points[i].X, points[i].Y));
    FillWithBrush(dc, PolyPolygonRegion(dev.data(), counts, polygons, dc->s.fillMode));
    const POINT* ring = points;
    for (int32_t k = 0; k < polygons; ring += std::max(counts[k], 0), ++k)
        DrawPolyline(dc, ring, counts[k], true);
    return true;
}

bool Rectangle(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return false;
    TRect box = Normalised(left, top, right, bottom);
    DrawClosedShape(dc, box, [](const TRect& r, int32_t) { return Region(r); });
    if (PenWidth(dc) == 1 && !DashesOf(dc->s.pen->style).empty() && !IsEmptyRect(box)) {
        TPoint pts[4] = {{box.Left, box.Top},
                         {box.Right - 1, box.Top},
                         {box.Right - 1, box.Bottom - 1},
                         {box.Left, box.Bottom - 1}};
        DrawPolyline(dc, pts, 4, true);
    }
    return true;
}

bool Ellipse(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!dc) return false;
    DrawClosedShape(dc, Normalised(left, top, right, bottom),
                    [](const TRect& r, int32_t) { return EllipseRegion(r); });
    return true;
}

bool RoundRect(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h) {
    if (!dc) return false;
    DrawClosedShape(dc, Normalised(left, top, right, bottom), [w, h](const TRect& r, int32_t inset) {
        return RoundRectRegion(r, w - 2 * inset, h - 2 * inset);
    });
    return true;
}

bool Arc(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
    if (!dc) return false;
    DrawArcShape(dc, {l, t, r, b}, {x3, y3}, {x4, y4}, kArc);
    return true;
}

bool Pie(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, int32_t x3, int32_t y3, int32_t x4, int32_t y4) {
    if (!dc) return false;
    DrawArcShape(dc, {l, t, r, b}, {x3, y3}, {x4, y4}, kPie);
    return true;
}

bool Chord(HDC dc, int32_t l, int32_t t, int32_t r, int32_t b, int32_t x3, int32_t y3, int32_t x4,
           int32_t y4) {
    if (!dc) return false;
    DrawArcShape(dc, {l, t, r, b}, {x3, y3}, {x4, y4}, kChord);
    return true;
}

int32_t FillRect(HDC dc, const RECT* r, HBRUSH brush) {
    if (!dc || !r || !brush) return 0;
    TRect d = *r;
    d.Left += dc->s.viewport.X, d.Right += dc->s.viewport.X, d.Top += dc->s.viewport.Y,
        d.Bottom += dc->s.viewport.Y;
    auto* b = static_cast<BrushImpl*>(brush);
    if (b->style == BS_NULL) return 1;
    FillDeviceRect(dc, d, MakePattern(dc, b, *Bmp(dc)), 0xF0);
    return 1;
}

int32_t FrameRect(HDC dc, const RECT* r, HBRUSH brush) {
    if (!dc || !r || !brush) return 0;
    Region frame = Region::Combine(Region(*r), Region(Inset(*r, 1)), Region::Diff);
    FillDeviceRegion(dc, ToDeviceRegion(dc, frame), MakePattern(dc, static_cast<BrushImpl*>(brush), *Bmp(dc)),
                     0xF0);
    return 1;
}

bool InvertRect(HDC dc, const RECT* r) {
    if (!dc || !r) return false;
    FillDeviceRegion(dc, ToDeviceRegion(dc, Region(*r)), SolidPattern(*Bmp(dc), 0), 0x55);
    return true;
}

COLORREF SetPixel(HDC dc, int32_t x, int32_t y, COLORREF c) {
    if (!dc || !PtVisible(dc, x, y)) return CLR_INVALID;
    TPoint p = ToDevice(dc, x, y);
    BitmapImpl& b = *Bmp(dc);
    uint32_t raw = RgbToRaw(b, ColorRefToRgb(c));
    PutRaw(b, p.X, p.Y, raw);
    return RgbToColorRef(RawToRgb(b, raw));
}

COLORREF GetPixel(HDC dc, int32_t x, int32_t y) {
    if (!dc || !PtVisible(dc, x, y)) return CLR_INVALID;
    TPoint p = ToDevice(dc, x, y);
    const BitmapImpl& b = *Bmp(dc);
    return RgbToColorRef(RawToRgb(b, GetRaw(b, p.X, p.Y)));
}

bool FillRgn(HDC dc, HRGN rgn, HBRUSH brush) {
    if (!dc || !rgn || !brush) return false;
    Region r = ToDeviceRegion(dc, static_cast<RegionImpl*>(rgn)->rgn);
    FillDeviceRegion(dc, r, MakePattern(dc, static_cast<BrushImpl*>(brush), *Bmp(dc)), 0xF0);
    return true;
}

bool PaintRgn(HDC dc, HRGN rgn) {
    if (!dc || !rgn) return false;
    FillWithBrush(dc, ToDeviceRegion(dc, static_cast<RegionImpl*>(rgn)->rgn));
    return true;
}

bool InvertRgn(HDC dc, HRGN rgn) {
    if (!dc || !rgn) return false;
    FillDeviceRegion(dc, ToDeviceRegion(dc, static_cast<RegionImpl*>(rgn)->rgn), SolidPattern(*Bmp(dc), 0),
                     0x55);
    return true;
}

bool DrawEdge(HDC dc, RECT* rect, uint32_t edge, uint32_t flags) {
    if (!dc || !rect) return false;
    // Colours of the top-left and bottom-right sides of the outer and the inner line.
    struct Line {
        int32_t tl, br;
    };
    Line outer{-1, -1}, inner{-1, -1};
    if (edge & BDR_RAISEDOUTER) outer = {COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    if (edge & BDR_SUNKENOUTER) outer = {COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT};
    if (edge & BDR_RAISEDINNER) inner = {COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW};
    if (edge & BDR_SUNKENINNER) inner = {COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    if (flags & BF_FLAT) {
        if (outer.tl >= 0) outer = {COLOR_BTNSHADOW, COLOR_BTNSHADOW};
        if (inner.tl >= 0) inner = {COLOR_BTNFACE, COLOR_BTNFACE};
    }
    if (flags & BF_MONO) {
        if (outer.tl >= 0) outer = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
        if (inner.tl >= 0) inner = {COLOR_WINDOW, COLOR_WINDOW};
    }
    TRect r = *rect;
    for (const Line& line : {outer, inner}) {
        if (line.tl < 0) continue;
        for (uint32_t side : {BF_LEFT, BF_TOP, BF_RIGHT, BF_BOTTOM}) {
            if (!(flags & side) || IsEmptyRect(r)) continue;
            int32_t color = (side == BF_LEFT || side == BF_TOP) ? line.tl : line.br;
            FillDeviceRegion(dc, ToDeviceRegion(dc, EdgeLine(r, side)),
                             SolidPattern(*Bmp(dc), GetSysColor(color)), 0xF0);
        }
        if (flags & BF_LEFT) ++r.Left;
        if (flags & BF_TOP) ++r.Top;
        if (flags & BF_RIGHT) --r.Right;
        if (flags & BF_BOTTOM) --r.Bottom;
    }
    if ((flags & BF_MIDDLE) && !IsEmptyRect(r))
        FillDeviceRect(dc, ToDeviceRegion(dc, Region(r)).Box(),
                       SolidPattern(*Bmp(dc), GetSysColor(COLOR_BTNFACE)), 0xF0);
    if (flags & BF_ADJUST) *rect = r;
    return true;
}

bool DrawFocusRect(HDC dc, const RECT* r) {
    if (!dc || !r || IsEmptyRect(*r)) return false;
    // Every other pixel of the frame is inverted, so drawing it twice restores the picture.
    std::vector<TRect> dots;
    Region frame = Region::Combine(Region(*r), Region(Inset(*r, 1)), Region::Diff);
    for (const TRect& q : frame.Rects())
        for (int32_t y = q.Top; y < q.Bottom; ++y)
            for (int32_t x = q.Left; x < q.Right; ++x)
                if (((x + y) & 1) == 0) dots.push_back({x, y, x + 1, y + 1});
    FillDeviceRegion(dc, ToDeviceRegion(dc, Region::UnionOf(dots)), SolidPattern(*Bmp(dc), 0), 0x55);
    return true;
}
