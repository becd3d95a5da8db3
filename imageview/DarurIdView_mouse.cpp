// TDarurIdView mouse, wheel and keyboard: the interaction modes and their exclusivity, zoom steps by
// click, drag scrolling, drawing and changing selections, automatic scrolling past the picture's
// edge, the wheel and the keys the view claims.
#include <algorithm>
#include <cstdlib>

#include "imagecore/iemask.h"
#include "imagecore/ieutils.h"
#include "imageview/DarurIdView.h"
#include "platform/vcl/Forms.h"

namespace {

// Zoom percentages for click zooming below 100 %. From 100 % up, ZoomClick moves in steps of 100
// instead.
constexpr double kZoomSteps[] = {2, 5, 10, 25, 33, 50, 75, 100};

// The modes in which hovering over the selection changes the cursor to show its grips (see
// MouseMoveWithoutCapture).
const TIEMouseInteract kSelectionItems{miSelect,     miSelectPolygon,   miSelectCircle,
                                       miSelectZoom, miSelectMagicWand, miSelectLasso};

// First step greater than Zoom, e.g. 40 gives 50. At 100 or more there is none and Zoom comes back
// unchanged.
double ZoomStepAbove(double Zoom) {
    for (double z : kZoomSteps)
        if (z > Zoom) return z;
    return Zoom;
}

// Last step smaller than Zoom, e.g. 40 gives 33 and 150 gives 100. At 2 or less the result stays
// 2.
double ZoomStepBelow(double Zoom) {
    double below = 2;
    for (double z : kZoomSteps)
        if (z < Zoom) below = z;
    return below;
}

} // namespace

void TDarurIdView::SetMouseInteract(TIEMouseInteract Value) {
    if (Value == FMouseInteract) return;
    // A polygon still being drawn is ended before the mode changes: its last point is removed, the
    // mask is emptied and EndSelect is run.
    if (FPolySelecting && FMouseInteract.contains(miSelectPolygon)) {
        AnimPolygonRemoveLastPoint(FSelPoly);
        FSelectionMask->Empty();
        EndSelect();
        FPolySelecting = false;
        Invalidate();
    }
    // Only the newly added modes decide, checked in this order; `*` keeps the intersection and `-`
    // removes. Example: going from {miZoom} to {miZoom, miSelect, miScroll} adds miSelect and
    // miScroll, and miScroll wins, leaving {miZoom, miScroll}. Polygon and magic wand stand alone,
    // and adding miZoom drops both of them.
    const TIEMouseInteract added = Value - FMouseInteract;
    if (added.contains(miScroll))
        Value = Value * TIEMouseInteract{miZoom, miScroll};
    else if (added.contains(miSelect))
        Value = Value * TIEMouseInteract{miZoom, miSelect};
    else if (added.contains(miSelectPolygon))
        Value = {miSelectPolygon};
    else if (added.contains(miSelectCircle))
        Value = Value * TIEMouseInteract{miZoom, miSelectCircle};
    else if (added.contains(miSelectLasso))
        Value = Value * TIEMouseInteract{miZoom, miSelectLasso};
    else if (added.contains(miSelectZoom))
        Value = Value * TIEMouseInteract{miZoom, miSelectZoom};
    else if (added.contains(miZoom))
        Value = Value - TIEMouseInteract{miSelectPolygon, miSelectMagicWand};
    else if (added.contains(miSelectMagicWand))
        Value = {miSelectMagicWand};
    FMouseInteract = Value;
}

void TDarurIdView::SetCursor(TCursor Value) {
    // FCursor is the cursor MouseMoveWithoutCapture returns to when the mouse is over no grip.
    FCursor = Value;
    SetControlCursor(Value);
}

void TDarurIdView::SaveCursor(TCursor Value) {
    // The screen cursor overrides every control's cursor until RestoreCursor. There is one slot,
    // so a second SaveCursor before a restore loses the first saved cursor.
    FSavedCursor = Screen->GetCursor();
    Screen->SetCursor(Value);
}

void TDarurIdView::RestoreCursor() { Screen->SetCursor(FSavedCursor); }

void TDarurIdView::SubMouseMoveScroll(int32_t dx, int32_t dy) {
    // After the view scrolls by (dx, dy), the stored positions are shifted the other way so they
    // stay on the same picture point.
    FRubberBandX -= dx;
    FRubberBandY -= dy;
    FLastMouseMoveX -= dx;
    FLastMouseMoveY -= dy;
}

// While the mouse is held beyond the shown picture, the view moves toward it until the picture's
// edge is reached.
bool TDarurIdView::MouseMoveScroll() {
    bool scrolled = false;
    // Each pass rereads the cursor and measures how far it lies outside the shown area. A point 5
    // pixels left of FOffsetX gives dx = -5. The view scrolls by that amount and the pass repeats.
    for (;;) {
        TPoint p;
        GetCursorPos(&p);
        p = ScreenToClient(p);
        const int32_t right = FOffsetX + FVisibleWidth - 1, bottom = FOffsetY + FVisibleHeight - 1;
        const int32_t dx = p.X < FOffsetX ? p.X - FOffsetX : p.X > right ? p.X - right : 0;
        const int32_t dy = p.Y < FOffsetY ? p.Y - FOffsetY : p.Y > bottom ? p.Y - bottom : 0;
        if (dx == 0 && dy == 0) break;
        const int32_t ox = FViewX, oy = FViewY;
        SetViewXY(FViewX + dx, FViewY + dy);
        // SetViewXY could not move, for example at the picture's edge, so the loop would never end
        // without this stop.
        if (FViewX == ox && FViewY == oy) break;
        scrolled = true;
        // The press point moves by the distance the view actually scrolled, which can be less than
        // dx or dy when SetViewXY clamps.
        FMouseDownX += ox - FViewX;
        FMouseDownY += oy - FViewY;
        SubMouseMoveScroll(dx, dy);
    }
    return scrolled;
}

void TDarurIdView::ClampToImage(int32_t& X, int32_t& Y) const {
    // The upper bound is one past the last shown pixel, so a point on the far edge can be reached.
    X = std::clamp(X, FOffsetX, FOffsetX + FVisibleWidth);
    Y = std::clamp(Y, FOffsetY, FOffsetY + FVisibleHeight);
}

// Snaps (X, Y) to the horizontal, vertical or diagonal line through the polygon's last point.
void TDarurIdView::SnapToLastPoint(int32_t& X, int32_t& Y) const {
    // There is nothing to snap to when the polygon is empty or its last entry is a separator
    // between polygons.
    if (FSelPoly->Poly.empty() || FSelPoly->Poly.back().X == IEPolygonSeparator) return;
    const TPoint last = FSelPoly->Poly.back();
    // The last point is turned into client terms by adding the offset and taking away the view
    // origin before _CastPolySelCC adjusts X and Y.
    _CastPolySelCC(last.X + FOffsetX - FViewX, last.Y + FOffsetY - FViewY, X, Y);
}

// The rubber band of a polygon drawn click by click, inverted so that drawing it twice erases it.
void TDarurIdView::PolyDraw1() {
    // A lasso has no rubber band, and a separator as the last entry has no point to draw from.
    if (!FPolySelecting || FLassoSelecting || FSelPoly->Poly.empty()) return;
    const TPoint last = FSelPoly->Poly.back();
    if (last.X == IEPolygonSeparator) return;
    TCanvas* c = GetCanvas();
    c->GetPen()->SetMode(pmNot);
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetWidth(1);
    c->MoveTo(FRubberBandX, FRubberBandY);
    c->LineTo(XBmp2Scr(last.X), YBmp2Scr(last.Y));
    // The pen is set back to pmCopy so later drawing on the shared canvas is not inverted.
    c->GetPen()->SetMode(pmCopy);
}

void TDarurIdView::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TIEView::MouseDown(Button, Shift, X, Y);
    if (HandleAllocated() && CanFocus() && !Focused()) SetFocus();
    // Buttons other than the left one matter only in zoom mode, where a right click zooms out.
    // Only the left button captures a drag.
    if (Button != mbLeft && !FMouseInteract.contains(miZoom)) return;
    if (Button == mbLeft) FMouseCaptured = true;
    // Outside scroll mode, filtered zooming is switched off for the drag. MouseUp restores it from
    // FActualZoomFilter.
    if (!FMouseInteract.contains(miScroll)) FZoomFilter = rfNone;
    const TIESelectionBase base = FSelectionBase;
    // Selection calls below take client coordinates. The caller's base is put back at the end.
    FSelectionBase = iesbClientArea;
    ClampToImage(X, Y);
    FMouseDownX = FLastMouseMoveX = FRubberBandX = X;
    FMouseDownY = FLastMouseMoveY = FRubberBandY = Y;
    // The view origin at the press. Drag scrolling places the view relative to it.
    FHSVX1 = FViewX;
    FHSVY1 = FViewY;
    // The polygon count at the press, so that a Shift drag replaces only the shape this drag
    // added.
    FPolyCountAtDown = FSelPoly->GetPolyCount();
    if (FMouseInteract.contains(miSelectPolygon) || FMouseInteract.contains(miSelectLasso)) {
        FRectMoving = GetMovingGrip(X, Y);
        // A press on a moving grip drags the selection. Otherwise it adds a point. For the first
        // point of a new polygon, Shift starts a separate polygon and keeps the current selection,
        // while a plain press clears it.
        if (FRectMoving == -1) {
            if (KeepAspect(Shift)) SnapToLastPoint(X, Y);
            if (!FPolySelecting) {
                if (Shift.contains(ssShift))
                    AddSelBreakEx();
                else
                    DeSelect();
            }
            AddSelPointEx(X, Y);
            FPolySelecting = true;
            if (FMouseInteract.contains(miSelectLasso)) FLassoSelecting = true;
            if (OnSelectionChanging) OnSelectionChanging(this);
        }
    } else if (FMouseInteract.contains(miSelect) || FMouseInteract.contains(miSelectZoom)) {
        FRectResizing = GetResizingGrip(X, Y);
        FRectMoving = GetMovingGrip(X, Y);
        if (FRectResizing == -1 && FRectMoving == -1) {
            FRectSelecting = true;
            if (OnSelectionChanging) OnSelectionChanging(this);
        }
        if (FRectResizing >= 0) {
            // Kept inclusive: the aspect-kept resize measures the box in pixels.
            FOldSelX1 = FSelPoly->X1;
            FOldSelY1 = FSelPoly->Y1;
            FOldSelX2 = FSelPoly->X2 - 1;
            FOldSelY2 = FSelPoly->Y2 - 1;
        }
    } else if (FMouseInteract.contains(miSelectCircle)) {
        FRectMoving = GetMovingGrip(X, Y);
        if (FRectMoving == -1) {
            FCircleSelecting = true;
            FSelPoly->Visible = true;
            if (OnSelectionChanging) OnSelectionChanging(this);
        }
    } else if (FMouseInteract.contains(miSelectMagicWand)) {
        FRectMoving = GetMovingGrip(X, Y);
    }
    // In scroll mode the hand shows across the screen during the drag. MouseUp or ZoomClick
    // restores the saved cursor.
    if (Button == mbLeft && FMouseInteract.contains(miScroll)) SaveCursor(crIEHand);
    FSelectionBase = base;
}

void TDarurIdView::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
    TIEView::MouseMove(Shift, X, Y);
    const TIESelectionBase base = FSelectionBase;
    FSelectionBase = iesbClientArea;
    // The raw position drives drag scrolling, so the picture keeps following the mouse beyond its
    // edge. The clamped X and Y drive the selections.
    const int32_t x = X, y = Y;
    ClampToImage(X, Y);
    if (FMouseCaptured) {
        if (FMouseInteract.contains(miScroll))
            SetViewXY(FHSVX1 + FMouseDownX - x, FHSVY1 + FMouseDownY - y);
        else
            DragWhileCaptured(Shift, X, Y);
    } else {
        MouseMoveWithoutCapture(Shift, X, Y);
    }
    if (FSelectionMask->IsPointInside(XScr2Bmp(X), YScr2Bmp(Y)) && OnMouseInSel) OnMouseInSel(this);
    // Stored last, so the next move measures its delta from this point.
    FRubberBandX = FLastMouseMoveX = X;
    FRubberBandY = FLastMouseMoveY = Y;
    FSelectionBase = base;
}

void TDarurIdView::DragWhileCaptured(TShiftState Shift, int32_t X, int32_t Y) {
    // Checked in this order: resizing, moving, rectangle, polygon or lasso, circle. Each branch
    // first auto-scrolls when the mouse is past the shown picture.
    if (FRectResizing >= 0) {
        MouseMoveScroll();
        FRectResizing = SelectResizeEx(FRectResizing, X, Y, KeepAspect(Shift));
    } else if (FRectMoving >= 0) {
        MouseMoveScroll();
        // The delta is measured in bitmap pixels since the previous move. The grip index
        // SelectMoveEx returns is kept for the next move.
        FRectMoving = SelectMoveEx(FRectMoving, XScr2Bmp(X) - XScr2Bmp(FLastMouseMoveX),
                                   YScr2Bmp(Y) - YScr2Bmp(FLastMouseMoveY));
    } else if (FRectSelecting) {
        MouseMoveScroll();
        if (Shift.contains(ssShift)) {
            // With Shift, the rectangle this drag added on an earlier move is taken away before
            // the new one is added, so earlier shapes stay. Without Shift, the new rectangle
            // replaces the whole selection.
            if (FSelPoly->GetPolyCount() > FPolyCountAtDown) AnimPolygonRemoveLast(FSelPoly);
            SelectEx(FMouseDownX, FMouseDownY, X, Y, iespAdd, KeepAspect(Shift));
        } else {
            SelectEx(FMouseDownX, FMouseDownY, X, Y, iespReplace, KeepAspect(Shift));
        }
    } else if (FPolySelecting) {
        MouseMoveScroll();
        // For a lasso both PolyDraw1 calls return at once, and each move adds the point under the
        // mouse in bitmap coordinates.
        PaintNow();
        PolyDraw1();
        AnimPolygonAddPtEx(FSelPoly, XScr2Bmp(X), YScr2Bmp(Y));
        OutlinePass(this, true);
    } else if (FCircleSelecting) {
        MouseMoveScroll();
        if (Shift.contains(ssShift)) {
            if (FSelPoly->GetPolyCount() > FPolyCountAtDown) AnimPolygonRemoveLast(FSelPoly);
            AnimPolygonAddBreak(FSelPoly);
        } else {
            AnimPolygonClear(FSelPoly);
        }
        // The radii are in client pixels and are multiplied by FIZZ. Example: a 30 pixel drag with
        // FIZZ 0.5 gives a radius of 15. Keeping the aspect uses the larger radius for both.
        int32_t rx = std::abs(FMouseDownX - X), ry = std::abs(FMouseDownY - Y);
        if (KeepAspect(Shift)) rx = ry = std::max(rx, ry);
        AddCirclePoints(XScr2Bmp(FMouseDownX), YScr2Bmp(FMouseDownY), int32_t(Trunc(rx * FIZZ)),
                        int32_t(Trunc(ry * FIZZ)));
        OutlinePass(this, true);
    } else {
        // No drag is in progress, so OnSelectionChanging is not fired.
        return;
    }
    if (OnSelectionChanging) OnSelectionChanging(this);
}

void TDarurIdView::MouseMoveWithoutCapture(TShiftState Shift, int32_t X, int32_t Y) {
    // Between polygon clicks, the old rubber band is erased by inverting it again, its end moves
    // to the mouse, and it is drawn anew.
    if (FPolySelecting && !FLassoSelecting) {
        PolyDraw1();
        if (KeepAspect(Shift)) SnapToLastPoint(X, Y);
        FRubberBandX = X;
        FRubberBandY = Y;
        PolyDraw1();
        ShowSurface();
        if (OnSelectionChanging) OnSelectionChanging(this);
        return;
    }
    // Grip cursors apply only in the selection modes.
    if ((FMouseInteract * kSelectionItems).empty()) return;
    const int32_t g = GetResizingGrip(X, Y);
    if (OnMouseInResizingGrip) OnMouseInResizingGrip(this, g);
    TCursor cursor = FCursor;
    // Grip index -1 is no resizing grip, where a moving grip still shows the move cursor. Indices
    // 1 and 3 get one diagonal, 4 and 5 horizontal arrows, 6 and 7 vertical ones, and any other
    // index the other diagonal.
    switch (g) {
    case -1:
        cursor = GetMovingGrip(X, Y) >= 0 ? crIEMove : FCursor;
        break;
    case 1:
    case 3:
        cursor = crIEMoveDiag1;
        break;
    case 4:
    case 5:
        cursor = crIEMoveX;
        break;
    case 6:
    case 7:
        cursor = crIEMoveY;
        break;
    default:
        cursor = crIEMoveDiag2;
        break;
    }
    SetControlCursor(cursor);
}

void TDarurIdView::ZoomClick(TMouseButton Button, int32_t x, int32_t y) {
    double zoom;
    if (Button == mbLeft) {
        if (FMouseInteract.contains(miScroll)) RestoreCursor();
        // Left click: below 100 % the next step up, otherwise plus 100. So 50 becomes 75, 100
        // becomes 200 and 250 becomes 350.
        zoom = FZoom >= 100 ? FZoom + 100 : ZoomStepAbove(FZoom);
        if (OnZoomIn) OnZoomIn(this, zoom);
    } else if (Button == mbRight) {
        // Right click: from 200 % up minus 100, otherwise the next step down. So 200 becomes 100,
        // 150 becomes 100, 75 becomes 50, and 2 stays 2.
        zoom = FZoom >= 200 ? FZoom - 100 : ZoomStepBelow(FZoom);
        if (OnZoomOut) OnZoomOut(this, zoom);
    } else {
        return;
    }
    // Nothing happens when the zoom is unchanged, such as a right click at 2 %.
    if (zoom != FZoom) ZoomAt(x, y, zoom);
}

void TDarurIdView::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    TIEView::MouseUp(Button, Shift, X, Y);
    const bool left = Button == mbLeft;
    // The capture ends on every left release. A left release that was never captured is ignored.
    const bool wasCaptured = FMouseCaptured && left;
    if (left) FMouseCaptured = false;
    if (!left && !FMouseInteract.contains(miZoom)) return;
    if (left && !wasCaptured) return;
    const TIESelectionBase base = FSelectionBase;
    FSelectionBase = iesbClientArea;
    const int32_t x = X, y = Y;
    ClampToImage(X, Y);
    // The raw release point is compared with the clamped press point, so only a release exactly
    // where the press was counts as a zoom click.
    if (FMouseInteract.contains(miZoom) && x == FMouseDownX && y == FMouseDownY) {
        ZoomClick(Button, x, y);
        FPolySelecting = false;
    } else if (left && FMouseInteract.contains(miScroll)) {
        SetViewXY(FHSVX1 + FMouseDownX - x, FHSVY1 + FMouseDownY - y);
        RestoreCursor();
    } else if (left) {
        FixSelectionOnMouseUp(Shift, X, Y, x, y);
    }
    // Puts back the zoom filter that MouseDown switched off.
    if (FZoomFilter != FActualZoomFilter) {
        FZoomFilter = FActualZoomFilter;
        Update();
    }
    FSelectionBase = base;
    if (left) {
        // Drag state is cleared after every left release, whichever branch ran.
        FRectResizing = FRectMoving = -1;
        FRectSelecting = FCircleSelecting = FLassoSelecting = false;
    }
}

// (X, Y) is the mouse position clamped to the shown picture, (x, y) the raw one.
void TDarurIdView::FixSelectionOnMouseUp(TShiftState Shift, int32_t X, int32_t Y, int32_t x, int32_t y) {
    // Whether the release is a click, judged on the clamped position.
    const bool click = X == FMouseDownX && Y == FMouseDownY;
    // A shape fixed without Shift replaces the selection.
    auto fix = [&] {
        if (!Shift.contains(ssShift)) FSelectionMask->Empty();
        EndSelect();
    };
    if (FMouseInteract.contains(miSelectZoom)) {
        ZoomSelection();
        FRectSelecting = false;
        return;
    }
    if (FMouseInteract.contains(miSelect)) {
        // A click that grabbed no grip clears the selection. A drawn or resized rectangle is
        // committed. A pure move only fires OnSelectionChange.
        if (click && FRectResizing == -1 && FRectMoving == -1)
            DeSelect();
        else if (FRectSelecting || FRectResizing >= 0)
            fix();
        FRectSelecting = false;
        FRectResizing = FRectMoving = -1;
    } else if (FMouseInteract.contains(miSelectCircle)) {
        if (click && FRectMoving == -1)
            DeSelect();
        else if (FCircleSelecting)
            fix();
        FCircleSelecting = false;
        FRectMoving = -1;
    } else if (FMouseInteract.contains(miSelectLasso)) {
        if (click && FRectMoving == -1)
            DeSelect();
        else if (FLassoSelecting)
            fix();
        FLassoSelecting = FPolySelecting = false;
        FRectMoving = -1;
    } else if (FMouseInteract.contains(miSelectPolygon)) {
        // The polygon goes on until a double click.
        if (FRectMoving < 0) {
            Update();
            return;
        }
        // A polygon moved by its grip ends the move here and fires OnSelectionChange.
        FRectMoving = -1;
    } else if (FMouseInteract.contains(miSelectMagicWand)) {
        if (FRectMoving == -1) {
            // The hourglass shows while the wand runs. The wand starts at the raw release point,
            // and Shift adds to the selection instead of replacing it.
            SetControlCursor(crHourGlass);
            SelectMagicWand(x, y, Shift.contains(ssShift) ? iespAdd : iespReplace);
            SetControlCursor(FCursor);
        } else {
            FRectMoving = -1;
        }
    } else {
        return;
    }
    if (OnSelectionChange) OnSelectionChange(this);
    Update();
}

// The second press of the double click added a point; it closes the polygon instead.
void TDarurIdView::DoubleClick(TShiftState Shift) {
    // Outside polygon drawing, or while drawing a lasso, a double click does nothing.
    if (!FPolySelecting || FLassoSelecting) return;
    AnimPolygonRemoveLastPoint(FSelPoly);
    if (!Shift.contains(ssShift)) FSelectionMask->Empty();
    EndSelect();
    Update();
    FPolySelecting = false;
    if (OnSelectionChange) OnSelectionChange(this);
}

void TDarurIdView::MouseWheel(TMessage& Message) {
    const TIEMouseWheelParams& p = FMouseWheelParams;
    // With no wheel action set, the message goes to the base control unhandled.
    if (p.WheelAction == iemwNone) {
        TIEView::Dispatch(Message);
        return;
    }
    // A positive wheel delta gives d = -1, scrolling the view up or lowering the zoom. Inverted
    // swaps the two directions.
    int32_t d = int16_t(HIWORD(Message.WParam)) > 0 ? -1 : 1;
    if (p.Inverted) d = -d;
    const int32_t v = p.StepValue;
    if (p.WheelAction == iemwVScroll) {
        // Absolute: StepValue times FZZ truncated, at least 1, so StepValue 3 with FZZ 2.5 gives
        // 6. Percent: that share of the client height, at least 1, so 10 of 480 gives 48.
        const int32_t step = p.StepUnit == iemwAbsolute
                                 ? v * std::max(int32_t(Trunc(FZZ)), 1)
                                 : std::max(int32_t(Round(GetClientHeight() * double(v) / 100)), 1);
        SetViewY(FViewY + d * step);
    } else {
        // Absolute steps add StepValue itself. Percent steps add that share of the current zoom,
        // at least 1, so 10 at 200 % gives 20.
        const double zoom = p.StepUnit == iemwAbsolute
                                ? FZoom + d * v
                                : FZoom + d * std::max(double(Round(v * FZoom / 100)), 1.0);
        if (p.ZoomAnchor == iemwMouse) {
            // The message carries the mouse position in screen coordinates, turned here into
            // client ones for the zoom anchor.
            const TPoint c = ScreenToClient({LoWordSigned(Message.LParam), HiWordSigned(Message.LParam)});
            ZoomAt(c.X, c.Y, zoom);
        } else {
            SetZoom(zoom);
        }
    }
    // A result of 1 tells the sender the wheel was handled.
    Message.Result = 1;
}

void TDarurIdView::KeyDown(uint16_t& Key, TShiftState Shift) {
    TIEView::KeyDown(Key, Shift);
    // Holding Shift switches the crosshair to its plus variant, which shows that selections will
    // be added. KeyUp switches it back once Shift is released.
    if (!Shift.contains(ssShift)) return;
    if (FCursor == crIECross3) SetCursor(crIECross3Plus);
    if (FCursor == crIECross2) SetCursor(crIECross2Plus);
}

void TDarurIdView::KeyUp(uint16_t& Key, TShiftState Shift) {
    TIEView::KeyUp(Key, Shift);
    if (Shift.contains(ssShift)) return;
    if (FCursor == crIECross3Plus) SetCursor(crIECross3);
    if (FCursor == crIECross2Plus) SetCursor(crIECross2);
}

// The view takes the page, end, home and arrow keys itself.
void TDarurIdView::WantSpecialKey(TMessage& Message) {
    TIEView::Dispatch(Message);
    uint16_t key = uint16_t(Message.WParam);
    // VK_PRIOR to VK_DOWN is a contiguous range, so one comparison covers them all.
    if (key < VK_PRIOR || key > VK_DOWN) return;
    Message.Result = 1;
    // KeyUp runs with the shift state decoded from the key data, which restores the plain
    // crosshair when Shift is not held.
    KeyUp(key, KeyDataToShiftState(Message.LParam));
}
