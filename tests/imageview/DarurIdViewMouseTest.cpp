// Zooming, scrolling and selecting with the mouse, the wheel and the keys, driven through the window's
// own messages.
#include <gtest/gtest.h>

#include <vector>

#include "imagecore/iemask.h"
#include "platform/vcl/Forms.h"
#include "tests/imageview/ViewFixtures.h"

using viewtest::Hosted;
using viewtest::MakePicture;
using viewtest::Ramp;
using viewtest::Shown;

namespace {

struct Mousing : Hosted<> {
    // A 100 x 80 view holding a 400 x 300 ramp picture at zoom 100.
    Mousing(int32_t w = 100, int32_t h = 80, int32_t pw = 400, int32_t ph = 300) : Hosted<>(w, h) {
        MakePicture(View->GetFBitmap(), pw, ph, Ramp);
        View->Update();
        Shown(View);
        // Drags scroll toward the real mouse when it is beyond the picture: keep it inside.
        const TPoint inside = View->ClientToScreen({1, 1});
        SetCursorPos(inside.X, inside.Y);
    }
    void Down(int32_t x, int32_t y, WPARAM keys = 0) {
        // MK_LBUTTON is always added, so a sequence of Down, Move and Up is a left-button drag.
        View->Perform(WM_LBUTTONDOWN, keys | MK_LBUTTON, MAKELPARAM(x, y));
    }
    void Move(int32_t x, int32_t y, WPARAM keys = 0) {
        // The button flag is set on every move, so each Move counts as dragging.
        View->Perform(WM_MOUSEMOVE, keys | MK_LBUTTON, MAKELPARAM(x, y));
    }
    // No button flag on release, because the button is already up.
    void Up(int32_t x, int32_t y, WPARAM keys = 0) { View->Perform(WM_LBUTTONUP, keys, MAKELPARAM(x, y)); }
    // Down and up at the same point with no move in between, so the view treats it as a click and
    // not a drag.
    void Click(int32_t x, int32_t y, bool right = false) {
        View->Perform(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON,
                      MAKELPARAM(x, y));
        View->Perform(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    void Wheel(int16_t delta, int32_t x, int32_t y) {
        const TPoint s = View->ClientToScreen({x, y});
        // The wheel delta goes in the high word of wParam; the cast through uint16_t keeps a
        // negative delta to 16 bits instead of sign-extending across the WPARAM. The position is
        // in screen coordinates, as WM_MOUSEWHEEL expects.
        View->Perform(WM_MOUSEWHEEL, WPARAM(uint16_t(delta)) << 16, MAKELPARAM(s.X, s.Y));
    }
};

} // namespace

TEST(ViewMouse, ClicksStepTheZoom) {
    Mousing m;
    m.View->SetMouseInteract({miZoom, miScroll});
    // Clicks at (5, 5), which stays on the picture at every zoom.
    std::vector<double> in;
    for (int i = 0; i < 3; ++i)
        m.Click(5, 5), in.push_back(m.View->GetZoom());
    // Left clicks step the zoom up by 100 each time from 100.
    EXPECT_EQ(in, (std::vector<double>{200, 300, 400}));
    std::vector<double> out;
    for (int i = 0; i < 11; ++i)
        m.Click(5, 5, true), out.push_back(m.View->GetZoom());
    // Right clicks step down through the listed values and stop at 2, where a further click leaves
    // it at 2.
    EXPECT_EQ(out, (std::vector<double>{300, 200, 100, 75, 50, 33, 25, 10, 5, 2, 2}));
    // From zooms between steps, such as 250, a right click gives 150 and then 100.
    m.View->SetZoom(250);
    m.Click(5, 5, true);
    EXPECT_EQ(m.View->GetZoom(), 150);
    m.Click(5, 5, true);
    EXPECT_EQ(m.View->GetZoom(), 100);
    m.View->SetZoom(2);
    m.Click(5, 5);
    EXPECT_EQ(m.View->GetZoom(), 5);
    // At zoom 5 the 400 x 300 picture covers only 20 x 15 screen pixels, so (50, 40) lies beside
    // it.
    m.Click(50, 40);
    EXPECT_EQ(m.View->GetZoom(), 5) << "a click beside the picture does not zoom";
}

TEST(ViewMouse, AZoomInHandlerCanSuppressTheZoom) {
    Mousing m;
    m.View->SetMouseInteract({miZoom});
    // The handler writes the current zoom back into NewZoom, so the click changes nothing.
    m.View->OnZoomIn = [&](TObject*, double& NewZoom) { NewZoom = m.View->GetZoom(); };
    m.Click(50, 40);
    EXPECT_EQ(m.View->GetZoom(), 100);
}

TEST(ViewMouse, ClickZoomKeepsTheClickedPointUnderTheCentre) {
    Mousing m;
    m.View->SetMouseInteract({miZoom});
    m.Click(80, 60);
    Shown(m.View);
    EXPECT_EQ(m.View->GetZoom(), 200);
    // After zooming to 200, the clicked bitmap point (80, 60) sits under (50, 40), the centre of
    // the 100 x 80 view.
    EXPECT_EQ(m.View->XScr2Bmp(50), 80);
    EXPECT_EQ(m.View->YScr2Bmp(40), 60);
}

TEST(ViewMouse, InteractionModesExcludeEachOther) {
    struct Case {
        // from is set first, then to; stored is what the view keeps. A newly added mode displaces
        // a conflicting one already set (scroll displaces select, zoom displaces polygon, the
        // magic wand displaces zoom), and of the new modes that conflict, only the one listed in
        // stored survives.
        TIEMouseInteract from, to, stored;
    } cases[] = {
        {{}, {miZoom, miSelectPolygon}, {miSelectPolygon}},
        {{miZoom, miSelect}, {miZoom, miSelect, miScroll}, {miZoom, miScroll}},
        {{miZoom}, {miZoom, miSelectCircle, miSelectLasso}, {miZoom, miSelectCircle}},
        {{miSelectPolygon}, {miSelectPolygon, miZoom}, {miZoom}},
        {{}, {miSelectMagicWand, miScroll}, {miScroll}},
        {{miZoom}, {miZoom, miSelectMagicWand}, {miSelectMagicWand}},
    };
    for (const Case& c : cases) {
        Mousing m;
        m.View->SetMouseInteract(c.from);
        m.View->SetMouseInteract(c.to);
        EXPECT_EQ(m.View->GetMouseInteract().mask(), c.stored.mask()) << c.to.mask();
    }
}

TEST(ViewMouse, DraggingScrollsThePicture) {
    Mousing m;
    m.View->SetMouseInteract({miZoom, miScroll});
    m.View->SetViewXY(100, 100);
    m.Down(50, 40);
    m.Move(30, 30);
    // The view follows the drag's displacement from where the button went down: (50, 40) to (30,
    // 30) adds 20 and 10 to the start (100, 100).
    EXPECT_EQ(m.View->GetViewX(), 120);
    EXPECT_EQ(m.View->GetViewY(), 110);
    EXPECT_EQ(Screen->GetCursor(), crIEHand);
    m.Up(20, 35);
    // At the release, the total displacement from (50, 40) to (20, 35) is 30 and 5, giving (130,
    // 105).
    EXPECT_EQ(m.View->GetViewX(), 130);
    EXPECT_EQ(m.View->GetViewY(), 105);
    EXPECT_EQ(m.View->GetZoom(), 100) << "a drag is not a click";
    EXPECT_EQ(Screen->GetCursor(), crDefault);
}

TEST(ViewMouse, RectanglesAreDrawnReplacedAddedAndRemovedByAClick) {
    Mousing m;
    m.View->SetMouseInteract({miSelect});
    int32_t changes = 0;
    m.View->OnSelectionChange = [&](TObject*) { ++changes; };
    // The same mask object is read after each step, so it changes in place.
    TIEMask* mask = m.View->GetSelectionMask();
    m.Down(10, 10);
    m.Move(20, 20);
    m.Up(20, 20);
    EXPECT_TRUE(mask->IsPointInside(15, 15));
    EXPECT_EQ(changes, 1);
    m.Down(40, 40, MK_SHIFT);
    m.Move(50, 45, MK_SHIFT);
    m.Up(50, 45, MK_SHIFT);
    EXPECT_TRUE(mask->IsPointInside(15, 15)) << "Shift adds";
    EXPECT_TRUE(mask->IsPointInside(45, 42));
    m.Down(60, 10);
    m.Move(70, 20);
    m.Up(70, 20);
    EXPECT_FALSE(mask->IsPointInside(15, 15)) << "without Shift the new one replaces";
    EXPECT_TRUE(mask->IsPointInside(65, 15));
    // Down and up at the same point without a move in between.
    m.Down(90, 70);
    m.Up(90, 70);
    EXPECT_FALSE(m.View->GetSelected()) << "a click without movement removes the selection";
    EXPECT_TRUE(mask->IsEmpty());
}

TEST(ViewMouse, ASelectionIsMovedWithItsGrip) {
    Mousing m;
    m.View->SetMouseInteract({miSelect});
    // With selection base iesbBitmap, the coordinates given to Select are bitmap pixels.
    m.View->SetSelectionBase(iesbBitmap);
    m.View->Select(10, 10, 29, 29, iespReplace);
    // Moving without a button over the inside of the selection shows the move cursor.
    m.View->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
    EXPECT_EQ(m.View->TIEView::GetCursor(), crIEMove);
    m.Down(20, 20);
    m.Move(25, 22);
    m.Up(25, 22);
    // A drag of (5, 2) shifts the top-left corner from (10, 10) to (15, 12).
    EXPECT_EQ(m.View->GetSelectionMask()->GetX1(), 15);
    EXPECT_EQ(m.View->GetSelectionMask()->GetY1(), 12);
}

TEST(ViewMouse, PolygonsCloseWithADoubleClick) {
    Mousing m;
    m.View->SetMouseInteract({miSelectPolygon});
    for (TPoint p : {TPoint{10, 10}, TPoint{60, 10}, TPoint{10, 60}})
        m.Click(p.X, p.Y);
    EXPECT_TRUE(m.View->GetSelectionMask()->IsEmpty()) << "still being drawn";
    // The double click closes the polygon, and the Up after it completes the message sequence.
    m.View->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 60));
    m.Up(10, 60);
    EXPECT_EQ(m.View->GetPolySelCount(), 3);
    // The triangle's long side runs along x + y = 70, so (20, 20) lies inside and (50, 50)
    // outside.
    EXPECT_TRUE(m.View->GetSelectionMask()->IsPointInside(20, 20));
    EXPECT_FALSE(m.View->GetSelectionMask()->IsPointInside(50, 50));
}

TEST(ViewMouse, DraggingPastTheEdgeScrollsUntilThePicturesEdge) {
    Mousing m;
    m.View->SetMouseInteract({miSelect});
    m.Down(50, 40);
    // The mouse is held to the right of the view.
    const TPoint outside = m.View->ClientToScreen({150, 60});
    // While the cursor stays right of the view at a height inside it, each move scrolls right
    // until ViewX reaches its maximum, and ViewY stays 0.
    SetCursorPos(outside.X, outside.Y);
    m.Move(99, 60);
    int32_t mx, my;
    m.View->GetMaxViewXY(mx, my);
    EXPECT_EQ(m.View->GetViewX(), mx);
    EXPECT_EQ(m.View->GetViewY(), 0);
    const TPoint inside = m.View->ClientToScreen({1, 1});
    // Bringing the cursor back inside stops the scrolling before the release.
    SetCursorPos(inside.X, inside.Y);
    m.Up(99, 60);
    EXPECT_EQ(m.View->GetSelectionMask()->GetX2(), 399) << "the rectangle reaches the picture's last column";
    EXPECT_EQ(m.View->GetSelectionMask()->GetX1(), 50);
}

TEST(ViewMouse, WheelZoomsByAPercentage) {
    Mousing m;
    m.Wheel(120, 10, 10);
    // A forward notch from 100 gives 92; the backward notch from 92 gives 99, the whole part of 92
    // raised by 8 percent (99.36).
    EXPECT_EQ(m.View->GetZoom(), 92);
    m.Wheel(-120, 10, 10);
    EXPECT_EQ(m.View->GetZoom(), 99);
    m.View->GetMouseWheelParams()->ZoomAnchor = iemwMouse;
    m.View->SetZoom(100);
    m.View->SetViewXY(0, 0);
    Shown(m.View);
    m.View->GetMouseWheelParams()->StepUnit = iemwAbsolute;
    m.View->GetMouseWheelParams()->StepValue = 100;
    m.Wheel(-120, 80, 60); // backward zooms in, here to 200 around the mouse
    Shown(m.View);
    EXPECT_EQ(m.View->GetZoom(), 200);
    EXPECT_EQ(m.View->XScr2Bmp(50), 80);
    m.View->GetMouseWheelParams()->WheelAction = iemwVScroll;
    const int32_t y = m.View->GetViewY();
    m.Wheel(-120, 10, 10);
    // The vertical scroll moves StepValue 100 times the zoom factor 2, i.e. 200 pixels; a backward
    // notch scrolls down.
    EXPECT_EQ(m.View->GetViewY(), y + 100 * 2) << "value x zoom factor pixels";
}

TEST(ViewMouse, ShiftShowsThePlusCursor) {
    Mousing m;
    uint16_t key = VK_SHIFT;
    m.View->Perform(WM_KEYDOWN, key, LPARAM(1) << 25);
    // Holding Shift switches to the plus form of the cross cursor, and releasing it returns to the
    // plain one.
    EXPECT_EQ(m.View->GetCursor(), crIECross3Plus);
    m.View->Perform(WM_KEYUP, key, 0);
    EXPECT_EQ(m.View->GetCursor(), crIECross3);
    // The view claims arrow keys as special keys but not Tab.
    EXPECT_EQ(m.View->Perform(CM_WANTSPECIALKEY, VK_LEFT, 0), 1);
    EXPECT_EQ(m.View->Perform(CM_WANTSPECIALKEY, VK_TAB, 0), 0);
}
