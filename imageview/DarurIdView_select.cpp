// TDarurIdView selection: the animated polygons and their dashed outlines, the selection mask the
// polygons are fixed into, rectangles, points, circles, grips for resizing and moving, and the
// operations that read or fill the selected area.
#include <algorithm>
#include <cmath>

#include "imagecore/iedib.h"
#include "imagecore/iemask.h"
#include "imagecore/iepixel.h"
#include "imagecore/ieutils.h"
#include "imageview/DarurIdProc.h"
#include "imageview/DarurIdView.h"

// Returns true only for exactly four points whose edges alternate horizontal and vertical, with
// every edge of nonzero length. For example, (0,0),(5,0),(5,3),(0,3) runs horizontal, vertical,
// horizontal, vertical, so it passes. A square given by its diagonal corners alone fails because
// it has the wrong count.
bool _IsRectangle(const TPoint* Points, int32_t Count) {
    if (Count != 4) return false;
    auto horizontal = [](TPoint a, TPoint b) { return a.Y == b.Y && a.X != b.X; };
    auto vertical = [](TPoint a, TPoint b) { return a.X == b.X && a.Y != b.Y; };
    // h checks the pattern H,V,H,V and v checks V,H,V,H, so either starting direction is accepted.
    // The fourth edge wraps from point 3 back to point 0 through the % 4.
    bool h = true, v = true; // edges starting horizontal / starting vertical
    for (int32_t i = 0; i < 4; ++i) {
        const TPoint a = Points[i], b = Points[(i + 1) % 4];
        const bool even = i % 2 == 0;
        h = h && (even ? horizontal(a, b) : vertical(a, b));
        v = v && (even ? vertical(a, b) : horizontal(a, b));
    }
    return h || v;
}

// ---- polygon store --------------------------------------------------------------------------------

void TDarurIdView::RepaintSelection() {
    // While a paint lock is held this does nothing, so changes made in that time appear only at
    // the next paint.
    if (FLockPaint == 0) PaintNow();
}

// The view owns each polygon through FPolygons. The returned pointer stays valid until
// AnimPolygonDel erases it. Adding the first polygon enables the timer, whose ticks let
// OutlinePass advance the dash phases.
TIEAnimPoly* TDarurIdView::AnimPolygonNew(TColor Color1, TColor Color2, bool Animated, bool Sizeable) {
    auto poly = std::make_unique<TIEAnimPoly>();
    poly->Color1 = Color1;
    poly->Color2 = Color2;
    poly->Animated = Animated;
    poly->Sizeable = Sizeable;
    poly->Canvas = GetCanvas();
    FPolygons.push_back(std::move(poly));
    if (FPolygons.size() == 1) FTimer->SetEnabled(true);
    return FPolygons.back().get();
}

// A pointer the view does not hold is ignored. FSelPoly is reset when its polygon goes, and the
// timer stops once no polygons remain.
void TDarurIdView::AnimPolygonDel(TIEAnimPoly* Poly) {
    auto it =
        std::find_if(FPolygons.begin(), FPolygons.end(), [&](const auto& p) { return p.get() == Poly; });
    if (it == FPolygons.end()) return;
    if (Poly == FSelPoly) FSelPoly = nullptr;
    FPolygons.erase(it);
    if (FPolygons.empty()) FTimer->SetEnabled(false);
    RepaintSelection();
}

void TDarurIdView::AnimPolygonClear(TIEAnimPoly* Poly) {
    Poly->Poly.clear();
    RepaintSelection();
}

// Appends a point without repainting and keeps X1..Y2 as the bounding box of the non-separator
// points. The box is first set from the second point. For example, (10,20) then (4,30) gives X1=4,
// Y1=20, X2=10, Y2=30. Separator entries never change the box.
void TDarurIdView::AnimPolygonAddPtEx(TIEAnimPoly* Poly, int32_t x, int32_t y) {
    Poly->Poly.push_back({x, y});
    const int32_t count = Poly->GetPolyCount();
    if (x != IEPolygonSeparator) {
        if (count == 2 && Poly->Poly[0].X != IEPolygonSeparator) {
            Poly->X1 = std::min(Poly->Poly[0].X, x);
            Poly->Y1 = std::min(Poly->Poly[0].Y, y);
            Poly->X2 = std::max(Poly->Poly[0].X, x);
            Poly->Y2 = std::max(Poly->Poly[0].Y, y);
        } else if (count > 2) {
            Poly->X1 = std::min(Poly->X1, x);
            Poly->Y1 = std::min(Poly->Y1, y);
            Poly->X2 = std::max(Poly->X2, x);
            Poly->Y2 = std::max(Poly->Y2, y);
        }
    }
    // Any added point, separator included, marks the view as having a selection.
    FSel = true;
}

void TDarurIdView::AnimPolygonAddPt(TIEAnimPoly* Poly, int32_t x, int32_t y) {
    AnimPolygonAddPtEx(Poly, x, y);
    RepaintSelection();
}

void TDarurIdView::AnimPolygonAddBreak(TIEAnimPoly* Poly) {
    // Never stores two separators in a row. The separator's Y is unused; only X marks it.
    if (!Poly->Poly.empty() && Poly->Poly.back().X == IEPolygonSeparator) return;
    Poly->Poly.push_back({IEPolygonSeparator, 0});
}

// Removes the last sub-polygon together with the separator before it. marker.base() is one past
// the separator, so std::prev includes the separator. For example, A,B,|,C,D becomes A,B. With no
// separator the whole list is cleared.
void TDarurIdView::AnimPolygonRemoveLast(TIEAnimPoly* Poly) {
    auto& p = Poly->Poly;
    auto marker = std::find_if(p.rbegin(), p.rend(), [](TPoint q) { return q.X == IEPolygonSeparator; });
    if (marker == p.rend())
        p.clear();
    else
        p.erase(std::prev(marker.base()), p.end());
    RepaintSelection();
}

void TDarurIdView::AnimPolygonRemoveLastPoint(TIEAnimPoly* Poly) {
    auto& p = Poly->Poly;
    // Separators left at the end are dropped too, so the list never ends on a break. Unlike the
    // other editors, this does not repaint.
    if (!p.empty()) p.pop_back();
    while (!p.empty() && p.back().X == IEPolygonSeparator)
        p.pop_back();
}

void TDarurIdView::AnimPolygonMove(TIEAnimPoly* Poly, int32_t dx, int32_t dy, int32_t Width, int32_t Height) {
    if (dx == 0 && dy == 0) return;
    // The repaint comes before the coordinates change. Each point and each box edge is clamped on
    // its own to [0,Width] and [0,Height], so a shape pushed past a border is flattened against it
    // rather than stopped whole.
    RepaintSelection();
    Poly->X1 = std::clamp(Poly->X1 + dx, 0, Width);
    Poly->Y1 = std::clamp(Poly->Y1 + dy, 0, Height);
    Poly->X2 = std::clamp(Poly->X2 + dx, 0, Width);
    Poly->Y2 = std::clamp(Poly->Y2 + dy, 0, Height);
    for (TPoint& q : Poly->Poly)
        if (q.X != IEPolygonSeparator) {
            q.X = std::clamp(q.X + dx, 0, Width);
            q.Y = std::clamp(q.Y + dy, 0, Height);
        }
}

int32_t TDarurIdView::GetPolySelCount() const { return FSelPoly ? FSelPoly->GetPolyCount() : 0; }

TPoint* TDarurIdView::GetPolySelArray() {
    return FSelPoly && !FSelPoly->Poly.empty() ? FSelPoly->Poly.data() : nullptr;
}

TPoint TDarurIdView::GetPolySel(int32_t Index) const {
    // Out-of-range indexes, including any index when there is no selection polygon, yield (0,0).
    if (Index < 0 || Index >= GetPolySelCount()) return {0, 0};
    return FSelPoly->Poly[Index];
}

// ---- selection operations -------------------------------------------------------------------------

void TDarurIdView::ConvertSelCoords(int32_t& x, int32_t& y) const {
    // Screen coordinates are converted to bitmap pixels only when the selection base is the client
    // area. Otherwise callers already pass bitmap coordinates.
    if (FSelectionBase != iesbClientArea) return;
    x = XScr2Bmp(x);
    y = YScr2Bmp(y);
}

void TDarurIdView::SelectEx(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIESelOp Op, bool Square) {
    // A zero-width or zero-height request changes nothing and is checked before conversion.
    if (x1 == x2 || y1 == y2) return;
    ConvertSelCoords(x1, y1);
    ConvertSelCoords(x2, y2);
    FSel = true;
    // In add mode the new rectangle becomes another sub-polygon after a break. Every other
    // operation starts the outline afresh, and only replace also empties the mask.
    if (Op == iespAdd && FSelPoly->GetPolyCount() > 0)
        AnimPolygonAddBreak(FSelPoly);
    else
        AnimPolygonClear(FSelPoly);
    if (Op == iespReplace) FSelectionMask->Empty();
    // Forces the height to equal the width, keeping the sign of x2-x1. For example, x1=10, x2=40,
    // y1=5 gives y2=35.
    if (Square) y2 = x2 + y1 - x1;
    const int32_t w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
    // The std::max with 0 keeps the clamp range valid for an empty bitmap, where w-1 would be
    // negative.
    x1 = std::clamp(x1, 0, std::max(w - 1, 0));
    x2 = std::clamp(x2, 0, std::max(w - 1, 0));
    y1 = std::clamp(y1, 0, std::max(h - 1, 0));
    y2 = std::clamp(y2, 0, std::max(h - 1, 0));
    OrdCor(x1, y1, x2, y2);
    // The inclusive pixel range is turned into an outline along pixel edges. Pixels 10..40 give
    // corners at 10 and 41, which GetSelX2 later turns back into 40.
    ++x2;
    ++y2;
    AnimPolygonAddPtEx(FSelPoly, x1, y1);
    AnimPolygonAddPtEx(FSelPoly, x2, y1);
    AnimPolygonAddPtEx(FSelPoly, x2, y2);
    AnimPolygonAddPtEx(FSelPoly, x1, y2);
    ShowSelectionEx(true);
}

void TDarurIdView::Select(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TIESelOp Op) {
    SelectEx(x1, y1, x2, y2, Op, false);
    // After the mask is emptied for a replace, EndSelect rasterizes the polygon into it.
    if (Op == iespReplace) FSelectionMask->Empty();
    EndSelect();
    FFrameStale = true;
    PaintNow();
}

void TDarurIdView::EndSelect() {
    // Fixes every sub-polygon of the outline into the mask with value 1. If that leaves the mask
    // empty, the selection flag and outline are dropped, so a degenerate shape leaves no
    // selection.
    FSelectionMask->DrawPolygon(1, FSelPoly->Poly.data(), FSelPoly->GetPolyCount());
    if (FSelectionMask->IsEmpty()) {
        FSel = false;
        AnimPolygonClear(FSelPoly);
    }
}

void TDarurIdView::AddSelPointEx(int32_t x, int32_t y) {
    ConvertSelCoords(x, y);
    // Clamped to the full width and height rather than width-1, because outline points lie on
    // pixel edges.
    x = std::clamp(x, 0, FBitmap->GetWidth());
    y = std::clamp(y, 0, FBitmap->GetHeight());
    AnimPolygonAddPt(FSelPoly, x, y);
    FSelPoly->Visible = true;
}

void TDarurIdView::AddSelPoint(int32_t x, int32_t y) {
    AddSelPointEx(x, y);
    // Once there are more than two entries, the mask is rebuilt from scratch from the whole
    // polygon, so it follows the shape as it grows.
    if (FSelPoly->GetPolyCount() > 2) {
        FSelectionMask->Empty();
        EndSelect();
    }
    FFrameStale = true;
    PaintNow();
}

void TDarurIdView::AddSelBreakEx() {
    // A break is added only after existing points, so an empty outline never starts with one.
    if (FSelPoly->GetPolyCount() > 0) AnimPolygonAddBreak(FSelPoly);
}

void TDarurIdView::AddSelBreak() { AddSelBreakEx(); }

void TDarurIdView::DeSelect() {
    if (FSel) {
        FSel = false;
        HideSelectionEx(true);
    }
    AnimPolygonClear(FSelPoly);
    FSelectionMask->Empty();
    // Every interactive mode is ended, and -1 marks no grip being resized or moved.
    FPolySelecting = FLassoSelecting = FRectSelecting = FCircleSelecting = false;
    FRectResizing = FRectMoving = -1;
    SetControlCursor(FCursor);
}

void TDarurIdView::InvertSelection() {
    // The old outline no longer describes the inverted mask, so it is cleared. Visible stays set
    // so OutlinePass draws the mask's own outline instead.
    AnimPolygonClear(FSelPoly);
    FSelPoly->Visible = true;
    FSelectionMask->Negative();
    FFrameStale = true;
    PaintNow();
}

void TDarurIdView::ShowSelectionEx(bool Redraw) {
    FSelPoly->Visible = true;
    if (Redraw) OutlinePass(this, true);
}

void TDarurIdView::HideSelectionEx(bool Repaint) {
    FSelPoly->Visible = false;
    if (Repaint && FLockPaint == 0) PaintNow();
}

bool TDarurIdView::GetVisibleSelection() const { return FSelPoly && FSelPoly->Visible; }

void TDarurIdView::SetVisibleSelection(bool Value) {
    if (Value)
        ShowSelectionEx(true);
    else
        HideSelectionEx(true);
    Update();
}

int32_t TDarurIdView::GetSelX1() const {
    // While a shape is being drawn or resized the mask is not updated yet, so the bounds come from
    // the outline. The X2 and Y2 getters subtract 1 to turn an edge coordinate back into the last
    // pixel, matching the mask's inclusive bounds.
    return DrawingShape() || FRectResizing >= 0 ? FSelPoly->X1 : FSelectionMask->GetX1();
}
int32_t TDarurIdView::GetSelY1() const {
    return DrawingShape() || FRectResizing >= 0 ? FSelPoly->Y1 : FSelectionMask->GetY1();
}
int32_t TDarurIdView::GetSelX2() const {
    return DrawingShape() || FRectResizing >= 0 ? FSelPoly->X2 - 1 : FSelectionMask->GetX2();
}
int32_t TDarurIdView::GetSelY2() const {
    return DrawingShape() || FRectResizing >= 0 ? FSelPoly->Y2 - 1 : FSelectionMask->GetY2();
}

bool TDarurIdView::IsPointInsideSelection(int32_t x, int32_t y) {
    ConvertSelCoords(x, y);
    return FSelectionMask->IsPointInside(x, y);
}

void TDarurIdView::ZoomSelection() {
    if (!FSel) return;
    const int32_t x1 = GetSelX1(), y1 = GetSelY1();
    const int32_t w = GetSelX2() - x1 + 1, h = GetSelY2() - y1 + 1;
    // Nothing happens for a selection starting left of or above the bitmap, or one pixel or less
    // thick.
    if (x1 < 0 || y1 < 0 || w <= 1 || h <= 1) return;
    LockPaint();
    // DeSelect runs first, so zooming to a selection also ends it.
    DeSelect();
    // The zoom percent fits both dimensions. For example, an 800x600 control and a 200x100
    // selection give min(600, 400) = 400%.
    SetZoom(std::min(GetHeight() / (h / 100.0), GetWidth() / (w / 100.0)));
    const double z = FZoom / 100;
    // The view origin centres the zoomed selection. For example, x1=50 at 400% is 200, and an
    // 800-wide client minus 800 zoomed pixels adds no margin, so ViewX is 200.
    SetViewXY(int32_t(Trunc(x1 * z)) - (GetClientWidth() - int32_t(Trunc(w * z))) / 2,
              int32_t(Trunc(y1 * z)) - (GetClientHeight() - int32_t(Trunc(h * z))) / 2);
    UnLockPaint();
}

// The wand routines read only pixels inside the picture: a seed outside it selects nothing.
void TDarurIdView::SelectMagicWand(int32_t x, int32_t y, TIESelOp Op) {
    ConvertSelCoords(x, y);
    const int32_t w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    // The exclusive and global modes write straight into the mask, while the inclusive mode
    // returns outline points that are fixed into the mask by EndSelect.
    switch (FMWMode) {
    case iewExclusive:
    case iewGlobal:
        if (Op == iespReplace) {
            AnimPolygonClear(FSelPoly);
            FSelectionMask->Empty();
        }
        if (FMWMode == iewExclusive)
            _MakeMagicWandPointsEx(FBitmap.get(), x, y, FMWDilate, FMWTolerance, FSelectionMask.get());
        else
            _MakeMagicWandPointsEx2(FBitmap.get(), x, y, FMWTolerance, FSelectionMask.get());
        // In these modes the selection flag follows the mask, so a wand that adds nothing in
        // replace mode leaves no selection.
        FSel = !FSelectionMask->IsEmpty();
        ShowSelectionEx(true);
        break;
    case iewInclusive: {
        int32_t count = 0;
        std::vector<TPoint> points =
            _MakeMagicWandPoints(FBitmap.get(), x, y, FMWDilate, FMWTolerance, count);
        // An empty result leaves the current selection untouched.
        if (count <= 0) break;
        FSel = true;
        if (Op == iespAdd && FSelPoly->GetPolyCount() > 0) {
            AnimPolygonAddBreak(FSelPoly);
        } else {
            AnimPolygonClear(FSelPoly);
            FSelectionMask->Empty();
        }
        for (int32_t i = 0; i < count; ++i)
            AnimPolygonAddPtEx(FSelPoly, std::clamp(points[i].X, 0, w), std::clamp(points[i].Y, 0, h));
        if (Op == iespReplace) FSelectionMask->Empty();
        EndSelect();
        ShowSelectionEx(true);
        break;
    }
    }
    FFrameStale = true;
    PaintNow();
}

namespace {

// The grip that a resize continues with once the box has turned over.
int32_t FlipGrip(int32_t Grip, bool Horizontal, bool Vertical) {
    // Grips 0-3 are the outline's four points in order and 4-7 its left, right, top and bottom
    // edges, as GetResizingGrip numbers them. kH swaps each left grip with its right partner and
    // kV each top grip with its bottom one. For example, grip 0 dragged past the right edge
    // becomes grip 1.
    static constexpr int32_t kH[8] = {1, 0, 3, 2, 5, 4, 6, 7};
    static constexpr int32_t kV[8] = {3, 2, 1, 0, 4, 5, 7, 6};
    if (Grip < 0 || Grip > 7) return Grip;
    if (Horizontal) Grip = kH[Grip];
    if (Vertical) Grip = kV[Grip];
    return Grip;
}

} // namespace

int32_t TDarurIdView::SelectResizeEx(int32_t Grip, int32_t x, int32_t y, bool KeepAspect) {
    // Only a plain four-point rectangle can be resized. Anything else returns the grip unchanged.
    // Input is always screen coordinates here.
    if (!_IsRectangle(FSelPoly->Poly.data(), FSelPoly->GetPolyCount())) return Grip;
    x = XScr2Bmp(x);
    y = YScr2Bmp(y);
    if (KeepAspect) {
        const int32_t X1 = FOldSelX1, Y1 = FOldSelY1, X2 = FOldSelX2, Y2 = FOldSelY2;
        const int32_t w = X2 - X1 + 1, h = Y2 - Y1 + 1;
        if (h == 0) return Grip;
        // f is the width-to-height ratio of the rectangle saved when the resize began. Corner
        // grips take y from x along that ratio, and edge grips are turned into corner grips 0 or
        // 2. For example, for an old box of 0..99 by 0..49 (f=2) dragged by grip 2 to x=199, y =
        // -1 + 200/2 = 99, giving 200x100.
        const double f = double(w) / h;
        switch (Grip) {
        case 0:
            y = int32_t(Round(Y2 + 1 + (x - X2 - 1) / f));
            break;
        case 1:
            y = int32_t(Round(Y2 + (X1 - x - 1) / f));
            break;
        case 2:
            y = int32_t(Round(Y1 - 1 + (x - X1 + 1) / f));
            break;
        case 3:
            y = int32_t(Round(Y1 + 1 + (X2 - x + 1) / f));
            break;
        case 4:
            y = int32_t(Round(Y2 + 1 + (x - X2 - 1) / f)), Grip = 0;
            break;
        case 5:
            y = int32_t(Round(Y1 - 1 + (x - X1 + 1) / f)), Grip = 2;
            break;
        case 6:
            x = int32_t(Round(f * y - f * Y2 - f + X2 + 1)), Grip = 0;
            break;
        case 7:
            x = int32_t(Round(f + f * y - f * Y1 + X1 - 1)), Grip = 2;
            break;
        }
    }
    // Right and bottom grips move edges that lie one past the last pixel, hence the +1.
    if (Grip == 1 || Grip == 2 || Grip == 5) ++x;
    if (Grip == 2 || Grip == 3 || Grip == 7) ++y;
    int32_t X1 = FSelPoly->X1, Y1 = FSelPoly->Y1, X2 = FSelPoly->X2, Y2 = FSelPoly->Y2;
    // If the cursor lands on the opposite edge, the moved edge is shifted one pixel past it, so
    // the box never reaches zero size.
    if (Grip == 0 || Grip == 3 || Grip == 4) X1 = x == X2 ? x - 1 : x;
    if (Grip == 1 || Grip == 2 || Grip == 5) X2 = x == X1 ? x + 1 : x;
    if (Grip == 0 || Grip == 1 || Grip == 6) Y1 = y == Y2 ? y - 1 : y;
    if (Grip == 2 || Grip == 3 || Grip == 7) Y2 = y == Y1 ? y + 1 : y;
    // Turning over is detected before the corners are reordered, and the returned grip lets the
    // caller carry on dragging the matching handle.
    Grip = FlipGrip(Grip, X2 < X1, Y2 < Y1);
    AnimPolygonClear(FSelPoly);
    const int32_t w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
    OrdCor(X1, Y1, X2, Y2);
    // Clamping may collapse the box against a border, so the corners are ordered again afterwards.
    X1 = std::clamp(X1, 0, w);
    X2 = std::clamp(X2, 0, w);
    Y1 = std::clamp(Y1, 0, h);
    Y2 = std::clamp(Y2, 0, h);
    OrdCor(X1, Y1, X2, Y2);
    AnimPolygonAddPtEx(FSelPoly, X1, Y1);
    AnimPolygonAddPtEx(FSelPoly, X2, Y1);
    AnimPolygonAddPtEx(FSelPoly, X2, Y2);
    AnimPolygonAddPtEx(FSelPoly, X1, Y2);
    ShowSelectionEx(true);
    return Grip;
}

int32_t TDarurIdView::SelectMoveEx(int32_t Grip, int32_t dx, int32_t dy) {
    // The mask is translated before the zero check, so it is always called. The outline moves and
    // is redrawn only for a nonzero offset.
    FSelectionMask->TranslateBitmap(dx, dy, FSelectionOptions.contains(iesoCutBorders));
    if (dx == 0 && dy == 0) return Grip;
    AnimPolygonMove(FSelPoly, dx, dy, FBitmap->GetWidth(), FBitmap->GetHeight());
    OutlinePass(this, true);
    return Grip;
}

int32_t TDarurIdView::GetResizingGrip(int32_t x, int32_t y) {
    // Grips exist only on a visible, sizeable, four-point rectangle, and not while a new rectangle
    // is being dragged out.
    if (!FSelPoly->Visible || !FSelPoly->Sizeable || FRectSelecting ||
        !_IsRectangle(FSelPoly->Poly.data(), FSelPoly->GetPolyCount()))
        return -1;
    const int32_t g = FGripSize;
    // Corners are tested first, within FGripSize screen pixels in each direction, so they win over
    // the edges that meet there.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t sx = XBmp2Scr(FSelPoly->Poly[i].X), sy = YBmp2Scr(FSelPoly->Poly[i].Y);
        if (_InRect(x, y, sx - g, sy - g, sx + g, sy + g)) return i;
    }
    const int32_t left = XBmp2Scr(FSelPoly->X1), right = XBmp2Scr(FSelPoly->X2);
    const int32_t top = YBmp2Scr(FSelPoly->Y1), bottom = YBmp2Scr(FSelPoly->Y2);
    // An edge is hit within less than 3 screen pixels, tested in the order left, right, top,
    // bottom.
    if (_DistPoint2Seg(x, y, left, top, left, bottom) < 3) return 4;
    if (_DistPoint2Seg(x, y, right, top, right, bottom) < 3) return 5;
    if (_DistPoint2Seg(x, y, left, top, right, top) < 3) return 6;
    if (_DistPoint2Seg(x, y, left, bottom, right, bottom) < 3) return 7;
    return -1;
}

int32_t TDarurIdView::GetMovingGrip(int32_t x, int32_t y) {
    // Returns grip 0 when the point is inside a non-empty mask, no shape is being drawn, and
    // moving is allowed; otherwise it returns -1.
    if (FSelectionMask->IsEmpty() || DrawingShape()) return -1;
    if (!FSelectionMask->IsPointInside(XScr2Bmp(x), YScr2Bmp(y))) return -1;
    return FSelectionOptions.contains(iesoMoveable) ? 0 : -1;
}

void TDarurIdView::CopySelectionToBitmap(TBitmap* Bitmap) {
    if (FSelectionMask->IsEmpty()) return;
    Bitmap->SetPixelFormat(FBitmap->GetPixelFormat());
    // The target takes the mask's inclusive bounding box. For example, X1=10 and X2=19 give a
    // width of 10.
    Bitmap->SetSize(FSelectionMask->GetX2() - FSelectionMask->GetX1() + 1,
                    FSelectionMask->GetY2() - FSelectionMask->GetY1() + 1);
    FSelectionMask->CopyBitmap(Bitmap, FBitmap.get(), true, false);
}

void TDarurIdView::AssignSelTo(TObject* Target) {
    auto copyTo = [&](TBitmap* b) {
        if (FSelectionMask->IsEmpty()) {
            // With no selection the whole picture is copied. When the target is the view's own
            // bitmap there is nothing to do.
            if (b != FBitmap.get()) IECopyBitmap(FBitmap.get(), b);
        } else if (b != FBitmap.get()) {
            CopySelectionToBitmap(b);
        } else {
            // Both copies size their target before reading the picture, which must not be that target.
            TBitmap selection;
            CopySelectionToBitmap(&selection);
            IECopyBitmap(&selection, b);
        }
    };
    // The view's own bitmap is the view: its selection mask must follow the picture's new size.
    if (Target == FBitmap.get()) Target = this;
    // A view target gets the picture along with this view's background and DPI, then is refreshed.
    if (auto* view = dynamic_cast<TDarurIdView*>(Target)) {
        copyTo(view->GetFBitmap());
        view->FBackground = FBackground;
        view->SetDPI(GetDpiX(), GetDpiY());
        view->Update();
        view->ImageChange();
        return;
    }
    auto* bitmap = dynamic_cast<TBitmap*>(Target);
    // For an image control the picture's bitmap is filled. Targets of other types are ignored.
    if (auto* image = dynamic_cast<TImage*>(Target)) bitmap = image->GetPicture()->GetBitmap();
    if (!bitmap) return;
    copyTo(bitmap);
    // Marked modified so that whoever shows the bitmap (an image control's picture) repaints it.
    bitmap->SetModified(true);
}

void TDarurIdView::SetSelectedPixelsColor(TRGB Color) {
    // Only 24-bit pictures are recoloured: every pixel of the mask's bounding box whose mask value
    // is nonzero gets Color. The view is updated either way.
    if (FBitmap->GetPixelFormat() == pf24bit && !FSelectionMask->IsEmpty())
        for (int32_t y = FSelectionMask->GetY1(); y <= FSelectionMask->GetY2(); ++y) {
            auto* row = static_cast<TRGB*>(FBitmap->GetScanLine(y));
            for (int32_t x = FSelectionMask->GetX1(); x <= FSelectionMask->GetX2(); ++x)
                if (FSelectionMask->GetPixel(x, y)) row[x] = Color;
        }
    Update();
}

void TDarurIdView::CopyFromPolygon(TBitmap* Source, const TPoint* Points, int32_t Count, TPoint Position) {
    // Writes into the view's picture, so the view is updated. CopyToPolygon below only reads it
    // and does not update.
    _CopyPolygonToPoint(Source, Points, Count, FBitmap.get(), Position);
    Update();
}

void TDarurIdView::CopyToPolygon(TBitmap* Dest, const TPoint* Points, int32_t Count, TPoint Position) {
    _CopyPointToPolygon(FBitmap.get(), Points, Count, Dest, Position);
}

void TDarurIdView::SetSelectionOptions(TIESelectionOptions Value) {
    FSelectionOptions = Value;
    // The options are mirrored onto the selection outline, which OutlinePass reads directly.
    FSelPoly->Animated = Value.contains(iesoAnimated);
    FSelPoly->Sizeable = Value.contains(iesoSizeable);
    Update();
}

void TDarurIdView::SetSelColor1(TColor Value) {
    FSelColor1 = Value;
    // The stored colour is used for the mask outline and the polygon's colour for its dashed
    // lines, so both are set.
    FSelPoly->Color1 = Value;
}

void TDarurIdView::SetSelColor2(TColor Value) {
    FSelColor2 = Value;
    FSelPoly->Color2 = Value;
}

void TDarurIdView::SetSelectionGripStyle(TColor PenColor, TColor BrushColor, TBrushStyle BrushStyle,
                                         int32_t Size, bool ExtendedGrips) {
    // These values are only stored and take effect when DrawGrips next runs.
    FGripColor1 = PenColor;
    FGripColor2 = BrushColor;
    FGripBrushStyle = BrushStyle;
    FGripSize = Size;
    FExtendedGrips = ExtendedGrips;
}

// Circle outline around (cx, cy) in bitmap pixels, at least three points.
void TDarurIdView::AddCirclePoints(int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
    const double twoPi = 2 * M_PI;
    // Places about one point per four pixels of the smaller radius's circumference, with a minimum
    // of three. For example, rx=ry=20 gives trunc(125.66)/4 = 31 points. The points are appended
    // without clearing or repainting.
    const int32_t n = std::max(int32_t(Trunc(twoPi * std::min(rx, ry))) / 4, 3);
    const int32_t w = FBitmap->GetWidth(), h = FBitmap->GetHeight();
    for (int32_t k = 0; k < n; ++k) {
        const double a = twoPi * k / n;
        // Points are clamped to the pixel-edge range, so a circle crossing a border is flattened
        // there.
        AnimPolygonAddPtEx(FSelPoly, std::clamp(int32_t(Trunc(std::cos(a) * rx + cx)), 0, w),
                           std::clamp(int32_t(Trunc(std::sin(a) * ry + cy)), 0, h));
    }
}

// ---- outline pass ---------------------------------------------------------------------------------

void TDarurIdView::OutlinePass(TObject* Sender, bool Immediate) {
    // Nothing is drawn or counted down until the view has a parent window.
    if (!HasParentWindow()) return;
    // c converts zoomed pixels back to bitmap pixels, so ox and oy are the scroll offset in bitmap
    // units, used later by the polygon-to-screen mapping.
    const double c = FZoomedWidth != 0 ? double(FBitmap->GetWidth()) / FZoomedWidth : 1;
    const int32_t ox = int32_t(Round(-FViewX * c)), oy = int32_t(Round(-FViewY * c));
    const bool mouseBusy = DrawingShape() || FRectResizing >= 0 || FRectMoving >= 0;
    bool drew = false, animated = false;
    for (const auto& owned : FPolygons) {
        TIEAnimPoly* poly = owned.get();
        animated = animated || poly->Animated;
        if (!poly->Visible) continue;
        // Dash phases and the mask outline's march advance only on timer ticks, and not during a
        // mouse operation, so the dashes stand still while dragging.
        if (poly->Animated && !mouseBusy && Sender == FTimer) {
            poly->Phase = (poly->Phase + 1) % 6;
            ++FMarchingCount;
        }
        if (FLockPaint > 0 || !poly->Canvas) continue;
        // Immediate redraws skip canvases that are locked for painting. Timer passes do not check
        // the lock.
        if (Immediate && poly->Canvas->GetLockCount() > 0) continue;
        // A fixed selection is drawn from the mask, and only after any pending display delay has
        // run out. While a shape is drawn or resized, the outline's own points are drawn instead.
        if (poly == FSelPoly && !FSelectionMask->IsEmpty() && !DrawingShape() && FRectResizing < 0) {
            if (FDelayDisplaySel <= 0) {
                FSelectionMask->DrawOutline(poly->Canvas, FOffsetX, FOffsetY, FDstWidth, FDstHeight, FSrcX,
                                            FSrcY, FSrcWidth, FSrcHeight, FMarchingCount, FSelColor1,
                                            FSelColor2);
                drew = true;
            }
        } else if (poly->GetPolyCount() > 0) {
            DrawPolygonLines(poly, ox, oy);
            drew = true;
        }
        if (poly->Sizeable && !FRectSelecting && _IsRectangle(poly->Poly.data(), poly->GetPolyCount())) {
            DrawGrips(poly, ox, oy);
            drew = true;
        }
    }
    // The timer keeps running while any polygon is animated, including hidden ones, or while
    // either delay counter is nonzero.
    FTimer->SetEnabled(!(FDelayTimer == 0 && FDelayDisplaySel == 0 && !animated));
    if (drew && Immediate) ShowSurface();
    // FDelayTimer counts down once per pass and triggers a full update when it reaches zero.
    if (FDelayTimer > 0 && --FDelayTimer == 0) Update();
    if (FDelayDisplaySel > 0) --FDelayDisplaySel;
}

// Dashes of three pixels in each colour, running on from one segment to the next; a break marker closes
// its sub-polygon, and so does the end, except while a polygon is still being drawn.
void TDarurIdView::DrawPolygonLines(TIEAnimPoly* Poly, int32_t ox, int32_t oy) {
    HDC dc = Poly->Canvas->GetHandle();
    const COLORREF c1 = ColorToRGB(Poly->Color1), c2 = ColorToRGB(Poly->Color2);
    auto screen = [&](TPoint p) {
        return TPoint{int32_t(Round((p.X + ox) * FZZ + FOffsetX)),
                      int32_t(Round((p.Y + oy) * FZZ + FOffsetY))};
    };
    // Starting the dash counter at the phase shifts the pattern one pixel per tick. Counter values
    // 0-2 use Color1 and 3-5 use Color2.
    Poly->DashCounter = Poly->Phase;
    auto segment = [&](TPoint a, TPoint b) {
        // Bresenham's walk from a to b, the end point left out as a line DDA leaves it.
        int32_t x = a.X, y = a.Y;
        // dy is kept negative so a single error term handles both axes. Each step moves x, y or
        // both depending on 2*err.
        const int32_t dx = std::abs(b.X - a.X), dy = -std::abs(b.Y - a.Y);
        const int32_t sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
        int32_t err = dx + dy;
        // The end point is left out, so the next segment starts on it and each vertex is coloured
        // once.
        while (x != b.X || y != b.Y) {
            SetPixel(dc, x, y, Poly->DashCounter < 3 ? c1 : c2);
            Poly->DashCounter = (Poly->DashCounter + 1) % 6;
            const int32_t e2 = 2 * err;
            if (e2 >= dy) err += dy, x += sx;
            if (e2 <= dx) err += dx, y += sy;
        }
    };
    const TPoint* end = Poly->Poly.data() + Poly->Poly.size();
    // The selection outline still being placed point by point is not closed back to its first
    // point.
    const bool drawing = FPolySelecting && Poly == FSelPoly;
    IEForEachPolygon(Poly->Poly.data(), Poly->GetPolyCount(), [&](const TPoint* q, int32_t n) {
        for (int32_t i = 0; i + 1 < n; ++i)
            segment(screen(q[i]), screen(q[i + 1]));
        // Only the last sub-polygon stays open while drawing. Earlier ones, ended by breaks, are
        // closed.
        if (!(drawing && q + n == end)) segment(screen(q[n - 1]), screen(q[0]));
    });
}

void TDarurIdView::DrawGrips(TIEAnimPoly* Poly, int32_t ox, int32_t oy) {
    TCanvas* c = Poly->Canvas;
    c->GetPen()->SetColor(FGripColor1);
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetMode(pmCopy);
    c->GetBrush()->SetColor(FGripColor2);
    c->GetBrush()->SetStyle(FGripBrushStyle);
    // g is half the grip size, so each grip square is 2g screen pixels across, centred on its
    // point.
    const int32_t g = FGripSize;
    auto grip = [&](int32_t sx, int32_t sy) { c->Rectangle(sx - g, sy - g, sx + g, sy + g); };
    auto sx = [&](int32_t x) { return int32_t(Trunc((x + ox) * FZZ + FOffsetX)); };
    auto sy = [&](int32_t y) { return int32_t(Trunc((y + oy) * FZZ + FOffsetY)); };
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
    for (const TPoint& p : Poly->Poly) {
        const int32_t x = sx(p.X), y = sy(p.Y);
        grip(x, y);
        // The screen bounding box of the points gives the extended grips their edge midpoints.
        x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
    if (!FExtendedGrips) return;
    // Extended grips sit at the midpoints of the box's top, left, right and bottom edges.
    const int32_t mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    grip(mx, y1);
    grip(x1, my);
    grip(x2, my);
    grip(mx, y2);
}
